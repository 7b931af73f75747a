// Placing controls by dialog units: a quarter of the font's average character width across, an eighth of
// its height down.
#pragma once

#include <QRect>

class QWidget;

class DialogUnits {
public:
    explicit DialogUnits(const QWidget *dialog);
    QRect Rect(int x, int y, int width, int height) const;
    int X(int units) const;
    int Y(int units) const;

private:
    int m_baseX = 6;
    int m_baseY = 13;
};
