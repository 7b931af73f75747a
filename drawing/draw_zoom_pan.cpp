// Zoom, pan and the coordinate maps of the drawing window.
#include "drawing/draw_options.h"
#include "drawing/pel_draw_window.h"
#include "drawing/vector_library.h"

#include <QCursor>

#include <algorithm>
#include <cstdlib>

namespace {

bool IsRaster(int type) {
    return type == DrawingOwnRaster || type == DrawingImageRaster;
}

} // namespace

void TPelDrawWindow::RefreshCommandBar() {
    if (DrawOptions().Get(DrawOption::Z14))
        SendAppMessage(this, WM_NCRBUTTONDBLCLK, 0, 0);
}

// Both zoom commands go through ZoomStep, so the checks and the choice by drawing kind exist only
// there.
void TPelDrawWindow::ZoomIn(QPoint point, bool moveCursor) {
    ZoomStep(true, point, moveCursor);
}

void TPelDrawWindow::ZoomOut(QPoint point, bool moveCursor) {
    ZoomStep(false, point, moveCursor);
}

// Vector pages ask the library to zoom and keep CadCentreX, CadCentreY and CadScale in step;
// rasters change to another prepared level; other kinds use their FreeView. A step that cannot be
// made returns before viewChanged is emitted.
void TPelDrawWindow::ZoomStep(bool zoomIn, QPoint point, bool moveCursor) {
    if (!DrawingLoaded)
        return;
    HighlightKey.clear();
    // ApplyZoomTarget takes the window size from Zoom, so it has to be current before a level is
    // chosen.
    Zoom.W = width();
    Zoom.H = height();
    if (DrawingType == DrawingVector) {
        // Zooming in starts only from a point on the drawing.
        if (!CadDrawing || !m_library || (zoomIn && !DrawingExtentRect.contains(point)))
            return;
        // The library works on a copy, because the cursor goes to wherever p ends up while
        // MoveCadCentre needs the point as it was given.
        QPoint p = point;
        m_library->Action(2, nullptr, &p, zoomIn ? 2.0 : 0.5);
        // The centre moves before the scale changes, since the point was measured at the old
        // scale. With a width of 800, a scale of 2 and x = 600 the centre moves by (600 - 400) / 2
        // = 100; after doubling the scale it would be only 50.
        MoveCadCentre(point);
        CadScale *= zoomIn ? 2.0f : 0.5f;
        QCursor::setPos(mapToGlobal(p));
        update();
    } else if (IsRaster(DrawingType)) {
        const int target = zoomIn ? Zoom.ZoomInTarget() : Zoom.ZoomOutTarget();
        if (target < 0)
            return;
        // Level 5 is built on first use, and it has to exist before ApplyZoomTarget recentres it
        // or reads its size.
        if (target == 5 && !Zoom.Levels[5].present)
            BuildZoomLevel(5);
        ApplyZoomTarget(target, point, moveCursor, zoomIn);
    } else if (FreeView *view = View()) {
        const QPoint at = view->ZoomAbout(point, zoomIn ? 2.0 : 0.5, size());
        if (moveCursor)
            QCursor::setPos(mapToGlobal(at));
        update();
    } else {
        return;
    }
    emit viewChanged();
    RefreshCommandBar();
}

void TPelDrawWindow::MoveCadCentre(QPoint point) {
    CadCentreX += int((point.x() - width() / 2) / CadScale);
    CadCentreY += int((point.y() - height() / 2) / CadScale);
}

void TPelDrawWindow::CenterViewAt(QPoint point) {
    const int W = width() / 2, H = height() / 2;
    QPoint target(2 * point.x() - W, 2 * point.y() - H);
    if (DrawingType == DrawingVector) {
        if (!CadDrawing || !m_library)
            return;
        MoveCadCentre(target);
        m_library->Action(2, nullptr, &target, 1.0);
        update();
    } else if (DrawingType == DrawingMetafile) {
        FreeView *view = DrawingLoaded ? View() : nullptr;
        if (!view)
            return;
        view->ZoomAbout(target, 1.0, size());
        update();
    } else {
        return;
    }
    emit viewChanged();
}

// Rasters have only fixed levels and cannot be fitted to a free rectangle, so they are turned away
// at the start.
void TPelDrawWindow::ZoomToRubberBand(const QRect &band) {
    if (!DrawingLoaded || IsRaster(DrawingType))
        return;
    QPoint cursor;
    if (DrawingType == DrawingVector) {
        if (!CadDrawing || !m_library)
            return;
        QRect r = band;
        if (!m_library->Action(3, &r, &cursor, 0))
            return;
        // The mirror follows the library's zoom so the side panes stay true.
        const int w = std::max(1, std::abs(band.right() - band.left())),
                  h = std::max(1, std::abs(band.bottom() - band.top()));
        MoveCadCentre(QPoint((band.left() + band.right()) / 2, (band.top() + band.bottom()) / 2));
        // The smaller ratio keeps the whole band visible: a band 200 by 100 in a window 800 by 600
        // gives min(4, 6) = 4. Both band sides count as at least 1, so a band without width or
        // height cannot divide by zero.
        CadScale *= float(std::min(double(width()) / w, double(height()) / h));
    } else if (DrawingType == DrawingMetafile || DrawingType == DrawingDgn) {
        FreeView *view = View();
        if (!view)
            return;
        // Corners put in order here: a reversed QRect normalises one pixel narrower.
        const QRect ordered(QPoint(std::min(band.left(), band.right()), std::min(band.top(), band.bottom())),
                            QPoint(std::max(band.left(), band.right()), std::max(band.top(), band.bottom())));
        cursor = view->ZoomToRect(ordered, size());
    } else {
        return;
    }
    QCursor::setPos(mapToGlobal(cursor));
    update();
    emit viewChanged();
    RefreshCommandBar();
}

// The target level is recentred before CurrentLevel changes. During a raster pan the cursor is
// hidden and held in a small box, so its position says nothing about the page and the window's
// centre is the pivot instead.
void TPelDrawWindow::ApplyZoomTarget(int target, QPoint point, bool moveCursor, bool zoomIn) {
    const int from = Zoom.CurrentLevel;
    const int W = Zoom.W, H = Zoom.H;
    if (PanActive) {
        Zoom.RecentreLevel(from, target, W / 2, H / 2);
    } else if (DrawingExtentRect.contains(point)) {
        Zoom.RecentreLevel(from, target, point.x(), point.y());
        if (moveCursor)
            QCursor::setPos(mapToGlobal(Zoom.CursorToLevelPoint(from, target, point.x(), point.y())));
    } else {
        Zoom.RecentreLevel(from, target, W / 2, H / 2);
    }
    if (zoomIn) {
        Zoom.CurrentLevel = target;
        // The anchor and cursor box belong to the old level, so the pan is started afresh. EndPan
        // comes first because BeginPan does nothing while PanActive is set, and CurrentLevel is
        // already the new level for BeginPan to measure.
        if (PanActive) {
            EndPan();
            BeginPan();
        }
    } else if (PanActive) {
        const RasterLevel &t = Zoom.Levels[std::size_t(target)];
        // One side larger than the window is enough to go on panning. In a window 800 by 600 a
        // level of 700 by 650 keeps the pan, while one of 700 by 500 ends it.
        if (t.width > W || t.height > H) {
            Zoom.CurrentLevel = target;
            EndPan();
            BeginPan();
        } else {
            if (moveCursor)
                QCursor::setPos(mapToGlobal(Zoom.CursorToLevelPoint(from, target, W / 2, H / 2)));
            Zoom.CurrentLevel = target;
            EndPan();
        }
    } else {
        Zoom.CurrentLevel = target;
    }
    update();
}

// PanActive is set only once the drawing is known to be movable, so callers may try a pan on a
// page that fits and nothing is grabbed or hidden.
void TPelDrawWindow::BeginPan() {
    if (!DrawingLoaded || PanActive)
        return;
    Zoom.W = width();
    Zoom.H = height();
    const int W = Zoom.W, H = Zoom.H;
    if (DrawingType == DrawingVector) {
        if (!CadDrawing || !m_library || !m_library->Action(4, nullptr, nullptr, 0))
            return;
        ShowMouseCursor(true);
        setCursor(Qt::SizeHorCursor);
        grabMouse();
        QCursor::setPos(mapToGlobal(QPoint(W / 2, H / 2)));
        PanActive = true;
    } else if (IsRaster(DrawingType)) {
        const RasterLevel &l = Zoom.Current();
        if (W >= l.width && H >= l.height)
            return;
        PanActive = true;
        grabMouse();
        // PanMouseMove counts the whole distance from this anchor rather than adding up steps, so
        // skipped moves cause no drift.
        PanAnchor = QPoint(l.cx, l.cy);
        ShowMouseCursor(false);
        // The cursor is kept in a box whose every pixel moves the view by eight level pixels.
        const QPoint r = mapToGlobal(QPoint(0, 0));
        // Works out one axis of the box around origin + 250. With client 800, size 2000 and c 1000
        // there are 600 level pixels to go each way, so lo is origin + 248 - 75 = 173 and hi is
        // origin + 252 + 75 = 327. The two spare pixels on each side make up for the integer
        // division, so the page's edge can be reached. An axis that fits the window gets a single
        // position.
        const auto span = [](int origin, int client, int size, int c, int *lo, int *hi) {
            if (client < size) {
                *lo = origin + 248 - (c - client / 2) / 8;
                *hi = origin + 252 + (size - c - client / 2) / 8;
            } else {
                *lo = *hi = origin + 250;
            }
        };
        int x0, x1, y0, y1;
        span(r.x(), W, l.width, l.cx, &x0, &x1);
        span(r.y(), H, l.height, l.cy, &y0, &y1);
        // A QRect made from two corners gives back x1 and y1 as right() and bottom(), the
        // inclusive limits PanMouseMove clamps to.
        PanClip = QRect(QPoint(x0, y0), QPoint(x1, y1));
        QCursor::setPos(r + QPoint(250, 250));
    } else if (FreeView *view = View()) {
        // Metafile and DGN pages: nothing to move while the whole drawing is in the window.
        const QRect extent =
            QRectF(view->FractionToClient(QPointF(0, 0)), view->FractionToClient(QPointF(1024, 1024)))
                .normalized()
                .toAlignedRect();
        // toAlignedRect rounds outwards, so a page that just fits may seem a pixel too large; the
        // extra pixel on each side allows for that.
        if (rect().adjusted(-1, -1, 1, 1).contains(extent))
            return;
        PanActive = true;
        grabMouse();
        ShowMouseCursor(false);
        QCursor::setPos(mapToGlobal(QPoint(W / 2, H / 2)));
    } else {
        return;
    }
    // This value means that no start is known yet: PanMouseMove takes the first point it receives
    // as the start, so placing the cursor above does not move the view.
    PanStart = QPoint(9999, 9999);
}

void TPelDrawWindow::BeginDragPan(QPoint grabbedAt, QPoint now) {
    if (DrawingType != DrawingVector) {
        BeginPan();
        return;
    }
    if (!DrawingLoaded || PanActive || !CadDrawing || !m_library ||
        !m_library->Action(4, nullptr, nullptr, 0))
        return;
    // The cursor stays where the user holds the page.
    setCursor(Qt::SizeHorCursor);
    grabMouse();
    PanActive = true;
    // Starting from the grabbed point makes the distance already dragged count at once in the call
    // below.
    PanStart = grabbedAt;
    PanMouseMove(now);
}

void TPelDrawWindow::PanMouseMove(QPoint point) {
    if (!PanActive)
        return;
    if (IsRaster(DrawingType)) {
        // Where the platform cannot confine the cursor, the window holds it in the box itself.
        const QRect box = PanClip.translated(-mapToGlobal(QPoint(0, 0)));
        const QPoint held(std::clamp(point.x(), box.left(), box.right()),
                          std::clamp(point.y(), box.top(), box.bottom()));
        if (held != point)
            QCursor::setPos(mapToGlobal(held));
        point = held;
    }
    // The start is recorded before the ScrollPending test, so it is kept even when this move is
    // otherwise skipped.
    if (PanStart == QPoint(9999, 9999))
        PanStart = point;
    // Moves are passed over while a scroll is waiting. The next one handled makes up the distance,
    // because it is measured from PanStart.
    if (ScrollPending)
        return;
    if (IsRaster(DrawingType)) {
        RasterLevel &l = Zoom.Levels[std::size_t(Zoom.CurrentLevel)];
        const QPoint before = Zoom.LevelOrigin();
        // Ten pixels to the right of the start with an anchor at 1000 gives cx = 1080.
        int cx = PanAnchor.x() + 8 * (point.x() - PanStart.x());
        int cy = PanAnchor.y() + 8 * (point.y() - PanStart.y());
        // Keeps the window inside the level: with a window of 800 and a level of 2000, cx stays
        // between 400 and 1600. An axis that fits is left alone, as std::clamp needs its lower
        // limit not to exceed the upper.
        if (Zoom.W < l.width)
            l.cx = std::clamp(cx, Zoom.W / 2, l.width - Zoom.W / 2);
        if (Zoom.H < l.height)
            l.cy = std::clamp(cy, Zoom.H / 2, l.height - Zoom.H / 2);
        const QPoint after = Zoom.LevelOrigin();
        const QPoint d = after - before;
        // Set only for a real shift: a scroll by nothing brings no repaint, and the flag would
        // hold back the moves that follow.
        ScrollPending = !d.isNull();
        if (ScrollPending) {
            HighlightKey.clear();
            // Given a rectangle, QWidget::scroll moves only that area and leaves child widgets in
            // place; without one the children move too.
            if (FullFeatures)
                scroll(d.x(), d.y(), ScrollRect);
            else
                scroll(d.x(), d.y());
        }
    } else if (DrawingType == DrawingVector) {
        // The cursor is shown on a vector page, which moves with it pixel for pixel: the drawing's
        // point under the cursor stays under it whatever the drawing's units or size.
        const QPoint d = point - PanStart;
        if (d.isNull() || !CadDrawing || !m_library)
            return;
        HighlightKey.clear();
        // Dragging 30 pixels right makes the point 30 pixels left of the middle the new middle, so
        // the page follows the hand.
        QPoint target = QPoint(width() / 2, height() / 2) - d;
        MoveCadCentre(target);
        m_library->Action(2, nullptr, &target, 1.0);
        // This step is already in the view, so the next one is measured from here, unlike a raster
        // pan, whose start stays fixed.
        PanStart = point;
        update();
    } else if (FreeView *view = View()) {
        // The view follows the hidden cursor in steps, three window pixels for each pixel it moved;
        // the cursor goes back to the window's centre so that the pan never meets the screen's edge.
        const QPoint d = point - PanStart;
        // Small moves are left to add up until one axis reaches 16 pixels; then (20, 5) shifts the
        // view by (60, 15).
        if (std::abs(d.x()) < 16 && std::abs(d.y()) < 16)
            return;
        HighlightKey.clear();
        view->ZoomAbout(QPoint(width() / 2, height() / 2) + 3 * d, 1.0, size());
        // The start moves to the centre together with the cursor, so the mouse event caused by
        // setPos measures no distance and stops at the test above.
        PanStart = QPoint(width() / 2, height() / 2);
        QCursor::setPos(mapToGlobal(PanStart));
        update();
    }
    emit viewChanged();
}

void TPelDrawWindow::EndPan() {
    if (!PanActive)
        return;
    if (DrawingType == DrawingVector) {
        releaseMouse();
        setCursor(Qt::ArrowCursor);
    } else {
        PanClip = QRect();
        ShowMouseCursor(true);
        releaseMouse();
    }
    PanActive = false;
}

// The hidden cursor is placed in the middle before EndPan shows it again; on a vector page it was
// visible throughout and stays where the user has it.
void TPelDrawWindow::CenterCursorAndEndPan() {
    if (DrawingType != DrawingVector)
        QCursor::setPos(mapToGlobal(QPoint(width() / 2, height() / 2)));
    EndPan();
}

void TPelDrawWindow::ScrollLevelTo(int x, int y) {
    if (!IsRaster(DrawingType))
        return;
    const QPoint before = Zoom.LevelOrigin();
    if (Zoom.ScrollLevelTo(x, y)) {
        const QPoint d = Zoom.LevelOrigin() - before;
        scroll(d.x(), d.y(), ScrollRect);
        ScrollPending = true;
        emit viewChanged();
    }
}

QPoint TPelDrawWindow::ClientToLevel(int x, int y) const {
    return Zoom.ClientToLevel(x, y);
}

// The result is in 1/1024 fractions of the page, and points beside the page give its nearest edge.
// DrawingToClient goes the other way without limiting its input.
QPoint TPelDrawWindow::ClientToDrawing(int x, int y) const {
    if (DrawingType == DrawingVector && CadDrawing && m_library) {
        QPoint p(x, y);
        m_library->Action(6, nullptr, &p, 0);
        return {std::clamp(p.x(), 0, 1024), std::clamp(p.y(), 0, 1024)};
    }
    if (const FreeView *view = View()) {
        const QPointF f = view->ClientToFraction(QPointF(x, y));
        return {std::clamp(int(f.x()), 0, 1024), std::clamp(int(f.y()), 0, 1024)};
    }
    return Zoom.ClientToDrawing(x, y);
}

QPoint TPelDrawWindow::DrawingToClient(int fx, int fy) const {
    if (DrawingType == DrawingVector && CadDrawing && m_library) {
        QPoint p(fx, fy);
        m_library->Action(5, nullptr, &p, 0);
        return p;
    }
    if (const FreeView *view = View())
        return view->FractionToClient(QPointF(fx, fy)).toPoint();
    return Zoom.DrawingToClient(fx, fy);
}

// Only the raster levels have a separate precise mapping; the other kinds give the same answer as
// DrawingToClient.
QPoint TPelDrawWindow::DrawingToClientPrecise(int fx, int fy) const {
    if (DrawingType == DrawingVector || View())
        return DrawingToClient(fx, fy);
    return Zoom.DrawingToClientPrecise(fx, fy);
}
