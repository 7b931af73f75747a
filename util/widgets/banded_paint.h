#pragma once

#include <QGroupBox>
#include <QPoint>
#include <QScrollBar>

#include <functional>

class QPaintDevice;
class QPaintEvent;
class QPainter;

// Qt's raster engine hands a fill of 96 spans or more (a tall stretched pixmap, a gradient, a
// translucent colour, a long line: a span a row, or a pixel for a line across) to its thread pool in
// slices and waits for them, which costs more than such a fill. Painted in bands of at most this many
// device rows, every such fill of a widget stays on the painting thread; each band repaints the whole
// widget clipped, so bands are as tall as that allows.
inline constexpr int kPaintBandRows = 95;

// Where a widget's paint event draws: the device it is redirected to, the offset Qt gives with it, and
// the painter it shares when rendered into another painter.
struct PaintTarget {
    QPaintDevice *device = nullptr;
    QPoint offset;
    QPainter *shared = nullptr;
};

// Runs `paint` (the widget's own paint event) once per band of the event's area, stacked along
// `along`, with the engine's clip narrowed to that band. Every pixel is painted once, by the class's
// own code, so the widget looks as it does unbanded in every state and style. Paints once, unbanded,
// where the area is short or the target is not a raster device of its own.
void PaintInBands(const PaintTarget &target, QPaintEvent *event, Qt::Orientation along,
                  const std::function<void(QPaintEvent *)> &paint);

// A group box painted in bands: every group box of our dialogs is one of these.
class TGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A scroll bar painted in bands along its length (the grids install it).
class TScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent *event) override;
};
