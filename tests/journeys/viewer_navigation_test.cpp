// Journeys through the viewer's navigation state: where-used mode ended by the next navigation and by
// Search's OK, the path emptied by Parents at the first level, a tree Select that takes a new top level,
// the item windows closed by a navigation, the detail screen after a hotspot-menu command and Tree
// Down's rule. Each row failed while the state lived in two places or a step was left out.
#include "tests/support/journey.h"

#include "tests/support/modal_driver.h"

#include "data/catalogue.h"
#include "dialogs/part_detail_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/search_dlg.h"
#include "drawing/side/note_page_window.h"
#include "platform/messages.h"
#include "util/widgets/grid.h"
#include "viewer/assembly_tree.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/viewer_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// Keys read as text in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using journey::Key;
using journey::Number;

using journey::Journey;
using journey::OneDrawingAssemblies;
using journey::Program;
using journey::Step;
using journey::WhenPopupChoose;

const QChar kTab(QLatin1Char('\t'));

// A sub-assembly used in two assemblies or more: Where offers the list of its parents.
QString SharedSubAssembly(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l JOIN %SSSE s ON s.FACTNO = l.FACTNOCHIL AND "
        "s.ASSY_NO = l.PCS_NO WHERE s.ISPROD = 'L' GROUP BY l.FACTNOCHIL, l.PCS_NO HAVING "
        "COUNT(DISTINCT l.ASSY_NO) > 1 ORDER BY l.FACTNOCHIL, l.PCS_NO")));
}

// A plain part on one line of one assembly, in no set: Where shows that assembly at once.
QString PartOfOneAssembly() {
    return Key(Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SPCSSSE l JOIN %SPCS p ON p.FACTNO = l.FACTNOCHIL AND "
        "p.PCS_NO = l.PCS_NO WHERE p.ISASSY = 'F' AND NOT EXISTS (SELECT 1 FROM %SSETS s WHERE s.FCHIL = "
        "l.FACTNOCHIL AND s.PCS_LINK = l.PCS_NO) GROUP BY l.FACTNOCHIL, l.PCS_NO HAVING COUNT(*) = 1 "
        "ORDER BY l.FACTNOCHIL, l.PCS_NO")));
}

// A top level of kind T and its first sub-assembly in tree order.
QString TopLevel() {
    return Key(Program::Query(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSE WHERE ISPROD = 'T' ORDER BY FACTNO, ASSY_NO")));
}
QString FirstChildOf(const QString &top) {
    return Key(Program::Query(QStringLiteral("SELECT FACTNOCHIL, PCS_NO FROM %SSSESSE WHERE FACTNO = ? AND "
                                             "ASSY_NO = ? ORDER BY DPAGE, ITEM_NO, POS_NO, POS2, SN_NO"),
                              {top.section(kTab, 0, 0), top.section(kTab, 1, 1)}));
}

// A sub-assembly of the top level catalogued on its own (kind L or B); empty when it has none.
QString OwnKindChildOf(const QString &top) {
    return Key(Program::Query(
        QStringLiteral(
            "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l JOIN %SSSE s ON s.FACTNO = l.FACTNOCHIL AND "
            "s.ASSY_NO = l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? AND s.ISPROD IN ('L', 'B') "
            "ORDER BY l.FACTNOCHIL, l.PCS_NO"),
        {top.section(kTab, 0, 0), top.section(kTab, 1, 1)}));
}

// A sub-assembly directly under a top level without revisions, both of one drawing: the sub-assembly and
// the top level ("FACTNO<tab>NUMBER"); empty when the catalogue has none.
struct UnderTop {
    QString assembly, top;
};
UnderTop AssemblyUnderTop() {
    const CatalogueRows r =
        Program::Query(QStringLiteral("SELECT l.FACTNOCHIL, l.PCS_NO, l.FACTNO, l.ASSY_NO FROM %SSSESSE l "
                                      "JOIN %SSSE t ON t.FACTNO = l.FACTNO "
                                      "AND t.ASSY_NO = l.ASSY_NO WHERE t.ISPROD = 'T' AND COALESCE(t.HASSER, "
                                      "'F') <> 'T' AND (SELECT COUNT(*) "
                                      "FROM %SSSEDRAW d WHERE d.FACTNO = l.FACTNOCHIL AND d.ASSY_NO = "
                                      "l.PCS_NO) = 1 AND (SELECT COUNT(*) FROM "
                                      "%SSSEDRAW d WHERE d.FACTNO = l.FACTNO AND d.ASSY_NO = l.ASSY_NO) = 1 "
                                      "ORDER BY l.FACTNOCHIL, l.PCS_NO, l.FACTNO, l.ASSY_NO"));
    if (r.rows.empty())
        return {};
    return {Key(r), r.rows[0].value(2).toString() + kTab + r.rows[0].value(3).toString()};
}

// The top-levels list: the top level above the sub-assembly is listed with a quantity and chosen.
void ChooseTheTopAbove(QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "another dialog opened";
    const QString top = AssemblyUnderTop().top;
    for (int row = 1; row <= dlg->Grid()->GetMaxRows(); ++row)
        if (Number(dlg->Grid()->GetData(1, row)) == top) {
            EXPECT_GT(dlg->Grid()->GetData(5, row).toInt(), 0) << "no quantity";
            emit dlg->Grid()->Click(3, row);
            return;
        }
    ADD_FAILURE() << top.toStdString() << " is not listed";
    dlg->OnQuit();
}

// Opens the top-levels viewer on the first top level: the request names it with "TOP".
const Step OpenTopLevel = {0, {}, [](Program &p) {
                               const QString top = TopLevel();
                               ASSERT_FALSE(top.isEmpty());
                               ASSERT_TRUE(p.OpenTopLevel(top));
                               ASSERT_EQ(Number(p.View()->CurrentItemKey), top);
                           }};

// An assembly with a drawing and one note link of a note of pages.
QString AssemblyWithOneNote(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO FROM %SSSENOTE l JOIN %SNOTES n ON n.CODE = l.CODE JOIN %SSSEDRAW d ON "
        "d.FACTNO = l.FACTNO AND d.ASSY_NO = l.ASSY_NO WHERE n.TYPE = 'T' GROUP BY l.FACTNO, l.ASSY_NO "
        "HAVING COUNT(DISTINCT l.ITEM_NO) = 1 ORDER BY l.FACTNO, l.ASSY_NO")));
}

// A click of `button` at the middle of the window.
void ClickMiddle(QWidget *w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(w->width() / 2, w->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, modifiers);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, modifiers);
    QApplication::sendEvent(w, &release);
    Program::Settle(20);
}

QString AnyAssembly(Program &) {
    return Key(OneDrawingAssemblies());
}

QString OtherAssembly(const QString &than) {
    const CatalogueRows r = OneDrawingAssemblies();
    for (int i = 0; i < int(r.rows.size()); ++i)
        if (Key(r, i) != than)
            return Key(r, i);
    return {};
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

bool Enabled(Program &p, int command) {
    return p.Frame()->UpdateCommand(command).Enabled;
}

// Chooses the first row of the relation list that opens: the parents of Where (two or more), the
// drawing of an assembly with several.
void FirstRow(QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "another dialog opened";
    ASSERT_GE(dlg->Grid()->GetMaxRows(), 1);
    dlg->OnSelect();
}

// Clicks the first hotspot of the drawing that resolves to a plain part; its part number, empty when none.
QString ClickPartHotspot(TDrawViewWnd &v) {
    for (int i = 1; i <= int(v.Hotspots().size()); ++i) {
        if (v.ResolveHotspotLink(i, nullptr, 0) != 1 || v.Link.LinkIsAssembly || v.Link.LinkPartNo.isEmpty())
            continue;
        const QString number = v.Link.LinkPartNo;
        QPoint centre;
        if (!journey::HotspotCentre(v, i, &centre))
            continue;
        WhenPopupChoose(16124); // the item line
        v.ClickHotspot(&centre, 0, 0);
        Program::Settle(50);
        return number;
    }
    return {};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // Where on a shared sub-assembly with "SY" off switches it on and offers Next; Move/Stack is
        // another navigation: it ends where-used mode and puts "SY" back.
        {"WhereThenStackEndsWhereUsedMode",
         SharedSubAssembly,
         {},
         {{0, {}, [](Program &) { SetViewerOption("SY", 0); }},
          {16250,
           {FirstRow},
           [](Program &p) {
               EXPECT_TRUE(p.View()->WhereUsedMode);
               EXPECT_EQ(ViewerOption("SY"), 1);
               EXPECT_TRUE(Enabled(p, 16251)) << "Where... Next";
           }},
          {16204, {}, {}}},
         [](Program &p) {
             EXPECT_EQ(Number(p.View()->CurrentItemKey), SharedSubAssembly(p));
             EXPECT_FALSE(p.View()->WhereUsedMode);
             EXPECT_EQ(ViewerOption("SY"), 0);
             EXPECT_FALSE(Enabled(p, 16251)) << "Where... Next";
         }},
        // Search's OK leaves where-used browsing before the Where it runs for the part found, so that
        // this Where keeps the user's "SY" and the next navigation restores it.
        {"SearchForAPartAfterWhereRestoresSync",
         SharedSubAssembly,
         {},
         {{0, {}, [](Program &) { SetViewerOption("SY", 0); }},
          {16250, {FirstRow}, {}},
          {16191,
           {[](QWidget *w) {
               ASSERT_NE(qobject_cast<TSearchDlg *>(w), nullptr) << "another dialog opened";
               const QString part = PartOfOneAssembly();
               ASSERT_FALSE(part.isEmpty());
               PostAppMessage(w, UM_NAVIGATE, 100, 0, part);
           }},
           [](Program &p) {
               EXPECT_TRUE(p.View()->WhereUsedMode) << "the part's Where";
               EXPECT_EQ(ViewerOption("SY"), 1);
           }},
          {16204, {}, {}}},
         [](Program &p) {
             EXPECT_FALSE(p.View()->WhereUsedMode);
             EXPECT_EQ(ViewerOption("SY"), 0);
         }},
        // Next onto an ordinary sub-assembly keeps the top level and makes a path of one step; Parents
        // there returns to the top level, the path it leaves is empty and the tree selects its root.
        {"ParentsAtTheFirstLevelEmptiesThePath",
         {},
         {},
         {OpenTopLevel,
          {16224,
           {FirstRow}, // its drawing
           [](Program &p) {
               ASSERT_EQ(Number(p.View()->CurrentItemKey), FirstChildOf(TopLevel()));
               ASSERT_EQ(Number(p.View()->TopLevelKey), TopLevel()) << "a sub-assembly took the top level";
               ASSERT_EQ(p.View()->ItemHistory.size(), 1);
           }},
          {16150, {}, {}}},
         [](Program &p) {
             TDrawViewWnd *v = p.View();
             EXPECT_EQ(Number(v->CurrentItemKey), TopLevel());
             EXPECT_EQ(Number(v->TopLevelKey), TopLevel());
             EXPECT_TRUE(v->ItemHistory.isEmpty()) << v->ItemHistory.join(QLatin1Char('|')).toStdString();
             TTreeView *tree = Tree(p);
             ASSERT_NE(tree, nullptr);
             EXPECT_EQ(TTreeView::NodeOf(tree->Tree->currentItem()), 1) << "the root";
             // Back to Top Level on the top level changes nothing.
             ASSERT_TRUE(p.Command(16226));
             EXPECT_EQ(Number(v->CurrentItemKey), TopLevel());
             EXPECT_TRUE(v->ItemHistory.isEmpty());
         }},
        // Select of a sub-assembly catalogued on its own (kind L or B) in the tree takes it as the new top
        // level: the tree is built again from it, its root selected.
        {"TreeSelectOfAKindLAssemblyRebuildsTheTree",
         {},
         {},
         {OpenTopLevel,
          {0,
           {},
           [](Program &p) {
               TTreeView *tree = Tree(p);
               ASSERT_NE(tree, nullptr);
               const QString child = OwnKindChildOf(TopLevel());
               ASSERT_FALSE(child.isEmpty()) << "the top level holds no component of its own";
               const int node = NodeOf(*tree, child);
               ASSERT_GT(node, 1);
               tree->Tree->setCurrentItem(tree->NodeHandles.value(node));
               journey::WhenDialogs({FirstRow}); // its drawing, when it has several
               tree->OnSelect();
               Program::Settle(50);
               support::DisarmModals();
           }}},
         [](Program &p) {
             const QString child = OwnKindChildOf(TopLevel());
             EXPECT_EQ(Number(p.View()->CurrentItemKey), child);
             EXPECT_EQ(Number(p.View()->TopLevelKey), child);
             TTreeView *tree = Tree(p);
             EXPECT_EQ(Number(tree->NodeKeys.value(1)), child) << "the tree's root";
             EXPECT_EQ(NodeOf(*tree, TopLevel()), 0) << "the old top level's nodes are gone";
             EXPECT_EQ(TTreeView::NodeOf(tree->Tree->currentItem()), 1);
         }},
        // Going to another item closes the windows of the item shown: the detail screen is hidden, the
        // notes window closed, and Notes follows the new item.
        {"NavigationClosesTheDetailScreenAndTheNotesWindow",
         AssemblyWithOneNote,
         {},
         {{16031, {}, {}},
          {16126,
           {},
           [](Program &p) {
               ASSERT_NE(PartDetailScreen(), nullptr);
               ASSERT_TRUE(PartDetailScreen()->isVisible());
               ASSERT_TRUE(p.View()->NotesFrame) << "no notes window";
               EXPECT_FALSE(Enabled(p, 16126)) << "Notes while its window is open";
           }},
          {0,
           {},
           [](Program &p) {
               const QString other = OtherAssembly(Number(p.View()->CurrentItemKey));
               ASSERT_TRUE(p.OpenItem(other));
               Program::Settle(100);
           }}},
         [](Program &p) {
             EXPECT_FALSE(PartDetailScreen() && PartDetailScreen()->isVisible());
             EXPECT_FALSE(p.View()->NotesFrame && p.View()->NotesFrame->isVisible());
             EXPECT_FALSE(p.View()->NotesWindowOpen);
             EXPECT_EQ(Enabled(p, 16126), p.View()->HasNotes);
         },
         false,
         {FirstRow}}, // its drawing
        // The note-page window that Notes opens zooms by the mouse: the right button in, with Shift out.
        {"TheNotesWindowZoomsByTheMouse",
         AssemblyWithOneNote,
         {},
         {{16126,
           {},
           [](Program &p) {
               ASSERT_TRUE(p.View()->NotesFrame) << "no notes window";
               TNotesViewWnd *notes = p.View()->NotesFrame->View();
               ASSERT_TRUE(notes->DrawingLoaded) << "the note's page did not load";
               // A window smaller than the page, which it fits: there is room to zoom in.
               p.View()->NotesFrame->resize(260, 220);
               Program::Settle(50);
               ASSERT_LT(notes->Zoom.Current().width, notes->Zoom.Levels[2].width)
                   << "the page is not fitted";
               const int shown = notes->Zoom.Current().width;
               ClickMiddle(notes, Qt::RightButton);
               const int zoomed = notes->Zoom.Current().width;
               EXPECT_GT(zoomed, shown) << "the right button did not zoom in";
               ClickMiddle(notes, Qt::RightButton, Qt::ShiftModifier);
               EXPECT_LT(notes->Zoom.Current().width, zoomed)
                   << "Shift with the right button did not zoom out";
               p.View()->NotesFrame->close();
               Program::Settle(20);
           }}},
         {},
         false,
         {FirstRow}}, // its drawing
        // With the detail screen open on the assembly, a command of a part hotspot's menu leaves the
        // screen on that part ("SY" off: the parts list does not reload it).
        {"HotspotMenuCommandRefreshesTheDetailScreen",
         AnyAssembly,
         {},
         {{0, {}, [](Program &) { SetViewerOption("SY", 0); }},
          {16031,
           {},
           [](Program &p) {
               ASSERT_TRUE(PartDetailScreen() && PartDetailScreen()->isVisible());
               EXPECT_EQ(PartDetailScreen()->Row().partNo.trimmed(),
                         p.View()->CurrentItemKey.section(kTab, 1, 1));
           }},
          {0,
           {},
           [](Program &p) {
               const QString number = ClickPartHotspot(*p.View());
               ASSERT_FALSE(number.isEmpty()) << "no part hotspot";
               ASSERT_TRUE(PartDetailScreen()->isVisible());
               EXPECT_EQ(PartDetailScreen()->Row().partNo.trimmed(), number.trimmed());
           }}},
         {}},
        // Move > Top Levels on a sub-assembly lists the top levels above it; the one chosen is shown.
        {"TopLevelsListsTheTopAboveAndShowsTheOneChosen",
         [](Program &) { return AssemblyUnderTop().assembly; },
         {},
         {{16223, {ChooseTheTopAbove}, {}}},
         [](Program &p) { EXPECT_EQ(Number(p.View()->CurrentItemKey), AssemblyUnderTop().top); },
         true},
        // Tree Down in the top-levels mode is offered on a local catalogue only.
        {"TreeDownFollowsTheBackEndInTheTopLevelsMode",
         {},
         {},
         {OpenTopLevel},
         [](Program &p) { EXPECT_EQ(Enabled(p, 16227), !CatalogueSession.IsSql); }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(ViewerNavigationJourney, Table());

} // namespace
