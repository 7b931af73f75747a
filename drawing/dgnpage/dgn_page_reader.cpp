/*
 * Shows a DGN design through the dgn library, which opens files by path. Open has to succeed
 * first: it measures the elements, keeps the result in m_extents and derives m_base, the fixed box
 * behind fractions and printing. The current view is m_view with the window size m_client, and all
 * mapping between world and client goes through these two. While m_viewSet is false, a paint or
 * resize fits the view again; a zoom sets it and Fit clears it. Measuring and painting each run on
 * a work budget of their own.
 */
#include "drawing/dgnpage/dgn_page_reader.h"

#include "dgn/dgn.h"
#include "platform/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace dgn;

namespace {

// Types drawn by the third pass: everything displayable but cells (2) and reference attachments (100).
bool ThirdPass(unsigned type) {
    switch (type) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 11:
    case 12:
    case 66:
    case 87:
    case 88:
    case 90:
    case 91:
    case 105:
        return true;
    default:
        return (type >= 14 && type <= 19) || (type >= 21 && type <= 28) || (type >= 33 && type <= 39) ||
               (type >= 95 && type <= 99) || (type >= 101 && type <= 103);
    }
}

// Pairs the toolkit's start with its end, which is called only when the start succeeded. The one
// instance is a static in StartDgnToolkit, so a failed start is not tried again in the same
// process.
struct Toolkit {
    bool started = DgnTkInit(97, false);
    ~Toolkit() {
        if (started)
            DgnTkEnd();
    }
};

// Measure and DrawPasses both take their records from here, so the fit and the paint see the same
// model and the same levels. The level mask is set only when the model has a view 0. The result is
// null when the library gives no enumerator, and callers have to check for it.
std::unique_ptr<IEnumRecords> MakeFilteredEnum(IDgnFile *file, int model) {
    std::unique_ptr<IEnumRecords> records(file->MakeEnum(nullptr));
    if (!records)
        return nullptr;
    records->DisplayedGraphicsOnly();
    records->SkipNonModel();
    records->SetModel(model);
    records->SetView(0);
    if (IView *view = file->GetView(model, 0))
        records->SetLevelMask(view);
    return records;
}

// A box of no width or height passes, such as that of a single straight line; Open raises its
// sides to 1e-9 before dividing.
bool Usable(const GEXTENTS &e) {
    return e.valid && std::isfinite(e.lowX) && std::isfinite(e.highX) && std::isfinite(e.lowY) &&
           std::isfinite(e.highY) && e.highX >= e.lowX && e.highY >= e.lowY;
}

} // namespace

bool StartDgnToolkit() {
    static Toolkit toolkit;
    return toolkit.started;
}

Recognition DgnPageReader::Recognise(QByteArrayView) {
    return Recognition::NotOurs; // known by the drawing row's name, not by its bytes
}

// The library's file is released before the temporary file is deleted, because the library may
// still hold it open.
DgnPageReader::~DgnPageReader() {
    if (m_file)
        m_file->Release();
    if (!m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
}

int DgnPageReader::Open(const DrawingData &data) {
    if (!StartDgnToolkit())
        return LoadNoLibrary;
    QString path = data.path;
    if (path.isEmpty()) {
        // Stored bytes: the library opens files, so they go to a file of their own.
        QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/pelmora-dgn-XXXXXX.dgn"));
        // The file has to outlive this block, since the library opens it by name further down. The
        // destructor deletes it through m_tempPath. Leaving the block closes it, so the bytes are
        // flushed before the library reads them.
        temp.setAutoRemove(false);
        if (!temp.open() || temp.write(data.bytes) != data.bytes.size())
            return LoadDamaged;
        m_tempPath = path = temp.fileName();
    }
    m_file = IDgnFile::Make();
    if (!m_file)
        return LoadNoMemory;
    m_file->Open(path);
    m_model = m_file->GetActiveModel();
    m_viewSet = false;
    m_loaded = m_file->IsLoaded();
    if (!m_loaded)
        return LoadDamaged;
    const bool measuredWhole = Measure(&m_extents);
    // When the elements give no usable box, the extents that the library reports for the model
    // stand in. A drawing with neither is refused, because no view could be fitted to it.
    if (!Usable(m_extents))
        m_file->GetExtents(m_model, &m_extents);
    if (!Usable(m_extents))
        return LoadDamaged;
    // Read or measured as far as the budget goes: said once, naming the file.
    if (m_file->ReadInPart() || !measuredWhole) {
        const QString name = data.name.isEmpty() ? QFileInfo(path).fileName() : data.name;
        ShowMessageBox(QStringLiteral("%1 holds more than can be read or drawn at once: only part of it is "
                                      "shown.")
                           .arg(name),
                       MB_OK | MB_ICONWARNING, QStringLiteral(" "));
    }
    // The fractions' base: the fit for a window of the drawing's own proportions.
    const double w = std::max(m_extents.highX - m_extents.lowX, 1e-9),
                 h = std::max(m_extents.highY - m_extents.lowY, 1e-9);
    // A drawing 300 by 200 has the aspect 1.5 and is fitted into 4096 by 2730. The clamp keeps the
    // short side at 64 pixels or more for very long, thin drawings.
    const double aspect = std::clamp(w / h, 1.0 / 64, 64.0);
    FitView(aspect >= 1 ? QSize(4096, std::max(1, int(4096 / aspect)))
                        : QSize(std::max(1, int(4096 * aspect)), 4096));
    // Taken from the view just fitted to those proportions, so it has to be copied before the next
    // FitView overwrites m_view with the fit for the real window.
    m_base = GEXTENTS{m_view.centerX - m_view.deltaX / 2,
                      m_view.centerY - m_view.deltaY / 2,
                      0,
                      m_view.centerX + m_view.deltaX / 2,
                      m_view.centerY + m_view.deltaY / 2,
                      0,
                      true};
    FitView(m_client);
    return LoadOk;
}

// The size of the base box and not of the measured extents, because Render takes its source
// rectangle in the units of that box.
QSizeF DgnPageReader::Extents() const {
    if (!m_loaded)
        return {};
    return QSizeF(m_base.highX - m_base.lowX, m_base.highY - m_base.lowY);
}

// Returns true also when no device or enumerator could be made: nothing was cut by the budget
// then, and the invalid box left in `out` sends Open to the library's own extents.
bool DgnPageReader::Measure(GEXTENTS *out) {
    *out = GEXTENTS{};
    std::unique_ptr<IGExtents> device(IGExtents::Make());
    std::unique_ptr<IEnumRecords> records = MakeFilteredEnum(m_file, m_model);
    if (!device || !records)
        return true;
    device->AttachFile(m_file);
    drawbudget::WorkMeter meter;
    device->SetMeter(&meter);
    // Each element measured alone, so that the fit can leave out absurd boxes and lone giants.
    std::vector<GEXTENTS> boxes;
    while (IRecord *r = records->Next()) {
        // Hidden elements do not count towards the fit, but reference attachments (100) are
        // measured even when hidden.
        if (r->GetType() != 100 && r->IsHidden())
            continue;
        // When the budget is spent, the boxes gathered so far still make the fit; only the return
        // value tells that it is partial.
        if (!meter.Take(ElementWork))
            break;
        auto *e = dynamic_cast<IEntity *>(r);
        if (!e)
            continue;
        // Without the reset the device's box would also cover the elements drawn before this one.
        device->Reset();
        e->Draw(nullptr, device.get());
        const GEXTENTS &box = *device->GetExtents();
        if (box.valid && SaneExtents(box))
            boxes.push_back(box);
    }
    *out = FitOfBoxes(std::move(boxes));
    return !meter.Cut();
}

// Nothing is drawn here: the device needs a painter, so it gets one on a single pixel, while the
// fit is computed from `rect`. Sides of at least 1 let a hidden window be fitted too.
void DgnPageReader::FitView(QSize client) {
    m_client = client;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    const RECT rect{0, 0, std::max(1, client.width()), std::max(1, client.height())};
    std::unique_ptr<IGDraw> device(IGDraw::Make(&painter, &rect, true));
    device->FitExtents(&m_extents);
    device->GetView(&m_view);
}

// Goes through the records once for each pass, with a Reset between, so that later passes paint
// over earlier ones. An element refused by the meter is skipped inside `draw`; the second and
// third loops stop at their next record by asking WorkCut.
int DgnPageReader::DrawPasses(IGDevice *device) {
    std::unique_ptr<IEnumRecords> records = MakeFilteredEnum(m_file, m_model);
    if (!records)
        return 0;
    CRecordWalker *walker = records->GetWalker();
    int drawn = 0;
    // Each element takes its work from the paint's meter; the paint ends where that is spent.
    const auto draw = [&](IRecord *r) {
        auto *e = dynamic_cast<IEntity *>(r);
        if (!e || !device->TakeWork(ElementWork))
            return;
        e->Draw(walker, device);
        ++drawn;
    };
    // Reference attachments, then cells with their components, then the rest.
    while (IRecord *r = records->Next())
        if (r->GetType() == 100)
            draw(r);
    records->Reset();
    while (IRecord *r = records->Next()) {
        if (device->WorkCut())
            return drawn;
        if (r->GetType() != 2)
            continue;
        // The cell's own record is not drawn, only its components, and components of type 0 are
        // left out.
        std::unique_ptr<IEnumRecords> parts(r->MakeEnum(nullptr));
        if (!parts)
            continue;
        while (IRecord *c = parts->Next())
            if (c->GetType() != 0)
                draw(c);
    }
    records->Reset();
    while (IRecord *r = records->Next()) {
        if (device->WorkCut())
            break;
        if (ThirdPass(r->GetType()))
            draw(r);
    }
    return drawn;
}

// Without a view of its own the paint fits the drawing and stores the result in m_view, so that
// the mapping methods agree with what is on the screen.
void DgnPageReader::Paint(QPainter &painter, QSize client, QRect *extent) {
    if (!m_file)
        return;
    m_client = client;
    const RECT rect{0, 0, std::max(1, client.width()), std::max(1, client.height())};
    std::unique_ptr<IGDraw> device(IGDraw::Make(&painter, &rect, true));
    device->AttachFile(m_file);
    // Palette entry 255 is loaded with the model's background colour, which SetBackground picks
    // when m_black is set.
    SetPalette(255, COLORREF(m_file->GetBkColor(m_model)));
    device->SetBackground(m_black ? 255 : 0);
    device->SetMode(m_black ? 0 : 2);
    if (m_viewSet) {
        device->SetView(&m_view);
    } else {
        device->FitExtents(&m_extents);
        device->GetView(&m_view);
    }
    // Needs m_client and m_view as settled above. World y runs upwards, so the low corner lands at
    // the bottom of the window and the rectangle has to be normalised.
    if (extent) {
        const QPointF a = WorldToClient(m_view.centerX - m_view.deltaX / 2,
                                        m_view.centerY - m_view.deltaY / 2),
                      b = WorldToClient(m_view.centerX + m_view.deltaX / 2,
                                        m_view.centerY + m_view.deltaY / 2);
        *extent = QRectF(a, b).normalized().toAlignedRect();
    }
    drawbudget::WorkMeter meter;
    device->SetMeter(&meter);
    if (m_loaded && m_file->IsLoaded())
        DrawPasses(device.get());
    device->Finish(0, 1);
    // A paint cut at its budget says so in the window's corner.
    if (meter.Cut()) {
        painter.save();
        // Places the note in the corner of the device even when the caller has translated the
        // painter, as Render does. The text is positioned by its baseline, hence the ascent.
        painter.resetTransform();
        painter.setPen(m_black ? Qt::white : Qt::black);
        painter.drawText(QPointF(4, 4 + painter.fontMetrics().ascent()), QStringLiteral("Drawn in part"));
        painter.restore();
    }
}

// Borrows the view state for one Paint and puts the view, its flag and the black background back
// afterwards.
void DgnPageReader::Render(QPainter &painter, const QRectF &source, const QRectF &target) {
    if (!m_loaded || source.isEmpty())
        return;
    // The part `source` of the base box (from its top-left, y downwards) onto `target`.
    const GVIEW saved = m_view;
    const bool savedSet = m_viewSet, savedBlack = m_black;
    m_black = false;
    // World units per target pixel, taken from the width and used for both axes so that nothing is
    // distorted. A source 100 wide on a target of 500 by 300 gives 0.2 and a view of 100 by 60,
    // whatever the source's height.
    const double sx = source.width() / std::max(1.0, target.width());
    m_view.centerX = m_base.lowX + source.center().x();
    m_view.centerY = m_base.highY - source.center().y();
    m_view.deltaX = target.width() * sx;
    m_view.deltaY = target.height() * sx;
    m_viewSet = true;
    painter.save();
    painter.translate(target.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), target.size()), Qt::IntersectClip);
    Paint(painter, target.size().toSize(), nullptr);
    painter.restore();
    m_view = saved;
    m_viewSet = savedSet;
    m_black = savedBlack;
}

// Pixels per world unit, the smaller of the two axes so that the whole view fits. A view of 400 by
// 200 in a window of 800 by 600 gives 2 and 3, so 2 is used.
double DgnPageReader::Scale() const {
    const double sx = m_view.deltaX > 0 ? m_client.width() / m_view.deltaX : 1,
                 sy = m_view.deltaY > 0 ? m_client.height() / m_view.deltaY : 1;
    const double s = std::min(sx, sy);
    // A window of no width or height (the drawing pane hidden behind the parts list) has no scale of
    // its own: one keeps the mapping finite both ways.
    return s > 0 && std::isfinite(s) ? s : 1;
}

// The view's centre lands in the middle of the window and y is turned over. With the centre at
// (100, 50), scale 2 and a window of 800 by 600, world (110, 60) becomes client (420, 280).
QPointF DgnPageReader::WorldToClient(double x, double y) const {
    const double s = Scale();
    return {m_client.width() / 2.0 + (x - m_view.centerX) * s,
            m_client.height() / 2.0 - (y - m_view.centerY) * s};
}

QPointF DgnPageReader::ClientToWorld(QPointF p) const {
    const double s = Scale();
    return {m_view.centerX + (p.x() - m_client.width() / 2.0) / s,
            m_view.centerY - (p.y() - m_client.height() / 2.0) / s};
}

void DgnPageReader::Fit(QSize client) {
    m_viewSet = false;
    if (m_loaded)
        FitView(client);
}

// A zoomed view keeps its centre and world size; only its scale follows the new window.
void DgnPageReader::Resized(QSize client) {
    m_client = client;
    if (m_loaded && !m_viewSet)
        FitView(client);
}

// Moves the point under the cursor to the middle of the window and returns that middle, where the
// point now lies. When nothing is zoomed, the given point comes back.
QPoint DgnPageReader::ZoomAbout(QPoint point, double factor, QSize client) {
    // A window not shown has no point to zoom about: the view stays as it is.
    if (!m_loaded || client.isEmpty() || !(factor > 0))
        return point;
    m_client = client;
    // Has to be worked out before m_view changes, as the mapping uses the old view.
    const QPointF w = ClientToWorld(QPointF(point));
    // Bounded: from a sixty-fourth of the base's size to 64 times it.
    const double baseW = m_base.highX - m_base.lowX;
    // One factor serves both axes, so the proportions stay. With a base 1000 wide, a view 100 wide
    // and factor 2, the width becomes 50 and k is 0.5; the width is held between about 0.015 and
    // 64000.
    const double k = std::clamp(m_view.deltaX / factor, baseW / 65536, baseW * 64) / m_view.deltaX;
    m_view.deltaX *= k;
    m_view.deltaY *= k;
    m_view.centerX = w.x();
    m_view.centerY = w.y();
    m_viewSet = true;
    return QPoint(client.width() / 2, client.height() / 2);
}

QPoint DgnPageReader::ZoomToRect(QRect rect, QSize client) {
    if (!m_loaded || client.isEmpty())
        return rect.center();
    m_client = client;
    // The corners are sorted, so the rectangle may have been dragged in any direction.
    const int l = std::min(rect.left(), rect.right()), r = std::max(rect.left(), rect.right());
    const int t = std::min(rect.top(), rect.bottom()), b = std::max(rect.top(), rect.bottom());
    const QPoint cursor((l + r) / 2, (t + b) / 2);
    const QPointF centre = ClientToWorld(QPointF(cursor));
    const QPointF p1 = ClientToWorld(QPointF(l, t)), p2 = ClientToWorld(QPointF(r, b));
    const double dx = p2.x() - p1.x(), dy = p1.y() - p2.y();
    // A rectangle without width or height leaves the view and m_viewSet untouched.
    if (dx <= 0 || dy <= 0)
        return cursor;
    const double rx = client.width() / dx, ry = client.height() / dy;
    m_view.centerX = centre.x();
    m_view.centerY = centre.y();
    if (rx > ry) {
        m_view.deltaX = dx * ry / rx;
        m_view.deltaY = dy;
    } else {
        m_view.deltaX = dx;
        m_view.deltaY = dy * rx / ry;
    }
    m_viewSet = true;
    return cursor;
}

// Fractions run from 0 to 1024 across the base box, from its top-left with y downwards; points
// outside it fall outside that range. With a base of 200 by 100 from the origin, world (50, 75)
// gives (256, 256). They do not depend on the zoom, so overlays stay on their place in the
// drawing.
QPointF DgnPageReader::ClientToFraction(QPointF client) const {
    const QPointF w = ClientToWorld(client);
    const double bw = m_base.highX - m_base.lowX, bh = m_base.highY - m_base.lowY;
    if (bw <= 0 || bh <= 0)
        return {};
    return {(w.x() - m_base.lowX) * 1024 / bw, (m_base.highY - w.y()) * 1024 / bh};
}

QPointF DgnPageReader::FractionToClient(QPointF f) const {
    const double bw = m_base.highX - m_base.lowX, bh = m_base.highY - m_base.lowY;
    return WorldToClient(m_base.lowX + f.x() * bw / 1024, m_base.highY - f.y() * bh / 1024);
}
