// The static splitters: a cell given 0 disappears and the last cell takes the rest; the thin splitter
// keeps its band above the panes.
#include "viewer/splitters.h"
#include <gtest/gtest.h>

#include <QApplication>

namespace {

// `expected` lists every cell including the last, so its length also sets the number of columns to
// create.
struct SplitCase {
    QList<int> ideal; // all but the last cell
    QList<int> expected;
};

class StaticSplitter : public testing::TestWithParam<SplitCase> {};

TEST_P(StaticSplitter, IdealSizesWithTheLastTakingTheRest) {
    const SplitCase c = GetParam();
    TStaticSplitter s;
    ASSERT_TRUE(s.CreateStatic(1, int(c.expected.size())));
    s.setHandleWidth(4);
    // Four pixels are added for each bar, so the panes share exactly 300 whatever the number of
    // cells: three cells give 308 wide with two bars.
    s.resize(300 + 4 * int(c.expected.size() - 1), 100);
    s.show();
    QApplication::processEvents();
    for (int i = 0; i < c.ideal.size(); ++i)
        s.SetColumnInfo(i, c.ideal[i], 0);
    s.RecalcLayout();
    EXPECT_EQ(s.sizes(), c.expected);
    int current = 0, min = 0;
    EXPECT_TRUE(s.GetColumnInfo(0, current, min));
    EXPECT_EQ(current, c.expected[0]);
    EXPECT_FALSE(s.GetColumnInfo(int(c.expected.size()), current, min));
}

// The expected sizes in each case add up to 300. An ideal beyond the room left is cut to it: 200
// and 200 become 200 and 100, and the last cell gets 0.
INSTANTIATE_TEST_SUITE_P(Cases, StaticSplitter,
                         testing::Values(SplitCase{{100}, {100, 200}}, SplitCase{{0}, {0, 300}},
                                         SplitCase{{500}, {300, 0}}, SplitCase{{100, 0}, {100, 0, 200}},
                                         SplitCase{{0, 0}, {0, 0, 300}},
                                         SplitCase{{200, 200}, {200, 100, 0}}));

TEST(StaticSplitter, OnlyOneRowOrOneColumnAndCellsInRange) {
    TStaticSplitter s;
    EXPECT_FALSE(s.CreateStatic(2, 2));
    ASSERT_TRUE(s.CreateStatic(3, 1));
    EXPECT_EQ(s.orientation(), Qt::Vertical);
    auto *pane = new QWidget;
    EXPECT_TRUE(s.CreateView(2, 0, pane));
    EXPECT_EQ(s.GetPane(2, 0), pane);
    EXPECT_EQ(s.GetPane(0, 1), nullptr);
    // The refused widget has the splitter as its parent, so it is still deleted with it.
    EXPECT_FALSE(s.CreateView(3, 0, new QWidget(&s)));
}

// The width 404 is 300 for the first pane, 4 for the bar and 100 for the second; the height 200
// less the band of 8 leaves 192.
TEST(ThinSplitter, PanesStartBelowTheBandAndBarsAreFourPixels) {
    TThinSplitterWnd s;
    ASSERT_TRUE(s.CreateStatic(1, 2));
    s.resize(404, 200);
    s.show();
    s.SetColumnInfo(0, 300, 0);
    s.RecalcLayout();
    QApplication::processEvents();
    EXPECT_EQ(s.handleWidth(), 4);
    EXPECT_EQ(s.widget(0)->geometry().top(), 8);
    EXPECT_EQ(s.widget(0)->height(), 192);
    EXPECT_EQ(s.sizes(), (QList<int>{300, 100}));
}

} // namespace
