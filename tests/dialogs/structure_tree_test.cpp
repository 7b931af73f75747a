// The structure tree and its dialog on both back ends: revisions as sibling nodes, a leaf kind that
// stops the walk, the cycle messages, loading on expansion on the server catalogue, the machine path
// list, the up walk, and the expand level kept under "TB"/"MI".
#include "dialogs/structure_tree.h"
#include "dialogs/tree_structure_dlg.h"

#include "dialogs/relation_list_services.h"
#include "tests/dialogs/relation_doubles.h"
#include "tests/dialogs/relation_list_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/scoped_translator.h"
#include "tests/support/test_app.h"

#include "platform/profile.h"
#include "util/widgets/control_id.h"

#include <QLabel>
#include <QPushButton>

using support::Backend;

namespace {

// Builds four separate structures on the shared rows: T2 over R3 and the leaf kind A1, the cycle
// D1 to D2 to D1, T3 over E1 with E2 and E4 (E3 below E2), and T4 over R3, X1, G1 and G2. Node
// counts and paths in the tests follow from these lines, so a line added to one of them changes
// the expected numbers.
QStringList TreeRows() {
    QStringList rows = relation_fixture::Rows();
    // The specification is a dictionary code too.
    rows << "INSERT INTO DICT (CODE, DESC0) VALUES ('TD009', 'Heavy duty')";
    // E2 has HIDEASSY set, which is what puts a dash in place of its number in the label. T3 and
    // E1 carry TD009 as specification, so their labels end in "Heavy duty".
    rows
        << "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, SPEC, INTERNO, ISPROD, HIDEASSY, HASSER) VALUES "
           "('TS', 'T2', 'TD003', '', '', 'T', 'F', 'F'), ('TS', 'T3', 'TD003', 'TD009', '', 'T', 'F', 'F'), "
           "('TS', 'D1', 'TD002', '', '', '', 'F', 'F'), ('TS', 'D2', 'TD002', '', '', '', 'F', 'F'), "
           "('TS', 'E1', 'TD002', 'TD009', '', '', 'F', 'F'), ('TS', 'E2', 'TD002', '', '', '', 'T', 'F'), "
           "('TS', 'E3', 'TD002', '', '', '', 'F', 'F'), ('TS', 'E4', 'TD002', '', '', '', 'F', 'F'), "
           "('TS', 'T4', 'TD003', '', '', 'T', 'F', 'F'), ('TS', 'X1', 'TD002', '', '', '', 'F', 'F'), "
           "('TS', 'G1', 'TD002', '', '', '', 'F', 'F'), ('TS', 'G2', 'TD002', '', '', '', 'F', 'F')";
    // T4 uses R3 (three revisions) on a line without a revision: X1, G1 and G2 stand once below each.
    const char *lines[][4] = {{"T2", "    1", "R3", ""}, {"T2", "    2", "A1", ""}, {"A1", "    9", "A3", ""},
                              {"D1", "    1", "D2", ""}, {"D2", "    1", "D1", ""}, {"T3", "    1", "E1", ""},
                              {"E1", "    1", "E2", ""}, {"E1", "    2", "E4", ""}, {"E2", "    1", "E3", ""},
                              {"T4", "    1", "R3", ""}, {"R3", "    2", "X1", ""}, {"X1", "    1", "G1", ""},
                              {"X1", "    2", "G2", ""}};
    // Each entry is parent, item number, child and child revision. The item numbers are padded to
    // five characters, yet the path list later shows them trimmed, "1" for "    1". The revision
    // is empty in all entries, which is why the line to R3 fans out into one node per revision.
    for (const auto &l : lines)
        rows << QStringLiteral(
                    "INSERT INTO SSESSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, FACTNOCHIL, "
                    "PCS_NO, SN_NO_CHIL, HIDEREF, NOTINTREE, HASOPT) VALUES ('TS', '%1', '01', '%2', '', "
                    "'', '', 'TS', '%3', '%4', 'F', 'F', 'F')")
                    .arg(l[0], l[1], l[2], l[3]);
    return rows;
}

struct StructureTreeCatalogue {
    static constexpr const char *kTag = "structure_tree_test";
    static QStringList Rows(Backend) { return TreeRows(); }
};

class StructureTree : public relation_fixture::BothBackends<StructureTreeCatalogue> {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (!Ready())
            return;
        // The machine tree takes its root from topLevel and keeps the chosen path in this list.
        // Two trees built in one test share the list, and that is how the second one finds the
        // choice made in the first.
        doubles.view.history = &history;
        doubles.view.topLevel = QStringLiteral("TS\tT3\t");
    }
    bool Sql() const { return GetParam() == Backend::Postgres; }
    // Keys of the direct children in display order. A null item gives an empty list, so a missing
    // node shows up as a failed comparison and not as a crash.
    static QStringList ChildKeys(AssemblyTreeCtrl &tree, QTreeWidgetItem *item) {
        QStringList keys;
        for (int i = 0; item && i < item->childCount(); ++i)
            keys << tree.NodeKey(AssemblyTreeCtrl::NodeOf(item->child(i)));
        return keys;
    }
    // Walks the tree from the top down and returns the first node with the key, or null. Where an
    // assembly stands in several places, as X1 does below each revision of R3, this finds the
    // topmost one; such tests need a search below a known parent.
    static QTreeWidgetItem *Find(AssemblyTreeCtrl &tree, const QString &key) {
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            if (tree.NodeKey(AssemblyTreeCtrl::NodeOf(*it)) == key)
                return *it;
        return nullptr;
    }

    RelationDoubles doubles;
    QStringList history;
};

TEST_P(StructureTree, RevisionsAreSiblingsAndLeafKindStops) {
    AssemblyTreeCtrl tree(AssemblyTreeCtrl::Down);
    tree.SetRootKey(QStringLiteral("TS\tT2\t"));
    tree.Fill();
    QTreeWidgetItem *root = tree.RootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->text(0).startsWith(QStringLiteral("TS  T2  Top machine")));
    // A key is manufacturer, assembly and revision joined by tabs, with the last part empty when
    // there is no revision. The three R3 nodes come from item 1 and therefore stand before A1,
    // item 2.
    EXPECT_EQ(ChildKeys(tree, root),
              (QStringList{"TS\tR3\tR001", "TS\tR3\tR002", "TS\tR3\tR003", "TS\tA1\t"}));
    EXPECT_TRUE(root->child(1)->text(0).endsWith(QStringLiteral("Rev two")))
        << root->child(1)->text(0).toStdString();
    // A1 is of kind "L": its own sub-assembly line is not followed.
    EXPECT_EQ(root->child(3)->childCount(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty());
    // A fresh fill leaves the root selected; the dialog test further down relies on this when it
    // selects without moving.
    EXPECT_EQ(tree.currentItem(), root);

    // Labels without the manufacturer code, the dash for a hidden number, and the dictionary's texts
    // for both the description and the specification.
    doubles.program.options.insert("HCT");
    // The same control is filled a second time: the new root replaces the old tree, and the option
    // set just above applies to the labels built from here on.
    tree.SetRootKey(QStringLiteral("TS\tT3\t"));
    tree.Fill();
    EXPECT_TRUE(tree.RootItem()->text(0).endsWith(QStringLiteral("Top machine Heavy duty")))
        << tree.RootItem()->text(0).toStdString();
    QTreeWidgetItem *e1 = tree.RootItem()->child(0);
    ASSERT_NE(e1, nullptr);
    EXPECT_TRUE(e1->text(0).startsWith(QStringLiteral("  E1  "))) << e1->text(0).toStdString();
    EXPECT_TRUE(e1->text(0).endsWith(QStringLiteral("Gear box Heavy duty"))) << e1->text(0).toStdString();
    // Labels are indented by two spaces per level, so E2, two levels down, starts with four. Its
    // dash is padded to 15 characters, followed by the two separating spaces.
    if (!Sql()) {
        ASSERT_GT(e1->childCount(), 0);
        EXPECT_TRUE(e1->child(0)->text(0).startsWith(QStringLiteral("    -") + QString(14, ' ') + "  "));
    }
}

TEST_P(StructureTree, CycleShowsBothMessagesAndKeepsTheNodes) {
    if (Sql())
        GTEST_SKIP() << "the server catalogue loads two levels at a time";
    AssemblyTreeCtrl tree(AssemblyTreeCtrl::Down);
    tree.SetRootKey(QStringLiteral("TS\tD1\t"));
    tree.Fill();
    // The first message names the place of the cycle and the second closes the walk. The prefix
    // stops at "TS D" so that either D1 or D2 may be named.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("There is a cyclic relation around TS D")));
    EXPECT_EQ(boxes.texts()[1],
              QStringLiteral("Problem reading tree structure\n\nProbably due to cyclic relation"));
    // D1 and D2 have one child each, so the tree is a single chain: the root and 50 levels below
    // it. The nodes built before the walk gave up stay in the tree.
    EXPECT_EQ(tree.NodeCount(), 51);
}

// The closing message was a literal that no interface language reached: it is text 49041.
TEST_P(StructureTree, CycleMessageFollowsTheInterfaceLanguage) {
    if (Sql())
        GTEST_SKIP() << "the server catalogue loads two levels at a time";
    // Has to be in place before Fill, which raises the message. The entry is keyed by the full
    // English wording, line breaks included.
    support::ScopedTranslator french(
        {{QStringLiteral("Problem reading tree structure\n\nProbably due to cyclic relation"),
          QStringLiteral("Structure illisible")}});
    AssemblyTreeCtrl tree(AssemblyTreeCtrl::Down);
    tree.SetRootKey(QStringLiteral("TS\tD1\t"));
    tree.Fill();
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts()[1], QStringLiteral("Structure illisible"));
}

TEST_P(StructureTree, ServerCatalogueLoadsChildrenOnExpansion) {
    AssemblyTreeCtrl tree(AssemblyTreeCtrl::Down);
    tree.SetRootKey(QStringLiteral("TS\tT3\t"));
    tree.Fill();
    QTreeWidgetItem *e1 = Find(tree, QStringLiteral("TS\tE1\t"));
    ASSERT_NE(e1, nullptr);
    // The local catalogue reads the whole structure at once: T3, E1, E2, E4 and E3 make five
    // nodes.
    if (!Sql()) {
        EXPECT_EQ(ChildKeys(tree, e1), (QStringList{"TS\tE2\t", "TS\tE4\t"}));
        EXPECT_EQ(tree.NodeCount(), 5);
        return;
    }
    // One placeholder under the first level until it is expanded.
    EXPECT_EQ(ChildKeys(tree, e1), (QStringList{"TS\tE2\t"}));
    // T3, E1 and the one entry below E1. E4 is missing until E1 is expanded, so code that counts
    // or searches children on the server catalogue has to expand the parent first.
    EXPECT_EQ(tree.NodeCount(), 3);
    EXPECT_TRUE(tree.LoadPending(AssemblyTreeCtrl::NodeOf(e1)));
    // Expanding replaces the single entry with the full list of children and loads one entry below
    // them in turn, here E3 under E2, so that E2 can be expanded as well.
    e1->setExpanded(true);
    EXPECT_EQ(ChildKeys(tree, e1), (QStringList{"TS\tE2\t", "TS\tE4\t"}));
    EXPECT_FALSE(tree.LoadPending(AssemblyTreeCtrl::NodeOf(e1)));
    EXPECT_EQ(ChildKeys(tree, e1->child(0)), (QStringList{"TS\tE3\t"}));
    // Closing and opening again must not load a second time, or E2 and E4 would be listed twice.
    e1->setExpanded(false);
    e1->setExpanded(true);
    EXPECT_EQ(e1->childCount(), 2);
}

TEST_P(StructureTree, MachineChoiceRebuildsThePathList) {
    if (Sql())
        GTEST_SKIP() << "the machine structure is not offered on the server catalogue";
    AssemblyTreeCtrl tree(AssemblyTreeCtrl::Machine);
    // No SetRootKey here: in this mode the root is the view's topLevel, T3.
    tree.Fill();
    QTreeWidgetItem *e3 = Find(tree, QStringLiteral("TS\tE3\t"));
    ASSERT_NE(e3, nullptr);
    tree.setCurrentItem(e3);
    EXPECT_EQ(tree.GetChosenKey(), QStringLiteral("TS\tE3\t"));
    ASSERT_EQ(history.size(), 3);
    // An entry is the parent key, the child key and the item number of the line between them, top
    // step first. Choosing E3 stores T3 to E1, E1 to E2 and E2 to E3; the root has no entry of its
    // own.
    EXPECT_EQ(history[0], QStringLiteral("TS\tT3\t\tTS\tE1\t\t1"));
    EXPECT_EQ(history[2], QStringLiteral("TS\tE2\t\tTS\tE3\t\t1"));
    // The last path entry preselects its node at the next fill.
    AssemblyTreeCtrl again(AssemblyTreeCtrl::Machine);
    again.Fill();
    EXPECT_EQ(again.NodeKey(AssemblyTreeCtrl::NodeOf(again.currentItem())), QStringLiteral("TS\tE3\t"));
    // No step leads to the root, so choosing it empties the list.
    again.setCurrentItem(again.RootItem());
    EXPECT_EQ(again.GetChosenKey(), QStringLiteral("TS\tT3\t"));
    EXPECT_TRUE(history.isEmpty());
}

// A node chosen two levels below a revision node is found again below that revision, not below one of its
// twins, which share every later step of the path; the server catalogue loads the path's nodes to reach
// it.
TEST_P(StructureTree, MachineTreeReopensBelowTheRevisionChosen) {
    doubles.view.topLevel = QStringLiteral("TS\tT4\t");
    // Looks at direct children and no deeper, unlike Find, because X1, G1 and G2 occur below all
    // three revisions and the parent decides which one is meant.
    const auto nodeOf = [](AssemblyTreeCtrl &tree, QTreeWidgetItem *item, const QString &key) {
        for (int i = 0; item && i < item->childCount(); ++i) {
            QTreeWidgetItem *c = item->child(i);
            if (tree.NodeKey(AssemblyTreeCtrl::NodeOf(c)) == key)
                return c;
        }
        // The cast gives both returns of the lambda the same type; a bare nullptr would not
        // compile with the deduced return type.
        return static_cast<QTreeWidgetItem *>(nullptr);
    };
    // Joins the keys from the root down to the item. The revision is part of the R3 key, so the
    // paths of twin nodes differ although their own keys are equal. A null item gives an empty
    // string.
    const auto keysUp = [](AssemblyTreeCtrl &tree, QTreeWidgetItem *item) {
        QStringList keys;
        for (; item; item = item->parent())
            keys.prepend(tree.NodeKey(AssemblyTreeCtrl::NodeOf(item)));
        return keys.join(QLatin1Char('/'));
    };
    // Each revision in turn, the middle one first: neither the first nor the last twin may stand in.
    for (const char *revision : {"R002", "R001", "R003"}) {
        SCOPED_TRACE(revision);
        for (const char *leaf : {"G1", "G2"}) {
            // Without this the first tree would start on the path chosen in the round before.
            history.clear();
            AssemblyTreeCtrl tree(AssemblyTreeCtrl::Machine);
            tree.Fill();
            QTreeWidgetItem *r = nodeOf(tree, tree.RootItem(), QStringLiteral("TS\tR3\t") + revision);
            ASSERT_NE(r, nullptr);
            r->setExpanded(true);
            QTreeWidgetItem *x = nodeOf(tree, r, QStringLiteral("TS\tX1\t"));
            ASSERT_NE(x, nullptr);
            // On the server catalogue G2, the second child of X1, is not there until X1 is
            // expanded, so each level is expanded before the next node is looked up.
            x->setExpanded(true);
            QTreeWidgetItem *g = nodeOf(tree, x, QStringLiteral("TS\t") + leaf + QStringLiteral("\t"));
            ASSERT_NE(g, nullptr);
            const QString chosen = keysUp(tree, g);
            tree.setCurrentItem(g);
            EXPECT_EQ(tree.GetChosenKey(), QStringLiteral("TS\t") + leaf + QStringLiteral("\t"));
            // The steps are T4 to R3, R3 to X1 and X1 to the leaf. The later two are alike for all
            // three revisions, so the first has to tell them apart.
            ASSERT_EQ(history.size(), 3);

            AssemblyTreeCtrl again(AssemblyTreeCtrl::Machine);
            again.Fill();
            EXPECT_EQ(keysUp(again, again.currentItem()).toStdString(), chosen.toStdString());
        }
    }
}

TEST_P(StructureTree, UpWalkReachesEveryParent) {
    AssemblyTreeCtrl tree(AssemblyTreeCtrl::Up);
    tree.SetRootKey(QStringLiteral("TS\tA1\t"));
    tree.Fill();
    EXPECT_EQ(ChildKeys(tree, tree.RootItem()), (QStringList{"TS\tA2\t", "TS\tT1\t"}));
}

// The level the dialog opens at is not stored by opening it: Escape leaves the profile as it was.
TEST_P(StructureTree, EscapeLeavesTheStoredLevel) {
    // Empties the entry, so the level seen below is the dialog's own default: 2 on the local
    // catalogue, 1 on the server. Both the entry and the key must still be empty after the dialog
    // is rejected.
    ProfileWriteString(QStringLiteral("TB"), QStringLiteral("MI"), QString());
    session.tables.view.itemKey = QStringLiteral("TS\tT3\t");
    QString key;
    TTreeStructureDlg dlg(nullptr, 50, &key);
    support::WhenModalDialog<TTreeStructureDlg>([this](TTreeStructureDlg *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ExpandLevel(), Sql() ? 1 : 2);
        d->reject();
    });
    EXPECT_NE(dlg.DoModal(), 1);
    EXPECT_EQ(key, QString());
    EXPECT_EQ(ProfileGetString(QStringLiteral("TB"), QStringLiteral("MI")).toStdString(), "");
}

TEST_P(StructureTree, DialogKeepsTheExpandLevel) {
    struct Case {
        int stored; // -1: none
        int expected;
    };
    // The first case writes 2 itself and expects it back. A stored 7 is not taken as a level and
    // becomes 0, while 100 is kept. On the server catalogue the level is 1 whatever was stored.
    for (const Case c : {Case{-1, 2}, Case{7, 0}, Case{100, 100}}) {
        SCOPED_TRACE(c.stored);
        if (c.stored < 0)
            ProfileWriteInt(QStringLiteral("TB"), QStringLiteral("MI"), 2);
        else
            ProfileWriteInt(QStringLiteral("TB"), QStringLiteral("MI"), c.stored);
        session.tables.view.itemKey = QStringLiteral("TS\tT3\t");
        QString key;
        TTreeStructureDlg dlg(nullptr, 50, &key);
        support::WhenModalDialog<TTreeStructureDlg>([this, c](TTreeStructureDlg *d) {
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Tree Structure ( Down )"));
            const bool sql = Sql();
            EXPECT_EQ(FindControl<QPushButton>(d, TTreeStructureDlg::kAllId)->isVisible(), !sql);
            EXPECT_EQ(d->ExpandLevel(), sql ? 1 : c.expected);
            QTreeWidgetItem *e1 = d->Tree()->RootItem()->child(0);
            // E1 lies one level below the root and is open from level 2 on: 2 and 100 open it, 0
            // does not.
            EXPECT_EQ(e1->isExpanded(), !sql && c.expected >= 2);
            // Selecting ends the dialog with 1, returns the key of the current node, still the
            // root, and writes the level to the profile. That includes a level the dialog
            // replaced: a stored 7 is 0 afterwards.
            d->OnSelect();
        });
        EXPECT_EQ(dlg.DoModal(), 1);
        EXPECT_EQ(key, QStringLiteral("TS\tT3\t"));
        EXPECT_EQ(ProfileGetInt(QStringLiteral("TB"), QStringLiteral("MI"), -1), Sql() ? 1 : c.expected);
    }
}

// The titles by mode and the header over the tree are texts of the string table, in its wording.
TEST_P(StructureTree, DialogTitlesAndHeaderAreTexts) {
    session.tables.view.itemKey = QStringLiteral("TS\tT3\t");
    const struct {
        int mode, text;
        const char *title;
    } modes[] = {{50, 45192, "Tree Structure ( Down )"},
                 {51, 45193, "Tree Structure ( Up )"},
                 {52, 45073, "Machine's Tree Structure"}};
    EXPECT_EQ(LoadText(45011), QStringLiteral("Assy No                        Description"));
    // Each title is checked in two steps, the text number against the wording and then the window
    // against the text number, so a failure tells whether the table or the dialog is at fault.
    for (const auto &m : modes) {
        SCOPED_TRACE(m.mode);
        EXPECT_EQ(LoadText(m.text), QString::fromLatin1(m.title));
        TTreeStructureDlg dlg(nullptr, m.mode, nullptr);
        support::WhenModalDialog<TTreeStructureDlg>([m](TTreeStructureDlg *d) {
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), LoadText(m.text));
            EXPECT_EQ(FindControl<QLabel>(d, TTreeStructureDlg::kHeaderId)->text(), LoadText(45011));
            d->done(2);
        });
        EXPECT_EQ(dlg.DoModal(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StructureTree, support::BothBackends, support::BackendName);

} // namespace
