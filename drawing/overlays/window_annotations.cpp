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
    // A damaged chain is kept up to the fault here; only a change writes the shortened set back, after the
    // user is told.
    m_annotations = std::move(set.records);
    AnnotationCount = int(m_annotations.size());
    // Changes not stored yet stay on the drawing over what is stored.
    for (const AnnotationChange &c : m_noteChanges)
        ApplyAnnotationChange(m_annotations, c);
    AnnotationCount = int(m_annotations.size());
}

namespace {

// How far a note's outline moves to lie inside the page's frame (the line one pixel outside the page):
// a note placed near the right or bottom edge is drawn whole on the page, not across the frame. A note
// wider than the page keeps its left side on it.
QPoint IntoPage(const QRect &outline, const QRect &page) {
    if (!page.isValid())
        return {};
    const auto along = [](int low, int high, int pageLow, int pageHigh) {
        int d = high > pageHigh ? pageHigh - high : 0;
        if (low + d < pageLow)
            d = pageLow - low;
        return d;
    };
    return {along(outline.left(), outline.right(), page.left(), page.right()),
            along(outline.top(), outline.bottom(), page.top(), page.bottom())};
}

// A text note's outline around its box: the rounded frame drawn 4 pixels outside it (its pen takes the
// pixel past the rectangle's right and bottom as well).
constexpr int kNoteOutline = 4;

// Where a note may be drawn: the page, a pixel clear of its frame (a rounded corner's pen reaches a
// pixel further than its rectangle).
QRect NoteRoom(const QRect &page) {
    return page.adjusted(1, 1, -1, -1);
}

} // namespace

QRect TPelDrawWindow::AnnotationBox(const AnnotationRecord &a) const {
    const QPoint c = DrawingToClient(a.x, a.y);
    if (DrawOptions().Get(DrawOption::Z27)) {
        const QRect flag(c, QSize(24, 24));
        return flag.translated(IntoPage(flag, NoteRoom(DrawingExtentRect)));
    }
    const QRect box(c, QSize(a.width + 1, a.height + 1));
    const int o = kNoteOutline;
    return box.translated(IntoPage(box.adjusted(-o, -o, o + 1, o + 1), NoteRoom(DrawingExtentRect)));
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
    QRect frame = box.united(QRect(box.topLeft(), bound.size()));
    // Text that needs more room than the stored box moves the note further in as well.
    const int o = kNoteOutline;
    frame.translate(IntoPage(frame.adjusted(-o, -o, o + 1, o + 1), NoteRoom(DrawingExtentRect)));
    painter.drawRoundedRect(frame.adjusted(-o, -o, o, o), 5, 5);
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

AnnotationRecord TPelDrawWindow::MakeAnnotation(const AnnotationTextResult &result, QPoint client) const {
    AnnotationRecord rec;
    const QPoint at = ClientToDrawing(client.x(), client.y());
    rec.x = at.x();
    rec.y = at.y();
    rec.text = ToAnsi(result.text);
    rec.width = result.width;
    rec.height = AnnotationTextHeight(result.text, result.width);
    return rec;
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
    if (result.ok)
        ChangeAnnotation({AnnotationChange::Kind::Add, {}, MakeAnnotation(result, *point)});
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
    if (result.ok && DrawOptions().AnnotationsWritable() && !reading)
        ChangeAnnotation(
            {AnnotationChange::Kind::Edit, old, MakeAnnotation(result, DrawingToClient(old.x, old.y))});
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
    ChangeAnnotation({AnnotationChange::Kind::Delete, m_annotations[size_t(HitAnnotation)], {}});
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
    DragStart = a;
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
    if (DraggedAnnotation >= 0 && DraggedAnnotation < int(m_annotations.size())) {
        const AnnotationRecord moved = m_annotations[size_t(DraggedAnnotation)];
        // The note is put back where it was dragged from; the change moves it, here and in the store (a note
        // let go where it was taken is written back as it stands).
        m_annotations[size_t(DraggedAnnotation)] = DragStart;
        ChangeAnnotation({AnnotationChange::Kind::Move, DragStart, moved});
    }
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

namespace {

// A note in a message: its text's first line after the header, cut short.
QString NoteWords(const AnnotationRecord &a) {
    QString body = a.Body().section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (body.size() > 40)
        body = body.left(39) + QChar(0x2026);
    return QStringLiteral("\u201c%1\u201d").arg(body);
}

QString Describe(const AnnotationChange &c) {
    switch (c.kind) {
    case AnnotationChange::Kind::Add:
        return QStringLiteral("the note %1 you added").arg(NoteWords(c.after));
    case AnnotationChange::Kind::Edit:
        return QStringLiteral("your edit of the note %1").arg(NoteWords(c.before));
    case AnnotationChange::Kind::Move:
        return QStringLiteral("the move of the note %1").arg(NoteWords(c.before));
    case AnnotationChange::Kind::Delete:
        return QStringLiteral("the deletion of the note %1").arg(NoteWords(c.before));
    }
    return {};
}

QString DescribeAll(const std::vector<AnnotationChange> &changes) {
    QStringList lines;
    for (const AnnotationChange &c : changes)
        lines << Describe(c);
    return lines.join(QStringLiteral(";\n"));
}

} // namespace

bool TPelDrawWindow::ChangeAnnotation(const AnnotationChange &change) {
    std::vector<AnnotationRecord> shown = m_annotations;
    if (ApplyAnnotationChange(shown, change) == AnnotationChangeResult::TooLarge) {
        ShowMessageBox(QString::fromLatin1(kTooLarge), MB_OK | MB_ICONERROR | MB_TASKMODAL,
                       QStringLiteral(" "));
        return false;
    }
    m_annotations = std::move(shown);
    AnnotationCount = int(m_annotations.size());
    m_noteChanges.push_back(change);
    const bool stored = StoreAnnotationChanges(false);
    update();
    return stored;
}

bool TPelDrawWindow::StoreAnnotationChanges(bool leaving) {
    if (m_noteChanges.empty())
        return true;
    if (!m_overlays || !OverlayData().AnnotationTableOpen()) {
        m_noteChanges.clear();
        return false;
    }
    DrawOverlays &data = OverlayData();
    bool damageTold = false;
    for (;;) {
        std::vector<AnnotationChange> gone, tooLarge;
        bool unicode = false, damaged = false;
        // Each change is applied to the notes as they are stored now, inside the write: the notes other
        // programs stored since this drawing was shown stay.
        const auto apply = [&](QByteArray &value) {
            gone.clear();
            tooLarge.clear();
            AnnotationSet set = ParseAnnotations(value);
            if (set.status == AnnotationRead::Unicode) {
                unicode = true;
                return false;
            }
            // The stored chain is broken: the user is told before the shortened set replaces it.
            if (set.status == AnnotationRead::Damaged && !damageTold) {
                damaged = true;
                return false;
            }
            for (const AnnotationChange &c : m_noteChanges) {
                const AnnotationChangeResult r = ApplyAnnotationChange(set.records, c);
                if (r == AnnotationChangeResult::NoteGone)
                    gone.push_back(c);
                else if (r == AnnotationChangeResult::TooLarge)
                    tooLarge.push_back(c);
            }
            value = set.records.empty() ? QByteArray() : EncodeAnnotations(set.records);
            return true;
        };
        QByteArray stored;
        QString why;
        const AnnotationWrite written = data.ChangeAnnotations(AnnotationKey, apply, &stored, &why);
        if (written == AnnotationWrite::Refused && damaged) {
            ShowMessageBox(QString::fromLatin1(kCorrupted), MB_OK | MB_ICONERROR, QStringLiteral(" "));
            damageTold = true;
            continue;
        }
        if (written == AnnotationWrite::Refused) {
            if (unicode)
                ShowMessageBox(QString::fromLatin1(kUnicode), MB_OK | MB_ICONERROR, QStringLiteral(" "));
            m_noteChanges.clear();
            m_annotations.clear();
            AnnotationCount = 0;
            return false;
        }
        if (written == AnnotationWrite::Written) {
            m_noteChanges.clear();
            m_annotations = ParseAnnotations(stored).records;
            AnnotationCount = int(m_annotations.size());
            if (gone.empty() && tooLarge.empty())
                return true;
            QStringList why;
            if (!gone.empty())
                why << QStringLiteral(
                           "Not stored: %1. Another program deleted or changed that note meanwhile.")
                           .arg(DescribeAll(gone));
            if (!tooLarge.empty())
                why << QStringLiteral("Not stored: %1. The notes of the drawing would be too large.")
                           .arg(DescribeAll(tooLarge));
            why << QStringLiteral("The drawing shows its notes as they are stored now.");
            ShowMessageBox(why.join(QStringLiteral("\n\n")), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // Nothing was stored: the changes stay on the drawing, to be stored with the next change or when the
        // drawing is left, unless the user gives them up.
        if (why.isEmpty())
            why = QStringLiteral("the catalogue did not take them");
        const bool one = m_noteChanges.size() == 1;
        const QString text =
            leaving ? QStringLiteral(
                          "The notes of the drawing you leave are not stored: %1.\n\nNot stored: %2.\n\n"
                          "Try again? Cancel gives up %3.")
                          .arg(why, DescribeAll(m_noteChanges),
                               one ? QStringLiteral("this change") : QStringLiteral("these changes"))
                    : QStringLiteral(
                          "The notes of this drawing could not be stored: %1.\n\nNot stored: %2.\n\n"
                          "Try again? Cancel keeps %3 on the drawing for now: %4 stored with your next "
                          "change of its notes, or when you leave it.")
                          .arg(why, DescribeAll(m_noteChanges),
                               one ? QStringLiteral("it") : QStringLiteral("them"),
                               one ? QStringLiteral("it is") : QStringLiteral("they are"));
        if (ShowMessageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY)
            continue;
        if (leaving)
            m_noteChanges.clear();
        return false;
    }
}

void TPelDrawWindow::SaveAnnotations(bool leaving) {
    if (!m_overlays || !OverlayData().AnnotationTableOpen())
        return;
    // Every change is stored as it is made: what is left to store is a change that could not be stored then.
    // Nothing else is written, so that notes other programs stored are never written over.
    if (!m_noteChanges.empty())
        StoreAnnotationChanges(leaving);
    else if (!leaving && AnnotationsLoaded)
        LoadAnnotations();
    update();
}

void TPelDrawWindow::SaveUnsavedAnnotations() {
    if (!m_noteChanges.empty())
        StoreAnnotationChanges(true);
    m_noteChanges.clear();
}
