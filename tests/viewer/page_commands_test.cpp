// The Drawing menu's page and item commands on a recording view: stepping through the pages under
// the serial and model filter, their enable rules, the page choice, the data screen's link record,
// the attached text, the modification history, the print refusals, Zoom Window and Databases Tree.
#include "tests/drawing/overlays_double.h"
#include "tests/viewer/view_fakes.h"
#include "tests/viewer/viewer_fixture.h"

#include "data/tables/assy_draw_table.h"
#include "drawing/draw_overlays.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "textedit/text_edit_request.h"

#include <QDir>

using viewer_test::RecordingView;
using viewer_test::ViewerFixture;

namespace {

const QString Assy = QStringLiteral("F1\tA100");
const QString Part = QStringLiteral("F1\tP300");

// The view with the editor, the history and the detail screen recorded.
class PageView : public RecordingView {
public:
    PageView() {
        catalogue.AddPart(Assy, true, QLatin1Char('T'));
        catalogue.AddPart(Part, false);
        CurrentItemKey = Assy;
        OnView.Key = Assy;
        ShowLoadError = true;
    }
    QSet<int> textLanguages; // languages in which the part has a text
    bool modificationLog = false;
    QStringList editors; // "language|editRight|title"
    QStringList logTexts;
    int detailReloads = 0;
    int resends = 0;

protected:
    void ResendPartListRow() override { ++resends; }
    bool PartHasText(int language) override { return textLanguages.contains(language); }
    void OpenPartTextEditor(int language, bool editRight, const QString &title) override {
        editors << QStringLiteral("%1|%2|%3").arg(language).arg(editRight).arg(title);
    }
    bool HasModificationLog(const QString &) override { return modificationLog; }
    void OpenModificationText(const QString &key, const QString &row) override {
        logTexts << key + '#' + row;
    }
    void ReloadDetailFromLink() override { ++detailReloads; }
};

// The applicability columns of the drawing table for one test.
class ApplicabilityColumns {
public:
    explicit ApplicabilityColumns(bool on) : saved_(SseDrawHasApplicabilityColumns) {
        SseDrawHasApplicabilityColumns = on;
    }
    ~ApplicabilityColumns() { SseDrawHasApplicabilityColumns = saved_; }

private:
    bool saved_;
};

// Pages written as "+" passes the filter, "-" fails it, "x" passes but its drawing record is missing.
QList<ViewDrawingPage> Pages(const char *marks) {
    QList<ViewDrawingPage> pages;
    for (int i = 0; marks[i]; ++i)
        pages.append({QString::number(i + 1), marks[i] != '-', marks[i] != 'x'});
    return pages;
}

struct StepCase {
    const char *name;
    bool applicability;
    const char *pages;
    int start;
    bool forward;
    int page;             // CurrentPage afterwards
    const char *loads;    // the LoadDrawing steps, joined
    const char *examined; // the drawing rows positioned, joined
};

class PageStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(PageStep, MovesToTheNextPageThatPasses) {
    const StepCase &c = GetParam();
    ViewerFixture f;
    ApplicabilityColumns columns(c.applicability);
    PageView v;
    v.catalogue.pages[Assy] = Pages(c.pages);
    v.CurrentPage = c.start;
    v.HighlightKey = QStringLiteral("0010");
    if (c.forward)
        v.OnNextDrawing();
    else
        v.OnPreviousDrawing();
    EXPECT_EQ(v.CurrentPage, c.page);
    QStringList loads;
    for (const QString &s : v.steps)
        if (s.startsWith(QLatin1String("LoadDrawing")))
            loads << s;
    EXPECT_EQ(loads.join(' '), QString::fromLatin1(c.loads));
    EXPECT_EQ(v.catalogue.positioned.join(' ').remove(Assy + '#'), QString::fromLatin1(c.examined));
    EXPECT_TRUE(v.HighlightKey.isEmpty());
    EXPECT_EQ(v.resends, 1) << "the parts list sends its row again under SY";
}

INSTANTIATE_TEST_SUITE_P(
    DrawingPages, PageStep,
    ::testing::Values(
        StepCase{"NextPlain", false, "+++", 1, true, 2, "LoadDrawing(0)", "1"},
        StepCase{"NextPlainLastPage", false, "+++", 3, true, 3, "", ""},
        // Without the columns the page moves on; a missing record shows no drawing, not the old one.
        StepCase{"NextPlainMissingRecord", false, "+x+", 1, true, 2, "LoadDrawing(7)", "1"},
        StepCase{"PreviousPlain", false, "+++", 3, false, 2, "LoadDrawing(0)", "1"},
        StepCase{"PreviousFromPageOne", false, "+++", 1, false, 1, "", ""},
        StepCase{"NextSkipsFailing", true, "+-+", 1, true, 3, "LoadDrawing(0)", "2"},
        StepCase{"NextNothingPasses", true, "+--", 1, true, 1, "", ""},
        StepCase{"NextMissingRecordStops", true, "+-x+", 1, true, 1, "", "2"},
        StepCase{"PreviousSkipsFailing", true, "+-+", 3, false, 1, "LoadDrawing(0)", "0"},
        StepCase{"PreviousNothingPasses", true, "--+", 3, false, 3, "", ""},
        StepCase{"PreviousMissingRecordStops", true, "x-+", 3, false, 3, "", "0"},
        StepCase{"PreviousFromPageOneFiltered", true, "++", 1, false, 1, "", ""},
        // The command goes only where its enabled state says it may: no page chosen, no step.
        StepCase{"NextWithNoPageChosen", false, "+++", 0, true, 0, "", ""}),
    [](const ::testing::TestParamInfo<StepCase> &i) { return std::string(i.param.name); });

TEST(DrawingPages, WithoutSyncThePartsListIsNotAsked) {
    ViewerFixture f;
    f.options["SY"] = 0;
    PageView v;
    v.catalogue.pages[Assy] = Pages("++");
    v.CurrentPage = 1;
    v.OnNextDrawing();
    EXPECT_EQ(v.CurrentPage, 2);
    EXPECT_EQ(v.resends, 0);
}

struct RuleCase {
    const char *name;
    bool applicability;
    const char *pages;
    int count; // DrawingCount
    int page;  // CurrentPage
    bool next, previous;
};

class PageRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PageRules, EnableNextAndPreviousAndKeepTheStates) {
    const RuleCase &c = GetParam();
    ViewerFixture f;
    ApplicabilityColumns columns(c.applicability);
    PageView v;
    v.catalogue.pages[Assy] = Pages(c.pages);
    v.DrawingCount = c.count;
    v.CurrentPage = c.page;
    TCmdUI next(16055), previous(16058);
    v.OnUpdateNextDrawing(next);
    v.OnUpdatePreviousDrawing(previous);
    EXPECT_EQ(next.Enabled, c.next);
    EXPECT_EQ(previous.Enabled, c.previous);
    EXPECT_EQ(v.NextDrawingEnabled, c.next);
    EXPECT_EQ(v.PrevDrawingEnabled, c.previous);
}

INSTANTIATE_TEST_SUITE_P(
    DrawingPages, PageRules,
    ::testing::Values(RuleCase{"NoPageChosen", false, "+++", 3, 0, false, false},
                      RuleCase{"PlainFirst", false, "+++", 3, 1, true, false},
                      RuleCase{"PlainMiddle", false, "+++", 3, 2, true, true},
                      RuleCase{"PlainLast", false, "+++", 3, 3, false, true},
                      RuleCase{"OnePage", false, "+", 1, 1, false, false},
                      RuleCase{"FilteredNothingAfter", true, "+--", 1, 1, false, false},
                      RuleCase{"FilteredPassingAfter", true, "+-+", 2, 1, true, false},
                      RuleCase{"FilteredPassingBefore", true, "+-+", 2, 3, false, true},
                      RuleCase{"FilteredNothingBefore", true, "--++", 2, 3, true, false},
                      // Both directions ask the pages the same question, whatever the count of the last show.
                      RuleCase{"FilteredCountOfAnEarlierShow", true, "+++", 1, 2, true, true}),
    [](const ::testing::TestParamInfo<RuleCase> &i) { return std::string(i.param.name); });

TEST(MultipleDrawings, OffersTheChoiceAndUnloadsWhenNoPageIsFound) {
    ViewerFixture f;
    QList<int> modes;
    QString answer = QStringLiteral("3");
    f.dialogs.relationList = [&](QWidget *, int mode, const QString &) {
        modes << mode;
        return answer;
    };
    PageView v;
    v.catalogue.pages[Assy] = Pages("+++");
    v.DrawingCount = 1;
    TCmdUI rule(16053);
    v.OnUpdateMultipleDrawings(rule);
    EXPECT_FALSE(rule.Enabled);

    v.OnMultipleDrawings();
    EXPECT_EQ(modes, QList<int>{2});
    EXPECT_EQ(v.CurrentPage, 3);
    EXPECT_EQ(v.steps.mid(v.steps.size() - 2), QStringList({"LoadDrawing(0)", "RefreshThumbnail"}));
    EXPECT_EQ(v.resends, 1);
    v.OnUpdateMultipleDrawings(rule);
    EXPECT_TRUE(rule.Enabled);

    // The chosen page's drawing row is missing: the drawing is unloaded.
    v.catalogue.pages[Assy] = Pages("+x+");
    answer = QStringLiteral("2");
    v.OnMultipleDrawings();
    EXPECT_EQ(v.steps.mid(v.steps.size() - 2), QStringList({"LoadDrawing(7)", "RefreshThumbnail"}));
    EXPECT_EQ(v.resends, 1);
}

// The catalogue side of the link record.
class FakeOverlays : public EmptyCatalogueOverlays {
public:
    LinkPart part;
    bool ReadPart(const QString &factNo, const QString &number, LinkPart &out) override {
        if (factNo + '\t' + number != Assy)
            return false;
        out = part;
        return true;
    }
    bool ReadManufacturer(const QString &factNo, QString &name, QString &alias) override {
        name = QStringLiteral("FIRST MAKER");
        alias = factNo == "F1" ? QStringLiteral("FM") : QString();
        return true;
    }
};

struct DataCase {
    const char *name;
    bool hidden, various;
    QString interno;
    QString partNo; // LinkPartNo
    int canAdd;     // LinkCanAdd
    QString server; // PartServerText
};

class DataScreen : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataScreen, FillsTheLinkOfTheCurrentAssembly) {
    const DataCase &c = GetParam();
    ViewerFixture f;
    PageView v;
    auto overlays = std::make_unique<FakeOverlays>();
    overlays->part.descr = QStringLiteral("GEARBOX");
    overlays->part.spec = QStringLiteral("5 SPEED");
    overlays->part.type = QStringLiteral("2");
    overlays->part.interno = c.interno;
    overlays->part.hideNumber = c.hidden;
    overlays->part.various1 = c.various;
    overlays->part.hasUserFields = true;
    v.SetOverlays(std::move(overlays));
    v.PositionItemTablesNow();
    v.OnDataScreen();
    EXPECT_EQ(v.detailReloads, 1);
    EXPECT_TRUE(v.WholeItemSelected);
    const HotspotLink &l = v.Link;
    EXPECT_EQ(l.LinkResolved, 1);
    EXPECT_EQ(l.LinkFactNo, "F1");
    EXPECT_EQ(l.LinkFactName, "FIRST MAKER");
    EXPECT_EQ(l.LinkFactAlias, "FM");
    EXPECT_EQ(l.LinkPartNo, c.partNo);
    EXPECT_EQ(l.LinkNumberHidden, c.hidden ? 1 : 0);
    EXPECT_EQ(l.LinkCanAdd, c.canAdd);
    EXPECT_EQ(l.LinkCaption, "GEARBOX 5 SPEED");
    EXPECT_EQ(l.LinkPartType, "2");
    EXPECT_EQ(l.LinkIsAssembly, 1);
    EXPECT_EQ(l.LinkHasServerText, 1);
    EXPECT_EQ(l.LinkHasUserFields, 1);
    EXPECT_EQ(l.LinkInternalNo, c.interno);
    EXPECT_EQ(v.PartServerText, c.server);
}

INSTANTIATE_TEST_SUITE_P(
    ItemCommands, DataScreen,
    ::testing::Values(DataCase{"Plain", false, false, "IN-1", "A100", 1, "F1\tFM\tA100\tIN-1\t \t \t \t \t "},
                      // A hidden number leaves the record's number empty, not the server text's.
                      DataCase{"HiddenNumber", true, false, "", "", 0, "F1\tFM\tA100\t|\t \t \t \t \t "},
                      DataCase{"Various", false, true, "", "A100", 0, "F1\tFM\tA100\t|\t \t \t \t \t "}),
    [](const ::testing::TestParamInfo<DataCase> &i) { return std::string(i.param.name); });

// The detail screen's quantity: the structure line's for a hotspot or list row, none for the whole item.
TEST(DataScreen, QuantityOfTheLinkedLine) {
    ViewerFixture f;
    PageView v;
    ViewLine line;
    line.ItemNo = "0010";
    line.PosNo = "A";
    line.Qty = " 2 ";
    v.catalogue.lines[Assy] = {line};
    v.Link.LinkResolved = 1;
    for (const QString &position : {QStringLiteral("0010|A"), QStringLiteral("0010|A@S1")}) {
        v.LinkPositionKey = position;
        EXPECT_EQ(v.LinkQuantity(), "2") << position.toStdString();
    }
    v.LinkPositionKey = "0020|B";
    EXPECT_EQ(v.LinkQuantity(), "");
    v.OnDataScreen();
    EXPECT_EQ(v.LinkQuantity(), "");
}

TEST(DataScreen, NeedsAShownItem) {
    ViewerFixture f;
    PageView v;
    v.ShowLoadError = false;
    v.OnDataScreen();
    EXPECT_EQ(v.detailReloads, 0);
    EXPECT_EQ(v.Link.LinkResolved, 0);
}

TEST(AttachedText, RefusalRightsLanguageAndOneEditor) {
    ViewerFixture f;
    MessageBoxRecorder boxes;
    f.options["UL"] = 1;
    bool &editRight = f.viewerHost.host.textEditRight;
    PageView v;
    auto overlays = std::make_unique<FakeOverlays>();
    overlays->part.descr = QStringLiteral("HOUSING ASSEMBLY FOR THE REAR AXLE OF THE");
    overlays->part.spec = QStringLiteral("HEAVY DUTY MODEL");
    v.SetOverlays(std::move(overlays));

    // No text in the data language and no right to edit: refused.
    v.textLanguages = {0};
    v.OnDrawingText();
    EXPECT_EQ(boxes.texts(), QStringList{"No text file found for this part or assembly"});
    EXPECT_EQ(boxes.captions(), QStringList{""});
    EXPECT_TRUE(v.editors.isEmpty());

    // The right to edit opens the editor in the data language, the title cut to 50 characters.
    editRight = true;
    v.OnDrawingText();
    ASSERT_EQ(v.editors.size(), 1);
    EXPECT_EQ(v.editors[0], "1|1|HOUSING ASSEMBLY FOR THE REAR AXLE OF THE HEAVY DU");

    // An editor already open is only brought forward.
    TextEditorOpen = true;
    v.OnAttachedText();
    TextEditorOpen = false;
    EXPECT_EQ(v.editors.size(), 1);

    // Nothing shown: nothing at all.
    v.ShowLoadError = false;
    v.OnDrawingText();
    EXPECT_EQ(v.editors.size(), 1);
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST(AttachedText, TheLanguageDialogOnlyWithADictionaryAndTheOption) {
    ViewerFixture f;
    class DictionaryOverlays : public FakeOverlays {
    public:
        bool HasDictionary() override { return true; }
        QString DictText(const QString &code, const QString &language) override {
            return code + '/' + language;
        }
    };
    bool &choose = f.viewerHost.host.textLanguageChoice;
    int dialogs = 0;
    f.viewerHost.host.chooseLanguage = [&](QWidget *, int &language) {
        ++dialogs;
        language = 2;
        return true;
    };
    PageView v;
    auto overlays = std::make_unique<DictionaryOverlays>();
    overlays->part.descr = QStringLiteral("D7");
    v.SetOverlays(std::move(overlays));
    v.textLanguages = {0, 2};
    v.OnDrawingText();
    choose = true;
    v.OnDrawingText();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(v.editors, QStringList({"0|0|D7/0 ", "2|0|D7/2 "}));
    // An editor already open is brought forward before any question: the language is not asked.
    TextEditorOpen = true;
    v.OnDrawingText();
    TextEditorOpen = false;
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(v.editors.size(), 2);
}

TEST(History, EnabledByTheLogAndOpensTheChosenRow) {
    ViewerFixture f;
    QStringList asked;
    QString answer;
    f.dialogs.relationList = [&](QWidget *, int mode, const QString &key) {
        asked << QString::number(mode) + ':' + key;
        return answer;
    };
    PageView v;
    TCmdUI rule(33106);
    v.OnUpdateHistory(rule);
    EXPECT_FALSE(rule.Enabled);
    v.OnHistory();
    EXPECT_TRUE(asked.isEmpty());

    v.modificationLog = true;
    v.OnUpdateHistory(rule);
    EXPECT_TRUE(rule.Enabled);
    v.OnHistory(); // no row chosen
    answer = QStringLiteral("00002");
    v.OnHistory();
    EXPECT_EQ(asked, QStringList({"18:" + Assy, "18:" + Assy}));
    EXPECT_EQ(v.logTexts, QStringList{Assy + "#00002"});
}

TEST(Print, RefusesWithoutAnItemAndForAPart) {
    ViewerFixture f;
    MessageBoxRecorder boxes;
    PageView v;
    v.ShowLoadError = false;
    v.OnPrint();
    v.ShowLoadError = true;
    v.CurrentItemKey = Part;
    v.OnView.Key = Part;
    v.OnPrint();
    EXPECT_EQ(boxes.texts(), QStringList({"Nothing to print", "Print allowed only for assemblies"}));
    EXPECT_EQ(boxes.captions(), QStringList({"", ""}));
    EXPECT_FALSE(v.CurrentIsAssembly);
}

TEST(ZoomWindow, StartsTheRubberBandOnlyOverADrawing) {
    ViewerFixture f;
    PageView v;
    v.DrawingLoaded = false;
    v.OnZoomWindow();
    EXPECT_EQ(v.ToolState, 0);
    v.resize(200, 200);
    v.show();
    v.DrawingLoaded = true;
    v.OnZoomWindow();
    EXPECT_EQ(v.ToolState, 33);
    v.EndRubberBand();
}

// The viewer's Databases Tree is the home window's command over the viewer: the viewer leaves its own
// closing to it. A close of its own, queued, was still pending when the home window opened the viewer
// again on the new catalogue, which then refused ("Viewer Window is already opened").
TEST(DatabasesTree, IsTheHomeWindowsCommandOverTheViewer) {
    ViewerFixture f;
    QList<QWidget *> owners;
    f.viewerHost.host.databasesTree = [&](QWidget *owner) { owners << owner; };
    PageView v;
    QWidget top;
    v.setParent(&top);
    top.show();
    v.OnDatabasesTree();
    ViewerFixture::Settle();
    EXPECT_EQ(owners, QList<QWidget *>({&v}));
    EXPECT_TRUE(top.isVisible()) << "the viewer closed itself";
    v.setParent(nullptr);
}

} // namespace
