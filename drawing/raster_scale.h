// Smooth reduction of one-bit pages: a scanned 300-dpi page shown small stays readable (grey
// area averages) instead of dropping most of its lines.
#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// The one-bit image (white 1) reduced to `size` as 8-bit grey, each pixel the mean of the area it
// covers. Sizes at or above the source's are scaled without smoothing.
QImage ReduceMono(const QImage &mono, QSize size);

// Any level picture (one-bit or grey) at `size`: smooth when reducing.
QImage ScaleLevel(const QImage &image, QSize size);

// Paints part `source` of the image onto `target`: smooth when reducing, pixels kept when enlarging.
void DrawMonoScaled(QPainter &painter, const QImage &image, const QRectF &source, const QRectF &target);
