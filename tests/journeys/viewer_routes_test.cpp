// Journeys along the user's own routes where the viewer answered the wrong thing: View Selected in the
// parents list shows each parent while the list stays open, OK with an empty text in the serial-number
// dialog shows the row chosen in the list of serial numbers and makes its manufacturer current, and the
// toolbar's tips speak the language chosen after the program started.
#include "tests/support/journey.h"

#include "data/catalogue.h"
#include "data/translation.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/table_browse_dlg.h"
#include "platform/app_globals.h"
#include "shell/language_dlg.h"
#include "shell/main_frame.h"
#include "shell/options_record.h"
#include "shopping/selected_parts_dlg.h"
#include "util/load_text.h"
#include "util/viewer_link.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Journey;
using journey::Key;
using journey::Number;
using journey::Program;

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
    p.Request(QStringLiteral("1TOP,") + QString(top).replace(kTab, QLatin1Char(',')));
    Program::Settle(100);
    ASSERT_TRUE(p.View() && p.View()->TreeMode);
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

} // namespace
