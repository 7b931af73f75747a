// Journeys of the part dialogs and the state they share with the viewer: the index of parts beside the
// viewer's serial filter, the machine's tree structure reopened after a choice under a revision, and a
// part that cannot be ordered in its balloon menu and on the detail screen.
#include "tests/support/copy_database.h"
#include "tests/support/journey.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/remarks_table.h"
#include "dialogs/index_of_parts_dlg.h"
#include "dialogs/part_detail_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "dialogs/structure_tree.h"
#include "dialogs/top_level_select_dlg.h"
#include "dialogs/tree_structure_dlg.h"
#include "shell/main_frame.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMultiMap>
#include <QPlainTextEdit>
#include <QSet>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Bare;
using journey::Click;
using journey::Journey;
using journey::Key;
using journey::Number;
using journey::Program;
using journey::Step;

const QChar kTab(QLatin1Char('\t'));

// ---- the index of parts beside the viewer's serial filter

// A structure line below a top level with an upper serial limit: a serial range above it leaves the
// line out. Its top level, its assembly and part as FACTNO, tab, number; the line's first serial.
struct LimitedLine {
    QString top, assembly, part, from;
};
LimitedLine LineWithUpperLimit() {
    const CatalogueRows lines = Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO, l.FACTNOCHIL, l.PCS_NO, n.FROM_SN FROM %SPCSSSE l JOIN %SASSYPARTSN n "
        "ON "
        "n.FACTNO = l.FACTNO AND n.ASSY_NO = l.ASSY_NO AND n.ITEM_NO = l.ITEM_NO AND n.POS_NO = l.POS_NO AND "
        "n.POS2 = l.POS2 AND n.SN_NO = l.SN_NO WHERE l.HASOPT = 'T' AND n.TO_SN <> '' AND n.FROM_SN <> '' "
        "AND "
        "l.NOTINTREE <> 'T' AND l.ITEM_SET = '' ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO"));
    QSet<QString> tops;
    const CatalogueRows product = Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SPRODUCT"));
    for (int i = 0; i < int(product.rows.size()); ++i)
        tops.insert(Key(product, i));
    QMultiMap<QString, QString> parents;
    const CatalogueRows structure = Program::Query(
        QStringLiteral("SELECT FACTNOCHIL, PCS_NO, FACTNO, ASSY_NO FROM %SSSESSE WHERE NOTINTREE <> 'T'"));
    for (const QVariantList &r : structure.rows)
        parents.insert(r.value(0).toString().trimmed() + kTab + r.value(1).toString().trimmed(),
                       r.value(2).toString().trimmed() + kTab + r.value(3).toString().trimmed());
    for (int i = 0; i < int(lines.rows.size()); ++i) {
        const QString assembly = Key(lines, i);
        QSet<QString> seen{assembly};
        QStringList open{assembly};
        while (!open.isEmpty()) {
            const QString at = open.takeFirst();
            if (tops.contains(at)) {
                const QVariantList &row = lines.rows[size_t(i)];
                return {at, assembly,
                        row.value(2).toString().trimmed() + kTab + row.value(3).toString().trimmed(),
                        row.value(4).toString().trimmed()};
            }
            for (const QString &up : parents.values(at))
                if (!seen.contains(up)) {
                    seen.insert(up);
                    open.append(up);
                }
        }
    }
    return {};
}

const QString kRangeFrom = QStringLiteral("99999998"), kRangeTo = QStringLiteral("99999999");

// Set SN and/or Model: a serial range above every line's upper limit.
const Answer RangeAboveEveryLine = [](QWidget *w) {
    auto *dlg = qobject_cast<TSerialRangeDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the serial range: " << w->metaObject()->className();
    auto *range = FindControl<QCheckBox>(dlg, TSerialRangeDlg::kRangeId);
    ASSERT_NE(range, nullptr);
    if (!range->isChecked())
        range->click();
    FindControl<QLineEdit>(dlg, TSerialRangeDlg::kSerialId)->setText(kRangeFrom);
    FindControl<QLineEdit>(dlg, TSerialRangeDlg::kToSerialId)->setText(kRangeTo);
    FindControl<QLineEdit>(dlg, TSerialRangeDlg::kModelId)->clear();
    dlg->accept();
};

struct IndexSeen {
    int rowsOfThePart = 0;
    int results = 0;
};
IndexSeen &Seen() {
    static IndexSeen seen;
    return seen;
}

// The top level of the limited line, with the line's first serial typed in its Serial cell; the index
// runs on screen and is read, then closed.
const Answer IndexOfTheLimitedTop = [](QWidget *w) {
    auto *dlg = qobject_cast<TPartsIndexDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the index of parts: " << w->metaObject()->className();
    Click(dlg, TPartsIndexDlg::kTopLevelId); // the pick list gets the next answer
    const LimitedLine line = LineWithUpperLimit();
    ASSERT_EQ(dlg->RowCount(), 1) << "the top level was not added";
    dlg->Grid()->SetData(4, 1, line.from);
    Click(dlg, IDOK);
    Seen() = {};
    Seen().results = dlg->RowCount();
    for (int r = 1; r <= dlg->RowCount(); ++r)
        if (Bare(dlg->Grid()->GetData(2, r)) == Bare(line.part.section(kTab, 1, 1)) &&
            Bare(dlg->Grid()->GetData(5, r)) == Bare(line.assembly.section(kTab, 1, 1)))
            ++Seen().rowsOfThePart;
    Click(dlg, IDOK); // the result screen closes
};

Answer PickTopLevel(QString (*which)()) {
    return [which](QWidget *w) {
        auto *pick = qobject_cast<TSelectTopLevelsDlg *>(w);
        ASSERT_NE(pick, nullptr) << "not the top-level pick: " << w->metaObject()->className();
        const QString wanted = which();
        for (int i = 0; i < pick->List()->count(); ++i)
            if (pick->List()->item(i)->data(Qt::UserRole + 1).toString() == wanted)
                pick->List()->item(i)->setSelected(true);
        ASSERT_EQ(pick->List()->selectedItems().size(), 1) << "no entry for " << wanted.toStdString();
        pick->accept();
    };
}

QString LimitedTop() {
    return LineWithUpperLimit().top;
}

// ---- the machine's tree structure

// A top level whose direct sub-assembly has revisions and sub-assemblies of its own, taken on a line
// without a revision: each revision is a node with the same children.
struct RevisedChild {
    QString top, assembly;
};
RevisedChild TopWithRevisedChild() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO, l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l JOIN %SPRODUCT t ON t.FACTNO = "
        "l.FACTNO AND t.ASSY_NO = l.ASSY_NO JOIN %SSSE s ON s.FACTNO = l.FACTNOCHIL AND s.ASSY_NO = l.PCS_NO "
        "WHERE s.HASSER = 'T' AND l.SN_NO_CHIL = '' AND l.NOTINTREE <> 'T' AND s.ISPROD NOT IN ('L', 'B') "
        "AND EXISTS (SELECT 1 FROM %SSSESSE c JOIN %SSSE cs ON cs.FACTNO = c.FACTNOCHIL AND cs.ASSY_NO = "
        "c.PCS_NO WHERE c.FACTNO = s.FACTNO AND c.ASSY_NO = s.ASSY_NO AND c.NOTINTREE <> 'T' AND NOT "
        "(c.FACTNOCHIL = c.FACTNO AND c.PCS_NO = c.ASSY_NO)) ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    const QVariantList &row = r.rows.front();
    return {Key(r), row.value(2).toString().trimmed() + kTab + row.value(3).toString().trimmed()};
}

// The catalogue copy gets such a child where it has none: a sub-assembly with revisions and children of
// its own, used by a top level on a line without a revision, is made an assembly that the tree opens,
// and its children plain assemblies.
std::string MakeRevisedChild(const QString &folder, const QString &schema) {
    support::CopyDatabase db(folder, schema);
    const QString find = QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO, l.ITEM_NO, l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l JOIN %SPRODUCT t "
        "ON "
        "t.FACTNO = l.FACTNO AND t.ASSY_NO = l.ASSY_NO JOIN %SSSE s ON s.FACTNO = l.FACTNOCHIL AND "
        "s.ASSY_NO = l.PCS_NO WHERE s.HASSER = 'T' AND l.NOTINTREE <> 'T' AND EXISTS (SELECT 1 FROM "
        "%SSSESSE c JOIN %SSSE cs ON cs.FACTNO = c.FACTNOCHIL AND cs.ASSY_NO = c.PCS_NO WHERE c.FACTNO = "
        "s.FACTNO AND c.ASSY_NO = s.ASSY_NO AND c.NOTINTREE <> 'T') ORDER BY l.FACTNO, l.ASSY_NO, "
        "l.ITEM_NO");
    if (!db.Why().empty())
        return db.Why();
    if (!db.Run(find) || !db.Query().next())
        return "no sub-assembly with revisions and children under a top level";
    QSqlQuery &q = db.Query();
    const QVariantList line{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
    q.finish();
    db.Run(QStringLiteral(
               "UPDATE %SSSESSE SET SN_NO_CHIL = '' WHERE FACTNO = ? AND ASSY_NO = ? AND ITEM_NO = ?"),
           {line[0], line[1], line[2]});
    db.Run(QStringLiteral("UPDATE %SSSE SET ISPROD = ' ' WHERE FACTNO = ? AND ASSY_NO = ?"),
           {line[3], line[4]});
    // Its children too: the viewer takes an assembly of kind L shown in its tree for a top level of its own.
    db.Run(
        QStringLiteral("UPDATE %SSSE SET ISPROD = ' ' WHERE ISPROD = 'L' AND FACTNO || '/' || ASSY_NO IN "
                       "(SELECT FACTNOCHIL || '/' || PCS_NO FROM %SSSESSE WHERE FACTNO = ? AND ASSY_NO = ?)"),
        {line[3], line[4]});
    return db.Why();
}

const Step OpenTopWithRevisedChild = {0, {}, [](Program &p) {
                                          const RevisedChild c = TopWithRevisedChild();
                                          ASSERT_FALSE(c.top.isEmpty())
                                              << "no top level with a revised child";
                                          ASSERT_TRUE(p.OpenTopLevel(c.top));
                                      }};

// The node path from the root, as node labels.
QStringList PathOf(QTreeWidgetItem *item) {
    QStringList path;
    for (; item; item = item->parent())
        path.prepend(item->text(0).trimmed());
    return path;
}

QStringList &ChosenPath() {
    static QStringList path;
    return path;
}

// Under the first revision node of the revised child, its first child is chosen.
const Answer ChildOfTheFirstRevision = [](QWidget *w) {
    auto *dlg = qobject_cast<TTreeStructureDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the tree structure: " << w->metaObject()->className();
    AssemblyTreeCtrl *tree = dlg->Tree();
    const QString child = TopWithRevisedChild().assembly;
    QTreeWidgetItem *root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    QList<QTreeWidgetItem *> revisions;
    for (int i = 0; i < root->childCount(); ++i)
        if (Number(tree->NodeKey(AssemblyTreeCtrl::NodeOf(root->child(i)))) == child)
            revisions << root->child(i);
    ASSERT_GE(revisions.size(), 2) << "the child is not shown once per revision";
    root->setExpanded(true);
    revisions.first()->setExpanded(true);
    ASSERT_GE(revisions.first()->childCount(), 1);
    QTreeWidgetItem *chosen = revisions.first()->child(0);
    tree->setCurrentItem(chosen);
    ChosenPath() = PathOf(chosen);
    Click(dlg, IDOK);
};

// Reopened, the tree stands on the node chosen before.
const Answer StandsOnTheNodeChosen = [](QWidget *w) {
    auto *dlg = qobject_cast<TTreeStructureDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the tree structure: " << w->metaObject()->className();
    EXPECT_EQ(PathOf(dlg->Tree()->currentItem()).join(QStringLiteral(" / ")).toStdString(),
              ChosenPath().join(QStringLiteral(" / ")).toStdString());
    dlg->reject();
};

// ---- a part that cannot be ordered

// A structure line of an assembly of one drawing whose part (not a set, its number shown) is flagged
// "not purchasable" in VARIOUS: the assembly and the part.
struct UnorderableLine {
    QString assembly, part;
};
UnorderableLine LineOfAnUnorderablePart() {
    const CatalogueRows one = journey::OneDrawingAssemblies();
    QStringList assemblies;
    for (int i = 0; i < int(one.rows.size()); ++i)
        assemblies << Key(one, i);
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO, p.FACTNO, p.PCS_NO FROM %SPCSSSE l JOIN %SPCS p ON p.FACTNO = "
        "l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO WHERE p.VARIOUS LIKE '1%' AND l.ITEM_SET = '' AND "
        "p.HIDEPARTNO <> 'T' AND p.ISSET NOT IN ('T', 'B') AND l.HIDEREF <> 'T' ORDER BY l.FACTNO, "
        "l.ASSY_NO, l.ITEM_NO"));
    for (const QVariantList &row : r.rows) {
        const QString assembly = row.value(0).toString().trimmed() + kTab + row.value(1).toString().trimmed();
        if (assemblies.contains(assembly))
            return {assembly, row.value(2).toString().trimmed() + kTab + row.value(3).toString().trimmed()};
    }
    return {};
}

QString AssemblyWithUnorderablePart(Program &) {
    return LineOfAnUnorderablePart().assembly;
}

struct MenuSeen {
    QStringList texts;
    bool addOffered = false, reasonShown = false;
};
MenuSeen &Menu() {
    static MenuSeen seen;
    return seen;
}

// Notes the balloon menu that opens next, then takes its Detail Screen.
void WhenMenuNoteAndDetail() {
    Menu() = {};
    journey::WhenPopup([](QMenu *menu) {
        QAction *detail = nullptr;
        for (QAction *a : menu->actions()) {
            Menu().texts << a->text();
            Menu().addOffered = Menu().addOffered || (a->data().toInt() == 16002 && a->isEnabled());
            Menu().reasonShown =
                Menu().reasonShown || (a->text() == QLatin1String("Not Purchasable") && !a->isEnabled());
            if (a->data().toInt() == 16034)
                detail = a;
        }
        if (detail)
            journey::ChooseFromMenu(menu, detail);
        else
            menu->close();
    });
}

// Clicks the balloon of the part; false when the drawing has none that can be clicked.
bool ClickBalloonOf(TDrawViewWnd &v, const QString &part) {
    for (int i = 1; i <= int(v.Hotspots().size()); ++i) {
        if (v.ResolveHotspotLink(i, nullptr, 0) != 1 || v.Link.LinkFactNo + kTab + v.Link.LinkPartNo != part)
            continue;
        QPoint centre;
        if (!journey::HotspotCentre(v, i, &centre))
            continue;
        WhenMenuNoteAndDetail();
        v.ClickHotspot(&centre, 0, 0);
        Program::Settle(50);
        return true;
    }
    return false;
}

// ---- the detail screen of a parts-list line

// A part line, found by a condition on its PCSSSE row (alias l), of an assembly of one drawing page or,
// with `pages` "> 1", of several: the assembly and the child part ("FACTNO<tab>NUMBER"), the item and
// position, the local remark codes.
struct DetailLine {
    QString assembly, part, item, position, localRemarks;
};
DetailLine FindDetailLine(const QString &condition, const QString &pages = QStringLiteral("= 1")) {
    const CatalogueRows r = Program::Query(
        QStringLiteral(
            "SELECT l.FACTNO, l.ASSY_NO, l.FACTNOCHIL, l.PCS_NO, l.ITEM_NO, l.POS_NO, l.LREM FROM "
            "%SPCSSSE l WHERE l.SN_NO = '' AND l.POS2 = '' AND l.HIDEREF <> 'T' AND l.PCS_NO <> '' "
            "AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = l.FACTNO AND d.ASSY_NO = "
            "l.ASSY_NO) ") +
        pages + QStringLiteral(" AND ") + condition +
        QStringLiteral(" ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO, l.POS_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    const QVariantList &l = r.rows.front();
    const auto text = [&](int i) { return l.value(i).toString().trimmed(); };
    return {text(0) + kTab + text(1), text(2) + kTab + text(3), l.value(4).toString(), text(5), text(6)};
}

const QString kKitLine = QStringLiteral("l.ITEM_SET <> '' AND EXISTS (SELECT 1 FROM %SPCS k WHERE k.FACTNO = "
                                        "l.FACTNOCHIL AND k.PCS_NO = l.PCS_NO)");
const QString kLocalRemarkLine = QStringLiteral("l.LREM <> '' AND l.ITEM_SET = ''");
const QString kNotFittedLine = QStringLiteral("l.NOTINASSY = 'T'");

// Clicks the line's row in the parts list; the detail screen follows the click.
void ClickDetailLine(Program &p, const QString &condition, const QString &pages) {
    const DetailLine line = FindDetailLine(condition, pages);
    const int row = journey::PartsListRow(p, {line.part, line.assembly, line.item, line.position});
    ASSERT_GT(row, 0) << "no row of item " << line.item.toStdString() << " in the parts list";
    ASSERT_TRUE(journey::ClickPartsListRow(p, row));
    TPartDetailDlg *screen = PartDetailScreen();
    ASSERT_TRUE(screen && screen->isVisible()) << "a row click did not show the detail screen";
}

QString RemarksShown() {
    TPartDetailDlg *screen = PartDetailScreen();
    auto *box = screen ? FindControl<QPlainTextEdit>(screen, TPartDetailDlg::kRemarksId) : nullptr;
    return box ? box->toPlainText() : QString();
}

// A journey that clicks the row of the first line meeting the condition and checks the screen. An
// assembly of several pages asks for its page first: the first one is taken.
Journey DetailOfLine(const std::string &name, const QString &condition, std::function<void(Program &)> check,
                     const QString &pages = QStringLiteral("= 1")) {
    Journey j{name,
              [condition, pages](Program &) { return FindDetailLine(condition, pages).assembly; },
              {},
              {{0, {}, [condition, pages](Program &p) { ClickDetailLine(p, condition, pages); }}},
              std::move(check),
              true};
    if (pages != QLatin1String("= 1"))
        j.startAnswers = {journey::AcceptAsItComes};
    return j;
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // A serial range set in the viewer narrows neither the index of parts nor takes the row's serial
        // afterwards: the index runs with its row's own serial, and the viewer keeps its range.
        {"IndexOfPartsKeepsTheViewersFilter",
         [](Program &) { return Key(journey::OneDrawingAssemblies()); },
         {},
         {{0, {}, [](Program &) { ASSERT_FALSE(LineWithUpperLimit().top.isEmpty()) << "no limited line"; }},
          {16201, {RangeAboveEveryLine}, {}},
          {0,
           {IndexOfTheLimitedTop, PickTopLevel(LimitedTop)},
           [](Program &p) {
               p.Home()->OnCommand(32928);
               Program::Settle(50);
           }}},
         [](Program &p) {
             EXPECT_GT(Seen().results, 0) << p.Boxes().join(QLatin1Char('|')).toStdString();
             EXPECT_GE(Seen().rowsOfThePart, 1) << "the line the row's serial takes was left out";
             ASSERT_NE(TabPcsSse1, nullptr);
             const ApplicabilityFilter &f = TabPcsSse1->filter;
             EXPECT_EQ(f.rangeSwitch, 1);
             EXPECT_EQ(f.fromSerial.toStdString(), kRangeFrom.toStdString());
             EXPECT_EQ(f.toSerial.toStdString(), kRangeTo.toStdString());
             EXPECT_TRUE(f.serial.isEmpty()) << "the viewer took the row's serial " << f.serial.toStdString();
             EXPECT_TRUE(f.model.isEmpty());
         }},
        // The machine's tree reopened after a choice below the first revision of a sub-assembly stands
        // on that node, not on its twin below another revision. A server catalogue does not offer the
        // machine's tree.
        {"MachineTreeReopensOnTheNodeChosenUnderARevision",
         {},
         {},
         {OpenTopWithRevisedChild,
          {0,
           {},
           [](Program &p) {
               if (!p.Frame()->UpdateCommand(16227).Enabled) {
                   EXPECT_TRUE(CatalogueSession.IsSql) << "Tree Down refused on a local catalogue";
                   return;
               }
               journey::WhenDialogs({ChildOfTheFirstRevision});
               ASSERT_TRUE(p.Command(16227));
               ASSERT_FALSE(ChosenPath().isEmpty());
               journey::WhenDialogs({StandsOnTheNodeChosen});
               EXPECT_TRUE(p.Command(16227));
           }}},
         {},
         false,
         {},
         support::LanguageNumbers::Consecutive,
         MakeRevisedChild},
        // A part flagged not purchasable: its balloon menu says so where Add would be, and the detail
        // screen ticks Not Purchasable beside a greyed Add.
        {"UnorderablePartSaysWhy",
         AssemblyWithUnorderablePart,
         {},
         {{0,
           {},
           [](Program &p) {
               const UnorderableLine line = LineOfAnUnorderablePart();
               ASSERT_TRUE(ClickBalloonOf(*p.View(), line.part))
                   << "no balloon of " << line.part.toStdString();
           }}},
         [](Program &) {
             EXPECT_FALSE(Menu().addOffered) << Menu().texts.join(QLatin1Char('|')).toStdString();
             EXPECT_TRUE(Menu().reasonShown) << Menu().texts.join(QLatin1Char('|')).toStdString();
             TPartDetailDlg *screen = PartDetailScreen();
             ASSERT_TRUE(screen && screen->isVisible()) << "no detail screen";
             auto *tick = FindControl<QCheckBox>(screen, TPartDetailDlg::kNotPurchasableId);
             ASSERT_NE(tick, nullptr);
             EXPECT_TRUE(tick->isChecked());
             auto *add = FindControl<QAbstractButton>(screen, TPartDetailDlg::kAddId);
             EXPECT_TRUE(!add || !add->isEnabled());
         },
         true},
        // The detail screen of a parts-list line says what the line says: the kit a kit line belongs to,
        // the assembly's remark a line points to, and a part that is listed but not fitted.
        DetailOfLine(
            "DetailScreenNamesTheKitOfAKitLine", kKitLine,
            [](Program &) {
                const DetailLine line = FindDetailLine(kKitLine, QStringLiteral("> 1"));
                const QString kit =
                    FormatByTemplate(line.part.section(kTab, 1, 1), line.part.section(kTab, 0, 0));
                EXPECT_TRUE(RemarksShown().startsWith(QStringLiteral("Belongs to set : ") + kit +
                                                      QStringLiteral(" , ")))
                    << RemarksShown().toStdString();
                auto *members =
                    FindControl<QAbstractButton>(PartDetailScreen(), TPartDetailDlg::kSetMembersId);
                ASSERT_NE(members, nullptr);
                EXPECT_FALSE(members->isEnabled()) << "a kit line offers the kit's members";
            },
            QStringLiteral("> 1")),
        DetailOfLine("DetailScreenShowsTheLocalRemark", kLocalRemarkLine,
                     [](Program &) {
                         const DetailLine line = FindDetailLine(kLocalRemarkLine);
                         const QString code = line.localRemarks.section(QLatin1Char(','), 0, 0).trimmed();
                         ASSERT_NE(TabLocalRemarks, nullptr);
                         TabLocalRemarks->Load(&line.assembly);
                         ASSERT_TRUE(TabLocalRemarks->dbseek(code, 0, 0) && TabLocalRemarks->ReadRecord())
                             << "the assembly has no remark " << code.toStdString();
                         const QString remark = TabLocalRemarks->Text(0);
                         ASSERT_FALSE(remark.isEmpty());
                         EXPECT_TRUE(RemarksShown().contains(code + QStringLiteral(") ") + remark))
                             << RemarksShown().toStdString();
                     }),
        DetailOfLine("DetailScreenTicksNotInAssy", kNotFittedLine,
                     [](Program &) {
                         auto *tick =
                             FindControl<QCheckBox>(PartDetailScreen(), TPartDetailDlg::kNotInAssyId);
                         ASSERT_NE(tick, nullptr);
                         EXPECT_TRUE(tick->isChecked());
                     }),
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PartDialogsJourney, Table());

} // namespace
