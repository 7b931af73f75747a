/*
 * Maps between client pixels and the logical units of a drawing's box through one scale and a
 * window and viewport pair. Fit sets all three from the whole box, ZoomAbout derives new ones from
 * the current mapping, and the two conversions only read them. The box needs a positive width and
 * height beforehand, since both are divided by.
 */
#include "drawing/wmf/meta_view.h"

#include <algorithm>

void MetaView::Fit(QSize client) {
    const int W = client.width(), H = client.height();
    const double dx = BoxWidth(), dy = BoxHeight();
    for (int i = 0; i < 4; ++i)
        window[i] = box[i];
    // The smaller ratio lets both sides fit: a 1280 by 640 box in a 640 by 480 client gives
    // min(0.5, 0.75) = 0.5, so 640 by 320 pixels with 80 left free above and below.
    scale = std::min(W / dx, H / dy);
    if (!(scale > 0))
        scale = 1e-6; // a window not sized yet
    const int w = int(scale * dx), h = int(scale * dy);
    viewport[0] = (W - w) / 2;
    viewport[1] = (H - h) / 2;
    viewport[2] = viewport[0] + w;
    viewport[3] = viewport[1] + h;
}

QPoint MetaView::ZoomAbout(QPoint point, double factor, QSize client) {
    const int W = std::max(1, client.width()), H = std::max(1, client.height());
    // Taken before the scale changes, because the conversion needs the old mapping.
    const QPoint p = ClientToLogical(point.x(), point.y());
    // Bounded both ways: at most one logical unit across the window, at least 1/256 of the fit.
    const double fit = std::min(double(W) / BoxWidth(), double(H) / BoxHeight());
    scale = std::clamp(scale * factor, fit / 256, double(std::min(W, H)));
    const auto axis = [&](int c, int size, int lo, int hi, int *win0, int *win1, int *vp0, int *vp1) {
        const int visible = std::max(1, int(size / scale));
        if (visible < hi - lo) {
            // Aims to put the point in the middle, then holds the window on the box: 100 visible
            // units of a box from 0 to 400 around 390 start at 300, not 340.
            const int left = std::clamp(c - visible / 2, lo, hi - visible);
            *win0 = left;
            *win1 = left + visible;
            *vp0 = 0;
            *vp1 = size;
        } else {
            *win0 = lo;
            *win1 = hi;
            const int w = int(scale * (hi - lo));
            *vp0 = (size - w) / 2;
            *vp1 = *vp0 + w;
        }
    };
    axis(p.x(), W, box[0], box[2], &window[0], &window[2], &viewport[0], &viewport[2]);
    axis(p.y(), H, box[1], box[3], &window[1], &window[3], &viewport[1], &viewport[3]);
    return LogicalToClient(p.x(), p.y());
}

QPoint MetaView::ClientToLogical(int x, int y) const {
    return {int((x - viewport[0]) / scale + window[0]), int((y - viewport[1]) / scale + window[1])};
}

QPoint MetaView::LogicalToClient(int x, int y) const {
    return {int((x - window[0]) * scale + viewport[0]), int((y - window[1]) * scale + viewport[1])};
}
