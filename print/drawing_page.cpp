/*
 * Works out where a drawing goes on the printed page and has the reader paint it there.
 * PrintDrawing picks a placing function by drawing type; these functions only compute a
 * DrawingPlacement and draw nothing. An empty rect in the result means there is nothing to print,
 * and PrintDrawing then returns false. Only own rasters may be turned.
 */
#include "print/drawing_page.h"

#include "drawing/drawing_reader.h"
#include "print/print_canvas.h"

#include <QPainter>

#include <algorithm>

QSize OwnRasterPrintSize(QSize pixels, int resolution, int dpiX, int dpiY) {
    qint64 w = pixels.width(), h = pixels.height();
    if (resolution != 300) {
        w *= 2;
        h *= 2;
    }
    // Multiplying before dividing keeps the fraction of dpi / 300: a width of 100 at 400 dpi gives
    // 40000 / 300 = 133, then 132 once the odd width is trimmed.
    if (dpiX != 300 || dpiY != 300) {
        w = dpiX * w / 300;
        h = dpiY * h / 300;
        if (w % 2)
            --w;
    }
    return QSize(int(w), int(h));
}

namespace {

// Scaled to fill the page, turned when that makes it larger.
DrawingPlacement ScaleToPage(QSize size, QSize page) {
    const double w = size.width(), h = size.height(), W = page.width(), H = page.height();
    // a is the scale upright, b the scale turned; a tie stays upright. For 200 x 100 on a 100 x
    // 200 page, a = 0.5 and b = 1, so it is turned: scaled is 200 x 100, rect 100 x 200. Both
    // sides must be above zero, which PlaceOwnRaster checks first.
    const double a = std::min(W / w, H / h), b = std::min(H / w, W / h);
    DrawingPlacement p;
    p.turned = a < b;
    const double s = p.turned ? b : a;
    p.scaled = QSize(int(w * s), int(h * s));
    p.rect.setSize(p.turned ? p.scaled.transposed() : p.scaled);
    return p;
}

} // namespace

// Tries true size upright, then true size turned, and scales only when neither fits. On a 1000 x
// 1500 page with T = 100, a 1200 x 800 raster is too wide upright but fits turned, giving a rect
// of 800 x 1200 at (100, 150). `maximize` skips these tests and centres the scaled raster on the
// whole page, regardless of T.
DrawingPlacement PlaceOwnRaster(QSize size, QSize page, int T, bool maximize) {
    const int w = size.width(), h = size.height(), W = page.width(), H = page.height();
    DrawingPlacement p;
    if (w <= 0 || h <= 0)
        return p;
    if (maximize) {
        p = ScaleToPage(size, page);
        p.rect.moveTopLeft(QPoint((W - p.rect.width() + 2) >> 1, (H - p.rect.height() + 2) >> 1));
    } else if (w <= W && T + h <= H) {
        p.scaled = size;
        p.rect = QRect((W - w) / 2, T, w, h);
    } else if (T + w <= H && h <= W) {
        p.turned = true;
        p.scaled = size;
        p.rect = QRect((W - h) / 2, std::max(T, (H - w) / 2), h, w);
    } else {
        p = ScaleToPage(size, page);
        const int y = p.turned ? std::max(T, (H - p.scaled.width()) / 2) : T;
        p.rect.moveTopLeft(QPoint((W - p.rect.width()) / 2, y));
    }
    p.printY = p.rect.y() + p.scaled.height() - T;
    p.takesPage = p.turned;
    return p;
}

DrawingPlacement PlaceImageRaster(QSizeF size, QSize page, int T) {
    DrawingPlacement p;
    if (size.width() <= 0 || size.height() <= 0)
        return p;
    // The scale may also enlarge. For 2000 x 1000 on a 1000 x 1500 page, s = 0.5 and the result is
    // 900 x 450 at x = 50.
    const double s = std::min(page.width() / size.width(), page.height() / size.height());
    p.scaled = QSize(int(size.width() * s * 0.9), int(size.height() * s * 0.9));
    p.rect = QRect((page.width() - p.scaled.width()) / 2, T, p.scaled.width(), p.scaled.height());
    p.printY = p.scaled.height();
    return p;
}

DrawingPlacement PlaceMetafile(QSizeF box, QSize page, int T) {
    DrawingPlacement p;
    if (box.width() <= 0 || box.height() <= 0)
        return p;
    // With T at or past the page height the scale is not positive, so the rect comes out empty and
    // PrintDrawing prints nothing.
    const double s = std::min(page.width() / box.width(), (page.height() - T) / box.height());
    p.scaled = QSize(int(box.width() * s), int(box.height() * s));
    p.rect = QRect((page.width() - p.scaled.width()) / 2, T, p.scaled.width(), p.scaled.height());
    p.printY = p.scaled.height();
    return p;
}

DrawingPlacement PlaceVector(QSizeF extents, QSize page, int T) {
    DrawingPlacement p = PlaceMetafile(extents, page, T);
    p.takesPage = true;
    return p;
}

DrawingPlacement PlaceVectorPage(QSize page, int T) {
    DrawingPlacement p;
    p.rect = QRect(0, T, page.width(), page.height() - T);
    p.scaled = p.rect.size();
    p.printY = page.height();
    p.takesPage = true;
    return p;
}

bool PrintDrawing(PrintCanvas &canvas, DrawingReader &reader, int drawingType, int T, bool maximize,
                  DrawingPlacement &placement) {
    const QSizeF extents = reader.Extents();
    const QSize page = canvas.PageSize();
    // A vector drawing fits itself into the page below the top margin.
    if (extents.isEmpty() && drawingType != DrawingVector)
        return false;
    switch (drawingType) {
    case DrawingOwnRaster: {
        QSize pixels = extents.toSize();
        // 300 keeps OwnRasterPrintSize from doubling; it stands when the reader has no levels and
        // its extents serve as the pixel size.
        int resolution = 300;
        if (auto *levels = reader.As<RasterLevelSource>()) {
            pixels = levels->LevelSize(2);
            resolution = levels->Resolution();
        }
        placement = PlaceOwnRaster(OwnRasterPrintSize(pixels, resolution, canvas.DpiX(), canvas.DpiY()), page,
                                   T, maximize);
        break;
    }
    case DrawingImageRaster:
        placement = PlaceImageRaster(extents, page, T);
        break;
    case DrawingMetafile:
        placement = PlaceMetafile(extents, page, T);
        break;
    case DrawingVector:
        placement = PlaceVectorPage(page, T);
        break;
    default:
        placement = PlaceVector(extents, page, T);
        break;
    }
    if (placement.rect.isEmpty())
        return false;
    const QRectF source(QPointF(0, 0), extents);
    canvas.DrawDrawing(placement.rect, placement.turned, [&](QPainter &painter, const QRectF &target) {
        painter.fillRect(target, Qt::white); // paper, whatever the screen's background
        reader.Render(painter, source, target);
    });
    return true;
}
