// The program's own pictures: the mark of the home window's logo and the application icon.
#pragma once

#include <QIcon>

class QPainter;
class QRect;

// The logo drawn into `area`: an exploded assembly (a gear, a shaft and a bolt on a centre line) above
// the program's title.
void PaintHomeLogo(QPainter &painter, const QRect &area, const QString &title);
// The application icon: the gear of the logo.
QIcon ApplicationIcon();
