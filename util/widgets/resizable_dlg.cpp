#include "util/widgets/resizable_dlg.h"

#include "platform/profile.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QResizeEvent>
#include <QWindow>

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
    int cx = ProfileGetInt(section, QStringLiteral("CX"), kDefaultWidth);
    int cy = ProfileGetInt(section, QStringLiteral("CY"), kDefaultHeight);
    int left = ProfileGetInt(section, QStringLiteral("LF"), kDefaultLeft);
    int top = ProfileGetInt(section, QStringLiteral("TO"), kDefaultTop);

    const QSize screen = DialogScreenSize();
    if (cx > screen.width())
        cx = screen.width() / 4;
    if (cy > screen.height())
        cy = screen.height() / 4;
    if (left > screen.width())
        left = screen.width() - cx;
    if (top > screen.height())
        top = screen.height() - cy;

    // The profile holds the outer rectangle; Qt sizes the inside. The margins are known once
    // the window exists.
    create();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    move(left, top);
    resize(cx - frame.left() - frame.right(), cy - frame.top() - frame.bottom());
}

void TResizableDlg::OnDestroy() {
    SavePlacement();
}

void TResizableDlg::SavePlacement() {
    if (!m_saveSize || !m_lastClient.isValid())
        return;
    const QRect r = frameGeometry();
    const QString section = GetProfileSection();
    ProfileWriteInt(section, QStringLiteral("CX"), r.width());
    ProfileWriteInt(section, QStringLiteral("CY"), r.height());
    ProfileWriteInt(section, QStringLiteral("LF"), r.x());
    ProfileWriteInt(section, QStringLiteral("TO"), r.y());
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
        if (!control)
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
