/*
 * Converts between the pixels of the side windows and the coordinates of the drawing, and builds
 * the file names and titles of note pages. The functions keep no state and work on their arguments
 * alone. Some form pairs that must change together: ThumbFrameToLevel undoes ThumbFrameRect, and
 * the thumb case of RasterScrollTarget undoes the position from RasterScrollBar.
 */
#include "drawing/side/side_geometry.h"

#include <algorithm>

EdgeRect ThumbImageRect(int W, int H, double aspect) {
    EdgeRect r{0, 0, W, H};
    // Written as a negation so that NaN also ends here, with the whole area as the image.
    if (!(aspect > 0))
        return r;
    int height = int(W / aspect);
    // The full width is tried first. A 200 x 100 area with aspect 0.5 would need a height of 400,
    // so the height becomes 100, the width 50, and the page spans 75 to 125. With aspect 4 the
    // height is 50 and the page spans 25 to 75 vertically.
    if (H < height) {
        height = H;
        const int width = int(H * aspect);
        r.left = (W - width) / 2;
        r.right = r.left + width;
    }
    if (height < H) {
        r.right = W;
        height = int(W / aspect);
        r.top = (H - height) / 2;
        r.bottom = r.top + height;
    }
    return r;
}

EdgeRect ThumbFrameRect(const EdgeRect &image, int w, int h, int cx, int cy, int paneW, int paneH) {
    if (w <= 0 || h <= 0)
        return image;
    const double iw = image.Width(), ih = image.Height();
    EdgeRect f;
    // For a level 1000 wide centred at 500, a pane of 200 and an image from 0 to 199, the frame
    // runs from 80 to 120. Right and bottom are taken from the unclipped left and top; clipping
    // earlier would shift them.
    f.left = image.left + int(double(cx - paneW / 2) / w * iw);
    f.top = image.top + int(double(cy - paneH / 2) / h * ih);
    f.right = f.left + int(double(paneW) / w * iw);
    f.bottom = f.top + int(double(paneH) / h * ih);
    f.left = std::max(f.left, image.left);
    f.top = std::max(f.top, image.top);
    f.right = std::min(f.right, image.right);
    f.bottom = std::min(f.bottom, image.bottom);
    return f;
}

QPoint ThumbFrameToLevel(const EdgeRect &frame, const EdgeRect &image, int w, int h) {
    const int iw = std::max(1, image.Width()), ih = std::max(1, image.Height());
    // Plain differences without the + 1 of Width(), since ThumbFrameRect adds the size to the left
    // edge. The frame 80 to 120 on a 200 wide image gives (20 + 80) * 1000 / 200 = 500 again.
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    return {int(std::int64_t(fw / 2 + frame.left - image.left) * w / iw),
            int(std::int64_t(fh / 2 + frame.top - image.top) * h / ih)};
}

ScrollBarState RasterScrollBar(int client, int levelSize, int centre) {
    ScrollBarState s;
    if (client < levelSize)
        s = {true, levelSize, client, centre - client / 2};
    return s;
}

ScrollBarState VectorScrollBar(int client, int extent, int centre, double scale) {
    ScrollBarState s;
    const int e = int(extent * scale);
    // The centre is scaled like the extent: extent 1000, centre 500 and scale 2 in a client of 400
    // give a length of 2000 and a position of 800.
    if (client < e)
        s = {true, e, client, int(centre * scale) - client / 2};
    return s;
}

std::optional<QPoint> RasterScrollTarget(ScrollCode code, bool vertical, int cx, int cy, int W, int H,
                                         int position) {
    int step = 0;
    switch (code) {
    case ScrollCode::LineBack:
        step = -20;
        break;
    case ScrollCode::LineForward:
        step = 20;
        break;
    case ScrollCode::PageBack:
        step = -100;
        break;
    case ScrollCode::PageForward:
        step = 100;
        break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
        // The position is the view's leading edge, so half the client is added to get the centre:
        // 350 in a client of 300 is centre 500. The other axis keeps its centre.
        return vertical ? QPoint(cx, H / 2 + position) : QPoint(W / 2 + position, cy);
    default:
        return std::nullopt;
    }
    return vertical ? QPoint(cx, cy + step) : QPoint(cx + step, cy);
}

std::optional<QPoint> VectorScrollTarget(ScrollCode code, bool vertical, int W, int H) {
    const int x = W / 2, y = H / 2;
    switch (code) {
    case ScrollCode::LineBack:
        return vertical ? QPoint(x, y - 20) : QPoint(x - 20, y);
    case ScrollCode::LineForward:
        return vertical ? QPoint(x, y + 20) : QPoint(x + 20, y);
    case ScrollCode::PageBack:
        // Centring on the client's edge moves the view by half a window.
        return vertical ? QPoint(x, 0) : QPoint(0, y);
    case ScrollCode::PageForward:
        return vertical ? QPoint(x, H) : QPoint(W, y);
    default:
        return std::nullopt;
    }
}

int NotePageCount(const QString &pageList) {
    return int(pageList.size() / 7);
}

QString NotePageFile(const QString &folder, const QString &pageList, int page) {
    if (page < 1 || page > NotePageCount(pageList))
        return {};
    // Page 2 of "0001A010002B02" has the code "0002B02" and so the file NOTE0002.B02.
    const QString code = pageList.mid(7 * (page - 1), 7);
    // A code is part of one file name: no separators, no way up.
    if (code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\')) ||
        code.contains(QLatin1String("..")) || code.contains(QLatin1Char(':')) || code.contains(QChar(0)))
        return {};
    QString path = folder;
    if (!path.isEmpty())
        path += QLatin1Char('\\');
    return path + QStringLiteral("NOTE") + code.left(4) + QLatin1Char('.') + code.mid(4, 3);
}

QString NotePageTitle(int page, int count) {
    return QString::asprintf("%2d of %2d", page, count);
}
