// The paged tab control: one page shows at a time, the selected title takes its colour, and the
// tab under the mouse lights up only while the mouse is on it and only with a hover colour.
#include "util/widgets/page_tab_ctrl.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a shown control with three label pages and feeds its tab bar made-up mouse events, so the
// hover tests need no real pointer. sendEvent delivers at once, which lets the tests read
// HoveredTab and TabTextColour right after MoveTo or Leave. Each test makes its own Pages and so
// starts afresh with the first page selected.
struct Pages {
    PageTabCtrl ctrl;
    QWidget *page[3];
    Pages() {
        const char *titles[] = {"General", "Viewer", "Interface"};
        for (int i = 0; i < 3; ++i) {
            page[i] = new QLabel(QString::fromLatin1(titles[i]));
            // The image number differs from the tab index, so mixing up the two would show: page 2
            // gets 12.
            ctrl.AddPage(page[i], QString::fromLatin1(titles[i]), i + 10);
        }
        ctrl.resize(400, 300);
        // isVisible is true only while the ancestors are shown too, so without this Visible would
        // report false for all three pages.
        ctrl.show();
    }
    void MoveTo(int tab) {
        QTabBar *bar = ctrl.tabBar();
        const QPoint p = bar->tabRect(tab).center();
        QMouseEvent move(QEvent::MouseMove, p, bar->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    void Leave() {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(ctrl.tabBar(), &leave);
    }
    std::vector<bool> Visible() const {
        return {page[0]->isVisible(), page[1]->isVisible(), page[2]->isVisible()};
    }
};

TEST(PageTabCtrl, OnlyTheChosenPageShows) {
    Pages p;
    EXPECT_EQ(p.Visible(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(p.ctrl.ImageIndex(2), 12);
    QTest::mouseClick(p.ctrl.tabBar(), Qt::LeftButton, {}, p.ctrl.tabBar()->tabRect(2).center());
    EXPECT_EQ(p.Visible(), (std::vector<bool>{false, false, true}));
    p.ctrl.setCurrentIndex(1);
    EXPECT_EQ(p.Visible(), (std::vector<bool>{false, true, false}));
}

TEST(PageTabCtrl, HoverLightsTheTabUnderTheMouseUntilItLeaves) {
    Pages p;
    // Read before any colour is set, as the baseline that unlit tabs must return to.
    const QColor plain = p.ctrl.tabBar()->palette().color(QPalette::ButtonText);
    const QColor selected(0, 0, 160), hover(200, 0, 0);
    p.ctrl.SetSelectedColour(selected);
    p.ctrl.SetHoverColour(hover);

    p.MoveTo(1);
    EXPECT_EQ(p.ctrl.HoveredTab(), 1);
    EXPECT_EQ(p.ctrl.TabTextColour(0), selected);
    EXPECT_EQ(p.ctrl.TabTextColour(1), hover);
    EXPECT_EQ(p.ctrl.TabTextColour(2), plain);

    p.MoveTo(2);
    EXPECT_EQ(p.ctrl.TabTextColour(1), plain);
    EXPECT_EQ(p.ctrl.TabTextColour(2), hover);

    p.MoveTo(0); // the selected tab keeps its own colour
    EXPECT_EQ(p.ctrl.TabTextColour(0), selected);
    EXPECT_EQ(p.ctrl.TabTextColour(2), plain);

    // Lights tab 2 again, so that the leave event has something to clear.
    p.MoveTo(2);
    p.Leave();
    EXPECT_EQ(p.ctrl.HoveredTab(), -1);
    // Starts at 1 because tab 0 is selected and keeps the selected colour.
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(p.ctrl.TabTextColour(i), plain) << i;
}

TEST(PageTabCtrl, WithoutColoursTitlesUseTheButtonText) {
    Pages p;
    const QColor plain = p.ctrl.tabBar()->palette().color(QPalette::ButtonText);
    p.MoveTo(1);
    // Without a hover colour the control reports no hovered tab at all, even with the mouse on tab
    // 1.
    EXPECT_EQ(p.ctrl.HoveredTab(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.ctrl.TabTextColour(i), plain) << i;
}

} // namespace
