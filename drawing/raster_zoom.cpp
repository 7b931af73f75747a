/*
 * Decides which level of a raster drawing a zoom shows next, how large the levels are and which
 * level pixel lies at the middle of the client area. The client size and the full level's size
 * must be set first, as fits and built sizes derive from them. A zoom asks for a target level,
 * which also sets the zoom flags, then carries the centre over with RecentreLevel;
 * CursorToLevelPoint relies on that new centre. The client and drawing maps read the current
 * level, so their results hold only until the level or its centre changes.
 */
#include "drawing/raster_zoom.h"

#include <algorithm>
#include <cmath>

namespace {

// The allowance keeps a product that rounding left a hair above a whole number from gaining a
// pixel: 400.0000000001 gives 400, but 400.2 gives 401.
int Ceil(double v) {
    return int(std::ceil(v - 1e-9));
}

// Width cut so that its row bytes are even (a multiple of 16 pixels) when they were odd.
int EvenRowWidth(int width) {
    // A width of 500 takes 63 bytes and is cut to 62, or 496 pixels; 105 takes 14 bytes and stays
    // 105. Widths 1 to 8 come out as 0, so the caller sets a minimum.
    int bytes = width / 8 + (width % 8 ? 1 : 0);
    if (bytes & 1) {
        --bytes;
        return bytes * 8;
    }
    return width;
}

int CentreWithin(int c, int size, int client) {
    if (client >= size)
        return size / 2;
    return std::clamp(c, client / 2, size - client / 2);
}

} // namespace

void RasterZoom::Reset() {
    // These three describe the window rather than the drawing, so they outlive the wipe;
    // everything else returns to its default.
    const int w = W, h = H;
    const bool note = NotePageWindow;
    *this = RasterZoom{};
    W = w;
    H = h;
    NotePageWindow = note;
}

void RasterZoom::StartAtOverview() {
    CurrentLevel = 0;
    CanZoomIn = true;
    CanZoomOut = false;
}

bool RasterZoom::FitRasterToWindow() {
    FitLevelUsed = false;
    CanZoomOut = false;
    CanZoomIn = true;
    const RasterLevel &full = Levels[2], &over = Levels[0];
    if (W >= full.width && H >= full.height) {
        CurrentLevel = 2;
        CanZoomIn = false;
        return true;
    }
    bool needFull;
    if (W >= over.width && H >= over.height) {
        // The overview would have to be enlarged here, so the full level is the source. A 1004 x
        // 804 client over a 2000 x 1600 full level gives 0.5, and level 4 becomes 1000 x 800.
        FitRatio = std::min(double(W - 4) / full.width, double(H - 4) / full.height);
        FitSource = 2;
        needFull = true;
    } else {
        FitRatio = std::min(double(W - 4) / over.width, double(H - 4) / over.height);
        FitSource = 0;
        needFull = false;
    }
    CurrentLevel = 4;
    FitLevelUsed = true;
    RasterLevel &fit = Levels[4];
    const RasterLevel &src = Levels[std::size_t(FitSource)];
    fit.width = std::max(1, int(FitRatio * src.width));
    fit.height = std::max(1, int(FitRatio * src.height));
    fit.cx = fit.width / 2;
    fit.cy = fit.height / 2;
    return needFull;
}

bool RasterZoom::ComputeFullFit() {
    const RasterLevel &full = Levels[std::size_t(FullLevel())];
    if (full.width <= 0 || full.height <= 0)
        return false;
    FitRatioFull = std::min(double(W - 4) / full.width, double(H - 4) / full.height);
    // A 1004 x 804 client over a 5000 x 4000 level gives 0.2, so level 5 is wanted; BuiltLevelSize
    // then makes it (0.2 + 1) / 2 = 0.6 of that level.
    SmallFit = FitRatioFull < 0.4;
    return SmallFit;
}

RasterLevel RasterZoom::BuiltLevelSize(int level, int *scale) const {
    const RasterLevel &full = Levels[2];
    RasterLevel out;
    if (level == 0) {
        int s = 256;
        // The overview is held within 500 x 430, both here times 256. For 2000 x 1600 the limits
        // are 64 and 68, so 64 gives 500 x 400; the row cut then makes the width 496 while the
        // reported scale stays 64.
        if (full.width > 500 || full.height > 430)
            s = std::max(1, std::min(128000 / full.width, 110080 / full.height));
        out.width = Ceil(double(full.width) * s / 256);
        out.height = Ceil(double(full.height) * s / 256);
        if (scale)
            *scale = s;
    } else if (level == 1) {
        out.width = Ceil(full.width / 2.0);
        out.height = Ceil(full.height / 2.0);
    } else {
        const double k = (FitRatioFull + 1) * 0.5;
        const RasterLevel &base = Levels[std::size_t(FullLevel())];
        out.width = Ceil(k * base.width);
        out.height = Ceil(k * base.height);
    }
    out.width = std::max(16, EvenRowWidth(out.width));
    out.height = std::max(1, out.height);
    out.cx = out.width / 2;
    out.cy = out.height / 2;
    return out;
}

bool RasterZoom::PlanFitWidth() {
    const RasterLevel &full = Levels[2];
    if (W >= full.width)
        return false;
    RasterLevel &l3 = Levels[3];
    if (!l3.present) {
        // For W 1000 and a 2480 x 3508 full level, s is 103 and the width 998, cut to 992. The
        // scale is taken again from that width, 102, so that the height, 1398, matches it.
        const int s = W * 256 / full.width;
        l3.width = std::max(16, Ceil(double(full.width) * s / 256) / 16 * 16);
        FitWidthScale = l3.width * 256 / full.width;
        l3.height = std::max(1, Ceil(double(full.height) * FitWidthScale / 256));
    }
    l3.cx = l3.width / 2;
    // Half the client height as the centre puts the top of the page at the top of the window.
    l3.cy = H / 2;
    CurrentLevel = 3;
    return true;
}

int RasterZoom::ZoomInTarget() {
    if (!CanZoomIn || CurrentLevel == 2)
        return -1;
    int c = CurrentLevel;
    int t;
    // At 128 or more, level 3 is already about half size or larger, so level 1 would enlarge
    // nothing and the full level comes next.
    if (c == 3 && NotePageWindow)
        t = (Resolution == 150 || FitWidthScale >= 128) ? 2 : 1;
    else if (c == 4 && FitSource == 0 && FitRatio < 0.6)
        t = 0;
    else if (SmallFit && c != 5 && c != 1)
        t = 5;
    else {
        if (c == 4 || c == 5)
            c = 0;
        t = Resolution == 150 ? 2 : c + 1;
    }
    if (!Levels[std::size_t(t)].present && t != 3 && t != 4 && t != 5)
        return -1;
    CanZoomIn = t != 2;
    CanZoomOut = true;
    return t;
}

int RasterZoom::ZoomOutTarget() {
    if (!CanZoomOut)
        return -1;
    CanZoomIn = true;
    const int c = CurrentLevel;
    int t;
    if (SmallFit && ((Resolution == 150 && c == 2) || (Resolution == 300 && c == 1))) {
        t = 5;
        CanZoomOut = true;
    } else if (c == 3 && NotePageWindow) {
        t = Resolution == 150 ? 0 : (FitWidthScale >= 128 ? 1 : 0);
    } else if (c == 0 && FitLevelUsed) {
        t = 4;
        CanZoomOut = false;
    } else if (c > 0 && FitLevelUsed && !(c == 2 && Resolution == 300)) {
        // A fit well below the overview's size leaves the overview as a step on the way out;
        // otherwise the fit is next and zooming out ends there.
        if (FitSource == 0 && FitRatio < 0.6) {
            t = 0;
            CanZoomOut = true;
        } else {
            t = 4;
            CanZoomOut = false;
        }
    } else {
        t = Resolution == 150 ? 0 : c - 1;
        CanZoomOut = t > 0;
    }
    if (!Levels[std::size_t(t)].present && t != 3 && t != 4)
        return -1;
    return t;
}

void RasterZoom::RecentreLevel(int from, int to, int x, int y) {
    const RasterLevel &f = Levels[std::size_t(from)];
    RasterLevel &t = Levels[std::size_t(to)];
    if (f.width <= 0 || f.height <= 0)
        return;
    // The client point becomes the new centre. With W 400, cx 250 and x 300, pixel 350 of a
    // 500-wide level maps to 1400 of a 2000-wide one, inside the allowed 200 to 1800.
    t.cx = CentreWithin(int(qint64(t.width) * (f.cx + x - W / 2) / f.width), t.width, W);
    t.cy = CentreWithin(int(qint64(t.height) * (f.cy + y - H / 2) / f.height), t.height, H);
}

QPoint RasterZoom::CursorToLevelPoint(int from, int to, int x, int y) const {
    const RasterLevel &f = Levels[std::size_t(from)];
    const RasterLevel &t = Levels[std::size_t(to)];
    if (f.width <= 0 || f.height <= 0)
        return {x, y};
    // Gives the client position of the same spot on the new level: the window's middle, unless the
    // centre was held at an edge. Pixel 1960 with the centre kept at 1800 and W 400 lies at 360.
    return {int(qint64(f.cx + x - W / 2) * t.width / f.width) + W / 2 - t.cx,
            int(qint64(f.cy + y - H / 2) * t.height / f.height) + H / 2 - t.cy};
}

bool RasterZoom::ScrollLevelTo(int x, int y) {
    RasterLevel &l = Levels[std::size_t(CurrentLevel)];
    const int ox = l.cx, oy = l.cy;
    if (W < l.width)
        l.cx = std::clamp(x, W / 2, l.width - W / 2);
    if (H < l.height)
        l.cy = std::clamp(y, H / 2, l.height - H / 2);
    return l.cx != ox || l.cy != oy;
}

void RasterZoom::CentreOnMiddle(int level) {
    RasterLevel &l = Levels[std::size_t(level)];
    l.cx = CentreWithin(l.cx, l.width, W);
    l.cy = CentreWithin(l.cy, l.height, H);
}

QPoint RasterZoom::LevelOrigin() const {
    const RasterLevel &l = Current();
    return {W < l.width ? W / 2 - l.cx : (W - l.width) / 2, H < l.height ? H / 2 - l.cy : (H - l.height) / 2};
}

QPoint RasterZoom::ClientToLevel(int x, int y) const {
    const RasterLevel &l = Current();
    return {std::max(0, l.cx + x - W / 2), std::max(0, l.cy + y - H / 2)};
}

QPoint RasterZoom::ClientToDrawing(int x, int y) const {
    const RasterLevel &l = Current();
    if (l.width <= 0 || l.height <= 0)
        return {0, 0};
    const qint64 fx = qint64(l.cx + x - W / 2) * 1024 / l.width;
    const qint64 fy = qint64(l.cy + y - H / 2) * 1024 / l.height;
    return {int(std::clamp<qint64>(fx, 0, 1024)), int(std::clamp<qint64>(fy, 0, 1024))};
}

QPoint RasterZoom::DrawingToClient(int fx, int fy) const {
    const RasterLevel &l = Current();
    return {int(qint64(fx) * l.width / 1024) + W / 2 - l.cx,
            int(qint64(fy) * l.height / 1024) + H / 2 - l.cy};
}

QPoint RasterZoom::DrawingToClientPrecise(int fx, int fy) const {
    const RasterLevel &l = Current();
    return {int(double(fx) * l.width / 1024.0) + W / 2 - l.cx,
            int(double(fy) * l.height / 1024.0) + H / 2 - l.cy};
}

ImageFit FitImageLevels(int width, int height, int W, int H) {
    ImageFit fit;
    if (width <= 0 || height <= 0)
        return fit;
    // Each side is a limit in 1/256. A 4000 x 1000 image in 800 x 600 gives 51 and 153; the
    // smaller, 51, makes it 797 x 200. The 64-bit products keep a large window side from
    // overflowing.
    const std::int64_t sx = std::int64_t(std::max(W, 1)) * 256 / width,
                       sy = std::int64_t(std::max(H, 1)) * 256 / height;
    fit.scale = int(std::clamp<std::int64_t>(std::min(sx, sy), 1, 1 << 20));
    fit.fitted = QSize(std::max(1, Ceil(double(width) * fit.scale / 256)),
                       std::max(1, Ceil(double(height) * fit.scale / 256)));
    return fit;
}
