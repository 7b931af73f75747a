/*
 * Turns dialog units into pixels with a base width and height measured once, at construction, from
 * the dialog's font.
 */
#include "print/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

DialogUnits::DialogUnits(const QWidget *dialog) {
    const QFontMetrics m(dialog->font());
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Average over 52 letters, rounded: an advance of 338 gives 13, then 7 for 6.5.
    m_baseX = std::max(1, (m.horizontalAdvance(sample) / 26 + 1) / 2);
    m_baseY = std::max(1, m.height());
}

int DialogUnits::X(int units) const {
    // Rounds to nearest: 7 units at base 6 give 44 / 4 = 11.
    return (units * m_baseX + 2) / 4;
}

int DialogUnits::Y(int units) const {
    return (units * m_baseY + 4) / 8;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}
