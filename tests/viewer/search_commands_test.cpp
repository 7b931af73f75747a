// The view's search commands with a scripted Search dialog: Search in both modes (an assembly shown, a
// part shown where it is used, a new top level, a part found under the top level), Search Forward and
// Backward through the last search's table on both back ends with their end messages, and the
// service-manual search with its enable rule and the topic command.
#include "data/catalogue.h"
#include "data/shared_tables.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/part_table.h"
#include "data/tables/product_table.h"
#include "data/tables/serv_master_table.h"
#include "dialogs/dialog_services.h"
#include "platform/profile.h"
#include "tests/support/test_app.h"
#include "tests/viewer/navigation_fixture.h"
#include "tests/viewer/view_fakes.h"
#include "tests/viewer/viewer_dialogs_double.h"
#include "tests/viewer/viewer_host_double.h"

#include "viewer/navigation.h"
#include "viewer/part_list_view_link.h"
#include "viewer/viewer_host.h"

#include <QCoreApplication>

using namespace navigation_test;

namespace {

// Separates the fields of keys and tree path lines.
const QString T = QStringLiteral("\t");

// Builds manufacturer, number and revision in that order. An empty revision keeps its tab, so
// Key("A1") is "TS\tA1\t" and a key always has three fields.
QString Key(const QString &number, const QString &revision = QString()) {
    return QStringLiteral("TS") + T + number + T + revision;
}

// The view with the catalogue-wide steps of the search commands recorded.
class SearchView : public viewer_test::RecordingView {
public:
    using RecordingView::RecordingView;
    // While unset, the base class answers; a value set by a test replaces that answer.
    std::optional<bool> topLevelsEmpty;
    int serialClears = 0;
    QStringList manufacturers;
    QList<int> sent;
    // The flag's state at each send, taken then because it is down again once the search command
    // has returned.
    QList<bool> serviceActiveAtSend;
    QStringList historyAtShow; // the history as ShowCurrentItem reached the tree

protected:
    void UpdateTree() override {
        // Copied before the base class runs, so the record shows the history exactly as the tree
        // update received it.
        historyAtShow = ItemHistory;
        RecordingView::UpdateTree();
    }
    bool TopLevelsEmpty() override {
        return topLevelsEmpty ? *topLevelsEmpty : RecordingView::TopLevelsEmpty();
    }
    // Only counted, without calling the base class, so no filter is really cleared.
    void ClearSerialFilters() override { ++serialClears; }
    void TakeManufacturer(const QString &code) override { manufacturers << code; }
    void SendViewCommand(int id) override {
        sent << id;
        serviceActiveAtSend << ServiceSearchActive;
    }
};

// What the scripted Search dialog answers and what it was asked.
struct Script {
    // 1 means a choice was made. Any other value is returned as it is, with the key, revision,
    // request and position left untouched.
    int result = 1;
    QString key, revision;
    int fromCurrentAssembly = 0;
    // Positions the target's table on the key as the dialog's seek does.
    bool seek = false;
    int runs = 0;
    // One entry per run. An empty optional means that no restriction was passed, which differs
    // from an empty string.
    QList<std::optional<QString>> restrictions;
};

// The script is captured by reference, so a test can change the answers between searches. It has
// to outlive the dialogs that hold the function.
void Install(ScriptedSearchDialogs &dialogs, Script &s) {
    dialogs.search = [&s](QWidget *, QString *key, QString *revision, SearchRequest *request,
                          SearchPosition *position, const QString *restriction) {
        ++s.runs;
        s.restrictions << (restriction ? std::optional<QString>(*restriction) : std::nullopt);
        // The run and its restriction are recorded before this, so cancelled dialogs count too.
        if (s.result != 1)
            return s.result;
        *key = s.key;
        *revision = s.revision;
        request->fromCurrentAssembly = s.fromCurrentAssembly;
        if (s.seek) {
            // The request's target is the index: 0 for parts, 1 for assemblies, 2 for products.
            const char *names[3] = {"TabPcs2", "TabSse2", "TabProduct2"};
            auto *table = DialogTable<TCatalogueTable>(names[request->target]);
            // The record is read before its bookmark is taken. If the seek or the read fails, the
            // position stays as the caller passed it.
            if (table && table->dbseek(s.key, 0, 0) && table->ReadRecord())
                table->GetBookmark(&position->key, &position->bookmark, &position->row);
        }
        return 1;
    };
}

class SearchCommandsBase {
protected:
    // The Ctrl state is global and would otherwise carry over from an earlier test.
    SearchCommandsBase() { CtrlKeyDown = false; }
    // Declared before the dialogs and so destroyed after them, because the search function
    // installed there refers to it.
    Script script;
    ViewerHostDouble viewerHost;
    ViewerDialogsDouble dialogs;
    ScriptedSearchDialogs &searchDialogs = dialogs.search;
};

// ---- on the fake catalogue

class SearchCommands : public testing::Test, public SearchCommandsBase {
protected:
    MessageBoxRecorder boxes;
    void SetUp() override {
        Install(searchDialogs, script);
        // Both views get the same small catalogue: T1, A1 and A2 are assemblies, P1 is a part, and
        // uses are entered for P1 and A2.
        for (SearchView *v : {&view, &tops}) {
            v->catalogue.AddPart(QStringLiteral("TS\tT1"), true, QLatin1Char('T'));
            v->catalogue.AddPart(QStringLiteral("TS\tA1"), true);
            v->catalogue.AddPart(QStringLiteral("TS\tA2"), true);
            v->catalogue.AddPart(QStringLiteral("TS\tP1"), false);
            v->catalogue.uses[QStringLiteral("TS\tP1")] = Key("P1");
            v->catalogue.uses[QStringLiteral("TS\tA2")] = Key("A2");
        }
        // Keeps searches of the top levels view off the path for an empty top levels table.
        tops.topLevelsEmpty = false;
        // The two views look up different revisions, so an expected key ending in R002 shows that
        // the revision came from the top levels view and not from the script.
        view.revision = QStringLiteral("R001Rev one");
        tops.revision = QStringLiteral("R002");
    }

    // The constructor argument selects the mode: false for assemblies, true for top levels.
    SearchView view{false};
    SearchView tops{true};
};

TEST_F(SearchCommands, AssembliesModeShowsTheAssemblyOrWhereThePartIsUsed) {
    struct Case {
        const char *key;
        bool assembly;
    };
    // The order matters: A1 is shown first and P1 leaves it shown, which is why A1 is still
    // expected after the cancelled search below.
    for (const Case &c : {Case{"A1", true}, Case{"P1", false}}) {
        SCOPED_TRACE(c.key);
        view.steps.clear();
        script.key = QStringLiteral("TS\t") + QLatin1String(c.key);
        script.revision = QStringLiteral("R001");
        const QString shown = view.CurrentItemKey;
        view.OnSearch();
        // A part found is offered to Where: the item shown stays until a parent is shown.
        if (c.assembly) {
            EXPECT_EQ(view.CurrentItemKey, Key(QLatin1String(c.key), "R001"));
        } else {
            EXPECT_EQ(view.whereOf, Key(QLatin1String(c.key), "R001"));
            EXPECT_EQ(view.CurrentItemKey, shown);
        }
        EXPECT_TRUE(view.SearchWasDone());
        EXPECT_TRUE(AutoSearchDone);
        EXPECT_EQ(view.steps.contains("Where"), !c.assembly);
        EXPECT_EQ(view.steps.contains("UpdateTitleBar"), c.assembly); // ShowCurrentItem ran
        EXPECT_EQ(view.steps.last(), "RefreshThumbnail");
    }
    // In assemblies mode the dialog gets no restriction in either search.
    EXPECT_EQ(script.restrictions, (QList<std::optional<QString>>{std::nullopt, std::nullopt}));

    // No choice: the item stays, the tables are positioned on it again.
    script.result = 0;
    view.steps.clear();
    view.OnSearch();
    EXPECT_EQ(view.CurrentItemKey, Key("A1", "R001"));
    // The title bar is not updated here, so nothing was shown anew.
    EXPECT_EQ(view.steps, (QStringList{"PositionItemTables", "RefreshThumbnail"}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(SearchCommands, TopLevelsModeChoosesATopLevelFirstAndWithCtrl) {
    int browses = 0;
    searchDialogs.browseTopLevel = [&browses](QWidget *, QString *key) {
        ++browses;
        *key = QStringLiteral("TS\tT1");
        return true;
    };
    // A history left from earlier work has to be gone once a new top level is chosen.
    tops.ItemHistory = QStringList{QStringLiteral("stale")};
    // Nothing is shown yet, so the browse runs and the Search dialog does not.
    tops.OnSearch();
    EXPECT_EQ(browses, 1);
    EXPECT_EQ(script.runs, 0);
    EXPECT_EQ(tops.TopLevelKey, Key("T1", "R002"));
    EXPECT_EQ(tops.CurrentItemKey, Key("T1", "R002"));
    EXPECT_EQ(tops.TreeRootKey, Key("T1", "R002"));
    EXPECT_TRUE(tops.ItemHistory.isEmpty());
    EXPECT_EQ(tops.serialClears, 1);
    EXPECT_EQ(tops.manufacturers, QStringList{"TS"});

    // An item is shown: Search looks inside the top level, Ctrl chooses a new one.
    script.result = 0;
    tops.OnSearch();
    EXPECT_EQ(browses, 1);
    // The restriction is the full key of the top level, revision included.
    EXPECT_EQ(script.restrictions, QList<std::optional<QString>>{Key("T1", "R002")});
    // With Ctrl down the browse runs again and the Search dialog does not, so its run count stays
    // at 1. The search also clears the Ctrl state, so the next one is ordinary again.
    CtrlKeyDown = true;
    tops.OnSearch();
    EXPECT_EQ(browses, 2);
    EXPECT_EQ(script.runs, 1);
    EXPECT_FALSE(CtrlKeyDown);
}

TEST_F(SearchCommands, TopLevelsModeTakesTheSerialDialogBeforeTheBrowse) {
    // A global switch that brings in the serial number dialog; it is put back at the end for the
    // tests that follow.
    CatalogueTableFlags.searchSnSixColumns = true;
    int browses = 0;
    bool serialOk = true;
    searchDialogs.browseTopLevel = [&browses](QWidget *, QString *key) {
        ++browses;
        *key = QStringLiteral("TS\tT1");
        return true;
    };
    // When accepted, the dialog sets the keys on the view itself. R009 differs from the view's own
    // R002, so the check below would notice if the choice were replaced.
    searchDialogs.serialNumber = [&serialOk](TDrawViewWnd &v) {
        if (serialOk)
            v.TopLevelKey = v.CurrentItemKey = Key("T1", "R009");
        return serialOk;
    };
    tops.OnSearch();
    EXPECT_EQ(browses, 0);
    EXPECT_EQ(tops.CurrentItemKey, Key("T1", "R009"));
    EXPECT_EQ(tops.serialClears, 0); // the serial number chosen stays the filter
    // A refused serial dialog leads on to the browse, which does clear the serial filters. Ctrl is
    // needed because an item is shown by now.
    serialOk = false;
    CtrlKeyDown = true;
    tops.OnSearch();
    EXPECT_EQ(browses, 1);
    EXPECT_EQ(tops.serialClears, 1);
    CatalogueTableFlags.searchSnSixColumns = false;
}

TEST_F(SearchCommands, TopLevelsModeShowsTheHolderOfAFoundPartAndMarksItsLine) {
    // Turns on the option SY alone, and the function is taken off again at the end of the test.
    viewerHost.host.option = [](const char *name) { return QByteArray(name) == "SY" ? 1 : 0; };
    tops.TopLevelKey = tops.CurrentItemKey = Key("T1");
    tops.OnView.Key = QStringLiteral("TS\tT1");
    tops.catalogue.walkResult = 2;
    // The walk's path from the part's line upwards.
    tops.catalogue.walkPath = {Key("A2") + T + Key("P1") + T + QStringLiteral("7|1"),
                               Key("T1") + T + Key("A2") + T + QStringLiteral("3")};
    script.key = QStringLiteral("TS\tP1");
    tops.OnSearch();
    EXPECT_EQ(tops.TreeRootKey, Key("T1"));
    EXPECT_EQ(tops.FoundPosition, "7|1");
    // The parent in the lowest line is shown, here A2. That line leaves the history and gives the
    // position to mark, while the line from T1 to A2 stays.
    EXPECT_EQ(tops.CurrentItemKey, Key("A2", "R002"));
    EXPECT_EQ(tops.ItemHistory, QStringList{Key("T1") + T + Key("A2") + T + QStringLiteral("3")});
    EXPECT_EQ(tops.toPartList.size(), 1);
    EXPECT_EQ(tops.toPartList.value(0).second, "7|1");
    // The message that marks the line is queued, so the event loop has to run before it can be
    // seen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(tops.Messages.contains(TDrawViewWnd::Message{UM_SYNCITEM, 2, 0, QStringLiteral("7|1")}));

    // An assembly found: the tail of the path is shown.
    tops.catalogue.walkPath = {Key("T1") + T + Key("A2") + T + QStringLiteral("3")};
    script.key = QStringLiteral("TS\tA2");
    tops.OnSearch();
    EXPECT_EQ(tops.CurrentItemKey, Key("A2", "R002"));
    // The path already ends at the assembly found, so its one line is kept whole.
    EXPECT_EQ(tops.ItemHistory.size(), 1);

    // A top level found: worked in from its root.
    script.key = QStringLiteral("TS\tT1");
    // A leftover entry, to show that starting from a top level's root empties the history.
    tops.ItemHistory = QStringList{QStringLiteral("x")};
    tops.OnSearch();
    EXPECT_TRUE(tops.ItemHistory.isEmpty());
    EXPECT_EQ(tops.TopLevelKey, Key("T1", "R002"));

    // From the current assembly: the walk stops there.
    tops.OnView.Key = QStringLiteral("TS\tA2");
    script.fromCurrentAssembly = 1;
    script.key = QStringLiteral("TS\tP1");
    tops.catalogue.walkPath = {Key("A2") + T + Key("P1") + T + QStringLiteral("7|1")};
    tops.OnSearch();
    EXPECT_EQ(tops.TreeRootKey, Key("A2", "R002"));
    EXPECT_TRUE(tops.SearchFromAssembly);
    EXPECT_EQ(tops.CurrentItemKey, Key("A2", "R002"));
    viewerHost.host.option = nullptr;
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
}

// The message appears and the Search dialog is never reached.
TEST_F(SearchCommands, EmptyTopLevelsTableEndsTheViewer) {
    tops.topLevelsEmpty = true;
    tops.OnSearch();
    EXPECT_EQ(boxes.texts(), QStringList{"Top level assemblies database is empty"});
    EXPECT_EQ(script.runs, 0);
}

TEST_F(SearchCommands, StartupDefaultNavigatesWithoutTheDialog) {
    // A key stored here is shown at once in place of the dialog. It is emptied right after the
    // search so that later searches do not take it up.
    ProfileWriteString(QStringLiteral("UD"), QStringLiteral("CURA"), Key("A1"));
    view.OnSearch();
    ProfileWriteString(QStringLiteral("UD"), QStringLiteral("CURA"), QString());
    EXPECT_EQ(script.runs, 0);
    // Six characters cover "TS", "A1" and their two tabs, so the revision is left out of the
    // comparison.
    EXPECT_EQ(view.CurrentItemKey.left(6), "TS\tA1\t");
}

TEST_F(SearchCommands, PartsListPaneAsksForSearchUntilOneRan) {
    AutoSearchDone = false;
    const PartListViewLink &link = view;
    EXPECT_FALSE(link.AutoSearchDone());
    // A cancelled dialog counts as well: the parts list pane stops asking once a search has run,
    // whatever its outcome.
    script.result = 0;
    view.OnSearch();
    EXPECT_TRUE(link.AutoSearchDone());
}

// ---- on the catalogue of the navigation tests, both back ends

class SearchTables : public CatalogueSuite, public SearchCommandsBase {
protected:
    // The catalogues are made once for the whole suite; each test then opens its own session on
    // them.
    static void SetUpTestSuite() { MakeCatalogues(QStringLiteral("search_commands_test")); }
    static void TearDownTestSuite() { DropCatalogues(); }
    void SetUp() override {
        OpenCatalogue();
        Install(searchDialogs, script);
        // Stepping forward and backward starts from a real row, so the scripted dialog has to fill
        // in the position.
        script.seek = true;
        // No fake catalogue is used from here on; the view works on the opened tables.
        view.SetCatalogue(nullptr);
    }
    SearchView view{false};
};

TEST_P(SearchTables, ForwardAndBackwardStepThroughTheOrderToItsEnds) {
    boxes.clear();
    view.OnSearchForward();
    view.OnSearchBackward();
    EXPECT_EQ(boxes.texts(), QStringList(2, "No search has been initiated"));
    // The text is the same for both commands, but only the backward one sets a caption.
    EXPECT_EQ(boxes.captions(), (QStringList{"", "Search"}));
    boxes.clear();

    struct Case {
        int target, order;
        // Null means the first row of the parts table, read when the case runs.
        const char *start;
        bool backward;
        QStringList visited;
        const char *end;
    };
    // From P1 in order 0, forward visits P2 and P3 and then reports the end. Order 3 goes from P3
    // on to QUEL Q1, which order 0 does not reach after TS P3. From the first row, backward visits
    // nothing and reports the beginning at once.
    const Case cases[] = {
        {0, 0, "TS\tP1", false, {"TS\tP2", "TS\tP3"}, "This is the last Part in selected index/order"},
        {0, 0, nullptr, true, {}, "This is the first Part in selected index/order"}, // the first row
        // Number alone: the manufacturer no longer orders.
        {0, 3, "TS\tP3", false, {"QUEL\tQ1"}, "This is the last Part in selected index/order"},
        {1, 0, "TS\tY0", false, {"TS\tY1"}, "This is the last Assembly in selected index/order"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << "/" << c.order << " " << c.start);
        // Set directly because the scripted dialog fills in neither target nor order. The target
        // also picks the table it seeks in.
        view.LastSearch.target = c.target;
        view.LastSearch.order = c.order;
        auto *parts = DialogTable<TCatalogueTable>("TabPcs2");
        ASSERT_TRUE(parts && parts->recfirst() && parts->ReadRecord());
        script.key = c.start ? QString::fromLatin1(c.start) : parts->Text(1) + T + parts->Text(2);
        // What a step found: an assembly shown, or a part whose parents Where offers.
        const auto found = [&] {
            // Relies on the steps being cleared before each command; an old Where would make it
            // read the wrong key. The revision is dropped so that keys compare with the plain ones
            // in the cases.
            return AssemblyKeyOf(view.steps.contains("Where") ? view.whereOf : view.CurrentItemKey);
        };
        view.steps.clear();
        view.OnSearch();
        ASSERT_EQ(found(), script.key);
        QStringList visited;
        // The first message ends the loop. The limit of ten keeps a command that never reports an
        // end from running forever.
        for (int i = 0; i < 10 && boxes.texts().isEmpty(); ++i) {
            const QString before = view.CurrentItemKey;
            view.steps.clear();
            c.backward ? view.OnSearchBackward() : view.OnSearchForward();
            if (boxes.texts().isEmpty()) {
                visited << found();
                // A part is shown where it is used, an assembly itself.
                EXPECT_EQ(view.steps.contains("Where"), c.target == 0);
            } else {
                // Reaching the end reports it and leaves the shown item alone.
                EXPECT_EQ(view.CurrentItemKey, before);
            }
        }
        EXPECT_EQ(visited, c.visited) << visited.join(" ").toStdString();
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromLatin1(c.end)});
        boxes.clear();
    }
}

// Inside a top level the walk's path becomes the history of tree path keys down to the found
// sub-assembly, which is shown.
TEST_P(SearchTables, TopLevelSearchBuildsTheHistoryDownToTheFound) {
    // The structure lines as the program publishes them.
    TabPcsSse1 = session.tables.Get<TAssyPartTable>("TabPcsSse1");
    TabPcsSse2 = session.tables.Get<TAssyPartTable>("TabPcsSse2");
    // Clears the global pointers on every way out, a failed assert included, so later tests do not
    // find them set.
    struct Unpublish {
        ~Unpublish() { TabPcsSse1 = TabPcsSse2 = nullptr; }
    } unpublish;
    SearchView tops(true);
    tops.SetCatalogue(nullptr);
    tops.topLevelsEmpty = false;
    tops.TopLevelKey = tops.CurrentItemKey = tops.OnView.Key = Key("T1");
    // The position stays unfilled, so the walk has to find A1 from its key alone.
    script.seek = false;
    script.key = QStringLiteral("TS\tA1");
    tops.OnSearch();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    ASSERT_EQ(tops.historyAtShow.size(), 1);
    const QStringList f = tops.historyAtShow[0].split(T);
    // A path line is the parent's key in fields 0 to 2, the child's in 3 to 5 and the position in
    // 6. The revisions, fields 2 and 5, are not compared.
    ASSERT_EQ(f.size(), 7);
    EXPECT_EQ(f.mid(0, 2).join(T), "TS\tT1");
    EXPECT_EQ(f.mid(3, 2).join(T), "TS\tA1");
    EXPECT_EQ(f[6].trimmed(), "1");
    EXPECT_EQ(AssemblyKeyOf(tops.CurrentItemKey), "TS\tA1");
    EXPECT_TRUE(tops.steps.contains("UpdateTitleBar"));
}

TEST_P(SearchTables, ABookmarkThatLeadsNowhereIsReportedGone) {
    view.LastSearch.target = 0;
    script.key = QStringLiteral("TS\tP1");
    // A real search comes first; without it the step would report that no search has been
    // initiated.
    view.OnSearch();
    // Key and bookmark are both replaced, so neither can lead back to P1. The bookmark's form
    // depends on the back end: null where Sql() holds, four raw bytes otherwise.
    view.SearchBookmark.key = QStringLiteral("TS\tNOSUCH");
    view.SearchBookmark.bookmark = Sql() ? QVariant() : QVariant(QByteArray("\xff\xff\xff\x7f", 4));
    view.OnSearchForward();
    EXPECT_EQ(boxes.texts(), QStringList{"Last search record has been deleted"});
}

TEST_P(SearchTables, ServiceManualSearchShowsTheAssemblyAndRunsTheTopic) {
    TServMasterTable masters;
    ASSERT_TRUE(masters.Open(0, 1, 0));
    TabServMaster = &masters;
    // Declared after the table and so destroyed before it, which keeps the global pointer from
    // outliving what it points to.
    struct Unpublish {
        ~Unpublish() { TabServMaster = nullptr; }
    } unpublish;
    TCmdUI ui(33100);
    view.OnUpdateSearchServiceManuals(ui);
    EXPECT_TRUE(ui.Enabled);
    int runs = 0;
    QString answer = QStringLiteral("TS\tN1");
    // The answer is read at each run, so the test can change it. A null string acts as Cancel.
    searchDialogs.serviceManuals = [&](QWidget *, QString *assembly) {
        ++runs;
        *assembly = answer;
        return !answer.isNull();
    };
    view.OnSearchServiceManuals();
    EXPECT_EQ(AssemblyKeyOf(view.CurrentItemKey), "TS\tN1");
    EXPECT_EQ(view.sent, QList<int>{16196});
    // The flag is up only while the topic command is sent and down again when the search returns.
    EXPECT_EQ(view.serviceActiveAtSend, QList<bool>{true});
    EXPECT_FALSE(view.ServiceSearchActive);

    // Cancel: nothing shown, no topic.
    answer = QString();
    view.OnSearchServiceManuals();
    // The count is still that of the first search, so the cancelled one sent nothing.
    EXPECT_EQ(view.sent.size(), 1);

    // Top levels: an assembly outside the top level worked in is not shown.
    SearchView tops(true);
    tops.SetCatalogue(nullptr);
    // The tree is rooted at Y0, and N1 does not lie under it.
    tops.TreeRootKey = Key("Y0");
    tops.CurrentItemKey = Key("Y0");
    answer = QStringLiteral("TS\tN1");
    tops.OnSearchServiceManuals();
    EXPECT_FALSE(tops.steps.contains("UpdateTitleBar"));
    EXPECT_EQ(tops.CurrentItemKey, Key("Y0"));
    // The topic command is sent even though the assembly is refused with a message and Y0 stays
    // shown.
    EXPECT_EQ(tops.sent, QList<int>{16196});
    EXPECT_FALSE(boxes.texts().isEmpty());
    // One run was accepted, one cancelled and one made from the top levels view.
    EXPECT_EQ(runs, 3);
}

// Runs every SearchTables test once on each back end, so their expectations have to hold for both.
INSTANTIATE_TEST_SUITE_P(Backends, SearchTables, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendLabel);

// With no manual master rows the command is off and does nothing.
TEST(SearchServiceManuals, OffWithoutManuals) {
    SearchView view(false);
    TCmdUI ui(33100);
    view.OnUpdateSearchServiceManuals(ui);
    EXPECT_FALSE(ui.Enabled);
    bool ran = false;
    ViewerDialogsDouble dialogs;
    dialogs.search.serviceManuals = [&ran](QWidget *, QString *) { return ran = true; };
    // Called directly although the command is disabled, so the handler itself has to check for
    // manuals before it opens the dialog.
    view.OnSearchServiceManuals();
    EXPECT_FALSE(ran);
}

} // namespace
