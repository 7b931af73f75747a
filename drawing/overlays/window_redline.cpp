// Redline objects of the drawing window: load, paint, select and follow their links.
#include "drawing/draw_options.h"
#include "drawing/draw_overlays.h"
#include "drawing/drawing_program.h"
#include "drawing/pel_draw_window.h"
#include "platform/message_box.h"
#include "util/external_command.h"

#include <QElapsedTimer>
#include <QPaintEngine>
#include <QPainter>

namespace {

// Loads the redline objects of a drawing, paints them, finds the one under a point and follows its
// link. LoadRedlineObjects fills m_redline, and the other methods refer to the selected object by
// its index in that list, SelectedRedline, with -1 for none. SelectedRedlineName outlives the
// list, so the same object can be selected again after a reload. Selecting comes before following
// a link, because ClickRedlineLink and OpenRedlineLink work on the selected object and do no hit
// test of their own. Object kinds are 1 for lines, 2 for rectangles and 3 for a marker image.
// Reach is in drawing units, not pixels.
constexpr int Reach = 7;
constexpr QSize MarkerSize(16, 16);

QImage MarkerImage() {
    static const QImage marker = [] {
        QImage img(MarkerSize, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.setBrush(QColor(255, 255, 0));
        // The outline is 2 wide, so the ellipse starts one pixel in to keep its edge within the 16
        // pixel image.
        p.drawEllipse(QRect(1, 1, 13, 13));
        return img;
    }();
    return marker;
}

QColor Colour(uint32_t c) {
    return QColor::fromRgb(QRgb(RgbFromWindows(c)));
}

} // namespace

// Everything is reset first, so each early return leaves a window without redline objects. An old
// index would otherwise point into a different list.
void TPelDrawWindow::LoadRedlineObjects() {
    m_redline.clear();
    SelectedRedline = -1;
    RedlineListExists = false;
    if (DrawingType > 2 || !m_overlays)
        return;
    RedlineParse parsed = ParseRedline(OverlayData().RedlineValue());
    if (!parsed.exists)
        return;
    m_redline = std::move(parsed.objects);
    RedlineListExists = true;
    // A page that has a list but no object of this name makes SelectRedlineByName forget the name.
    // A page without a list returns earlier and keeps it.
    if (!SelectedRedlineName.isEmpty() && SelectRedlineByName() == 0)
        InvalidateSelectedRedline();
}

void TPelDrawWindow::DrawRedlineObjects(QPainter &painter) {
    painter.save();
    for (size_t i = 0; i < m_redline.size(); ++i) {
        const RedlineObject &o = m_redline[i];
        const bool selected = int(i) == SelectedRedline;
        QPen pen;
        // Selection wins over view-all, and both win over `hidden`, so a hidden object is still
        // painted while it is selected or RedlineViewAll is on. Widths are raised to at least 1.
        if (selected)
            pen = QPen(Colour(o.selectedColour), std::max(1, o.selectedPenWidth));
        else if (RedlineViewAll)
            pen = QPen(QColor(0, 0, 255), std::max(1, o.penWidth));
        else if (o.hidden)
            continue;
        else
            pen = QPen(Colour(o.colour), std::max(1, o.penWidth));
        painter.setPen(pen);
        if (o.kind == 1) {
            for (const RedlineSegment &s : o.segments)
                painter.drawLine(DrawingToClientPrecise(s.x0, s.y0), DrawingToClientPrecise(s.x1, s.y1));
        } else if (o.kind == 2) {
            // Mask-pen where the engine has it: the fill darkens what is under it.
            painter.save();
            if (painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
                painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            // White stands for no fill. Any other colour is ANDed with the drawing where the mode
            // is available: yellow over white gives yellow, over black it stays black, so lines
            // remain readable.
            painter.setBrush((o.fill & 0xffffff) == 0xffffff ? QBrush(Qt::NoBrush) : QBrush(Colour(o.fill)));
            // Mapping to client coordinates can swap the corners, hence normalized().
            for (const RedlineSegment &s : o.segments)
                painter.drawRect(QRect(DrawingToClientPrecise(s.x0, s.y0), DrawingToClientPrecise(s.x1, s.y1))
                                     .normalized());
            // Ends the raster mode and the brush here, or they would carry over to the next
            // object.
            painter.restore();
        } else if (o.kind == 3 && !o.segments.empty()) {
            // The marker keeps its 16 by 16 pixels at every zoom, with only its corner following
            // the drawing. As the pen does not affect an image, selection is shown by a frame.
            const QPoint at = DrawingToClientPrecise(o.segments[0].x0, o.segments[0].y0);
            painter.drawImage(at, MarkerImage());
            if (selected)
                painter.drawRect(QRect(at, MarkerSize));
        }
    }
    painter.restore();
}

namespace {

// Whether the drawing point is within reach of the object; `anyOrder` takes y bounds either way.
bool Reaches(const TPelDrawWindow &w, const RedlineObject &o, QPoint p, bool anyOrder) {
    int x0 = o.minX, x1 = o.maxX, y0 = o.minY, y1 = o.maxY;
    if (o.kind == 3 && !o.segments.empty()) {
        const RedlineSegment &s = o.segments[0];
        // A marker's x1 and y1 are an extent in client pixels. Going to client coordinates and
        // back turns it into drawing units at the current zoom.
        const QPoint c = w.DrawingToClient(s.x0, s.y0);
        const QPoint far = w.ClientToDrawing(c.x() + s.x1, c.y() + s.y1);
        x0 = s.x0, y0 = s.y0, x1 = far.x(), y1 = far.y();
    }
    // With y bounds of 100 and 40 the swap gives 40 to 100, so points from 33 to 107 are in reach.
    if (anyOrder && y0 > y1)
        std::swap(y0, y1);
    if (p.x() < x0 - Reach || p.x() > x1 + Reach || p.y() < y0 - Reach || p.y() > y1 + Reach)
        return false;
    // Rectangles and markers are hit anywhere in their box. Lines need a point near one of their
    // segments, as the box of a slanted line is mostly empty.
    if (o.kind != 1)
        return true;
    for (const RedlineSegment &s : o.segments) {
        // Rejects points beyond a segment's ends before the distance is computed. For a segment
        // from (0,0) to (100,0), the point (110,3) is out because 110 exceeds 107.
        if (p.x() < std::min(s.x0, s.x1) - Reach || p.x() > std::max(s.x0, s.x1) + Reach ||
            p.y() < std::min(s.y0, s.y1) - Reach || p.y() > std::max(s.y0, s.y1) + Reach)
            continue;
        if (s.Distance(p.x(), p.y()) <= Reach)
            return true;
    }
    return false;
}

} // namespace

// Returns 0 on a hit and also when there is no list, -1 on a miss. The first match in list order
// wins. Nothing is repainted here, so the old selection has to be invalidated before the call,
// while its index is still known.
int TPelDrawWindow::SelectRedlineAt(int x, int y) {
    SelectedRedline = -1;
    if (!RedlineListExists)
        return 0;
    const QPoint p = ClientToDrawing(x, y);
    for (size_t i = 0; i < m_redline.size(); ++i) {
        if (Reaches(*this, m_redline[i], p, true)) {
            SelectedRedline = int(i);
            // Selecting an unnamed object leaves the earlier name in place.
            if (!m_redline[i].name.isEmpty())
                SelectedRedlineName = m_redline[i].name;
            return 0;
        }
    }
    return -1;
}

// Changes no selection. As 0 also means that no list exists, it proves a hit only together with
// RedlineListExists.
int TPelDrawWindow::HitTestRedline(int x, int y) {
    if (!RedlineListExists)
        return 0;
    const QPoint p = ClientToDrawing(x, y);
    for (const RedlineObject &o : m_redline)
        if (Reaches(*this, o, p, false))
            return 0;
    return -1;
}

int TPelDrawWindow::SelectRedlineByName() {
    for (size_t i = 0; i < m_redline.size(); ++i) {
        // The empty check keeps an empty name from matching the first unnamed object.
        if (!SelectedRedlineName.isEmpty() && m_redline[i].name == SelectedRedlineName) {
            SelectedRedline = int(i);
            return 0;
        }
    }
    SelectedRedlineName.clear();
    return -1;
}

// Without a valid selection the whole window is repainted, otherwise only the object's box.
int TPelDrawWindow::InvalidateSelectedRedline() {
    if (SelectedRedline < 0 || SelectedRedline >= int(m_redline.size())) {
        update();
        return 0;
    }
    const RedlineObject &o = m_redline[size_t(SelectedRedline)];
    QRect box;
    if (o.kind == 3 && !o.segments.empty()) {
        const QPoint at = DrawingToClient(o.segments[0].x0, o.segments[0].y0);
        box = QRect(at, MarkerSize);
    } else {
        box = QRect(DrawingToClient(o.minX, o.minY), DrawingToClient(o.maxX, o.maxY)).normalized();
    }
    const int w = o.selectedPenWidth;
    // The margin covers the selection pen. With width 3, a box from (10,10) to (50,40) grows to
    // (7,7) to (54,44).
    update(box.adjusted(-w, -w, w + 1, w + 1));
    return 0;
}

int TPelDrawWindow::DeselectRedline() {
    // Has to come before the reset, since the box is found through SelectedRedline.
    InvalidateSelectedRedline();
    SelectedRedline = -1;
    return 0;
}

// Returns 0 only when no list exists and -1 in all other cases, whether or not a link was
// followed.
int TPelDrawWindow::ClickRedlineLink(const QPoint *point) {
    if (!RedlineListExists)
        return 0;
    if (SelectedRedline < 0 || SelectedRedline >= int(m_redline.size()) || !point)
        return -1;
    // A copy, because the menus below block while events keep running, and a reload of m_redline
    // meanwhile would invalidate a reference.
    const RedlineObject o = m_redline[size_t(SelectedRedline)];
    OverlayView &hooks = ::Service<OverlayView>::Get();
    if (o.linkType == 1) {
        ResolveHotspotLink(0, &o.linkText, 0);
        if (ViewerOption(QStringLiteral("SY")))
            hooks.SyncItem(LinkPositionKey);
        ShowHotspotMenu(point->x(), point->y(), 0, 0);
    } else if (o.linkType == 2) {
        hooks.CloseAttachedTextWindow();
        // Keeps the first two tab-separated fields: "A\tB\tC" gives "A\tB". The assembly is looked
        // up in that form, and the closing tab is added only once it is found.
        LinkAssemblyKey = o.linkText.section(QLatin1Char('\t'), 0, 1);
        QString line;
        const QString language = OverlayData().HasDictionary() ? hooks.DataLanguage() : QString();
        if (!OverlayData().SeekAssembly(LinkAssemblyKey, language, line)) {
            LinkAssemblyKey.clear();
            return -1;
        }
        LinkAssemblyKey += QLatin1Char('\t');
        LinkKey = LinkAssemblyKey;
        HotspotMenuItem item;
        item.command = 16124;
        item.text = line;
        PopupShown = true;
        QElapsedTimer open;
        open.start();
        const QPoint screen = mapToGlobal(*point) + QPoint(2, 2);
        RunMenu({item}, screen);
        // The chosen entry is ignored and only the time counts: closing the menu within 400 ms
        // goes to the assembly.
        if (open.elapsed() < 400)
            PostAppMessage(this, UM_GOTOPART, 0, 0);
    }
    return -1;
}

// Follows the link without a menu. Returns 1 whenever an object is selected, even if its link led
// nowhere.
int TPelDrawWindow::OpenRedlineLink(const QPoint *) {
    if (!RedlineListExists || SelectedRedline < 0 || SelectedRedline >= int(m_redline.size()))
        return 0;
    const RedlineObject o = m_redline[size_t(SelectedRedline)];
    OverlayView &hooks = ::Service<OverlayView>::Get();
    switch (o.linkType) {
    case 1:
        ResolveHotspotLink(0, &o.linkText, 0);
        if (!LinkKey.isEmpty())
            ShowDetailScreen(1);
        break;
    case 2:
        if (hooks.TreeMode())
            break;
        LinkAssemblyKey = o.linkText.section(QLatin1Char('\t'), 0, 1);
        // The language stays empty because the line found is not shown here.
        if (QString line; OverlayData().SeekAssembly(LinkAssemblyKey, QString(), line)) {
            LinkAssemblyKey += QLatin1Char('\t');
            LinkKey = LinkAssemblyKey;
            PostAppMessage(this, UM_GOTOPART, 0, 0);
        } else {
            LinkAssemblyKey.clear();
        }
        break;
    case 3:
        Service<DrawingProgram>::Get().SendToServers(3, o.linkText);
        break;
    case 4:
        OpenRedlineDocument(o.linkText);
        break;
    default:
        break;
    }
    return 1;
}

// Splits the link text into program and arguments, has them checked against the data and drawing
// folders, and launches them only if allowed.
void TPelDrawWindow::OpenRedlineDocument(const QString &linkText) {
    QString program, arguments;
    OverlayView &hooks = ::Service<OverlayView>::Get();
    const QString folder = hooks.DataFolder();
    if (!SplitProgramCommand(linkText, folder, program, arguments))
        return;
    QString refusal;
    const CatalogueCommand check =
        CheckCatalogueCommand(program, arguments, {folder, DrawOptions().DrawingFolder()}, &refusal);
    // Declined ends without a message. Other refusals and a failed launch are reported below, with
    // "File was not found" when no reason was given.
    if (check == CatalogueCommand::Declined)
        return;
    const bool started = check == CatalogueCommand::Allowed && hooks.Launch(program, arguments);
    if (!started)
        ShowMessageBox((refusal.isEmpty() ? QStringLiteral("File was not found") : refusal) +
                           QStringLiteral("\n\n") + (program.isEmpty() ? linkText : program),
                       MB_OK | MB_ICONWARNING | MB_TASKMODAL, QStringLiteral(" "));
}
