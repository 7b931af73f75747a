// Annotations of the drawing window: load, paint, hit test, add, edit, move, delete, write back.
#include "drawing/draw_options.h"
#include "drawing/draw_overlays.h"
#include "drawing/overlays/annotations.h"
#include "drawing/pel_draw_window.h"
#include "platform/app_globals.h"
#include "platform/codepage.h"
#include "platform/message_box.h"

#include <QDateTime>
#include <QPainter>

namespace {

const char kCreatorOnly[] = "Annotations may be edited or deleted only by their creator or supervisors users";
const char kUnicode[] =
    "This database contains Unicode data and should not be used with ANSI version of this "
    "software\n\nPlease close application";
const char kCorrupted[] = "Annotation corrupted\nThe  remaining ones will be deleted.";
const char kTooLarge[] = "Not enough memory to load annotations";

QImage FlagImage() {
    static const QImage flag = [] {
        QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(4, 2, 4, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 0));
        p.drawPolygon(QPolygon({QPoint(5, 2), QPoint(21, 7), QPoint(5, 12)}));
        return img;
    }();
    return flag;
}

} // namespace

void TPelDrawWindow::LoadAnnotations() {
    m_annotations.clear();
    AnnotationCount = 0;
    if (!m_overlays)
        return;
    DrawOverlays &data = OverlayData();
    if (!data.AnnotationTableOpen())
        return;
    AnnotationsLoaded = true;
    QByteArray value;
    if (!data.ReadAnnotations(AnnotationKey, value))
        return;
    AnnotationSet set = ParseAnnotations(value);
    if (set.status == AnnotationRead::Unicode) {
        ShowMessageBox(QString::fromLatin1(kUnicode), MB_OK | MB_ICONERROR, QStringLiteral(" "));
        return;
    }
    // A damaged chain is kept up to the fault here; only an edit writes the shortened set back.
    AnnotationDamaged = set.status == AnnotationRead::Damaged;
    m_annotations = std::move(set.records);
    AnnotationCount = int(m_annotations.size());
}

QRect TPelDrawWindow::AnnotationBox(const AnnotationRecord &a) const {
    const QPoint c = DrawingToClient(a.x, a.y);
    if (DrawOptions().Get(DrawOption::Z27))
        return QRect(c, QSize(24, 24));
    return QRect(c, QSize(a.width + 1, a.height + 1));
}

void TPelDrawWindow::DrawAnnotation(const AnnotationRecord &a, QPainter &painter) {
    const QRect box = AnnotationBox(a);
    if (DrawOptions().Get(DrawOption::Z27)) {
        painter.drawImage(box.topLeft(), FlagImage());
        return;
    }
    painter.save();
    painter.setFont(AnnotationFont());
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::white);
    const QString text = FromAnsi(a.text);
    const QRect bound = painter.boundingRect(box, Qt::TextWordWrap, text);
    const QRect frame = box.united(QRect(box.topLeft(), bound.size()));
    painter.drawRoundedRect(frame.adjusted(-4, -4, 4, 4), 5, 5);
    painter.drawText(frame, Qt::TextWordWrap, text);
    painter.restore();
}

void TPelDrawWindow::DrawAnnotations(QPainter &painter) {
    for (const AnnotationRecord &a : m_annotations)
        DrawAnnotation(a, painter);
}

int TPelDrawWindow::HitTestAnnotation(int x, int y) {
    for (size_t i = 0; i < m_annotations.size(); ++i) {
        if (AnnotationBox(m_annotations[i]).contains(x, y)) {
            HitAnnotation = int(i);
            return int(i) + 1;
        }
    }
    HitAnnotation = -1;
    return 0;
}

int TPelDrawWindow::CheckAnnotationCreator(const AnnotationRecord &record) {
    if (ToolState == -30)
        return 1;
    if (record.Creator().compare(CurrentUser, Qt::CaseInsensitive) == 0)
        return 1;
    ShowMessageBox(QString::fromLatin1(kCreatorOnly), MB_OK | MB_ICONERROR, QStringLiteral("Error"));
    if (isVisible())
        setCursor(Qt::CrossCursor);
    return 0;
}

int TPelDrawWindow::AnnotationTextHeight(const QString &text, int width) const {
    const QFontMetrics fm(AnnotationFont());
    return std::max(16,
                    fm.boundingRect(QRect(0, 0, std::max(width, 1), 16), Qt::TextWordWrap, text).height());
}

bool TPelDrawWindow::AppendAnnotation(const AnnotationTextResult &result, QPoint client) {
    AnnotationRecord rec;
    const QPoint at = ClientToDrawing(client.x(), client.y());
    rec.x = at.x();
    rec.y = at.y();
    rec.text = ToAnsi(result.text);
    rec.width = result.width;
    rec.height = AnnotationTextHeight(result.text, result.width);
    std::vector<AnnotationRecord> grown = m_annotations;
    grown.push_back(rec);
    if (EncodeAnnotations(grown).isEmpty()) {
        ShowMessageBox(QString::fromLatin1(kTooLarge), MB_OK | MB_ICONERROR | MB_TASKMODAL,
                       QStringLiteral(" "));
        return false;
    }
    m_annotations = std::move(grown);
    AnnotationCount = int(m_annotations.size());
    return true;
}

void TPelDrawWindow::AddAnnotation(const QPoint *point) {
    if (!point || !DrawingExtentRect.contains(*point))
        return;
    OverlayView &hooks = ::Service<OverlayView>::Get();
    releaseMouse();
    // A note that could not be stored is refused before it is written, not lost after.
    if (m_overlays && OverlayData().AnnotationTableOpen()) {
        if (const QString why = OverlayData().WhyAnnotationsReadOnly(); !why.isEmpty()) {
            ShowMessageBox(QStringLiteral("No note can be added to this drawing: %1.").arg(why),
                           MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    AnnotationTextRequest request;
    request.creator = CurrentUser;
    request.font = AnnotationFont();
    const AnnotationTextResult result = hooks.AnnotationText(this, request);
    if (result.ok && AppendAnnotation(result, *point)) {
        SaveAnnotations();
        update();
    }
    if (isVisible())
        setCursor(Qt::CrossCursor);
}

void TPelDrawWindow::EditAnnotation(const QPoint *point) {
    AnnotationFlagMode = DrawOptions().Get(DrawOption::Z27);
    const bool reading = ToolState == -30;
    if (!point || HitTestAnnotation(point->x(), point->y()) == 0)
        return;
    const AnnotationRecord old = m_annotations[size_t(HitAnnotation)];
    if (!CheckAnnotationCreator(old))
        return;
    OverlayView &hooks = ::Service<OverlayView>::Get();
    releaseMouse();
    AnnotationTextRequest request;
    request.edit = true;
    request.creator = old.Creator();
    request.font = AnnotationFont();
    request.body = old.Body();
    const AnnotationTextResult result = hooks.AnnotationText(this, request);
    if (result.ok && DrawOptions().AnnotationsWritable() && !reading) {
        const QPoint client = DrawingToClient(old.x, old.y);
        const int index = HitAnnotation;
        m_annotations.erase(m_annotations.begin() + index);
        if (!AppendAnnotation(result, client))
            m_annotations.insert(m_annotations.begin() + index, old);
        AnnotationCount = int(m_annotations.size());
        SaveAnnotations();
        update();
    }
    if (reading) {
        EndAnnotationMode();
    } else if (isVisible()) {
        setCursor(Qt::CrossCursor);
    }
}

void TPelDrawWindow::DeleteAnnotation(const QPoint *point) {
    if (!point || HitTestAnnotation(point->x(), point->y()) == 0)
        return;
    if (!CheckAnnotationCreator(m_annotations[size_t(HitAnnotation)]))
        return;
    m_annotations.erase(m_annotations.begin() + HitAnnotation);
    AnnotationCount = int(m_annotations.size());
    SaveAnnotations();
    update();
}

void TPelDrawWindow::BeginMoveAnnotation(const QPoint *point) {
    if (!point)
        return;
    if (HitTestAnnotation(point->x(), point->y()) == 0) {
        if (!DrawingExtentRect.contains(*point))
            EndAnnotationMode();
        return;
    }
    // The creator check applies to moving as to editing and deleting.
    if (!CheckAnnotationCreator(m_annotations[size_t(HitAnnotation)]))
        return;
    ShowMouseCursor(false);
    DraggedAnnotation = HitAnnotation;
    const AnnotationRecord &a = m_annotations[size_t(DraggedAnnotation)];
    const QPoint c = DrawingToClient(a.x, a.y);
    const QSize size =
        DrawOptions().Get(DrawOption::Z27) ? QSize(36, 36) : QSize(a.width + 12, a.height + 12);
    DragEraseBox = QRect(c - QPoint(6, 6), size);
    DragGrab = *point - c;
    ToolState = 28;
}

void TPelDrawWindow::MoveAnnotation(const QPoint *point) {
    if (!point || ToolState != 28 || DraggedAnnotation < 0 || DraggedAnnotation >= int(m_annotations.size()))
        return;
    ScrollPending = true;
    update(DragEraseBox);
    AnnotationRecord &a = m_annotations[size_t(DraggedAnnotation)];
    const QPoint to = *point - DragGrab;
    const QPoint d = ClientToDrawing(to.x(), to.y());
    a.x = d.x();
    a.y = d.y();
    DragEraseBox.moveTopLeft(DrawingToClient(a.x, a.y) - QPoint(6, 6));
    update(DragEraseBox);
    ScrollPending = false;
}

void TPelDrawWindow::EndMoveAnnotation() {
    if (ToolState != 28)
        return;
    SaveAnnotations();
    ShowMouseCursor(true);
    ToolState = 27;
    DraggedAnnotation = -1;
    DragEraseBox = QRect();
    update();
}

void TPelDrawWindow::EndAnnotationMode() {
    releaseMouse();
    setCursor(Qt::ArrowCursor);
    ScrollPending = false;
    ToolState = 0;
    DrawOptions().Set(DrawOption::Z27, AnnotationFlagMode);
    update();
}

void TPelDrawWindow::SaveAnnotations(bool leaving) {
    if (!m_overlays)
        return;
    DrawOverlays &data = OverlayData();
    if (!data.AnnotationTableOpen())
        return;
    const QByteArray value = m_annotations.empty() ? QByteArray() : EncodeAnnotations(m_annotations);
    if (!m_annotations.empty() && value.isEmpty())
        return;
    // The stored chain was broken: the user is told before the shortened set replaces it.
    if (AnnotationDamaged)
        ShowMessageBox(QString::fromLatin1(kCorrupted), MB_OK | MB_ICONERROR, QStringLiteral(" "));
    AnnotationDamaged = false;
    // The notes stay drawn while they are not stored: the next change, or leaving the drawing, tries again.
    for (;;) {
        QString why;
        if (data.WriteAnnotations(AnnotationKey, value, &why)) {
            AnnotationsUnsaved = false;
            return;
        }
        AnnotationsUnsaved = true;
        if (why.isEmpty())
            why = QStringLiteral("the catalogue did not take them");
        const QString text = leaving
                                 ? QStringLiteral("The notes of the drawing you leave are not stored: %1.\n\n"
                                                  "Try again? Cancel gives up the changes to them.")
                                 : QStringLiteral("The notes of this drawing could not be stored: %1.\n\n"
                                                  "Try again? Cancel keeps them on the drawing for now.");
        if (ShowMessageBox(text.arg(why), MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
            return;
    }
}

void TPelDrawWindow::SaveUnsavedAnnotations() {
    if (AnnotationsUnsaved)
        SaveAnnotations(true);
    AnnotationsUnsaved = false;
}
