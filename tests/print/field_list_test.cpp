// Field lists: loading drops what the catalogue cannot show and completes the rest, sorting keeps the
// shown columns in order, and only lists bound to the global options write back.
#include "print/customize_parts_list_dlg.h"
#include "print/field_list.h"
#include "tests/print/print_test_support.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The default parts list: code, position, width, heading, description.
ListColumnSet PartsListBlock() {
    // Entries are appended at the current count, so a new ListColumnSet has to start at 0. The
    // result holds 14 entries: eight shown ones at positions 0 to 7, already in that order, then
    // six with position -1, which are hidden.
    ListColumnSet set;
    // The shown codes run 1, 2, 3, 8, 6, 4, 5, 7, so a code never doubles as its own position.
    // Many expectations below are derived from this order, and changing a row here changes them
    // too.
    const int rows[][5] = {{1, 0, 16, 46100, 46120},   {2, 1, 18, 46101, 46121},   {3, 2, 37, 46102, 46122},
                           {8, 3, 39, 46107, 46127},   {6, 4, 100, 46105, 46125},  {4, 5, 33, 46103, 46123},
                           {5, 6, 26, 46104, 46124},   {7, 7, 218, 46106, 46126},  {9, -1, 18, 46108, 46128},
                           {10, -1, 18, 46109, 46129}, {11, -1, 67, 46110, 46130}, {12, -1, 18, 46111, 46131},
                           {23, -1, 18, 46112, 46148}, {29, -1, 18, 46159, 46160}};
    for (const auto &r : rows)
        set.Entries[size_t(set.Count++)] = FieldListEntry{r[0], r[1], r[2], r[3], r[4], 0};
    return set;
}

// Reads the entries in the list's present order, hidden ones included, so one comparison checks
// both the order of the shown columns and what follows them.
std::vector<int> Codes(const TFieldList &list) {
    std::vector<int> codes;
    for (int i = 0; i < list.Count(); ++i)
        codes.push_back(list.Entry(i).FieldCode);
    return codes;
}

using FieldListTest = PrintTest;

// Covers both halves of loading. 17 entries go in; the user field past the end and the absent
// language are dropped, which leaves 15, and then Colour and the two languages are appended, which
// makes 18.
TEST_F(FieldListTest, LoadDropsUnknownUserFieldsAndAddsTheCataloguesOwn) {
    // Field indexes count from 0, so Price is 1 and Cost is 3. Those two must not turn up as user
    // fields, which leaves Colour (0) and Size (2). Language 0 yields no entry, as only 23 and 21
    // are found below.
    CatalogueFields cat = UserFieldCatalogue({"Colour", "Price", "Size", "Cost"}, {0, 23, 21});
    cat.PriceField = 1;
    cat.CostField = 3;
    // The override has to be in place before the list is constructed, because the constructor
    // already loads the block against the catalogue.
    SetCatalogueFieldsOverride(cat);
    ListColumnSet set = PartsListBlock();
    set.Entries[size_t(set.Count++)] = FieldListEntry{13, 8, 60, 2, 2, 0};         // Size, kept, shown
    set.Entries[size_t(set.Count++)] = FieldListEntry{13, -1, 48, 4, 4, 6};        // beyond the fields
    set.Entries[size_t(set.Count++)] = FieldListEntry{22, -1, 100, 1602, 1602, 1}; // not a language here
    TFieldList list(FieldListPartsList, &set, false);

    // 14 standard entries, Size from the block, Colour from the catalogue, and two languages. The
    // count is asserted because the rest of the test relies on this make-up of the list.
    ASSERT_EQ(list.Count(), 14 + 1 + 1 + 2);
    // Eight standard columns plus Size. The completed entries come in hidden and do not raise this
    // number.
    EXPECT_EQ(list.VisibleCount(), 9);
    int userFields = 0, languages = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const FieldListEntry &e = list.Entry(i);
        if (e.FieldCode == 13) {
            ++userFields;
            EXPECT_NE(e.HeadingText, 1) << "price";
            EXPECT_NE(e.HeadingText, 3) << "cost";
            // The block stored Size with a UserField of 0, yet 4 is expected (index 2 plus 2), so
            // loading recomputes this value instead of trusting the stored one.
            EXPECT_EQ(e.UserField, e.HeadingText + 2);
            // Index 0 is Colour, which was not in the block. It therefore shows the values given
            // to an added user field: hidden, width 48, heading taken from the catalogue.
            if (e.HeadingText == 0) {
                EXPECT_EQ(e.Position, -1);
                EXPECT_EQ(e.Width, 48);
                EXPECT_EQ(e.GetHeading(), "Colour");
            }
        }
        if (e.FieldCode == 22) {
            EXPECT_EQ(e.Position, -1);
            EXPECT_EQ(e.Width, 100);
            // The heading number is 1600 plus the language: 23 gives 1623 and 21 gives 1621. The
            // languages follow the catalogue's order, not the numeric one, and UserField holds
            // their index in {0, 23, 21}, hence 1 and 2.
            EXPECT_EQ(e.HeadingText, languages == 0 ? 1623 : 1621);
            EXPECT_EQ(e.DescText, e.HeadingText);
            EXPECT_EQ(e.UserField, languages == 0 ? 1 : 2);
            EXPECT_EQ(e.GetHeading(), languages == 0 ? "Language 23" : "Language 21")
                << "names not in the table";
            ++languages;
        }
    }
    EXPECT_EQ(userFields, 2);
    EXPECT_EQ(languages, 2);
    // Positions 0 to 7 fill indexes 0 to 7, so Size with position 8 lands at index 8, ahead of the
    // hidden standard entries that preceded it in the block.
    EXPECT_EQ(list.Entry(8).FieldCode, 13) << "the shown Size column follows the standard ones";
}

// A block with an unusable count or an end mark is cut short, and what remains is left as it is.
// The catalogue offers a user field so that a wrong completion would show up as an entry with code
// 13.
TEST_F(FieldListTest, UnfinishedOrDamagedBlocksAreNeitherCompletedNorSorted) {
    SetCatalogueFieldsOverride(UserFieldCatalogue({"Colour"}));
    struct Case {
        const char *name;
        int count;
        // Index of the entry that receives the mark, which is also the number of entries expected
        // to survive: a mark at 5 leaves entries 0 to 4.
        int endAt;   // -1: no end mark
        int endCode; // the mark: code 0 or column -1000
    } cases[] = {{"never filled", -1, -1, 0},
                 {"count too large", 33, -1, 0},
                 {"count negative", -7, -1, 0},
                 {"code 0 mark", 14, 5, 0},
                 {"column mark", 14, 3, -1000}};
    for (const Case &c : cases) {
        // A new block for each case, since the marks are written into the entries themselves. The
        // count of 14 is then replaced by the one under test.
        ListColumnSet set = PartsListBlock();
        set.Count = c.count;
        if (c.endAt >= 0) {
            if (c.endCode == 0)
                set.Entries[size_t(c.endAt)].FieldCode = 0;
            else
                set.Entries[size_t(c.endAt)].Position = -1000;
        }
        TFieldList list(FieldListPartsList, &set, false);
        // Construction has loaded the block once already. Loading again must report 0 and leave
        // the same state, so nothing may pile up from the first pass.
        EXPECT_EQ(list.Load(), 0) << c.name;
        // Holds even where entries survive: with the mark at 5, the five kept entries have
        // positions 0 to 4, but the visible count stays 0 because sorting was not reached.
        EXPECT_EQ(list.VisibleCount(), 0) << c.name;
        // The -1 of the cases without a mark becomes 0, as an unusable count keeps no entries at
        // all.
        EXPECT_EQ(list.Count(), std::max(c.endAt, 0)) << c.name;
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_NE(list.Entry(i).FieldCode, 13) << c.name << ": not completed";
    }
}

// One sorting problem, given only by its positions. Because the codes are numbered in input order,
// the expected codes spell out the resulting permutation.
struct SortCase {
    const char *name;
    std::vector<int> positions; // entry i has code i + 1
    std::vector<int> codes;     // expected order
    int visible;
};

// Derives from the plain gtest parameter class and not from PrintTest, so the test body sets and
// clears the catalogue override itself.
class FieldListSort : public testing::TestWithParam<SortCase> {};

// Shown entries come first by ascending position, hidden ones follow, and ties keep their input
// order. For positions 3, 1, 3, 1 the two entries at 1 (codes 2 and 4) precede the two at 3 (codes
// 1 and 3), which gives 2, 4, 1, 3.
TEST_P(FieldListSort, ShownFirstByPositionStable) {
    const SortCase &c = GetParam();
    // An empty catalogue keeps completion from appending entries, which would otherwise add codes
    // to the expected lists.
    SetCatalogueFieldsOverride(CatalogueFields{});
    ListColumnSet set;
    for (int p : c.positions) {
        // The count serves as index and, plus one, as code. It is therefore raised in a statement
        // of its own once both have been read.
        set.Entries[size_t(set.Count)] = FieldListEntry{set.Count + 1, p, 10, 0, 0, 0};
        ++set.Count;
    }
    TFieldList list(FieldListPartsList, &set, false);
    EXPECT_EQ(Codes(list), c.codes);
    EXPECT_EQ(list.VisibleCount(), c.visible);
    // The override is shared state that outlives the test, so it is removed again for the tests
    // that run afterwards.
    SetCatalogueFieldsOverride(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldListSort,
                         testing::Values(SortCase{"hidden go last", {-1, 0, -1, 1}, {2, 4, 1, 3}, 2},
                                         SortCase{"gaps and reverse", {9, 4, 2}, {3, 2, 1}, 3},
                                         SortCase{"equal keep order", {3, 1, 3, 1}, {2, 4, 1, 3}, 4},
                                         SortCase{"all hidden", {-1, -1}, {1, 2}, 0},
                                         SortCase{"empty", {}, {}, 0}),
                         [](const auto &info) {
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name, so "hidden go last" becomes "hidden_go_last".
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// 30 stored entries leave two free places, while the catalogue offers three user fields and one
// language. Completion stops at the limit: A and B are taken, C and the language are left out. The
// 30 equal codes also show that repeated standard fields are not dropped.
TEST_F(FieldListTest, FullListTakesNothingMore) {
    SetCatalogueFieldsOverride(UserFieldCatalogue({"A", "B", "C"}, {0, 1}));
    ListColumnSet set;
    for (int i = 0; i < 30; ++i)
        set.Entries[size_t(set.Count++)] = FieldListEntry{6, i, 10, 46105, 46125, 0};
    TFieldList list(FieldListShoppingList, &set, false);
    EXPECT_EQ(list.Count(), MaxListColumns);
    // Index 31 is the last place. User fields are appended before languages, so a user field has
    // to be there.
    EXPECT_EQ(list.Entry(31).FieldCode, 13) << "two user fields fit, the language does not";
    // Append reports 0 when the list is full and leaves the count alone; a caller has to look at
    // the result to know whether the field went in.
    EXPECT_EQ(list.Append(7, -1, 10, 46106, 46126, 0), 0);
    EXPECT_EQ(list.Count(), MaxListColumns);
}

// Runs the four combinations of list kind and binding. Completion adds Colour, so a bound list has
// two entries to write back where the block had one, and the sixth kind writes both entries but
// leaves the count at 1.
TEST_F(FieldListTest, StoreWritesBackOnlyWhenBoundAndTheSixthKeepsItsCount) {
    SetCatalogueFieldsOverride(UserFieldCatalogue({"Colour"}));
    for (int kind : {FieldListShoppingList, FieldListSixth}) {
        for (bool global : {true, false}) {
            ListColumnSet set;
            set.Count = 1;
            set.Entries[0] = FieldListEntry{6, 4, 100, 46105, 46125, 0};
            {
                // No store is called by name. The write-back happens when the list is destroyed,
                // so the inner scope must end before the block is examined.
                TFieldList list(kind, &set, global);
                ASSERT_EQ(list.Count(), 2);
                list.Entry(0).Width = 55;
            }
            EXPECT_EQ(set.Entries[0].Width, global ? 55 : 100) << kind << global;
            // The count grows to 2 only for the bound shopping list. For the sixth kind the added
            // entry is found in the block beyond its count, as the next line checks.
            EXPECT_EQ(set.Count, global && kind != FieldListSixth ? 2 : 1) << kind << global;
            EXPECT_EQ(set.Entries[1].FieldCode, global ? 13 : 0) << kind << global;
        }
    }
}

// First a full block is stored and read back, then a good block is given a damaged count, to show
// which counts are accepted from the profile.
TEST_F(FieldListTest, ProfileRoundTripAndDamagedCounts) {
    ListColumnSet stored = PartsListBlock();
    // The other entries have a UserField of 0, which a field never written could also read as. A
    // nonzero value on one entry makes the round trip of that member visible.
    stored.Entries[3].UserField = 7;
    StoreFieldListBlock(stored, FieldListViewerTitle);
    ListColumnSet read;
    LoadFieldListBlock(read, FieldListViewerTitle);
    ASSERT_EQ(read.Count, stored.Count);
    for (int i = 0; i < stored.Count; ++i) {
        const FieldListEntry &a = stored.Entries[size_t(i)], &b = read.Entries[size_t(i)];
        // Ties the six members into tuples of references, so one comparison covers the entry and a
        // difference in a single member fails it.
        EXPECT_EQ(std::tie(a.FieldCode, a.Position, a.Width, a.HeadingText, a.DescText, a.UserField),
                  std::tie(b.FieldCode, b.Position, b.Width, b.HeadingText, b.DescText, b.UserField));
    }
    EXPECT_EQ(FieldListSection(FieldListPartsList), "TCF\\FPLIVM");
    // The sixth kind has no section name of its own, unlike the parts list.
    EXPECT_EQ(FieldListSection(FieldListSixth), "");

    // -1 is the mark of a block never filled and survives reading as it is. The other values lie
    // outside 0 to 32 and are read as an empty block.
    for (int count : {-1, 33, -2, 100000}) {
        stored.Count = 3;
        StoreFieldListBlock(stored, FieldListPartsList);
        // A damaged count written by hand.
        ProfileWriteInt(QStringLiteral("TCF\\FPLIVM"), QStringLiteral("NBF"), count);
        LoadFieldListBlock(read, FieldListPartsList);
        EXPECT_EQ(read.Count, count == -1 ? -1 : 0) << count;
        // Three entries are still stored under the damaged count, and the block being read was
        // full before the first pass. Code 0 therefore shows that the entries are neither read nor
        // left over from earlier.
        EXPECT_EQ(read.Entries[0].FieldCode, 0) << count;
    }
}

// Dialog 323 on the default parts list.
class CustomizeDlgTest : public PrintTest {
protected:
    // Widgets cannot be created without an application object, so it is ensured before any test
    // body runs.
    void SetUp() override {
        PrintTest::SetUp();
        EnsureApp();
    }
    QListWidget *Shown(QWidget *d) { return FindControl<QListWidget>(d, TCustomizePartsListDlg::kShownId); }
    QListWidget *Available(QWidget *d) {
        return FindControl<QListWidget>(d, TCustomizePartsListDlg::kAvailableId);
    }
    // Takes the texts in row order, so comparisons also check the order of the items.
    static QStringList Texts(QListWidget *l) {
        QStringList t;
        for (int i = 0; i < l->count(); ++i)
            t << l->item(i)->text();
        return t;
    }
};

// Eight fields are shown in the block but only six are listed: codes 1 and 2 are kept out of the
// dialog. The shown items follow the column order, while the available ones are sorted by their
// text.
TEST_F(CustomizeDlgTest, OpensWithShownAndAvailableFields) {
    // The alias has to be set before the dialog is built, as its items take their text then. It
    // replaces "Internal No" in the available fields.
    SetFieldListInternalAlias(QStringLiteral("Hausnr"));
    ListColumnSet set = PartsListBlock();
    TFieldList list(FieldListViewerTitle, &set, false);
    TCustomizePartsListDlg dlg(list, nullptr);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Customize Title Bar");
    EXPECT_EQ(Texts(Shown(&dlg)), QStringList({"*Item Number", "Manufacturer Code", "Part Number", "*Remarks",
                                               "Quantity", "Description"}));
    EXPECT_EQ(Texts(Available(&dlg)), QStringList({"Cross Reference Flag", "Hausnr", "Manufacturer Part Type",
                                                   "Note", "Part Type", "Text"}));
    EXPECT_EQ(Shown(&dlg)->currentRow(), 0);
    EXPECT_EQ(Available(&dlg)->currentRow(), 0);
    // The alias is shared by the whole program, and the gesture cases below are written for
    // "Internal No", so it is put back.
    SetFieldListInternalAlias(QStringLiteral("Internal No"));
}

TEST_F(CustomizeDlgTest, QuantityMovedToTheTopKeepsTheTwoFlagsFirst) {
    ListColumnSet set = PartsListBlock();
    TFieldList list(FieldListPartsList, &set, false);
    TCustomizePartsListDlg dlg(list, nullptr);
    dlg.show();
    Shown(&dlg)->setCurrentRow(4); // Quantity
    // Four steps bring row 4 to row 0. The fifth has nowhere to go and must change nothing.
    for (int i = 0; i < 5; ++i)
        dlg.MoveUp();
    dlg.accept();
    EXPECT_EQ(dlg.result(), IDOK);
    // The dialog never lists codes 1 and 2, yet accepting keeps them at positions 0 and 1. The
    // dialog's own rows are numbered from 2, so row 0, Quantity, gets position 2.
    EXPECT_EQ(Codes(list), std::vector<int>({1, 2, 5, 3, 8, 6, 4, 7, 9, 10, 11, 12, 23, 29}));
    EXPECT_EQ(list.Entry(0).Position, 0);
    EXPECT_EQ(list.Entry(1).Position, 1);
    EXPECT_EQ(list.Entry(2).Position, 2);
    EXPECT_EQ(list.VisibleCount(), 8);
}

TEST_F(CustomizeDlgTest, AddRemoveAndTheFieldsThatStay) {
    ListColumnSet set = PartsListBlock();
    TFieldList list(FieldListPartsList, &set, false);
    TCustomizePartsListDlg dlg(list, nullptr);
    dlg.show();
    // Records the message boxes, so the refusal can be checked without anyone answering it. It has
    // to exist before the first Remove.
    MessageBoxRecorder boxes;

    Shown(&dlg)->setCurrentRow(0); // *Item Number
    dlg.Remove();
    ASSERT_EQ(boxes.texts(), QStringList({"This field can't be removed"}));
    // The mask keeps the icon bits of the box type and leaves out the bits that choose the
    // buttons.
    EXPECT_EQ(boxes.types().value(0) & 0xF0, MB_ICONWARNING);
    EXPECT_EQ(Shown(&dlg)->count(), 6);
    EXPECT_FALSE(dlg.Changed());

    Shown(&dlg)->setCurrentRow(5); // Description, the last
    dlg.Remove();
    EXPECT_EQ(Shown(&dlg)->currentRow(), 4) << "the selection moves to the last item";
    EXPECT_EQ(Available(&dlg)->currentItem()->text(), "Description");
    EXPECT_EQ(Available(&dlg)->row(Available(&dlg)->currentItem()), 1) << "alphabetical place";

    // A field is added behind the selected shown one: with row 1 selected it becomes row 2, and
    // the selection moves to it.
    Shown(&dlg)->setCurrentRow(1);
    Available(&dlg)->setCurrentRow(0); // Cross Reference Flag
    dlg.Add();
    EXPECT_EQ(Shown(&dlg)->item(2)->text(), "Cross Reference Flag");
    EXPECT_EQ(Shown(&dlg)->currentRow(), 2);
    EXPECT_EQ(Available(&dlg)->currentRow(), 0);
    dlg.accept();
    // Description (7) now leads the hidden entries, because it stood before them in the list and
    // sorting keeps the order of hidden ones. The visible count is still 8, one field having left
    // and one having come.
    EXPECT_EQ(Codes(list), std::vector<int>({1, 2, 3, 8, 12, 6, 4, 5, 7, 9, 10, 11, 23, 29}));
    EXPECT_EQ(list.VisibleCount(), 8);
    EXPECT_EQ(list.Entry(8).Position, -1) << "Description is hidden now";
}

TEST_F(CustomizeDlgTest, CancelLeavesTheListAndEditNeedsOpenLists) {
    ListColumnSet set = PartsListBlock();
    TFieldList list(FieldListPartsList, &set, false);
    TCustomizePartsListDlg dlg(list, nullptr);
    dlg.show();
    Shown(&dlg)->setCurrentRow(3);
    // Moves the item only in the dialog's widget. The list itself is written on accept, which is
    // why rejecting leaves its order untouched.
    dlg.MoveUp();
    dlg.reject();
    EXPECT_EQ(Codes(list), std::vector<int>({1, 2, 3, 8, 6, 4, 5, 7, 9, 10, 11, 12, 23, 29}));
    // Edit returns 0 without opening a dialog when the lists are not open, even if a block is
    // passed in, and also for a kind that does not exist.
    EXPECT_EQ(TFieldList::Edit(nullptr, FieldListPartsList), 0) << "no catalogue open";
    EXPECT_EQ(TFieldList::Edit(nullptr, FieldListShoppingList, &set), 0);
    EXPECT_EQ(TFieldList::Edit(nullptr, 99), 0);
}

TEST_F(CustomizeDlgTest, EditStoresTheGlobalListOrATemporaryOne) {
    // The open lists write into these blocks, so the array has to outlive them until
    // CloseFieldLists.
    std::array<ListColumnSet, FieldListKindCount> sets;
    sets[FieldListPartsList] = PartsListBlock();
    sets[FieldListShoppingList] = PartsListBlock();
    OpenFieldLists(sets);
    ASSERT_NE(FieldLists[FieldListSixth], nullptr);
    const auto moveQuantityUp = [this] {
        // Edit does not return until its dialog closes. The timer is therefore queued beforehand
        // and fires inside the dialog's own event loop, where the dialog is the active modal
        // widget.
        QTimer::singleShot(0, [this] {
            auto *dlg = qobject_cast<TCustomizePartsListDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            Shown(dlg)->setCurrentRow(4);
            dlg->MoveUp();
            dlg->accept();
        });
    };
    moveQuantityUp();
    EXPECT_EQ(TFieldList::Edit(nullptr, FieldListPartsList), 1);
    // Quantity moves from row 4 to row 3. With the two unlisted flags in front, that is index 5,
    // where code 4 stood before. The block is checked while the lists are still open, so the
    // change did not wait for closing.
    EXPECT_EQ(sets[FieldListPartsList].Entries[5].FieldCode, 5) << "stored at once";
    EXPECT_EQ(FieldLists[FieldListPartsList]->Entry(5).FieldCode, 5);

    ListColumnSet other = PartsListBlock();
    moveQuantityUp();
    // With a block of its own, Edit works on a temporary list: the result goes into that block,
    // and the open list of the same kind keeps code 4 at index 5.
    EXPECT_EQ(TFieldList::Edit(nullptr, FieldListShoppingList, &other), 1);
    EXPECT_EQ(other.Entries[5].FieldCode, 5);
    EXPECT_EQ(FieldLists[FieldListShoppingList]->Entry(5).FieldCode, 4) << "the global list is not touched";

    // Changes an entry of a list that has no columns. Closing must not carry the 99 over to the
    // block.
    FieldLists[FieldListHeaderFile]->Entry(0).Width = 99;
    CloseFieldLists();
    EXPECT_EQ(FieldLists[FieldListPartsList], nullptr);
    EXPECT_EQ(sets[FieldListHeaderFile].Entries[0].Width, 0) << "an empty block stays empty";
    EXPECT_EQ(sets[FieldListHeaderFile].Count, 0);
}

// The dialog's items are matched to entries by their name. With two fields named "Code" both items
// find the first entry, so its position is written twice and the second entry's not at all.
TEST_F(CustomizeDlgTest, TwoUserFieldsOfOneNameShareTheFirstEntry) {
    SetCatalogueFieldsOverride(UserFieldCatalogue({"Code", "Code"}));
    ListColumnSet set = PartsListBlock();
    set.Entries[size_t(set.Count++)] = FieldListEntry{13, 8, 48, 0, 0, 2};
    set.Entries[size_t(set.Count++)] = FieldListEntry{13, 20, 48, 1, 1, 3};
    TFieldList list(FieldListPartsList, &set, false);
    TCustomizePartsListDlg dlg(list, nullptr);
    dlg.show();
    ASSERT_EQ(Shown(&dlg)->findItems("Code", Qt::MatchExactly).size(), 2);
    Shown(&dlg)->setCurrentRow(1);
    // Up and then down restores the order, so the positions written on accept follow from the
    // order the dialog opened with.
    dlg.MoveUp();
    dlg.MoveDown();
    dlg.accept();
    // -1 would be a real position, meaning hidden, so -2 stands for an entry that was not found.
    int first = -2, second = -2;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Entry(i).FieldCode == 13)
            (list.Entry(i).HeadingText == 0 ? first : second) = list.Entry(i).Position;
    // The flags take 0 and 1 and the six standard fields 2 to 7. The two "Code" items give 8 and
    // then 9 to the same entry, and the later value stays.
    EXPECT_EQ(first, 9) << "both items found the first entry, which took the place of the later one";
    EXPECT_EQ(second, 20) << "the second entry keeps its column";
}

// Add and Remove (and Up and Down) act on the item the user selected, from their buttons and from a double
// click alike. The current row of a list stays on an item deselected with Ctrl+click: the buttons once
// moved that item, and Add put the new field after it instead of at the top.
enum class Gesture { AddButton, RemoveButton, UpButton, DownButton, AvailableDoubleClick, ShownDoubleClick };

// One gesture with its starting selection and its outcome. When nothing moves, the target list and
// row are not looked at.
struct GestureCase {
    const char *name;
    Gesture gesture;
    int shownRow, availableRow; // selected before; -1: the first item current, deselected
    const char *moved;          // the text that moves; empty when nothing does
    bool toShown;               // where it ends
    int at;                     // its row there (in "Available fields", alphabetical)
    bool refused;               // the "can't be removed" box
};

// Asks for the selection and not for the current row, since the two differ once an item has been
// deselected.
int SelectedRow(const QListWidget *list) {
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.constFirst());
}

// CustomizeDlgTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface, which does not add a second test base.
class CustomizeDlgGesture : public CustomizeDlgTest, public testing::WithParamInterface<GestureCase> {};

void Select(QListWidget *list, int row) {
    // A negative row makes row 1 current and then takes its selection away. A dialog that went by
    // the current row would add after it, at row 2, where the case expects row 0.
    list->setCurrentRow(row < 0 ? 1 : row);
    if (row < 0)
        list->setCurrentRow(1, QItemSelectionModel::Deselect); // Ctrl+click on the selected item
}

void DoubleClick(QListWidget *list, int row) {
    // Needs an existing row of a list already laid out on screen, so the dialog must be shown
    // first and the double-click cases must name real rows.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // A real double click arrives as press, release, double click, release. The first press also
    // selects the item, as it would for a user.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // The buttons still held are passed separately from the button that caused the event: on a
        // release nothing is held any more.
        QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // Item views receive their mouse events through the viewport. sendEvent delivers at once,
        // so the effects are complete when it returns.
        QApplication::sendEvent(list->viewport(), &event);
    }
}

TEST_P(CustomizeDlgGesture, ActsOnTheSelectedItem) {
    const GestureCase &c = GetParam();
    ListColumnSet set = PartsListBlock();
    TFieldList list(FieldListPartsList, &set, false);
    TCustomizePartsListDlg dlg(list, nullptr);
    dlg.show();
    MessageBoxRecorder boxes;
    Select(Shown(&dlg), c.shownRow);
    Select(Available(&dlg), c.availableRow);
    // Taken after the selection is set and before the gesture, as the state to compare with when
    // nothing may move.
    const QStringList shown = Texts(Shown(&dlg)), available = Texts(Available(&dlg));
    switch (c.gesture) {
    case Gesture::AddButton:
        // Clicking the real button tests its connection as well, which calling Add directly would
        // bypass.
        FindControl<QPushButton>(&dlg, TCustomizePartsListDlg::kAddId)->click();
        break;
    case Gesture::RemoveButton:
        FindControl<QPushButton>(&dlg, TCustomizePartsListDlg::kRemoveId)->click();
        break;
    case Gesture::UpButton:
        FindControl<QPushButton>(&dlg, TCustomizePartsListDlg::kUpId)->click();
        break;
    case Gesture::DownButton:
        FindControl<QPushButton>(&dlg, TCustomizePartsListDlg::kDownId)->click();
        break;
    case Gesture::AvailableDoubleClick:
        DoubleClick(Available(&dlg), c.availableRow);
        break;
    case Gesture::ShownDoubleClick:
        DoubleClick(Shown(&dlg), c.shownRow);
        break;
    }
    EXPECT_EQ(boxes.texts(), c.refused ? QStringList({"This field can't be removed"}) : QStringList());
    const QString moved = QString::fromLatin1(c.moved);
    if (moved.isEmpty()) {
        EXPECT_EQ(Texts(Shown(&dlg)), shown);
        EXPECT_EQ(Texts(Available(&dlg)), available);
        EXPECT_FALSE(dlg.Changed());
        return;
    }
    QListWidget *to = c.toShown ? Shown(&dlg) : Available(&dlg);
    QListWidget *from = c.toShown ? Available(&dlg) : Shown(&dlg);
    // Stops the test if the row does not exist, since item() would then return null and the next
    // line would dereference it.
    ASSERT_LT(c.at, to->count());
    EXPECT_EQ(to->item(c.at)->text(), moved) << Texts(to).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(SelectedRow(to), c.at) << "the field moved is selected where it went";
    EXPECT_TRUE(from->findItems(moved, Qt::MatchExactly).isEmpty());
    // Together with the two checks above, the unchanged total shows that the field moved without
    // being lost or copied.
    EXPECT_EQ(Shown(&dlg)->count() + Available(&dlg)->count(), shown.size() + available.size());
    EXPECT_TRUE(dlg.Changed());
}

// Shown: *Item Number, Manufacturer Code, Part Number, *Remarks, Quantity, Description.
// Available: Cross Reference Flag, Internal No, Manufacturer Part Type, Note, Part Type, Text.
INSTANTIATE_TEST_SUITE_P(
    Gestures, CustomizeDlgGesture,
    testing::Values(
        GestureCase{"AddAfterTheSelectedField", Gesture::AddButton, 1, 0, "Cross Reference Flag", true, 2,
                    false},
        GestureCase{"AddWithNoShownFieldSelectedGoesToTheTop", Gesture::AddButton, -1, 0,
                    "Cross Reference Flag", true, 0, false},
        GestureCase{"AddWithNothingSelectedMovesNothing", Gesture::AddButton, 1, -1, "", false, 0, false},
        GestureCase{"AddByDoubleClick", Gesture::AvailableDoubleClick, 4, 2, "Manufacturer Part Type", true,
                    5, false},
        GestureCase{"RemoveTheSelectedField", Gesture::RemoveButton, 5, 0, "Description", false, 1, false},
        GestureCase{"RemoveWithNothingSelectedMovesNothing", Gesture::RemoveButton, -1, 0, "", false, 0,
                    false},
        GestureCase{"RemoveByDoubleClick", Gesture::ShownDoubleClick, 2, 0, "Part Number", false, 4, false},
        GestureCase{"AStarredFieldStaysOnADoubleClick", Gesture::ShownDoubleClick, 3, 0, "", false, 0, true},
        GestureCase{"UpWithNothingSelectedMovesNothing", Gesture::UpButton, -1, 0, "", false, 0, false},
        GestureCase{"DownWithNothingSelectedMovesNothing", Gesture::DownButton, -1, 0, "", false, 0, false}),
    [](const testing::TestParamInfo<GestureCase> &info) { return std::string(info.param.name); });

} // namespace
