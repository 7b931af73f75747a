#include "drawing/side/thumbnail_window.h"

#include "drawing/pel_draw_window.h"
#include "platform/profile.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/on_screen.h"

#include <QGuiApplication>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

TThumbnailDlg::TThumbnailDlg(TPelDrawWindow *pane, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_pane(pane) {
    setWindowTitle(QStringLiteral("Thumbnail"));
    setWindowIcon(QGuiApplication::windowIcon());
    TranslateDialogTexts(this);
    // The keys stay with the drawing pane.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // Size and position as the user left them (the dialog's section, 459 in hex).
    const QString section = QStringLiteral("1cb");
    const int cx = ProfileGetInt(section, QStringLiteral("CX"), 0);
    const int cy = ProfileGetInt(section, QStringLiteral("CY"), 0);
    if (cx > 0 && cy > 0 && cx < 10000 && cy < 10000)
        setGeometry(ProfileGetInt(section, QStringLiteral("LF"), 10),
                    ProfileGetInt(section, QStringLiteral("TO"), 10), cx, cy);
    else
        m_placeInCorner = true;
    if (m_placeInCorner)
        PlaceInPaneCorner();
    else
        KeepOnScreen();
    if (m_pane)
        connect(m_pane, &TPelDrawWindow::viewChanged, this, qOverload<>(&QWidget::update));
}

// The first opening, with nothing stored: the pane's top right corner, clear of the frame's menu bar and
// toolbars, and on the screen.
void TThumbnailDlg::PlaceInPaneCorner() {
    resize(240, 180);
    if (!m_pane)
        return;
    // The part of the pane on screen: the window may be larger than what its splitter shows.
    QRect shown = m_pane->visibleRegion().boundingRect();
    if (shown.isEmpty())
        shown = m_pane->rect();
    const QRect pane(m_pane->mapToGlobal(shown.topLeft()), shown.size());
    const int margin = 8;
    QPoint at(pane.right() - width() - margin, pane.top() + margin);
    at.setX(std::max(at.x(), pane.left()));
    move(at);
    KeepOnScreen();
}

// A pane reaching past the screen's edge, or a place stored on a larger screen, still opens the window
// where it can be seen.
void TThumbnailDlg::KeepOnScreen() {
    KeepFrameOnScreen(this);
}

bool TThumbnailDlg::Raster() const {
    return m_pane && m_pane->DrawingLoaded &&
           (m_pane->DrawingType == DrawingOwnRaster || m_pane->DrawingType == DrawingImageRaster);
}

void TThumbnailDlg::Measure() {
    if (!Raster())
        return;
    const RasterLevel &full = m_pane->Zoom.Levels[2];
    if (full.width > 0 && full.height > 0)
        m_aspect = double(full.width) / full.height;
    m_image = ThumbImageRect(width(), height(), m_aspect);
    const RasterLevel &l = m_pane->Zoom.Current();
    m_frame = ThumbFrameRect(m_image, l.width, l.height, l.cx, l.cy, m_pane->width(), m_pane->height());
}

void TThumbnailDlg::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!Raster())
        return;
    Measure();
    const QImage &page = m_pane->LevelImage(2).isNull() ? m_pane->LevelImage(0) : m_pane->LevelImage(2);
    const QRect target(QPoint(m_image.left, m_image.top), QPoint(m_image.right, m_image.bottom));
    if (!page.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, page);
    }
    p.setPen(QPen(QColor(0, 255, 255), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(m_frame.left, m_frame.top), QPoint(m_frame.right, m_frame.bottom)));
}

void TThumbnailDlg::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_image = ThumbImageRect(width(), height(), m_aspect);
    update();
}

void TThumbnailDlg::mousePressEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && Raster() && m_frame.Contains(at)) {
        m_dragging = true;
        m_dragPoint = at;
        setCursor(Qt::SizeAllCursor);
    }
    QWidget::mousePressEvent(event);
}

void TThumbnailDlg::mouseMoveEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    if (m_dragging && Raster()) {
        // The frame moves with the mouse but never leaves the image.
        int dx = at.x() - m_dragPoint.x(), dy = at.y() - m_dragPoint.y();
        dx = std::clamp(dx, m_image.left - m_frame.left, m_image.right - m_frame.right);
        dy = std::clamp(dy, m_image.top - m_frame.top, m_image.bottom - m_frame.bottom);
        m_frame = {m_frame.left + dx, m_frame.top + dy, m_frame.right + dx, m_frame.bottom + dy};
        m_dragPoint = at;
        const RasterLevel &l = m_pane->Zoom.Current();
        const QPoint centre = ThumbFrameToLevel(m_frame, m_image, l.width, l.height);
        m_pane->ScrollLevelTo(centre.x(), centre.y());
        update();
    } else {
        setCursor(Raster() && m_frame.Contains(at) ? Qt::SizeAllCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void TThumbnailDlg::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragging) {
        m_dragging = false;
        unsetCursor();
    }
    QWidget::mouseReleaseEvent(event);
}

TThumbnailDlg::~TThumbnailDlg() {
    if (!m_shown)
        return;
    const QString section = QStringLiteral("1cb");
    const QRect r = geometry();
    ProfileWriteInt(section, QStringLiteral("CX"), r.width());
    ProfileWriteInt(section, QStringLiteral("CY"), r.height());
    ProfileWriteInt(section, QStringLiteral("LF"), r.x());
    ProfileWriteInt(section, QStringLiteral("TO"), r.y());
}

void TThumbnailDlg::showEvent(QShowEvent *event) {
    m_shown = true;
    QWidget::showEvent(event);
    // A window manager may place a new window where it likes: the corner is asked for again once mapped.
    if (std::exchange(m_placeInCorner, false))
        QMetaObject::invokeMethod(this, &TThumbnailDlg::PlaceInPaneCorner, Qt::QueuedConnection);
    // Once the window is up, the focus goes back to the drawing pane.
    QMetaObject::invokeMethod(
        this,
        [pane = m_pane] {
            if (!pane)
                return;
            pane->activateWindow();
            pane->setFocus();
        },
        Qt::QueuedConnection);
}

void TThumbnailDlg::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TThumbnailDlg::closeEvent(QCloseEvent *event) {
    emit closed();
    QWidget::closeEvent(event);
}
