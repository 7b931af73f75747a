// The assembly tree pane on both back ends: the eager fill with revisions, hidden numbers, manuals and
// indents, the cycle messages, the lazy fill (forced on the local catalogue) with loading on expansion,
// expand levels with the server's confirmation, Select without a rebuild and SelectHistoryPath; the
// service-manual nodes under the serial and model filter, and those of the older SERVDB links.
#include "tests/support/scoped_translator.h"
#include "tests/viewer/navigation_fixture.h"

#include "data/tables/assy_part_table.h"
#include "data/tables/serv_db_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/serv_master_table.h"
#include "platform/profile.h"
#include "viewer/assembly_tree.h"

#include <QApplication>
#include <QMouseEvent>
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

    // The tree of N0 with N1 opened; N1 and its child N11, N11 the current node.
    std::pair<QTreeWidgetItem *, QTreeWidgetItem *> OpenedAtN11(TTreeView &tree) {
        tree.RebuildAssemblyTree();
        QTreeWidgetItem *n1 = Find(tree, Key("N1"));
        if (n1)
            n1->setExpanded(true);
        QTreeWidgetItem *n11 = Find(tree, Key("N11"));
        tree.Tree->setCurrentItem(n11);
        return {n1, n11};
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

// The closing message was a literal that no interface language reached: it is text 49041.
TEST_P(AssemblyTree, CycleMessageFollowsTheInterfaceLanguage) {
    if (Sql())
        GTEST_SKIP() << "the server catalogue fills lazily and meets no cycle here";
    support::ScopedTranslator french(
        {{QStringLiteral("Problem reading tree structure\n\nProbably due to cyclic relation"),
          QStringLiteral("Structure illisible")}});
    view.top = Key("Y0");
    TTreeView tree(&view);
    tree.FillTree();
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts()[1], "Structure illisible");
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
    const auto [n1, n11] = OpenedAtN11(tree);
    ASSERT_NE(n1, nullptr);
    ASSERT_NE(n11, nullptr);
    tree.OnSelect();
    EXPECT_EQ(view.navigations, QList<int>{52});
    EXPECT_EQ(view.current, Key("N11"));
    EXPECT_EQ(view.history.count, 2);
    EXPECT_EQ(view.history.entries,
              (QStringList{Key("N0") + T + Key("N1") + T + "1", Key("N1") + T + Key("N11") + T + "1"}));
    // The view rebuilds the tree only for another top level: the tree keeps its nodes and finds the
    // chosen one by the path.
    tree.Tree->setCurrentItem(tree.Tree->topLevelItem(0));
    tree.SelectHistoryPath();
    EXPECT_EQ(tree.Tree->currentItem(), n11);

    // The root: one empty entry, count 0.
    tree.Tree->setCurrentItem(tree.Tree->topLevelItem(0));
    tree.OnSelect();
    EXPECT_EQ(view.history.count, 0);
    EXPECT_EQ(view.history.entries, QStringList{QString()});
}

// A right click on another node leaves the highlight on the item shown and moves nothing; the left button
// still chooses.
TEST_P(AssemblyTree, ARightClickLeavesTheHighlightOnTheItemShown) {
    TTreeView tree(&view);
    tree.resize(400, 300);
    tree.show();
    const auto [n1, n11] = OpenedAtN11(tree);
    ASSERT_NE(n1, nullptr);
    ASSERT_NE(n11, nullptr);
    QCoreApplication::processEvents();
    const auto click = [&tree](QTreeWidgetItem *item, Qt::MouseButton button) {
        QWidget *port = tree.Tree->viewport();
        const QPoint at = tree.Tree->visualItemRect(item).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(port->mapToGlobal(at)), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(port, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(port->mapToGlobal(at)), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(port, &release);
    };
    click(n1, Qt::RightButton);
    EXPECT_EQ(tree.Tree->currentItem(), n11) << "a right click moved the highlight";
    EXPECT_TRUE(view.navigations.isEmpty());
    click(n1, Qt::LeftButton);
    EXPECT_EQ(tree.Tree->currentItem(), n1);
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

namespace {

// Links and lines under the serial and model filter (N1: a link limited to serials 0100 to 0199 before
// an open one; N3's line limited likewise), and a catalogue whose older SERVDB links describe
// themselves in their eighth column.
class ServiceNodes : public CatalogueSuite {
protected:
    static QStringList Extra() {
        return {
            "INSERT INTO SERV_LINK (FACTNO, ASSYNO, ITEMNO, POSNO, MASTERFACTNO, CODE, TOPIC, FROM_SN, "
            "TO_SN, MODEL) VALUES ('TS', 'N1', '3', '', 'TS', 'MAN1', 'Ch 3', '0100', '0199', ''), "
            "('TS', 'N1', '4', '', 'TS', 'MAN1', 'Ch 4', '', '', '')",
            "UPDATE SSESSE SET HASOPT = 'T' WHERE ASSY_NO = 'N0' AND PCS_NO = 'N3'",
            "INSERT INTO ASSYPARTSN (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, FROM_SN, TO_SN, "
            "MODEL) VALUES ('TS', 'N0', '01', '    3', '', '', '', '0100', '0199', '')"};
    }
    static void Make(const QString &tag, const QStringList &extra) {
        for (Backend b : {Backend::Sqlite, Backend::Postgres})
            catalogues[int(b)] = new relation_fixture::Catalogue(b, tag, Rows() + extra);
    }
    static void SetUpTestSuite() { Make(QStringLiteral("tree_service_nodes"), Extra()); }
    static void TearDownTestSuite() { DropCatalogues(); }
    void SetUp() override {
        qputenv("PELMORA_PROFILE", profile.filePath("profile.ini").toLocal8Bit());
        OpenCatalogue();
        if (HasFatalFailure() || IsSkipped())
            return;
        view.top = view.current = Key("N0");
        TreeServiceLinkChosen = 0;
        // The shared objects the tree reads for lines and links.
        TabPcsSse1 = Open(pcsSse);
        if (CatalogueTableFlags.Has(CatServMaster)) {
            TabServLink = Open(servLink);
            TabServMaster = Open(servMaster);
        } else if (CatalogueTableFlags.Has(CatServDb)) {
            TabServDb1 = Open(servDb);
        }
    }
    void TearDown() override {
        TabPcsSse1 = nullptr;
        TabServLink = nullptr;
        TabServMaster = nullptr;
        TabServDb1 = nullptr;
        for (TDbTable *t :
             std::initializer_list<TDbTable *>{pcsSse.get(), servLink.get(), servMaster.get(), servDb.get()})
            if (t)
                t->Close();
        qunsetenv("PELMORA_PROFILE");
    }
    template <class T> static T *Open(std::unique_ptr<T> &slot) {
        slot = std::make_unique<T>();
        if (!slot->Open(0, 1, 0))
            slot.reset();
        return slot.get();
    }
    static QStringList Texts(QTreeWidgetItem *item) {
        QStringList texts;
        for (int i = 0; item && i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }
    static QTreeWidgetItem *Child(QTreeWidgetItem *item, const QString &start) {
        for (int i = 0; item && i < item->childCount(); ++i)
            if (item->child(i)->text(0).startsWith(start))
                return item->child(i);
        return nullptr;
    }

    QTemporaryDir profile;
    FakeView view;
    std::unique_ptr<TAssyPartTable> pcsSse;
    std::unique_ptr<TServLinkTable> servLink;
    std::unique_ptr<TServMasterTable> servMaster;
    std::unique_ptr<TServDbTable> servDb;
};

TEST_P(ServiceNodes, TheFilterDropsLinksAndLinesAndSelectCountsAsTheFill) {
    ASSERT_NE(TabServLink, nullptr);
    TTreeView tree(&view);
    tree.FillTree();
    QTreeWidgetItem *root = tree.Tree->topLevelItem(0);
    QTreeWidgetItem *n1 = Child(root, "TS  N1");
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(Texts(n1).mid(0, 3),
              (QStringList{"MAN1 Pump housing Vol 1 Ch 2", "MAN1 Pump housing Vol 1 Ch 3",
                           "MAN1 Pump housing Vol 1 Ch 4"}));
    QTreeWidgetItem *n3 = Child(root, "TS  N3");
    ASSERT_NE(n3, nullptr);
    EXPECT_TRUE(n3->text(0).endsWith(" From SN 0100 Up to SN 0199")) << n3->text(0).toStdString();

    // Serial 0500: neither the limited link nor the limited line is shown; the open link moves up.
    TabPcsSse1->filter.serial = TabServLink->filter.serial = QStringLiteral("0500");
    tree.FillTree();
    root = tree.Tree->topLevelItem(0);
    EXPECT_EQ(Child(root, "TS  N3"), nullptr);
    n1 = Child(root, "TS  N1");
    ASSERT_NE(n1, nullptr);
    QTreeWidgetItem *ch4 = Child(n1, "MAN1 Pump housing Vol 1 Ch 4");
    ASSERT_NE(ch4, nullptr);
    EXPECT_EQ(Child(n1, "MAN1 Pump housing Vol 1 Ch 3"), nullptr);
    EXPECT_EQ(tree.NodeStates.value(-TTreeView::NodeOf(ch4)), "  2");

    // Select on it shows N1 and asks Go to Topic for the link by its place (the node's state); the shared
    // link tables stay where their readers left them.
    const QString topicBefore = TabServLink->Topic(), codeBefore = TabServMaster->Code();
    tree.Tree->setCurrentItem(ch4);
    tree.OnSelect();
    EXPECT_EQ(view.current, Key("N1"));
    EXPECT_EQ(TreeServiceLinkChosen, 1);
    EXPECT_EQ(view.posted, QList<int>{16196});
    EXPECT_EQ(TabServLink->Topic(), topicBefore);
    EXPECT_EQ(TabServMaster->Code(), codeBefore);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceNodes, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendLabel);

class OlderServiceLinks : public ServiceNodes {
protected:
    static void SetUpTestSuite() {
        Make(QStringLiteral("tree_servdb_nodes"),
             {"DROP TABLE SERV_MASTER",
              "INSERT INTO SERVDB (FACTNO, ASSY_NO, ITEM_NO, POS_NO, HELPFILE, TOPIC, LINKTYPE, LINKDESCR) "
              "VALUES ('TS', 'N1', '    1', '', 'man.pdf', 'T1', '1', 'First link'), "
              "('TS', 'N1', '    2', '', 'man.pdf', 'T2', '1', 'Second link')"});
    }
};

TEST_P(OlderServiceLinks, EightColumnRowsGiveNodesAndSelectReadsTheRow) {
    ASSERT_FALSE(CatalogueTableFlags.Has(CatServMaster));
    ASSERT_NE(TabServDb1, nullptr);
    TTreeView tree(&view);
    tree.FillTree();
    QTreeWidgetItem *n1 = Child(tree.Tree->topLevelItem(0), "TS  N1");
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(Texts(n1).mid(0, 2), (QStringList{"First link", "Second link"}));
    EXPECT_LT(TTreeView::NodeOf(n1->child(1)), 0);
    EXPECT_EQ(tree.NodeStates.value(-TTreeView::NodeOf(n1->child(1))), "  1");
    // Select asks Go to Topic for the second link by its place; the shared table stays where it stood.
    QString topicBefore, topic;
    TabServDb1->GetColumnText(6, topicBefore);
    tree.Tree->setCurrentItem(n1->child(1));
    tree.OnSelect();
    EXPECT_EQ(view.current, Key("N1"));
    EXPECT_EQ(view.posted, QList<int>{16196});
    EXPECT_EQ(TreeServiceLinkChosen, 1);
    TabServDb1->GetColumnText(6, topic);
    EXPECT_EQ(topic, topicBefore);
}

INSTANTIATE_TEST_SUITE_P(Backends, OlderServiceLinks, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendLabel);

} // namespace
