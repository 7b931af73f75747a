// The scroll side panes over a drawing pane: ranges from the current level, steps that scroll the
// pane, and no reset of the bar while its thumb is dragged.
#include "drawing_test_support.h"

#include "drawing/draw_options.h"
#include "drawing/pel_draw_window.h"
#include "drawing/side/scroll_panes.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

class AppEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "scroll_panes_test";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance())
            m_app = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication *m_app = nullptr;
};
[[maybe_unused]] testing::Environment *const kApp = testing::AddGlobalTestEnvironment(new AppEnvironment);

class ScrollPanes : public testing::Test {
protected:
    void SetUp() override {
        qputenv("PELMORA_PROFILE", dir.filePath(QStringLiteral("profile.ini")).toLocal8Bit());
        InstallDrawOptions(&options);
        store.Blob = drawtest::TestPagePp(1600, 800);
        pane = std::make_unique<TPelDrawWindow>(TPelDrawWindow::Role{true, true, true, false});
        pane->resize(400, 300);
        pane->SetDrawingStore(&store);
    }
    void TearDown() override {
        pane.reset();
        InstallDrawOptions(nullptr);
        qunsetenv("PELMORA_PROFILE");
    }
    void ZoomToFull() {
        ASSERT_EQ(pane->LoadDrawing(), 1);
        pane->ReadFullLevelLate();
        while (pane->Zoom.CurrentLevel != 2 && pane->Zoom.CanZoomIn)
            pane->ZoomIn(QPoint(200, 150), false);
        ASSERT_EQ(pane->Zoom.CurrentLevel, 2);
    }

    QTemporaryDir dir;
    DrawOptionValues options;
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

} // namespace
