// The view's filter and hotspot-menu commands: Set SN and/or Model writing the serial and model filter
// of every table that holds it and rebuilding the tree, Go to Part in both modes, the recommended parts
// handed to UM_ADDSELECTED, and Customize Title Bar.
#include "tests/viewer/view_fakes.h"
#include "tests/viewer/viewer_dialogs_double.h"

#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/serv_link_table.h"
#include "dialogs/recommended_parts_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "platform/messages.h"
#include "print/field_list.h"

#include <QApplication>

#include <gtest/gtest.h>

using viewer_test::MemoryShopLines;
using viewer_test::RecordingView;

namespace {

// Keys in these tests are fields joined by tabs. "TS" + T + "A1" names a part, and one more T adds
// an empty third field, which is the form the item keys take.
const QString T = QStringLiteral("\t");

// Every command test runs with the dialogs replaced and the previous hooks put back.
class FilterCommands : public testing::Test {
protected:
    void SetUp() override {
        savedDraw = SseDrawHasApplicabilityColumns;
        savedLink = ServLinkHasApplicability;
    }
    // The tables a test points these globals at are locals of its body and are already destroyed
    // when TearDown runs, so the pointers are cleared before the next test can read them. The two
    // flags go back to what SetUp saved.
    void TearDown() override {
        SseDrawHasApplicabilityColumns = savedDraw;
        ServLinkHasApplicability = savedLink;
        TabPcsSse1 = nullptr;
        TabSseDraw = nullptr;
        TabServLink = nullptr;
    }
    // UM_ messages are posted, not called, so a test has to run the event loop before it looks at
    // their effect. Three passes leave room for a handler that posts again.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Matches on message number and wParam alone; the other fields and the number of arrivals are
    // not looked at. It scans the whole record, so a test that checks for absence must clear
    // Messages first.
    static bool Received(const TDrawViewWnd &view, unsigned msg, quintptr wParam) {
        for (const TDrawViewWnd::Message &m : view.Messages)
            if (m.Msg == msg && m.WParam == wParam)
                return true;
        return false;
    }

    ViewerDialogsDouble installed;
    // Refers to a member of `installed`, so `installed` has to stay declared above it: members are
    // built in the order of their declaration.
    ScriptedViewerDialogs &dialogs = installed.dialogs;
    bool savedDraw = false, savedLink = false;
    MessageBoxRecorder boxes;
};

// With range 1, `first` and `second` are the two ends of the range. With range 0, `first` is the
// single serial and `second` must have no effect. The two flags say whether the drawing and link
// tables hold the filter texts.
struct FilterCase {
    const char *name;
    int range;
    const char *first, *second, *model;
    bool drawingColumns, linkColumns;
};

class SetSnModel : public FilterCommands, public testing::WithParamInterface<FilterCase> {};

TEST_P(SetSnModel, StoresTheAnswerInEveryTableThatHoldsTheFilterAndRebuildsTheTree) {
    const FilterCase &c = GetParam();
    TAssyPartTable lines;
    TAssyDrawTable drawings;
    TServLinkTable links;
    TabPcsSse1 = &lines;
    TabSseDraw = &drawings;
    TabServLink = &links;
    SseDrawHasApplicabilityColumns = c.drawingColumns;
    ServLinkHasApplicability = c.linkColumns;
    // What the last run left: the other form's fields must be emptied.
    const ApplicabilityFilter before{QStringLiteral("OLD"), QStringLiteral("OLDFROM"),
                                     QStringLiteral("OLDTO"), QStringLiteral("OLDMODEL"), 1 - c.range};
    // The three tables start out equal and in the other form, as the switch is 1 - c.range. A
    // range case thus starts from a single serial "OLD", which would show up in the result if the
    // command left it there.
    lines.filter = drawings.filter = links.filter = before;

    RecordingView view(true);
    view.catalogue.AddPart("TS" + T + "A1", true, QLatin1Char('T'));
    // All the view's keys name the same item, and the history holds just the root's empty entry,
    // so the state after the rebuild can be compared with CurrentItemKey.
    view.CurrentItemKey = view.OnView.Key = view.TopLevelKey = view.TreeRootKey = "TS" + T + "A1" + T;
    view.ItemHistory = {QString()};
    QStringList preset;
    dialogs.serialRange = [&](TSerialRangeDlg &dlg) {
        // The presets have to be read before the answer is written over them, since both pass
        // through the same dialog fields.
        preset = {QString::number(dlg.range), dlg.serial, dlg.toSerial, dlg.model};
        dlg.range = c.range;
        dlg.serial = QString::fromLatin1(c.first);
        dlg.toSerial = QString::fromLatin1(c.second);
        dlg.model = QString::fromLatin1(c.model);
        return int(IDOK);
    };
    view.OnSetSnModel();

    // The dialog starts from the parts-list table's filter in its own form.
    EXPECT_EQ(preset, before.rangeSwitch ? QStringList({"1", "OLDFROM", "OLDTO", "OLDMODEL"})
                                         : QStringList({"0", "OLD", "", "OLDMODEL"}));
    // Built by hand from the case, so the fields of the unused form stay empty. In
    // SingleEverywhere the second box holds "ignored", and toSerial must still come out empty.
    ApplicabilityFilter expected;
    expected.rangeSwitch = c.range;
    if (c.range) {
        expected.fromSerial = c.first;
        expected.toSerial = c.second;
    } else {
        expected.serial = c.first;
    }
    expected.model = c.model;
    ApplicabilityFilter untouched = before;
    untouched.rangeSwitch = c.range; // the flag goes to every table
    // Compares the five fields as text, the switch included, so a leftover in either form makes
    // the tables differ.
    auto same = [](const ApplicabilityFilter &a, const ApplicabilityFilter &b) {
        return QStringList{a.serial, a.fromSerial, a.toSerial, a.model, QString::number(a.rangeSwitch)} ==
               QStringList{b.serial, b.fromSerial, b.toSerial, b.model, QString::number(b.rangeSwitch)};
    };
    EXPECT_TRUE(same(lines.filter, expected));
    // A table without the columns keeps the old texts but still takes the new switch. In
    // RangeOnlyLines both the drawings and the links end with "OLD", "OLDFROM", "OLDTO",
    // "OLDMODEL" and switch 1.
    EXPECT_TRUE(same(drawings.filter, c.drawingColumns ? expected : untouched));
    EXPECT_TRUE(same(links.filter, c.linkColumns ? expected : untouched));

    // Shown again with the tree rebuilt from the item, then the command bar refreshed.
    EXPECT_TRUE(view.steps.contains("UpdateTree"));
    EXPECT_EQ(view.steps.last(), "RefreshCommandBar");
    // The rebuild has to use up the pending change and start again from the item: the flag is
    // down, the top level is the current item and the history is empty.
    EXPECT_FALSE(view.TreeFilterChanged);
    EXPECT_EQ(view.TopLevelKey, view.CurrentItemKey);
    EXPECT_TRUE(view.ItemHistory.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SetSnModel,
    testing::Values(FilterCase{"RangeEverywhere", 1, "0100", "0199", "M1", true, true},
                    FilterCase{"SingleEverywhere", 0, "0500", "ignored", "M2", true, true},
                    FilterCase{"RangeOnlyLines", 1, "A-1", "A-9", "", false, false},
                    FilterCase{"SingleWithDrawingsOnly", 0, "0700", "", "", true, false}),
    [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

TEST_F(FilterCommands, CancelledOrWithoutAnItemNothingIsShownAgain) {
    TAssyPartTable lines;
    TabPcsSse1 = &lines;
    lines.filter.serial = QStringLiteral("0100");
    RecordingView view;
    dialogs.serialRange = [](TSerialRangeDlg &dlg) {
        // The dialog's field is changed before Cancel is returned, so the test would notice a
        // command that copies the fields without looking at the answer.
        dlg.serial = QStringLiteral("0999");
        return int(IDCANCEL);
    };
    view.OnSetSnModel();
    EXPECT_EQ(lines.filter.serial, "0100");
    EXPECT_TRUE(view.steps.isEmpty());

    // With nothing shown the filter is kept for the first item, and no empty tree is built.
    RecordingView empty(true);
    dialogs.serialRange = [](TSerialRangeDlg &dlg) {
        dlg.serial = QStringLiteral("0999");
        return int(IDOK);
    };
    empty.OnSetSnModel();
    EXPECT_EQ(lines.filter.serial, "0999");
    // The whole list is compared, so an UpdateTree before the refresh would fail here as well.
    EXPECT_EQ(empty.steps, QStringList{"RefreshCommandBar"});
    EXPECT_TRUE(empty.TopLevelKey.isEmpty());
}

TEST_F(FilterCommands, SetSnModelIsDisabledUnderATreePath) {
    RecordingView tree(true), classic(false);
    // Asks through the same update handler the menu uses, with a fresh TCmdUI per call so that one
    // answer cannot carry over into the next.
    auto enabled = [](TDrawViewWnd &view) {
        TCmdUI ui(16201);
        view.OnUpdateSetSnModel(ui);
        return ui.Enabled;
    };
    tree.ItemHistory = {QString()}; // the root's empty entry counts as none
    EXPECT_TRUE(enabled(tree));
    // A real path entry, from A1 down to B1, disables the command in tree mode. The classic view
    // is given the same history and must ignore it.
    tree.ItemHistory = {"TS" + T + "A1" + T + T + "TS" + T + "B1" + T + T + "1"};
    EXPECT_FALSE(enabled(tree));
    classic.ItemHistory = tree.ItemHistory;
    EXPECT_TRUE(enabled(classic));
}

TEST_F(FilterCommands, GoToPartShowsTheReferredPartInEitherMode) {
    // Classic mode: straight to the part.
    RecordingView classic;
    classic.catalogue.AddPart("TS" + T + "P9", false);
    // The two halves of the reference are joined with a tab to form the key: "TS" and "P9" lead to
    // the item "TS", "P9" and an empty third field.
    classic.Link.LinkSeeFactNo = "TS";
    classic.Link.LinkSeeNumber = "P9";
    classic.OnGoToDetailPart();
    Settle();
    // The wParam tells the modes apart: 0 for the classic view, 1 for the tree.
    EXPECT_TRUE(Received(classic, UM_GOTOPART, 0));
    EXPECT_EQ(classic.CurrentItemKey, "TS" + T + "P9" + T);

    // Top-levels mode: the referred top level is the tree's root, so the history is rebuilt first.
    RecordingView tree(true);
    tree.catalogue.AddPart("TS" + T + "T9", true, QLatin1Char('T'));
    tree.TreeRootKey = "TS" + T + "T9" + T;
    tree.ItemHistory = {"stale"};
    tree.Link.LinkSeeFactNo = "TS";
    tree.Link.LinkSeeNumber = "T9";
    tree.OnGoToDetailPart();
    Settle();
    EXPECT_TRUE(Received(tree, UM_GOTOPART, 1));
    EXPECT_EQ(tree.LinkAssemblyKey, "TS" + T + "T9" + T);
    EXPECT_EQ(tree.CurrentItemKey, "TS" + T + "T9" + T);

    // A part that is not in the catalogue: the message, and no navigation.
    RecordingView missing(true);
    missing.TreeRootKey = "TS" + T + "T9" + T;
    missing.Link.LinkSeeFactNo = "TS";
    missing.Link.LinkSeeNumber = "NONE";
    missing.OnGoToDetailPart();
    Settle();
    // Both values are checked, so the message must not have been posted in either mode's form.
    EXPECT_FALSE(Received(missing, UM_GOTOPART, 1));
    EXPECT_FALSE(Received(missing, UM_GOTOPART, 0));
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST_F(FilterCommands, RecommendedPartsGoToTheListThroughAddSelected) {
    RecordingView view;
    MemoryShopLines shop;
    view.SetShopLines(&shop);
    view.catalogue.AddPart("TS" + T + "M1", false);
    view.Link.LinkFactNo = "TS";
    view.Link.LinkPartNo = "P1";
    view.SelectedParts = {"0010|A"}; // left from a region selection
    QString askedFor;
    dialogs.recommendedParts = [&](TRecommendedPartsDlg &, const QString &key) {
        askedFor = key;
        // Checked while the dialog is up: the region selection must be gone by then, or "0010|A"
        // would be added together with the recommended part.
        EXPECT_TRUE(view.SelectedParts.isEmpty());
        view.SelectedParts << "TS" + T + "M1" + T + "4";
        return int(IDOK);
    };
    view.OnDetailRecommended();
    EXPECT_EQ(askedFor, "TS" + T + "P1");
    EXPECT_TRUE(Received(view, UM_ADDSELECTED, 0));
    ASSERT_EQ(shop.rows.size(), 1);
    EXPECT_EQ(shop.rows[0].PartNo, "M1");

    // Cancelled: nothing is added.
    view.Messages.clear();
    dialogs.recommendedParts = [](TRecommendedPartsDlg &, const QString &) { return int(IDCANCEL); };
    view.OnDetailRecommended();
    EXPECT_FALSE(Received(view, UM_ADDSELECTED, 0));
    EXPECT_EQ(shop.rows.size(), 1);
}

TEST_F(FilterCommands, CustomizeTitleBarEditsTheTitleFieldsAndRetitles) {
    RecordingView view;
    QList<int> kinds;
    // Captured by reference, so setting it to 1 later changes the reply of the dialog already
    // installed: first refused, then accepted.
    int answer = 0;
    dialogs.editFieldList = [&](QWidget *, int kind) {
        kinds << kind;
        return answer;
    };
    view.OnCustomizeTitleBar();
    EXPECT_FALSE(view.steps.contains("UpdateTitleBar"));
    answer = 1;
    view.OnCustomizeTitleBar();
    EXPECT_EQ(kinds, (QList<int>{FieldListViewerTitle, FieldListViewerTitle}));
    // Two runs, one entry: the title is redrawn after the accepted edit alone.
    EXPECT_EQ(view.steps, QStringList{"UpdateTitleBar"});
}

} // namespace
