// The drawing view's navigation through recording fakes: the order of ShowCurrentItem's steps, the
// stack, the page choice, requests, locating under a top level, and the marks of UM_SYNCITEM.
#include "tests/drawing/overlays_double.h"
#include "tests/viewer/view_fakes.h"
#include "tests/viewer/viewer_fixture.h"

#include "drawing/draw_overlays.h"
#include "util/text_helpers.h"

#include <QApplication>

using viewer_test::RecordingView;
using viewer_test::ViewerFixture;

namespace {

// Each test fills a RecordingView's fake catalogue, calls one navigation entry point and compares
// the recorded steps, keys and messages. Keys are a maker code and a part number joined by a tab,
// with a revision as an optional third field. ViewerFixture comes first in each test because it
// holds the options the view reads. Several tests set CurrentItemKey and OnView.Key by hand to
// start from a shown assembly without running ShowCurrentItem.
const QString Assy = QStringLiteral("F1\tA100");
const QString Sub = QStringLiteral("F1\tS200");
const QString Part = QStringLiteral("F1\tP300");

// Sets up one top-level assembly with a single line "0010|A" that points at Part, a second
// assembly that is not a top level and has no lines, and a part without pages. The letter 'T' is
// what the Locate tests rely on to tell Assy from Sub.
void Catalogue(RecordingView &v) {
    v.catalogue.AddPart(Assy, true, QLatin1Char('T'));
    v.catalogue.AddPart(Sub, true, QLatin1Char('L'));
    v.catalogue.AddPart(Part, false, QLatin1Char(' '), QStringLiteral("IN-7"));
    v.catalogue.pages[Assy] = {{"1", true, true}};
    v.catalogue.pages[Sub] = {{"1", true, true}};
    ViewLine line;
    line.ItemNo = "0010";
    line.PosNo = "A";
    line.FactChild = "F1";
    line.PartChild = "P300";
    line.Qty = "2";
    v.catalogue.lines[Assy] = {line};
}

TEST(ShowCurrentItem, StepsOfAnAssemblyInOrder) {
    ViewerFixture f;
    f.options["Z14"] = 1;
    RecordingView v;
    Catalogue(v);
    v.CurrentItemKey = Assy;
    v.ShowCurrentItem(1, 0);
    // The page is chosen before the caption names the new assembly: while the page chooser is up, the
    // caption still names the one shown.
    const QStringList expected = {"CloseItemWindows",     "PositionItemTables",  "PublishAssembly",
                                  "SelectDrawingPage(1)", "DrawingExists",       "FindServiceLink",
                                  "UpdateTitleBar",       "LoadDrawing(0)",      "FillPartList",
                                  "UpdateTree",           "RefreshServicePanes", "RefreshCommandBar",
                                  "RefreshThumbnail"};
    EXPECT_EQ(v.steps, expected);
    EXPECT_TRUE(v.CurrentIsAssembly);
    EXPECT_EQ(v.OnView.Assembly(), Assy);
    EXPECT_EQ(v.RecentItems.Count(), 1);
    EXPECT_EQ(v.DrawingCount, 1);
    EXPECT_EQ(v.CurrentPage, 1);
}

TEST(ShowCurrentItem, APartClearsTheDrawingAndShowsItsData) {
    ViewerFixture f;
    RecordingView v;
    Catalogue(v);
    v.DetailVisible = true;
    v.CurrentItemKey = Part;
    v.ShowCurrentItem(1, 0);
    // A part skips SelectDrawingPage and DrawingExists, loads with 7 instead of 0 to clear the
    // drawing, and gets ShowPartData. The title is updated before the detail screen reloads.
    const QStringList expected = {
        "CloseItemWindows",    "PositionItemTables", "PublishAssembly", "FindServiceLink", "UpdateTitleBar",
        "ReloadDetailScreen",  "LoadDrawing(7)",     "ShowPartData",    "FillPartList",    "UpdateTree",
        "RefreshServicePanes", "RefreshCommandBar",  "RefreshThumbnail"};
    EXPECT_EQ(v.steps, expected);
    EXPECT_TRUE(v.WholeItemSelected);
    EXPECT_EQ(v.CurrentInternalNo, "IN-7");
}

TEST(ShowCurrentItem, RevisionChosenForASerialPartAndWhereUsedEnds) {
    ViewerFixture f;
    f.options["SY"] = 1;
    RecordingView v;
    Catalogue(v);
    // Only a serial part leads to the revision choice. The fake answers "R2", which is appended to
    // the key as a third field.
    v.catalogue.parts[Assy].Serial = true;
    v.revision = "R2";
    v.WhereUsedMode = true;
    // Differs from the current "SY" of 1, so the check below can tell that leaving where-used mode
    // puts the saved value back.
    v.SavedSyncOption = 0;
    v.CurrentItemKey = Assy;
    v.ShowCurrentItem(1, 0);
    EXPECT_EQ(v.CurrentItemKey, Assy + "\tR2");
    EXPECT_TRUE(v.steps.contains("ChooseRevision"));
    EXPECT_FALSE(v.WhereUsedMode);
    EXPECT_EQ(f.options.value("SY"), 0);

    // A requested revision is not chosen again; where-used mode kept records the origin.
    v.steps.clear();
    v.WhereUsedMode = true;
    v.CurrentItemKey = Assy + "\tR1";
    v.ShowCurrentItem(0, 1);
    EXPECT_FALSE(v.steps.contains("ChooseRevision"));
    EXPECT_TRUE(v.WhereUsedMode);
    EXPECT_EQ(v.WhereUsedOriginKey, Assy + "\tR1");
}

TEST(ShowCurrentItem, NoDrawingSwitchesToTheListAndBack) {
    ViewerFixture f;
    f.options["Z24"] = 0;
    RecordingView v;
    Catalogue(v);
    v.catalogue.pages[Sub].clear(); // no drawing page
    v.CurrentItemKey = Sub;
    v.ShowCurrentItem(1, 0);
    EXPECT_TRUE(v.AutoListOnly);
    EXPECT_TRUE(v.steps.contains("LoadDrawing(7)"));
    v.CurrentItemKey = Assy;
    v.ShowCurrentItem(1, 0);
    EXPECT_FALSE(v.AutoListOnly);
    // The one command comes from the switch to the list. Showing Assy again clears AutoListOnly
    // without sending another.
    EXPECT_EQ(v.frameCommands, QList<int>({16151})); // the saved mode 0 has no command to return to
    // With this option set, an assembly without a drawing no longer makes the frame switch modes.
    f.options["Z24"] = 1;
    v.frameCommands.clear();
    v.CurrentItemKey = Sub;
    v.ShowCurrentItem(1, 0);
    EXPECT_TRUE(v.frameCommands.isEmpty());
}

TEST(Stack, SevenShowsThenPopsUntilEmpty) {
    ViewerFixture f;
    MessageBoxRecorder boxes;
    RecordingView v;
    Catalogue(v);
    for (int i = 0; i < 7; ++i) {
        // Alternating keys keep neighbouring entries different. Even turns show Assy, so the
        // seventh show ends on Assy.
        v.CurrentItemKey = i % 2 ? Sub : Assy;
        v.ShowCurrentItem(1, 0);
    }
    // Seven shows leave six entries, because the stack holds no more than that.
    ASSERT_EQ(v.RecentItems.Count(), 6);
    // Five pops take the count from 6 to 1. The remaining entry is the item on view, so the next
    // pop has nothing to go back to and reports an empty stack.
    for (int i = 0; i < 5; ++i)
        v.PopItemStack();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(v.RecentItems.Count(), 1);
    v.PopItemStack();
    EXPECT_EQ(boxes.texts(), QStringList({"The stack is empty"}));
}

TEST(Stack, TopLevelsModeDoesNotPush) {
    ViewerFixture f;
    RecordingView v(true);
    Catalogue(v);
    v.CurrentItemKey = Assy;
    v.ShowCurrentItem(1, 0);
    EXPECT_EQ(v.RecentItems.Count(), 0);
}

TEST(DrawingPage, QualifyingRowsAndTheDrawingRow) {
    ViewerFixture f;
    RecordingView v;
    v.CurrentItemKey = v.OnView.Key = Assy;
    // The same rows go to the fake catalogue and to the call, so a row index means the same thing
    // in both.
    const auto pick = [&](QList<ViewDrawingPage> pages) {
        v.catalogue.pages[Assy] = pages;
        return v.SelectDrawingPageFrom(pages, 1);
    };
    // One qualifying page of three: taken without a dialog, its place among all rows.
    EXPECT_EQ(pick({{"1", false, true}, {"2", true, true}, {"3", false, true}}), 1);
    EXPECT_EQ(v.DrawingCount, 1);
    EXPECT_EQ(v.CurrentPage, 2);
    EXPECT_EQ(v.catalogue.positioned.last(), Assy + "#1");
    // None qualifies, or its drawing row is missing: no page.
    EXPECT_EQ(pick({{"1", false, true}}), 0);
    // This row qualifies but has no drawing row, which counts the same as having no page.
    EXPECT_EQ(pick({{"1", true, false}}), 0);
    EXPECT_EQ(pick({}), 0);
    EXPECT_EQ(v.DrawingCount, 0);
}

TEST(Requests, GoToAssemblyShowsItAndSelectsThePosition) {
    ViewerFixture f;
    MessageBoxRecorder boxes;
    RecordingView v;
    Catalogue(v);
    v.revision = "";
    // The fields after the assembly key are item and position number. They are joined with a bar
    // and padded before being searched for and sent to the parts list.
    v.OnNavigate(100, Assy + "\t10\tA");
    EXPECT_EQ(v.OnView.Assembly(), Assy);
    EXPECT_EQ(v.RecentItems.Count(), 1);
    QString padded = "10|A";
    // PadItemNumber changes its argument in place. The expected key goes through the same helper,
    // so this test does not pin the padding width.
    PadItemNumber(padded);
    EXPECT_EQ(v.FoundPosition, padded);
    ASSERT_FALSE(v.toPartList.isEmpty());
    EXPECT_EQ(v.toPartList.last().second, padded);

    // The same assembly again: only the position; no table positioned, nothing pushed.
    v.steps.clear();
    v.toPartList.clear();
    v.OnNavigate(100, Assy + "\t;in-7");
    EXPECT_FALSE(v.steps.contains("PositionItemTables"));
    EXPECT_EQ(v.RecentItems.Count(), 1);
    padded = "0010|A";
    PadItemNumber(padded);
    EXPECT_EQ(v.FoundPosition, padded);

    // NOTHING changes nothing.
    v.steps.clear();
    v.OnNavigate(100, "NOTHING");
    EXPECT_TRUE(v.steps.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(Requests, UnknownKeysAndPartsOnly) {
    ViewerFixture f;
    MessageBoxRecorder boxes;
    RecordingView v;
    Catalogue(v);
    // The tab in the key becomes a blank in the message.
    v.OnNavigate(100, "FAB9\tNONE");
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], "Part or assembly \"FAB9 NONE\" not found in current database");
    // A part that is not an assembly shows a parent through Where.
    v.OnNavigate(100, Part);
    EXPECT_TRUE(v.steps.contains("Where"));
    EXPECT_TRUE(v.ShowLoadError);
    // Internal numbers: the first, then the alternative.
    v.catalogue.internals["I2"] = Sub;
    // I1 is unknown, so the number after the backslash is tried and leads to Sub.
    v.OnNavigate(101, "I1\\I2");
    EXPECT_EQ(v.OnView.Assembly(), Sub);
    v.OnNavigate(101, "I9|");
    EXPECT_EQ(boxes.texts().last(), "Part or assembly \"I9|\" not found in current database");
    // Manufacturer alias.
    v.catalogue.aliases["F1"] = "ACME";
    // The alias is matched without regard to case, so "acme" stands for F1 and the request ends at
    // Assy.
    v.OnNavigate(102, "acme\tA100");
    EXPECT_EQ(v.OnView.Assembly(), Assy);
}

TEST(Requests, ListRequestTailIsPostedWithItsOwnText) {
    ViewerFixture f;
    RecordingView v;
    Catalogue(v);
    v.OnNavigate(103, {});
    // The text after the brace is a list request of its own. It must be passed on without the
    // "NOTHING" before it, even though that part navigates nowhere.
    v.OnNavigate(100, "NOTHING{L1\tL");
    EXPECT_EQ(v.RequestText, "L1\tL");
}

TEST(Locate, AnswersAndMessagesUnderATopLevel) {
    ViewerFixture f;
    MessageBoxRecorder boxes;
    RecordingView v(true);
    Catalogue(v);
    // An empty root means no top level is open, and walk is what the fake tree walk returns: 2
    // reached, 1 not found, 0 cyclic. The answers are 0 for found under the open top level, 1 for
    // a different top level to open, and 2 for refused with a message.
    const struct {
        const char *name;
        QString root, key;
        int walk;
        int answer;
        QString message;
    } cases[] = {
        {"part", "", Part, 2, 2, "This is not an assembly. Cannot go to a part in Top Level mode"},
        {"first top level", "", Assy, 2, 1, ""},
        {"no root, not top", "", Sub, 2, 2, "This is not a Top Level assembly"},
        {"other top level", "F1\tOTHER\t", Assy, 2, 1, ""},
        {"same top level", Assy + "\t", Assy, 2, 0, ""},
        {"sub reached", Assy + "\t", Sub, 2, 0, ""},
        {"sub cycle", Assy + "\t", Sub, 0, 2,
         "Problem reading tree structure\n\nProbably due to cyclic relation"},
        {"sub elsewhere", Assy + "\t", Sub, 1, 2, "This part/assembly is not in the current Top level"},
    };
    v.catalogue.uses[Sub] = Sub + "\t";
    // The walk reports the path in the opposite order to the history, so "up2", "up1" must end up
    // as "up1", "up2".
    v.catalogue.walkPath = {"up2", "up1"};
    for (const auto &c : cases) {
        boxes.clear();
        v.TreeRootKey = c.root;
        v.catalogue.walkResult = c.walk;
        // The view is shared by all cases. The old entry is reset each time so that the reached
        // case proves the history is replaced, not added to.
        v.ItemHistory = {"old"};
        EXPECT_EQ(v.LocatePartUnderTopLevel(c.key), c.answer) << c.name;
        // value(0) gives an empty string when no box was shown, so an empty message in the table
        // also means silence.
        EXPECT_EQ(boxes.texts().value(0), c.message) << c.name;
        // The conversion makes this compare the text. Two plain char pointers would compare
        // addresses.
        if (QByteArray(c.name) == "sub reached") {
            EXPECT_EQ(v.ItemHistory, QStringList({"up1", "up2"}));
        }
    }
    // Without a recorded use of Sub there is nothing to walk up from, and the result is the same
    // refusal.
    v.catalogue.uses.clear();
    boxes.clear();
    EXPECT_EQ(v.LocatePartUnderTopLevel(Sub), 2);
    EXPECT_EQ(boxes.texts().value(0), "This part/assembly is not in the current Top level");
}

TEST(Locate, UnderAssemblyAnswersPartsAndAssemblies) {
    ViewerFixture f;
    MessageBoxRecorder boxes;
    RecordingView v(true);
    Catalogue(v);
    v.catalogue.uses[Part] = Part + "\t";
    v.catalogue.uses[Sub] = Sub + "\t";
    v.catalogue.walkResult = 2;
    // A part found under the assembly answers 1 and an assembly answers 0. Anything not found
    // answers 2.
    EXPECT_EQ(v.LocatePartUnderAssembly(Part, true), 1);
    EXPECT_EQ(v.LocatePartUnderAssembly(Sub, true), 0);
    v.catalogue.walkResult = 1;
    EXPECT_EQ(v.LocatePartUnderAssembly(Sub, true), 2);
    EXPECT_EQ(v.LocatePartUnderAssembly(Sub, false), 2);
    EXPECT_EQ(v.LocatePartUnderAssembly("F9\tX", false), 2);
    // The three failed calls give one message each, in call order. For Sub the second argument
    // picks between the first two texts, and an unknown key has its own text.
    EXPECT_EQ(boxes.texts(),
              QStringList({"Part not found under current assembly",
                           "This part/assembly is not in the current Top level", "Part not found"}));
}

ViewHotspots::Hotspot Spot(const QString &text, QList<QPoint> points, int shape = 1) {
    return {text, shape, std::move(points)};
}

TEST(SyncItem, MarksTheHotspotsOfAPosition) {
    ViewerFixture f;
    RecordingView v;
    Catalogue(v);
    // Two hotspots share position 10|A with a different one between them, so the search has to go
    // on after the first match.
    v.hotspots.spots = {Spot("10|A", {{10, 10}, {30, 10}, {30, 20}, {10, 20}}), Spot("11", {{50, 50}}),
                        Spot("10|A", {{100, 100}, {120, 90}, {110, 8300}})};
    f.options["SY"] = 0;
    v.OnSyncItem(0, "10|A|X");
    EXPECT_FALSE(v.ShowPositionMarks); // synchronisation off
    // Mode 2 marks the position even with synchronisation off, which mode 0 does not. Only the
    // first two fields of "10|A|X" form the key.
    v.OnSyncItem(2, "10|A|X");
    EXPECT_TRUE(v.ShowPositionMarks);
    EXPECT_EQ(v.HighlightKey, "10|A");
    ASSERT_EQ(v.PositionMarks.size(), 2);
    EXPECT_EQ(v.PositionMarks[0], QRect(QPoint(10, 10), QPoint(30, 20)));
    // A mark is the bounding box of the hotspot's points: x runs from 100 to 120 and y from 90 to
    // 8300.
    EXPECT_EQ(v.PositionMarks[1], QRect(QPoint(100, 90), QPoint(120, 8300)));
    // Mode 1 takes the marks away and needs no key.
    v.OnSyncItem(1, {});
    EXPECT_FALSE(v.ShowPositionMarks);
    EXPECT_TRUE(v.PositionMarks.empty());
}

TEST(SyncItem, PositionOnAnotherPageLoadsThatPageWhenTheListAsked) {
    ViewerFixture f;
    f.options["SY"] = 1;
    RecordingView v;
    Catalogue(v);
    v.CurrentItemKey = v.OnView.Key = Assy;
    v.catalogue.pages[Assy] = {{"1", true, true}, {"2", true, true}};
    // The loaded page has only position 11, so 10|A can be found only through the index below.
    v.hotspots.spots = {Spot("11", {{50, 50}})};
    v.DrawingCount = 2;
    v.HotspotIndexBuilt = true;
    // The two lists run in parallel: entry n of the items is the page of key n, so 10|A is on page
    // 2.
    v.HotspotIndexKeys = {"11", "10|A"};
    v.HotspotIndexItems = {"1", "2"};
    // Without this flag a position on another page is left alone, with no marks and no page
    // change.
    v.ForceItemSync = false;
    v.OnSyncItem(0, "10|A");
    EXPECT_TRUE(v.PositionMarks.empty());
    EXPECT_FALSE(v.steps.contains("LoadDrawing(0)"));
    v.ForceItemSync = true;
    v.OnSyncItem(0, "10|A");
    EXPECT_TRUE(v.steps.contains("LoadDrawing(0)"));
    EXPECT_EQ(v.CurrentPage, 2);
    // Loading the other page must not use up the flag.
    EXPECT_TRUE(v.ForceItemSync);
}

// Two lines of the assembly, each with its own part, as the link resolution reads them.
class TwoLineOverlays : public EmptyCatalogueOverlays {
public:
    QString sought;
    // Records each lookup before deciding, so a test can see the key even when no line matches. On
    // a miss the line is left untouched.
    bool SeekLine(const QString &assemblyKey, const QString &key, StructureLine &line) override {
        sought = assemblyKey + '#' + key;
        if (assemblyKey != Assy || (key != "   10|A" && key != "   20"))
            return false;
        line.itemNo = key.section('|', 0, 0);
        // For "   20" there is no second section, so the position number is empty.
        line.posNo = key.section('|', 1, 1);
        line.factNoChil = "F1";
        line.pcsNo = key == "   20" ? "P400" : "P300";
        return true;
    }
    // Answers for whatever number it is given: P400 is the washer, any other number is a bolt.
    bool ReadPart(const QString &factNo, const QString &number, LinkPart &part) override {
        part.factNo = factNo;
        part.number = number;
        part.descr = number == "P400" ? "WASHER" : "BOLT";
        return true;
    }
};

// A row chosen in the parts list loads its own part into the detail screen, whatever was resolved before.
TEST(ShowPart, ARowLoadsItsPartIntoTheDetailScreen) {
    ViewerFixture f;
    RecordingView v;
    Catalogue(v);
    v.CurrentItemKey = Assy;
    v.OnView.Key = Assy;
    auto overlays = std::make_unique<TwoLineOverlays>();
    // Ownership moves to the view below. This pointer is kept only to read the recorded lookup and
    // is valid while the view holds the overlays.
    TwoLineOverlays *data = overlays.get();
    v.SetOverlays(std::move(overlays));
    QStringList screens; // "show|resolved|part"
    // The part number is read at the moment of the call, which shows that the link was already
    // filled when the detail screen was asked for.
    f.overlays.detailScreen = [&](bool show, int resolved) {
        screens << QStringLiteral("%1|%2|%3").arg(show).arg(resolved).arg(v.Link.LinkPartNo);
        return true;
    };
    // An unmatched hotspot left an empty record behind.
    const QString stale = QStringLiteral("99");
    v.ResolveHotspotLink(0, &stale, 0);
    ASSERT_EQ(v.Link.LinkResolved, 0);

    v.OnShowPart(3, "   10|A");
    EXPECT_EQ(data->sought, Assy + "#   10|A");
    EXPECT_EQ(screens, QStringList{"1|1|P300"});
    EXPECT_EQ(v.LinkPositionKey, "   10|A");
    EXPECT_EQ(v.Link.LinkCaption, "BOLT");
    // The trailing tab is the empty revision field.
    EXPECT_EQ(v.LinkKey, "F1\tP300\t");

    // The next row replaces it; the second mode reloads without showing.
    v.OnShowPart(4, "   20");
    // Mode 4 passes 0 for show where mode 3 passed 1, but still loads the new row's part.
    EXPECT_EQ(screens.last(), "0|1|P400");
    EXPECT_EQ(v.Link.LinkCaption, "WASHER");

    // A key that is not on the page leaves the screen alone.
    screens.clear();
    // The overlays do not know this key, so the link is not resolved and the detail screen is not
    // called.
    v.OnShowPart(3, "   30");
    EXPECT_TRUE(screens.isEmpty());

    // Marking a position while the screen is open loads that position's part, not the one before.
    f.options["SY"] = 1;
    v.hotspots.spots = {Spot("   20", {{10, 10}, {30, 10}, {30, 30}, {10, 30}})};
    v.OnShowPart(3, "   10|A");
    screens.clear();
    // The screen still holds P300 from the call before, so P400 proves that the marked position
    // was resolved afresh.
    v.OnSyncItem(0, "   20");
    EXPECT_EQ(screens, QStringList{"0|1|P400"});
    ASSERT_FALSE(v.toPartList.isEmpty());
    // The position is also forwarded to the parts list, under ten times the message number.
    EXPECT_EQ(v.toPartList.last(), (std::pair<unsigned, QString>{UM_SYNCITEM * 10, "   20"}));
}

TEST(SyncItem, AddLineUnlessTheListIsReadOnly) {
    ViewerFixture f;
    RecordingView v;
    v.WholeItemSelected = true;
    // Mode 3 makes the given line the link position. It also ends whole-item selection, so that
    // what follows applies to the line.
    v.OnSyncItem(3, "10|A");
    EXPECT_EQ(v.LinkPositionKey, "10|A");
    EXPECT_FALSE(v.WholeItemSelected);
}

TEST(Region, ClosedPolygonCollectsEachHotspotOnce) {
    ViewerFixture f;
    MessageBoxRecorder boxes;
    RecordingView v;
    v.DrawingLoaded = true;
    v.resize(400, 400);
    // The drawing fills the whole 400 by 400 view, so the first clicks all land inside it.
    v.DrawingExtentRect = QRect(0, 0, 400, 400);
    v.ToolState = 1;
    // Hotspot points taken as client coordinates.
    const auto at = [](int x, int y) { return QPoint(x, y); };
    // The square runs from 20 to 200. Both spots of "10" are inside but count once, "11" is
    // outside, "12" is inside but its shape 6 is not collected, and "13" counts because one of its
    // points, (40, 40), is inside.
    v.hotspots.spots = {Spot("10", {at(50, 50)}), Spot("11", {at(300, 300)}), Spot("10", {at(60, 60)}),
                        Spot("12", {at(55, 55)}, 6), Spot("13", {at(350, 20), at(40, 40)})};
    for (QPoint p : {QPoint(20, 20), QPoint(200, 20), QPoint(200, 200), QPoint(20, 200)})
        v.RegionClick(p);
    // Four vertices alone do not close the region; only a click near the first one does.
    EXPECT_EQ(v.ToolState, 1);
    v.RegionClick({22, 18}); // within three pixels of the first vertex
    EXPECT_EQ(v.ToolState, 0);
    EXPECT_EQ(v.selectedPartsDialogs, 1);
    // The selection is captured while the dialog is up, because it is emptied again once the
    // dialog returns.
    EXPECT_EQ(v.selectedAtDialog, QStringList({"10", "13"}));
    EXPECT_TRUE(v.SelectedParts.isEmpty());

    // An empty region warns; a click outside the drawing cancels.
    v.ToolState = 1;
    // The fourth click is one pixel from the first and closes a triangle in a corner without
    // hotspots.
    for (QPoint p : {QPoint(380, 380), QPoint(390, 380), QPoint(390, 390), QPoint(381, 381)})
        v.RegionClick(p);
    EXPECT_EQ(boxes.texts(), QStringList({"No parts found in the selected region"}));
    v.ToolState = 1;
    v.RegionClick({10, 10});
    // Shrinking the drawing puts the next click at (300, 300) outside it. The vertex already taken
    // must be dropped along with the tool state.
    v.DrawingExtentRect = QRect(0, 0, 100, 100);
    v.RegionClick({300, 300});
    EXPECT_EQ(v.ToolState, 0);
    EXPECT_EQ(v.Region.Count(), 0);
    // A read-only list ignores the clicks.
    v.ToolState = 1;
    v.ShopListLocked = true;
    // This point lies inside the shrunken drawing, so the lock alone is what stops the vertex.
    v.RegionClick({10, 10});
    EXPECT_EQ(v.Region.Count(), 0);
}

} // namespace
