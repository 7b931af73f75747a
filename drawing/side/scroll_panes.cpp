#include "drawing/side/scroll_panes.h"

#include "drawing/pel_draw_window.h"
#include "drawing/side/side_geometry.h"

#include <QBoxLayout>
#include <QScrollBar>

TScrollSidePane::TScrollSidePane(TPelDrawWindow *pane, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_pane(pane), m_bar(new QScrollBar(orientation, this)),
      m_vertical(orientation == Qt::Vertical) {
    auto *layout = new QBoxLayout(m_vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setEnabled(false);
    connect(m_bar, &QAbstractSlider::actionTriggered, this, &TScrollSidePane::OnAction);
    connect(m_bar, &QAbstractSlider::sliderReleased, this, &TScrollSidePane::OnReleased);
    if (m_pane)
        connect(m_pane, &TPelDrawWindow::viewChanged, this, &TScrollSidePane::UpdateScrollBar);
}

void TScrollSidePane::UpdateScrollBar() {
    if (m_tracking)
        return;
    m_bar->setEnabled(false);
    if (!m_pane || !m_pane->DrawingLoaded)
        return;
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
    if (m_tracking) {
        m_tracking = false;
        UpdateScrollBar();
    }
}
