// The parts-list pane over a fake catalogue and a recording drawing view.
#include "platform/message_box.h"
#include "print/field_list.h"
#include "tests/viewer/part_list_host_double.h"
#include "tests/viewer/viewer_host_double.h"
#include "util/widgets/grid.h"
#include "viewer/part_list.h"
#include "viewer/part_list_view_link.h"
#include "viewer/viewer_host.h"

#include <QApplication>
#include <QHeaderView>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the parts-list pane with lines made up in memory and checks the cells, colours, menus and
// messages that come out. Lines go into FakeSource, the pane pulls them through ForEachLine, and
// what it tells the drawing view is recorded in FakeView. A test therefore prepares the fakes,
// fills, usually clears the record, and then acts. The field list that decides the columns is a
// global shared with the pane, so changing it needs a new InitGrid. Lines are known by keys such
// as "12|A|1" or "12||1".
TPartListRow Line(const QString &item, const QString &pos = {}, const QString &pos2 = {},
                  const QString &partNo = QStringLiteral("P1")) {
    TPartListRow r;
    r.ItemNo = item;
    r.PosNo = pos;
    r.Pos2 = pos2;
    r.LineKey = item;
    if (!pos.isEmpty())
        r.LineKey += QLatin1Char('|') + pos;
    if (!pos2.isEmpty())
        r.LineKey += (pos.isEmpty() ? QStringLiteral("||") : QStringLiteral("|")) + pos2;
    r.FactNo = QStringLiteral("BRVK");
    r.PartNo = partNo;
    r.Qty = QStringLiteral("1");
    r.Text = QStringLiteral("Bolt");
    // An empty part number makes the line one without a resolved part, which the availability
    // cases rely on.
    r.ShowsPart = r.PartResolved = !partNo.isEmpty();
    return r;
}

struct FakeSource : PartListSource {
    std::vector<TPartListRow> lines;
    QMap<QString, std::vector<PartListMember>> sets;      // by set key
    QMap<QString, std::vector<PartListRecommended>> recs; // by fact tab part
    QSet<QString> shop, xref;
    std::vector<PartListInterno> interno;
    QMap<QString, QString> globalRemarks, localRemarks;
    int variant = 0;
    bool recommendedOpen = false;
    // What ResolveRowPart returns. The tests use 0 for a row that must not open the relation list,
    // and 2 to see the value passed on to the hotspot menu.
    int resolveResult = 1;
    // Records each delete request, including one for a part that is not in the list.
    QStringList deleted;

    int SerialVariant() override { return variant; }
    bool Multilingual() override { return false; }
    bool HasInternoTable() override { return true; }
    bool RecommendedOpen() override { return recommendedOpen; }
    bool SetRemarkColumns() override { return false; }
    int DataLanguage() override { return 0; }
    void ForEachLine(const QString &, const std::function<bool(const TPartListRow &)> &each) override {
        for (const TPartListRow &r : lines)
            if (!each(r))
                break;
    }
    // The members' keys are rebuilt from the parent on each call, whatever key Line gave them, so
    // nesting shows in the key: "3" gives "3@01", and that gives "3@01@01". The stored set is left
    // unchanged because value() returns a copy.
    std::vector<PartListMember> SetMembers(const QString &parentKey, const QString &setKey) override {
        std::vector<PartListMember> out = sets.value(setKey);
        for (PartListMember &m : out)
            m.Row.LineKey = parentKey + QLatin1Char('@') + m.Row.ItemNo;
        return out;
    }
    std::vector<PartListRecommended> Recommended(const QString &f, const QString &p) override {
        return recs.value(f + QLatin1Char('\t') + p);
    }
    bool ShoppingListOpen() override { return true; }
    bool InShoppingList(const QString &f, const QString &p) override { return shop.contains(f + '\t' + p); }
    // The part is ignored: once a test adds internal numbers, every part has them.
    bool HasInterno(const QString &, const QString &) override { return !interno.empty(); }
    bool HasXref(const QString &f, const QString &p) override { return xref.contains(f + '\t' + p); }
    bool HasNote(const QString &, const QString &) override { return false; }
    QString SpecialField(const QString &, const QString &, int) override { return {}; }
    QString DictText(const QString &code, int) override { return code; }
    QString FormatPartNo(const QString &p, const QString &) override { return p; }
    bool DeleteFromShoppingList(const QString &f, const QString &p) override {
        deleted << f + '\t' + p;
        return shop.remove(f + '\t' + p);
    }
    // An unknown code gives an empty text, as value() does for a missing key; code 99 in the
    // remarks test depends on this.
    QString GlobalRemarkText(const QString &, const QString &code, int) override {
        return globalRemarks.value(code);
    }
    QString LocalRemarkText(const QString &, const QString &code, int) override {
        return localRemarks.value(code);
    }
    // Local remark codes are two characters long, to match the "07,99" used in the remarks test.
    int LocalRemarkKeyLength() override { return 2; }
    std::vector<PartListInterno> InternalNumbers(const QString &, const QString &) override {
        return interno;
    }
    // The part key is the same for any row, with a trailing tab, and is filled in even when the
    // result is 0. A test that passes therefore shows that the pane looked at the result and not
    // just at the key.
    int ResolveRowPart(const QString &, const QString &, QString &partKey) override {
        partKey = QStringLiteral("BRVK\tP1\t");
        return resolveResult;
    }
    bool PartHasText(const QString &) override { return true; }
};

struct Sent {
    unsigned Msg;
    int WParam;
    QString Key;
    // Lets EXPECT_EQ compare whole lists of messages, so a test also fails on an extra message or
    // a wrong order.
    bool operator==(const Sent &) const = default;
};

struct FakeView : PartListViewLink {
    bool assembly = true;
    int forced = 0, drawings = 1, chosenInternal = 0, notes = 0;
    bool locked = false, force = false, searchDone = true;
    QString listPart, currentPart = QStringLiteral("CUR"), notesPart;
    QList<Sent> sent;
    QList<int> commands;
    QList<QPair<int, int>> hotspotMenus;
    QStringList rowsChosen;

    bool CurrentIsAssembly() const override { return assembly; }
    QString CurrentItemKey() const override { return QStringLiteral("BRVK\tA100\t"); }
    // The last value is kept in force, so a test can preset the opposite and see whether the pane
    // wrote it.
    void SetForceItemSync(bool on) override {
        forced += on;
        force = on;
    }
    int DrawingCount() const override { return drawings; }
    bool ShopListLocked() const override { return locked; }
    QString SelectedPartKey() const override { return QStringLiteral("BRVK\tP1\t"); }
    QString ListPartKey() const override { return listPart; }
    void SetListPartKey(const QString &key, const QString &) override { listPart = key; }
    QString CurrentPartKey() const override { return currentPart; }
    void SetCurrentPartKey(const QString &key) override { currentPart = key; }
    // Recorded in the same form as the message that a click on the shopping-list flag sends, with
    // 3 as its number, so both ways of adding a part are checked alike. The internal number is
    // kept separately and counts from 1.
    void AddRowWithInternalNo(const QString &key, int n) override {
        chosenInternal = n;
        sent.append({UM_SYNCITEM, 3, key});
    }
    bool AutoSearchDone() const override { return searchDone; }
    // The first letter is matched with the type of an internal number and the rest is the name
    // shown: type S gives "IN0 Supplier", while type X finds no name and shows the number alone.
    QStringList MoreInternalNames() const override { return {QStringLiteral("SSupplier")}; }
    bool ResolveRowKey(const QString &) override { return true; }
    void CurrentRowChanged(const QString &key) override { rowsChosen << key; }
    void ShowHotspotMenu(const QPoint &, int mode, int kind) override {
        hotspotMenus << QPair<int, int>(mode, kind);
    }
    // The current part is copied at the moment of the call, because the pane puts the previous one
    // back afterwards.
    void RunNotes() override {
        ++notes;
        notesPart = currentPart;
    }
    void OpenPartText(const QString &) override {}
    void SendViewMessage(unsigned msg, int wParam, const QString &key) override {
        sent.append({msg, wParam, key});
    }
    void PostViewCommand(int id) override { commands << id; }
};

// Parts-list columns in this order (codes); entry i is grid column i + 3.
ListColumnSet Columns(const QList<int> &codes) {
    ListColumnSet set;
    set.Count = int(codes.size());
    for (int i = 0; i < codes.size(); ++i) {
        FieldListEntry &e = set.Entries[size_t(i)];
        e.FieldCode = codes[i];
        e.Position = i;
        // Each column gets a different width, so that mixed-up columns would show: the first is 40
        // wide, the third 42.
        e.Width = 40 + i;
        e.HeadingText = 45000 + codes[i];
    }
    return set;
}

// The order matters, since Cell and several tests turn an index here into a grid column by adding
// 3. Code 2 is at index 1, so it is column 4; code 29 is at index 10, so it is column 13. Tests
// with literal columns 3, 4 and 5 rely on the same order.
const QList<int> AllCodes = {1, 2, 3, 4, 5, 6, 7, 11, 12, 23, 29};

class PartListPane : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the field list and the pane exist and removed in TearDown, so the variable
        // names a file in this test's own temporary directory for as long as the test runs.
        qputenv("PELMORA_PROFILE", dir.filePath("profile.ini").toLocal8Bit());
        // The lambda reads sync each time it is asked, so a test can switch synchronising on or
        // off after the pane has been built. Any other option is 0.
        viewerHost.host.option = [this](const char *name) { return QByteArray(name) == "SY" ? sync : 0; };
        SetColumns(AllCodes);
        pane = std::make_unique<TViewPartList>();
        auto owned = std::make_unique<FakeSource>();
        // The pane takes ownership below; this plain pointer only lets tests change the fake, and
        // is valid as long as the pane exists.
        source = owned.get();
        pane->SetSource(std::move(owned));
        // The view must be linked before InitGrid, which already asks it whether the automatic
        // search is done.
        pane->SetViewLink(&view);
        pane->resize(600, 400);
        pane->InitGrid();
    }
    void TearDown() override {
        // The pane is destroyed while the field list it was built from still exists; the list is
        // deleted after that.
        pane.reset();
        delete FieldLists[FieldListPartsList];
        // Cleared because SetColumns deletes whatever the pointer holds; deleting null does
        // nothing, deleting the old list twice would be an error.
        FieldLists[FieldListPartsList] = nullptr;
        qunsetenv("PELMORA_PROFILE");
    }
    void SetColumns(const QList<int> &codes) {
        // The columns are kept in a member because the field list is given their address, and a
        // local would be gone when this function returns.
        set = Columns(codes);
        delete FieldLists[FieldListPartsList];
        FieldLists[FieldListPartsList] = new TFieldList(FieldListPartsList, &set, false);
    }
    QString Cell(int code, int row) const {
        return pane->GetGrid()->GetData(AllCodes.indexOf(code) + 3, row);
    }
    // The model counts from 0 while the grid counts from 1, so index (row - 1, 4) is grid column 5
    // of that row.
    QColor Back(int row) const {
        return pane->GetGrid()
            ->Model()
            ->data(pane->GetGrid()->Model()->index(row - 1, 4), Qt::BackgroundRole)
            .value<QColor>();
    }
    QColor Fore(int row) const {
        return pane->GetGrid()
            ->Model()
            ->data(pane->GetGrid()->Model()->index(row - 1, 4), Qt::ForegroundRole)
            .value<QColor>();
    }
    void Fill(std::vector<TPartListRow> lines) {
        source->lines = std::move(lines);
        // Cleared just before the fill, so that the record afterwards holds what this fill sent
        // and nothing earlier.
        view.sent.clear();
        pane->FillPartList();
    }

    QTemporaryDir dir;
    ViewerHostDouble viewerHost;
    int sync = 1;
    ListColumnSet set;
    FakeView view;
    FakeSource *source = nullptr;
    std::unique_ptr<TViewPartList> pane;
    PartListHostDouble host;
    // These two references are short names for members of host and must stay declared after it.
    std::function<void(QMenu &)> &onMenu = host.onMenu;
    QStringList &lastMenu = host.lastMenu;
};

TEST_F(PartListPane, NotAnAssemblyLeavesTheGridEmptyAndSendsNothing) {
    view.assembly = false;
    Fill({Line("1")});
    EXPECT_EQ(pane->RowCount, 0);
    EXPECT_EQ(pane->CurrentRow, 0);
    EXPECT_TRUE(view.sent.isEmpty());
}

TEST_F(PartListPane, FillHighlightsRowOneAndSendsItWhenSyncIsOn) {
    Fill({Line("12", "A", "1"), Line("13")});
    EXPECT_EQ(pane->RowCount, 2);
    EXPECT_EQ(pane->CurrentRow, 1);
    EXPECT_EQ(Back(1), QColor(0x00, 0x00, 0x7f));
    // The message carries item and position without the second position: the line's own key is
    // "12|A|1", but "12|A" is sent.
    EXPECT_EQ(view.sent, (QList<Sent>{{UM_SYNCITEM, 0, "12|A"}}));
    sync = 0;
    Fill({Line("12"), Line("13")});
    EXPECT_TRUE(view.sent.isEmpty());
}

// The row sent after a fill asks the view to change pages only when there is one page: a page the
// user chose on arrival stays.
TEST_F(PartListPane, FillKeepsAChosenPage) {
    for (const int drawings : {0, 1, 2, 3}) {
        view.drawings = drawings;
        // Preset to the opposite of the expected value, so the check proves that the fill wrote
        // it. With 2 drawings it starts true and must end false; with 1 it starts false and must
        // end true.
        view.force = !(drawings <= 1);
        Fill({Line("12", "A"), Line("13")});
        EXPECT_EQ(view.force, drawings <= 1) << drawings << " drawings";
        EXPECT_EQ(view.sent, (QList<Sent>{{UM_SYNCITEM, 0, "12|A"}})) << drawings << " drawings";
    }
}

// Only neighbouring rows with the same item and position form a group. The three 1-A rows share
// character 2, the first tag given out; the single 1-B row and item 2 get none; the closing pair
// of 1-B rows gets 3.
TEST_F(PartListPane, RepeatedItemAndPositionShareAGroupTag) {
    Fill({Line("1", "A"), Line("1", "A"), Line("1", "A"), Line("1", "B"), Line("2"), Line("1", "B"),
          Line("1", "B")});
    auto tag = [this](int row) { return pane->GetGrid()->GetData(2, row); };
    EXPECT_EQ(tag(1), QString(QChar(2)));
    EXPECT_EQ(tag(2), tag(1));
    EXPECT_EQ(tag(3), tag(1));
    EXPECT_EQ(tag(4), QString());
    EXPECT_EQ(tag(5), QString());
    // The same item and position after an interruption start a new group with a new tag.
    EXPECT_EQ(tag(6), QString(QChar(3)));
    EXPECT_EQ(tag(7), tag(6));
}

TEST_F(PartListPane, GroupTagsWrapAfter255) {
    std::vector<TPartListRow> lines;
    for (int g = 1; g <= 256; ++g)
        for (int k = 0; k < 2; ++k)
            lines.push_back(Line(QString::number(g)));
    Fill(lines);
    // Group g has rows 2g-1 and 2g and would get tag g+1. Group 254, at row 507, gets 255, the
    // highest; group 255, at row 509, starts again at 1 and not at 0, which would be a null
    // character; group 256 ends at row 512 with 2.
    EXPECT_EQ(pane->GetGrid()->GetData(2, 2 * 254 - 1), QString(QChar(255)));
    EXPECT_EQ(pane->GetGrid()->GetData(2, 2 * 255 - 1), QString(QChar(1)));
    EXPECT_EQ(pane->GetGrid()->GetData(2, 2 * 256), QString(QChar(2)));
}

TEST_F(PartListPane, StyleCodesGiveFontColourAndHeight) {
    std::array<PartListStyle, PartListStyleCount> styles;
    for (int s = 0; s < PartListStyleCount; ++s) {
        styles[size_t(s)].Colour = QColor(10 * (s + 1), 0, 0);
        // One style is made taller than the rest to show that the row height follows the style.
        // The expected heights are the pixel size plus 6: 24 gives 30 and 11 gives 17.
        styles[size_t(s)].Height = s == 3 ? -24 : -11;
        styles[size_t(s)].Font.setPixelSize(-styles[size_t(s)].Height);
    }
    host.styles = styles;
    // SetUp has already run InitGrid, so it is run again to make the pane take up the styles just
    // given to the host.
    pane->InitGrid();
    const QStringList codes = {"1", "2", "3", "4", "5", "6", "9", ""};
    std::vector<TPartListRow> lines;
    for (int i = 0; i < codes.size(); ++i) {
        lines.push_back(Line(QString::number(i + 1)));
        lines.back().Dammy = codes[i];
    }
    sync = 0;
    Fill(lines);
    // The highlight would cover row 1's own colours, so it is taken off before the rows are
    // compared.
    pane->SetRowHighlight(false, 1);
    for (int i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(codes[i].toStdString());
        const int row = i + 1;
        // Codes 1 to 6 select a style and are stored as they are, with the style itself at index
        // code - 1. Both "9" and an empty code give 0, which means black text and the plain
        // 11-pixel font.
        const unsigned want = i < 6 ? unsigned(i + 1) : 0;
        EXPECT_EQ(pane->RowStyles[size_t(row)], want);
        EXPECT_EQ(pane->RowTextColour(row), want ? styles[want - 1].Colour : QColor(Qt::black));
        EXPECT_EQ(pane->CellFont(5, row).pixelSize(), want ? styles[want - 1].Font.pixelSize() : 11);
    }
    EXPECT_EQ(pane->GetGrid()->GetRowHeightInPixels(4), 30);
    EXPECT_EQ(pane->GetGrid()->GetRowHeightInPixels(7), 17);
}

struct AvailabilityCase {
    const char *grem;
    bool hidePartNo, hasPart;
    const char *shown;
};

class PartListAvailability : public PartListPane, public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(PartListAvailability, PartNumberColumn) {
    const AvailabilityCase &c = GetParam();
    TPartListRow r = Line("1", {}, {}, c.hasPart ? QStringLiteral("P1") : QString());
    r.GlobalRemark = QString::fromLatin1(c.grem);
    r.HidePartNo = c.hidePartNo;
    // The line goes through a whole fill, so the check covers the text that reaches the cell and
    // not just a helper's result.
    Fill({r});
    EXPECT_EQ(Cell(6, 1), QString::fromLatin1(c.shown));
}

// The place of the letter counts: "VX" replaces the part number with a text, while "XV" leaves P1
// visible. Hiding the number wins over "V" and leaves the cell empty. Remark "3" still shows its
// text when the line has no part, whereas no remark and no part give an empty cell.
INSTANTIATE_TEST_SUITE_P(Remarks, PartListAvailability,
                         ::testing::Values(AvailabilityCase{"P", false, true, "Call Order Desk"},
                                           AvailabilityCase{"VX", false, true, "Refer to Orsek"},
                                           AvailabilityCase{"1", false, true, "N.S.S."},
                                           AvailabilityCase{"2", false, true, "N.S.P."},
                                           AvailabilityCase{"3", false, false, "N.S.A."},
                                           AvailabilityCase{"4", false, true, "N.P.N."},
                                           AvailabilityCase{"XV", false, true, "P1"},
                                           AvailabilityCase{"V", true, true, ""},
                                           AvailabilityCase{"", false, false, ""}));

struct ItemCase {
    int variant;
    const char *item, *pos, *pos2, *partNo;
    bool hideRef;
    const char *shown;
};

class PartListItemNumber : public PartListPane, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(PartListItemNumber, ItemColumn) {
    const ItemCase &c = GetParam();
    // The variant is set before the fill, because the item text is made while the rows are being
    // filled.
    source->variant = c.variant;
    TPartListRow r = Line(c.item, c.pos, c.pos2, c.partNo);
    r.HideRef = c.hideRef;
    Fill({r});
    EXPECT_EQ(Cell(3, 1), QString::fromLatin1(c.shown));
}

// With variant 0, item "0" and a hidden reference both give an empty cell. With variant 5, item
// "0" takes its text from the position: "5" gives "A5", none gives an empty cell, and "0" gives
// "0-0". With variant 6, a leading Z or a hidden reference shows "NS", but a missing part number
// leaves the item as it is.
INSTANTIATE_TEST_SUITE_P(Variants, PartListItemNumber,
                         ::testing::Values(ItemCase{0, "12", "A", "", "P", false, "12-A"},
                                           ItemCase{0, "0", "", "", "P", false, ""},
                                           ItemCase{0, "12", "", "", "P", true, ""},
                                           ItemCase{5, "0", "5", "", "P", false, "A5"},
                                           ItemCase{5, "0", "", "", "P", false, ""},
                                           ItemCase{5, "0", "0", "", "P", false, "0-0"},
                                           ItemCase{6, "Z12", "", "", "P", false, "NS"},
                                           ItemCase{6, "12", "", "", "", false, "12"},
                                           ItemCase{6, "12", "", "", "P", true, "NS"}));

TEST_F(PartListPane, SetMembersShowToFiveLevelsIndented) {
    // A set that holds itself: only the depth limit ends it.
    TPartListRow set = Line("3");
    set.ExpandSetMembers = 1;
    PartListMember m;
    m.Row = Line("01", {}, {}, "P1");
    m.IsSet = true;
    // The member has part P1 and is itself a set, so looking up its members finds this same entry
    // again at every level.
    source->sets[QStringLiteral("BRVK\tP1")] = {m};
    Fill({set, Line("4")});
    // One row for the set, five for the nested members and one for item 4. Row r between 2 and 6
    // is at level r - 1, with that many "@01" parts in its key and that many underscores in front
    // of its item; the description in row 3 is indented by two in the same way.
    ASSERT_EQ(pane->RowCount, 7);
    EXPECT_EQ(pane->GetGrid()->GetData(1, 2), QStringLiteral("3@01"));
    EXPECT_EQ(pane->GetGrid()->GetData(1, 6), QStringLiteral("3@01@01@01@01@01"));
    EXPECT_EQ(Cell(3, 2), QStringLiteral("_01"));
    EXPECT_EQ(Cell(3, 6), QStringLiteral("_____01"));
    EXPECT_EQ(Cell(7, 3), QStringLiteral("__Bolt"));
    EXPECT_EQ(pane->GetGrid()->GetData(1, 7), QStringLiteral("4"));
}

TEST_F(PartListPane, RecommendedPartsAreBoldGreenWithTheirRows) {
    source->variant = 5;
    source->recommendedOpen = true;
    TPartListRow set = Line("3");
    set.ExpandSetMembers = 1;
    PartListMember m;
    m.Row = Line("01", {}, {}, "M1");
    source->sets[QStringLiteral("BRVK\tP1")] = {m};
    // The entry belongs to the member's part M1, not to the set's part P1. So row 1 stays black,
    // row 2 turns green, and row 3 is the recommended part, one level below the member and
    // indented by two.
    source->recs[QStringLiteral("BRVK\tM1")] = {{"1", "2", "HOLM", "R9", true, "Seal", "kit"}};
    sync = 0;
    Fill({set});
    ASSERT_EQ(pane->RowCount, 3);
    EXPECT_EQ(pane->RowTextColour(1), QColor(Qt::black));
    EXPECT_EQ(pane->RowTextColour(2), QColor(0, 0x80, 0));
    EXPECT_TRUE(pane->CellFont(5, 2).bold());
    EXPECT_EQ(Cell(3, 3), QStringLiteral("__1"));
    EXPECT_EQ(Cell(6, 3), QStringLiteral("R9"));
    EXPECT_EQ(Cell(7, 3), QStringLiteral("__Seal kit"));
    // Selected: dark green; left again: green text on its shade.
    pane->SetRowHighlight(true, 2);
    EXPECT_EQ(Back(2), QColor(0, 0x66, 0));
    pane->SetRowHighlight(false, 2);
    EXPECT_EQ(Back(2), QColor(0xe1, 0xe1, 0xe1));
    EXPECT_EQ(Fore(2), QColor(0, 0x80, 0));
}

TEST_F(PartListPane, ColumnMapFollowsTheFieldList) {
    source->shop << QStringLiteral("BRVK\tP1");
    Fill({Line("1")});
    EXPECT_EQ(pane->ColumnOfCode(2), 4);
    EXPECT_EQ(pane->GetGrid()->GetData(4, 1), QStringLiteral("1"));
    EXPECT_EQ(pane->GetGrid()->GetData(4, 0), QStringLiteral("Shopping List"));
    // Replacing the field list does not change the grid by itself: InitGrid has to rebuild the
    // columns and the code map, and the rows must then be filled again.
    SetColumns({3, 6, 2});
    pane->InitGrid();
    Fill({Line("1")});
    EXPECT_EQ(pane->ColumnOfCode(2), 5);
    EXPECT_EQ(pane->ColumnOfCode(6), 4);
    // A code that is not in the field list gives -1, so callers have to test for it before using
    // the result as a column.
    EXPECT_EQ(pane->ColumnOfCode(1), -1);
    EXPECT_EQ(pane->GetGrid()->GetData(5, 0), QStringLiteral("Shopping List"));
    SetColumns({3, 6});
    pane->InitGrid();
    Fill({Line("1")});
    EXPECT_EQ(pane->ColumnOfCode(2), -1);
    pane->RefreshListMarks(false);
    // Two fixed columns, for the line key and the group tag, come before the two chosen ones.
    // Refreshing the marks without a shopping-list column must not add one.
    EXPECT_EQ(pane->GetGrid()->GetMaxCols(), 4);
}

TEST_F(PartListPane, HighlightMovesWithTheCellAndRestoresShading) {
    TPartListRow styled = Line("2");
    styled.Dammy = QStringLiteral("2");
    Fill({Line("1", "A"), Line("1", "A"), styled, Line("4")});
    EXPECT_EQ(Back(1), QColor(0, 0, 0x7f));
    EXPECT_EQ(Fore(1), QColor(Qt::white));
    // Row 2 is not selected but shares item and position with the selected row 1, so it gets the
    // group's own colour. Once the selection leaves the group, it returns to the grey shade.
    EXPECT_EQ(Back(2), QColor(0, 0xff, 0xff));
    view.sent.clear();
    // The arguments are the old column and row, then the new column and row.
    pane->OnLeaveCell(3, 1, 3, 3);
    EXPECT_EQ(pane->CurrentRow, 3);
    EXPECT_EQ(Back(1), QColor(Qt::white));
    EXPECT_EQ(Back(2), QColor(0xe1, 0xe1, 0xe1));
    EXPECT_EQ(Back(3), QColor(0, 0, 0x7f));
    EXPECT_EQ(view.sent, (QList<Sent>{{UM_SYNCITEM, 0, "2"}}));
    pane->OnLeaveCell(3, 3, 3, 4);
    EXPECT_EQ(Back(3), QColor(Qt::white));
    // Style code 2 is at index 1, so the row gets its style's text colour back when the highlight
    // moves on.
    EXPECT_EQ(Fore(3), pane->Styles[1].Colour);
    // The view hears of each new row, synchronised or not (its detail screen follows), not of a move
    // within the row.
    sync = 0;
    pane->OnLeaveCell(3, 4, 5, 4);
    pane->OnLeaveCell(5, 4, 3, 1);
    // The fill's own selection of row 1 is not reported, since the list begins with "2". The move
    // from column 3 to 5 in row 4 adds nothing.
    EXPECT_EQ(view.rowsChosen, (QStringList{"2", "4", "1|A"}));
}

TEST_F(PartListPane, SyncFromTheDrawingEndsAtThePane) {
    Fill({Line("12", "A", "1"), Line("12", {}, "1"), Line("13")});
    view.sent.clear();
    // The whole key has to match: "12||1" is the line without a position, in row 2, and not
    // "12|A|1" in row 1.
    pane->SelectItemByKey(QStringLiteral("12||1"));
    EXPECT_EQ(pane->CurrentRow, 2);
    EXPECT_EQ(view.sent, (QList<Sent>{{UM_SYNCITEM, 0, "12"}}));
    // The view answers with the same key: nothing more.
    pane->SelectItemByKey(QStringLiteral("12||1"));
    pane->SelectItemByKey(QStringLiteral("99"));
    // "12|A" is only the beginning of row 1's key, so it selects nothing, just like the unknown
    // "99".
    pane->SelectItemByKey(QStringLiteral("12|A"));
    EXPECT_EQ(view.sent.size(), 1);
    EXPECT_EQ(pane->CurrentRow, 2);
    int col = 0, row = 0;
    pane->GetGrid()->GetActiveCell(&col, &row);
    EXPECT_EQ(row, 2);
    // Delivered as a message, too.
    AppMessageEvent event(UM_SYNCITEM, 0, 0, QStringLiteral("12|A|1"));
    pane->OnAppMessage(event);
    EXPECT_EQ(pane->CurrentRow, 1);
    EXPECT_EQ(view.sent.last(), (Sent{UM_SYNCITEM, 0, "12|A"}));
}

TEST_F(PartListPane, ShoppingListFlagAddsOrAsksBeforeDeleting) {
    Fill({Line("1")});
    const int flag = pane->ColumnOfCode(2);
    view.sent.clear();
    pane->OnClickCell(flag, 1);
    // A part that is not yet in the list is added without a question, by a message with number 3.
    EXPECT_EQ(view.sent, (QList<Sent>{{UM_SYNCITEM, 3, "1"}}));

    source->shop << QStringLiteral("BRVK\tP1");
    // The flag cell has to be read again from the source: "1" means in the list and "2" means not,
    // and the click below is meant for a part shown as listed.
    pane->RefreshListMarks(false);
    view.sent.clear();
    MessageBoxRecorder boxes;
    // The answers are used in order: the first click is refused, and neither the list nor the flag
    // may change; the second is confirmed.
    boxes.setAnswers({IDNO, IDYES});
    pane->OnClickCell(flag, 1);
    EXPECT_EQ(boxes.texts(), QStringList{"Delete part from the list ?"});
    EXPECT_EQ(boxes.captions(), QStringList{"Warning"});
    EXPECT_TRUE(source->deleted.isEmpty());
    EXPECT_EQ(pane->GetGrid()->GetData(flag, 1), QStringLiteral("1"));
    pane->OnClickCell(flag, 1);
    EXPECT_EQ(source->deleted, QStringList{"BRVK\tP1"});
    EXPECT_EQ(pane->GetGrid()->GetData(flag, 1), QStringLiteral("2"));
    EXPECT_TRUE(view.sent.isEmpty());

    source->shop << QStringLiteral("BRVK\tP1");
    view.locked = true;
    boxes.clear();
    pane->OnClickCell(flag, 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(PartListPane, ClicksOnOtherColumnsShowThePart) {
    TPartListRow sub = Line("1");
    sub.IsAssembly = 1;
    TPartListRow ref = Line("2");
    ref.HasRefColumns = 1;
    ref.AssyRef = QStringLiteral("A7");
    Fill({sub, ref, Line("3")});
    view.sent.clear();
    pane->OnClickCell(3, 1);
    pane->OnClickCell(3, 2);
    pane->OnClickCell(3, 3);
    pane->OnClickCell(5, 3);
    // There are four clicks but three messages. The number sent depends on the line: 4 for an
    // assembly, 5 for a line with a reference and 3 for a plain one. The plain line is clicked in
    // two columns, and just one of them sends.
    EXPECT_EQ(view.sent, (QList<Sent>{{UM_SHOWPART, 4, "1"}, {UM_SHOWPART, 5, "2"}, {UM_SHOWPART, 3, "3"}}));
}

TEST_F(PartListPane, HeaderMenuShowsTheDescriptionWithoutStar) {
    pane->OnRightClickCell(4, 0);
    EXPECT_EQ(lastMenu, QStringList{"Shopping List Flag"});
    // A right click on the heading itself reaches the same menu.
    lastMenu.clear();
    Fill({Line("1")});
    QHeaderView *header = pane->GetGrid()->horizontalHeader();
    // Header sections count from 0, so section 3 is grid column 4, the one used above. The point
    // lies 3 pixels inside it, and the event goes to the viewport because that is where a header
    // view receives its mouse events.
    const QPointF at(header->sectionViewportPosition(3) + 3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    EXPECT_EQ(lastMenu, QStringList{"Shopping List Flag"});
}

TEST_F(PartListPane, RemarksMenuSplitsLongLocalRemarks) {
    // The text has 250 characters, which the menu must split into pieces of 100, 100 and 50. The
    // first piece carries the code and the others are indented by four spaces.
    const QString text = QString(100, 'a') + QString(100, 'b') + QString(50, 'c');
    source->globalRemarks[QStringLiteral("G")] = QStringLiteral("Global");
    source->localRemarks[QStringLiteral("07")] = text;
    TPartListRow r = Line("1");
    r.GlobalRemark = QStringLiteral("G");
    r.LocalRemark = QStringLiteral("07,99");
    Fill({r, Line("2")});
    EXPECT_TRUE(pane->ShowRemarksMenu(QStringLiteral("1")));
    // Code 99 has no text and so adds no entry, and the separator stands between the global and
    // the local remark.
    EXPECT_EQ(lastMenu, (QStringList{"G) Global ", "-", "07) " + QString(100, 'a') + " ",
                                     "    " + QString(100, 'b'), "    " + QString(50, 'c')}));
    lastMenu.clear();
    EXPECT_FALSE(pane->ShowRemarksMenu(QStringLiteral("2")));
    EXPECT_TRUE(lastMenu.isEmpty());
}

TEST_F(PartListPane, EveryInternalNumberOfTheMenuCanBeAdded) {
    for (int i = 0; i < 30; ++i)
        source->interno.push_back(
            {i == 0 ? QStringLiteral("S") : QStringLiteral("X"), QStringLiteral("IN%1").arg(i)});
    Fill({Line("1")});
    view.sent.clear();
    QString addText;
    onMenu = [&](QMenu &menu) {
        // value(29) gives null when there are fewer than 30 entries, so a short menu fails the
        // checks below instead of reading past the end.
        QMenu *sub = menu.actions().value(29) ? menu.actions()[29]->menu() : nullptr;
        if (sub && !sub->actions().isEmpty()) {
            addText = sub->actions()[0]->text();
            sub->actions()[0]->trigger();
        }
    };
    pane->ShowInternalNumbersMenu(1);
    ASSERT_EQ(lastMenu.size(), 30);
    EXPECT_EQ(lastMenu[0], QStringLiteral("IN0 Supplier"));
    EXPECT_EQ(lastMenu[29], QStringLiteral("IN29"));
    EXPECT_EQ(addText, QStringLiteral("Add to Shopping List"));
    // The last of the 30 entries is triggered, and its number arrives counted from 1, although its
    // text is IN29.
    EXPECT_EQ(view.chosenInternal, 30);
    EXPECT_EQ(view.sent, (QList<Sent>{{UM_SYNCITEM, 3, "1"}}));
    pane->OnAddInternalNumber(20030);
    EXPECT_EQ(view.chosenInternal, 30);
}

TEST_F(PartListPane, NoteFlagRunsNotesForTheRowsPart) {
    Fill({Line("1")});
    const int note = AllCodes.indexOf(29) + 3;
    // The fake reports no notes, so the flag is written straight into the cell that the right
    // click reads.
    pane->GetGrid()->SetData(note, 1, QStringLiteral("N"));
    pane->OnRightClickCell(note, 1);
    EXPECT_EQ(view.notes, 1);
    EXPECT_EQ(view.notesPart, QStringLiteral("BRVK\tP1\t"));
    // The row's part is made the current one only while the notes run, and the earlier current
    // part must be back afterwards.
    EXPECT_EQ(view.currentPart, QStringLiteral("CUR"));
}

TEST_F(PartListPane, RowMenuSelectsTheRowAndOpensTheHotspotMenu) {
    Fill({Line("1"), Line("2")});
    view.sent.clear();
    source->resolveResult = 2;
    pane->OnRowMenuRequest(3, 2);
    EXPECT_EQ(pane->CurrentRow, 2);
    EXPECT_EQ(pane->ClickedRowKey, QStringLiteral("2"));
    EXPECT_EQ(view.listPart, QStringLiteral("BRVK\tP1\t"));
    // The second number is the result of resolving the row's part, set to 2 above; the part key
    // found with it goes to the view as the list part.
    EXPECT_EQ(view.hotspotMenus, (QList<QPair<int, int>>{{1, 2}}));
    EXPECT_EQ(view.sent, (QList<Sent>{{UM_SYNCITEM, 0, "2"}}));
    // The part-number column asks for the same menu; with several drawings the row is sent again.
    view.drawings = 2;
    view.sent.clear();
    pane->OnRightClickCell(AllCodes.indexOf(6) + 3, 2);
    EXPECT_EQ(view.hotspotMenus.size(), 2);
    // Row 2 is already selected, so this message does not come from a change of row.
    EXPECT_EQ(view.sent, (QList<Sent>{{UM_SYNCITEM, 0, "2"}}));
}

TEST_F(PartListPane, CrossReferenceFlagOpensTheRelationList) {
    const QList<QPair<int, QString>> &opened = host.relationLists;
    source->xref << QStringLiteral("BRVK\tP1");
    Fill({Line("1")});
    const int xref = pane->ColumnOfCode(12);
    ASSERT_EQ(pane->GetGrid()->GetData(xref, 1), QStringLiteral("X"));
    source->resolveResult = 0;
    pane->OnRightClickCell(xref, 1);
    // A result of 0 stops the relation list even though the fake also filled in a part key.
    EXPECT_TRUE(opened.isEmpty());
    source->resolveResult = 1;
    pane->OnRightClickCell(xref, 1);
    EXPECT_EQ(opened, (QList<QPair<int, QString>>{{9, "BRVK\tP1\t"}}));
}

TEST_F(PartListPane, ColumnWidthsSurviveARestart) {
    std::array<ListColumnSet, FieldListKindCount> sets{};
    sets[FieldListPartsList] = Columns({3, 6, 7});
    // SetUp's list is removed first, so that OpenFieldLists starts from an empty place and builds
    // the list on the sets of this test.
    delete FieldLists[FieldListPartsList];
    FieldLists[FieldListPartsList] = nullptr;
    OpenFieldLists(sets);
    pane->InitGrid();
    pane->GetGrid()->horizontalHeader()->resizeSection(4, 123); // grid column 5: Description
    // The closing must come before the storing: the block is written from sets, so the changed
    // width has to be there by then.
    CloseFieldLists();
    StoreFieldListBlock(sets[FieldListPartsList], FieldListPartsList);

    // A fresh array, filled from the stored block alone, plays the part of the next start, so the
    // 123 cannot come from memory left over from the first pane.
    std::array<ListColumnSet, FieldListKindCount> next{};
    LoadFieldListBlock(next[FieldListPartsList], FieldListPartsList);
    OpenFieldLists(next);
    TViewPartList again;
    again.InitGrid();
    EXPECT_EQ(again.GetGrid()->GetColWidthInPixels(5), 123);
    // The column that was not resized keeps the 40 that Columns gave to the first entry.
    EXPECT_EQ(again.GetGrid()->GetColWidthInPixels(3), 40);
    CloseFieldLists();
}

TEST_F(PartListPane, CustomizeColumnsOpensTheEditorAndRebuildsOnOk) {
    QList<QWidget *> owners;
    host.editColumns = [&](QWidget *owner) {
        owners << owner;
        SetColumns({7, 3});
        // The first call answers as if OK was pressed, and a second one would answer 0. The
        // columns are replaced before returning, so the pane finds the new list when it rebuilds.
        return owners.size() == 1 ? 1 : 0;
    };
    Fill({Line("1")});
    pane->CustomizeColumns();
    EXPECT_EQ(owners, QList<QWidget *>{pane.get()});
    EXPECT_EQ(pane->ColumnCount, 2);
    // Code 3 is now second and therefore grid column 4; the item in that cell shows that the rows
    // were filled again, not just the headings.
    EXPECT_EQ(pane->GetGrid()->GetData(4, 1), QStringLiteral("1"));
    EXPECT_EQ(pane->RowCount, 1);
}

TEST_F(PartListPane, InitGridOpensSearchUnlessOpenedForARequest) {
    view.searchDone = false;
    pane->InitGrid();
    // SetUp's own InitGrid ran with the search marked as done and posted nothing, so the list
    // holds exactly the one command from this call.
    EXPECT_EQ(view.commands, QList<int>{16191});
}

} // namespace
