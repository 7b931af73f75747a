// The viewer's menus and toolbars, kept as resources (res/menus/<id>.txt, res/toolbars/<id>.txt).
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenuBar;
class QObject;

struct ViewerMenuItem {
    int Id = 0;   // 0 for a separator
    QString Text; // empty for a separator
};

struct ViewerMenuPopup {
    QString Text;
    QList<ViewerMenuItem> Items;
};

// Menu `id` as its resource gives it; false when there is no such menu.
bool ReadViewerMenu(int id, QList<ViewerMenuPopup> &popups);
// The whole menu, nothing hidden, into `bar` (cleared first); false when there is no such menu.
bool LoadViewerMenu(int id, QMenuBar *bar);

// The buttons of toolbar `id` in order, 0 for a separator; false when there is no such toolbar.
bool ReadViewerToolbar(int id, QList<int> &commands);

// A toolbar or command-bar text: the part of the command's text after its first newline.
QString CommandButtonText(int command);
// A new action for a command: picture, tip and the command number as its data.
QAction *NewCommandAction(int command, QObject *parent);
