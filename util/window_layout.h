// Window placement kept in the profile section "LAY\<code>": "LF", "TO", "WH", "HI" (the normal, not
// maximised, geometry) and "MX" (1 when maximised).
#pragma once

#include <QRect>
#include <QString>

struct WindowLayout {
    QRect geometry;
    bool maximized = false;
};

// Fills the layout from the profile; maximized follows "MX". True when the four position values were all
// stored (a width or height below 1, or a value of a million pixels or more, counts as not stored); otherwise
// the geometry is 0, 0 and 100 by 100 for the code "KEYP" and 0, 0 and ScreenSize for every other code.
bool RestoreWindowLayout(WindowLayout &layout, const QString &code);

// Writes the normal geometry and the maximised state; nothing when the geometry is not valid.
void SaveWindowLayout(const WindowLayout &layout, const QString &code);
