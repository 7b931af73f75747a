// The assembly tree pane on both back ends: the eager fill with revisions, hidden numbers, manuals and
// indents, the cycle messages, the lazy fill (forced on the local catalogue) with loading on expansion,
// expand levels with the server's confirmation, Select without a rebuild and SelectHistoryPath.
#include "tests/viewer/navigation_fixture.h"

#include "platform/profile.h"
#include "viewer/assembly_tree.h"

#include <QTemporaryDir>

using namespace navigation_test;

namespace {

const QString T = QStringLiteral("\t");

QString Key(const QString &assy, const QString &revision = QString()) {
    return QStringLiteral("TS") + T + assy + T + revision;
}

class AssemblyTree : public CatalogueSuite {
protected:
    static void SetUpTestSuite() { MakeCatalogues(QStringLiteral("assembly_tree_test")); }
    static void TearDownTestSuite() { DropCatalogues(); }
    void SetUp() override {
        qputenv("PELMORA_PROFILE", profile.filePath("profile.ini").toLocal8Bit());
        OpenCatalogue();
        view.top = view.current = Key("N0");
    }
    void TearDown() override {
        TTreeView::ForceLazy = false;
        qunsetenv("PELMORA_PROFILE");
    }
    QStringList ChildKeys(TTreeView &tree, QTreeWidgetItem *item) {
        QStringList keys;
        for (int i = 0; item && i < item->childCount(); ++i)
            keys << (TTreeView::NodeOf(item->child(i)) < 0
                         ? QStringLiteral("manual")
                         : tree.NodeKeys.value(TTreeView::NodeOf(item->child(i))));
        return keys;
    }
    QTreeWidgetItem *Find(TTreeView &tree, const QString &key) {
        for (int n = 1; n <= tree.NodeCount; ++n)
            if (tree.NodeKeys.value(n) == key && tree.NodeHandles.value(n))
                return tree.NodeHandles.value(n);
        return nullptr;
    }

    QTemporaryDir profile;
    FakeView view;
};

TEST_P(AssemblyTree, EagerFillShowsTheWholeStructure) {
    if (Sql())
        GTEST_SKIP() << "the server catalogue fills lazily";
    TTreeView tree(&view);
    tree.RebuildAssemblyTree();
    QTreeWidgetItem *root = tree.Tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree.NodeKeys.value(1), Key("N0"));
    EXPECT_TRUE(root->text(0).startsWith("TS  N0  Top machine")) << root->text(0).toStdString();
    // Three revisions as siblings; no node for the NOTINTREE line or the line naming N1 itself.
    EXPECT_EQ(ChildKeys(tree, root),
              (QStringList{Key("N1"), Key("R3", "R001"), Key("R3", "R002"), Key("R3", "R003"), Key("N3")}));
    QTreeWidgetItem *n1 = root->child(0);
    // The manual whose master row is missing uses up sequence 0.
    EXPECT_EQ(ChildKeys(tree, n1), (QStringList{"manual", Key("N11")}));
    EXPECT_EQ(tree.NodeStates.value(-TTreeView::NodeOf(n1->child(0))), "  1");
    EXPECT_TRUE(n1->child(0)->text(0).startsWith("MAN1 Pump housing Vol 1 Ch 2"))
        << n1->child(0)->text(0).toStdString();
    EXPECT_TRUE(root->child(2)->text(0).endsWith("Rev two"));
    // Two blanks per level after the number, and the dash for a hidden number.
    EXPECT_TRUE(n1->text(0).startsWith("TS  N1    Gear box")) << n1->text(0).toStdString();
    EXPECT_TRUE(n1->child(1)->text(0).startsWith("TS  -" + QString(14, ' ') + "      Gear box"))
        << n1->child(1)->text(0).toStdString();
    EXPECT_EQ(tree.NodePathKeys.value(TTreeView::NodeOf(n1->child(1))), Key("N1") + T + Key("N11") + T + "1");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    // The default level 2 opens the root and N1.
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(n1->isExpanded());
    EXPECT_EQ(ProfileGetInt("TV", "IE", 0), 2);
    tree.OnExpandLevel(1);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_FALSE(n1->isExpanded());
}

TEST_P(AssemblyTree, CycleMessagesOnlyWhenEager) {
    view.top = Key("Y0");
    TTreeView tree(&view);
    tree.FillTree();
    if (Sql()) {
        EXPECT_TRUE(boxes.texts().isEmpty());
        return;
    }
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[0].startsWith("There is a cyclic relation around TS D"));
    EXPECT_EQ(boxes.texts()[1], "Problem reading tree structure\n\nProbably due to cyclic relation");
    EXPECT_GT(tree.NodeCount, 50); // the nodes filled so far stay
}

TEST_P(AssemblyTree, LazyFillLoadsOnExpansion) {
    TTreeView::ForceLazy = true;
    view.top = Key("Y0");
    TTreeView tree(&view);
    tree.FillTree();
    EXPECT_TRUE(boxes.texts().isEmpty());
    QTreeWidgetItem *d1 = Find(tree, Key("D1"));
    ASSERT_NE(d1, nullptr);
    EXPECT_EQ(tree.NodeStates.value(TTreeView::NodeOf(d1)), "N");
    // Expanding again and again along the cycle.
    QTreeWidgetItem *node = d1;
    for (int i = 0; i < 4; ++i) {
        node->setExpanded(true);
        ASSERT_EQ(node->childCount(), 1);
        node = node->child(0);
    }
    EXPECT_EQ(tree.NodeKeys.value(TTreeView::NodeOf(node)), Key("D1"));
    EXPECT_TRUE(tree.NodeStates.value(TTreeView::NodeOf(d1)).isEmpty());
}

TEST_P(AssemblyTree, SelectKeepsTheTreeAndTheHistoryPathFindsTheNode) {
    TTreeView tree(&view);
    tree.RebuildAssemblyTree();
    QTreeWidgetItem *n1 = Find(tree, Key("N1"));
    ASSERT_NE(n1, nullptr);
    n1->setExpanded(true);
    QTreeWidgetItem *n11 = Find(tree, Key("N11"));
    ASSERT_NE(n11, nullptr);
    tree.Tree->setCurrentItem(n11);
    tree.OnSelect();
    EXPECT_EQ(view.navigations, QList<int>{52});
    EXPECT_EQ(view.current, Key("N11"));
    EXPECT_EQ(view.history.count, 2);
    EXPECT_EQ(view.history.entries,
              (QStringList{Key("N0") + T + Key("N1") + T + "1", Key("N1") + T + Key("N11") + T + "1"}));
    const int nodes = tree.NodeCount;
    tree.RebuildAssemblyTree(); // the view's show after the tree's own navigation
    EXPECT_EQ(tree.NodeCount, nodes);
    EXPECT_EQ(Find(tree, Key("N11")), n11);
    tree.Tree->setCurrentItem(tree.Tree->topLevelItem(0));
    tree.SelectHistoryPath();
    EXPECT_EQ(tree.Tree->currentItem(), n11);

    // The root: one empty entry, count 0.
    tree.Tree->setCurrentItem(tree.Tree->topLevelItem(0));
    tree.OnSelect();
    EXPECT_EQ(view.history.count, 0);
    EXPECT_EQ(view.history.entries, QStringList{QString()});
}

TEST_P(AssemblyTree, HistoryPathExpandsALazyTree) {
    TTreeView::ForceLazy = true;
    view.history = {{Key("N0") + T + Key("N1") + T + "1", Key("N1") + T + Key("N11") + T + "1"}, 2};
    TTreeView tree(&view);
    tree.RebuildAssemblyTree();
    tree.SelectHistoryPath();
    ASSERT_NE(tree.Tree->currentItem(), nullptr);
    EXPECT_EQ(tree.NodeKeys.value(TTreeView::NodeOf(tree.Tree->currentItem())), Key("N11"));
}

TEST_P(AssemblyTree, DeepLevelsAskOnTheServer) {
    TTreeView tree(&view);
    tree.RebuildAssemblyTree();
    boxes.setAnswers({IDNO});
    tree.OnExpandLevel(3);
    if (Sql()) {
        EXPECT_EQ(boxes.texts(), QStringList{"Expanding may take a LONG time!\n\nIs it OK to expand?"});
        EXPECT_EQ(boxes.captions(), QStringList{"Warning"});
        EXPECT_FALSE(Find(tree, Key("N1"))->isExpanded());
    } else {
        EXPECT_TRUE(boxes.texts().isEmpty());
        EXPECT_TRUE(Find(tree, Key("N1"))->isExpanded());
    }
    EXPECT_EQ(tree.ExpandLevel, 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, AssemblyTree, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendLabel);

} // namespace
