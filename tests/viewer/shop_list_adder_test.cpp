// Adding a part to the open list from the viewer: the merge rules, the quantity question and the
// columns older list tables lack.
#include "tests/viewer/view_fakes.h"

#include <gtest/gtest.h>

using viewer_test::MemoryShopLines;

namespace {

const QString Here = QStringLiteral("F1\tA100");

ShopLine Existing(const QString &assy, const QString &item, const QString &pos) {
    ShopLine l;
    l.FactNo = "F1";
    l.PartNo = "P300";
    l.FAssy = assy.section('\t', 0, 0);
    l.AssyNo = assy.section('\t', 1, 1);
    l.ItemNo = item;
    l.PosNo = pos;
    l.Qty = 3;
    l.Sugg = 3;
    l.NbAcc = 1;
    return l;
}

struct MergeCase {
    const char *name;
    QString lineAssembly, lineItem, linePos; // empty assembly: no line yet
    bool whole;
    QString item, pos;
    double qty, sugg, nbacc;
    QString assyNo, itemNo;
};

class MergeRules : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeRules, QuantitiesAndPlace) {
    const MergeCase &c = GetParam();
    MemoryShopLines list;
    if (!c.lineAssembly.isEmpty())
        list.rows << Existing(c.lineAssembly, c.lineItem, c.linePos);
    AddPartSettings s;
    s.CurrentAssemblyKey = Here;
    s.WholeItemSelected = c.whole;
    EXPECT_EQ(AddPartToShoppingList(list, s, false, "F1\tP300\tR1", 2.0, c.item, c.pos), 0);
    ASSERT_EQ(list.rows.size(), 1);
    const ShopLine &l = list.rows[0];
    EXPECT_EQ(l.Qty, c.qty);
    EXPECT_EQ(l.Sugg, c.sugg);
    EXPECT_EQ(l.NbAcc, c.nbacc);
    EXPECT_EQ(l.AssyNo, c.assyNo);
    EXPECT_EQ(l.ItemNo, c.itemNo);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MergeRules,
    testing::Values(
        // A new line orders 1 without QR and QYD; SUGG takes the caller's quantity.
        MergeCase{"NewLine", "", "", "", false, "10", "A", 1, 2, 1, "A100", "10"},
        MergeCase{"SameLineTwice", Here, "10", "A", false, "10", "A", 3, 3, 1, "A100", "10"},
        MergeCase{"OtherLineSameAssembly", Here, "10", "A", false, "20", "", 3, 5, 1, "A100", "10"},
        MergeCase{"WholeItem", Here, "", "", true, "20", "", 3, 3, 1, "A100", ""},
        MergeCase{"OtherAssemblyMovesTheLine", "F1\tB500", "7", "", false, "20", "B", 3, 5, 2, "A100", "20"}),
    [](const testing::TestParamInfo<MergeCase> &info) { return std::string(info.param.name); });

TEST(QuantityQuestion, AnswersCancelSkipAndTotals) {
    MemoryShopLines list;
    list.rows << Existing(Here, "10", "A");
    AddPartSettings s;
    s.CurrentAssemblyKey = Here;
    s.AskQuantity = true;
    s.ProposeGiven = true;
    QList<std::tuple<bool, double, double>> asked;
    double answer = 7;
    s.ask = [&](bool skip, const QString &, double current, double proposed, QString &) {
        asked.append({skip, current, proposed});
        return answer;
    };
    EXPECT_EQ(AddPartToShoppingList(list, s, true, "F1\tP300", 4.0, "10", "A"), 0);
    EXPECT_EQ(asked.last(), std::make_tuple(true, 3.0, 4.0));
    EXPECT_EQ(list.rows[0].Qty, 7);
    answer = QuantityCancelled;
    EXPECT_EQ(AddPartToShoppingList(list, s, false, "F1\tP300", 4.0, "10", "A"), 1);
    answer = QuantitySkipped;
    EXPECT_EQ(AddPartToShoppingList(list, s, true, "F1\tNEW", 4.0, "11", ""), 0);
    EXPECT_EQ(list.rows.size(), 1);
    // Without QYD the box proposes 1; a new part starts from 0.
    s.ProposeGiven = false;
    answer = 5;
    EXPECT_EQ(AddPartToShoppingList(list, s, false, "F1\tNEW", 4.0, "11", ""), 0);
    EXPECT_EQ(asked.last(), std::make_tuple(false, 0.0, 1.0));
    EXPECT_EQ(list.rows.last().Qty, 5);
    EXPECT_EQ(list.rows.last().Sugg, 4);
}

// While the quantity box is up, another program adds the same part: the answer adds to what is stored
// then (the box showed 3, the user asked for 4: one more), not back to 4 over the other program's 5.
TEST(QuantityQuestion, TheAnswerAddsToWhatAnotherProgramStoredMeanwhile) {
    MemoryShopLines list;
    list.rows << Existing(Here, "10", "A");
    AddPartSettings s;
    s.CurrentAssemblyKey = Here;
    s.AskQuantity = true;
    s.ask = [&](bool, const QString &, double current, double proposed, QString &) {
        list.rows[0].Qty += 5; // the other program's add
        return current + proposed;
    };
    EXPECT_EQ(AddPartToShoppingList(list, s, false, "F1\tP300", 1.0, "10", "A"), 0);
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows[0].Qty, 3 + 5 + 1);

    // The other program made the line meanwhile: added to, not made twice.
    MemoryShopLines empty;
    s.ask = [&](bool, const QString &, double current, double proposed, QString &) {
        empty.rows << Existing(Here, "10", "A");
        return current + proposed;
    };
    EXPECT_EQ(AddPartToShoppingList(empty, s, false, "F1\tP300", 1.0, "10", "A"), 0);
    ASSERT_EQ(empty.rows.size(), 1);
    EXPECT_EQ(empty.rows[0].Qty, 3 + 1);
}

// A part that could not be stored (the user gave up after the list's message) stops the adding.
TEST(QuantityQuestion, APartNotStoredStopsTheAdding) {
    MemoryShopLines list;
    list.refuse = true;
    AddPartSettings s;
    s.CurrentAssemblyKey = Here;
    EXPECT_EQ(AddPartToShoppingList(list, s, false, "F1\tP300", 1.0, "10", "A"), 1);
    EXPECT_TRUE(list.rows.isEmpty());
}

TEST(NewLines, ColumnsOfOlderListsAndTheChosenInternalNumber) {
    for (int variant : {0, 1, 2, 6}) {
        MemoryShopLines list;
        list.variant = variant;
        AddPartSettings s;
        s.CurrentAssemblyKey = Here;
        s.WorkPosition = true;
        s.AskQuantity = true;
        s.HasInterno = true;
        s.ChosenInternalNo = 3;
        s.ask = [](bool, const QString &, double, double, QString &wp) {
            wp = "WP";
            return 1.0;
        };
        s.partTexts = [](const QString &, QString &d, QString &sp) {
            d = "Bolt";
            sp = "M8";
            return true;
        };
        ASSERT_EQ(AddPartToShoppingList(list, s, false, "F1\tP1", 1.0, "1", ""), 0);
        const ShopLine &l = list.rows[0];
        EXPECT_EQ(l.WoPos, variant >= 1 ? "WP" : "") << variant;
        EXPECT_EQ(l.MorInt, variant >= 2 ? " 3" : "") << variant;
        EXPECT_EQ(l.Descr, variant >= 6 ? "Bolt" : "") << variant;
    }
}

} // namespace
