// Helpers of the display-device tests: small images at a chosen resolution and pixel counts.
#pragma once

#include "dgn/internal/draw_display_impl.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace dgn::test {

inline QImage WhiteImage(int w, int h, int dpi) {
    QImage img(w, h, QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    return img;
}

// An image, a painter on it and a display device over the whole image.
struct Canvas {
    Canvas(int w, int h, int dpi = 96) : image(WhiteImage(w, h, dpi)), painter(&image) {
        const RECT r{0, 0, w, h};
        device.reset(static_cast<CGDraw *>(IGDraw::Make(&painter, &r, true)));
    }
    ~Canvas() {
        device.reset();
        if (painter.isActive())
            painter.end();
    }
    // Ends the device and the painting; the image is final afterwards.
    const QImage &Done() {
        device.reset();
        if (painter.isActive())
            painter.end();
        return image;
    }
    // World units equal pixels, origin at the bottom left.
    void PixelView() {
        GVIEW v{};
        v.deltaX = image.width();
        v.deltaY = image.height();
        v.centerX = image.width() / 2.0;
        v.centerY = image.height() / 2.0;
        v.rot[0] = v.rot[4] = v.rot[8] = 1;
        device->SetView(&v);
    }
    QImage image;
    QPainter painter;
    std::unique_ptr<CGDraw> device;
};

inline int CountPixels(const QImage &img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

inline int NonWhite(const QImage &img) {
    return img.width() * img.height() - CountPixels(img, qRgb(255, 255, 255));
}

// Start columns of the runs of non-white pixels along row y.
inline std::vector<int> RunStarts(const QImage &img, int y) {
    std::vector<int> starts;
    bool in = false;
    for (int x = 0; x < img.width(); ++x) {
        const bool ink = (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (ink && !in)
            starts.push_back(x);
        in = ink;
    }
    return starts;
}

} // namespace dgn::test
