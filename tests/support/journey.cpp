/*
 * Runs scripted user journeys through a live Program: Run starts it on a catalogue copy, posts the
 * requests, shows the starting item, then works through the steps and ends with the check. A modal
 * dialog or popup menu can hold the call that opened it inside its own event loop, so answers are
 * armed before the action and run from within that loop. Timers do the waiting for popups, for
 * unanswered dialogs and for CloseWhatOpens. The remaining functions pick suitable records by SQL
 * through Program::Query, which needs the catalogue session to be open, or imitate mouse, keyboard
 * and dialog input.
 */
#include "tests/support/journey.h"

#include "tests/support/copy_database.h"
#include "tests/support/modal_driver.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/part_selection_dlg.h"
#include "dialogs/revisions_dlg.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "print/customize_parts_list_dlg.h"
#include "print/field_list.h"
#include "shell/databases_tree_dlg.h"
#include "shell/main_frame.h"
#include "shell/options_record.h"
#include "shell/subsystem_hooks.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/progress_dlg.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"
#include "viewer/pdf_pane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <iostream>
#include <utility>

namespace journey {

// Stops at the first failure and leaves the reason in `why`, which is what Ok() tests. On the two
// early returns `start` stays null, so Home() gives null and Request does nothing. The message-box
// recorder is a member declared before `start`, so it already exists when the program starts and
// its texts can explain a catalogue that did not open.
Program::Program(Backend backend, support::LanguageNumbers languages) : catalogue(backend, languages) {
    if (!folder.isValid()) {
        why = "no temporary folder";
        return;
    }
    if (catalogue.Folder().isEmpty()) {
        why = "no catalogue: " + catalogue.Why();
        return;
    }
    start = std::make_unique<support::ProgramStart>(folder.path(), catalogue.Folder());
    if (!support::ProgramStart::CatalogueOpen())
        why = "the catalogue did not open: " + boxes.texts().join(QStringLiteral(" | ")).toStdString();
}

// `change` is called without a test for an empty function, so Run picks this constructor when the
// journey has one. It runs after the copy is made and before ProgramStart exists; a non-empty
// result becomes `why` and the program is not started.
Program::Program(Backend backend, const std::function<std::string(const QString &, const QString &)> &change)
    : catalogue(backend) {
    if (!folder.isValid() || catalogue.Folder().isEmpty()) {
        why = folder.isValid() ? "no catalogue: " + catalogue.Why() : "no temporary folder";
        return;
    }
    why = change(catalogue.Folder(), catalogue.Schema());
    if (!why.empty())
        return;
    start = std::make_unique<support::ProgramStart>(folder.path(), catalogue.Folder());
    if (!support::ProgramStart::CatalogueOpen())
        why = "the catalogue did not open: " + boxes.texts().join(QStringLiteral(" | ")).toStdString();
}

// Members are destroyed in reverse order of declaration, so `start` ends while the message-box
// recorder, the mail fakes, the catalogue copy and the temporary folder still exist.
Program::~Program() = default;

CMainFrame *Program::Home() const {
    return start ? start->Home() : nullptr;
}

void Program::Settle(int ms) {
    support::ProgramStart::Settle(ms);
}

// The first character selects the message and the rest is its text: "1F1,A1" posts code 10 with F1
// and A1 parted by a tab, "3..." posts code 15 in the same way, and "5NAME" posts code 12 with its
// commas kept. Another first character posts nothing and just settles.
void Program::Request(const QString &request) {
    if (request.isEmpty() || !Home())
        return;
    // The home window's own replay of command-line requests.
    const QChar code = request[0];
    QString text = request.mid(1);
    if (code == QLatin1Char('1') || code == QLatin1Char('3')) {
        text.replace(QLatin1Char(','), QLatin1Char('\t'));
        PostAppMessage(Home(), UM_DDEPUBLISH, code == QLatin1Char('1') ? 10 : 15, 0, text);
    } else if (code == QLatin1Char('5')) {
        PostAppMessage(Home(), UM_DDEPUBLISH, 12, 0, text);
    }
    // The request was posted, not sent, so it is handled while the events run here.
    Settle(50);
}

// Turns the key's tabs into commas, which Request turns back: F1, tab, A1 travels as "1F1,A1". A
// comma inside a number would therefore arrive as a field break. The final comparison covers the
// first two fields, so further fields in either key do not matter.
bool Program::OpenItem(const QString &itemKey) {
    Request(QStringLiteral("1") + QString(itemKey).replace(QLatin1Char('\t'), QLatin1Char(',')));
    Settle(100);
    return View() && View()->CurrentItemKey.section(QLatin1Char('\t'), 0, 1) ==
                         itemKey.section(QLatin1Char('\t'), 0, 1);
}

bool Program::OpenTopLevel(const QString &topKey) {
    // The posted text becomes TOP, the maker code and the number, parted by tabs. The result tells
    // that the view is in tree mode, not which top level it shows.
    Request(QStringLiteral("1TOP,") + QString(topKey).replace(QLatin1Char('\t'), QLatin1Char(',')));
    Settle(100);
    return View() && View()->TreeMode;
}

bool Program::Command(int id) {
    TDrawViewFrame *frame = Frame();
    if (!frame)
        return false;
    // A dialog that the command runs modally is answered before this call returns, so its answers
    // must be armed beforehand.
    const bool ran = frame->OnCommand(id);
    Settle(20);
    return ran;
}

TDrawViewFrame *Program::Frame() const {
    return support::ProgramStart::Frame();
}

TDrawViewWnd *Program::View() const {
    return support::ProgramStart::View();
}

QString Program::ListFolder() const {
    return Options ? ListFolderOf(*Options) : QString();
}

// The name is looked up without regard to case. An empty result does not tell a missing or
// unreadable file from one that has no contents.
QByteArray Program::ListFile(const QString &name) const {
    QFile f(FindFileNoCase(ListFolder() + QLatin1Char('/') + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

CatalogueRows Program::Query(const QString &sql, const QStringList &values) {
    // Each "%S" is replaced, and the token is two characters long: "%SSSEDRAW" is the prefix
    // followed by SSEDRAW, "%SPCS" the prefix followed by PCS. The bound values are passed on
    // untouched.
    return QueryCatalogue(QString(sql).replace(QLatin1String("%S"), CatalogueSession.SchemaPrefix), values);
}

void WhenDialogs(std::vector<Answer> answers) {
    support::WhenModals(std::move(answers));
}

void AcceptAndClose(QDialog *dialog) {
    // accept() may run a whole report and the dialog may be deleted meanwhile; the guarded pointer
    // then turns null and the second close is left out.
    QPointer<QDialog> alive = dialog;
    dialog->accept();
    if (alive && alive->isVisible())
        alive->reject();
}

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be local to this source file.
const Answer AcceptAsItComes = [](QWidget *w) {
    auto *d = qobject_cast<QDialog *>(w);
    ASSERT_NE(d, nullptr) << w->metaObject()->className();
    d->accept();
};

// The answer armed first decides by what it meets. On a progress window it leaves the window alone
// and arms the whole list for what follows; on another dialog it gives the first answer itself and
// arms the rest. The list must not be empty, because front() is taken unchecked. Just one progress
// window is allowed for, since the list armed again holds the plain answers.
Answer PastTheProgress(std::vector<Answer> answers) {
    return [answers](QWidget *w) {
        if (qobject_cast<TProgressDlg *>(w)) {
            WhenDialogs(answers);
            return;
        }
        answers.front()(w);
        WhenDialogs({answers.begin() + 1, answers.end()});
    };
}

namespace {

// A dialog no answer was armed for would hold the journey for ever: after a while it fails the journey
// and is closed.
class UnansweredDialogs {
public:
    UnansweredDialogs() {
        timer.setInterval(200);
        // The timer is a member, so the connection that captures `this` ends with the object.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // A different modal widget, or none, starts the count again, so the limit applies to
            // one dialog and not to the journey. `seen` turns null when its dialog is deleted, so
            // a new dialog at the same address still counts as new.
            if (modal != seen) {
                seen = modal;
                since.restart();
                return;
            }
            if (modal && since.elapsed() > 15000) {
                // The failure is not fatal: this runs inside the dialog's event loop, and the
                // dialog has to be closed below for the journey to go on.
                ADD_FAILURE() << "a dialog was left unanswered: " << modal->metaObject()->className() << " \""
                              << modal->windowTitle().toStdString() << "\"";
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
                // A dialog that refuses to close is reported again after another 15 seconds, not
                // at each tick of 200 ms.
                since.restart();
            }
        });
        since.start();
        timer.start();
    }

private:
    QTimer timer;
    QPointer<QWidget> seen;
    QElapsedTimer since;
};

} // namespace

// Answers armed for dialogs that never opened are a failure of the row; disarmed, they answer no
// dialog of the next row in the same process.
class ArmedAnswers {
public:
    ~ArmedAnswers() {
        // Disarming happens in every case, but leftovers are reported only when nothing failed
        // fatally: a journey cut short naturally leaves the answers of its later steps unused.
        const int unused = support::DisarmModals();
        if (unused && !::testing::Test::HasFatalFailure())
            ADD_FAILURE() << unused << " armed answer(s) found no dialog";
    }
};

// Must return void, because the fatal assertions and GTEST_SKIP leave it with a plain return. The
// locals are destroyed in reverse order: the leftover answers are disarmed first, then the program
// ends, and the dialog watch goes last.
void Run(const Journey &journey, Backend backend) {
    const std::string unavailable = support::Unavailable(backend);
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    // Made before the program, so that a dialog opened during the start is timed as well.
    UnansweredDialogs watch;
    std::unique_ptr<Program> made = journey.change ? std::make_unique<Program>(backend, journey.change)
                                                   : std::make_unique<Program>(backend, journey.languages);
    Program &program = *made;
    ArmedAnswers armed;
    ASSERT_TRUE(program.Ok()) << program.Why();
    for (const QString &request : journey.requests)
        program.Request(request);
    if (journey.start) {
        const QString item = journey.start(program);
        if (item.isEmpty() && journey.skipWithoutStart)
            GTEST_SKIP() << "the catalogue has no starting item for this journey";
        ASSERT_FALSE(item.isEmpty()) << "no starting item";
        // Armed after `start` has picked the item and before the viewer opens it, since OpenItem
        // may not return until the dialogs are answered.
        WhenDialogs(journey.startAnswers);
        ASSERT_TRUE(program.OpenItem(item))
            << "the viewer does not show " << item.toStdString()
            << "; boxes: " << program.Boxes().join(QStringLiteral(" | ")).toStdString();
    }
    int index = 0;
    for (const Step &step : journey.steps) {
        SCOPED_TRACE("step " + std::to_string(index++) + " command " + std::to_string(step.command));
        WhenDialogs(step.answers);
        // Command 0 sends nothing; such a step arms its answers and leaves the action to `then`. A
        // refused command is a non-fatal failure, so `then` still runs.
        if (step.command) {
            EXPECT_TRUE(program.Command(step.command)) << "command refused";
        }
        if (step.then)
            step.then(program);
        // A fatal assertion inside an answer or `then` returns from that function alone, so the
        // failure has to be asked for here to stop the later steps and the check.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    if (journey.check)
        journey.check(program);
    if (::testing::Test::HasFailure())
        std::cout << "message boxes of the journey: "
                  << program.Boxes().join(QStringLiteral(" | ")).toStdString() << std::endl;
}

// Each case holds a pointer into `table`, so the table must outlive the tests and must not be a
// temporary. Three journeys give six cases, the SQLite one first in each pair.
std::vector<Case> Cases(const std::vector<Journey> &table) {
    std::vector<Case> cases;
    for (const Journey &j : table)
        for (Backend b : {Backend::Sqlite, Backend::Postgres})
            cases.push_back({&j, b});
    return cases;
}

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, so
// journey names in one table must keep to that. A journey "Open" yields "Open_Sqlite" and
// "Open_Postgres".
std::string CaseName(const ::testing::TestParamInfo<Case> &info) {
    return info.param.journey->name +
           (info.param.backend == Backend::Sqlite ? std::string("_Sqlite") : std::string("_Postgres"));
}

// A key with fewer than two tabs comes back whole.
QString Number(const QString &key) {
    return key.section(QLatin1Char('\t'), 0, 1);
}

XrefLine LineWithXref() {
    // The inner count keeps to assemblies with a single drawing row, so opening the result asks
    // for no choice of page. The order makes the pick repeatable.
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT x.FACTNO, x.PCS_NO, l.FACTNO, l.ASSY_NO, l.ITEM_NO, l.POS_NO FROM %SXREF x "
        "JOIN %SPCSSSE l ON l.FACTNOCHIL = x.FACTNO AND l.PCS_NO = x.PCS_NO "
        "WHERE (SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = l.FACTNO AND d.ASSY_NO = l.ASSY_NO) = 1 "
        "ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    const auto &l = r.rows.front();
    // Key reads columns 0 and 1 as the part; columns 2 and 3 form the assembly. The item keeps its
    // stored blanks, which is why PartsListRow trims it before comparing.
    return {Key(r), l.value(2).toString().trimmed() + QLatin1Char('\t') + l.value(3).toString().trimmed(),
            l.value(4).toString(), l.value(5).toString().trimmed()};
}

// Polls every 20 ms, because a menu run with exec() holds its caller and only events get through.
// Other kinds of popup fail the cast and are passed over. There is no time limit: polling goes on
// until a QMenu is active.
void WhenPopup(std::function<void(QMenu *)> act) {
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before `act`, which may run events of its own and would otherwise be called
        // again for the same menu. Deletion is deferred because the timer is still emitting its
        // signal.
        timer->stop();
        timer->deleteLater();
        act(menu);
    });
    timer->start();
}

void ChooseFromMenu(QMenu *menu, QAction *entry) {
    menu->setActiveAction(entry);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
}

// Looks at the entries of the opened menu itself, not at its submenus. A disabled entry counts as
// absent; the menu is then closed so that its event loop ends and the test can go on.
void WhenPopupChoose(int command) {
    WhenPopup([command](QMenu *menu) {
        for (QAction *a : menu->actions())
            if (a->data().toInt() == command && a->isEnabled()) {
                ChooseFromMenu(menu, a);
                return;
            }
        ADD_FAILURE() << "the menu has no item " << command;
        menu->close();
    });
}

// `i` counts from 1 and is not checked against the number of hotspots. Points 0 and 2 are taken as
// opposite corners: (10,20) and (30,60) give the centre (20,40), which is then converted to the
// view's coordinates. `centre` is written even when the hit test then finds another hotspot and
// the result is false.
bool HotspotCentre(TDrawViewWnd &v, int i, QPoint *centre) {
    const std::vector<QPoint> box = v.Hotspots()[size_t(i - 1)].ShapePoints();
    if (box.size() < 3)
        return false;
    *centre = v.DrawingToClient((box[0].x() + box[2].x()) / 2, (box[0].y() + box[2].y()) / 2);
    return v.HitTestHotspot(centre->x(), centre->y()) == i;
}

// The dialog's list holds texts and not codes, so the code is first translated to its description
// through the parts-list field list. The entry must be made current before Add() is called.
void ShowPartsListColumn(QWidget *editor, int fieldCode) {
    auto *dlg = qobject_cast<TCustomizePartsListDlg *>(editor);
    ASSERT_NE(dlg, nullptr) << "not the field-list editor: " << editor->metaObject()->className();
    TFieldList *list = FieldLists[FieldListPartsList];
    ASSERT_NE(list, nullptr);
    QString text;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Entry(i).FieldCode == fieldCode)
            text = list->Entry(i).GetDescription();
    auto *available = FindControl<QListWidget>(dlg, TCustomizePartsListDlg::kAvailableId);
    ASSERT_NE(available, nullptr);
    const QList<QListWidgetItem *> found = available->findItems(text, Qt::MatchExactly);
    // Exactly one match is required, so two available fields with the same description fail here
    // instead of one being picked at random.
    ASSERT_EQ(found.size(), 1) << "no available field \"" << text.toStdString() << "\"";
    available->setCurrentItem(found.first());
    dlg->Add();
    dlg->accept();
}

void ShowCrossReferenceColumn(QWidget *editor) {
    ShowPartsListColumn(editor, 12);
}

int PartsListRow(Program &p, const XrefLine &line) {
    auto *list = p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
    if (!list)
        return 0;
    for (int row = 1; row <= list->RowCount; ++row) {
        // GetData takes the column first. The key in column 1 starts with the item and the
        // position parted by "|": a line with item "10" and position "3" matches "10|3" and
        // whatever follows a further "|".
        const QString key = list->GetGrid()->GetData(1, row);
        if (key.contains(QLatin1Char('@')))
            continue;
        if (key.section(QLatin1Char('|'), 0, 0).trimmed() == line.item.trimmed() &&
            key.section(QLatin1Char('|'), 1, 1).trimmed() == line.position)
            return row;
    }
    return 0;
}

bool ClickPartsListRow(Program &p, int row, int column) {
    auto *list = p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
    if (!list || row < 1 || row > list->RowCount)
        return false;
    TSpread *grid = list->GetGrid();
    // Column 0 stands for the last column, but at least the third: 7 columns give 7, 2 columns
    // give 3.
    if (column == 0)
        column = std::max(3, grid->GetMaxCols());
    // Grid rows and columns count from 1 and the model's from 0, so row 4, column 3 is index (3,
    // 2).
    const QModelIndex index = grid->model()->index(row - 1, column - 1);
    // The cell has to be in view first, because visualRect gives its place in the viewport as
    // currently scrolled.
    grid->scrollTo(index);
    Click(grid->viewport(), grid->visualRect(index).center());
    Program::Settle(50);
    return true;
}

// The column comes before the row here, the reverse of ClickPartsListRow. A menu run from the
// press or release would hold this call, so arm WhenPopup beforehand.
bool RightClickPartsListCell(Program &p, int column, int row) {
    auto *list = p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
    if (!list || row < 1 || row > list->RowCount || column < 1)
        return false;
    TSpread *grid = list->GetGrid();
    const QModelIndex index = grid->model()->index(row - 1, column - 1);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    Mouse(grid->viewport(), QEvent::MouseButtonPress, at, Qt::RightButton);
    Mouse(grid->viewport(), QEvent::MouseButtonRelease, at, Qt::RightButton);
    Program::Settle(100);
    return true;
}

// An entry "&Open" with number 101 under "&File" becomes "File > Open", 101. Entries without a
// positive number are left out. The menus are read as they stand, without the aboutToShow signal
// that FindMenuAction emits.
QList<MenuCommand> MenuCommands(QMenuBar *bar) {
    QList<MenuCommand> out;
    // Held in a std::function because a lambda cannot call itself by name.
    const std::function<void(QMenu *, const QString &)> walk = [&](QMenu *menu, const QString &path) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QString name = path + QLatin1String(" > ") + QString(a->text()).remove(QLatin1Char('&'));
            if (a->menu())
                walk(a->menu(), name);
            else if (a->data().toInt() > 0)
                out.append({name, a->data().toInt()});
        }
    };
    for (QAction *top : bar->actions())
        if (top->menu())
            walk(top->menu(), QString(top->text()).remove(QLatin1Char('&')));
    return out;
}

QAction *FindMenuAction(QMenuBar *bar, int id, QMenu **owner) {
    const std::function<QAction *(QMenu *)> find = [&](QMenu *menu) -> QAction * {
        // Emitted before the actions are read, so that handlers which fill the menu or enable its
        // entries have done so. Each menu searched gets the signal, including those that turn out
        // not to hold the command.
        emit menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (a->menu()) {
                if (QAction *found = find(a->menu()))
                    return found;
            } else if (!a->isSeparator() && a->data().toInt() == id) {
                // Set just on success; when nothing is found the caller's pointer keeps its old
                // value.
                if (owner)
                    *owner = menu;
                return a;
            }
        }
        return nullptr;
    };
    for (QAction *top : bar->actions())
        if (QMenu *menu = top->menu())
            if (QAction *a = find(menu))
                return a;
    return nullptr;
}

struct CloseWhatOpens::Poller {
    QTimer timer;
    QPointer<QWidget> last;
    int tries = 0;
    QStringList seen;
};

// At most one thing is closed per tick of 10 ms. A popup goes first, since it may stand over a
// modal dialog. The timer callback captures `this`, which is why the class cannot be copied.
CloseWhatOpens::CloseWhatOpens() : poller(std::make_unique<Poller>()) {
    poller->timer.setInterval(10);
    QObject::connect(&poller->timer, &QTimer::timeout, [this] {
        if (paused)
            return;
        Poller &p = *poller;
        if (QWidget *popup = QApplication::activePopupWidget()) {
            p.seen << QStringLiteral("menu");
            popup->close();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // A new dialog is noted once and gets a fresh count of tries; later ticks on the same
        // dialog add nothing to `seen`.
        if (modal != p.last) {
            p.last = modal;
            p.tries = 0;
            p.seen << QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(" \"") +
                          modal->windowTitle() + QLatin1Char('"');
        }
        // After 50 attempts to close it, about half a second of ticks, the 51st tick hides the
        // dialog and names its class in `stuck`.
        if (++p.tries > 50) {
            stuck << QString::fromLatin1(modal->metaObject()->className());
            modal->hide();
            return;
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poller->timer.start();
}

// Defined here, where Poller is a complete type, as unique_ptr needs for deleting it.
CloseWhatOpens::~CloseWhatOpens() = default;

QStringList CloseWhatOpens::Take() {
    // Hands over the list and leaves an empty one, so each call gives what was met since the last.
    // `stuck` is not reset.
    return std::exchange(poller->seen, {});
}

Answer ChooseInDatabasesTree(const QString &folder) {
    return [folder](QWidget *w) {
        auto *dlg = qobject_cast<TDatabasesTreeDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not the databases tree: " << w->metaObject()->className();
        QTreeWidgetItem *root = dlg->Tree()->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        // Expanded before the children are counted, so that children added on expansion are
        // included.
        root->setExpanded(true);
        for (int i = 0; i < root->childCount(); ++i)
            if (QDir(dlg->ItemPath(root->child(i))) == QDir(folder)) {
                dlg->Tree()->setCurrentItem(root->child(i));
                dlg->accept();
                return;
            }
        // Closed before FAIL, which returns from the answer and would leave the dialog open.
        dlg->reject();
        FAIL() << "the tree does not offer " << folder.toStdString();
    };
}

QString PlaceUnderDatabasesRoot(Program &p, const support::CatalogueCopy &second) {
    const QString root = p.Folder() + QStringLiteral("/BOOKS");
    const QString other = root + QStringLiteral("/SECOND");
    // The options are changed after the copy is in place, so a failed copy leaves them as they
    // were.
    if (!Options || !second.PlaceIn(other))
        return {};
    Options->BD = root;
    return other;
}

std::string NarrowPartDescriptions(const QString &folder, const QString &schema) {
    support::CopyDatabase db(folder, schema);
    if (!db.IsServer()) {
        // The file catalogue's declared widths live in its schema text only.
        db.Run(QStringLiteral("PRAGMA writable_schema = ON"));
        // Only the declaration changes and the stored rows stay as they are. SQLite does not
        // enforce a VARCHAR length, so no value is cut. Editing sqlite_master is possible only
        // while writable_schema is on.
        db.Run(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'DESCR VARCHAR(45)', 'DESCR "
                              "VARCHAR(5)') WHERE type = 'table' AND name = 'PCS'"));
        if (db.Why().empty() && db.Query().numRowsAffected() != 1)
            db.Fail("the parts table declares no DESCR VARCHAR(45)");
        db.Run(QStringLiteral("PRAGMA writable_schema = OFF"));
    } else {
        // PostgreSQL converts the stored values as well and refuses the change when one of them
        // does not fit in 5 characters.
        db.Run(QStringLiteral("ALTER TABLE %SPCS ALTER COLUMN DESCR TYPE VARCHAR(5)"));
    }
    return db.Why();
}

// For example "12-34.5 A" becomes "12345A".
QString Bare(const QString &text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

void Click(QWidget *dialog, int id) {
    auto *button = FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    // click() does nothing on a disabled button, and a modal dialog it opens holds this call until
    // answered.
    button->click();
}

void Mouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Click(QWidget *target, QPoint at) {
    Mouse(target, QEvent::MouseButtonPress, at);
    Mouse(target, QEvent::MouseButtonRelease, at);
}

void DragSplitterBar(QSplitter *split, int handle, int by) {
    QWidget *bar = split->handle(handle);
    const QPoint at = bar->rect().center();
    const QPoint to = at + (split->orientation() == Qt::Horizontal ? QPoint(by, 0) : QPoint(0, by));
    // Mouse reports a held button for a press alone, while a drag needs the left button held
    // during the moves as well, so the events are built here.
    const auto send = [bar](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(bar->mapToGlobal(local)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, (at + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    Program::Settle(50);
}

void UseDesktopMail(Program &p) {
    ASSERT_NE(Options, nullptr);
    Options->NUIM = 1;
    // Called after the option is set, so that the subsystems are given the new value.
    ApplyOptionsToSubsystems(*Options);
    QFile setup(p.ListFolder() + QStringLiteral("/EMAIL.TXT"));
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
    setup.write("Parts desk\r\nparts@example.com\r\nSupplier\r\norders@example.com\r\nOrder %s\r\n"
                "Please send.\r\n");
}

// A failed query, a negative row or one past the end gives an empty key. Both values are trimmed,
// so blank-padded columns give the same key as unpadded ones.
QString Key(const CatalogueRows &rows, int row) {
    if (!rows.ok || row < 0 || int(rows.rows.size()) <= row)
        return {};
    return rows.rows[size_t(row)].value(0).toString().trimmed() + QLatin1Char('\t') +
           rows.rows[size_t(row)].value(1).toString().trimmed();
}

CatalogueRows OneDrawingAssemblies() {
    return Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO "
                                         "HAVING COUNT(*) = 1 ORDER BY FACTNO, ASSY_NO"));
}

namespace {

// `revisions` is the comparison operator itself, "=" or "<>". arg() fills %1 and leaves "%S" for
// Query to replace. An assembly whose HASSER is null satisfies neither comparison and is found by
// neither caller.
QString OneDrawingAssembly(const char *revisions) {
    return Key(Program::Query(
        QStringLiteral("SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s JOIN %SSSEDRAW d ON d.FACTNO = s.FACTNO AND "
                       "d.ASSY_NO = s.ASSY_NO WHERE s.HASSER %1 'T' GROUP BY s.FACTNO, s.ASSY_NO HAVING "
                       "COUNT(*) = 1 ORDER BY s.FACTNO, s.ASSY_NO")
            .arg(QLatin1String(revisions))));
}

} // namespace

QString OneDrawingAssemblyWithRevisions(Program &) {
    return OneDrawingAssembly("=");
}

QString OneDrawingAssemblyWithoutRevisions(Program &) {
    return OneDrawingAssembly("<>");
}

QString SubAssemblyWithParents(Program &) {
    // A sub-assembly used in several places has several lines here; the grouping reduces them to
    // one.
    return Key(Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l WHERE (SELECT COUNT(*) FROM %SSSEDRAW d WHERE "
        "d.FACTNO = l.FACTNOCHIL AND d.ASSY_NO = l.PCS_NO) = 1 GROUP BY l.FACTNOCHIL, l.PCS_NO ORDER BY "
        "l.FACTNOCHIL, l.PCS_NO")));
}

Answer ChooseRevisionLine(int row, std::function<void(const QString &)> chosen) {
    return [row, chosen = std::move(chosen)](QWidget *w) {
        auto *dlg = qobject_cast<TRevisionsDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not the Revisions dialog: " << w->metaObject()->className();
        auto *list = FindControl<QListWidget>(dlg, TRevisionsDlg::kListId);
        ASSERT_NE(list, nullptr);
        // `row` counts from 0, so row 2 needs at least three lines. `chosen` gets the text before
        // the dialog is accepted, while the list still stands as chosen from.
        ASSERT_GT(list->count(), row);
        list->setCurrentRow(row);
        if (chosen)
            chosen(list->item(row)->text());
        dlg->accept();
    };
}

QString PdfManualAssembly(Program &) {
    // MIN and MAX are there because these columns are not grouped; with COUNT(*) = 1 they are
    // simply the values of the one row.
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSYNO FROM %SSERV_LINK GROUP BY FACTNO, ASSYNO HAVING COUNT(*) = 1 AND "
        "MIN(CODE) = 'SM01' AND MAX(FROM_SN) = '' AND MAX(MODEL) = '' ORDER BY FACTNO, ASSYNO")));
}

TServiceReader *PdfPane(Program &p) {
    return p.Frame() ? qobject_cast<TServiceReader *>(p.Frame()->GetPdfPane()) : nullptr;
}

// Works on PostgreSQL alone. The query ends the very session that runs it, so its own result is of
// no use and is dropped.
void EndServerSession() {
    Program::Query(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"));
}

QStringList PartKeysWithMaker() {
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT FACTNO, PCS_NO FROM %SPCS WHERE FACTNO <> '' ORDER BY FACTNO, PCS_NO"));
    QStringList keys;
    // The values are kept as stored, not trimmed as Key does.
    for (const QVariantList &row : r.rows)
        keys << row.value(0).toString() + QLatin1Char('\t') + row.value(1).toString();
    return keys;
}

// An item view is painted through its viewport, so the watched object is the viewport and the grid
// its parent. Comparing with grid->viewport() rules out the grid's other children, such as
// headers. A paint with no rows yet gives null, so a caller can wait for the filled report.
TSpread *ReportGridPaintedWithRows(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Paint)
        return nullptr;
    auto *viewport = qobject_cast<QWidget *>(watched);
    auto *grid = viewport ? qobject_cast<TSpread *>(viewport->parentWidget()) : nullptr;
    if (!grid || grid->viewport() != viewport || !qobject_cast<TPartSelectionDlg *>(grid->window()) ||
        grid->GetMaxRows() == 0)
        return nullptr;
    return grid;
}

bool ChooseCriteriaOperator(QWidget *criteria, int row, int op) {
    auto *list = FindControl<QComboBox>(criteria, TPartCriteriaDlg::kOperatorId + row);
    if (!list)
        return false;
    list->setCurrentIndex(op);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so it is emitted by hand to run the dialog's handler.
    emit list->activated(op);
    return true;
}

} // namespace journey
