/*
 * Ties a scroll bar to the drawing pane in both directions. The pane's viewChanged signal leads to
 * UpdateScrollBar, which rebuilds the bar from the pane's state, while the user's actions on the
 * bar go through OnAction, which asks side_geometry for a target point and has the pane move
 * there. During a thumb drag m_tracking holds off the rebuild until the release. Apart from that,
 * resizeEvent trims the side pane to the bar's thickness through the enclosing splitter.
 */
#include "drawing/side/scroll_panes.h"

#include "drawing/pel_draw_window.h"
#include "drawing/side/side_geometry.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// A disabled bar shows its groove and arrows but no handle, whatever range it had.
class SideScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent *event) override {
        if (isEnabled()) {
            QScrollBar::paintEvent(event);
            return;
        }
        QPainter p(this);
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        opt.subControls =
            QStyle::SubControls(QStyle::SC_All) & ~QStyle::SubControls(QStyle::SC_ScrollBarSlider);
        opt.activeSubControls = QStyle::SC_None;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
    }
};

} // namespace

TScrollSidePane::TScrollSidePane(TPelDrawWindow *pane, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_pane(pane), m_bar(new SideScrollBar(orientation, this)),
      m_vertical(orientation == Qt::Vertical) {
    m_bar->setRange(0, 0);
    m_bar->setEnabled(false);
    // Qt emits actionTriggered once the slider position has moved but before the value follows it,
    // so OnAction can still replace that position with the one the pane really took.
    connect(m_bar, &QAbstractSlider::actionTriggered, this, &TScrollSidePane::OnAction);
    connect(m_bar, &QAbstractSlider::sliderReleased, this, &TScrollSidePane::OnReleased);
    if (m_pane)
        connect(m_pane, &TPelDrawWindow::viewChanged, this, &TScrollSidePane::UpdateScrollBar);
}

void TScrollSidePane::UpdateScrollBar() {
    // Scrolling the pane during a drag can lead back here through viewChanged; resetting the bar
    // then would pull the thumb from under the mouse. OnReleased catches up.
    if (m_tracking)
        return;
    {
        // Emptying the bar first lets the early returns below leave it disabled. The blocker hides
        // the passing value from the bar's listeners.
        const QSignalBlocker block(m_bar);
        m_bar->setEnabled(false);
        m_bar->setRange(0, 0);
    }
    if (!m_pane || !m_pane->DrawingLoaded)
        return;
    // The default state is disabled, so a drawing type that neither branch handles keeps the empty
    // bar.
    ScrollBarState s;
    if (m_pane->DrawingType == DrawingOwnRaster || m_pane->DrawingType == DrawingImageRaster) {
        const RasterLevel &l = m_pane->Zoom.Current();
        s = m_vertical ? RasterScrollBar(m_pane->height(), l.height, l.cy)
                       : RasterScrollBar(m_pane->width(), l.width, l.cx);
    } else if (m_pane->DrawingType == DrawingVector) {
        s = m_vertical ? VectorScrollBar(m_pane->height(), m_pane->CadExtentHeight, m_pane->CadCentreY,
                                         m_pane->CadScale)
                       : VectorScrollBar(m_pane->width(), m_pane->CadExtentWidth, m_pane->CadCentreX,
                                         m_pane->CadScale);
    }
    if (!s.enabled)
        return;
    const QSignalBlocker block(m_bar);
    m_bar->setEnabled(true);
    // The state's maximum is the full length, but Qt's maximum is the furthest start of the page.
    // A level 1000 high in a client of 300, centred at 500, gives the range 0 to 700 and the value
    // 350.
    m_bar->setRange(0, std::max(0, s.maximum - s.page));
    m_bar->setPageStep(s.page);
    m_bar->setValue(s.position);
}

void TScrollSidePane::OnAction(int action) {
    if (!m_pane || !m_pane->DrawingLoaded)
        return;
    ScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = ScrollCode::LineBack;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = ScrollCode::LineForward;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = ScrollCode::PageBack;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = ScrollCode::PageForward;
        break;
    case QAbstractSlider::SliderMove:
        // Moves that are not the user's drag follow the steps above.
        if (!m_bar->isSliderDown())
            return;
        m_tracking = true;
        code = ScrollCode::ThumbTrack;
        break;
    default:
        return;
    }
    if (m_pane->DrawingType == DrawingVector) {
        // Steps centre the view on a client point; the thumb does not move a vector view.
        if (const std::optional<QPoint> target =
                VectorScrollTarget(code, m_vertical, m_pane->width(), m_pane->height()))
            m_pane->CenterViewAt(*target);
        // Outside a drag the bar is set from the view even if the view did not move, which drops
        // the step Qt had applied to the slider.
        if (!m_tracking)
            UpdateScrollBar();
        return;
    }
    if (m_pane->DrawingType != DrawingOwnRaster && m_pane->DrawingType != DrawingImageRaster)
        return;
    const RasterLevel &l = m_pane->Zoom.Current();
    const std::optional<QPoint> target = RasterScrollTarget(code, m_vertical, l.cx, l.cy, m_pane->width(),
                                                            m_pane->height(), m_bar->sliderPosition());
    if (target)
        m_pane->ScrollLevelTo(target->x(), target->y());
    if (!m_tracking)
        UpdateScrollBar();
}

void TScrollSidePane::OnReleased() {
    // After a drag over a vector drawing the view is where it was, so this update also puts the
    // thumb back.
    if (m_tracking) {
        m_tracking = false;
        UpdateScrollBar();
    }
}

int TScrollSidePane::ScrollBarWidth() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TScrollSidePane::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    auto *splitter = qobject_cast<QSplitter *>(parentWidget());
    if (!m_pane || !m_pane->DrawingLoaded || !splitter) {
        m_bar->setGeometry(rect());
        return;
    }
    const int bar = ScrollBarWidth();
    m_bar->setGeometry(m_vertical ? QRect(0, 0, bar, height()) : QRect(0, 0, width(), bar));
    // The flag allows one queued correction at a time, however many resizes arrive before it runs.
    if ((m_vertical ? width() : height()) == bar || m_givingBack)
        return;
    // After the splitter's own layout: the cell before this one (the drawing side) takes the size
    // beyond the bar, or gives it back when the pane is thinner than its bar.
    m_givingBack = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the checks, so that an early return does not block later corrections.
            m_givingBack = false;
            auto *splitter = qobject_cast<QSplitter *>(parentWidget());
            const int self = splitter ? splitter->indexOf(this) : -1;
            if (self < 1 || !m_pane || !m_pane->DrawingLoaded)
                return;
            QList<int> sizes = splitter->sizes();
            // The two cells keep their sum. With a bar of 17, sizes 900 and 40 become 923 and 17,
            // and 900 and 10 become 893 and 17. If both together are thinner than the bar, the
            // drawing cell gets 0.
            const int drawing = std::max(0, sizes[self - 1] + sizes[self] - ScrollBarWidth());
            sizes[self] += sizes[self - 1] - drawing;
            sizes[self - 1] = drawing;
            splitter->setSizes(sizes);
        },
        Qt::QueuedConnection);
}
