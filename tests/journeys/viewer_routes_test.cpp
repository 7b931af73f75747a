// Journeys along the user's own routes where the viewer answered the wrong thing: View Selected in the
// parents list shows each parent while the list stays open, OK with an empty text in the serial-number
// dialog shows the row chosen in the list of serial numbers and makes its manufacturer current, and the
// toolbar's tips speak the language chosen after the program started. Then the route table: commands
// that more than one route reaches, run from each route on one program per back end.
#include "tests/support/journey.h"

#include "tests/support/desktop_opens.h"
#include "tests/support/modal_driver.h"
#include "tests/support/request_client.h"
#include "tests/support/test_app.h"
#include "tests/support/unordered_reads.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/shop_list_table.h"
#include "data/translation.h"
#include "dialogs/browse_dlg_base.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/revisions_dlg.h"
#include "dialogs/search_dlg.h"
#include "dialogs/structure_tree.h"
#include "dialogs/table_browse_dlg.h"
#include "dialogs/tree_structure_dlg.h"
#include "drawing/draw_options.h"
#include "platform/app_globals.h"
#include "shell/dde_server.h"
#include "shell/language_dlg.h"
#include "shell/main_frame.h"
#include "shell/options_record.h"
#include "shopping/list_commands.h"
#include "shopping/selected_parts_dlg.h"
#include "shopping/shopping_list_dlg.h"
#include "util/load_text.h"
#include "util/viewer_link.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/assembly_tree.h"
#include "viewer/command_bar.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"
#include "viewer/viewer_host.h"
#include "viewer/viewer_resources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>

namespace {

using journey::Answer;
using journey::Click;
using journey::CloseWhatOpens;
using journey::Journey;
using journey::Key;
using journey::Number;
using journey::Program;
using support::Backend;
using support::DesktopOpens;

const QChar kTab(QLatin1Char('\t'));

// ---- the parents list

// A sub-assembly used in two assemblies or more, each of one drawing page, so that showing a parent
// opens no page chooser.
QString SubAssemblyOfSeveralParents(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l WHERE NOT EXISTS (SELECT 1 FROM %SSSESSE m WHERE "
        "m.FACTNOCHIL = l.FACTNOCHIL AND m.PCS_NO = l.PCS_NO AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE "
        "d.FACTNO = m.FACTNO AND d.ASSY_NO = m.ASSY_NO) <> 1) AND NOT EXISTS (SELECT 1 FROM %SSETS s "
        "WHERE s.FCHIL = l.FACTNOCHIL AND s.PCS_LINK = l.PCS_NO) GROUP BY l.FACTNOCHIL, l.PCS_NO HAVING "
        "COUNT(DISTINCT l.ASSY_NO) > 1 ORDER BY l.FACTNOCHIL, l.PCS_NO")));
}

// The parents the list's rows name, in order (rows without a key left out).
QList<int> ParentRows(TRelationListDlg &dlg) {
    QList<int> rows;
    for (int row = 1; row <= dlg.Grid()->GetMaxRows(); ++row)
        if (!dlg.Grid()->GetData(1, row).isEmpty())
            rows << row;
    return rows;
}

void MoveTo(TRelationListDlg &dlg, int row) {
    emit dlg.Grid()->LeaveCell(2, dlg.ActiveRow(), 2, row);
}

// The parent chosen with Select at last: the viewer must end on it.
QString &SelectedParent() {
    static QString parent;
    return parent;
}

// View Selected on the second parent shows it at once and leaves the list open; View Selected on the
// first then shows that one; Select on the second ends the list.
const Answer LookAtTheParentsInTurn = [](QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the parents list: " << w->metaObject()->className();
    ASSERT_EQ(dlg->Mode(), 0);
    const QList<int> rows = ParentRows(*dlg);
    ASSERT_GE(rows.size(), 2);
    auto *viewSelected = FindControl<QAbstractButton>(dlg, TRelationListDlg::kViewSelectedId);
    ASSERT_NE(viewSelected, nullptr);
    ASSERT_TRUE(viewSelected->isVisible() && viewSelected->isEnabled());
    TDrawViewWnd *view = qobject_cast<TDrawViewWnd *>(PrimaryDrawWindow.data());
    ASSERT_NE(view, nullptr);
    for (int row : {rows[1], rows[0]}) {
        MoveTo(*dlg, row);
        viewSelected->click();
        Program::Settle(50);
        EXPECT_EQ(Number(view->CurrentItemKey).toStdString(),
                  Number(dlg->Grid()->GetData(1, row)).toStdString())
            << "View Selected on row " << row << " while the list is open";
        EXPECT_TRUE(dlg->isVisible()) << "the list closed";
    }
    MoveTo(*dlg, rows[1]);
    SelectedParent() = Number(dlg->Grid()->GetData(1, rows[1]));
    FindControl<QAbstractButton>(dlg, TRelationListDlg::kSelectId)->click();
};

// ---- the serial-number dialog

// The rows of the serial table whose assembly opens without a question: no revisions, one drawing page.
QSet<QString> PlainSerialAssemblies() {
    QSet<QString> keys;
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT n.FACTNO, n.ASSY_NO FROM %SSEARCHSN n JOIN %SSSE s ON s.FACTNO = n.FACTNO AND s.ASSY_NO = "
        "n.ASSY_NO WHERE s.HASSER <> 'T' AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = n.FACTNO AND "
        "d.ASSY_NO = n.ASSY_NO) = 1"));
    for (int i = 0; i < int(r.rows.size()); ++i)
        keys.insert(Key(r, i));
    return keys;
}

// The catalogue's serial table gets the six-column form (serial number and model beside the range) and
// the catalogue is opened again; the top-levels viewer then shows a top level.
void SixColumnSerialTable(Program &p) {
    const QString alter = QStringLiteral("ALTER TABLE %1SEARCHSN ADD COLUMN SNCODE VARCHAR(4)")
                              .arg(CatalogueSession.SchemaPrefix);
    if (CatalogueSession.IsSql) {
        // The server does not prepare a change of a table: it runs as it stands.
        QSqlQuery q(CatalogueSession.Database());
        ASSERT_TRUE(q.exec(alter)) << q.lastError().text().toStdString();
    } else {
        const CatalogueRows altered = Program::Query(alter);
        ASSERT_TRUE(altered.ok) << altered.error.toStdString();
    }
    ASSERT_TRUE(p.Home()->ReopenDatabase());
    ASSERT_TRUE(CatalogueTableFlags.searchSnSixColumns);
    const QString top = Key(Program::Query(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSE WHERE ISPROD = 'T' ORDER BY FACTNO, ASSY_NO")));
    ASSERT_FALSE(top.isEmpty());
    ASSERT_TRUE(p.OpenTopLevel(top));
    // Search with Ctrl held chooses another top level.
    CtrlKeyDown = true;
}

// The row taken from the list of serial numbers: the viewer must end on its assembly.
QString &ChosenSerialAssembly() {
    static QString key;
    return key;
}

const Answer OkWithAnEmptyText = [](QWidget *w) {
    auto *dlg = qobject_cast<TSerialNumberDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the serial-number dialog: " << w->metaObject()->className();
    FindControl<QLineEdit>(dlg, TSerialNumberDlg::kEditId)->clear();
    dlg->accept();
};

// In the list of every serial number, the first row of an assembly other than the one shown, of
// another manufacturer than the current one.
const Answer ChooseAnotherAssembly = [](QWidget *w) {
    ChosenSerialAssembly().clear();
    auto *list = qobject_cast<TTableBrowseDlg *>(w);
    ASSERT_NE(list, nullptr) << "not the list of serial numbers: " << w->metaObject()->className();
    ASSERT_EQ(list->Kind(), TTableBrowseDlg::kSerialNumbers);
    const QSet<QString> plain = PlainSerialAssemblies();
    const QString shown = Number(qobject_cast<TDrawViewWnd *>(PrimaryDrawWindow.data())->CurrentItemKey);
    for (int page = 0; page < 50 && ChosenSerialAssembly().isEmpty(); ++page) {
        for (int row = 1; row <= list->Grid()->GetMaxRows(); ++row) {
            const QString key = Number(list->Grid()->GetData(1, row));
            if (plain.contains(key) && key != shown && key.section(kTab, 0, 0) != Options->DN) {
                list->Pager().Highlight(row);
                ChosenSerialAssembly() = key;
                break;
            }
        }
        if (ChosenSerialAssembly().isEmpty() && !list->Pager().Key(Qt::Key_PageDown))
            break;
    }
    ASSERT_FALSE(ChosenSerialAssembly().isEmpty()) << "no serial row of a plain assembly";
    FindControl<QAbstractButton>(list, TTableBrowseDlg::kSelectId)->click();
};

// ---- the toolbar's tips

// A language database "FRENCH.MDB" in the program's "LANG" folder that translates one tip.
void FrenchTips(const QString &english, const QString &french) {
    const QString folder = ProgramFolder + QStringLiteral("/LANG");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journeyLang"));
        db.setDatabaseName(folder + QStringLiteral("/FRENCH.MDB"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &sql :
             {QStringLiteral("CREATE TABLE LANG (E VARCHAR(255) NOT NULL DEFAULT '', T VARCHAR(255))"),
              QStringLiteral("CREATE UNIQUE INDEX LANG_0 ON LANG (E)")})
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        q.prepare(QStringLiteral("INSERT INTO LANG VALUES (?, ?)"));
        q.addBindValue(english);
        q.addBindValue(french);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("journeyLang"));
}

const Answer ChooseFrench = [](QWidget *w) {
    auto *dlg = qobject_cast<TUiLanguageDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the languages dialog: " << w->metaObject()->className();
    auto *list = FindControl<QListWidget>(dlg, TUiLanguageDlg::kListId);
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem *> french = list->findItems(QStringLiteral("FRENCH"), Qt::MatchExactly);
    ASSERT_EQ(french.size(), 1);
    list->setCurrentItem(french.first());
    french.first()->setSelected(true);
    dlg->accept();
};

// The tip a toolbar's tool shows when the mouse rests on it; empty when the command has no tool.
QString TipShown(Program &p, int command) {
    for (QToolBar *bar : p.Frame()->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->data().toInt() == command)
                if (auto *tool = qobject_cast<QToolButton *>(bar->widgetForAction(a))) {
                    QToolTip::hideText();
                    QHelpEvent rest(QEvent::ToolTip, QPoint(4, 4), tool->mapToGlobal(QPoint(4, 4)));
                    QApplication::sendEvent(tool, &rest);
                    return QToolTip::text();
                }
    return {};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // Move/Parents: View Selected shows each parent while the list stays open; Select then ends on
        // the parent chosen, not on one looked at before.
        {"ViewSelectedShowsEachParentWhileTheListIsOpen",
         SubAssemblyOfSeveralParents,
         {},
         {{16150, {LookAtTheParentsInTurn}, {}}},
         [](Program &p) {
             Program::Settle(400);
             ASSERT_FALSE(SelectedParent().isEmpty());
             EXPECT_EQ(Number(p.View()->CurrentItemKey).toStdString(), SelectedParent().toStdString());
         },
         true},
        // Search with Ctrl in the top-levels viewer of a catalogue with a six-column serial table opens the
        // serial-number dialog; OK with an empty text lists every serial number, and the viewer ends on
        // the assembly of the row chosen there.
        {"SerialDialogWithAnEmptyTextShowsTheRowChosenInTheList",
         {},
         {},
         {{0, {}, SixColumnSerialTable}, {16191, {OkWithAnEmptyText, ChooseAnotherAssembly}, {}}},
         [](Program &p) {
             ASSERT_FALSE(ChosenSerialAssembly().isEmpty());
             EXPECT_EQ(Number(p.View()->CurrentItemKey).toStdString(), ChosenSerialAssembly().toStdString());
             EXPECT_EQ(Number(p.View()->TopLevelKey).toStdString(), ChosenSerialAssembly().toStdString());
             // The assembly's manufacturer becomes the current one, as the searches propose it.
             EXPECT_EQ(Options->DN.toStdString(), ChosenSerialAssembly().section(kTab, 0, 0).toStdString());
         }},
        // A language chosen on the home window after the start: the viewer's toolbar shows the tips in
        // that language.
        {"ToolbarTipsSpeakTheLanguageChosen",
         {},
         {},
         {{0,
           {},
           [](Program &) {
               const QString tip = LoadText(16191).section(QLatin1Char('\n'), 1);
               ASSERT_FALSE(tip.isEmpty());
               FrenchTips(tip, QStringLiteral("Chercher"));
           }},
          {0, {ChooseFrench}, [](Program &p) { p.Home()->OnCommand(33096); }},
          {0,
           {},
           [](Program &p) {
               const QString top = Key(journey::OneDrawingAssemblies());
               ASSERT_TRUE(p.OpenItem(top));
           }}},
         [](Program &p) {
             struct EnglishAgain {
                 ~EnglishAgain() { CloseLanguageDb(); }
             } english;
             EXPECT_EQ(TipShown(p, 16191).toStdString(), "Chercher");
             // A tip the language does not know keeps its own text.
             EXPECT_EQ(TipShown(p, 16204).toStdString(),
                       LoadText(16204).section(QLatin1Char('\n'), 1).toStdString());
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(ViewerRoutesJourney, Table());

// ---- the route table

// A command reached by several routes does the same from each: the same windows open, the same boxes
// say the same, the same state is seen and stored. Each row runs one command (or one user's aim) from
// each of its routes on one program per back end and compares the outcomes. The routes of each command
// are read from the program itself (the viewer's menus of both modes with the groups the program adds to
// them, its toolbars and the command bar's folders, the home window's menu and buttons, the hotspot and
// parts-list menus of the start items, the keys of the drawing) and listed at the end.

enum class Route {
    Menu,
    Toolbar,
    CommandBar,
    HomeMenu,
    HomeButton,
    HomePushButton,
    HotspotMenu,
    RowMenu,
    SpaceKey,
    Request,
    TreeDoubleClick,
    TreeSelect,
    TopLevelsBrowse,
    SearchDialog
};

const char *Name(Route r) {
    static const char *names[] = {"menu",
                                  "toolbar",
                                  "command bar",
                                  "home menu",
                                  "home picture button",
                                  "home button",
                                  "hotspot menu",
                                  "parts-list menu",
                                  "Space key",
                                  "request",
                                  "tree double click",
                                  "tree Select",
                                  "Top Levels browse",
                                  "Search dialog"};
    return names[int(r)];
}

// The viewer a row needs: its mode and whether the command bar stands in place of the toolbars.
struct Kind {
    bool topLevels = false;
    bool bigButtons = false;
    bool operator==(const Kind &) const = default;
};

std::string KindName(Kind k) {
    return std::string(k.topLevels ? "top levels" : "assemblies and parts") +
           (k.bigButtons ? ", command bar" : "");
}

// The routes of each command, in each mode.
struct Discovered {
    // The viewer's commands in each mode; the home window's own, not the viewer's, apart.
    QMap<int, QSet<Route>> classic, topLevels, home;
    // Where a popup command was offered in each mode: the assembly and the parts-list row.
    QMap<int, std::pair<QString, int>> offeredAt[2];
    QMap<int, QSet<Route>> &In(bool top) { return top ? topLevels : classic; }
};

// The start items: a machine (kind T) with sub-assemblies; its first sub-assembly; a component of it
// catalogued on its own that is a top level too; a top level nothing uses, of one drawing page.
struct Items {
    QString machine, subAssembly, component, plainTop;
};

Items FindItems() {
    Items items;
    const CatalogueRows machines = Program::Query(QStringLiteral(
        "SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s WHERE s.ISPROD = 'T' AND EXISTS (SELECT 1 FROM %SSSESSE l "
        "JOIN %SSSE c ON c.FACTNO = l.FACTNOCHIL AND c.ASSY_NO = l.PCS_NO WHERE l.FACTNO = s.FACTNO AND "
        "l.ASSY_NO = s.ASSY_NO AND c.ISPROD = 'B' AND EXISTS (SELECT 1 FROM %SPRODUCT t WHERE t.FACTNO = "
        "c.FACTNO AND t.ASSY_NO = c.ASSY_NO)) AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = "
        "s.FACTNO AND d.ASSY_NO = s.ASSY_NO) = 1 ORDER BY s.FACTNO, s.ASSY_NO"));
    items.machine = Key(machines);
    if (items.machine.isEmpty())
        return items;
    const QStringList m = items.machine.split(kTab);
    const CatalogueRows subs = Program::Query(
        QStringLiteral(
            "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l JOIN %SSSE c ON c.FACTNO = l.FACTNOCHIL "
            "AND c.ASSY_NO = l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? AND c.ISPROD NOT IN "
            "('T', 'B', 'L') AND c.HASSER <> 'T' AND l.NOTINTREE <> 'T' AND EXISTS (SELECT 1 FROM "
            "%SSSESSE g WHERE g.FACTNO = c.FACTNO AND g.ASSY_NO = c.ASSY_NO) AND (SELECT COUNT(*) "
            "FROM %SSSEDRAW d WHERE d.FACTNO = c.FACTNO AND d.ASSY_NO = c.ASSY_NO) = 1 ORDER BY "
            "l.DPAGE, l.ITEM_NO"),
        {m[0], m[1]});
    items.subAssembly = Key(subs);
    const CatalogueRows components = Program::Query(
        QStringLiteral(
            "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l JOIN %SSSE c ON c.FACTNO = l.FACTNOCHIL "
            "AND c.ASSY_NO = l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? AND c.ISPROD = 'B' AND "
            "EXISTS (SELECT 1 FROM %SPRODUCT t WHERE t.FACTNO = c.FACTNO AND t.ASSY_NO = "
            "c.ASSY_NO) ORDER BY l.DPAGE, l.ITEM_NO"),
        {m[0], m[1]});
    items.component = Key(components);
    items.plainTop = items.machine;
    return items;
}

const Items &TheItems() {
    static Items items;
    return items;
}

Items &SetItems() {
    return const_cast<Items &>(TheItems());
}

TTreeView *TreePane(Program &p) {
    return p.Frame() ? qobject_cast<TTreeView *>(p.Frame()->GetTreePane()) : nullptr;
}

// The tree's node of an assembly (below the root), shown and current; null when there is none.
QTreeWidgetItem *TreeNode(TTreeView *tree, const QString &assembly) {
    for (int n = 2; tree && n < tree->NodeKeys.size(); ++n)
        if (Number(tree->NodeKeys[n]) == assembly && tree->NodeHandles.value(n)) {
            QTreeWidgetItem *item = tree->NodeHandles[n];
            tree->Tree->scrollToItem(item);
            tree->Tree->setCurrentItem(item);
            return item;
        }
    return nullptr;
}

// A double click on a tree node, as the mouse gives it.
void DoubleClick(TTreeView *tree, QTreeWidgetItem *item) {
    QWidget *port = tree->Tree->viewport();
    const QPoint at = tree->Tree->visualItemRect(item).center();
    journey::Mouse(port, QEvent::MouseButtonPress, at);
    journey::Mouse(port, QEvent::MouseButtonRelease, at);
    journey::Mouse(port, QEvent::MouseButtonDblClick, at);
    journey::Mouse(port, QEvent::MouseButtonRelease, at);
    Program::Settle(50);
}

TViewPartList *PartListPane(Program &p) {
    return p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
}

// The viewer of that kind showing `item` (top levels: as the machine's root); false when it does not.
bool Show(Program &p, Kind kind, const QString &item, bool fresh = false) {
    if (p.Frame() &&
        (fresh || p.View()->TreeMode != kind.topLevels || p.Frame()->BigButtons() != kind.bigButtons)) {
        p.Frame()->close();
        Program::Settle(20);
    }
    if (!p.Frame())
        SetViewerOption("Z14", kind.bigButtons ? 1 : 0);
    if (!p.Frame() || Number(p.View()->CurrentItemKey) != item || !p.View()->ItemHistory.isEmpty() ||
        (kind.topLevels && Number(p.View()->TopLevelKey) != item)) {
        p.Request((kind.topLevels ? QStringLiteral("1TOP,") : QStringLiteral("1")) +
                  QString(item).replace(kTab, QLatin1Char(',')));
        Program::Settle(100);
    }
    return p.View() && p.Frame() && p.View()->TreeMode == kind.topLevels &&
           p.Frame()->BigButtons() == kind.bigButtons && Number(p.View()->CurrentItemKey) == item;
}

// ---- what the user can see and what the program stored

// The zoom as the user sees it: a raster page fitted to the pane, or whose full level lies inside it, is
// the page shown whole; which of the two depends on the pane's size, which the toolbars and the command
// bar make different.
QString ZoomShown(const TDrawViewWnd &v) {
    const RasterZoom &z = v.Zoom;
    const RasterLevel &full = z.Levels[2];
    if (z.CurrentLevel == 4 || (z.CurrentLevel == 2 && z.W >= full.width && z.H >= full.height))
        return QStringLiteral("whole");
    return QString::number(z.CurrentLevel);
}

QStringList State(Program &p, DesktopOpens &desktop) {
    QStringList s;
    TDrawViewFrame *f = p.Frame();
    TDrawViewWnd *v = p.View();
    if (!f || !v)
        return {QStringLiteral("no viewer")};
    s << QStringLiteral("caption ") + f->windowTitle() << QStringLiteral("view mode %1").arg(f->ViewMode)
      << QStringLiteral("service pane %1 %2 %3")
             .arg(f->ServicePaneOpen)
             .arg(f->PdfPaneChosen)
             .arg(f->HtmlPaneChosen)
      << QStringLiteral("item ") + v->CurrentItemKey << QStringLiteral("top level ") + v->TopLevelKey
      << QStringLiteral("path ") + v->ItemHistory.join(QLatin1Char('|'))
      << QStringLiteral("tool %1 pan %2 zoom %3").arg(v->ToolState).arg(v->PanActive).arg(ZoomShown(*v))
      << QStringLiteral("drawing %1 page %2").arg(v->DrawingLoaded).arg(v->CurrentPage)
      << QStringLiteral("where used %1").arg(v->WhereUsedMode)
      << QStringLiteral("annotations %1").arg(v->Annotations().size())
      << QStringLiteral("notes window %1").arg(!v->NotesFrame.isNull());
    if (TTreeView *tree = TreePane(p))
        s << QStringLiteral("tree ") + tree->RootKey() + QStringLiteral(" selected ") +
                 tree->NodeKeys.value(TTreeView::NodeOf(tree->Tree->currentItem()));
    for (int o = 0; o < 12; ++o)
        s << QStringLiteral("draw option %1 %2").arg(o).arg(DrawOptions().Get(DrawOption(o)));
    for (const char *name : {"VR", "VPT", "VF", "SY", "HP", "USB", "UL"})
        s << QStringLiteral("option %1 %2").arg(QLatin1String(name)).arg(ViewerOption(name));
    s << QStringLiteral("list %1 %2")
             .arg(TabShopList != nullptr)
             .arg(TabShopList ? TabShopList->GetRecordCount() : 0);
    s << QStringLiteral("mail programs run %1").arg(p.Mail().Runs().size());
    s << QStringLiteral("desktop opened %1").arg(desktop.opened.size());
    return s;
}

// The changes a route made, as the user sees them: what opened (dialogs, menus), what the boxes said,
// and each line of the state that changed.
struct Outcome {
    bool offered = false;
    QStringList opened, boxes, changed;
    bool operator==(const Outcome &) const = default;
    std::string Text() const {
        return (offered ? std::string("ran") : std::string("not offered or disabled")) +
               "; opened: " + opened.join(QStringLiteral(", ")).toStdString() +
               "; boxes: " + boxes.join(QStringLiteral(" | ")).toStdString() +
               "; changed: " + changed.join(QStringLiteral("; ")).toStdString();
    }
};

// A counter's line (programs run, files opened, lines of the list) says how much it grew, not where it
// stands: the routes before it ran too.
QStringList Changed(const QStringList &before, const QStringList &after) {
    static const QStringList counters = {QStringLiteral("mail programs run "),
                                         QStringLiteral("desktop opened "), QStringLiteral("list 1 ")};
    QStringList out;
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        const QString was = before.value(i), is = after.value(i);
        if (was == is)
            continue;
        const auto counter = std::find_if(counters.begin(), counters.end(), [&](const QString &c) {
            return was.startsWith(c) && is.startsWith(c);
        });
        if (counter != counters.end())
            out << *counter + QStringLiteral("+%1").arg(is.mid(counter->size()).toInt() -
                                                        was.mid(counter->size()).toInt());
        else
            out << after.value(i, QStringLiteral("(gone)"));
    }
    return out;
}

// ---- the routes

QToolButton *ToolOf(Program &p, int command) {
    for (QToolBar *bar : p.Frame()->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->data().toInt() == command && a->isVisible() && bar->isVisible())
                return qobject_cast<QToolButton *>(bar->widgetForAction(a));
    return nullptr;
}

// The command bar's button of a command: its folder is opened by a click on the folder's header first.
bool ClickBarButton(Program &p, int command) {
    CGfxOutBarCtrl *bar = p.Frame()->CommandBar();
    if (!bar)
        return false;
    for (int folder = 0; folder < bar->GetFolderCount(); ++folder)
        for (int i = 0; i < bar->GetItemCount(folder); ++i) {
            if (bar->GetItemData(folder, i) != command)
                continue;
            if (bar->GetSelFolder() != folder) {
                auto *header = bar->findChild<QPushButton *>(QStringLiteral("BarFolder%1").arg(folder));
                if (!header)
                    return false;
                header->click();
                Program::Settle(10);
            }
            QToolButton *button = bar->ItemButton(i);
            if (!button || !bar->IsItemEnabled(folder, i) || !button->isEnabled())
                return false;
            button->click();
            return true;
        }
    return false;
}

// The home window's picture and push buttons by the command they send.
int HomeButtonOf(int command, bool push) {
    switch (command) {
    case 16013:
        return push ? 0 : 374;
    case 16244:
        return push ? 425 : 196;
    case 16248:
        return push ? 426 : 197;
    case 16078:
        return push ? 427 : 209;
    default:
        return 0;
    }
}

// A home window's command of a viewer command's number that does another thing there: File > Exit ends
// the program from the home window and closes the viewer from the viewer.
bool HomeOwnCommand(int command) {
    return command == 16078;
}

// The closer of the route table, which a popup menu expected by a route must not meet.
CloseWhatOpens *&TheCloser() {
    static CloseWhatOpens *closer = nullptr;
    return closer;
}

// While it lives: the next popup menu that opens gets `act`; a menu that opens after it is left alone.
class NextPopup {
public:
    explicit NextPopup(std::function<void(QMenu *)> act) : act(std::move(act)) {
        if (TheCloser()) {
            wasPaused = TheCloser()->paused;
            TheCloser()->paused = true;
        }
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                timer.stop();
                // What the menu's command opens is the closer's again.
                Release();
                this->act(menu);
            }
        });
        timer.start();
    }

    ~NextPopup() { Release(); }

private:
    void Release() {
        if (TheCloser() && !released)
            TheCloser()->paused = wasPaused;
        released = true;
    }

    std::function<void(QMenu *)> act;
    QTimer timer;
    bool wasPaused = false, released = false;
};

// The commands of a popup menu, submenus included.
QList<int> MenuCommandsOf(QMenu *menu) {
    QList<int> out;
    for (QAction *a : menu->actions()) {
        if (a->menu())
            out += MenuCommandsOf(a->menu());
        else if (a->data().toInt() > 0 && a->isEnabled())
            out << a->data().toInt();
    }
    return out;
}

// Chooses `command` in a popup menu, from its submenu when it stands in one, as the keyboard would;
// false (the menu closed) when the menu does not offer it.
bool ChooseInMenu(QMenu *menu, int command) {
    for (QAction *a : menu->actions()) {
        if (QMenu *sub = a->menu()) {
            if (!MenuCommandsOf(sub).contains(command))
                continue;
            menu->setActiveAction(a);
            sub->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
            for (QAction *entry : sub->actions())
                if (entry->data().toInt() == command) {
                    journey::ChooseFromMenu(sub, entry);
                    if (menu->isVisible())
                        menu->close();
                    return true;
                }
        } else if (a->data().toInt() == command && a->isEnabled()) {
            journey::ChooseFromMenu(menu, a);
            return true;
        }
    }
    menu->close();
    return false;
}

// A parts-list row of the assembly shown whose menu offers `command`; 0 when none.
int RowOffering(Program &p, int command) {
    TViewPartList *list = PartListPane(p);
    if (!list)
        return 0;
    const int column = list->ColumnOfCode(6);
    for (int row = 1; row <= list->RowCount && column > 0; ++row) {
        bool found = false;
        NextPopup read([&](QMenu *menu) {
            found = MenuCommandsOf(menu).contains(command);
            menu->close();
        });
        journey::RightClickPartsListCell(p, column, row);
        if (found)
            return row;
    }
    return 0;
}

// The balloon of a parts-list row: the hotspot whose link is the row's line; 0 when none.
int BalloonOfRow(Program &p, int row) {
    TViewPartList *list = PartListPane(p);
    TDrawViewWnd *v = p.View();
    const QString key = list->GetGrid()->GetData(1, row);
    const QString item = key.section(QLatin1Char('|'), 0, 0).trimmed(),
                  pos = key.section(QLatin1Char('|'), 1, 1).trimmed();
    for (int i = 1; i <= int(v->Hotspots().size()); ++i) {
        if (v->ResolveHotspotLink(i, nullptr, 0) != 1)
            continue;
        const QString link = v->LinkPositionKey;
        QPoint centre;
        if (link.section(QLatin1Char('|'), 0, 0).trimmed() == item &&
            link.section(QLatin1Char('|'), 1, 1).trimmed() == pos && journey::HotspotCentre(*v, i, &centre))
            return i;
    }
    return 0;
}

// The moves a parts-list row's menu offers that its balloon's menu does not, with the dialog each opens on
// the row's part.
const QMap<int, QString> &RowPartMoves() {
    static const QMap<int, QString> moves = {
        {16228, QStringLiteral("TTreeStructureDlg \"Tree Structure ( Up )\"")},
        {16223, QStringLiteral("TRelationListDlg \"Top Levels\"")},
        {16150, QStringLiteral("TRelationListDlg \"Parent Assemblies\"")},
        {16250, QStringLiteral("TRelationListDlg \"Parent Assemblies\"")},
    };
    return moves;
}

// Runs a command by a route, as the user reaches it; false when the route does not offer it now.
bool Trigger(Program &p, Route route, int command, int row = 0) {
    bool ran = false;
    switch (route) {
    case Route::Menu: {
        QAction *a = journey::FindMenuAction(p.Frame()->menuBar(), command);
        ran = a && a->isEnabled() && a->isVisible();
        if (ran)
            a->trigger();
        break;
    }
    case Route::Toolbar: {
        p.Frame()->UpdateToolbars();
        QToolButton *tool = ToolOf(p, command);
        ran = tool && tool->isEnabled();
        if (ran)
            tool->click();
        break;
    }
    case Route::CommandBar:
        ran = ClickBarButton(p, command);
        break;
    case Route::HomeMenu: {
        QAction *a = journey::FindMenuAction(p.Home()->menuBar(), command);
        ran = a && a->isEnabled() && a->isVisible();
        if (ran)
            a->trigger();
        break;
    }
    case Route::HomeButton:
    case Route::HomePushButton: {
        const int id = HomeButtonOf(command, route == Route::HomePushButton);
        QPushButton *b = id ? p.Home()->Button(id) : nullptr;
        ran = b && b->isVisible() && b->isEnabled();
        if (ran)
            b->click();
        break;
    }
    case Route::RowMenu: {
        TViewPartList *list = PartListPane(p);
        if (!list || row < 1)
            break;
        NextPopup choose([&](QMenu *menu) { ran = ChooseInMenu(menu, command); });
        journey::RightClickPartsListCell(p, list->ColumnOfCode(6), row);
        break;
    }
    case Route::HotspotMenu: {
        const int balloon = row > 0 ? BalloonOfRow(p, row) : 0;
        QPoint centre;
        if (balloon < 1 || !journey::HotspotCentre(*p.View(), balloon, &centre))
            break;
        NextPopup choose([&](QMenu *menu) { ran = ChooseInMenu(menu, command); });
        Click(p.View(), centre);
        Program::Settle(20);
        break;
    }
    case Route::SpaceKey: {
        ran = command == 16056;
        if (ran) {
            p.View()->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(p.View(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(p.View(), &release);
        }
        break;
    }
    default:
        ADD_FAILURE() << "no generic form for the route " << Name(route);
        break;
    }
    Program::Settle(40);
    return ran;
}

// ---- discovering the routes

void AddMenu(QMap<int, QSet<Route>> &routes, QMenuBar *bar, Route route) {
    for (const journey::MenuCommand &c : journey::MenuCommands(bar))
        routes[c.id].insert(route);
}

Discovered Discover(Program &p) {
    Discovered d;
    ViewerHost &host = ::Service<ViewerHost>::Get();
    for (const bool top : {false, true}) {
        QMap<int, QSet<Route>> &routes = d.In(top);
        // The menu the viewer shows, and the groups the program adds while a service pane is shown.
        EXPECT_TRUE(Show(p, {top, false}, top ? TheItems().machine : TheItems().subAssembly)) << "the viewer";
        if (!p.Frame())
            continue;
        AddMenu(routes, p.Frame()->menuBar(), Route::Menu);
        const int menuId = top ? 295 : 287;
        for (int group : {155, 209}) {
            QMenuBar panes;
            host.BuildMenu(menuId, &panes);
            const QList<journey::MenuCommand> plain = journey::MenuCommands(&panes);
            host.AppendExtraItems(group, &panes, menuId);
            for (const journey::MenuCommand &c : journey::MenuCommands(&panes))
                if (std::none_of(plain.begin(), plain.end(), [&](const auto &x) { return x.id == c.id; }))
                    routes[c.id].insert(Route::Menu);
        }
        // The toolbars and the command bar's folders as their resources hold them.
        for (int toolbar :
             top ? QList<int>{288, 327, 353, 366, 367, 383} : QList<int>{292, 289, 353, 366, 367, 383}) {
            QList<int> commands;
            EXPECT_TRUE(ReadViewerToolbar(toolbar, commands)) << toolbar;
            for (int id : commands)
                if (id != 0 && id != 33026 && id != 16260) // the language grid's place; a tool always hidden
                    routes[id].insert(Route::Toolbar);
        }
        for (int folder : {45087, 45049, 45145, 45180, 45182})
            for (int id : TDrawViewFrame::BarFolderCommands(folder, top))
                routes[id].insert(Route::CommandBar);
        // The keys of the drawing that run a command.
        routes[16056].insert(Route::SpaceKey);
        // The menus of the parts-list rows (and the same menu on their balloons) of the item shown.
        TViewPartList *list = PartListPane(p);
        const int column = list ? list->ColumnOfCode(6) : 0;
        for (int row = 1; list && column > 0 && row <= list->RowCount; ++row) {
            QList<int> offered;
            NextPopup read([&](QMenu *menu) {
                offered = MenuCommandsOf(menu);
                menu->close();
            });
            journey::RightClickPartsListCell(p, column, row);
            for (int id : offered) {
                routes[id].insert(Route::RowMenu);
                // The balloon's menu is the row's without the moves that only the parts list offers.
                if (!RowPartMoves().contains(id) && BalloonOfRow(p, row) > 0)
                    routes[id].insert(Route::HotspotMenu);
                if (!d.offeredAt[top].contains(id))
                    d.offeredAt[top][id] = {Number(p.View()->CurrentItemKey), row};
            }
        }
    }
    // The home window: its menu and its buttons; a command of the viewer's number is one command.
    QMap<int, QSet<Route>> home;
    AddMenu(home, p.Home()->menuBar(), Route::HomeMenu);
    for (int id : {16013, 16244, 16248, 16078}) {
        if (HomeButtonOf(id, false))
            home[id].insert(Route::HomeButton);
        if (HomeButtonOf(id, true))
            home[id].insert(Route::HomePushButton);
    }
    for (auto it = home.cbegin(); it != home.cend(); ++it) {
        bool viewer = false;
        for (const bool top : {false, true})
            if (d.In(top).contains(it.key()) && !HomeOwnCommand(it.key())) {
                d.In(top)[it.key()] += it.value();
                viewer = true;
            }
        if (!viewer)
            d.home[it.key()] = it.value();
    }
    return d;
}

// ---- the rows

struct Row {
    std::string name;
    QList<int> commands;
    Kind kind;
    // The row stands for the command in both modes (the home window's commands, which the viewer's mode
    // does not touch).
    bool anyMode = false;
    QList<Route> routes;
    // Brings the program to the row's start before each route; false when it cannot.
    std::function<bool(Program &, Route)> start;
    // The user's action by a route; false when the route does not offer it now.
    std::function<bool(Program &, Route)> act;
    // The outcome every route must give, checked after each route; may be empty.
    std::function<void(Program &, const Outcome &)> expect = {};
    // Puts the program back after a route; by default the viewer closes when its state changed, for the
    // next start to open it afresh.
    std::function<void(Program &)> restore = {};
};

// The commands shown while the PDF (HTML) pane is: its toolbar and its folder of the command bar.
bool PaneCommand(int command, bool topLevels, bool pdf) {
    QList<int> pane;
    ReadViewerToolbar(pdf ? 366 : 367, pane);
    return pane.contains(command) ||
           TDrawViewFrame::BarFolderCommands(pdf ? 45182 : 45180, topLevels).contains(command);
}

// An assembly whose one service link is to the HTML manual, for every serial; empty when none.
QString HtmlManualAssembly() {
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT FACTNO, ASSYNO FROM %SSERV_LINK GROUP BY FACTNO, ASSYNO HAVING COUNT(*) = 1 "
                       "AND MIN(CODE) = 'SM02' AND MAX(FROM_SN) = '' AND MAX(MODEL) = '' ORDER BY FACTNO, "
                       "ASSYNO"));
    return Key(r);
}

// The service pane of that kind shown, with its menu items, toolbar or folder.
bool PaneShown(Program &p, bool pdf) {
    TDrawViewFrame *f = p.Frame();
    return f && f->ServicePaneOpen && (pdf ? f->PdfItemsPresent : f->HtmlItemsPresent) &&
           (pdf ? journey::PdfPane(p) != nullptr : f->GetHtmlPane() != nullptr);
}

// The viewer a route needs: the command bar's only in place of the toolbars.
Kind KindOf(bool topLevels, Route route) {
    return {topLevels, route == Route::CommandBar};
}

// The generic row of a command: from each of its routes, on the start item of the mode; the PDF pane's
// commands with the machine's workshop manual shown, the HTML pane's with an assembly's HTML manual.
Row Generic(int command, bool topLevels, QList<Route> routes, const QString &item, int row = 0) {
    Row r;
    r.name = "command " + std::to_string(command);
    r.commands = {command};
    r.kind = {topLevels, false};
    r.routes = routes;
    const bool pdf = PaneCommand(command, topLevels, true),
               html = !pdf && PaneCommand(command, topLevels, false);
    r.start = [topLevels, item, pdf, html](Program &p, Route route) {
        const QString shown = pdf ? TheItems().machine : html ? HtmlManualAssembly() : item;
        if (!Show(p, KindOf(topLevels, route), shown))
            return false;
        if ((pdf || html) && !PaneShown(p, pdf)) {
            p.Command(16196); // Go to Topic
            support::WaitUntil([&] { return PaneShown(p, pdf); }, 20000);
            Program::Settle(200);
            return PaneShown(p, pdf);
        }
        return true;
    };
    r.act = [command, row](Program &p, Route route) { return Trigger(p, route, command, row); };
    return r;
}

// What puts a command's change back, where closing the viewer keeps it (the view modes are kept).
int UndoOf(int command) {
    switch (command) {
    case 16075:
    case 16151:
    case 16246:
    case 16242:
        return 16203;
    default:
        return 0;
    }
}

class RouteRunner {
public:
    RouteRunner(Program &program, DesktopOpens &desktop) : p(program), desktop(desktop) {}

    // Runs the row from each of its routes; the outcomes must be alike.
    void Run(const Row &row) {
        SCOPED_TRACE(row.name + " (" + KindName(row.kind) + ")");
        std::vector<std::pair<Route, Outcome>> outcomes;
        for (Route route : row.routes) {
            // Each route adds to an empty list, as the first did.
            if (!TabShopList || TabShopList->GetRecordCount() > 0) {
                CloseShoppingList();
                p.Request(QStringLiteral("5ROUTES"));
                Program::Settle(20);
            }
            if (!row.start(p, route)) {
                ADD_FAILURE() << row.name << ": the row's start failed before the " << Name(route);
                return;
            }
            const QStringList before = State(p, desktop);
            const qsizetype boxes = p.Boxes().size();
            closer.Take();
            Outcome o;
            o.offered = row.act(p, route);
            Program::Settle(30);
            o.opened = closer.Take();
            o.boxes = p.Boxes().mid(boxes);
            o.changed = Changed(before, State(p, desktop));
            outcomes.emplace_back(route, o);
            if (row.expect) {
                SCOPED_TRACE(std::string("by the ") + Name(route) + ": " + o.Text());
                row.expect(p, o);
            }
            if (row.restore) {
                row.restore(p);
            } else if (!o.changed.isEmpty() && p.Frame()) {
                // A toggle is toggled back, a view mode put back; then the viewer opens afresh.
                for (int command : row.commands) {
                    QAction *a = journey::FindMenuAction(p.Frame()->menuBar(),
                                                         UndoOf(command) ? UndoOf(command) : command);
                    if (a && a->isEnabled() && (UndoOf(command) || a->isCheckable())) {
                        a->trigger();
                        Program::Settle(20);
                    }
                }
                if (p.Frame())
                    p.Frame()->close();
                Program::Settle(20);
            }
            ++runs;
        }
        if (outcomes.empty())
            return;
        std::string seen;
        for (const auto &[route, outcome] : outcomes)
            seen += std::string("\n  ") + Name(route) + ": " + outcome.Text();
        SCOPED_TRACE("outcomes:" + seen);
        for (size_t i = 1; i < outcomes.size(); ++i)
            EXPECT_EQ(outcomes[i].second.Text(), outcomes.front().second.Text())
                << row.name << ": the " << Name(outcomes[i].first) << " does not do what the "
                << Name(outcomes.front().first) << " does";
        for (const bool top : {false, true})
            if (row.anyMode || row.kind.topLevels == top)
                for (int c : row.commands)
                    for (Route r : row.routes)
                        (top ? covered.topLevels : covered.classic)[c].insert(r);
    }

    struct Covered {
        QMap<int, QSet<Route>> classic, topLevels;
    } covered;
    CloseWhatOpens closer;
    int runs = 0;

private:
    Program &p;
    DesktopOpens &desktop;
};

// ---- the hand rows: routes that are not a menu, a tool or a button of the bar

// Item 2: File > Databases Tree, from the home window and from the viewer: the home window is on the
// catalogue chosen and the viewer open again, in its mode, on it.
Row DatabasesTreeRow(const QString &first, const QString &second) {
    Row r;
    r.name = "DatabasesTreeOpensTheViewerAgainOnTheCatalogueChosen";
    r.commands = {16013};
    r.kind = {false, false};
    r.anyMode = true;
    r.routes = {Route::HomeMenu, Route::HomeButton, Route::Menu, Route::Toolbar, Route::CommandBar};
    r.start = [](Program &p, Route route) {
        Options->Z12 = 1; // the home window's Databases Tree button
        p.Home()->repaint();
        return Show(p, KindOf(false, route), TheItems().subAssembly);
    };
    r.act = [second](Program &p, Route route) {
        // The closer waits while the catalogue is chosen; the viewer that opens again on it may ask
        // (its first search), which the closer answers alike for every route.
        TheCloser()->paused = true;
        journey::WhenDialogs({[choose = journey::ChooseInDatabasesTree(second)](QWidget *w) {
            choose(w);
            TheCloser()->paused = false;
        }});
        const bool ran = Trigger(p, route, 16013);
        Program::Settle(400);
        EXPECT_EQ(support::DisarmModals(), 0) << "the databases tree did not open from the " << Name(route);
        return ran;
    };
    r.expect = [second](Program &p, const Outcome &o) {
        EXPECT_TRUE(o.offered);
        EXPECT_TRUE(o.boxes.isEmpty()) << o.boxes.join(QStringLiteral(" | ")).toStdString();
        ASSERT_NE(p.Frame(), nullptr) << "no viewer after the catalogue changed";
        EXPECT_FALSE(p.View()->TreeMode);
        EXPECT_EQ(QDir(Options->DD), QDir(second));
    };
    r.restore = [first](Program &p) {
        // Back to the first catalogue, as the start of the next route.
        if (p.Frame())
            p.Frame()->close();
        Program::Settle(20);
        Options->DD = first;
        Options->AD = first;
        ASSERT_TRUE(p.Home()->ReopenDatabase());
    };
    return r;
}

QString TopLevelsBrowseRowKey(TPartBrowseDlg *dlg, const QString &target) {
    for (int row = 1; row <= dlg->Grid()->GetMaxRows(); ++row)
        if (Number(dlg->Grid()->GetData(1, row)) == target)
            return QString::number(row);
    return {};
}

// Item 4: a new top level chosen from inside a sub-assembly of the machine shown, by each way there
// is: the tree and Back to Top Level follow it.
Row NewTopLevelRow() {
    Row r;
    r.name = "ANewTopLevelTakesTheTreeAndBackToTopLevel";
    r.commands = {16191, 16226};
    r.kind = {true, false};
    r.routes = {Route::TopLevelsBrowse, Route::Request, Route::TreeDoubleClick, Route::TreeSelect};
    r.start = [](Program &p, Route) {
        if (!Show(p, {true, false}, TheItems().machine))
            return false;
        // The user goes into the machine through the tree.
        TTreeView *tree = TreePane(p);
        QTreeWidgetItem *node = TreeNode(tree, TheItems().subAssembly);
        if (!node)
            return false;
        DoubleClick(tree, node);
        return Number(p.View()->CurrentItemKey) == TheItems().subAssembly;
    };
    r.act = [](Program &p, Route route) {
        const QString target = TheItems().component;
        switch (route) {
        case Route::TopLevelsBrowse: {
            bool chosen = false;
            journey::WhenDialogs({[&](QWidget *w) {
                auto *dlg = qobject_cast<TPartBrowseDlg *>(w);
                ASSERT_NE(dlg, nullptr) << "not the Top Levels browse: " << w->metaObject()->className();
                const QString row = TopLevelsBrowseRowKey(dlg, target);
                ASSERT_FALSE(row.isEmpty()) << "the browse does not list " << target.toStdString();
                chosen = true;
                emit dlg->Grid()->Click(3, row.toInt());
            }});
            CtrlKeyDown = true;
            Trigger(p, Route::Menu, 16191);
            CtrlKeyDown = false;
            support::DisarmModals();
            return chosen;
        }
        case Route::Request: {
            support::RequestClient erp(p.Home()->DdeServer()->SocketPath());
            if (erp.Ask(QStringLiteral("CONNECT PMR_ASSY")) != QLatin1String("OK"))
                return false;
            const bool ack = erp.Ask(QStringLiteral("EXECUTE TOP,") +
                                     QString(target).replace(kTab, QLatin1Char(','))) == QLatin1String("ACK");
            Program::Settle(200);
            return ack;
        }
        case Route::TreeDoubleClick:
        case Route::TreeSelect: {
            TTreeView *tree = TreePane(p);
            QTreeWidgetItem *node = TreeNode(tree, target);
            if (!node)
                return false;
            if (route == Route::TreeDoubleClick) {
                DoubleClick(tree, node);
            } else {
                auto *select = tree->findChild<QPushButton *>(QStringLiteral("Button2006"));
                if (!select)
                    return false;
                select->click();
                Program::Settle(50);
            }
            return true;
        }
        default:
            return false;
        }
    };
    r.expect = [](Program &p, const Outcome &o) {
        const QString target = TheItems().component;
        EXPECT_TRUE(o.offered);
        ASSERT_NE(p.View(), nullptr);
        EXPECT_EQ(Number(p.View()->TopLevelKey).toStdString(), target.toStdString());
        EXPECT_EQ(Number(p.View()->CurrentItemKey).toStdString(), target.toStdString());
        TTreeView *tree = TreePane(p);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Number(tree->RootKey()).toStdString(), target.toStdString())
            << "the tree is the old machine's";
        // Into the new top level through its tree, then Back to Top Level.
        ASSERT_GE(tree->NodeKeys.size(), 3) << "the new top level's tree has no sub-assembly";
        const QString child = tree->NodeKeys[2];
        DoubleClick(tree, TreeNode(tree, Number(child)));
        EXPECT_EQ(Number(p.View()->CurrentItemKey).toStdString(), Number(child).toStdString());
        ASSERT_TRUE(p.Command(16226));
        EXPECT_EQ(Number(p.View()->CurrentItemKey).toStdString(), target.toStdString())
            << "Back to Top Level went elsewhere";
        EXPECT_EQ(Number(tree->RootKey()).toStdString(), target.toStdString());
    };
    r.restore = [](Program &p) {
        if (p.Frame())
            p.Frame()->close();
        Program::Settle(20);
    };
    return r;
}

// Item 10: Annotations > Add armed by each of its routes; a click on a row of the Top Levels browse ends
// the browse, and the user's click aimed at its Select then lands where the box was: on the drawing.
bool &NoteBoxOpened() {
    static bool opened = false;
    return opened;
}

Row ClickForAClosedBoxRow(Route addRoute) {
    Row r;
    r.name = "AClickMeantForTheClosedTopLevelsBrowsePlacesNoNote";
    r.commands = {16003};
    r.kind = {true, addRoute == Route::CommandBar};
    r.routes = {addRoute};
    r.start = [kind = r.kind](Program &p, Route) { return Show(p, kind, TheItems().machine, true); };
    r.act = [](Program &p, Route route) {
        if (!Trigger(p, route, 16003) || p.View()->ToolState != 26)
            return false;
        TDrawViewWnd *v = p.View();
        const QString target = TheItems().component;
        QPoint selectAt;
        NoteBoxOpened() = false;
        journey::WhenDialogs(
            {[&](QWidget *w) {
                 auto *dlg = qobject_cast<TPartBrowseDlg *>(w);
                 ASSERT_NE(dlg, nullptr) << "not the Top Levels browse: " << w->metaObject()->className();
                 // The box stands with its Select over the middle of the drawing.
                 auto *select = FindControl<QAbstractButton>(dlg, TBrowseDlgBase::kSelectId);
                 ASSERT_NE(select, nullptr);
                 const QPoint middle = v->mapToGlobal(v->rect().center());
                 dlg->move(dlg->pos() + middle - select->mapToGlobal(select->rect().center()));
                 Program::Settle(10);
                 selectAt = select->mapToGlobal(select->rect().center());
                 const QString row = TopLevelsBrowseRowKey(dlg, target);
                 ASSERT_FALSE(row.isEmpty());
                 TSpread *grid = dlg->Grid();
                 const QRect cell = grid->visualRect(grid->model()->index(row.toInt() - 1, 2));
                 const QPoint global = grid->viewport()->mapToGlobal(cell.center());
                 // The press chooses the row and ends the box; its release comes to what lay
                 // beneath.
                 journey::Mouse(grid->viewport(), QEvent::MouseButtonPress, cell.center());
                 if (QWidget *beneath = QApplication::widgetAt(global))
                     journey::Mouse(beneath, QEvent::MouseButtonRelease, beneath->mapFromGlobal(global));
             },
             [](QWidget *w) {
                 NoteBoxOpened() = true;
                 if (auto *dlg = qobject_cast<QDialog *>(w))
                     dlg->reject();
             }});
        CtrlKeyDown = true;
        Trigger(p, Route::Menu, 16191);
        CtrlKeyDown = false;
        if (!selectAt.isNull()) {
            // The click meant for Select, on whatever now lies there.
            QWidget *under = QApplication::widgetAt(selectAt);
            if (!under)
                under = v;
            journey::Click(under, under->mapFromGlobal(selectAt));
            Program::Settle(100);
        }
        support::DisarmModals();
        return !selectAt.isNull();
    };
    r.expect = [](Program &p, const Outcome &o) {
        EXPECT_TRUE(o.offered);
        EXPECT_FALSE(NoteBoxOpened()) << "a click meant for the closed box opened a note box";
        ASSERT_NE(p.View(), nullptr);
        EXPECT_EQ(Number(p.View()->TopLevelKey).toStdString(), TheItems().component.toStdString());
    };
    r.restore = [](Program &p) {
        if (p.View())
            p.View()->EndAnnotationMode();
        if (p.Frame())
            p.Frame()->close();
        Program::Settle(20);
    };
    return r;
}

// The home window opens the viewer in a mode by its menu and by both its buttons.
Row OpenViewerRow(bool topLevels) {
    Row r;
    r.name = topLevels ? "HomeWindowOpensTheTopLevelsViewer" : "HomeWindowOpensTheAssembliesViewer";
    r.commands = {topLevels ? 16248 : 16244};
    r.kind = {topLevels, false};
    r.anyMode = true;
    r.routes = {Route::HomeMenu, Route::HomeButton, Route::HomePushButton};
    r.start = [](Program &p, Route) {
        if (p.Frame())
            p.Frame()->close();
        Program::Settle(20);
        return !p.Frame();
    };
    r.act = [command = r.commands.front()](Program &p, Route route) { return Trigger(p, route, command); };
    r.expect = [topLevels](Program &p, const Outcome &o) {
        EXPECT_TRUE(o.offered);
        ASSERT_NE(p.View(), nullptr) << "no viewer";
        EXPECT_EQ(p.View()->TreeMode, topLevels);
    };
    return r;
}

// Help > Contents of the home window and of the viewer: the same page, or the same word why not.
Row HelpContentsRow() {
    Row r = Generic(16100, false, {Route::HomeMenu, Route::Menu}, TheItems().subAssembly);
    r.name = "HelpContentsOfTheHomeWindowAndTheViewer";
    r.anyMode = true;
    r.expect = [](Program &, const Outcome &o) {
        EXPECT_TRUE(o.offered);
        ASSERT_EQ(o.boxes.size(), 1);
        EXPECT_TRUE(o.boxes.front().contains(QLatin1String("MireltaWebHelp/Mirelta.htm")));
    };
    return r;
}

// An assembly of one drawing page without child assemblies.
QString AssemblyWithoutChildAssemblies() {
    return Key(Program::Query(QStringLiteral(
        "SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s WHERE s.HASSER <> 'T' AND s.ISPROD NOT IN ('T', 'B', 'L') "
        "AND NOT EXISTS (SELECT 1 FROM %SSSESSE g WHERE g.FACTNO = s.FACTNO AND g.ASSY_NO = s.ASSY_NO) AND "
        "(SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = s.FACTNO AND d.ASSY_NO = s.ASSY_NO) = 1 ORDER BY "
        "s.FACTNO, s.ASSY_NO")));
}

// A structure move from each of its routes, on `item`: it opens the dialog `opened` or says `said` (each
// empty when not), and the item stays on view. The parts-list menu takes a row that offers the move.
Row MoveRow(const std::string &name, int command, QList<Route> routes, const QString &item,
            const QString &opened, const QString &said) {
    Row r;
    r.name = name;
    r.commands = {command};
    r.kind = {false, false};
    r.routes = routes;
    r.start = [item](Program &p, Route route) {
        return !item.isEmpty() && Show(p, KindOf(false, route), item);
    };
    r.act = [command](Program &p, Route route) {
        return Trigger(p, route, command, route == Route::RowMenu ? RowOffering(p, command) : 0);
    };
    r.expect = [item, opened, said](Program &p, const Outcome &o) {
        EXPECT_TRUE(o.offered);
        EXPECT_EQ(o.boxes, said.isEmpty() ? QStringList() : QStringList{said});
        EXPECT_EQ(o.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        ASSERT_NE(p.View(), nullptr);
        EXPECT_EQ(Number(p.View()->CurrentItemKey).toStdString(), item.toStdString());
    };
    return r;
}

const QList<Route> kItemRoutes = {Route::Menu, Route::Toolbar, Route::CommandBar};
const QString kNoParents = QStringLiteral("There are no parent assemblies");

// Tree Down on an assembly without child assemblies says so, from every route, and opens no tree; on one
// with child assemblies it opens the tree below it.
Row TreeDownRow(bool withChildren) {
    if (withChildren)
        return MoveRow("TreeDownOnAnAssemblyOpensTheTreeBelowIt", 16227, kItemRoutes, TheItems().subAssembly,
                       QStringLiteral("TTreeStructureDlg \"Tree Structure ( Down )\""), {});
    return MoveRow("TreeDownOnAnAssemblyWithoutChildAssembliesSaysSo", 16227, kItemRoutes,
                   AssemblyWithoutChildAssemblies(), {}, QStringLiteral("There are no child assemblies"));
}

// Item 12: Tree Up on an item that nothing uses says so, from every route, and opens no tree; on a
// sub-assembly (and on a row of it) it opens the tree above.
Row TreeUpRow(bool onTopLevel) {
    if (onTopLevel)
        return MoveRow("TreeUpOnATopLevelSaysItHasNoParents", 16228, kItemRoutes, TheItems().machine, {},
                       kNoParents);
    return MoveRow("TreeUpOnASubAssemblyOpensTheTreeAboveIt", 16228,
                   kItemRoutes + QList<Route>{Route::RowMenu}, TheItems().subAssembly,
                   QStringLiteral("TTreeStructureDlg \"Tree Structure ( Up )\""), {});
}

// The moves of a parts-list row's menu act on the row's part, not on the item shown: on a machine nothing
// uses, which the Move menu answers with "There are no parent assemblies", each opens its list above the
// row's part.
Row RowPartMoveRow(int command) {
    return MoveRow("TheMoveOfARowActsOnTheRowsPart " + std::to_string(command), command, {Route::RowMenu},
                   TheItems().machine, RowPartMoves().value(command), {});
}

// The shared commands that get no automatic row, each with why: the viewer's (`home` false) or the home
// window's own.
struct Exception {
    int command;
    bool home;
    const char *why;
};

const QList<Exception> &NoAutomaticRow() {
    static const QList<Exception> commands = {
        {16078, true, "File > Exit ends the program the journey runs in; its routes are one handler"},
    };
    return commands;
}

bool Excepted(int command, bool home) {
    const QList<Exception> &list = NoAutomaticRow();
    return std::any_of(list.begin(), list.end(),
                       [&](const Exception &e) { return e.command == command && e.home == home; });
}

// The automatic row of a discovered command: from each of its routes, on the item (and parts-list row)
// where its popup menus offered it, else on the start item of the mode.
Row AutomaticRow(const Discovered &d, int command, bool top, const QSet<Route> &routes) {
    QList<Route> list(routes.begin(), routes.end());
    std::sort(list.begin(), list.end());
    const auto at = d.offeredAt[top].value(command, {top ? TheItems().machine : TheItems().subAssembly, 0});
    Row r = Generic(command, top, list, at.first, at.second);
    return r;
}

class RouteTable : public ::testing::TestWithParam<Backend> {};

TEST_P(RouteTable, EachRowDoesTheSameFromEachOfItsRoutes) {
    const std::string unavailable = support::Unavailable(GetParam());
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    QApplication::setCursorFlashTime(0);
    DesktopOpens desktop;
    support::CatalogueCopy second(GetParam());
    ASSERT_FALSE(second.Folder().isEmpty()) << second.Why();
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString first = Options->DD;
    const QString other = journey::PlaceUnderDatabasesRoot(p, second);
    ASSERT_FALSE(other.isEmpty());
    SetItems() = FindItems();
    ASSERT_FALSE(TheItems().machine.isEmpty() || TheItems().subAssembly.isEmpty() ||
                 TheItems().component.isEmpty())
        << "the catalogue has no machine with a sub-assembly and a component of its own";
    p.Request(QStringLiteral("5ROUTES")); // a shopping list is open

    QElapsedTimer clock;
    clock.start();
    Discovered found = Discover(p);
    RouteRunner runner(p, desktop);
    TheCloser() = &runner.closer;
    struct Forget {
        ~Forget() { TheCloser() = nullptr; }
    } forget;

    // The hand rows first.
    runner.closer.paused = true;
    runner.Run(NewTopLevelRow());
    for (Route add : {Route::Menu, Route::Toolbar, Route::CommandBar})
        runner.Run(ClickForAClosedBoxRow(add));
    runner.closer.paused = false;
    for (bool onTop : {true, false})
        runner.Run(TreeUpRow(onTop));
    for (int move : RowPartMoves().keys())
        runner.Run(RowPartMoveRow(move));
    for (bool withChildren : {false, true})
        runner.Run(TreeDownRow(withChildren));
    for (bool top : {false, true})
        runner.Run(OpenViewerRow(top));
    runner.Run(HelpContentsRow());

    runner.Run(DatabasesTreeRow(first, other));
    runner.closer.paused = false;

    // Every other command with more than one route: a row of its own, from each of them. The home
    // window's own commands run in the viewer's first mode, which does not touch them.
    struct Shared {
        int command;
        bool top, home;
        QSet<Route> routes;
    };
    QList<Shared> shared;
    for (const bool top : {false, true}) {
        const QMap<int, QSet<Route>> &routes = found.In(top);
        for (auto it = routes.cbegin(); it != routes.cend(); ++it)
            if (it.value().size() > 1)
                shared.append({it.key(), top, false, it.value()});
    }
    for (auto it = found.home.cbegin(); it != found.home.cend(); ++it)
        if (it.value().size() > 1)
            shared.append({it.key(), false, true, it.value()});
    const auto coveredIn = [&](const Shared &c) -> const QSet<Route> {
        return (c.top ? runner.covered.topLevels : runner.covered.classic).value(c.command);
    };
    // A hand row that takes other ways to the same end (Top Levels chosen in the browse, the tree, a
    // request) leaves the command's menu, tool and button to an automatic row.
    QList<Row> rows;
    for (const Shared &c : shared) {
        if (coveredIn(c).contains(c.routes) || Excepted(c.command, c.home))
            continue;
        // A row's menu moves from the row's part (its hand row), the other routes from the item shown.
        QSet<Route> routes = c.routes;
        if (RowPartMoves().contains(c.command))
            routes.remove(Route::RowMenu);
        rows << AutomaticRow(found, c.command, c.top, routes);
    }
    for (const Row &row : rows)
        runner.Run(row);
    // No route of a shared command is left out of a row, hand-written or automatic, but for the named
    // exceptions.
    for (const Shared &c : shared) {
        if (Excepted(c.command, c.home))
            continue;
        for (Route r : c.routes) {
            EXPECT_TRUE(coveredIn(c).contains(r))
                << "command " << c.command << " (" << (c.home ? "home window" : KindName({c.top, false}))
                << ") has the route " << Name(r) << " and no row that runs it";
        }
    }

    EXPECT_TRUE(runner.closer.stuck.isEmpty()) << runner.closer.stuck.join(QLatin1Char(' ')).toStdString();

    // The table, for the closing note: each command with more than one route and its routes.
    std::cout << "route table: " << runner.runs << " runs in " << clock.elapsed() << " ms\n";
    for (const bool top : {false, true}) {
        const QMap<int, QSet<Route>> &routes = found.In(top);
        for (auto it = routes.cbegin(); it != routes.cend(); ++it) {
            if (it.value().size() < 2)
                continue;
            QStringList names;
            for (Route r : it.value())
                names << QLatin1String(Name(r));
            names.sort();
            std::cout << "| " << (top ? "top levels" : "assemblies and parts") << " | " << it.key() << " | "
                      << names.join(QStringLiteral(", ")).toStdString() << " |\n";
        }
    }
    std::cout << std::flush;
}

INSTANTIATE_TEST_SUITE_P(Backends, RouteTable, support::BothBackends, support::BackendName);

// ---- the internal number chosen for one add

// A part with two internal numbers or more on a plain line of an assembly of one drawing page, and
// another part that may be ordered on a plain line of the same assembly.
struct InternalNumberLines {
    QString assembly, part, other;
    journey::XrefLine partLine, otherLine;
};

InternalNumberLines FindInternalNumberLines() {
    InternalNumberLines found;
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO, l.ITEM_NO, l.POS_NO, l.FACTNOCHIL, l.PCS_NO FROM %SPCSSSE l WHERE "
        "l.ITEM_SET = '' AND l.SN_NO = '' AND l.POS2 = '' AND l.LASSY <> 'T' AND (SELECT COUNT(*) FROM "
        "%SINTERNO i WHERE i.FACTNO = l.FACTNOCHIL AND i.PCS_NO = l.PCS_NO) > 1 AND (SELECT COUNT(*) FROM "
        "%SSSEDRAW d WHERE d.FACTNO = l.FACTNO AND d.ASSY_NO = l.ASSY_NO) = 1 ORDER BY l.FACTNO, l.ASSY_NO, "
        "l.ITEM_NO"));
    if (!r.ok || r.rows.empty())
        return found;
    const auto at = [](const QVariantList &row, int i) { return row.value(i).toString().trimmed(); };
    const QVariantList &row = r.rows.front();
    found.assembly = Key(r);
    found.part = at(row, 4) + kTab + at(row, 5);
    found.partLine = {found.part, found.assembly, at(row, 2), at(row, 3)};
    const CatalogueRows o = Program::Query(
        QStringLiteral(
            "SELECT l.ITEM_NO, l.POS_NO, l.FACTNOCHIL, l.PCS_NO FROM %SPCSSSE l JOIN %SPCS p ON "
            "p.FACTNO = l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? "
            "AND l.ITEM_SET = '' AND l.SN_NO = '' AND l.POS2 = '' AND l.LASSY <> 'T' AND "
            "p.HIDEPARTNO <> 'T' AND p.VARIOUS NOT LIKE '1%' AND p.ISASSY NOT IN ('A', 'T') AND NOT "
            "(l.FACTNOCHIL = ? AND l.PCS_NO = ?) ORDER BY l.ITEM_NO, l.POS_NO"),
        {found.assembly.section(kTab, 0, 0), found.assembly.section(kTab, 1, 1),
         found.part.section(kTab, 0, 0), found.part.section(kTab, 1, 1)});
    if (o.ok && !o.rows.empty()) {
        found.other = at(o.rows.front(), 2) + kTab + at(o.rows.front(), 3);
        found.otherLine = {found.other, found.assembly, at(o.rows.front(), 0), at(o.rows.front(), 1)};
    }
    return found;
}

// The part's internal numbers in the order of the table's key (code, number).
QStringList InternalNumbersInKeyOrder(const QString &part) {
    QStringList numbers;
    const CatalogueRows r = Program::Query(
        QStringLiteral(
            "SELECT INTERBIS FROM %SINTERNO WHERE FACTNO = ? AND PCS_NO = ? ORDER BY CODE, INTERBIS"),
        {part.section(kTab, 0, 0), part.section(kTab, 1, 1)});
    for (const QVariantList &row : r.rows)
        numbers << row.value(0).toString().trimmed();
    return numbers;
}

// The internal number the open list keeps for a part ("" when none).
QString StoredInternalChoice(const QString &part) {
    if (!TabShopList)
        return QStringLiteral("(no list)");
    for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
        TabShopList->ReadRecord();
        if (TabShopList->FACTNO.Text().trimmed() + kTab + TabShopList->PCS_NO.Text().trimmed() == part)
            return TabShopList->MORINT.Text().trimmed();
    }
    return QStringLiteral("(not in the list)");
}

// "Add to" under the first internal number of a menu.
constexpr int kFirstInternalCommand = 20000;

// The entries of the "(+)" menu of a row, or, with `choose` > 0, "Add to" under that entry chosen.
QStringList InternalNumbersMenu(Program &p, int row, int choose) {
    TViewPartList *list = PartListPane(p);
    QStringList entries;
    NextPopup act([&](QMenu *menu) {
        for (QAction *a : menu->actions())
            if (a->menu())
                entries << a->text();
        if (choose > 0)
            ChooseInMenu(menu, kFirstInternalCommand + choose - 1);
        else
            menu->close();
    });
    journey::RightClickPartsListCell(p, list->ColumnOfCode(11), row);
    Program::Settle(50);
    return entries;
}

// ---- the item on view

// The viewer keeps what it shows in one value: a revision's own line of an item acts on its own part
// for every reader (a row's click and menu, the list mark, the balloon marks and click, Select Region),
// whichever way the revision was reached.

// A line of an assembly with revisions whose revision names another part than its generic line (SN_NO
// empty) for the same item; both parts may be ordered, the variant part stands on no other item, and
// the assembly has one drawing page.
struct VariantLine {
    QString assembly, revision, item, position, generic, variant;
    QString parent; // an assembly whose line names the revision of the assembly (ParentNamingTheRevision)
};

VariantLine FindVariantLine() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT g.FACTNO, g.ASSY_NO, v.SN_NO, g.ITEM_NO, g.POS_NO, g.FACTNOCHIL, g.PCS_NO, v.FACTNOCHIL, "
        "v.PCS_NO FROM %SPCSSSE g JOIN %SPCSSSE v ON v.FACTNO = g.FACTNO AND v.ASSY_NO = g.ASSY_NO AND "
        "v.ITEM_NO = g.ITEM_NO AND v.POS_NO = g.POS_NO AND v.POS2 = g.POS2 JOIN %SPCS pg ON pg.FACTNO = "
        "g.FACTNOCHIL AND pg.PCS_NO = g.PCS_NO JOIN %SPCS pv ON pv.FACTNO = v.FACTNOCHIL AND pv.PCS_NO = "
        "v.PCS_NO WHERE g.SN_NO = '' AND v.SN_NO <> '' AND g.POS2 = '' AND g.ITEM_SET = '' AND v.ITEM_SET = "
        "'' AND g.LASSY <> 'T' AND v.LASSY <> 'T' AND pg.PCS_NO <> pv.PCS_NO AND pg.HIDEPARTNO <> 'T' AND "
        "pv.HIDEPARTNO <> 'T' AND pv.VARIOUS NOT LIKE '1%' AND pv.ISASSY <> 'A' AND pv.ISASSY <> 'T' AND "
        "(SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = g.FACTNO AND d.ASSY_NO = g.ASSY_NO) = 1 AND NOT "
        "EXISTS (SELECT 1 FROM %SPCSSSE o WHERE o.FACTNO = g.FACTNO AND o.ASSY_NO = g.ASSY_NO AND "
        "o.FACTNOCHIL = v.FACTNOCHIL AND o.PCS_NO = v.PCS_NO AND o.ITEM_NO <> g.ITEM_NO AND o.SN_NO IN ('', "
        "v.SN_NO)) ORDER BY g.FACTNO, g.ASSY_NO, g.ITEM_NO, g.POS_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    const QVariantList &row = r.rows.front();
    const auto at = [&](int i) { return row.value(i).toString().trimmed(); };
    return {at(0) + kTab + at(1), at(2), at(3), at(4), at(5) + kTab + at(6), at(7) + kTab + at(8), {}};
}

// An assembly of one drawing page without revisions, shown between the steps of a route.
QString PlainAssembly() {
    return Key(Program::Query(QStringLiteral(
        "SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s WHERE s.HASSER <> 'T' AND s.ISPROD NOT IN ('T', 'B', 'L') "
        "AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = s.FACTNO AND d.ASSY_NO = s.ASSY_NO) = 1 "
        "ORDER BY s.FACTNO, s.ASSY_NO")));
}

// The Revisions dialog: the row of `revision` of the assembly chosen, or (`another`) any other row.
Answer ChooseRevisionRow(const QString &assembly, const QString &revision, bool another) {
    return [=](QWidget *w) {
        auto *dlg = qobject_cast<TRevisionsDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not the Revisions dialog: " << w->metaObject()->className();
        auto *list = FindControl<QListWidget>(dlg, TRevisionsDlg::kListId);
        ASSERT_NE(list, nullptr);
        const QString text =
            GetRevisionText(assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1), revision).trimmed();
        for (int i = 0; i < list->count(); ++i)
            if ((list->item(i)->text().trimmed() == text) != another) {
                list->setCurrentRow(i);
                dlg->accept();
                return;
            }
        if (!another)
            ADD_FAILURE() << "the Revisions dialog has no row " << text.toStdString();
        dlg->reject();
    };
}

Answer ChooseRevisionOf(const QString &assembly, const QString &revision) {
    return ChooseRevisionRow(assembly, revision, false);
}

Answer ChooseAnotherRevision(const QString &assembly, const QString &revision) {
    return ChooseRevisionRow(assembly, revision, true);
}

void ShowByRequest(Program &p, const QString &item, std::vector<Answer> answers = {}) {
    if (!answers.empty())
        journey::WhenDialogs(std::move(answers));
    p.Request(QStringLiteral("1") + QString(item).replace(kTab, QLatin1Char(',')));
    Program::Settle(100);
    support::DisarmModals();
}

enum class RevisionRoute { Request, SearchDialog, ListRevisions, TreeSelect, Back };

const char *Name(RevisionRoute r) {
    static const char *names[] = {"request", "Search with the revision chooser", "List Revisions",
                                  "Select in the tree below a parent", "Move > Stack (back)"};
    return names[int(r)];
}

// The Search dialog finds the assembly by its maker and number.
Answer SearchFor(const QString &key) {
    return [key](QWidget *w) {
        auto *search = qobject_cast<TSearchDlg *>(w);
        ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
        auto *combo = FindControl<QComboBox>(search, TSearchDlg::kManufComboId);
        ASSERT_NE(combo, nullptr);
        const int i = combo->findText(key.section(kTab, 0, 0));
        ASSERT_GE(i, 0);
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        auto *field = FindControl<QLineEdit>(search, TSearchDlg::kNumberId);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->clear();
        for (const QChar c : key.section(kTab, 1, 1)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
        search->accept();
    };
}

// An assembly of one drawing page without revisions with the line's assembly as a child; empty when
// none. Its line to the child is made to name the revision, so that the tree below it shows the child
// for that revision.
QString ParentNamingTheRevision(const VariantLine &l) {
    const QString parent = Key(Program::Query(
        QStringLiteral("SELECT m.FACTNO, m.ASSY_NO FROM %SSSESSE m JOIN %SSSE s ON s.FACTNO = m.FACTNO AND "
                       "s.ASSY_NO = m.ASSY_NO WHERE m.FACTNOCHIL = ? AND m.PCS_NO = ? AND m.NOTINTREE <> 'T' "
                       "AND s.HASSER <> 'T' AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = s.FACTNO "
                       "AND d.ASSY_NO = s.ASSY_NO) = 1 ORDER BY m.FACTNO, m.ASSY_NO"),
        {l.assembly.section(kTab, 0, 0), l.assembly.section(kTab, 1, 1)}));
    if (parent.isEmpty())
        return {};
    for (const char *table : {"SSESSE", "PCSSSE"}) {
        const CatalogueRows named = Program::Query(
            QStringLiteral(
                "UPDATE %S%1 SET SN_NO_CHIL = ? WHERE FACTNO = ? AND ASSY_NO = ? AND FACTNOCHIL = ? "
                "AND PCS_NO = ?")
                .arg(QLatin1String(table)),
            {l.revision, parent.section(kTab, 0, 0), parent.section(kTab, 1, 1),
             l.assembly.section(kTab, 0, 0), l.assembly.section(kTab, 1, 1)});
        if (!named.ok)
            return {};
    }
    return parent;
}

// Brings the viewer to the line's revision by the route; false (with why) when the route is not
// there on this catalogue.
bool ReachRevision(Program &p, RevisionRoute route, const VariantLine &l, std::string *why) {
    if (p.Frame())
        p.Frame()->close();
    Program::Settle(20);
    const QString plain = PlainAssembly();
    switch (route) {
    case RevisionRoute::Request:
        ShowByRequest(p, l.assembly, {ChooseRevisionOf(l.assembly, l.revision)});
        break;
    case RevisionRoute::SearchDialog:
        ShowByRequest(p, plain);
        journey::WhenDialogs({SearchFor(l.assembly), ChooseRevisionOf(l.assembly, l.revision)});
        Trigger(p, Route::Menu, 16191);
        Program::Settle(100);
        support::DisarmModals();
        break;
    case RevisionRoute::ListRevisions:
        ShowByRequest(p, l.assembly, {ChooseAnotherRevision(l.assembly, l.revision)});
        if (!p.View() || p.View()->OnView.Revision() == l.revision) {
            *why = "the assembly did not show another revision first";
            return false;
        }
        journey::WhenDialogs({ChooseRevisionOf(l.assembly, l.revision)});
        p.Command(16194);
        Program::Settle(100);
        support::DisarmModals();
        break;
    case RevisionRoute::TreeSelect: {
        // Tree Down on the parent, the child's node chosen with Select.
        const QString parent = l.parent;
        if (parent.isEmpty()) {
            *why = "no assembly of one drawing without revisions has the assembly as a child";
            return false;
        }
        ShowByRequest(p, parent);
        bool chosen = false;
        journey::WhenDialogs({[&](QWidget *w) {
            auto *dlg = qobject_cast<TTreeStructureDlg *>(w);
            ASSERT_NE(dlg, nullptr) << "not the tree structure: " << w->metaObject()->className();
            AssemblyTreeCtrl *tree = dlg->Tree();
            QTreeWidgetItem *root = tree->topLevelItem(0);
            ASSERT_NE(root, nullptr);
            root->setExpanded(true);
            for (int i = 0; i < root->childCount() && !chosen; ++i)
                if (Number(tree->NodeKey(AssemblyTreeCtrl::NodeOf(root->child(i)))) == l.assembly) {
                    tree->setCurrentItem(root->child(i));
                    chosen = true;
                }
            if (chosen)
                Click(dlg, IDOK);
            else
                dlg->reject();
        }});
        p.Command(16227);
        Program::Settle(100);
        support::DisarmModals();
        if (!chosen) {
            *why = "the tree below the parent shows no node of the assembly";
            return false;
        }
        break;
    }
    case RevisionRoute::Back:
        ShowByRequest(p, l.assembly, {ChooseRevisionOf(l.assembly, l.revision)});
        ShowByRequest(p, plain);
        p.Command(16204);
        Program::Settle(100);
        break;
    }
    return true;
}

// The texts of a popup menu, submenus included.
QStringList MenuTexts(QMenu *menu) {
    QStringList out;
    for (QAction *a : menu->actions()) {
        out << a->text();
        if (a->menu())
            out += MenuTexts(a->menu());
    }
    return out;
}

bool Names(const QStringList &texts, const QString &part) {
    const QString shown = FormatByTemplate(part.section(kTab, 1, 1), part.section(kTab, 0, 0));
    return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(shown); });
}

std::string Text(const QStringList &texts) {
    return texts.join(QStringLiteral(" | ")).toStdString();
}

QString LinkedPart(const TDrawViewWnd &v) {
    return v.Link.LinkFactNo + kTab + v.Link.LinkPartNo;
}

// The lines of the open list ("FACTNO<tab>NUMBER").
QStringList ListParts() {
    QStringList parts;
    if (!TabShopList)
        return parts;
    for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
        TabShopList->ReadRecord();
        parts << TabShopList->FACTNO.Text().trimmed() + kTab + TabShopList->PCS_NO.Text().trimmed();
    }
    return parts;
}

void EmptyList(Program &p) {
    CloseShoppingList();
    p.Request(QStringLiteral("5ITEMVIEW"));
    Program::Settle(20);
}

// Each reader of the item on view, on the variant row of the revision shown.
void ExpectEveryReaderTakesTheRevisionsLine(Program &p, const VariantLine &l) {
    TDrawViewWnd *v = p.View();
    TViewPartList *list = PartListPane(p);
    ASSERT_TRUE(v && list);
    const int row = journey::PartsListRow(p, {l.variant, l.assembly, l.item, l.position});
    ASSERT_GT(row, 0) << "the parts list shows no row of item " << l.item.toStdString();

    // A click on the row: the detail screen's part.
    list->OnClickCell(list->ColumnOfCode(6), row);
    Program::Settle(50);
    EXPECT_EQ(LinkedPart(*v).toStdString(), l.variant.toStdString()) << "a click on the row";

    // The row's menu names the row's part.
    QStringList texts;
    {
        NextPopup read([&](QMenu *menu) {
            texts = MenuTexts(menu);
            menu->close();
        });
        journey::RightClickPartsListCell(p, list->ColumnOfCode(6), row);
    }
    EXPECT_TRUE(Names(texts, l.variant) && !Names(texts, l.generic)) << "the row's menu: " << Text(texts);

    // The "(+)" menu of the row: the internal numbers of the row's part.
    if (list->ColumnOfCode(11) <= 0) {
        journey::WhenDialogs({[](QWidget *w) { journey::ShowPartsListColumn(w, 11); }});
        ASSERT_TRUE(p.Command(16143));
        Program::Settle(50);
        list = PartListPane(p);
    }
    ASSERT_GT(list->ColumnOfCode(11), 0) << "the parts list shows no internal number";
    QStringList numbers;
    for (const QString &e : InternalNumbersMenu(p, row, 0))
        numbers << e.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(numbers, InternalNumbersInKeyOrder(l.variant)) << "the row's \"(+)\" menu";

    // The list mark: the first click adds the row's part, the second asks to delete it.
    EmptyList(p);
    const int flag = list->ColumnOfCode(2);
    ASSERT_GT(flag, 0) << "the parts list shows no list mark";
    list->OnClickCell(flag, row);
    for (int i = 0; i < 40 && ListParts().isEmpty(); ++i)
        Program::Settle(50);
    EXPECT_EQ(ListParts(), QStringList{l.variant});
    const qsizetype boxes = p.Boxes().size();
    p.AnswerBoxes({IDNO});
    list->OnClickCell(flag, row);
    Program::Settle(100);
    EXPECT_EQ(p.Boxes().mid(boxes), QStringList{QStringLiteral("Delete part from the list ?")})
        << "the mark of a part in the list";
    EXPECT_EQ(ListParts(), QStringList{l.variant});

    // The balloon of the row: marked while the list's parts are shown, and its menu names the part.
    const int balloon = BalloonOfRow(p, row);
    ASSERT_GT(balloon, 0) << "no balloon of item " << l.item.toStdString();
    ASSERT_TRUE(p.Command(16247)); // View Parts in Shopping List
    Program::Settle(50);
    EXPECT_EQ(int(v->Hotspots()[size_t(balloon - 1)].linkState), 1) << "balloon " << balloon << " unmarked";
    p.Command(16247);
    Program::Settle(50);
    QPoint centre;
    ASSERT_TRUE(journey::HotspotCentre(*v, balloon, &centre));
    texts.clear();
    {
        NextPopup read([&](QMenu *menu) {
            texts = MenuTexts(menu);
            menu->close();
        });
        Click(v, centre);
        Program::Settle(50);
    }
    EXPECT_TRUE(Names(texts, l.variant) && !Names(texts, l.generic)) << "the balloon's menu: " << Text(texts);

    // Select Region over the page: "Selected parts" lists the revision's part for the item, not the
    // generic one.
    QStringList selected;
    journey::WhenDialogs({[&](QWidget *w) {
        auto *lines = FindControl<QListWidget>(w, TSelectedPartsDlg::kListId);
        ASSERT_NE(lines, nullptr) << w->metaObject()->className();
        for (int i = 0; i < lines->count(); ++i)
            selected << lines->item(i)->text();
        Click(w, TSelectedPartsDlg::kQuitId);
    }});
    ASSERT_TRUE(p.Command(16193));
    const QRect page = v->DrawingExtentRect.adjusted(3, 3, -3, -3);
    for (const QPoint &corner :
         {page.topLeft(), page.topRight(), page.bottomRight(), page.bottomLeft(), page.topLeft()})
        Click(v, corner);
    Program::Settle(100);
    support::DisarmModals();
    EXPECT_TRUE(Names(selected, l.variant) && !Names(selected, l.generic))
        << "Selected parts: " << Text(selected);
}

class ItemOnView : public ::testing::TestWithParam<Backend> {};

TEST_P(ItemOnView, EveryReaderTakesTheRevisionsOwnLineWhicheverRouteReachedIt) {
    const std::string unavailable = support::Unavailable(GetParam());
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    VariantLine l = FindVariantLine();
    ASSERT_FALSE(l.assembly.isEmpty()) << "the catalogue has no item with a line of its own for a revision";
    l.parent = ParentNamingTheRevision(l);
    ASSERT_FALSE(PlainAssembly().isEmpty());
    // The revision's part gets internal numbers of its own (the generic part has none).
    if (InternalNumbersInKeyOrder(l.variant).isEmpty())
        for (const QString &n : {QStringLiteral("02\t60-000002"), QStringLiteral("03\t61-000003")}) {
            const CatalogueRows added = Program::Query(
                QStringLiteral("INSERT INTO %SINTERNO (FACTNO, PCS_NO, CODE, INTERBIS) VALUES (?, ?, ?, ?)"),
                {l.variant.section(kTab, 0, 0), l.variant.section(kTab, 1, 1), n.section(kTab, 0, 0),
                 n.section(kTab, 1, 1)});
            ASSERT_TRUE(added.ok) << added.error.toStdString();
        }
    ASSERT_TRUE(InternalNumbersInKeyOrder(l.generic).isEmpty());
    p.Request(QStringLiteral("5ITEMVIEW"));
    for (RevisionRoute route :
         {RevisionRoute::Request, RevisionRoute::SearchDialog, RevisionRoute::ListRevisions,
          RevisionRoute::TreeSelect, RevisionRoute::Back}) {
        SCOPED_TRACE(std::string("reached by ") + Name(route));
        std::string why;
        if (!ReachRevision(p, route, l, &why)) {
            ADD_FAILURE() << "the route is not there: " << why;
            continue;
        }
        ASSERT_NE(p.View(), nullptr);
        ASSERT_EQ(Number(p.View()->OnView.Key).toStdString(), l.assembly.toStdString());
        ASSERT_EQ(p.View()->OnView.Revision().toStdString(), l.revision.toStdString());
        ExpectEveryReaderTakesTheRevisionsLine(p, l);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ItemOnView, support::BothBackends, support::BackendName);

class InternalNumberChoice : public ::testing::TestWithParam<Backend> {};

TEST_P(InternalNumberChoice, IsTheAddsAloneAndFollowsTheTablesOrder) {
    const std::string unavailable = support::Unavailable(GetParam());
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const InternalNumberLines l = FindInternalNumberLines();
    ASSERT_FALSE(l.part.isEmpty() || l.other.isEmpty())
        << "the catalogue has no part with two internal numbers";
    const QStringList numbers = InternalNumbersInKeyOrder(l.part);
    ASSERT_GE(numbers.size(), 2);
    // The part's first row stored again: on the server it now lies after the others.
    const CatalogueRows touched = Program::Query(
        QStringLiteral(
            "UPDATE %SINTERNO SET INTERBIS = INTERBIS WHERE FACTNO = ? AND PCS_NO = ? AND INTERBIS = ?"),
        {l.part.section(kTab, 0, 0), l.part.section(kTab, 1, 1), numbers.front()});
    ASSERT_TRUE(touched.ok) << touched.error.toStdString();

    p.Request(QStringLiteral("5INTERNAL"));
    ShowByRequest(p, l.assembly);
    ASSERT_TRUE(p.View() && Number(p.View()->OnView.Key) == l.assembly);
    TViewPartList *list = PartListPane(p);
    ASSERT_NE(list, nullptr);
    if (list->ColumnOfCode(11) <= 0) {
        journey::WhenDialogs({[](QWidget *w) { journey::ShowPartsListColumn(w, 11); }});
        ASSERT_TRUE(p.Command(16143));
        Program::Settle(50);
    }
    list = PartListPane(p);
    ASSERT_GT(list->ColumnOfCode(11), 0) << "the parts list shows no internal number";
    const int row = journey::PartsListRow(p, l.partLine), otherRow = journey::PartsListRow(p, l.otherLine);
    ASSERT_TRUE(row > 0 && otherRow > 0);

    // The menu lists the numbers in the table's order, the order in which every output counts them, however
    // the back end reads the rows.
    const QStringList entries = [&] {
        support::UnorderedReadsStandOut unordered;
        return InternalNumbersMenu(p, row, 0);
    }();
    QStringList shown;
    for (const QString &e : entries)
        shown << e.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(shown.join(QLatin1Char(' ')).toStdString(), numbers.join(QLatin1Char(' ')).toStdString())
        << "the \"(+)\" menu";

    // A new line takes the number chosen, and the list dialog shows that number, not its code.
    InternalNumbersMenu(p, row, 2);
    EXPECT_EQ(StoredInternalChoice(l.part), QStringLiteral("2"));
    bool listed = false;
    journey::WhenDialogs({[&](QWidget *w) {
        auto *grid = FindControl<TSpread>(w, TShoppingListDlg::kGridId);
        ASSERT_NE(grid, nullptr) << w->metaObject()->className();
        for (int r = 1; r <= grid->GetMaxRows(); ++r)
            for (int c = 1; c <= grid->GetMaxCols(); ++c)
                listed = listed || grid->GetData(c, r).trimmed() == numbers[1];
        Click(w, IDCANCEL);
    }});
    ASSERT_TRUE(p.Command(16177));
    Program::Settle(50);
    support::DisarmModals();
    EXPECT_TRUE(listed) << "the list dialog does not show " << numbers[1].toStdString();

    // A number chosen for a part already in the list is that add's alone: the next plain add of
    // another part, from the parts list or the balloon's menu, takes none.
    const int flag = list->ColumnOfCode(2);
    ASSERT_GT(flag, 0);
    for (bool balloonMenu : {false, true}) {
        SCOPED_TRACE(balloonMenu ? "chosen in the balloon's menu" : "chosen in the row's menu");
        if (balloonMenu) {
            const int balloon = BalloonOfRow(p, row);
            QPoint centre;
            ASSERT_TRUE(balloon > 0 && journey::HotspotCentre(*p.View(), balloon, &centre));
            bool chosen = false;
            {
                NextPopup act([&](QMenu *menu) { chosen = ChooseInMenu(menu, kFirstInternalCommand); });
                Click(p.View(), centre);
                Program::Settle(50);
            }
            ASSERT_TRUE(chosen) << "the balloon's menu offers no internal number";
        } else {
            InternalNumbersMenu(p, row, 1);
        }
        EXPECT_EQ(StoredInternalChoice(l.part), QStringLiteral("2")) << "the line already there";
        list->OnClickCell(flag, otherRow);
        for (int i = 0; i < 40 && StoredInternalChoice(l.other) == QLatin1String("(not in the list)"); ++i)
            Program::Settle(50);
        EXPECT_EQ(StoredInternalChoice(l.other), QString()) << "another part's plain add";
        // The other part out of the list again, for the next round.
        p.AnswerBoxes({IDYES});
        list->OnClickCell(flag, otherRow);
        Program::Settle(50);
        ASSERT_EQ(StoredInternalChoice(l.other), QStringLiteral("(not in the list)"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, InternalNumberChoice, support::BothBackends, support::BackendName);

} // namespace
