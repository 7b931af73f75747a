// Smooth reduction of one-bit pages: a scanned 300-dpi page shown small stays readable (grey
// area averages) instead of dropping most of its lines.
#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// The one-bit image (white 1) reduced to `size` as 8-bit grey, each pixel the mean of the area it
// covers. Sizes at or above the source's are scaled without smoothing. `format` RGB32 gives the
// same greys ready to paint (a grey picture is converted at every paint).
QImage ReduceMono(const QImage &mono, QSize size, QImage::Format format = QImage::Format_Grayscale8);

// Any level picture (one-bit or grey) at `size`: smooth when reducing.
QImage ScaleLevel(const QImage &image, QSize size, QImage::Format format = QImage::Format_Grayscale8);

// Paints part `source` of the image onto `target`: smooth when reducing, pixels kept when enlarging.
void DrawMonoScaled(QPainter &painter, const QImage &image, const QRectF &source, const QRectF &target);
