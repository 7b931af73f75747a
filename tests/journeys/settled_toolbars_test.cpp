// The viewer's toolbars are settled when the page is: a command chosen in the menu that steps the
// drawing's pages or shows another item leaves the tools enabled or disabled as the page needs, before
// the event loop runs again.
#include "tests/support/journey.h"

#include "dialogs/relation_list_dlg.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/viewer_host.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Journey;
using journey::Key;
using journey::Program;

// An assembly of three drawing pages or more, without revisions.
QString AssemblyOfSeveralPages(Program &) {
    SetViewerOption("Z14", 0); // the classic toolbars
    return Key(Program::Query(QStringLiteral(
        "SELECT d.FACTNO, d.ASSY_NO FROM %SSSEDRAW d JOIN %SSSE s ON s.FACTNO = d.FACTNO AND s.ASSY_NO = "
        "d.ASSY_NO WHERE COALESCE(s.HASSER, 'F') <> 'T' GROUP BY d.FACTNO, d.ASSY_NO HAVING COUNT(*) > 2 "
        "ORDER BY d.FACTNO, d.ASSY_NO")));
}

// A plain part on lines of three assemblies or more, each of one drawing page and no revisions, and in
// no set: Where lists those assemblies and shows each without asking for a page.
QString PartOfSeveralParents(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SPCSSSE l JOIN %SPCS p ON p.FACTNO = l.FACTNOCHIL AND "
        "p.PCS_NO = l.PCS_NO JOIN %SSSE s ON s.FACTNO = l.FACTNO AND s.ASSY_NO = l.ASSY_NO JOIN (SELECT "
        "FACTNO, ASSY_NO, COUNT(*) AS n FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO) d ON d.FACTNO = l.FACTNO "
        "AND d.ASSY_NO = l.ASSY_NO WHERE COALESCE(l.ITEM_SET, '') = '' AND NOT EXISTS (SELECT 1 FROM %SSSE "
        "x WHERE x.FACTNO = l.FACTNOCHIL AND x.ASSY_NO = l.PCS_NO) AND NOT EXISTS (SELECT 1 FROM %SSETS t "
        "WHERE t.FCHIL = l.FACTNOCHIL AND t.PCS_LINK = l.PCS_NO) GROUP BY l.FACTNOCHIL, l.PCS_NO HAVING "
        "COUNT(DISTINCT l.FACTNO || ' ' || l.ASSY_NO) > 2 AND COUNT(*) = SUM(CASE WHEN d.n = 1 AND "
        "COALESCE(s.HASSER, 'F') <> 'T' THEN 1 ELSE 0 END) ORDER BY l.FACTNOCHIL, l.PCS_NO")));
}

// An assembly of one drawing page without revisions.
QString AnAssemblyOfOnePage(Program &) {
    SetViewerOption("Z14", 0);
    return Key(Program::Query(QStringLiteral(
        "SELECT d.FACTNO, d.ASSY_NO FROM %SSSEDRAW d JOIN %SSSE s ON s.FACTNO = d.FACTNO AND s.ASSY_NO = "
        "d.ASSY_NO WHERE COALESCE(s.HASSER, 'F') <> 'T' GROUP BY d.FACTNO, d.ASSY_NO HAVING COUNT(*) = 1 "
        "ORDER BY d.FACTNO, d.ASSY_NO")));
}

// Chooses the first row of the relation list that opens (the drawing page, the parent).
const Answer FirstRow = [](QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "another dialog opened: " << w->metaObject()->className();
    ASSERT_GE(dlg->Grid()->GetMaxRows(), 1);
    dlg->OnSelect();
};

QAction *MenuItem(QMenu *menu, int command) {
    for (QAction *a : menu->actions()) {
        if (QMenu *sub = a->menu()) {
            if (QAction *found = MenuItem(sub, command))
                return found;
        } else if (!a->isSeparator() && a->data().toInt() == command) {
            return a;
        }
    }
    return nullptr;
}

// Chooses the command in the viewer's menu, as a click on the item does; the event loop does not run.
void ChooseInMenu(Program &p, int command) {
    QAction *item = nullptr;
    for (QAction *top : p.Frame()->menuBar()->actions())
        if (top->menu() && (item = MenuItem(top->menu(), command)))
            break;
    ASSERT_NE(item, nullptr) << "no menu item " << command;
    // As the menu does when it opens.
    p.Frame()->UpdateActions({item});
    ASSERT_TRUE(item->isEnabled()) << "menu item " << command << " disabled";
    item->trigger();
}

// The state of the command's tool on the visible toolbars; a failure when none shows it.
bool ToolEnabled(Program &p, int command) {
    for (QToolBar *bar : p.Frame()->findChildren<QToolBar *>())
        if (bar->isVisible())
            for (QAction *a : bar->actions())
                if (!a->isSeparator() && a->data().toInt() == command)
                    return a->isEnabled();
    ADD_FAILURE() << "no tool for " << command;
    return false;
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // Next and Previous Drawing from the menu: the page's tools are right as soon as it shows.
        {"PageToolsFollowTheMenuPageSteps",
         AssemblyOfSeveralPages,
         {},
         {{0,
           {},
           [](Program &p) {
               Program::Settle(400); // whatever the window did after the start is done
               ASSERT_FALSE(p.Frame()->BigButtons());
               ASSERT_GT(p.View()->DrawingCount, 2);
               ASSERT_EQ(p.View()->CurrentPage, 1);
               EXPECT_FALSE(ToolEnabled(p, 16058)) << "Previous Drawing on the first page";
               EXPECT_TRUE(ToolEnabled(p, 16055)) << "Next Drawing on the first page";
               ChooseInMenu(p, 16055);
               EXPECT_EQ(p.View()->CurrentPage, 2);
               EXPECT_TRUE(ToolEnabled(p, 16058)) << "Previous Drawing on the second page";
               for (int page = 3; page <= p.View()->DrawingCount; ++page)
                   ChooseInMenu(p, 16055);
               EXPECT_EQ(p.View()->CurrentPage, p.View()->DrawingCount);
               EXPECT_FALSE(ToolEnabled(p, 16055)) << "Next Drawing on the last page";
               for (int page = p.View()->DrawingCount; page > 1; --page)
                   ChooseInMenu(p, 16058);
               EXPECT_EQ(p.View()->CurrentPage, 1);
               EXPECT_FALSE(ToolEnabled(p, 16058)) << "Previous Drawing back on the first page";
               EXPECT_TRUE(ToolEnabled(p, 16055)) << "Next Drawing back on the first page";
           }}},
         {},
         true,
         {FirstRow}},
        // A part shown by request is shown in the first assembly of its Where list; Where... Next and Prior
        // from the menu show another: its tools are right at once.
        {"WhereToolsFollowTheParentShown",
         AnAssemblyOfOnePage,
         {},
         {{0,
           {FirstRow},
           [](Program &p) {
               const QString part = PartOfSeveralParents(p);
               ASSERT_FALSE(part.isEmpty()) << "no part of several parents";
               p.Request(QStringLiteral("1") + QString(part).replace(QLatin1Char('\t'), QLatin1Char(',')));
               Program::Settle(400);
               ASSERT_TRUE(p.View()->WhereUsedMode);
               ASSERT_FALSE(p.Frame()->UpdateCommand(16252).Enabled) << "not the first parent";
               EXPECT_FALSE(ToolEnabled(p, 16252)) << "Where... Prior at the first parent";
               EXPECT_TRUE(ToolEnabled(p, 16251)) << "Where... Next at the first parent";
               ChooseInMenu(p, 16251);
               EXPECT_TRUE(ToolEnabled(p, 16252)) << "Where... Prior at the second parent";
               ChooseInMenu(p, 16252);
               EXPECT_FALSE(ToolEnabled(p, 16252)) << "Where... Prior back at the first parent";
           }}},
         {},
         true},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(SettledToolbarsJourney, Table());

} // namespace
