/*
 * Opens a DXF or DWG drawing and shows it through a view made of a world centre, a scale in pixels
 * per drawing unit and the client size. DwgOpen reads the drawing and fits it; the numbered codes
 * of Action then move that view or convert points through it. WorldToClient builds the transform
 * from the three values, so screen painting and hit conversion agree. Printing works out a fit of
 * its own and leaves the window's view alone.
 */
#include "drawing/dxf/dxf_library.h"

#include "drawing/dxf/dwg_reader.h"
#include "platform/message_box.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

std::unique_ptr<VectorLibrary> MakeDxfLibrary(bool blackBackground) {
    return std::make_unique<DxfLibrary>(blackBackground);
}

// Returns 1 when a drawing is open and 0 when it could not be read. The old drawing is dropped
// first, so after a failure nothing is open.
int DxfLibrary::DwgOpen(const QString &path, QWidget *, float *) {
    m_drawing.reset();
    DxfDrawing d;
    if (QFileInfo(path).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0) {
        if (!ReadDwg(path, &d))
            return 0;
    } else if (!d.Read(path, Segments())) {
        return 0;
    }
    m_drawing = std::move(d);
    m_path = path;
    // Fit measures m_drawing through Box, so the drawing has to be in place before it.
    Fit();
    if (m_drawing->ExpandedCount() > DxfDrawing::MaxDrawn)
        ShowMessageBox(QStringLiteral("%1 makes more than %L2 entities with its blocks inserted: only the "
                                      "first %L2 are drawn.")
                           .arg(QFileInfo(path).fileName())
                           .arg(DxfDrawing::MaxDrawn),
                       MB_OK | MB_ICONWARNING, QStringLiteral(" "));
    else if (m_drawing->Partial())
        ShowMessageBox(QStringLiteral("%1 holds more than can be read or drawn at once: only part of it is "
                                      "shown.")
                           .arg(QFileInfo(path).fileName()),
                       MB_OK | MB_ICONWARNING, QStringLiteral(" "));
    return 1;
}

// A paint cut at its budget says so in the window's corner.
static void SayCut(QPainter &painter, bool black) {
    painter.save();
    // Without the reset the text would land in whatever coordinates the painter was left with. The
    // y given is the baseline, hence the added ascent.
    painter.resetTransform();
    painter.setPen(black ? Qt::white : Qt::black);
    painter.drawText(QPointF(4, 4 + painter.fontMetrics().ascent()), QStringLiteral("Drawn in part"));
    painter.restore();
}

QRectF DxfLibrary::Box() const {
    QRectF b = m_drawing ? m_drawing->Extents() : QRectF();
    // A level line has no height and a single point no size at all; one unit is put in so that the
    // fits never divide by zero. With no drawing the box is one unit square round the origin.
    if (b.width() <= 0)
        b.adjust(-0.5, 0, 0.5, 0);
    if (b.height() <= 0)
        b.adjust(0, -0.5, 0, 0.5);
    return b;
}

// The fit leaves a few pixels of margin all round, so that what lies on the extents (a point, a
// line along an edge) shows whole.
static int FitMargin(QSize client) {
    return std::clamp(std::min(client.width(), client.height()) / 40, 1, 8);
}

double DxfLibrary::FitScale() const {
    const QRectF b = Box();
    const int m = 2 * FitMargin(m_client);
    // The tighter direction decides: a 100 by 100 box in a 640 by 480 window has margins of 16 in
    // all, so the scale is min(6.24, 4.64) = 4.64.
    return std::min(std::max(1, m_client.width() - m) / b.width(),
                    std::max(1, m_client.height() - m) / b.height());
}

void DxfLibrary::Fit() {
    m_centre = Box().center();
    m_scale = FitScale();
}

QTransform DxfLibrary::WorldToClient() const {
    QTransform t;
    // Qt applies the last step first: the centre goes to the origin, the scale flips y because
    // drawings count upwards, then the origin goes to mid-window. At 640 by 480, scale 2 and
    // centre (10, 10), the point (15, 12) lands on (330, 236).
    t.translate(m_client.width() / 2.0, m_client.height() / 2.0);
    t.scale(m_scale, -m_scale);
    t.translate(-m_centre.x(), -m_centre.y());
    return t;
}

void DxfLibrary::Draw(QPainter &painter, QRect *extent, bool blackBackground) {
    if (!m_drawing)
        return;
    const QTransform t = WorldToClient();
    if (extent)
        *extent = t.mapRect(Box()).toAlignedRect();
    if (blackBackground)
        painter.fillRect(painter.viewport(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_drawing->Paint(painter, t, blackBackground))
        SayCut(painter, blackBackground);
}

void DxfLibrary::DwgPrint(QPainter &printer, const QRect &target) {
    if (!m_drawing || target.isEmpty())
        return;
    const QRectF b = Box();
    const int m = 2 * FitMargin(target.size());
    const double s =
        std::min(std::max(1, target.width() - m) / b.width(), std::max(1, target.height() - m) / b.height());
    QTransform t;
    t.translate(target.center().x(), target.center().y());
    t.scale(s, -s);
    t.translate(-b.center().x(), -b.center().y());
    if (!m_drawing->Paint(printer, t, false))
        SayCut(printer, false);
}

int DxfLibrary::Action(int code, QRect *rect, QPoint *point, double value) {
    switch (code) {
    case 0:
        if (rect)
            m_client = rect->size();
        return 1;
    case 1:
        if (rect) {
            m_client = rect->size();
        } else {
            Fit();
        }
        return 1;
    case 2: {
        if (!point || !m_drawing)
            return 0;
        // The point is mapped before m_centre changes, since the transform depends on it.
        const QPointF world = WorldToClient().inverted().map(QPointF(*point));
        m_centre = world;
        // Bounded both ways so the view never turns into a point or loses the drawing.
        const double fit = FitScale();
        m_scale = std::clamp(m_scale * value, fit / 64, fit * 65536);
        *point = QPoint(m_client.width() / 2, m_client.height() / 2);
        return 1;
    }
    case 3: {
        if (!rect || !m_drawing)
            return 0;
        // Corners in either order.
        const int w = std::abs(rect->right() - rect->left()), h = std::abs(rect->bottom() - rect->top());
        // A click without a drag has no area to zoom to and would divide by zero below.
        if (w < 1 || h < 1)
            return 0;
        const QPointF centre((rect->left() + rect->right()) / 2.0, (rect->top() + rect->bottom()) / 2.0);
        m_centre = WorldToClient().inverted().map(centre);
        const double fit = FitScale();
        // The smaller ratio keeps the whole rectangle in sight: 160 by 60 in a 640 by 480 window
        // zooms by 4, not 8.
        m_scale = std::clamp(m_scale * std::min(double(m_client.width()) / w, double(m_client.height()) / h),
                             fit / 64, fit * 65536);
        if (point)
            *point = QPoint(m_client.width() / 2, m_client.height() / 2);
        return 1;
    }
    case 4: {
        // Pan mode: the right button then centres the view; nothing to move while the whole drawing
        // is in the window.
        if (!m_drawing)
            return 0;
        const QRectF shown = WorldToClient().mapRect(Box());
        // One pixel of slack on each side keeps rounding from making a drawing that just fits look
        // movable.
        return QRectF(-1, -1, m_client.width() + 2, m_client.height() + 2).contains(shown) ? 0 : 1;
    }
    case 5:
    case 6: {
        if (!point || !m_drawing)
            return 0;
        const QRectF b = Box();
        const QTransform t = WorldToClient();
        // Code 5 takes 1/1024 parts of the extents, counted from the top left, to client pixels;
        // code 6 goes back. In a box of 100 by 50 at the origin, (512, 256) is the world point
        // (50, 37.5).
        if (code == 5) {
            const QPointF world(b.left() + point->x() * b.width() / 1024,
                                b.bottom() - point->y() * b.height() / 1024);
            *point = t.map(world).toPoint();
        } else {
            const QPointF world = t.inverted().map(QPointF(*point));
            *point = QPoint(int((world.x() - b.left()) * 1024 / b.width()),
                            int((b.bottom() - world.y()) * 1024 / b.height()));
        }
        return 1;
    }
    case 10: {
        // A NaN or infinite value must not reach the conversion to int, and the clamp keeps the
        // rest within its range.
        const int accuracy = std::isfinite(value) ? int(std::clamp(value, 1.0, 99999.0)) : 1;
        if (accuracy == m_accuracy)
            return 1;
        m_accuracy = accuracy;
        // The open drawing is read again with its arcs in the new number of pieces; its view and
        // the layers' switches stay.
        DxfDrawing d;
        // The new reading is made aside, so a failed one leaves the shown drawing in place. With
        // nothing open the accuracy is still kept for later.
        if (m_drawing && d.Read(m_path, Segments())) {
            for (DxfLayer &l : d.Layers())
                for (const DxfLayer &old : m_drawing->Layers())
                    if (old.name == l.name)
                        l.on = old.on;
            m_drawing = std::move(d);
        }
        return 1;
    }
    default:
        return 0;
    }
}

int DxfLibrary::Layer(int op, int index, QString *name, int *a, int *b) {
    if (!m_drawing || index < 0 || index >= int(m_drawing->Layers().size()))
        return 0;
    DxfLayer &l = m_drawing->Layers()[std::size_t(index)];
    if (op == 0) {
        if (name)
            *name = l.name.left(83);
        if (a)
            *a = l.on;
        if (b)
            *b = l.on;
    } else if (op == 1) {
        // The layer is on only when both switches are given and set.
        l.on = a && b && *a && *b;
    }
    return 1;
}
