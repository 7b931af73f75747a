/*
 * Drives the running Qt program from inside as a user would, with random or recorded steps. A
 * timer calls Take, which runs the checks for the last step, gets the next one from the recorded
 * list or from Choose, logs it and hands it to Give. Choose collects the reachable widgets and
 * names them by class and index; Give looks those names up anew, so random and recorded steps go
 * the same way. Input is queued, not sent, so the timer still fires inside a modal dialog's own
 * loop. At the end Unwind closes what is open and Finished is emitted.
 */
#include "tests/explorer/walker.h"

#include "tests/explorer/oracles.h"

#include "drawing/overlays/hotspots.h"
#include "drawing/pel_draw_window.h"
#include "shell/main_frame.h"
#include "shopping/shopping_list_dlg.h"
#include "textedit/pel_text_frame.h"
#include "textedit/text_messages.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace explorer {

// Another program on the request server: each session connects, sends its lines one by one and reads
// each answer (at most three seconds), then hangs up. It runs on a thread of its own, as another process
// would, so that the program's loop serves it while the walk goes on.
class RequestSender {
public:
    // The thread starts in the constructor's body, when all members already exist, because Run
    // uses the mutex, the condition and the queue at once.
    explicit RequestSender(const QString &socketPath) : path(socketPath.toStdString()) {
        thread = std::thread([this] { Run(); });
    }
    // Sessions still in the queue are dropped, but one under way runs to its end first, so the
    // join can last as long as that session waits for answers.
    ~RequestSender() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    // One call is one session. It only queues the lines and returns, so the caller never waits for
    // the server, which runs in this same process.
    void Send(const QStringList &lines) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(lines);
        }
        wake.notify_all();
    }

private:
    // Takes one session at a time and releases the lock before talking to the server; otherwise
    // Send would block the program's thread, which has to answer the very request being waited
    // for.
    void Run() {
        for (;;) {
            QStringList lines;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stop || !queue.empty(); });
                // Stop is looked at before the queue, since a wake-up at the end may find both
                // set.
                if (stop)
                    return;
                lines = queue.front();
                queue.pop_front();
            }
            Session(lines);
        }
    }
    // Any failure ends the session quietly: the walk goes on whether or not the server took the
    // request.
    void Session(const QStringList &lines) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // The path must leave room for the closing zero, which the zeroed address supplies after
        // the copy; a longer path gives no session.
        if (path.empty() || path.size() >= sizeof address.sun_path)
            return;
        std::copy(path.begin(), path.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            for (const QString &line : lines) {
                const QByteArray bytes = line.toUtf8() + '\n';
                // MSG_NOSIGNAL keeps a server that has hung up from killing the process with
                // SIGPIPE. A send of fewer bytes than asked counts as a failure too.
                if (::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
                    break;
                if (!ReadLine(fd))
                    break;
            }
        }
        ::close(fd);
    }
    // Reads byte by byte up to the newline and drops the text; only the fact that an answer came
    // matters. The three seconds run anew for each byte. False means timeout, error or a closed
    // connection.
    static bool ReadLine(int fd) {
        char c = 0;
        for (;;) {
            pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0)
                return false;
            if (::read(fd, &c, 1) != 1)
                return false;
            if (c == '\n')
                return true;
        }
    }

    std::string path;
    std::mutex mutex;
    std::condition_variable wake;
    // The queue and the stop flag are shared between the two threads and are touched only under
    // the mutex.
    std::deque<QStringList> queue;
    bool stop = false;
    std::thread thread;
};

namespace {

using Wsi = QWindowSystemInterface;

// The commands that end the program (File > Exit, the home window's Exit): nothing is left to walk after.
bool EndsProgram(int command) {
    // Compared both with the data of menu entries and with the control ids of buttons, so one list
    // serves both.
    return command == 16078 || command == 209 || command == 427;
}
constexpr char kSerial[] = "explorerSerial";

// Windows are numbered in the order they first showed, so that "the second QDialog" means the same
// window in a replay.
int Serial(QWidget *w) {
    // The number is kept as a property of the widget, so it goes with the widget and is not given
    // out again. A window hidden and shown again keeps its old number.
    static int last = 0;
    const QVariant v = w->property(kSerial);
    if (v.isValid())
        return v.toInt();
    w->setProperty(kSerial, ++last);
    return last;
}

// Application-wide event filter that numbers a window at the moment it shows. It returns false so
// that the event still reaches its receiver.
class ShowWatch : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            Serial(static_cast<QWidget *>(o));
        return false;
    }
};

QString ClassName(const QObject *o) {
    return QString::fromLatin1(o->metaObject()->className());
}

// Every shown window, in the order they first showed.
QList<QWidget *> Windows() {
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Input is delivered through the native window, so a widget without a window handle could
        // not be given any and is left out along with tooltips.
        if (!w->isVisible() || !w->windowHandle() || w->windowType() == Qt::ToolTip ||
            w->windowType() == Qt::Desktop || w->testAttribute(Qt::WA_DontShowOnScreen))
            continue;
        Serial(w);
        out << w;
    }
    // topLevelWidgets promises no order, so the list is sorted by the numbers. The loop above has
    // numbered each window by then, so the comparison itself hands out none.
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return Serial(a) < Serial(b); });
    return out;
}

// An open popup takes all input, so nothing but the popup is reachable then. Otherwise Qt's own
// record of modal blocking decides, the same one it uses when it delivers events.
bool Reachable(QWidget *window) {
    if (QWidget *popup = QApplication::activePopupWidget())
        return window == popup;
    return !QGuiApplicationPrivate::instance()->isWindowBlocked(window->windowHandle());
}

// Class name and index among the shown windows of the same class, from 0. With a QDialog, a
// CMainFrame and another QDialog shown in that order, the last is "QDialog#1"; once the first
// closes, it becomes "QDialog#0".
QString WindowName(QWidget *window, const QList<QWidget *> &windows) {
    int n = 0;
    for (QWidget *w : windows) {
        if (w == window)
            break;
        if (w->metaObject() == window->metaObject())
            ++n;
    }
    return ClassName(window) + QLatin1Char('#') + QString::number(n);
}

// The inverse of WindowName, given a list in the same order. The index counts down only on windows
// whose class matches, because the right side of && runs only then.
QWidget *FindWindow(const QString &name, const QList<QWidget *> &windows) {
    const QString cls = name.section(QLatin1Char('#'), 0, 0);
    int n = name.section(QLatin1Char('#'), 1).toInt();
    for (QWidget *w : windows)
        if (ClassName(w) == cls && n-- == 0)
            return w;
    return nullptr;
}

// Direct children only, without hidden ones and without child windows such as dialogs, which are
// named as windows of their own. PathOf and Resolve both count over this list, so their indexes
// agree.
QList<QWidget *> ShownChildren(QWidget *parent) {
    QList<QWidget *> out;
    for (QObject *o : parent->children())
        if (o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (!w->isWindow() && w->isVisible())
                out << w;
        }
    return out;
}

// Names the way from the window down to the widget, such as "QWidget#0/QPushButton#2"; the path is
// empty for the window itself. The widget must lie inside the window, as the climb stops only
// there.
QString PathOf(QWidget *window, QWidget *widget) {
    QStringList segments;
    for (QWidget *x = widget; x && x != window; x = x->parentWidget()) {
        int n = 0;
        for (QWidget *sibling : ShownChildren(x->parentWidget())) {
            if (sibling == x)
                break;
            if (sibling->metaObject() == x->metaObject())
                ++n;
        }
        segments.prepend(ClassName(x) + QLatin1Char('#') + QString::number(n));
    }
    return segments.join(QLatin1Char('/'));
}

// The mnemonic's ampersand is taken out for names and lookups alike; both must use this function
// or entries would not be found again.
QString ActionText(const QAction *a) {
    return QString(a->text()).remove(QLatin1Char('&'));
}

// The shown entries without separators. ActionName and Resolve count over the same list, so a
// change here changes what recorded names mean.
QList<QAction *> Entries(QWidget *w) {
    QList<QAction *> out;
    for (QAction *a : w->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a;
    return out;
}

// The index tells entries of equal text apart: the second visible "Open" of a menu is "@Open#1".
// The leading @ marks an entry, where a widget's segment begins with its class name.
QString ActionName(QWidget *owner, QAction *action) {
    const QString text = ActionText(action);
    int n = 0;
    for (QAction *a : Entries(owner)) {
        if (a == action)
            break;
        if (ActionText(a) == text)
            ++n;
    }
    return QLatin1Char('@') + text + QLatin1Char('#') + QString::number(n);
}

// The entry's place in its owner's coordinates. An owner that is neither a menu nor a menu bar
// gives an empty rectangle, which Resolve takes as not there.
QRect ActionRect(QWidget *owner, QAction *action) {
    if (auto *menu = qobject_cast<QMenu *>(owner))
        return menu->actionGeometry(action);
    if (auto *bar = qobject_cast<QMenuBar *>(owner))
        return bar->actionGeometry(action);
    return {};
}

// The entry of a window's menus that gives this command, as the menu shows it when opened (its state
// brought up to date as opening the menu does); null when there is none or it is disabled.
QAction *CommandEntry(QWidget *window, int command) {
    // Depth-first search. aboutToShow is emitted before the entries are read, as its handlers may
    // change them. An entry without data reads as 0, so command 0 would match the first such
    // entry.
    std::function<QAction *(QMenu *)> find = [&](QMenu *menu) -> QAction * {
        emit menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            if (QMenu *sub = a->menu()) {
                if (QAction *found = find(sub))
                    return found;
            } else if (a->data().toInt() == command) {
                // A disabled match ends the search of this menu only; the caller goes on, and an
                // enabled entry with the same command in another menu is still found.
                return a->isEnabled() ? a : nullptr;
            }
        }
        return nullptr;
    };
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        for (QAction *top : bar->actions())
            if (QMenu *menu = top->menu(); menu && top->isVisible())
                if (QAction *found = find(menu))
                    return found;
    return nullptr;
}

// The round trips a walk seldom meets by chance: the part text opened (Drawing > Text) and saved, the list
// dialog opened (List > Edit) and exported. A menu command of a viewer, or the button of the editor's tool
// bar or of the list dialog.
struct RoundTrip {
    // The window is always set. When a button is given, Choose clicks it and ignores the command.
    QWidget *window = nullptr;
    QWidget *button = nullptr; // else the command
    int command = 0;           // -1: the Save key
};

// Lists what the reachable windows offer just now. Choose picks evenly from the list, so a window
// with more round trips open to it is met more often.
std::vector<RoundTrip> RoundTrips(const QList<QWidget *> &reachable) {
    std::vector<RoundTrip> out;
    for (QWidget *w : reachable) {
        if (w->findChild<TDrawViewWnd *>()) {
            out.push_back({w, nullptr, 16067});
            out.push_back({w, nullptr, 16177});
        } else if (qobject_cast<CPelTextFrame *>(w)) {
            // Its Save key when it has the focus; else its File > Save (on only when something changed).
            out.push_back({w, nullptr, QApplication::activeWindow() == w ? -1 : int(textcmd::Save)});
        } else if (qobject_cast<TShoppingListDlg *>(w)) {
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
                const int id = ControlId(b);
                if (b->isVisible() && b->isEnabled() &&
                    (id == TShoppingListDlg::kExcelId || id == TShoppingListDlg::kXmlId ||
                     id == TShoppingListDlg::kSaveAsciiId))
                    out.push_back({w, b, 0});
            }
        }
    }
    return out;
}

// The widget (and the entry) a step names in a window; false when it is not there.
bool Resolve(QWidget *window, const QString &path, QWidget **widget, QAction **action) {
    *widget = window;
    *action = nullptr;
    // An empty path means the window itself, as PathOf writes it.
    if (path.isEmpty())
        return true;
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        // An entry can only be the last segment, so this branch returns. The last # is looked for
        // because the entry's text may contain one itself.
        if (segment.startsWith(QLatin1Char('@'))) {
            const qsizetype hash = segment.lastIndexOf(QLatin1Char('#'));
            const QString text = segment.mid(1, hash - 1);
            int n = segment.mid(hash + 1).toInt();
            // The loop runs on after a match, but the counter is 0 at one match only and negative
            // after it, so a later entry cannot replace the one found.
            for (QAction *a : Entries(*widget))
                if (ActionText(a) == text && n-- == 0)
                    *action = a;
            // An entry without a place on screen cannot be clicked, so it counts as absent.
            // Whether it is enabled is not asked here.
            return *action != nullptr && !ActionRect(*widget, *action).isEmpty();
        }
        const QString cls = segment.section(QLatin1Char('#'), 0, 0);
        int n = segment.section(QLatin1Char('#'), 1).toInt();
        QWidget *found = nullptr;
        for (QWidget *child : ShownChildren(*widget))
            if (ClassName(child) == cls && n-- == 0) {
                found = child;
                break;
            }
        // A single missing segment makes the whole step absent; no nearest match is tried, so a
        // recorded step does not land on another widget.
        if (!found)
            return false;
        *widget = found;
    }
    return true;
}

// What a target is to the user. Choose takes from it the place of the click and the shares of
// clicks, drags and wheel turns.
enum class Kind {
    MenuTitle,
    MenuEntry,
    Button,
    Combo,
    Items,
    Header,
    Text,
    Tab,
    Scroll,
    Splitter,
    Drawing,
    Area
};

// One thing the walk can act on. For scrolling views the widget is the viewport, since that is
// what receives the mouse; the action is set for menu entries alone. The weight is relative to the
// sum over all targets.
struct Target {
    QWidget *widget = nullptr;
    QAction *action = nullptr;
    Kind kind = Kind::Area;
    double weight = 1;
};

bool InFileDialog(QWidget *w) {
    return qobject_cast<QFileDialog *>(w->window()) != nullptr;
}

// What a file dialog offers besides its list, its name field and its buttons (the folder above, the
// places of the side bar, the history) would lead out of the run's own folders.
bool LeadsOut(QWidget *w) {
    if (!InFileDialog(w))
        return false;
    if (qobject_cast<QToolButton *>(w))
        return true;
    // The object names are those Qt's own file dialog gives its parts. The climb through the
    // parents also catches the list inside the side bar and whatever the folder box contains.
    for (QWidget *x = w; x; x = x->parentWidget()) {
        const QString name = x->objectName();
        if (name == QLatin1String("sidebar") || name == QLatin1String("lookInCombo"))
            return true;
    }
    return false;
}

// Tells Choose whether typing would reach a field, which raises the chance of a typing step. Null,
// when nothing has the focus, gives false.
bool TakesText(QWidget *w) {
    if (!w)
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->isEditable();
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
           qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w);
}

// Goes down the widget tree and adds what can be used, stopping at the first kind that fits. The
// order of the tests matters where one class derives from another. A hidden, disabled or tiny
// widget cuts off everything below it.
void Collect(QWidget *w, std::vector<Target> &out) {
    if (!w->isVisible() || !w->isEnabled() || w->width() < 2 || w->height() < 2 || LeadsOut(w))
        return;
    if (auto *bar = qobject_cast<QMenuBar *>(w)) {
        for (QAction *a : Entries(bar))
            if (a->isEnabled() && !bar->actionGeometry(a).isEmpty())
                out.push_back({bar, a, Kind::MenuTitle, 0.8});
        return;
    }
    // Only an open menu of its own is read as entries. Those that end the program are left out
    // here, as their buttons are below.
    if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isWindow()) {
        for (QAction *a : Entries(menu))
            if (a->isEnabled() && !EndsProgram(a->data().toInt()) && !menu->actionGeometry(a).isEmpty())
                out.push_back({menu, a, Kind::MenuEntry, 1});
        return;
    }
    if (qobject_cast<QAbstractButton *>(w)) {
        if (EndsProgram(ControlId(w)))
            return;
        out.push_back({w, nullptr, Kind::Button, qobject_cast<QToolButton *>(w) ? 0.6 : 1.0});
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        out.push_back({w, nullptr, Kind::Combo, 0.8});
        // An editable box gives two targets: the box at 0.8, to open its list, and its line at
        // 0.5, to put the cursor in.
        if (combo->isEditable() && combo->lineEdit())
            out.push_back({combo->lineEdit(), nullptr, Kind::Text, 0.5});
        return;
    }
    // Must stand before the item view test: QHeaderView is itself a QAbstractItemView and would
    // otherwise be treated as a list of items with weight 3.
    if (auto *header = qobject_cast<QHeaderView *>(w)) {
        out.push_back({header->viewport(), nullptr, Kind::Header, 0.4});
        return;
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
        out.push_back({view->viewport(), nullptr, Kind::Items, 3});
        // The viewport is already a target, so going into it again would add its inner widgets as
        // areas of their own.
        for (QWidget *child : ShownChildren(view))
            if (child != view->viewport())
                Collect(child, out); // its headers and scroll bars
        return;
    }
    // A spin box is taken whole; its inner line edit is not visited and so does not count twice.
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)) {
        out.push_back({w, nullptr, Kind::Text, 0.7});
        return;
    }
    if (qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) {
        out.push_back({static_cast<QAbstractScrollArea *>(w)->viewport(), nullptr, Kind::Text, 0.7});
        return;
    }
    if (qobject_cast<QTabBar *>(w)) {
        out.push_back({w, nullptr, Kind::Tab, 0.8});
        return;
    }
    if (qobject_cast<QScrollBar *>(w) || qobject_cast<QSlider *>(w)) {
        out.push_back({w, nullptr, Kind::Scroll, 0.2});
        return;
    }
    if (qobject_cast<QSplitterHandle *>(w)) {
        out.push_back({w, nullptr, Kind::Splitter, 0.3});
        return;
    }
    if (qobject_cast<TPelDrawWindow *>(w)) {
        out.push_back({w, nullptr, Kind::Drawing, 5});
        for (QWidget *child : ShownChildren(w))
            Collect(child, out);
        return;
    }
    // Without this test labels and progress bars would come out below as childless areas and draw
    // clicks that seldom do anything.
    if (qobject_cast<QLabel *>(w) || qobject_cast<QProgressBar *>(w))
        return;
    // A container with shown children is not a target itself; only what lies in it is.
    const QList<QWidget *> children = ShownChildren(w);
    if (children.isEmpty()) {
        // A leaf of its own kind (the thumbnail, a page of a manual, the web view's surface) is worth more
        // than an empty frame of the layout.
        const bool own = !ClassName(w).startsWith(QLatin1Char('Q'));
        out.push_back({w, nullptr, Kind::Area, own ? 1.0 : 0.15});
        return;
    }
    for (QWidget *child : children)
        Collect(child, out);
}

// The keys a user presses, with how often.
struct KeyChoice {
    // The name is in Qt's portable form, because Give parses it that way. The weight is a share of
    // the sum, not a probability.
    const char *sequence;
    double weight;
};
// The weights here add up to 64.9, and Choose adds 6.5 for the Ctrl letters, 71.4 in all. Return
// with 8 is therefore about 11 in 100 key steps.
constexpr KeyChoice kKeys[] = {
    {"Return", 8},  {"Esc", 6},     {"Tab", 6},       {"Shift+Tab", 3}, {"Down", 5},    {"Up", 3},
    {"Left", 2},    {"Right", 2},   {"PgDown", 2},    {"PgUp", 1},      {"Home", 1},    {"End", 1},
    {"Space", 3},   {"Del", 1.5},   {"Backspace", 1}, {"F1", 0.5},      {"F2", 1},      {"F3", 1},
    {"F4", 1},      {"F5", 1},      {"F6", 1},        {"F7", 1},        {"F8", 1},      {"F9", 1},
    {"F10", 1},     {"F11", 1},     {"F12", 1},       {"Shift+F10", 1}, {"Menu", 0.5},  {"Ctrl+Tab", 0.5},
    {"Alt+F", 0.6}, {"Alt+E", 0.4}, {"Alt+V", 0.4},   {"Alt+D", 0.4},   {"Alt+N", 0.4}, {"Alt+S", 0.4},
    {"Alt+T", 0.4}, {"Alt+O", 0.4}, {"Alt+H", 0.3},   {"Alt+W", 0.3},   {"Alt+L", 0.3}, {"Alt+P", 0.3},
    {"+", 0.5},     {"-", 0.5},     {"*", 0.3},
};
// One letter is drawn evenly when the draw in Choose runs past the table above.
constexpr char kCtrlLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Keys that in a file dialog lead out of the run's folders, rename or delete a file.
bool LeadsOutKey(const QString &sequence) {
    // Both the modal and the active window are looked at, so a file dialog counts even when just
    // one of the two names it.
    auto *modal = QApplication::activeModalWidget();
    if (!qobject_cast<QFileDialog *>(modal) && !qobject_cast<QFileDialog *>(QApplication::activeWindow()))
        return false;
    return sequence == QLatin1String("Backspace") || sequence == QLatin1String("Del") ||
           sequence.startsWith(QLatin1String("Alt+")) || sequence == QLatin1String("Ctrl+H") ||
           sequence == QLatin1String("Shift+F10") || sequence == QLatin1String("Menu") ||
           sequence == QLatin1String("F2");
}

// Texts no field expects, beside the catalogue's own words and numbers.
const QStringList &OddTexts() {
    static const QStringList texts = {
        QStringLiteral("0"),     QStringLiteral("1"),
        QStringLiteral("-1"),    QStringLiteral("99999999999"),
        QStringLiteral("*"),     QStringLiteral("%"),
        QStringLiteral("_"),     QStringLiteral("'"),
        QStringLiteral("\""),    QStringLiteral("a'b"),
        QStringLiteral("x%_y"),  QStringLiteral(" "),
        QStringLiteral("ÄÖÜß€"), QStringLiteral("1.5"),
        QStringLiteral("1,5"),   QStringLiteral(";"),
        QStringLiteral("\\"),    QStringLiteral("<b>"),
        QStringLiteral("%s%n"),  QStringLiteral("A"),
        QStringLiteral("zz"),    QString(300, QLatin1Char('W')),
    };
    return texts;
}

// The sessions another program holds with the request server.
QStringList RequestLines(const Vocabulary &words, int choice, int pick, const QString &pickedPart) {
    // Falls back to a made-up assembly when the catalogue gave no words, which also keeps the
    // remainder below from dividing by zero.
    const QString assembly =
        words.assemblies.isEmpty() ? QStringLiteral("X,1") : words.assemblies[pick % words.assemblies.size()];
    const QString part = pickedPart.isEmpty() ? assembly : pickedPart;
    // Choices 0 to 2 are the same session, so the plain assembly request comes up three times in
    // twenty. The last choice, 19, falls to the default.
    switch (choice) {
    case 0:
    case 1:
    case 2:
        return {QStringLiteral("CONNECT PMR_ASSY"), QStringLiteral("EXECUTE ") + assembly};
    case 3:
        return {QStringLiteral("CONNECT PMR_ASSY"), QStringLiteral("EXECUTE TOP,") + assembly};
    case 4:
        return {QStringLiteral("CONNECT PMR_PART"), QStringLiteral("EXECUTE ") + part};
    case 5:
        return {QStringLiteral("CONNECT PMR_FOCUS"), QStringLiteral("EXECUTE x")};
    case 6:
        // The remainders keep the size in bounds: 400 to 1299 wide and 300 to 999 high. A pick of
        // 1000 gives 500 by 600.
        return {QStringLiteral("CONNECT PMR_VIEWSIZE"),
                QStringLiteral("EXECUTE 20,20,%1,%2").arg(400 + pick % 900).arg(300 + pick % 700)};
    case 7:
        return {QStringLiteral("CONNECT PMR_MAINSIZE"),
                QStringLiteral("EXECUTE 10,10,%1,%2").arg(300 + pick % 900).arg(200 + pick % 700)};
    case 8:
        return {QStringLiteral("CONNECT PMR_ASSY"),
                QStringLiteral("POKE ALLDATA a message from another program")};
    case 9:
        return {QStringLiteral("CONNECT PMR_PART"), QStringLiteral("ADVISE PARTNO"),
                QStringLiteral("REQUEST ALLDATA"), QStringLiteral("REQUEST PARTNO"),
                QStringLiteral("UNADVISE PARTNO")};
    case 10:
        return {QStringLiteral("CONNECT PMR_REQ"), QStringLiteral("EXECUTE EXPLORE")};
    case 11:
        // Everything after the first comma: "A,12" sends "12".
        return {QStringLiteral("CONNECT PMR_INTER"),
                QStringLiteral("EXECUTE ") + part.section(QLatin1Char(','), 1)};
    case 12:
        return {QStringLiteral("CONNECT PMR_ASSYALIAS"), QStringLiteral("EXECUTE ") + assembly};
    case 13:
        return {QStringLiteral("CONNECT PMR_DISPLINE"), QStringLiteral("EXECUTE ") + part};
    case 14:
        return {QStringLiteral("CONNECT PMR_JUMPTO"), QStringLiteral("EXECUTE ") + assembly};
    case 15:
        return {QStringLiteral("CONNECT PMR_INFOPART"), QStringLiteral("EXECUTE ") + part};
    case 16:
        return {QStringLiteral("CONNECT PMR_INFOASSY"), QStringLiteral("EXECUTE ") + assembly};
    case 17:
        return {QStringLiteral("CONNECT PMR_SCREEN"), QStringLiteral("EXECUTE ") + assembly};
    case 18:
        return {QStringLiteral("CONNECT PMR_ADDLINK"), QStringLiteral("EXECUTE ") + part};
    default:
        return {QStringLiteral("CONNECT PMR_DISPLAY"), QStringLiteral("EXECUTE ") + assembly};
    }
}
// Must be one more than the highest case of RequestLines, so that the default is drawn as well.
constexpr int kRequestKinds = 20;

// A caption for whoever reads the log or a replay file. Give does not use it, so it may be empty
// or out of date without harm to a replay.
QString Note(const Target &t, QPoint at) {
    if (t.action)
        return ActionText(t.action);
    if (auto *button = qobject_cast<QAbstractButton *>(t.widget))
        return button->text().isEmpty() ? button->toolTip() : button->text();
    if (auto *combo = qobject_cast<QComboBox *>(t.widget))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(t.widget))
        return edit->text();
    // For lists the target is the viewport, so the view that knows the items is its parent. The
    // point is in the viewport's coordinates, as indexAt expects.
    if (auto *view = qobject_cast<QAbstractItemView *>(t.widget->parentWidget())) {
        const QModelIndex index = view->indexAt(at);
        return index.isValid() ? index.data().toString() : QString();
    }
    return {};
}

// Positions are stored as shares of the size, so a step still lands in a widget that is larger or
// smaller in a replay: (50, 20) in 200 by 80 becomes (0.25, 0.25). The max avoids a division by
// zero, the clamp pulls outside points to the edge.
QPointF Fraction(QPointF p, QSizeF size) {
    return {std::clamp(p.x() / std::max(1.0, size.width()), 0.0, 1.0),
            std::clamp(p.y() / std::max(1.0, size.height()), 0.0, 1.0)};
}

// The virtual clock of the input: separate steps lie further apart than a double click, the events of one
// step closer.
ulong g_clock = 1000;

// Queues one mouse event with its place in the window and on the screen. The state holds the
// buttons down after the event, the button is the one that changed: equal at a press, no state at
// a release, no button at a move.
void MouseAt(QWidget *widget, QPointF local, Qt::MouseButtons state, Qt::MouseButton button,
             QEvent::Type type) {
    QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    if (!window)
        return;
    const QPointF inWindow = widget->mapTo(top, local);
    const QPointF global = widget->mapToGlobal(local);
    Wsi::handleMouseEvent<Wsi::AsynchronousDelivery>(window, g_clock++, inWindow, global, state, button,
                                                     type);
}

void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text) {
    // No window: the event goes to the window that has the focus when it is taken.
    Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(nullptr, g_clock++, type, key, modifiers, text);
}

// The text a keyboard would deliver with the key. Shift does not suppress it, Ctrl, Alt and Meta
// do, so that Ctrl+S does not also write an S into a field.
QString KeyText(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    default:
        // Qt's codes for these keys equal the ASCII characters, letters in capitals, so Key_A
        // gives "A". Function and arrow keys lie far above and have no text.
        if (key >= 0x20 && key < 0x7f)
            return QString(QChar(key));
        return {};
    }
}

void PressKey(int key, Qt::KeyboardModifiers modifiers, const QString &text) {
    Key(QEvent::KeyPress, key, modifiers, text);
    Key(QEvent::KeyRelease, key, modifiers, text);
}

// Sends each character as a press and a release. The text carries the character itself; the key
// code is only what handlers of keys would look at.
void TypeText(const QString &text) {
    for (const QChar c : text) {
        const QString s(c);
        // Up to 0xff Qt's key codes follow Latin-1 capitals: "ä" (0xE4) becomes 0xC4. Characters
        // above, such as the euro sign, have no code here and go as unknown with their text.
        int key = c.toUpper().unicode();
        if (c == QLatin1Char(' '))
            key = Qt::Key_Space;
        else if (c.unicode() > 0xff)
            key = Qt::Key_unknown;
        PressKey(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, s);
    }
}

} // namespace

// The timer fires once and Take starts it again, so two steps never overlap. Without a socket path
// there is no sender: Choose then draws no requests, and recorded ones count as absent.
Walker::Walker(Setup s) : setup(std::move(s)), rng(setup.seed) {
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &Walker::Take);
    if (!setup.socketPath.isEmpty())
        sender = std::make_unique<RequestSender>(setup.socketPath);
}

Walker::~Walker() = default;

// A number from 0 to n - 1. For n of 1 or less the answer is 0 and nothing is drawn from the
// generator, so the rest of the sequence does not shift.
int Walker::Below(int n) {
    return n <= 1 ? 0 : int(rng() % quint64(n));
}

// Takes the upper 53 bits, as many as a double holds exactly, so the result is at least 0 and
// always below 1.
double Walker::Unit() {
    return double(rng() >> 11) / double(1ULL << 53);
}

// Milliseconds before a step: a quarter of them 0 to 39, 60 in 100 from 80 to 399, 11 in 100 from
// 500 to 1499 and the rest 2000 to 3999. Take does not wait for queued input below 40, so the
// first band must stay under that limit.
int Walker::Delay() {
    const double u = Unit();
    if (u < 0.25)
        return Below(40); // at once, while the last step's work may still run
    if (u < 0.85)
        return 80 + Below(320);
    if (u < 0.96)
        return 500 + Below(1000);
    return 2000 + Below(2000);
}

void Walker::Log(const QString &line) {
    if (setup.logFd < 0)
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    // One write per line: the kernel keeps it whatever becomes of the process after.
    [[maybe_unused]] const auto n = ::write(setup.logFd, bytes.constData(), size_t(bytes.size()));
}

void Walker::Start() {
    static ShowWatch watch;
    // Installed before the first step, so windows the walk opens get their numbers as they show;
    // those already open are numbered just below.
    qApp->installEventFilter(&watch);
    started = QDateTime::currentMSecsSinceEpoch();
    for (QWidget *w : Windows())
        Serial(w);
    // The delay belongs to the step that follows it. In a walk it is kept in pendingDelay so that
    // Choose can record it with the step. An empty replay starts at 0 and goes straight to the
    // end.
    const int first =
        setup.replay ? (setup.steps.empty() ? 0 : setup.steps.front().delay) : (pendingDelay = Delay());
    timer.start(first);
}

void Walker::Take() {
    if (stopping)
        return;
    // Steps that found no target count towards the limit too, so a walk that keeps missing still
    // ends. A limit of 0 is no limit; a replay ends with its list alone.
    const bool done =
        setup.replay ? next >= setup.steps.size()
                     : ((setup.maxSteps > 0 && given + absent >= setup.maxSteps) ||
                        (setup.maxMs > 0 && QDateTime::currentMSecsSinceEpoch() - started >= setup.maxMs));
    if (done) {
        // The last step gets its check here, because no further step comes that would bring it.
        if (setup.oracles)
            setup.oracles->AfterStep();
        stopping = true;
        current.clear();
        Unwind(0);
        return;
    }
    // Input of the last step the program has not taken yet: a user looks before the next click, unless the
    // step is one given at once.
    const int planned = setup.replay ? setup.steps[next].delay : pendingDelay;
    // Looks again every 20 ms, at most 250 times, so about 5 seconds; then the step is given even
    // if input is still queued, and a busy program cannot stop the walk.
    if (planned >= 40 && Wsi::windowSystemEventsQueued() > 0 && waited < 250) {
        ++waited;
        timer.start(20);
        return;
    }
    waited = 0;
    // The check belongs to the step before and must run ahead of Choose and Give, while the
    // windows are still as that step left them.
    if (setup.oracles)
        setup.oracles->AfterStep();
    if (qEnvironmentVariableIsSet("EXPLORER_DUMP"))
        Dump();
    Step step = setup.replay ? setup.steps[next++] : Choose();
    current = ToLine(step);
    // Written before the step is given: if the step brings the program down, it is already in the
    // log.
    Log(QStringLiteral("step\t") + current);
    if (setup.oracles) {
        // Steps without a window, such as keys and requests, and steps whose target is gone reach
        // the oracle with null pointers, so it must accept them.
        QWidget *window = FindWindow(step.window, Windows());
        QWidget *widget = nullptr;
        QAction *action = nullptr;
        if (!window || !Resolve(window, step.widget, &widget, &action))
            widget = nullptr;
        setup.oracles->BeforeStep(step, window, widget);
    }
    // An absent step is noted and passed over, not treated as a failure, so a replay with steps
    // taken out still runs to its end.
    if (Give(step)) {
        ++given;
    } else {
        ++absent;
        Log(QStringLiteral("# absent"));
    }
    // After the last recorded step there is no delay to take over, so half a second is left for
    // its effects before the final check.
    int delay = 0;
    if (setup.replay)
        delay = next < setup.steps.size() ? setup.steps[next].delay : 500;
    else
        delay = pendingDelay = Delay();
    timer.start(delay);
}

// What the walk could reach now, with the names a replay file gives them: for writing steps by hand.
void Walker::Dump() {
    // One line for each target: window, path and caption, parted by tabs. The paths come from the
    // same functions Choose uses, so Give can resolve them.
    const QList<QWidget *> windows = Windows();
    for (QWidget *w : windows) {
        if (!Reachable(w))
            continue;
        std::vector<Target> targets;
        Collect(w, targets);
        for (const Target &t : targets) {
            QString path = PathOf(w, t.widget);
            if (t.action)
                path += (path.isEmpty() ? QString() : QStringLiteral("/")) + ActionName(t.widget, t.action);
            std::printf("reach\t%s\t%s\t%s\n", qPrintable(WindowName(w, windows)), qPrintable(path),
                        qPrintable(Note(t, t.widget->rect().center())));
        }
    }
    // Marks the end of one look at the program. The flush is needed because output to a pipe is
    // buffered and would arrive late or be lost in a crash.
    std::printf("--\n");
    std::fflush(stdout);
}

// One draw, u, decides the sort of step; what no band takes becomes a mouse action on a weighted
// target. A band that finds nothing to do leaves the step untouched and falls through to that too.
Step Walker::Choose() {
    Step s;
    s.delay = pendingDelay;
    const QList<QWidget *> windows = Windows();
    QList<QWidget *> reachable;
    for (QWidget *w : windows)
        if (Reachable(w))
            reachable << w;
    QWidget *popup = QApplication::activePopupWidget();
    // Without a popup, keys take up to 0.07 and typing up to 0.32 with a text field in focus, else
    // 0.09. The fixed bands for requests, windows, waits and round trips start at 0.34, clear of
    // both.
    const double u = Unit();

    const auto key = [&](const QString &sequence) {
        s.verb = Verb::Key;
        s.text = sequence;
        return s;
    };
    if (popup) {
        if (u < 0.10)
            return key(QStringLiteral("Esc"));
        if (u < 0.18) {
            static const char *const keys[] = {"Down", "Up", "Right", "Left", "Return"};
            return key(QString::fromLatin1(keys[Below(5)]));
        }
        if (u < 0.22) {
            // A click beside the popup, on another window, closes it.
            QList<QWidget *> others;
            // Taken from all windows, not the reachable ones: with a popup open the others count
            // as unreachable, yet a click on them is what a user does to dismiss it.
            for (QWidget *w : windows)
                if (w != popup && !qobject_cast<QMenu *>(w))
                    others << w;
            if (!others.isEmpty()) {
                QWidget *w = others[Below(int(others.size()))];
                s.verb = Verb::Click;
                s.window = WindowName(w, windows);
                s.at = QPointF(Unit(), Unit());
                return s;
            }
        }
    } else {
        QWidget *focus = QApplication::focusWidget();
        if (u < 0.07) {
            double total = 0;
            for (const KeyChoice &k : kKeys)
                total += k.weight;
            // The 26 Ctrl letters weigh 0.25 each. They have no entries in the table, so a draw
            // that outlasts the table leaves the sequence empty and means one of them.
            total += 26 * 0.25;
            double r = Unit() * total;
            QString sequence;
            for (const KeyChoice &k : kKeys) {
                r -= k.weight;
                if (r < 0) {
                    sequence = QString::fromLatin1(k.sequence);
                    break;
                }
            }
            if (sequence.isEmpty())
                sequence = QStringLiteral("Ctrl+") + QLatin1Char(kCtrlLetters[Below(26)]);
            // A refused key is not drawn again; the step becomes a mouse action instead.
            if (!LeadsOutKey(sequence))
                return key(sequence);
        } else if (u < 0.07 + (TakesText(focus) ? 0.25 : 0.02)) {
            s.verb = Verb::Type;
            const Vocabulary &w = setup.words;
            // 35 in 100 are catalogue texts, 25 part numbers and 40 odd texts. If there are no
            // texts, their share goes to the part numbers; if those are missing as well, to the
            // odd texts.
            const double v = Unit();
            if (v < 0.35 && !w.texts.isEmpty())
                s.text = w.texts[Below(int(w.texts.size()))];
            else if (v < 0.6 && !w.parts.isEmpty())
                s.text = w.parts[Below(int(w.parts.size()))].section(QLatin1Char(','), 1);
            else
                s.text = OddTexts()[Below(int(OddTexts().size()))];
            return s;
        } else if (u < 0.36 && u >= 0.34 && sender) {
            s.verb = Verb::Request;
            const QString part = setup.words.parts.isEmpty()
                                     ? QString()
                                     : setup.words.parts[Below(int(setup.words.parts.size()))];
            s.text =
                RequestLines(setup.words, Below(kRequestKinds), Below(100000), part).join(QLatin1Char('\n'));
            return s;
        } else if (u >= 0.36 && u < 0.38 && !reachable.isEmpty()) {
            // The band is 0.02 wide: the first eighth maximises or restores, the rest of the first
            // half resizes and the second half closes.
            QWidget *w = reachable[Below(int(reachable.size()))];
            if (u < 0.3625 && w->isWindow() && !qobject_cast<QMenu *>(w)) {
                // As the window's maximise button does, and its restore after.
                s.verb = Verb::Maximize;
                s.window = WindowName(w, windows);
                s.amount = w->isMaximized() ? 0 : 1;
                return s;
            }
            if (u < 0.37) {
                s.verb = Verb::Resize;
                s.window = WindowName(w, windows);
                // Between 0.5 and 1.3 times the present size, then held to the limits: a width of
                // 1000 with a draw of 0.5 becomes 900, while 1400 times 1.3 would be 1820 and
                // becomes 1600.
                s.amount = std::clamp(int(w->width() * (0.5 + Unit() * 0.8)), 200, 1600);
                s.amount2 = std::clamp(int(w->height() * (0.5 + Unit() * 0.8)), 150, 1200);
                return s;
            }
            // The main frame is never chosen for closing; the draw goes on to an ordinary target.
            if (!qobject_cast<CMainFrame *>(w)) {
                s.verb = Verb::Close;
                s.window = WindowName(w, windows);
                s.note = w->windowTitle();
                return s;
            }
        } else if (u >= 0.38 && u < 0.39) {
            s.verb = Verb::Wait;
            s.delay += 2000;
            return s;
        } else if (u >= 0.39 && u < 0.42) {
            const std::vector<RoundTrip> trips = RoundTrips(reachable);
            if (!trips.empty()) {
                const RoundTrip &t = trips[size_t(Below(int(trips.size())))];
                s.window = WindowName(t.window, windows);
                if (t.button) {
                    s.verb = Verb::Click;
                    s.widget = PathOf(t.window, t.button);
                    s.at = QPointF(0.5, 0.5);
                    s.note = qobject_cast<QAbstractButton *>(t.button)->text();
                } else if (t.command < 0) {
                    // The key goes to whichever window has the focus, so a window name in the step
                    // would say something Give does not look at.
                    s.window.clear();
                    return key(QStringLiteral("Ctrl+S"));
                } else {
                    s.verb = Verb::Command;
                    s.amount = t.command;
                    s.note = t.command == 16067   ? QStringLiteral("Drawing > Text")
                             : t.command == 16177 ? QStringLiteral("List > Edit")
                                                  : QStringLiteral("File > Save");
                }
                return s;
            }
        }
    }

    std::vector<Target> targets;
    for (QWidget *w : reachable)
        Collect(w, targets);
    // Nothing can be used at the moment, for instance while all is disabled. A step that does
    // nothing lets the walk try again later.
    if (targets.empty()) {
        s.verb = Verb::Wait;
        return s;
    }
    double total = 0;
    for (const Target &t : targets)
        total += t.weight;
    // Each weight is taken off the draw until it falls below zero. With weights 5, 0.8 and 0.2 a
    // draw of 5.4 leaves 0.4, then -0.4, and picks the second. The last target stands ready in
    // case rounding leaves the draw just above zero.
    double r = Unit() * total;
    const Target *chosen = &targets.back();
    for (const Target &t : targets) {
        r -= t.weight;
        if (r < 0) {
            chosen = &t;
            break;
        }
    }
    const Target &t = *chosen;
    // The window is asked from the widget, so for an open menu it is the menu itself; the path is
    // then empty and only the entry's name is written.
    QWidget *window = t.widget->window();
    s.window = WindowName(window, windows);
    s.widget = PathOf(window, t.widget);
    if (t.action)
        s.widget += (s.widget.isEmpty() ? QString() : QStringLiteral("/")) + ActionName(t.widget, t.action);
    const QSizeF size = t.widget->size();
    const QSizeF windowSize = window->size();
    QPointF at(Unit() * size.width(), Unit() * size.height());
    const double v = Unit();
    s.verb = Verb::Click;
    switch (t.kind) {
    case Kind::MenuTitle:
    case Kind::MenuEntry:
        at = QPointF(0.5, 0.5); // of the entry
        break;
    case Kind::Button:
        at = QPointF(size.width() / 2, size.height() / 2);
        s.verb = v < 0.92 ? Verb::Click : v < 0.96 ? Verb::DoubleClick : Verb::RightClick;
        break;
    case Kind::Combo:
        s.verb = v < 0.75 ? Verb::Click : Verb::Wheel;
        s.amount = Chance(0.5) ? 120 : -120;
        break;
    case Kind::Items: {
        auto *view = qobject_cast<QAbstractItemView *>(t.widget->parentWidget());
        // Up to eight more tries for a point on an item, since a short list leaves much of its
        // view empty. After that the empty place is used, which is a case of its own.
        for (int i = 0; view && i < 8 && !view->indexAt(at.toPoint()).isValid(); ++i)
            at = QPointF(Unit() * size.width(), Unit() * size.height());
        s.verb = v < 0.5    ? Verb::Click
                 : v < 0.78 ? Verb::DoubleClick
                 : v < 0.93 ? Verb::RightClick
                 : v < 0.97 ? Verb::Drag
                            : Verb::Wheel;
        break;
    }
    case Kind::Header:
        s.verb = v < 0.8 ? Verb::Click : v < 0.9 ? Verb::Drag : Verb::RightClick;
        break;
    case Kind::Text:
        s.verb = v < 0.75 ? Verb::Click : v < 0.9 ? Verb::DoubleClick : Verb::RightClick;
        break;
    case Kind::Tab:
        // Aims at the middle of a random tab; a random point in the bar could fall beside the
        // tabs. A bar without tabs keeps the random point.
        if (auto *tabs = qobject_cast<QTabBar *>(t.widget); tabs && tabs->count() > 0)
            at = QPointF(tabs->tabRect(Below(tabs->count())).center());
        break;
    case Kind::Scroll:
        s.verb = v < 0.7 ? Verb::Click : Verb::Drag;
        break;
    case Kind::Splitter:
        at = QPointF(size.width() / 2, size.height() / 2);
        s.verb = Verb::Drag;
        break;
    case Kind::Drawing: {
        auto *draw = qobject_cast<TPelDrawWindow *>(t.widget);
        if (draw && !draw->Hotspots().empty() && Chance(0.6)) {
            const int i = Below(int(draw->Hotspots().size()));
            const std::vector<QPoint> box = draw->Hotspots()[size_t(i)].ShapePoints();
            // The middle between the first and third point: (10, 20) and (50, 60) give (30, 40).
            // If that place is outside the visible part of the drawing, the random point stays.
            if (box.size() >= 3) {
                const QPoint c =
                    draw->DrawingToClient((box[0].x() + box[2].x()) / 2, (box[0].y() + box[2].y()) / 2);
                if (draw->rect().contains(c)) {
                    at = QPointF(c);
                    s.note = QStringLiteral("hotspot %1").arg(i + 1);
                }
            }
        }
        s.verb = v < 0.4    ? Verb::Click
                 : v < 0.55 ? Verb::DoubleClick
                 : v < 0.75 ? Verb::RightClick
                 : v < 0.9  ? Verb::Drag
                            : Verb::Wheel;
        break;
    }
    case Kind::Area:
        s.verb = v < 0.5    ? Verb::Click
                 : v < 0.65 ? Verb::DoubleClick
                 : v < 0.8  ? Verb::RightClick
                 : v < 0.9  ? Verb::Drag
                            : Verb::Wheel;
        break;
    }
    // A file dialog's own menu renames and deletes files: the run's list folder among them.
    if (s.verb == Verb::RightClick && InFileDialog(t.widget))
        s.verb = Verb::Click;
    // For a widget the point is in pixels and is turned into a share here; for an entry it has
    // been a share from the start, the middle of its rectangle.
    if (!t.action)
        s.at = Fraction(at, size);
    else
        s.at = at;
    // 120 is Qt's unit for one notch of the wheel, so this is one to three notches either way. A
    // combo box has its single notch already.
    if (s.verb == Verb::Wheel && s.amount == 0)
        s.amount = (Chance(0.5) ? 120 : -120) * (1 + Below(3));
    if (s.verb == Verb::Drag) {
        // The end of the drag, anywhere in the window: a splitter's handle goes to the side.
        const QPointF from = t.widget->mapTo(window, t.action ? QPointF() : at);
        // Up to 200 pixels each way for splitters and headers, 300 for the rest. The end is stored
        // as a share of the window, not of the widget, so a drag can leave the widget it began in;
        // the clamp in Fraction keeps it inside the window.
        const QPointF to = t.kind == Kind::Splitter || t.kind == Kind::Header
                               ? from + QPointF(Below(401) - 200, Below(401) - 200)
                               : from + QPointF(Below(601) - 300, Below(601) - 300);
        s.to = Fraction(to, windowSize);
    }
    if (s.note.isEmpty())
        s.note = Note(t, at.toPoint());
    return s;
}

// True means the step was passed on, not that the program has reacted: most of it is only queued.
// False means the target is not there now, and Take counts the step as absent.
bool Walker::Give(const Step &step) {
    switch (step.verb) {
    case Verb::Wait:
        return true;
    case Verb::Key: {
        // Only the first combination of a sequence is pressed. Text that is no key at all gives an
        // empty sequence and an absent step.
        const QKeySequence sequence = QKeySequence::fromString(step.text, QKeySequence::PortableText);
        if (sequence.isEmpty())
            return false;
        const QKeyCombination combination = sequence[0];
        const int key = int(combination.key());
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        PressKey(key, modifiers, KeyText(key, modifiers));
        return true;
    }
    case Verb::Type:
        TypeText(step.text);
        return true;
    case Verb::Request:
        if (!sender)
            return false;
        sender->Send(step.text.split(QLatin1Char('\n')));
        return true;
    default:
        break;
    }
    const QList<QWidget *> windows = Windows();
    QWidget *window = FindWindow(step.window, windows);
    // From here on a step needs its window, and a native one, since the events below are addressed
    // to it.
    if (!window || !window->windowHandle())
        return false;
    if (step.verb == Verb::Resize) {
        QPointer<QWidget> w = window;
        const QSize size(step.amount, step.amount2);
        // As the window manager resizes it: when the program next takes its events.
        QMetaObject::invokeMethod(
            window,
            [w, size] {
                if (w)
                    w->resize(size);
            },
            Qt::QueuedConnection);
        return true;
    }
    if (step.verb == Verb::Maximize) {
        QPointer<QWidget> w = window;
        const bool maximize = step.amount != 0;
        QMetaObject::invokeMethod(
            window,
            [w, maximize] {
                if (w && maximize)
                    w->showMaximized();
                else if (w)
                    w->showNormal();
            },
            Qt::QueuedConnection);
        return true;
    }
    if (step.verb == Verb::Close) {
        Wsi::handleCloseEvent<Wsi::AsynchronousDelivery>(window->windowHandle());
        return true;
    }
    if (step.verb == Verb::Command) {
        // Triggered directly, a command that opens a modal dialog would not return until the
        // dialog closed; Take could not start its timer and the walk would stand still. The entry
        // may vanish or be disabled before its turn, hence the guarded pointer and the second
        // look.
        QPointer<QAction> entry = CommandEntry(window, step.amount);
        if (!entry)
            return false;
        // As its menu entry or key gives it: when the program next takes its events.
        QMetaObject::invokeMethod(
            window,
            [entry] {
                if (entry && entry->isEnabled())
                    entry->trigger();
            },
            Qt::QueuedConnection);
        return true;
    }
    QWidget *widget = nullptr;
    QAction *action = nullptr;
    if (!Resolve(window, step.widget, &widget, &action))
        return false;
    // The share is spread over width less one, so 1.0 still hits the last pixel and not the one
    // beyond it: 0.25 of a widget 200 wide is 49.75.
    const QRectF area = action ? QRectF(ActionRect(widget, action)) : QRectF(widget->rect());
    const QPointF at(area.x() + step.at.x() * (area.width() - 1),
                     area.y() + step.at.y() * (area.height() - 1));
    // The end of a drag was stored relative to the window and is brought into the widget's
    // coordinates, where it may be negative or beyond the size.
    const QPointF to = widget->mapFrom(
        window, QPointF(step.to.x() * (window->width() - 1), step.to.y() * (window->height() - 1)));
    // Qt tells a double click by the time between presses, so without this jump two single clicks
    // on the same spot would run together into one.
    g_clock += 1000;
    // The pointer arrives first without a button, as a real one does, so hover and enter handling
    // has run before the press.
    MouseAt(widget, at, Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    const auto click = [&](Qt::MouseButton button) {
        MouseAt(widget, at, button, button, QEvent::MouseButtonPress);
        MouseAt(widget, at, Qt::NoButton, button, QEvent::MouseButtonRelease);
    };
    switch (step.verb) {
    case Verb::Click:
        click(Qt::LeftButton);
        break;
    case Verb::DoubleClick:
        // Two full clicks on one spot. The second press comes two ticks after the first, well
        // within Qt's double-click time, and Qt makes the double click of it.
        click(Qt::LeftButton);
        click(Qt::LeftButton);
        break;
    case Verb::RightClick:
        click(Qt::RightButton);
        break;
    case Verb::Drag:
        MouseAt(widget, at, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        // Four moves with the button held, at a quarter, half, three quarters and all of the way:
        // from x 10 to 50 they come at 20, 30, 40 and 50. A single jump would skip the places
        // between.
        for (int i = 1; i <= 4; ++i)
            MouseAt(widget, at + (to - at) * (i / 4.0), Qt::LeftButton, Qt::NoButton, QEvent::MouseMove);
        MouseAt(widget, to, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        break;
    case Verb::Wheel: {
        QWidget *top = widget->window();
        Wsi::handleWheelEvent(top->windowHandle(), g_clock++, widget->mapTo(top, at), widget->mapToGlobal(at),
                              QPoint(), QPoint(0, step.amount));
        break;
    }
    default:
        return false;
    }
    return true;
}

// Queued for the same reason as the commands in Give: closing may ask a question in a loop of its
// own. A box without a No button is rejected like any dialog.
void CloseAtEnd(QWidget *modal) {
    QPointer<QWidget> w = modal;
    QMetaObject::invokeMethod(
        modal,
        [w] {
            if (!w)
                return;
            // A question at the end is answered No: what the walk changed is not kept.
            if (auto *box = qobject_cast<QMessageBox *>(w.data()))
                if (QAbstractButton *no = box->button(QMessageBox::No)) {
                    no->click();
                    return;
                }
            if (auto *dialog = qobject_cast<QDialog *>(w.data()))
                dialog->reject();
            else
                w->close();
        },
        Qt::QueuedConnection);
}

// Closes one thing a round, the popup before the modal window below it, and looks again 100 ms
// later. When neither is left, Finished is emitted; the timer of Take is not started again.
void Walker::Unwind(int round) {
    QWidget *popup = QApplication::activePopupWidget();
    QWidget *modal = QApplication::activeModalWidget();
    if (!popup && !modal) {
        emit Finished();
        return;
    }
    // After some 30 seconds the end is reported all the same, so a window that refuses to close
    // cannot hold the process for good.
    if (round > 300) {
        std::fprintf(stderr, "explorer: a window would not close at the end: %s\n",
                     (modal ? ClassName(modal) : ClassName(popup)).toLocal8Bit().constData());
        emit Finished();
        return;
    }
    // The end of the walk, not a step of it: what is open is closed as the program's own end does. Queued,
    // so that a question the closing asks (save the changes?) is answered by the next round in its turn.
    if (popup)
        popup->close();
    else
        CloseAtEnd(modal);
    // About once a second a modal window that has withstood closing is hidden; for a dialog run
    // with exec this also ends its loop.
    if (modal && round % 10 == 9 && modal->isVisible())
        modal->hide();
    QTimer::singleShot(100, this, [this, round] { Unwind(round + 1); });
}

} // namespace explorer
