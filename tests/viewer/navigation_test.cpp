// The structure moves, where-used and the stack against a small catalogue on both back ends: pre-order
// steps with revisions and hidden lines, their end messages and the depth bound on a cycle, the history
// of Parents and Back to Top Level, where-used through sets, and the upward walk with its cycle message.
#include "tests/support/test_app.h"
#include "tests/viewer/navigation_fixture.h"

#include "viewer/navigation.h"
#include "viewer/part_list.h"

#include <QTemporaryDir>

using namespace navigation_test;

namespace {

const QString T = QStringLiteral("\t");

QString Key(const QString &assy, const QString &revision = QString()) {
    return QStringLiteral("TS") + T + assy + T + revision;
}

class Navigation : public CatalogueSuite {
protected:
    static void SetUpTestSuite() { MakeCatalogues(QStringLiteral("navigation_test")); }
    static void TearDownTestSuite() { DropCatalogues(); }
    void SetUp() override {
        OpenCatalogue();
        nav.SetTopLevelsMode(true);
        view.top = view.current = Key("N0");
    }

    FakeView view;
    TNavigation nav{view};
};

TEST_P(Navigation, NextAndPrecedingWalkThePreOrder) {
    // Revisions count as siblings; the self line and the NOTINTREE line make no node.
    const QStringList order = {Key("N1"),         Key("N11"),        Key("R3", "R001"),
                               Key("R3", "R002"), Key("R3", "R003"), Key("N3")};
    for (const QString &expected : order) {
        nav.OnNextAssembly();
        EXPECT_EQ(view.current, expected);
    }
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(view.history.count, 1);
    const QStringList before = view.history.entries;
    nav.OnNextAssembly();
    EXPECT_EQ(boxes.texts(), QStringList{"This is the last Assembly"});
    EXPECT_EQ(view.history.entries, before);
    EXPECT_EQ(view.current, Key("N3"));

    // Back the same way, descending to the last visible descendant of N1.
    for (int i = order.size() - 2; i >= 1; --i) {
        nav.OnPrecedingAssembly();
        EXPECT_EQ(view.current, order[i]);
    }
    EXPECT_EQ(view.history.entries.size(), 2);
    EXPECT_EQ(view.history.entries[1], Key("N1") + T + Key("N11") + T + "1");
    // N11 is N1's first line: the step goes up through Parents.
    nav.OnPrecedingAssembly();
    EXPECT_EQ(view.posted, QList<int>{16150});
    nav.OnParents();
    EXPECT_EQ(view.current, Key("N1"));
    nav.OnParents();
    EXPECT_EQ(view.current, Key("N0"));
    EXPECT_EQ(view.history.count, 0);
    nav.OnPrecedingAssembly();
    EXPECT_EQ(boxes.texts().last(), "This is the first Assembly");
}

TEST_P(Navigation, LeafWithoutHistoryAndBackToTopLevel) {
    view.top = view.current = Key("N3");
    nav.OnNextAssembly();
    EXPECT_EQ(boxes.texts(), QStringList{"There are no child assemblies"});
    EXPECT_TRUE(view.shown.isEmpty());

    nav.OnBackToTopLevel(); // already the top level: nothing
    EXPECT_TRUE(view.shown.isEmpty());
    view.top = Key("N0");
    view.history = {{Key("N0") + T + Key("N1") + T + "1"}, 1};
    nav.OnBackToTopLevel();
    EXPECT_EQ(view.current, Key("N0"));
    EXPECT_EQ(view.history.count, 0);
    EXPECT_TRUE(view.history.entries.isEmpty());
}

TEST_P(Navigation, PrecedingDescentOnACycleStopsAtTheBound) {
    view.top = Key("Y0");
    view.current = Key("Y1");
    view.history = {{Key("Y0") + T + Key("Y1") + T + "2"}, 1};
    nav.OnPrecedingAssembly();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().value(0).startsWith("There is a cyclic relation around TS C"))
        << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(view.history.count, TNavigation::DepthLimit + 1);
    EXPECT_EQ(view.history.entries.size(), view.history.count);
    EXPECT_EQ(view.shown.size(), 1);
}

TEST_P(Navigation, ChildrenAppendsTheChosenLine) {
    view.choice = Key("N1") + T + "1";
    nav.OnChildren();
    EXPECT_EQ(view.relationModes, QList<int>{4});
    EXPECT_EQ(view.current, Key("N1"));
    EXPECT_EQ(view.history.entries, QStringList{Key("N0") + T + Key("N1") + T + "1"});
    view.current = Key("N11");
    nav.OnChildren();
    EXPECT_EQ(boxes.texts(), QStringList{"There are no child assemblies"});
}

TEST_P(Navigation, WhereUsedDirectAndThroughSets) {
    nav.SetTopLevelsMode(false);
    // P2 has one parent: shown at once, stepping stays off.
    view.current = Key("P2");
    nav.OnWhere();
    EXPECT_TRUE(view.relationModes.isEmpty());
    EXPECT_EQ(view.current, Key("R3"));
    EXPECT_EQ(view.synced, QStringList{"1"});
    EXPECT_TRUE(view.whereUsed);
    EXPECT_EQ(view.keeps.last(), 1);
    EXPECT_FALSE(nav.OnUpdateWhereNext());

    // M1 is only in set K1, which is in A3 and inside set K2 (in A4).
    EXPECT_EQ(nav.CollectParents(Key("M1")), 2);
    EXPECT_EQ(nav.WhereUsedParents, (QStringList{Key("A3") + T + "1@S1", Key("A4") + T + "1@S2@S1"}));

    // P1 in A1 and A2: the list is offered; Next and Prior step through it.
    view.current = Key("P1");
    view.choice = Key("A1") + T + "3";
    nav.OnWhere();
    EXPECT_EQ(view.relationModes, QList<int>{0});
    EXPECT_EQ(nav.WhereUsedCount, 2);
    EXPECT_EQ(view.current, Key("A1"));
    EXPECT_FALSE(nav.OnUpdateWherePrior());
    ASSERT_TRUE(nav.OnUpdateWhereNext());
    nav.OnWhereNext();
    EXPECT_EQ(view.current, Key("A2"));
    EXPECT_EQ(view.keeps.last(), 1);
    EXPECT_FALSE(nav.OnUpdateWhereNext());
    nav.OnWherePrior();
    EXPECT_EQ(view.current, Key("A1"));
    // The list is given the lines Where read, and shows from them what it shows reading them itself.
    EXPECT_EQ(view.handed.lines.Size(), 2u);
    const RelationFill read = FillRelationList(0, Key("P1")),
                       handed = FillRelationList(0, Key("P1"), 0, nullptr, &view.handed);
    ASSERT_EQ(handed.rows.size(), read.rows.size());
    for (size_t i = 0; i < read.rows.size(); ++i) {
        EXPECT_EQ(handed.rows[i].key, read.rows[i].key);
        EXPECT_EQ(handed.rows[i].cells, read.rows[i].cells);
    }
    // The stepping rules follow the view's mode: ended there, Next is off.
    ASSERT_TRUE(nav.OnUpdateWhereNext());
    view.whereUsed = false;
    EXPECT_FALSE(nav.OnUpdateWhereNext());
}

TEST_P(Navigation, WalkFindsThePathAndReportsACycleOnce) {
    nav.TreeRootKey = Key("T1");
    QStringList history;
    EXPECT_EQ(nav.FindPathToRoot(Key("P1"), history), 2);
    EXPECT_EQ(history,
              (QStringList{Key("T1") + T + Key("A1") + T + "1", Key("A1") + T + Key("P1") + T + "3"}));

    const qint64 before = nav.Queries();
    EXPECT_EQ(nav.FindPathToRoot(Key("P1"), history), 2);
    EXPECT_EQ(nav.Queries(), before); // answered from memory

    EXPECT_EQ(nav.FindPathToRoot(Key("P3"), history), 0);
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().value(0).startsWith("There is a cyclic relation around TS C"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Navigation, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendLabel);

// The stack needs no catalogue.
TEST(NavigationStack, KeepsTheLastSixItems) {
    MessageBoxRecorder boxes;
    FakeView view;
    TNavigation nav(view);
    for (int i = 1; i <= 7; ++i)
        nav.PushRecentItem(Key(QString::number(i)));
    for (int i = 6; i >= 2; --i) {
        nav.OnStack();
        EXPECT_EQ(view.current, Key(QString::number(i)));
    }
    EXPECT_TRUE(boxes.texts().isEmpty());
    nav.OnStack();
    EXPECT_EQ(boxes.texts(), QStringList{"The stack is empty"});
    EXPECT_EQ(view.pushes, QList<int>(5, 0));
}

} // namespace

namespace {

// The start-up defaults of the two modes stay apart; Search goes to the stored key without a dialog.
TEST(NavigationSearch, StartupDefaultsPerMode) {
    QTemporaryDir dir;
    qputenv("PELMORA_PROFILE", dir.filePath("profile.ini").toLocal8Bit());
    MessageBoxRecorder boxes;
    FakeView view;
    TNavigation nav(view);
    view.current = Key("A2");
    view.top = Key("T1");
    nav.OnSetStartupDefault(false); // not an assembly: nothing
    EXPECT_TRUE(nav.StartupDefault().isEmpty());
    nav.OnSetStartupDefault(true);
    nav.SetTopLevelsMode(true);
    nav.OnSetStartupDefault(true);
    EXPECT_EQ(nav.StartupDefault(), Key("T1"));
    nav.OnResetStartupDefault();
    EXPECT_TRUE(nav.StartupDefault().isEmpty());
    nav.SetTopLevelsMode(false);
    EXPECT_EQ(nav.StartupDefault(), Key("A2"));

    EXPECT_FALSE(nav.SearchStartupDefault()); // an item is current: the dialog's turn
    view.current.clear();
    CtrlKeyDown = true;
    EXPECT_TRUE(nav.SearchStartupDefault());
    EXPECT_TRUE(nav.SearchWithCtrl);
    EXPECT_FALSE(CtrlKeyDown);
    EXPECT_EQ(view.navigations, QList<int>{100});
    EXPECT_EQ(view.current, Key("A2"));

    EXPECT_FALSE(nav.CheckSearchDone(true));
    EXPECT_FALSE(nav.CheckSearchDone(false));
    EXPECT_EQ(boxes.texts(), QStringList(2, "No search has been initiated"));
    EXPECT_EQ(boxes.captions(), (QStringList{"Search", ""}));
    qunsetenv("PELMORA_PROFILE");
}

} // namespace
