// Helpers of the display-device tests: small images at a chosen resolution, pixel counts, and whole
// files drawn fitted to their extents with where their ink lies.
#pragma once

#include "dgn/internal/draw_display_impl.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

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

// Draws the displayed graphics of a model (the active one when `model` is below 0), headers drawing
// their components; with `textOnly`, only the texts.
inline void DrawModel(IDgnFile *file, IGDevice *device, int model = -1, bool textOnly = false) {
    device->AttachFile(file);
    std::unique_ptr<IEnumRecords> records(file->MakeEnum(nullptr));
    if (!records)
        return;
    records->DisplayedGraphicsOnly();
    records->SkipNonModel();
    records->SetModel(model < 0 ? file->GetActiveModel() : model);
    while (IRecord *r = records->Next())
        if (auto *e = dynamic_cast<IEntity *>(r); e && (!textOnly || r->GetType() == 17))
            e->Draw(records->GetWalker(), device);
}

// What `draw` draws on a display device fitted to `box`, on black in a picture of `size`; a null picture
// when no device is made.
template <typename Draw> QImage FittedOnBlack(QSize size, const GEXTENTS &box, Draw &&draw) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const RECT client{0, 0, size.width(), size.height()};
    std::unique_ptr<IGDraw> device(IGDraw::Make(&painter, &client, false));
    if (!device) {
        ADD_FAILURE() << "no display device";
        return {};
    }
    device->FitExtents(&box);
    draw(device.get());
    device.reset();
    painter.end();
    return image;
}

// The pixels that are not black, and the rectangle they lie in.
struct Ink {
    long pixels = 0;
    QRect box;
};
inline Ink InkOnBlack(const QImage &image) {
    Ink ink;
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0)) {
                ++ink.pixels;
                left = qMin(left, x), right = qMax(right, x), top = qMin(top, y), bottom = qMax(bottom, y);
            }
    ink.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return ink;
}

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
