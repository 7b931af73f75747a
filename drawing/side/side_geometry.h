// The arithmetic of the drawing's side windows: the thumbnail's letter-boxed page and its frame
// of the visible area, the scroll side panes' ranges and steps, and the note-page window's pages.
#pragma once

#include <QPoint>
#include <QString>

#include <optional>

// A rectangle by its four edges, as the windows keep them (right and bottom inclusive of the
// arithmetic, not Qt's right = left + width - 1).
struct EdgeRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Contains(QPoint p) const {
        return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
    }
    bool operator==(const EdgeRect &) const = default;
};

// ---- thumbnail ----

// The page letter-boxed in a W x H client area for a page of width / height `aspect`.
EdgeRect ThumbImageRect(int W, int H, double aspect);

// The frame of the part of the current level (w x h, centred at cx, cy) that the pane's client area
// (paneW x paneH) shows, drawn over the image rectangle and kept inside it.
EdgeRect ThumbFrameRect(const EdgeRect &image, int w, int h, int cx, int cy, int paneW, int paneH);

// The level point that becomes the pane's centre for a frame dragged to `frame`.
QPoint ThumbFrameToLevel(const EdgeRect &frame, const EdgeRect &image, int w, int h);

// ---- scroll side panes ----

struct ScrollBarState {
    bool enabled = false;
    int maximum = 0, page = 0, position = 0;
    bool operator==(const ScrollBarState &) const = default;
};

// A raster level of `levelSize` along the bar in a client of `client`, centred at `centre`.
ScrollBarState RasterScrollBar(int client, int levelSize, int centre);
// A vector drawing: its extent along the bar and view centre in extent units at scale 1.
ScrollBarState VectorScrollBar(int client, int extent, int centre, double scale);

enum class ScrollCode {
    LineBack,
    LineForward,
    PageBack,
    PageForward,
    ThumbPosition,
    ThumbTrack,
    Top,
    Bottom,
    EndScroll
};

// Where a scroll code moves a raster view (the level point to scroll to) or a vector view (the
// client point to centre on); nothing for codes that move nothing. `vertical` picks the axis;
// (cx, cy) is the level's centre, W x H the client size, `position` the thumb's.
std::optional<QPoint> RasterScrollTarget(ScrollCode code, bool vertical, int cx, int cy, int W, int H,
                                         int position);
std::optional<QPoint> VectorScrollTarget(ScrollCode code, bool vertical, int W, int H);

// ---- note pages ----

// The number of pages of a page list (seven characters a page; a remainder is ignored).
int NotePageCount(const QString &pageList);
// The file of page `page` (1-based): the folder, "NOTE", the code's first four characters, "." and
// its last three. Empty when the page is not in the list or its code would leave the folder.
QString NotePageFile(const QString &folder, const QString &pageList, int page);
// The frame's title after paging: "%2d of %2d".
QString NotePageTitle(int page, int count);
