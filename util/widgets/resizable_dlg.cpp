#include "util/widgets/resizable_dlg.h"

#include "platform/profile.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

DialogPlacement PlacementOnScreen(DialogPlacement p, QSize screen) {
    if (p.cx > screen.width())
        p.cx = screen.width() / 4;
    if (p.cy > screen.height())
        p.cy = screen.height() / 4;
    if (p.left > screen.width())
        p.left = screen.width() - p.cx;
    if (p.top > screen.height())
        p.top = screen.height() - p.cy;
    return p;
}

QRect InsideRect(const DialogPlacement &stored, const QMargins &frame) {
    return QRect(stored.left, stored.top, stored.cx, stored.cy).marginsRemoved(frame);
}

DialogPlacement PlacementToStore(const QRect &frame) {
    return {frame.width(), frame.height(), frame.x(), frame.y()};
}

namespace {

// Whether `layout` or one of the layouts inside it holds `control`.
bool LayoutHolds(const QLayout *layout, const QWidget *control) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == control)
            return true;
        if (item->layout() && LayoutHolds(item->layout(), control))
            return true;
    }
    return false;
}

// The window manager's frame around the last dialog shown: the same for every dialog of the program.
QMargins &LastFrame() {
    static QMargins frame;
    return frame;
}

} // namespace

TResizableDlg::TResizableDlg(int templateId, QWidget *parent) : TScaledFontDlg(templateId, parent) {}

TResizableDlg::~TResizableDlg() {
    if (IsCreated()) {
        MarkDestroyed();
        SavePlacement();
    }
}

void TResizableDlg::AddAnchor(int controlId, unsigned flags) {
    if (flags == 0)
        return;
    m_anchors.append(quint32(controlId & 0xFFFF) | (quint32(flags & 0xFFFF) << 16));
}

QString TResizableDlg::GetProfileSection() const {
    return QString::number(TemplateId(), 16);
}

void TResizableDlg::OnCreate() {
    if (!m_minTrack.isValid()) {
        m_minTrack = size();
        setMinimumSize(m_minTrack);
    }
    // The controls stand where the last showing left them (first time: the template's places).
    m_lastClient = size();
}

void TResizableDlg::OnInitDialog() {
    if (!m_saveSize)
        return;
    const QString section = GetProfileSection();
    // A size of nothing or less reads as not stored, as does any number past the profile's limit.
    m_restored = PlacementOnScreen({ProfileGetInt(section, QStringLiteral("CX"), kDefaultWidth, 1),
                                    ProfileGetInt(section, QStringLiteral("CY"), kDefaultHeight, 1),
                                    ProfileGetInt(section, QStringLiteral("LF"), kDefaultLeft),
                                    ProfileGetInt(section, QStringLiteral("TO"), kDefaultTop)},
                                   DialogScreenSize());
    // The profile holds the outer rectangle; Qt sizes the inside.
    create();
    m_assumedFrame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (m_assumedFrame.isNull())
        m_assumedFrame = LastFrame();
    m_frameToCheck = true;
    setGeometry(InsideRect(m_restored, m_assumedFrame));
}

void TResizableDlg::showEvent(QShowEvent *event) {
    TScaledFontDlg::showEvent(event);
    if (!m_frameToCheck)
        return;
    TakeRealFrame();
    // A window manager frames the window after mapping it.
    QTimer::singleShot(150, this, [this] { TakeRealFrame(); });
}

void TResizableDlg::TakeRealFrame() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() || !isVisible())
        return;
    LastFrame() = frame;
    m_assumedFrame = frame;
    if (!m_frameToCheck)
        return;
    // A manager may place the frame, not the inside, at the position asked for: once the frame is known,
    // the outer rectangle is put where it was stored.
    const QRect stored(m_restored.left, m_restored.top, m_restored.cx, m_restored.cy);
    if (OuterRect() == stored)
        return;
    resize(stored.marginsRemoved(frame).size());
    windowHandle()->setFramePosition(stored.topLeft());
}

QRect TResizableDlg::OuterRect() const {
    // The window's own frame, read from the manager now: the widget's copy of it can be out of date.
    return windowHandle() ? windowHandle()->frameGeometry() : frameGeometry();
}

void TResizableDlg::OnDestroy() {
    SavePlacement();
}

void TResizableDlg::SavePlacement() {
    m_frameToCheck = false;
    if (!m_saveSize || !m_lastClient.isValid())
        return;
    if (windowHandle() && !windowHandle()->frameMargins().isNull())
        LastFrame() = windowHandle()->frameMargins();
    const DialogPlacement p = PlacementToStore(OuterRect());
    const QString section = GetProfileSection();
    ProfileWriteInt(section, QStringLiteral("CX"), p.cx);
    ProfileWriteInt(section, QStringLiteral("CY"), p.cy);
    ProfileWriteInt(section, QStringLiteral("LF"), p.left);
    ProfileWriteInt(section, QStringLiteral("TO"), p.top);
}

bool TResizableDlg::PlacedByLayout(const QWidget *control) {
    const QWidget *parent = control->parentWidget();
    return parent && parent->layout() && LayoutHolds(parent->layout(), control);
}

void TResizableDlg::resizeEvent(QResizeEvent *event) {
    TScaledFontDlg::resizeEvent(event);
    if (isMinimized())
        return;
    const QSize now = event->size();
    if (!m_lastClient.isValid()) {
        m_lastClient = now;
        return;
    }
    const int dx = now.width() - m_lastClient.width();
    const int dy = now.height() - m_lastClient.height();
    m_lastClient = now;
    if (dx == 0 && dy == 0)
        return;
    for (const quint32 anchor : std::as_const(m_anchors)) {
        QWidget *control = FindControl(this, int(anchor & 0xFFFF));
        // A control a layout places has its geometry already: moving it again would place it twice.
        if (!control || PlacedByLayout(control))
            continue;
        const unsigned flags = anchor >> 16;
        QRect r = control->geometry();
        if (flags & StretchRight)
            r.setWidth(r.width() + dx);
        else if (flags & MoveRight)
            r.translate(dx, 0);
        if (flags & StretchDown)
            r.setHeight(r.height() + dy);
        else if (flags & MoveDown)
            r.translate(0, dy);
        control->setGeometry(r);
    }
}
