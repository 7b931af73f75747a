// The scroll side panes over a drawing pane: ranges from the current level, steps that scroll the
// pane, and no reset of the bar while its thumb is dragged.
#include "drawing_test_support.h"

#include "drawing/draw_options.h"
#include "drawing/pel_draw_window.h"
#include "drawing/side/scroll_panes.h"

#include <QApplication>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>

namespace {

class ScrollPanes : public testing::Test, protected drawtest::DrawProfile {
protected:
    void SetUp() override {
        store.Blob = drawtest::TestPagePp(1600, 800);
        pane = drawtest::StoreWindow(store, QSize(400, 300));
    }
    void TearDown() override { pane.reset(); }
    void ZoomToFull() {
        ASSERT_EQ(pane->LoadDrawing(), 1);
        pane->ReadFullLevelLate();
        while (pane->Zoom.CurrentLevel != 2 && pane->Zoom.CanZoomIn)
            pane->ZoomIn(QPoint(200, 150), false);
        ASSERT_EQ(pane->Zoom.CurrentLevel, 2);
    }

    drawtest::FakeStore store;
    std::unique_ptr<TPelDrawWindow> pane;
};

TEST_F(ScrollPanes, DisabledUntilTheLevelIsLargerThanThePane) {
    TScrollSidePane v(pane.get(), Qt::Vertical), h(pane.get(), Qt::Horizontal);
    v.UpdateScrollBar();
    EXPECT_FALSE(v.Bar()->isEnabled()); // nothing loaded
    ASSERT_EQ(pane->LoadDrawing(), 1);
    v.UpdateScrollBar();
    EXPECT_FALSE(v.Bar()->isEnabled()); // the fitted page is smaller than the pane
    ZoomToFull();
    v.UpdateScrollBar();
    h.UpdateScrollBar();
    ASSERT_TRUE(v.Bar()->isEnabled());
    ASSERT_TRUE(h.Bar()->isEnabled());
    EXPECT_EQ(h.Bar()->pageStep(), 400);
    EXPECT_EQ(h.Bar()->maximum(), 1600 - 400);
    EXPECT_EQ(h.Bar()->value(), pane->Zoom.Current().cx - 200);
    EXPECT_EQ(v.Bar()->maximum(), 800 - 300);
}

TEST_F(ScrollPanes, StepsScrollThePaneAndDragsAreNotReset) {
    ZoomToFull();
    TScrollSidePane h(pane.get(), Qt::Horizontal);
    h.UpdateScrollBar();
    const int cx = pane->Zoom.Current().cx;
    h.Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(pane->Zoom.Current().cx, cx + 20);
    h.Bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(pane->Zoom.Current().cx, cx + 20 - 100);
    EXPECT_EQ(h.Bar()->value(), pane->Zoom.Current().cx - 200);
    // A drag: the pane follows the thumb, the bar is left alone until the drag ends.
    h.Bar()->setSliderDown(true);
    h.Bar()->setSliderPosition(300);
    EXPECT_TRUE(h.ThumbTracking());
    EXPECT_EQ(pane->Zoom.Current().cx, 200 + 300);
    h.UpdateScrollBar();
    EXPECT_EQ(h.Bar()->sliderPosition(), 300);
    h.Bar()->setSliderDown(false);
    EXPECT_FALSE(h.ThumbTracking());
}

// Whether the bar paints anything but its groove between the arrows: a handle is another colour
// somewhere along the middle line.
bool GrooveShowsAHandle(QScrollBar *bar) {
    const QImage image = bar->grab().toImage();
    const bool vertical = bar->orientation() == Qt::Vertical;
    const int length = vertical ? image.height() : image.width();
    const int across = (vertical ? image.width() : image.height()) / 2;
    const int arrow = vertical ? image.width() : image.height();
    const auto at = [&](int i) { return vertical ? image.pixel(across, i) : image.pixel(i, across); };
    const QRgb groove = at(arrow + 2);
    for (int i = arrow + 2; i < length - arrow - 2; ++i)
        if (at(i) != groove)
            return true;
    return false;
}

TEST_F(ScrollPanes, ADisabledBarShowsNoHandleWhateverItsLastRange) {
    TScrollSidePane h(pane.get(), Qt::Horizontal);
    h.resize(400, 16);
    h.show();
    ZoomToFull();
    pane->ScrollLevelTo(800, pane->Zoom.Current().cy);
    h.UpdateScrollBar();
    ASSERT_TRUE(h.Bar()->isEnabled());
    EXPECT_TRUE(GrooveShowsAHandle(h.Bar()));
    // Back to a page that fits: the bar is disabled, holds no range and draws no handle.
    ASSERT_EQ(pane->LoadDrawing(), 1);
    h.UpdateScrollBar();
    EXPECT_FALSE(h.Bar()->isEnabled());
    EXPECT_EQ(h.Bar()->maximum(), 0);
    EXPECT_FALSE(GrooveShowsAHandle(h.Bar()));
    h.hide();
}

// The vertical pane in the right cell of a row, the horizontal one in the bottom cell of a column.
struct GiveBackCase {
    Qt::Orientation orientation;
    int widen; // how far the user drags the splitter bar towards the drawing
};

class ScrollPaneGiveBack : public ScrollPanes, public testing::WithParamInterface<GiveBackCase> {};

TEST_P(ScrollPaneGiveBack, ExtraSizeGoesBackToTheDrawingPane) {
    const GiveBackCase c = GetParam();
    const bool vertical = c.orientation == Qt::Vertical;
    QSplitter splitter(vertical ? Qt::Horizontal : Qt::Vertical);
    auto *drawing = new QWidget;
    auto *side = new TScrollSidePane(pane.get(), c.orientation);
    splitter.addWidget(drawing);
    splitter.addWidget(side);
    splitter.resize(500, 500);
    splitter.show();
    const int bar = side->ScrollBarWidth();
    const int total = splitter.sizes()[0] + splitter.sizes()[1];
    const QList<int> widened{total - bar - c.widen, bar + c.widen};

    // Nothing loaded: the splitter keeps what the user gave the pane.
    splitter.setSizes(widened);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(splitter.sizes(), widened);

    ASSERT_EQ(pane->LoadDrawing(), 1);
    splitter.setSizes({widened[0] - 1, widened[1] + 1});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(splitter.sizes(), (QList<int>{total - bar, bar}));
    const QRect r = side->Bar()->geometry();
    EXPECT_EQ(r.topLeft(), QPoint(0, 0));
    EXPECT_EQ(vertical ? r.width() : r.height(), bar);
    EXPECT_EQ(vertical ? r.height() : r.width(), vertical ? side->height() : side->width());
}

INSTANTIATE_TEST_SUITE_P(Sides, ScrollPaneGiveBack,
                         testing::Values(GiveBackCase{Qt::Vertical, 60}, GiveBackCase{Qt::Horizontal, 60},
                                         GiveBackCase{Qt::Vertical, -10}, GiveBackCase{Qt::Horizontal, -10}));

} // namespace
