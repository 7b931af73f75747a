// Journeys through the real program: the home window, the Draw View template, the viewer frame and its
// view, with every service the program's own start installs, on a private copy of the generated
// catalogue. Commands go by their numbers through the frame's routing, modal dialogs are answered by the
// modal-dialog driver, the mail programs are recording fakes, message boxes are recorded.
#pragma once

#include "data/catalogue_rows.h"
#include "platform/message_box.h"
#include "tests/support/generated_catalogue.h"
#include "tests/support/program_start.h"
#include "tests/util/mail_fakes.h"

class QDialog;

#include <QEvent>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QSplitter;
class QWidget;
class TDrawViewFrame;
class TDrawViewWnd;
class TServiceReader;
class TSpread;

namespace journey {

using support::Backend;

// The running program on one back end. Ok() is false (Why()) when it could not start.
class Program {
public:
    explicit Program(Backend backend,
                     support::LanguageNumbers languages = support::LanguageNumbers::Consecutive);
    // The program on a copy that `change` alters first (given the copy's folder and server schema, empty on
    // SQLite), before anything reads it; `change` returns an empty text or why it failed.
    Program(Backend backend, const std::function<std::string(const QString &, const QString &)> &change);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    bool Ok() const { return why.empty(); }
    const std::string &Why() const { return why; }

    // A request as the command line gives it ("1FACT,ASSY" shows an item, "5NAME" creates a list),
    // handled by the home window; waits until the events settle.
    void Request(const QString &request);
    // Shows an item (FACTNO, tab, number) in the viewer, opening it when needed; false when the view
    // does not show it afterwards.
    bool OpenItem(const QString &itemKey);
    // Shows a top level (FACTNO, tab, number) in the top-levels viewer, as the request "1TOP,..." does;
    // false when the viewer does not show its tree afterwards.
    bool OpenTopLevel(const QString &topKey);
    // Sends a command by its number through the viewer frame's routing; false when it was refused.
    bool Command(int id);
    // Lets posted events and timers run for at least `ms` milliseconds.
    static void Settle(int ms = 0);

    CMainFrame *Home() const;
    TDrawViewFrame *Frame() const;
    TDrawViewWnd *View() const;

    QString Folder() const { return folder.path(); }
    QString CatalogueFolder() const { return catalogue.Folder(); }
    // The shopping lists' folder (the option RQD, made absolute).
    QString ListFolder() const;
    // The contents of a file of the list folder; empty when missing.
    QByteArray ListFile(const QString &name) const;

    // The texts of the message boxes shown so far; Answer gives the answers of the next ones.
    QStringList Boxes() const { return boxes.texts(); }
    void AnswerBoxes(const QList<int> &answers) { boxes.setAnswers(answers); }
    // The boxes are shown on screen as well (still recorded).
    void ShowBoxes(bool show) { boxes.setShowBoxes(show); }
    MailFakes &Mail() { return mail; }

    // A query on the open catalogue; "%S" before a table name stands for the server schema.
    static CatalogueRows Query(const QString &sql, const QStringList &values = {});

private:
    QTemporaryDir folder;
    support::CatalogueCopy catalogue;
    MailFakes mail;
    MessageBoxRecorder boxes;
    std::unique_ptr<support::ProgramStart> start;
    std::string why;
};

// What a dialog that opens is answered with; runs on the dialog from inside its own event loop.
using Answer = std::function<void(QWidget *)>;

// One step of a journey: the answers are armed in order before the action (the first modal dialog
// that opens gets the first answer, the next one the second), then the command is sent and `then` runs.
struct Step {
    int command = 0;
    std::vector<Answer> answers;
    std::function<void(Program &)> then;
};

// A row of a journey table: where it starts, what is done, what must hold after.
struct Journey {
    std::string name;
    // The item to show first (FACTNO, tab, number); empty: the viewer is not opened by the journey.
    std::function<QString(Program &)> start;
    // Requests given before the steps, as the command line gives them.
    QStringList requests;
    std::vector<Step> steps;
    std::function<void(Program &)> check;
    // The catalogue may lack such a starting item: the journey is then skipped, not failed.
    bool skipWithoutStart = false;
    // Answers to the dialogs that showing the starting item opens (the drawing choice of an assembly
    // with several drawings).
    std::vector<Answer> startAnswers = {};
    // The generated catalogue it runs on.
    support::LanguageNumbers languages = support::LanguageNumbers::Consecutive;
    // When set, the copy is changed first, as Program's second constructor does (the languages then
    // are the consecutive ones).
    std::function<std::string(const QString &, const QString &)> change = {};
};

// Runs one row on one back end, adding test failures; skips when the back end is not there.
void Run(const Journey &journey, Backend backend);

// Arms answers for the modal dialogs that open next, in order.
void WhenDialogs(std::vector<Answer> answers);

// OK on a dialog that stays open after its work (the parts criteria run their report and wait for another
// run), then closes it.
void AcceptAndClose(QDialog *dialog);

// An answer that takes the dialog as it comes (OK).
extern const Answer AcceptAsItComes;

// Answers for the dialogs that follow a progress window, which may or may not be caught on its way.
Answer PastTheProgress(std::vector<Answer> answers);

// "FACTNO<tab>NUMBER" of a query's row (its first two columns); empty when there is no such row.
QString Key(const CatalogueRows &rows, int row = 0);

// The assemblies of one drawing page each, in key order: showing one asks for no choice of page.
CatalogueRows OneDrawingAssemblies();

// The first assembly of one drawing page (key order) with revisions (serial variants), or without them.
QString OneDrawingAssemblyWithRevisions(Program &);
QString OneDrawingAssemblyWithoutRevisions(Program &);

// A sub-assembly of one drawing page with parents: Move > Parents has a list for it.
QString SubAssemblyWithParents(Program &);

// An answer to the revision chooser: line `row` (from 0) chosen, then OK; `chosen` gets that line's text.
Answer ChooseRevisionLine(int row, std::function<void(const QString &)> chosen = {});

// An assembly whose only service link is the workshop manual (PDF), for every serial.
QString PdfManualAssembly(Program &);

// The viewer's PDF pane; null when the frame has none.
TServiceReader *PdfPane(Program &p);

// The server ends the catalogue's session, as after a cut line or a restart.
void EndServerSession();

// The keys ("FACTNO<tab>NUMBER") of the parts with a manufacturer code, in key order: what Parts
// Selection lists for "Manufacturer not empty".
QStringList PartKeysWithMaker();

// The grid of Parts Selection's report when the event paints it with rows; null for any other event.
TSpread *ReportGridPaintedWithRows(QObject *watched, QEvent *event);

// Chooses the operator of a row of Parts Selection's criteria dialog from its list, as the user does;
// false when the dialog has no such row.
bool ChooseCriteriaOperator(QWidget *criteria, int row, int op);

// "FACTNO<tab>NUMBER" of a longer tab-separated key (its first two fields).
QString Number(const QString &key);

// A structure line whose part has cross-references, in an assembly of one drawing: the part and the
// assembly ("FACTNO<tab>NUMBER"), the line's item as stored and its position. Empty when there is none.
struct XrefLine {
    QString part, assembly, item, position;
};
XrefLine LineWithXref();

// Runs `act` on the next popup menu that opens; `act` closes it or chooses from it.
void WhenPopup(std::function<void(QMenu *)> act);

// Chooses an entry of an open popup menu, as the keyboard would.
void ChooseFromMenu(QMenu *menu, QAction *entry);

// Chooses the entry of `command` in the next popup menu that opens, as the keyboard would; a failure
// when the menu has no such entry.
void WhenPopupChoose(int command);

// The centre of hotspot `i` (from 1) of the view's drawing, in the view's coordinates; false when the
// hotspot has no shape or a click there reaches another one.
bool HotspotCentre(TDrawViewWnd &v, int i, QPoint *centre);

// The answer to Customize Parts List: the column of field `fieldCode` moved to the shown fields, then OK.
void ShowPartsListColumn(QWidget *editor, int fieldCode);

// The same for the cross-reference column ("X").
void ShowCrossReferenceColumn(QWidget *editor);

// The parts-list row of a structure line (item and position, set-member rows left out); 0 when none.
int PartsListRow(Program &p, const XrefLine &line);

// A left click on a cell of the parts list (an ordinary column when 0), as the mouse gives it; false
// when there is no such row.
bool ClickPartsListRow(Program &p, int row, int column = 0);

// A right click on a cell of the parts list, as the mouse gives it; false when there is no such cell.
bool RightClickPartsListCell(Program &p, int column, int row);

// A command of a menu bar: where it stands and its number.
struct MenuCommand {
    QString path;
    int id = 0;
};
// Every command of a menu bar, in menu order (submenus walked).
QList<MenuCommand> MenuCommands(QMenuBar *bar);
// The action of a command in a menu bar, with its state as the menu shows it when it opens (each menu on
// the way is told it is about to show); null when the bar has none. `owner` gets its menu.
QAction *FindMenuAction(QMenuBar *bar, int id, QMenu **owner = nullptr);

// Answers every modal dialog (Cancel) and closes every popup menu as soon as it shows, while it lives and
// is not paused; what it met is named by class and title. Dialogs that stay are named in `stuck`.
class CloseWhatOpens {
public:
    CloseWhatOpens();
    ~CloseWhatOpens();
    CloseWhatOpens(const CloseWhatOpens &) = delete;
    CloseWhatOpens &operator=(const CloseWhatOpens &) = delete;
    QStringList Take();
    QStringList stuck;
    bool paused = false;

private:
    struct Poller;
    std::unique_ptr<Poller> poller;
};

// An answer to File > Databases Tree: the root expanded and the catalogue in `folder` chosen.
Answer ChooseInDatabasesTree(const QString &folder);

// Puts `second` beside the program's catalogue, as "BOOKS/SECOND" under a databases root in the program's
// folder that becomes the root of the databases tree; the second catalogue's folder there, empty when it
// could not be placed.
QString PlaceUnderDatabasesRoot(Program &p, const support::CatalogueCopy &second);

// A Journey's `change`: the copy's parts table declares DESCR as wide as the dictionary codes it holds
// (5), as a catalogue does whose descriptions all live in the dictionary. Empty, or why it failed.
std::string NarrowPartDescriptions(const QString &folder, const QString &schema);

// Letters and digits only: numbers are stored bare and shown or printed through their makers' templates.
QString Bare(const QString &text);

// Clicks a dialog's button by its control number; a failure when it has none.
void Click(QWidget *dialog, int id);

// Drags bar `handle` (from 1) of a splitter by `by` pixels along the split, as the mouse does.
void DragSplitterBar(QSplitter *split, int handle, int by);

// A mouse event on `target` at `at` (its own coordinates), as the mouse gives it: a press holds `button`,
// any other event no button.
void Mouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// A left click (press and release) at `at`.
void Click(QWidget *target, QPoint at);

// The desktop's mail program chosen in the options, and the list folder's "EMAIL.TXT" naming the parts desk
// and the supplier with the order's subject and text.
void UseDesktopMail(Program &p);

// For parameterised tests over the rows of a table and both back ends.
struct Case {
    const Journey *journey;
    Backend backend;
};
std::vector<Case> Cases(const std::vector<Journey> &table);
std::string CaseName(const ::testing::TestParamInfo<Case> &info);

// One parameterised test over every row of a journey table, on both back ends.
#define PELMORA_JOURNEY_SUITE(Suite, table)                                                                  \
    class Suite : public ::testing::TestWithParam<journey::Case> {};                                         \
    TEST_P(Suite, Runs) {                                                                                    \
        journey::Run(*GetParam().journey, GetParam().backend);                                               \
    }                                                                                                        \
    INSTANTIATE_TEST_SUITE_P(Rows, Suite, ::testing::ValuesIn(journey::Cases(table)), journey::CaseName)

} // namespace journey
