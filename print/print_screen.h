// Print Screen: the picture of a window's client area on one page of the application's printer,
// filling the page in one direction with its proportions kept and centred in the other.
#pragma once

#include <QRect>

class QPagedPaintDevice;
class QWidget;

// The picture's source (the client rectangle one unit smaller on every side) and where it goes on a
// page of the printable size; invalid when the area is empty.
struct PrintScreenPlacement {
    QRect source, target;
    bool valid = false;
};
PrintScreenPlacement PlacePrintScreen(const QRect &clientRect, QSize page);

// Prints the client area of `window` (its rectangle kept at the last paint) on `device`, or on the
// application's printer when null. False when nothing was printed.
bool PrintScreen(QWidget *window, const QRect &clientRect, QPagedPaintDevice *device = nullptr);
