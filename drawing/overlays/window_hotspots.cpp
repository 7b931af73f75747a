// The hotspots of the drawing window: loading, hit test and the three overlays painted from them.
#include "drawing/draw_overlays.h"
#include "drawing/pel_draw_window.h"
#include "drawing/vector_library.h"
#include "platform/message_box.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <cmath>

// Works on one parsed list, m_hotspots: LoadHotspots fills it from the stored value, and the hit
// test, the fills and the link outlines all read it. These three map a shape through ClientPoints,
// so a click is tested against the same mapped points that are painted. The link outlines show
// each hotspot's linkState, so the states have to be set before the paint. Position marks don't
// come from this list; they have their own rectangles and can also move the view. OverlayData
// needs m_overlays to be set, so its callers here test the pointer first.
DrawOverlays &TPelDrawWindow::OverlayData() const {
    Q_ASSERT(m_overlays);
    return *m_overlays;
}

int TPelDrawWindow::ViewerOption(const QString &name) {
    return ::Service<OverlayView>::Get().Option(name);
}

bool TPelDrawWindow::ShoppingListIsOpen() {
    return ::Service<OverlayView>::Get().ShoppingListOpen();
}

// Without HotspotBuffer or overlays the previous list and count stay as they are. The index is
// built on the first load that finds more than one drawing row, and not again while
// HotspotIndexBuilt is set.
void TPelDrawWindow::LoadHotspots() {
    if (!HotspotBuffer || !m_overlays)
        return;
    m_hotspots = ParseHotspots(OverlayData().HotspotValue()).hotspots;
    HotspotCount = int(m_hotspots.size());
    if (!HotspotIndexBuilt && OverlayData().DrawingRowCount() > 1)
        BuildHotspotIndex();
}

// Fills two parallel lists: the key at position i belongs to the item number at position i. A
// drawing row with three hotspots adds its item number three times, so entries must be added to
// both lists together.
void TPelDrawWindow::BuildHotspotIndex() {
    HotspotIndexKeys.clear();
    HotspotIndexItems.clear();
    if (!m_overlays)
        return;
    OverlayData().ForEachDrawingRow([this](const QByteArray &hot, const QString &itemNo) {
        for (const Hotspot &h : ParseHotspots(hot).hotspots) {
            HotspotIndexKeys.append(h.FullKey());
            HotspotIndexItems.append(itemNo);
        }
    });
    // Set even when no row held a hotspot, so an empty index isn't read again on each load.
    HotspotIndexBuilt = true;
}

namespace {

// Client points of a shape, at most `limit`, stored values above 1024 clamped on the copy only: the
// area is painted, outlined and hit at the drawing's edge alike.
QPolygon ClientPoints(const TPelDrawWindow &w, const Hotspot &h, int limit) {
    const std::vector<QPoint> shape = h.ShapePoints();
    const int n = std::min<int>(int(shape.size()), limit);
    QPolygon poly(n);
    for (int i = 0; i < n; ++i) {
        const QPoint &p = shape[size_t(i)];
        // A stored point (1100, 500) is mapped as (1024, 500). Only the upper side is limited
        // here.
        poly[i] = w.DrawingToClient(std::min(p.x(), 1024), std::min(p.y(), 1024));
    }
    return poly;
}

// Holds only when the first edge is horizontal: (0,0) (10,0) (10,5) (0,5) passes, while the same
// corners starting down the left side don't. A shape that fails is still drawn, through its
// polygon.
bool AxisRectangle(const QPolygon &p) {
    return p.size() == 4 && p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() &&
           p[3].x() == p[0].x();
}

QRect BoxOf(QPoint a, QPoint b) {
    return QRect(a, b).normalized();
}

} // namespace

// Returns the position in the list plus one, the numbering ResolveHotspotLink takes, and 0 for no
// hit. Where areas overlap, the first in the list wins.
int TPelDrawWindow::HitTestHotspot(int x, int y) const {
    const QPoint at(x, y);
    for (size_t i = 0; i < m_hotspots.size(); ++i) {
        const Hotspot &h = m_hotspots[i];
        const QPolygon poly = ClientPoints(*this, h, MaxHitTestPoints);
        if (poly.isEmpty())
            continue;
        bool inside;
        if (h.HasEllipseMarker())
            inside = QRegion(BoxOf(poly[0], poly[2]), QRegion::Ellipse).contains(at);
        else
            inside = poly.containsPoint(at, Qt::OddEvenFill);
        if (inside)
            return int(i) + 1;
    }
    return 0;
}

void TPelDrawWindow::DrawHotspots(QPainter &painter) {
    if (m_hotspots.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    // Exclusive-or where the engine has it, so that a second paint removes the areas.
    const bool xorMode =
        painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    // In this mode two overlapping areas also cancel each other where they overlap, and the whole
    // list has to be painted again to remove them.
    if (xorMode)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const Hotspot &h : m_hotspots) {
        // Kind 5 carries its own colour, stored in Windows order; the other kinds take a fixed
        // colour for the kind.
        const uint32_t rgb = h.kind == 5 ? RgbFromWindows(h.colour) : HotspotKindColour(h.kind);
        painter.setBrush(QColor::fromRgb(QRgb(rgb)));
        const QPolygon poly = ClientPoints(*this, h, MaxPaintedPoints);
        if (poly.isEmpty())
            continue;
        const bool marker = h.HasEllipseMarker();
        // A marker with fewer than three points has no opposite corner at index 2, so it goes to
        // the polygon instead.
        if (AxisRectangle(poly) || (marker && poly.size() >= 3)) {
            const QRect box = BoxOf(poly[0], poly[2]);
            if (marker)
                painter.drawEllipse(box);
            else
                painter.drawRect(box);
        } else {
            painter.drawPolygon(poly, Qt::OddEvenFill);
        }
    }
    painter.restore();
}

void TPelDrawWindow::DrawHotspotLinkStates(QPainter &painter) {
    if (m_hotspots.empty())
        return;
    static const QColor colours[4] = {QColor(0, 0, 255), QColor(255, 0, 0), QColor(255, 0, 255),
                                      QColor(128, 0, 0)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (const Hotspot &h : m_hotspots) {
        if (h.linkState == 0)
            continue;
        // States 1 to 4 pick entries 0 to 3; a higher state shares the last colour.
        const QColor &c = colours[(std::min<int>(h.linkState, 4) - 1)];
        const QPolygon poly = ClientPoints(*this, h, MaxPaintedPoints);
        if (poly.isEmpty())
            continue;
        if (AxisRectangle(poly)) {
            painter.setPen(QPen(c, 2));
            const QRect box = BoxOf(poly[0], poly[2]);
            // A box from 10 to 20 gets a rectangle from 7 to 24, so the line runs outside the area
            // it marks.
            painter.drawRect(QRect(box.topLeft() - QPoint(3, 3), box.bottomRight() + QPoint(4, 4)));
        } else {
            painter.setPen(QPen(c, 3));
            painter.drawPolygon(poly, Qt::OddEvenFill);
        }
    }
    painter.restore();
}

// With centre 1 and no mark wholly in the window, the view moves to the first mark and the call
// ends without drawing; the update it asks for brings the repaint. Otherwise draw 1 paints the
// circles and draw 0 only invalidates their places.
void TPelDrawWindow::DrawPositionMarks(int draw, QPainter *painter, int centre) {
    if (PositionMarks.empty())
        return;
    const auto corners = [this](const QRect &m) {
        return std::pair{DrawingToClient(m.left(), m.top()), DrawingToClient(m.right(), m.bottom())};
    };
    if (centre == 1) {
        const QRect client = rect();
        bool anyVisible = false;
        for (const QRect &m : PositionMarks) {
            const auto [a, b] = corners(m);
            anyVisible = anyVisible || (client.contains(a) && client.contains(b));
        }
        if (!anyVisible) {
            const QRect &m = PositionMarks.front();
            const int fx = (m.left() + m.right()) / 2, fy = (m.top() + m.bottom()) / 2;
            if (DrawingType == DrawingOwnRaster || DrawingType == DrawingImageRaster) {
                RasterLevel &l = Zoom.Levels[size_t(Zoom.CurrentLevel)];
                // Half of what fits in the window. With a level 2000 wide and a window of 800, cx
                // stays within 400 to 1600, so no space opens past the edge; a level 500 wide is
                // held at its middle, 250.
                const int hx = std::min(width(), l.width) / 2, hy = std::min(height(), l.height) / 2;
                l.cx = std::clamp(l.width * fx / 1024, hx, std::max(hx, l.width - hx));
                l.cy = std::clamp(l.height * fy / 1024, hy, std::max(hy, l.height - hy));
            } else if (DrawingType == DrawingVector && CadDrawing && m_library) {
                QPoint p = DrawingToClient(fx, fy);
                MoveCadCentre(p);
                m_library->Action(2, nullptr, &p, 1.0);
            } else if (FreeView *view = DrawingType == DrawingMetafile ? View() : nullptr) {
                view->ZoomAbout(DrawingToClient(fx, fy), 1.0, size());
            }
            emit viewChanged();
            update();
            return;
        }
    }
    for (const QRect &m : PositionMarks) {
        const auto [a, b] = corners(m);
        const double dx = std::abs(b.x() - a.x()) / 2.0, dy = std::abs(b.y() - a.y()) / 2.0;
        // Half the diagonal, so the circle passes round the mark's corners: a mark of 60 by 80
        // pixels gives 30, 40 and a radius of 50.
        const int r = int(std::sqrt(dy * dy + dx * dx));
        const QPoint c((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
        const QRect box(QPoint(c.x() - r - 1, c.y() - r - 1), QPoint(c.x() + r + 1, c.y() + r + 1));
        if (draw == 1 && painter) {
            painter->save();
            painter->setClipRect(rect(), Qt::IntersectClip);
            painter->setPen(QPen(QColor(255, 0, 0), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(box);
            painter->restore();
        } else if (draw == 0) {
            // One pixel more on each side takes in the two pixel pen. The box is computed anew, so
            // this must run while the marks and the view are still those that were painted.
            update(box.adjusted(-1, -1, 1, 1));
        }
    }
}
