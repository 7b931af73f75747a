// The five view modes and the pane sizes kept in the profile: a mode that forgets the split it leaves,
// or reads the other orientation's keys, brings the viewer back in the wrong shape.
#include "platform/profile.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/splitters.h"

#include <QToolBar>

using viewer_test::ViewerFixture;

namespace {

// The size of the first or second cell of a splitter along its split.
int Cell(const TStaticSplitter *s, int i) {
    // QList::value gives 0 for an index the splitter doesn't have, so a missing cell reads like a
    // collapsed one instead of stopping the test.
    return s->sizes().value(i);
}

// The parameter goes into option SC before the frame is opened, so a test runs against one
// orientation from the frame's creation on.
class ViewModes : public testing::TestWithParam<bool> {}; // stacked

TEST_P(ViewModes, ModesSizeTheMainSplitter) {
    ViewerFixture f;
    f.options["SC"] = GetParam();
    f.serviceManuals = true;
    TDrawViewFrame *frame = f.Open(false);
    TStaticSplitter *main = frame->MainSplitter;
    const int full = Cell(main, 0) + Cell(main, 1);
    // Without this floor a splitter that got no room would pass the checks for a zero cell below.
    ASSERT_GT(full, 100);
    EXPECT_EQ(frame->ViewMode, 2);
    EXPECT_NEAR(Cell(main, 0), frame->MainSplitSize, 2);

    EXPECT_TRUE(frame->OnCommand(16075));
    EXPECT_EQ(frame->ViewMode, 1);
    // Mode 1 empties the second cell and mode 3 the first, so the steps 2, 1, 3, 2 collapse both
    // sides before the split is asked for again.
    EXPECT_EQ(Cell(main, 1), 0);
    EXPECT_FALSE(frame->UpdateCommand(16075).Enabled);
    EXPECT_FALSE(frame->OnCommand(16075)); // disabled: not run again

    EXPECT_TRUE(frame->OnCommand(16151));
    EXPECT_EQ(frame->ViewMode, 3);
    EXPECT_EQ(Cell(main, 0), 0);

    EXPECT_TRUE(frame->OnCommand(16203));
    EXPECT_EQ(frame->ViewMode, 2);
    EXPECT_NEAR(Cell(main, 0), frame->MainSplitSize, 2);
    // The line above compares the cell with the frame's own MainSplitSize. If that had been
    // overwritten with the full width in mode 1, it would still match, and only this check would
    // fail.
    EXPECT_GT(Cell(main, 1), 0);
}

// Leaving a full-screen layout brings back the mode and the split the user had before it.
TEST_P(ViewModes, FullScreenTogglesRestoreTheSplit) {
    ViewerFixture f;
    f.options["SC"] = GetParam();
    f.serviceManuals = true;
    // Both layouts share one fixture and so one profile. Open replaces the frame, which leaves
    // pointers from the previous pass dangling; they are fetched anew here.
    for (bool topLevels : {false, true}) {
        TDrawViewFrame *frame = f.Open(topLevels);
        TStaticSplitter *main = frame->MainSplitter;
        const int full = Cell(main, 0) + Cell(main, 1);
        // The sizes add up to the room there is, so the splitter has nothing to rescale: 900
        // becomes 300 and 600.
        main->setSizes({full / 3, full - full / 3});
        // Each command is sent twice, once to enter its mode and once to return to mode 2. The
        // second command therefore starts from the split that the first one restored.
        for (int command : {16242, 16246}) {
            const int mode = command == 16242 ? 5 : 4;
            ASSERT_TRUE(frame->OnCommand(command));
            EXPECT_EQ(frame->ViewMode, mode);
            EXPECT_EQ(frame->UpdateCommand(command).Check, 1);
            EXPECT_EQ(Cell(main, 0), 0);
            // The list side is divided by a different splitter in each layout. The casts give both
            // arms of the conditional the same type.
            TStaticSplitter *list = topLevels ? static_cast<TStaticSplitter *>(frame->TreeSplitter)
                                              : static_cast<TStaticSplitter *>(frame->ServiceSplitter);
            EXPECT_EQ(Cell(list, 0), 0);
            EXPECT_GT(list->sizes().last(), 0); // the service pane fills the list side
            ASSERT_TRUE(frame->OnCommand(command));
            EXPECT_EQ(frame->ViewMode, 2);
            EXPECT_NEAR(Cell(main, 0), full / 3, 2) << command;
        }
    }
}

// Bool() yields false and true, so both tests above run once side by side and once stacked.
INSTANTIATE_TEST_SUITE_P(Orientations, ViewModes, testing::Bool());

// The two flags select the layout, and the two strings name the entries expected for it in section
// TD of the profile.
struct KeyCase {
    bool topLevels;
    bool stacked;
    const char *modeKey;
    const char *mainKey;
};

class PaneSizeKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(PaneSizeKeys, CloseWritesAndOpenReadsTheOrientationsKeys) {
    const KeyCase c = GetParam();
    ViewerFixture f;
    f.options["SC"] = c.stacked;
    TDrawViewFrame *frame = f.Open(c.topLevels);
    TStaticSplitter *main = frame->MainSplitter;
    const int full = Cell(main, 0) + Cell(main, 1);
    // A quarter of the room goes to the first cell, so 900 gives 225, the figure looked for in the
    // profile and after reopening.
    main->setSizes({full / 4, full - full / 4});
    ASSERT_TRUE(frame->OnCommand(16075)); // saves the split on the way out of mode 2
    f.Close();
    const QString td = QStringLiteral("TD");
    EXPECT_EQ(ProfileGetInt(td, QLatin1String(c.modeKey), -1), 1);
    EXPECT_NEAR(ProfileGetInt(td, QLatin1String(c.mainKey), -1), full / 4, 2);
    EXPECT_EQ(ProfileGetInt(QStringLiteral("T"), c.topLevels ? "T.452.02.2" : "T.452.02.1", 0), 1);
    // Zero is the expected value here, so the default of -1 is what tells a stored zero from an
    // entry that was not written.
    EXPECT_EQ(ProfileGetInt(QStringLiteral("RD"), QStringLiteral("VA"), -1), 0);
    EXPECT_GT(ProfileGetInt(QStringLiteral("LAY\\TF"), QStringLiteral("WH"), 0), 0);

    frame = f.Open(c.topLevels);
    EXPECT_EQ(frame->ViewMode, 1);
    // The frame reopens in mode 1 but has already read the split, which gives command 16203 a size
    // to go back to.
    EXPECT_NEAR(frame->MainSplitSize, full / 4, 2);
    ASSERT_TRUE(frame->OnCommand(16203));
    EXPECT_NEAR(Cell(frame->MainSplitter, 0), full / 4, 2);
}

// The mode has its own key in all four layouts, while the main split's key depends on the
// orientation alone: VPP or, stacked, HP.
INSTANTIATE_TEST_SUITE_P(Keys, PaneSizeKeys,
                         testing::Values(KeyCase{false, false, "VM", "VPP"}, KeyCase{false, true, "HM", "HP"},
                                         KeyCase{true, false, "VMNTL", "VPP"},
                                         KeyCase{true, true, "HMNTL", "HP"}));

// The parameterised tests register as Keys/PaneSizeKeys, so this plain TEST can use the suite name
// without their fixture class.
TEST(PaneSizeKeys, SavedListOnlyOrFullScreenReopensSplit) {
    ViewerFixture f;
    for (int saved : {3, 4, 5}) {
        // SC is left at its default of 0 and the frame opens without top levels, so VM is the mode
        // key that gets read.
        ProfileWriteInt(QStringLiteral("TD"), QStringLiteral("VM"), saved);
        EXPECT_EQ(f.Open(false)->ViewMode, 2) << saved;
    }
}

TEST(PaneSizeKeys, TopLevelsNeverReadsTheServiceSplit) {
    ViewerFixture f;
    f.serviceManuals = true;
    ProfileWriteInt(QStringLiteral("TD"), QStringLiteral("VPDF"), 123);
    TDrawViewFrame *frame = f.Open(true);
    EXPECT_NE(frame->ServiceSplitSize, 123);
    frame = f.Open(false);
    // The same entry is read here, which shows that the key is right and that the check above does
    // not pass through a misspelt name.
    EXPECT_EQ(frame->ServiceSplitSize, 123);
}

// Hiding the tree gives its room to the list; showing it again splits the list side once more.
TEST(TreePane, ToggleCollapsesAndRestoresTheTree) {
    ViewerFixture f;
    TDrawViewFrame *frame = f.Open(true);
    TStaticSplitter *tree = frame->TreeSplitter;
    ASSERT_GT(Cell(tree, 1), 0);
    EXPECT_EQ(frame->UpdateCommand(16200).Check, 1);
    ASSERT_TRUE(frame->OnCommand(16200));
    // Option HP runs against the check mark: 1 while the tree is hidden, 0 while it shows. It is
    // unrelated to the profile entry HP, which holds the stacked split.
    EXPECT_EQ(f.options.value("HP"), 1);
    EXPECT_EQ(Cell(tree, 1), 0);
    EXPECT_FALSE(frame->GetDrawingPane()->TreePaneVisible);
    EXPECT_EQ(frame->UpdateCommand(16200).Check, 0);
    ASSERT_TRUE(frame->OnCommand(16200));
    EXPECT_EQ(f.options.value("HP"), 0);
    EXPECT_GT(Cell(tree, 1), 0);
    EXPECT_TRUE(frame->GetDrawingPane()->TreePaneVisible);
}

TEST(SyncToggle, InvertsTheOptionAndDropsTheMarksWhenOff) {
    ViewerFixture f;
    TDrawViewFrame *frame = f.Open(false);
    // The host double answers 1 for SY until something is stored, so the toggle starts checked
    // with an empty options table.
    EXPECT_EQ(frame->UpdateCommand(16210).Check, 1);
    ASSERT_TRUE(frame->OnCommand(16210));
    EXPECT_EQ(f.options.value("SY"), 0);
    // Pending events are run first, so that a message still in the queue can reach the pane before
    // its list is read.
    f.Settle();
    // last() must not be called on an empty list, hence an ASSERT.
    ASSERT_FALSE(frame->GetDrawingPane()->Messages.isEmpty());
    EXPECT_EQ(frame->GetDrawingPane()->Messages.last(),
              (TDrawViewWnd::Message{UM_SYNCITEM, 1, 0, QString()}));
    ASSERT_TRUE(frame->OnCommand(16210));
    EXPECT_EQ(f.options.value("SY"), 1);
}

} // namespace

namespace {

// The bars come back where the user left them; before any save they take their first places.
TEST(BarLayout, FirstPlacesThenTheSavedLayout) {
    ViewerFixture f;
    TDrawViewFrame *frame = f.Open(false);
    EXPECT_EQ(frame->toolBarArea(frame->GeneralBar), Qt::LeftToolBarArea);
    EXPECT_EQ(frame->toolBarArea(frame->NavigationBar), Qt::TopToolBarArea);
    EXPECT_EQ(frame->toolBarArea(frame->ShopAnnotBar), Qt::RightToolBarArea);
    EXPECT_FALSE(frame->ServiceBar->isVisible());
    // Adding a bar that the window already manages moves it to the new area.
    frame->addToolBar(Qt::BottomToolBarArea, frame->GeneralBar);
    frame->ShopAnnotBar->hide();
    // Only Close goes through the frame's close, which writes the profile. Calling Open straight
    // away would just delete the old frame.
    f.Close();
    frame = f.Open(false);
    EXPECT_EQ(frame->toolBarArea(frame->GeneralBar), Qt::BottomToolBarArea);
    EXPECT_FALSE(frame->ShopAnnotBar->isVisible());
    EXPECT_EQ(frame->UpdateCommand(16219).Check, 0);
    ASSERT_TRUE(frame->OnCommand(16219));
    EXPECT_TRUE(frame->ShopAnnotBar->isVisible());
    // The other mode keeps its own layout.
    frame = f.Open(true);
    EXPECT_EQ(frame->toolBarArea(frame->GeneralBar), Qt::LeftToolBarArea);
}

} // namespace
