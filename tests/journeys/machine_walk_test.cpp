// Journeys through a whole machine in the top-levels viewer: Next Assembly from the top to the last
// node and Preceding Assembly back up visit the tree's nodes in its order without the top level
// changing up to a component catalogued on its own, which becomes a top level itself, and Next goes on in
// its tree to "This is the last Assembly" at the very end; Move > Top Levels
// from a component built into a machine shows the machine in the tree. On catalogues whose every
// sub-assembly was catalogued on its own (kind L), the first Next made the sub-assembly the top level and
// the walk ended there.
#include "tests/support/journey.h"

#include "tests/support/modal_driver.h"

#include "dialogs/relation_list_dlg.h"
#include "platform/message_box.h"
#include "util/widgets/grid.h"
#include "viewer/assembly_tree.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

using journey::Journey;
using journey::Key;
using journey::Number;
using journey::Program;
using journey::Step;

const QChar kTab(QLatin1Char('\t'));

// Manufacturer, number and revision of a key, without trailing tabs.
QString Node(const QString &key) {
    QString k = key.section(kTab, 0, 2);
    while (k.endsWith(kTab))
        k.chop(1);
    return k;
}

TTreeView *Tree(Program &p) {
    return p.Frame() ? qobject_cast<TTreeView *>(p.Frame()->GetTreePane()) : nullptr;
}

// The sub-assemblies below an assembly, at any depth.
QStringList Below(const QString &assembly) {
    QStringList out, todo{assembly};
    while (!todo.isEmpty() && out.size() < 2000) {
        const QString a = todo.takeFirst();
        const CatalogueRows r = Program::Query(
            QStringLiteral("SELECT FACTNOCHIL, PCS_NO FROM %SSSESSE WHERE FACTNO = ? AND ASSY_NO = ?"),
            {a.section(kTab, 0, 0), a.section(kTab, 1, 1)});
        for (int i = 0; i < int(r.rows.size()); ++i)
            if (const QString k = Key(r, i); !out.contains(k)) {
                out << k;
                todo << k;
            }
    }
    return out;
}

QString Kind(const QString &assembly) {
    const CatalogueRows r =
        Program::Query(QStringLiteral("SELECT ISPROD, ISPROD FROM %SSSE WHERE FACTNO = ? AND ASSY_NO = ?"),
                       {assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1)});
    return r.rows.empty() ? QString() : r.rows[0].value(0).toString().trimmed();
}

// The first machine (kind T) with at least three sub-assemblies.
QString AMachine() {
    const CatalogueRows tops = Program::Query(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSE WHERE ISPROD = 'T' ORDER BY FACTNO, ASSY_NO"));
    for (int i = 0; i < int(tops.rows.size()); ++i)
        if (const QString top = Key(tops, i); Below(top).size() >= 3)
            return top;
    return {};
}

// A top level built into another machine (kind B) and the machine it is built into (kind T).
struct Built {
    QString component, machine;
};
Built BuiltIntoAMachine() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT b.FACTNO, b.ASSY_NO, l.FACTNO, l.ASSY_NO FROM %SSSE b JOIN %SSSESSE l ON l.FACTNOCHIL = "
        "b.FACTNO AND l.PCS_NO = b.ASSY_NO JOIN %SSSE t ON t.FACTNO = l.FACTNO AND t.ASSY_NO = l.ASSY_NO "
        "WHERE b.ISPROD = 'B' AND t.ISPROD = 'T' ORDER BY b.FACTNO, b.ASSY_NO, l.FACTNO, l.ASSY_NO"));
    if (r.rows.empty())
        return {};
    return {Key(r), r.rows[0].value(2).toString() + kTab + r.rows[0].value(3).toString()};
}

// The nodes of the tree in its order (the machine first), service-manual nodes left out.
QStringList PreOrder(const TTreeView &tree) {
    QStringList out;
    const std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        const int n = TTreeView::NodeOf(item);
        if (n > 0 && n < tree.NodeKeys.size())
            out << Node(tree.NodeKeys[n]);
        for (int c = 0; c < item->childCount(); ++c)
            walk(item->child(c));
    };
    for (int i = 0; i < tree.Tree->topLevelItemCount(); ++i)
        walk(tree.Tree->topLevelItem(i));
    return out;
}

// The first drawing of an assembly with several.
void FirstRow(QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "another dialog opened: " << w->metaObject()->className();
    dlg->OnSelect();
}

// Sends Next or Preceding; a drawing choice on the way takes the first drawing.
void Move(Program &p, int command) {
    journey::WhenDialogs({FirstRow});
    EXPECT_TRUE(p.Command(command));
    Program::Settle(20);
    support::DisarmModals();
}

bool LastBoxSays(Program &p, const QString &text) {
    return !p.Boxes().isEmpty() && p.Boxes().last().contains(text);
}

QString machine;

bool OfItsOwn(const QString &assembly) {
    const QString kind = Kind(assembly);
    return kind == QLatin1String("L") || kind == QLatin1String("B") || kind == QLatin1String("T");
}

// From the top level `top` just shown, Next goes on to the very end: node after node of the tree in its
// order, and on a component catalogued on its own into that component's tree, until "This is the last
// Assembly", which leaves the last node current.
void WalkToTheEnd(Program &p, QString top) {
    TDrawViewWnd *v = p.View();
    TTreeView *tree = Tree(p);
    ASSERT_TRUE(v && tree);
    const auto expandAll = [&] {
        p.AnswerBoxes({IDYES});
        tree->OnExpandLevel(100);
        return PreOrder(*tree);
    };
    QStringList nodes = expandAll();
    int at = 0, tops = 1;
    for (int step = 0;; ++step) {
        ASSERT_LT(step, 2000) << "the walk does not end";
        ASSERT_FALSE(nodes.isEmpty());
        const qsizetype boxes = p.Boxes().size();
        Move(p, 16224);
        if (at + 1 >= nodes.size()) {
            EXPECT_GT(p.Boxes().size(), boxes) << "no word at the end of " << top.toStdString();
            EXPECT_TRUE(LastBoxSays(p, QStringLiteral("This is the last Assembly")));
            EXPECT_EQ(Node(v->CurrentItemKey), nodes.last()) << "the end moved the item";
            EXPECT_EQ(Number(v->TopLevelKey), top);
            std::cout << "walked " << step << " steps through " << tops << " top levels\n";
            return;
        }
        ASSERT_EQ(p.Boxes().size(), boxes) << p.Boxes().last().toStdString();
        const QString next = nodes[at + 1];
        ASSERT_EQ(Node(v->CurrentItemKey), next) << "Next number " << step << " in " << top.toStdString();
        if (OfItsOwn(next.section(kTab, 0, 1))) {
            // A component of its own: the walk goes on in its tree.
            top = next.section(kTab, 0, 1);
            ASSERT_EQ(Number(v->TopLevelKey), top);
            ASSERT_EQ(Number(tree->RootKey()), top) << "the tree stayed on the former top level";
            nodes = expandAll();
            ASSERT_EQ(nodes.value(0).section(kTab, 0, 1), top);
            at = 0;
            ++tops;
        } else {
            ASSERT_EQ(Number(v->TopLevelKey), top) << "Next number " << step << " took the top level";
            ++at;
        }
    }
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"NextAndPrecedingWalkAWholeMachine",
         {},
         {},
         {{0,
           {},
           [](Program &p) {
               machine = AMachine();
               ASSERT_FALSE(machine.isEmpty()) << "the catalogue has no machine";
               journey::WhenDialogs({FirstRow});
               const bool shown = p.OpenTopLevel(machine);
               support::DisarmModals();
               ASSERT_TRUE(shown);
               TDrawViewWnd *v = p.View();
               ASSERT_EQ(Node(v->CurrentItemKey).section(kTab, 0, 1), machine);
               TTreeView *tree = Tree(p);
               ASSERT_NE(tree, nullptr);
               p.AnswerBoxes({IDYES}); // a server catalogue asks before expanding everything
               tree->OnExpandLevel(100);
               const QStringList nodes = PreOrder(*tree);
               ASSERT_GE(nodes.size(), 3) << nodes.join(QLatin1Char('|')).toStdString();
               ASSERT_EQ(nodes.first().section(kTab, 0, 1), machine);
               // The walk stays in the machine up to a component catalogued on its own (kind L or B), which
               // the tree shows as a leaf.
               int end = 1;
               while (end < nodes.size() && Kind(nodes[end].section(kTab, 0, 1)).isEmpty())
                   ++end;
               ASSERT_GE(end, 3) << "too few ordinary sub-assemblies before a component of its own";
               const auto down = [&](int to) {
                   for (int i = 1; i < to; ++i) {
                       Move(p, 16224);
                       ASSERT_EQ(Node(v->CurrentItemKey), nodes[i]) << "Next number " << i;
                       ASSERT_EQ(Number(v->TopLevelKey), machine)
                           << "Next number " << i << " took the top level";
                       ASSERT_EQ(Number(v->TreeRootKey), machine);
                   }
               };
               down(end);
               if (end == nodes.size()) {
                   const qsizetype boxes = p.Boxes().size();
                   Move(p, 16224);
                   EXPECT_GT(p.Boxes().size(), boxes);
                   EXPECT_TRUE(LastBoxSays(p, QStringLiteral("This is the last Assembly")));
                   EXPECT_EQ(Node(v->CurrentItemKey), nodes.last());
               }
               for (int i = end - 2; i >= 0; --i) {
                   Move(p, 16225);
                   ASSERT_EQ(Node(v->CurrentItemKey), nodes[i]) << "Preceding back to number " << i;
                   ASSERT_EQ(Number(v->TopLevelKey), machine);
               }
               const qsizetype boxes = p.Boxes().size();
               Move(p, 16225);
               EXPECT_GT(p.Boxes().size(), boxes);
               EXPECT_TRUE(LastBoxSays(p, QStringLiteral("This is the first Assembly")));
               EXPECT_EQ(Node(v->CurrentItemKey).section(kTab, 0, 1), machine);

               // Down again to the second node, then Back to Top Level returns to the machine.
               Move(p, 16224);
               ASSERT_EQ(Node(v->CurrentItemKey), nodes[1]);
               Move(p, 16226);
               EXPECT_EQ(Number(v->CurrentItemKey), machine);
               EXPECT_TRUE(v->ItemHistory.isEmpty());

               // The component catalogued on its own is a top level of its own: Next onto it builds the tree
               // from it.
               if (end < nodes.size()) {
                   down(end);
                   Move(p, 16224);
                   const QString component = nodes[end].section(kTab, 0, 1);
                   EXPECT_EQ(Number(v->CurrentItemKey), component);
                   EXPECT_EQ(Number(v->TopLevelKey), component);
                   EXPECT_EQ(Number(tree->NodeKeys.value(1)), component);
                   WalkToTheEnd(p, component);
               }
           }}},
         {}},

        // Move > Top Levels from a component built into a machine: the machine is shown and the tree is
        // the machine's (it stayed the component's).
        {"TopLevelsFromAComponentShowsTheMachinesTree",
         {},
         {},
         {{0,
           {},
           [](Program &p) {
               const Built built = BuiltIntoAMachine();
               ASSERT_FALSE(built.component.isEmpty()) << "no top level built into a machine";
               journey::WhenDialogs({FirstRow});
               const bool shown = p.OpenTopLevel(built.component);
               support::DisarmModals();
               ASSERT_TRUE(shown);
               TDrawViewWnd *v = p.View();
               TTreeView *tree = Tree(p);
               ASSERT_NE(tree, nullptr);
               ASSERT_GE(tree->NodeKeys.size(), 2);
               ASSERT_EQ(Number(tree->NodeKeys[1]), built.component);
               machine = built.machine;
               // The top-levels list: the machine is chosen.
               journey::WhenDialogs({[](QWidget *w) {
                                         auto *dlg = qobject_cast<TRelationListDlg *>(w);
                                         ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
                                         for (int row = 1; row <= dlg->Grid()->GetMaxRows(); ++row)
                                             if (Number(dlg->Grid()->GetData(1, row)) == machine) {
                                                 emit dlg->Grid()->Click(3, row);
                                                 return;
                                             }
                                         ADD_FAILURE() << machine.toStdString() << " is not listed";
                                         dlg->OnQuit();
                                     },
                                     FirstRow});
               EXPECT_TRUE(p.Command(16223));
               Program::Settle(50);
               support::DisarmModals();
               EXPECT_EQ(Number(v->CurrentItemKey), machine);
               EXPECT_EQ(Number(v->TopLevelKey), machine);
               EXPECT_EQ(Number(tree->NodeKeys.value(1)), machine) << "the tree is still the component's";
               ASSERT_NE(tree->Tree->currentItem(), nullptr);
               EXPECT_EQ(TTreeView::NodeOf(tree->Tree->currentItem()), 1) << "the machine's node is selected";
           }}},
         {}},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(MachineWalkJourney, Table());

} // namespace
