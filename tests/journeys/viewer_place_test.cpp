// Journeys of a parts counter in the viewer where it kept the wrong place: a note stored under another
// assembly than the one shown, a search that lost the item's place in its machine, a tree that listed
// the sub-assemblies of every serial variant, a command bar left stale after a move, a redline link
// without the hand cursor, a detail screen that came back after Escape, and dictionary codes shown for
// words.
#include "tests/support/journey.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/annot_table.h"
#include "dialogs/annotation_text_dlg.h"
#include "dialogs/annotations_list_dlg.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/part_detail_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/search_dlg.h"
#include "platform/app_globals.h"
#include "shell/main_frame.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/assembly_tree.h"
#include "viewer/command_bar.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"
#include "viewer/viewer_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// Keys read as text in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using journey::Answer;
using journey::Click;
using journey::Journey;
using journey::Key;
using journey::Mouse;
using journey::Number;
using journey::Program;
using journey::Step;

const QChar kTab(QLatin1Char('\t'));

QString Trimmed(const CatalogueRows &r, int row, int column) {
    return r.rows[size_t(row)].value(column).toString().trimmed();
}

// ---- the catalogue's items

// Marks an assembly as a major component catalogued on its own (kind "L"): chosen in the tree, it becomes
// the tree's root. The generated catalogue gives few assemblies that kind, none with the lines these rows
// need.
void CataloguedOnItsOwn(const QString &assembly) {
    const CatalogueRows done =
        Program::Query(QStringLiteral("UPDATE %SSSE SET ISPROD = 'L' WHERE FACTNO = ? AND ASSY_NO = ?"),
                       {assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1)});
    ASSERT_TRUE(done.ok) << done.error.toStdString();
}

// Assemblies shown without a question: no serial variants, one drawing.
const char kPlain[] =
    "COALESCE(%1.HASSER, 'F') <> 'T' AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = "
    "%1.FACTNO AND d.ASSY_NO = %1.ASSY_NO) = 1";
QString Plain(const char *alias) {
    return QString::fromLatin1(kPlain).arg(QLatin1String(alias));
}

// A top level shown without a question, with another top level after it in the list.
QString PlainTopLevel() {
    return Key(Program::Query(QStringLiteral("SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s JOIN %SPRODUCT t ON "
                                             "t.FACTNO = s.FACTNO AND t.ASSY_NO = s.ASSY_NO WHERE s.ISPROD = "
                                             "'T' AND ") +
                              Plain("s") + QStringLiteral(" ORDER BY s.FACTNO, s.ASSY_NO")));
}

// A machine part: an assembly S shown without a question whose sub-assembly lines (none hidden from the
// tree, no serial variants) lead to at least three plain sub-assemblies; the second of them, C, and the
// third, N, each hold a part used nowhere else. S is reached through the tree of a top level above it.
// The choice is kept per back end; each row runs on a fresh copy of the catalogue, so the row marks S
// on its own copy (IntoTheMachine).
struct Machine {
    QString top, assembly, second, third, partOfSecond, partOfThird;
};
Machine AMachine() {
    static std::map<bool, Machine> memo; // per back end
    if (const auto it = memo.find(CatalogueSession.IsSql); it != memo.end())
        return it->second;
    const Machine machine = [] {
        const CatalogueRows s = Program::Query(
            QStringLiteral("SELECT s.FACTNO, s.ASSY_NO, l.FACTNO, l.ASSY_NO FROM %SSSE s JOIN %SSSESSE l ON "
                           "l.FACTNOCHIL = s.FACTNO AND l.PCS_NO = s.ASSY_NO JOIN %SSSE t ON t.FACTNO = "
                           "l.FACTNO AND t.ASSY_NO = l.ASSY_NO WHERE t.ISPROD = 'T' AND ") +
            Plain("s") + QStringLiteral(" AND ") + Plain("t") +
            QStringLiteral(" ORDER BY s.FACTNO, s.ASSY_NO"));
        for (size_t i = 0; i < s.rows.size(); ++i) {
            Machine m;
            m.assembly = Key(s, int(i));
            m.top = Trimmed(s, int(i), 2) + kTab + Trimmed(s, int(i), 3);
            const CatalogueRows lines = Program::Query(
                QStringLiteral("SELECT l.FACTNOCHIL, l.PCS_NO, l.NOTINTREE, l.SN_NO, l.SN_NO_CHIL, c.HASSER, "
                               "(SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = c.FACTNO AND d.ASSY_NO = "
                               "c.ASSY_NO) FROM %SSSESSE l JOIN %SSSE c ON c.FACTNO = l.FACTNOCHIL AND "
                               "c.ASSY_NO = l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? ORDER BY l.DPAGE, "
                               "l.ITEM_NO, l.POS_NO, l.POS2, l.SN_NO"),
                {m.assembly.section(kTab, 0, 0), m.assembly.section(kTab, 1, 1)});
            bool plain = lines.rows.size() >= 3;
            QStringList children;
            for (size_t j = 0; j < lines.rows.size() && plain; ++j) {
                plain = Trimmed(lines, int(j), 2) != QLatin1String("T") &&
                        Trimmed(lines, int(j), 3).isEmpty() && Trimmed(lines, int(j), 4).isEmpty() &&
                        Trimmed(lines, int(j), 5) != QLatin1String("T") &&
                        Trimmed(lines, int(j), 6) == QLatin1String("1");
                children << Key(lines, int(j));
            }
            if (!plain || children.size() != QSet<QString>(children.begin(), children.end()).size())
                continue;
            const auto onlyPart = [](const QString &assembly) {
                return Key(Program::Query(
                    QStringLiteral(
                        "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SPCSSSE l JOIN %SPCS p ON p.FACTNO = "
                        "l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? AND "
                        "p.ISASSY <> 'T' AND l.ITEM_SET = '' AND NOT EXISTS (SELECT 1 FROM %SSETS "
                        "x WHERE x.FCHIL = l.FACTNOCHIL AND x.PCS_LINK = l.PCS_NO) AND (SELECT "
                        "COUNT(*) FROM %SPCSSSE u WHERE u.FACTNOCHIL = l.FACTNOCHIL AND u.PCS_NO "
                        "= l.PCS_NO) = 1 ORDER BY l.ITEM_NO, l.FACTNOCHIL, l.PCS_NO"),
                    {assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1)}));
            };
            m.second = children[1];
            m.third = children[2];
            m.partOfSecond = onlyPart(m.second);
            m.partOfThird = onlyPart(m.third);
            if (!m.partOfSecond.isEmpty() && !m.partOfThird.isEmpty())
                return m;
        }
        return Machine{};
    }();
    return memo[CatalogueSession.IsSql] = machine;
}

TTreeView *Tree(Program &p) {
    return p.Frame() ? qobject_cast<TTreeView *>(p.Frame()->GetTreePane()) : nullptr;
}

// The node whose key names `key` (manufacturer tab number), 0 when none.
int NodeOf(const TTreeView &tree, const QString &key) {
    for (int n = 1; n <= tree.NodeCount && n < tree.NodeKeys.size(); ++n)
        if (Number(tree.NodeKeys[n]) == Number(key))
            return n;
    return 0;
}

// The top-levels viewer on the machine's top level, then the machine's assembly chosen in the tree.
const Step IntoTheMachine = {0, {}, [](Program &p) {
                                 const Machine m = AMachine();
                                 ASSERT_FALSE(m.assembly.isEmpty()) << "the catalogue has no such machine";
                                 CataloguedOnItsOwn(m.assembly);
                                 ASSERT_TRUE(p.OpenTopLevel(m.top));
                                 TTreeView *tree = Tree(p);
                                 ASSERT_NE(tree, nullptr);
                                 const int node = NodeOf(*tree, m.assembly);
                                 ASSERT_GT(node, 1);
                                 tree->Tree->setCurrentItem(tree->NodeHandles.value(node));
                                 tree->OnSelect();
                                 Program::Settle(50);
                                 ASSERT_EQ(Number(p.View()->CurrentItemKey), m.assembly);
                             }};

// Move > Search for a part number, as typed in the Search dialog.
Answer SearchFor(QString (*part)()) {
    return [part](QWidget *w) {
        auto *search = qobject_cast<TSearchDlg *>(w);
        ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
        const QString key = part();
        search->ShowItem(key.section(kTab, 0, 0), key.section(kTab, 1, 1));
        search->accept();
    };
}
QString PartOfSecond() {
    return AMachine().partOfSecond;
}
QString PartOfThird() {
    return AMachine().partOfThird;
}

// The search found the part's assembly in its place: the machine stays the top level, the path leads
// through it and the tree selects the found assembly under the machine's root.
void FoundInItsPlace(Program &p, const QString &assembly) {
    const Machine m = AMachine();
    TDrawViewWnd *v = p.View();
    EXPECT_EQ(Number(v->CurrentItemKey), assembly);
    EXPECT_EQ(Number(v->TopLevelKey), m.assembly) << "the machine shown is no longer the top level";
    ASSERT_FALSE(v->ItemHistory.isEmpty());
    EXPECT_EQ(v->ItemHistory.last().section(kTab, 3, 4), assembly);
    TTreeView *tree = Tree(p);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Number(tree->NodeKeys.value(1)), m.assembly) << "the tree's root";
    EXPECT_EQ(Number(tree->NodeKeys.value(TTreeView::NodeOf(tree->Tree->currentItem()))), assembly)
        << "the tree's selection";
    EXPECT_FALSE(p.Boxes().join(QLatin1Char('|')).contains(QLatin1String("not found")))
        << p.Boxes().join(QLatin1Char('|')).toStdString();
}

// The assembly after the second in tree order: its own first sub-assembly, else the third.
QString AfterTheSecond() {
    const Machine m = AMachine();
    const QString child = Key(Program::Query(
        QStringLiteral(
            "SELECT FACTNOCHIL, PCS_NO FROM %SSSESSE WHERE FACTNO = ? AND ASSY_NO = ? AND NOTINTREE "
            "<> 'T' ORDER BY DPAGE, ITEM_NO, POS_NO, POS2, SN_NO"),
        {m.second.section(kTab, 0, 0), m.second.section(kTab, 1, 1)}));
    return child.isEmpty() ? m.third : child;
}

const Step SearchTheSecondsPart = {
    16191, {SearchFor(PartOfSecond)}, [](Program &p) { FoundInItsPlace(p, AMachine().second); }};

// ---- the note on the page shown

// The Top Levels list of the home window: the row of the top level, then Select.
const Answer ChooseThePlainTopLevel = [](QWidget *w) {
    auto *list = qobject_cast<TPartBrowseDlg *>(w);
    ASSERT_NE(list, nullptr) << "not the top-levels list: " << w->metaObject()->className();
    const QString top = PlainTopLevel();
    TSpread *grid = list->Grid();
    QStringList all;
    for (int row = 1; row <= grid->GetMaxRows(); ++row) {
        QStringList cells;
        for (int col = 1; col <= grid->GetMaxCols(); ++col)
            cells << grid->GetData(col, row).trimmed();
        all << cells.join(QLatin1Char('|'));
        if (cells.value(0) != top)
            continue;
        emit grid->Click(2, row);
        FindControl<QAbstractButton>(list, TBrowseDlgBase::kSelectId)->click();
        return;
    }
    ADD_FAILURE() << top.toStdString()
                  << " is not on the list's first page: " << all.join('\n').toStdString();
    FindControl<QAbstractButton>(list, TBrowseDlgBase::kQuitId)->click();
};

const QString kNote = QStringLiteral("check the seal");

const Answer WriteTheNote = [](QWidget *w) {
    auto *dlg = qobject_cast<TAnnotationTextDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the annotation dialog: " << w->metaObject()->className();
    FindControl<QPlainTextEdit>(dlg, TAnnotationTextDlg::kEditId)->setPlainText(kNote);
    dlg->accept();
};

// The assembly keys of the stored annotation rows that hold the note.
QStringList RowsWithTheNote() {
    QStringList keys;
    TAnnotTable *t = TabAnnot;
    if (!t)
        return keys;
    t->ResetSearch();
    for (int ok = t->recfirst(); ok; ok = t->recnext()) {
        if (!t->ReadRecord())
            break;
        if (t->ReadLongColumn(7, 1) && t->LongValue().contains(kNote.toLatin1()))
            keys << QStringList{t->FACTNO.Text().trimmed(), t->ASSY_NO.Text().trimmed(),
                                t->SN_NO.Text().trimmed(), t->ITEM_NO.Text().trimmed()}
                        .join(kTab);
    }
    t->ResetSearch();
    return keys;
}

// Annotations > Add on the page shown, a click in the drawing, the text, OK.
const Step AddTheNote = {16003, {WriteTheNote}, [](Program &p) {
                             ASSERT_TRUE(p.View()->DrawingLoaded) << "no drawing";
                             Click(p.View(), p.View()->DrawingExtentRect.center());
                             Program::Settle(50);
                         }};

// ---- the tree under a serial variant

// An assembly with serial variants under a top level of kind B, with sub-assembly lines. Lines written
// into the journey's own copy of the catalogue: in the variant that the top level's line names, its
// first line's child replaced by another assembly and a line of its own added; in another variant a
// further line.
struct Variants {
    QString top, assembly, shown, generic, replaced, added, otherVariants;
};
const Variants &VariantLines() {
    static std::map<bool, Variants> memo; // per back end: the lines written change the query's answer
    if (const auto it = memo.find(CatalogueSession.IsSql); it != memo.end())
        return it->second;
    const Variants variants = [] {
        const CatalogueRows r = Program::Query(QStringLiteral(
            "SELECT l.FACTNO, l.ASSY_NO, s.FACTNO, s.ASSY_NO, l.SN_NO_CHIL, c.FACTNOCHIL, c.PCS_NO FROM "
            "%SSSESSE l "
            "JOIN %SSSE t ON t.FACTNO = l.FACTNO AND t.ASSY_NO = l.ASSY_NO JOIN %SSSE s ON s.FACTNO = "
            "l.FACTNOCHIL AND s.ASSY_NO = l.PCS_NO JOIN %SSSESSE c ON c.FACTNO = s.FACTNO AND c.ASSY_NO = "
            "s.ASSY_NO WHERE t.ISPROD = 'B' AND s.HASSER = 'T' AND l.SN_NO_CHIL <> '' AND c.SN_NO = '' ORDER "
            "BY "
            "l.FACTNO, l.ASSY_NO, s.FACTNO, s.ASSY_NO, c.DPAGE, c.ITEM_NO, c.POS_NO, c.POS2"));
        if (r.rows.empty())
            return Variants{};
        Variants v{Key(r),
                   Trimmed(r, 0, 2) + kTab + Trimmed(r, 0, 3),
                   Trimmed(r, 0, 4),
                   Trimmed(r, 0, 5) + kTab + Trimmed(r, 0, 6),
                   {},
                   {},
                   {}};
        // Three assemblies that are no lines of it.
        const CatalogueRows others = Program::Query(
            QStringLiteral(
                "SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s WHERE COALESCE(s.ISPROD, '') <> 'T' AND NOT EXISTS "
                "(SELECT 1 "
                "FROM %SSSESSE l WHERE l.FACTNO = ? AND l.ASSY_NO = ? AND l.FACTNOCHIL = s.FACTNO AND "
                "l.PCS_NO = s.ASSY_NO) AND NOT (s.FACTNO = ? AND s.ASSY_NO = ?) ORDER BY s.FACTNO, "
                "s.ASSY_NO"),
            {v.assembly.section(kTab, 0, 0), v.assembly.section(kTab, 1, 1), v.assembly.section(kTab, 0, 0),
             v.assembly.section(kTab, 1, 1)});
        if (others.rows.size() < 3)
            return Variants{};
        v.replaced = Key(others, 0);
        v.added = Key(others, 1);
        v.otherVariants = Key(others, 2);
        return v;
    }();
    return memo[CatalogueSession.IsSql] = variants;
}

// Writes a sub-assembly line of the variant assembly.
void WriteLine(const QStringList &at, const QString &serial, const QString &child) {
    const Variants &v = VariantLines();
    const CatalogueRows done = Program::Query(
        QStringLiteral(
            "INSERT INTO %SSSESSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, FACTNOCHIL, "
            "PCS_NO, SN_NO_CHIL, HIDEREF, NOTINTREE, HASOPT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', 'F', "
            "'F', 'F')"),
        {v.assembly.section(kTab, 0, 0), v.assembly.section(kTab, 1, 1), at.value(0), at.value(1),
         at.value(2), at.value(3), serial, child.section(kTab, 0, 0), child.section(kTab, 1, 1)});
    ASSERT_TRUE(done.ok) << done.error.toStdString();
}

// The top level opened, the variant lines written, then the assembly's node chosen in the tree: the
// assembly becomes the tree's root in its variant. Its one page is shown without a question: the page
// another variant has of its own is not one of this variant's.
const Step IntoTheVariant = {
    0, {}, [](Program &p) {
        const Variants &v = VariantLines();
        ASSERT_FALSE(v.assembly.isEmpty()) << "the catalogue has no assembly with variants below a top level";
        const CatalogueRows first = Program::Query(
            QStringLiteral(
                "SELECT DPAGE, ITEM_NO, POS_NO, POS2 FROM %SSSESSE WHERE FACTNO = ? AND ASSY_NO = ? AND "
                "FACTNOCHIL = ? AND PCS_NO = ?"),
            {v.assembly.section(kTab, 0, 0), v.assembly.section(kTab, 1, 1), v.generic.section(kTab, 0, 0),
             v.generic.section(kTab, 1, 1)});
        ASSERT_EQ(first.rows.size(), 1u);
        QStringList at;
        for (int i = 0; i < 4; ++i)
            at << first.rows[0].value(i).toString();
        // Written on this row's own copy of the catalogue, as the marks are.
        for (const QString &a : {v.assembly, v.replaced, v.added, v.otherVariants})
            CataloguedOnItsOwn(a);
        WriteLine(at, v.shown, v.replaced);
        WriteLine({at[0], QStringLiteral("  998"), {}, {}}, v.shown, v.added);
        WriteLine({at[0], QStringLiteral("  999"), {}, {}}, v.shown + QLatin1Char('X'), v.otherVariants);
        ASSERT_TRUE(p.OpenTopLevel(v.top));
        TTreeView *tree = Tree(p);
        ASSERT_NE(tree, nullptr);
        const int node = NodeOf(*tree, v.assembly);
        ASSERT_GT(node, 1);
        tree->Tree->setCurrentItem(tree->NodeHandles.value(node));
        tree->OnSelect();
        Program::Settle(50);
        ASSERT_EQ(p.View()->TopLevelKey, v.assembly + kTab + v.shown);
        EXPECT_EQ(p.View()->DrawingCount, 1);
    }};

// The sub-assemblies under the tree's root, "F<tab>N" in tree order.
QStringList RootChildren(Program &p) {
    QStringList children;
    TTreeView *tree = Tree(p);
    QTreeWidgetItem *root = tree ? tree->NodeHandles.value(1) : nullptr;
    for (int i = 0; root && i < root->childCount(); ++i)
        if (const int n = TTreeView::NodeOf(root->child(i)); n > 0)
            children << Number(tree->NodeKeys.value(n));
    return children;
}

// ---- the command bar, the redline objects, the detail screen

// An assembly with several drawing pages, none limited to a serial or model.
QString AssemblyOfSeveralPages() {
    return Key(Program::Query(QStringLiteral(
        "SELECT d.FACTNO, d.ASSY_NO FROM %SSSEDRAW d JOIN %SSSE s ON s.FACTNO = d.FACTNO AND s.ASSY_NO = "
        "d.ASSY_NO WHERE COALESCE(s.HASSER, 'F') <> 'T' GROUP BY d.FACTNO, d.ASSY_NO HAVING COUNT(*) > 2 "
        "ORDER BY d.FACTNO, d.ASSY_NO")));
}
QString AssemblyOfOnePage(Program &) {
    SetViewerOption("Z14", 1); // big buttons: the command bar
    return Key(Program::Query(QStringLiteral("SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s WHERE ") + Plain("s") +
                              QStringLiteral(" ORDER BY s.FACTNO, s.ASSY_NO")));
}

// The state of the command bar's button for `command` in `folder`; false when it has none.
bool BarButtonEnabled(Program &p, int folder, int command) {
    CGfxOutBarCtrl *bar = p.Frame() ? p.Frame()->CommandBar() : nullptr;
    if (!bar)
        return false;
    for (int i = 0; i < bar->GetItemCount(folder); ++i)
        if (bar->GetItemData(folder, i) == command)
            return bar->IsItemEnabled(folder, i);
    ADD_FAILURE() << "the bar has no button " << command;
    return false;
}

// The first page of the drawing choice.
const Answer FirstPage = [](QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the drawing list: " << w->metaObject()->className();
    ASSERT_GE(dlg->Grid()->GetMaxRows(), 1);
    dlg->OnSelect();
};

// An assembly of one drawing whose page carries redline objects.
QString AssemblyWithRedline(Program &) {
    SetViewerOption("RO", 1);
    return Key(Program::Query(QStringLiteral(
        "SELECT d.FACTNO, d.ASSY_NO FROM %SSSEDRAW d JOIN %SSSE s ON s.FACTNO = d.FACTNO AND s.ASSY_NO = "
        "d.ASSY_NO WHERE d.RED IS NOT NULL AND COALESCE(s.HASSER, 'F') <> 'T' AND (SELECT COUNT(*) FROM "
        "%SSSEDRAW x WHERE x.FACTNO = d.FACTNO AND x.ASSY_NO = d.ASSY_NO) = 1 ORDER BY d.FACTNO, "
        "d.ASSY_NO")));
}

// A client point on the first redline object of the page that no hotspot covers; (-1, -1) when none.
QPoint OnARedlineObject(TDrawViewWnd &v) {
    for (const RedlineObject &o : v.RedlineObjects()) {
        if (o.segments.empty())
            continue;
        const RedlineSegment &s = o.segments.front();
        const QPoint at = v.DrawingToClient((s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2);
        if (v.HotspotSource().HitTest(at) == 0 && v.HitTestRedline(at.x(), at.y()) == 0)
            return at;
    }
    return {-1, -1};
}

// A client point of the drawing on no hotspot and no redline object.
QPoint OnNothing(TDrawViewWnd &v) {
    const QRect r = v.DrawingExtentRect;
    for (int y = r.top() + 2; y < r.bottom(); y += 7)
        for (int x = r.left() + 2; x < r.right(); x += 7)
            if (v.HotspotSource().HitTest(QPoint(x, y)) == 0 && v.HitTestRedline(x, y) != 0)
                return {x, y};
    return {-1, -1};
}

// An assembly of one drawing with several lines.
QString AssemblyWithLines(Program &) {
    return Key(Program::Query(
        QStringLiteral(
            "SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s JOIN %SPCSSSE l ON l.FACTNO = s.FACTNO AND l.ASSY_NO = "
            "s.ASSY_NO WHERE ") +
        Plain("s") +
        QStringLiteral(" GROUP BY s.FACTNO, s.ASSY_NO HAVING COUNT(DISTINCT l.ITEM_NO) > 3 "
                       "ORDER BY s.FACTNO, s.ASSY_NO")));
}

TViewPartList *PartList(Program &p) {
    return p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
}

// A click on an ordinary cell of the parts list: the detail screen follows the row.
void ClickRow(Program &p, int row) {
    TViewPartList *list = PartList(p);
    ASSERT_NE(list, nullptr);
    TSpread *grid = list->GetGrid();
    const QModelIndex index = grid->model()->index(row - 1, std::max(3, grid->GetMaxCols()) - 1);
    grid->scrollTo(index);
    Click(grid->viewport(), grid->visualRect(index).center());
    Program::Settle(50);
}

// ---- the words of the catalogue

// The words of the first top level whose specification is a dictionary code: its description and
// specification in the dictionary's first language, and the code.
struct TopWords {
    QString top, descr, spec, specCode;
};
TopWords TopLevelWithCodedSpec() {
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT s.FACTNO, s.ASSY_NO, d.DESC0, c.DESC0, s.SPEC FROM %SSSE s JOIN %SDICT d ON "
                       "d.CODE = s.DESCR "
                       "JOIN %SDICT c ON c.CODE = s.SPEC WHERE s.ISPROD = 'T' AND c.DESC0 <> '' AND ") +
        Plain("s") + QStringLiteral(" ORDER BY s.FACTNO, s.ASSY_NO"));
    if (r.rows.empty())
        return {};
    return {Key(r), Trimmed(r, 0, 2), Trimmed(r, 0, 3), Trimmed(r, 0, 4)};
}

// A sub-assembly directly under that top level, of one drawing.
QString AssemblyUnderTheCodedTop(Program &) {
    const QString top = TopLevelWithCodedSpec().top;
    return Key(
        Program::Query(QStringLiteral("SELECT l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l JOIN %SSSE s ON "
                                      "s.FACTNO = l.FACTNOCHIL AND s.ASSY_NO = l.PCS_NO WHERE l.FACTNO = "
                                      "? AND l.ASSY_NO = ? AND ") +
                           Plain("s") + QStringLiteral(" ORDER BY l.FACTNOCHIL, l.PCS_NO"),
                       {top.section(kTab, 0, 0), top.section(kTab, 1, 1)}));
}

// Every cell of a list that names the top level shows its words, not the specification's code.
void ShowsTheWords(const QStringList &texts, const char *where) {
    const TopWords w = TopLevelWithCodedSpec();
    bool named = false;
    for (const QString &text : texts) {
        if (!text.contains(w.descr))
            continue;
        named = true;
        EXPECT_TRUE(text.contains(w.spec)) << where << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(w.specCode)) << where << ": " << text.toStdString();
    }
    EXPECT_TRUE(named) << where << " does not name " << w.descr.toStdString() << ": "
                       << texts.join(QLatin1Char('|')).toStdString();
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // Home > Top Levels, the top level chosen, Annotations > Add: the note's row carries the key of
        // the top level shown and of no other assembly, and the note is there when the page is shown
        // again.
        {"NoteOnATopLevelChosenFromTheListIsStoredUnderIt",
         {},
         {},
         {{0,
           {ChooseThePlainTopLevel},
           [](Program &p) {
               ASSERT_FALSE(PlainTopLevel().isEmpty());
               p.Home()->OnCommand(197); // Top Levels
               Program::Settle(200);
               ASSERT_TRUE(p.View() && p.View()->TreeMode);
               ASSERT_EQ(Number(p.View()->CurrentItemKey), PlainTopLevel());
           }},
          AddTheNote},
         [](Program &p) {
             const QString top = PlainTopLevel();
             const CatalogueRows page = Program::Query(
                 QStringLiteral("SELECT FACTNO, ASSY_NO, SN_NO, ITEM_NO FROM %SSSEDRAW WHERE FACTNO = ? "
                                "AND ASSY_NO = ?"),
                 {top.section(kTab, 0, 0), top.section(kTab, 1, 1)});
             ASSERT_EQ(page.rows.size(), 1u);
             QStringList key;
             for (int i = 0; i < 4; ++i)
                 key << page.rows[0].value(i).toString().trimmed();
             EXPECT_EQ(RowsWithTheNote(), QStringList{key.join(kTab)}) << "the key of the page shown";
             ASSERT_TRUE(p.Command(16226)); // Back to Top Level: the same page
             ASSERT_TRUE(p.View()->DrawingLoaded);
             p.View()->LoadAnnotations();
             bool shown = false;
             for (const AnnotationRecord &a : p.View()->Annotations())
                 shown = shown || a.text.contains(kNote.toLatin1());
             EXPECT_TRUE(shown) << "the note is not on its page";
         }},
        // From a machine's assembly, Search for a part of its second sub-assembly: the sub-assembly is
        // shown in its place; Next Assembly goes on from there in tree order.
        {"SearchThenNextGoesOnInTheMachine",
         {},
         {},
         {IntoTheMachine, SearchTheSecondsPart, {16224, {}, {}}},
         [](Program &p) { EXPECT_EQ(Number(p.View()->CurrentItemKey), AfterTheSecond()); }},
        // Parents after the search returns to the machine's assembly.
        {"SearchThenParentsReturnsToTheMachine",
         {},
         {},
         {IntoTheMachine, SearchTheSecondsPart, {16150, {}, {}}},
         [](Program &p) { EXPECT_EQ(Number(p.View()->CurrentItemKey), AMachine().assembly); }},
        // Back to Top Level after the search shows the machine's assembly again.
        {"SearchThenBackToTopLevelShowsTheMachine",
         {},
         {},
         {IntoTheMachine, SearchTheSecondsPart, {16226, {}, {}}},
         [](Program &p) { EXPECT_EQ(Number(p.View()->CurrentItemKey), AMachine().assembly); }},
        // A second search finds a part of another sub-assembly of the same machine.
        {"SecondSearchFindsAPartOfTheSameMachine",
         {},
         {},
         {IntoTheMachine, SearchTheSecondsPart, {16191, {SearchFor(PartOfThird)}, {}}},
         [](Program &p) { FoundInItsPlace(p, AMachine().third); }},
        // The tree under a variant of an assembly lists the sub-assemblies of the variant's lines, its
        // own line in place of the generic one, and none of another variant's lines.
        {"TreeUnderAVariantListsItsLinesOnly",
         {},
         {},
         {IntoTheVariant},
         [](Program &p) {
             const Variants &v = VariantLines();
             const QStringList children = RootChildren(p);
             EXPECT_FALSE(children.contains(v.generic)) << children.join('|').toStdString();
             EXPECT_TRUE(children.contains(v.replaced)) << children.join('|').toStdString();
             EXPECT_TRUE(children.contains(v.added)) << children.join('|').toStdString();
             EXPECT_FALSE(children.contains(v.otherVariants)) << children.join('|').toStdString();
         }},
        // In big-button mode, a move to an assembly of several pages enables Next Drawing on the bar at
        // once, and a move back to one page disables it, with no menu opened in between.
        {"CommandBarFollowsTheDrawingsOfTheItemShown",
         AssemblyOfOnePage,
         {},
         {{0,
           {FirstPage},
           [](Program &p) {
               ASSERT_TRUE(p.Frame()->BigButtons());
               EXPECT_FALSE(BarButtonEnabled(p, 0, 16055)) << "one page";
               const QString several = AssemblyOfSeveralPages();
               ASSERT_FALSE(several.isEmpty());
               ASSERT_TRUE(p.OpenItem(several));
               ASSERT_GT(p.View()->DrawingCount, 1);
               EXPECT_TRUE(BarButtonEnabled(p, 0, 16055)) << "Next Drawing after the move";
               EXPECT_FALSE(BarButtonEnabled(p, 0, 16058)) << "Previous Drawing on the first page";
           }},
          {16055,
           {},
           [](Program &p) {
               EXPECT_TRUE(BarButtonEnabled(p, 0, 16058)) << "Previous Drawing on the second page";
               ASSERT_TRUE(p.OpenItem(AssemblyOfOnePage(p)));
           }}},
         [](Program &p) {
             EXPECT_FALSE(BarButtonEnabled(p, 0, 16055));
             EXPECT_FALSE(BarButtonEnabled(p, 0, 16058));
         }},
        // Over a redline object the cursor is the hand; off it the arrow again.
        {"RedlineObjectShowsTheHandCursor",
         AssemblyWithRedline,
         {},
         {{0,
           {},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               ASSERT_TRUE(v->RedlineListExists) << "no redline objects loaded";
               const QPoint on = OnARedlineObject(*v), off = OnNothing(*v);
               ASSERT_NE(on, QPoint(-1, -1)) << "no redline object clear of the hotspots";
               ASSERT_NE(off, QPoint(-1, -1));
               Mouse(v, QEvent::MouseMove, off, Qt::NoButton);
               EXPECT_NE(v->cursor().shape(), Qt::PointingHandCursor);
               Mouse(v, QEvent::MouseMove, on, Qt::NoButton);
               EXPECT_EQ(v->cursor().shape(), Qt::PointingHandCursor) << "over the redline object";
               Mouse(v, QEvent::MouseMove, off, Qt::NoButton);
               EXPECT_NE(v->cursor().shape(), Qt::PointingHandCursor) << "off it again";
           }}},
         {}},
        // Escape on the detail screen closes it as Close does: the next row clicks leave it closed.
        {"DetailScreenStaysClosedAfterEscape",
         AssemblyWithLines,
         {},
         {{0,
           {},
           [](Program &p) {
               ClickRow(p, 2);
               TPartDetailDlg *screen = PartDetailScreen();
               ASSERT_NE(screen, nullptr);
               ASSERT_TRUE(screen->isVisible()) << "a row click did not show the detail screen";
               screen->activateWindow();
               QWidget *focus = screen->focusWidget() ? screen->focusWidget() : screen;
               QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
               QApplication::sendEvent(focus, &press);
               QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
               QApplication::sendEvent(focus, &release);
               Program::Settle(20);
               ASSERT_FALSE(screen->isVisible()) << "Escape did not close it";
               ClickRow(p, 3);
               ClickRow(p, 4);
           }}},
         [](Program &) {
             ASSERT_NE(PartDetailScreen(), nullptr);
             EXPECT_FALSE(PartDetailScreen()->isVisible()) << "the detail screen opened again";
         }},
        // Move > Top Levels lists the top level with its specification in words.
        {"TopLevelsListShowsTheSpecificationInWords",
         AssemblyUnderTheCodedTop,
         {},
         {{16223,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TRelationListDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the top-levels list: " << w->metaObject()->className();
               QStringList cells;
               for (int row = 1; row <= dlg->Grid()->GetMaxRows(); ++row)
                   for (int col = 1; col <= dlg->Grid()->GetMaxCols(); ++col)
                       cells << dlg->Grid()->GetData(col, row);
               ShowsTheWords(cells, "Move > Top Levels");
               dlg->OnQuit();
           }},
           {}}},
         {},
         true},
        // Annotations > List All names an annotated top level with its specification in words.
        {"AnnotationListShowsTheSpecificationInWords",
         [](Program &) { return TopLevelWithCodedSpec().top; },
         {},
         {AddTheNote,
          {33056,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TAnnotationListDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the annotations list: " << w->metaObject()->className();
               ShowsTheWords(dlg->Lines(), "Annotations > List All");
               dlg->reject();
           }},
           {}}},
         {},
         true},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(ViewerPlaceJourney, Table());

} // namespace
