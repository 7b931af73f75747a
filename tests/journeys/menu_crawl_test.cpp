// Every enabled command of the viewer's menus, on a page of each drawing kind and in both viewer modes,
// and of the home window's menu, with the viewer open and closed, activated once as the menu does;
// whatever window opens is answered or closed. A crash, a sanitizer report, a hang, a modal window left
// open or a command that ends the program fails the journey; the commands that changed nothing to be
// seen (no window, no box, no state, no picture) are printed as a table.
#include "tests/support/journey.h"

#include "tests/support/desktop_opens.h"

#include "data/catalogue.h"
#include "data/tables/shop_list_table.h"
#include "drawing/draw_options.h"
#include "shell/main_frame.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/viewer_host.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

using journey::CloseWhatOpens;
using journey::Key;
using journey::MenuCommand;
using journey::Program;
using support::Backend;
using support::DesktopOpens;

const QChar kTab(QLatin1Char('\t'));

// A command that does not come back within the limit is a hang: the process ends, naming it.
class HangWatch {
public:
    HangWatch() : thread([this] { Watch(); }) {}
    ~HangWatch() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Begin(const std::string &what) {
        std::lock_guard lock(mutex);
        running = what;
        since = std::chrono::steady_clock::now();
    }
    void End() {
        std::lock_guard lock(mutex);
        running.clear();
    }

private:
    void Watch() {
        std::unique_lock lock(mutex);
        while (!stop) {
            wake.wait_for(lock, std::chrono::seconds(1));
            if (!running.empty() && std::chrono::steady_clock::now() - since > std::chrono::seconds(120)) {
                std::cerr << "HANG: " << running << " did not come back within 120 s" << std::endl;
                std::abort();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::string running;
    std::chrono::steady_clock::time_point since;
    bool stop = false;
    std::thread thread;
};

bool OnServer() {
    return !CatalogueSession.SchemaPrefix.isEmpty();
}

// An assembly of one drawing page of a kind: "STORED" (the own raster kept in the catalogue) or the
// extension of the page's file.
QString AssemblyWithPage(const QString &kind) {
    const QString longDir = OnServer() ? QStringLiteral("convert_from(D.LONGDIR, 'LATIN1')")
                                       : QStringLiteral("CAST(D.LONGDIR AS TEXT)");
    const QString test = kind == QLatin1String("STORED")
                             ? QStringLiteral("D.ISDIR = 'F' AND D.DRAWBLOB IS NOT NULL")
                             : longDir + QStringLiteral(" LIKE '%.") + kind + QLatin1Char('\'');
    return Key(Program::Query(
        QStringLiteral("SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S, %SDRAWING D WHERE D.FACTNO = S.FACTNO "
                       "AND D.DRAW_NO = S.DRAW_NO AND ") +
        test +
        QStringLiteral(" AND (SELECT COUNT(*) FROM %SSSEDRAW T WHERE T.FACTNO = S.FACTNO AND "
                       "T.ASSY_NO = S.ASSY_NO) = 1 ORDER BY S.FACTNO, S.ASSY_NO")));
}

QString TopLevel() {
    return Key(Program::Query(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSE WHERE ISPROD = 'T' ORDER BY FACTNO, ASSY_NO")));
}

// The commands that by their own rule change nothing in the state the crawl finds them in.
const QMap<int, const char *> &OwnNoOps() {
    static const QMap<int, const char *> reasons = {
        {16008, "Annotations > Save writes only annotations that were changed"},
        {16048, "Drawing Extents on a page already shown whole"},
        {16056, "Pan on a page already shown whole"},
        {16226, "Back to Top Level while the top level is shown"},
        {16250, "Where on an item used nowhere shows it again"},
    };
    return reasons;
}

QByteArray FileHash(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5) : "";
}

// What the crawl can see of the program between two commands.
struct Seen {
    QStringList state;
    QImage viewer, home;
    QSet<QWidget *> windows;
    qsizetype boxes = 0, opened = 0;
};

class Crawl {
public:
    Crawl(Program &program, DesktopOpens &desktop) : p(program), desktop(desktop) {}

    Seen Look() const {
        Seen s;
        s.boxes = p.Boxes().size();
        s.opened = desktop.opened.size();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                s.windows.insert(w);
        if (TDrawViewFrame *f = p.Frame()) {
            s.viewer = f->grab().toImage();
            s.state << f->windowTitle() << f->StatusText() << f->FilterStateText()
                    << QString::number(f->ViewMode) << QString::number(f->ServicePaneOpen)
                    << QString::number(f->PdfPaneChosen) << QString::number(f->HtmlPaneChosen);
            for (QToolBar *bar : f->findChildren<QToolBar *>())
                s.state << bar->objectName() + QString::number(bar->isVisible());
            for (const MenuCommand &c : journey::MenuCommands(f->menuBar())) {
                const TCmdUI ui = f->UpdateCommand(c.id);
                s.state << QStringLiteral("%1:%2%3").arg(c.id).arg(ui.Enabled).arg(ui.Check);
            }
        }
        if (TDrawViewWnd *v = p.View()) {
            s.state << v->CurrentItemKey << v->TopLevelKey << v->ItemHistory.join(QLatin1Char('|'))
                    << QString::number(v->ToolState) << QString::number(v->PanActive)
                    << QString::number(v->Zoom.CurrentLevel) << QString::number(v->DrawingLoaded)
                    << QString::number(v->TreeMode);
        }
        if (CMainFrame *home = p.Home()) {
            s.home = home->grab().toImage();
            s.state << home->windowTitle();
        }
        for (int o = 0; o < 12; ++o)
            s.state << QString::number(DrawOptions().Get(DrawOption(o)));
        for (const char *name : {"VR", "VPT", "VF", "SY", "HP", "USB", "UL"})
            s.state << QString::number(ViewerOption(name));
        s.state << QString::number(TabShopList != nullptr);
        if (TabShopList)
            s.state << QString::number(TabShopList->GetRecordCount());
        const QDir lists(p.ListFolder());
        for (const QFileInfo &f : lists.entryInfoList(QDir::Files, QDir::Name))
            s.state << f.fileName() + QString::number(f.size()) +
                           QString::number(f.lastModified().toMSecsSinceEpoch());
        s.state << QString::fromLatin1(FileHash(p.Folder() + QStringLiteral("/profile.ini")).toHex());
        s.state << QApplication::clipboard()->text();
        s.state << QString::number(p.Mail().DialogRan()) << QString::number(p.Mail().SendmailRan());
        return s;
    }

    // Runs one command through the menu bar's action; what was seen, empty when nothing.
    QStringList Run(QWidget *window, QMenuBar *bar, const MenuCommand &c, const QString &where) {
        QMenu *menu = nullptr;
        QAction *action = journey::FindMenuAction(bar, c.id, &menu);
        if (!action || !action->isEnabled() || !action->isVisible())
            return {QStringLiteral("disabled at its turn")};
        // What the command before left pending lands first.
        Program::Settle(10);
        const Seen before = Look();
        closer.Take();
        watch.Begin((where + QLatin1String(": ") + c.path).toStdString());
        QElapsedTimer clock;
        clock.start();
        // As a click on the item: the menu's own triggered signal reaches the window's routing.
        action->trigger();
        Program::Settle(30);
        watch.End();
        times.append({clock.elapsed(), c.path});

        QStringList what = closer.Take();
        const QStringList boxes = p.Boxes();
        for (qsizetype i = before.boxes; i < boxes.size(); ++i)
            what << QStringLiteral("box \"") + boxes[i].left(60) + QLatin1Char('"');
        if (desktop.opened.size() > before.opened)
            what << QStringLiteral("desktop opens ") + desktop.opened.last().toString();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.windows.contains(w)) {
                what << QStringLiteral("window ") + QString::fromLatin1(w->metaObject()->className());
                if (w != p.Frame() && w != p.Home())
                    w->close();
            }
        for (QWidget *w : before.windows)
            if (!QApplication::topLevelWidgets().contains(w) || !w->isVisible())
                what << QStringLiteral("a window closed");
        Program::Settle(10);
        const Seen after = Look();
        if (after.state != before.state)
            what << QStringLiteral("state");
        if (after.viewer != before.viewer || after.home != before.home)
            what << QStringLiteral("picture");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr)
            << "a modal window was left open by " << where.toStdString() << ": " << c.path.toStdString();
        EXPECT_TRUE(closer.stuck.isEmpty()) << closer.stuck.join(QLatin1Char(' ')).toStdString()
                                            << " would not close, after " << c.path.toStdString();
        closer.stuck.clear();
        EXPECT_TRUE(p.Home() && p.Home()->isVisible())
            << where.toStdString() << ": " << c.path.toStdString() << " ended the program";
        (void)window;
        return what;
    }

    // The viewer's menu, each enabled command once; the commands that close the viewer run last. With
    // `page` set, the viewer goes back to that item after a command that moved away from it.
    void Viewer(const QString &where, const std::function<bool()> &reopen, const QString &page = {}) {
        ASSERT_NE(p.Frame(), nullptr) << where.toStdString();
        const QList<MenuCommand> commands = journey::MenuCommands(p.Frame()->menuBar());
        ASSERT_FALSE(commands.isEmpty());
        QList<MenuCommand> last;
        for (const MenuCommand &c : commands) {
            if (c.id == 16078) {
                last.append(c);
                continue;
            }
            if (!p.Frame() && !reopen())
                return;
            Record(where, c, Run(p.Frame(), p.Frame()->menuBar(), c, where));
            if (::testing::Test::HasFatalFailure() || !p.Home())
                return;
            if (!page.isEmpty() && p.View() && journey::Number(p.View()->CurrentItemKey) != page && !reopen())
                return;
        }
        for (const MenuCommand &c : last) {
            if (!p.Frame() && !reopen())
                return;
            Record(where, c, Run(p.Frame(), p.Frame()->menuBar(), c, where));
        }
    }

    // The home window's menu, each enabled command once; File > Exit, which ends the program, is not run.
    void Home(const QString &where) {
        CMainFrame *home = p.Home();
        ASSERT_NE(home, nullptr);
        for (const MenuCommand &c : journey::MenuCommands(home->menuBar())) {
            if (c.id == 16078)
                continue;
            Record(where, c, Run(home, home->menuBar(), c, where));
            if (!p.Home())
                return;
        }
    }

    void Record(const QString &where, const MenuCommand &c, const QStringList &what) {
        ++ran;
        if (what.isEmpty())
            nothing.append({where, c});
    }

    void Report() const {
        std::cout << "menu crawl: " << ran << " commands run; nothing seen after " << nothing.size() << ":\n";
        std::cout << "| where | command | id | why |\n|---|---|---|---|\n";
        for (const auto &[where, c] : nothing)
            std::cout << "| " << where.toStdString() << " | " << c.path.toStdString() << " | " << c.id
                      << " | " << OwnNoOps().value(c.id, "no rule of its own: to look into") << " |\n";
        auto slow = times;
        std::sort(slow.begin(), slow.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::cout << "slowest:";
        for (int i = 0; i < std::min<int>(5, int(slow.size())); ++i)
            std::cout << " " << slow[i].second.toStdString() << " " << slow[i].first << " ms;";
        std::cout << std::endl;
    }

private:
    Program &p;
    DesktopOpens &desktop;
    CloseWhatOpens closer;
    HangWatch watch;
    int ran = 0;
    QList<std::pair<QString, MenuCommand>> nothing;
    QList<std::pair<qint64, QString>> times;
};

class MenuCrawl : public ::testing::TestWithParam<Backend> {};

TEST_P(MenuCrawl, EveryEnabledCommandOnceOnEveryDrawingKind) {
    const std::string unavailable = support::Unavailable(GetParam());
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    // A blinking text cursor would count as a picture that changed.
    QApplication::setCursorFlashTime(0);
    DesktopOpens desktop;
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    p.Request(QStringLiteral("5CRAWL"));
    Crawl crawl(p, desktop);

    for (const char *kind : {"STORED", "PP", "TIF", "WMF", "DXF", "DGN"}) {
        const QString item = AssemblyWithPage(QString::fromLatin1(kind));
        if (item.isEmpty()) {
            ADD_FAILURE() << "the catalogue has no page of kind " << kind;
            continue;
        }
        const auto open = [&] {
            const bool shown = p.OpenItem(item);
            EXPECT_TRUE(shown) << "the viewer does not show " << item.toStdString();
            return shown;
        };
        if (!open())
            continue;
        EXPECT_TRUE(p.View()->DrawingLoaded) << kind;
        crawl.Viewer(QString::fromLatin1(kind), open, item);
        if (::testing::Test::HasFatalFailure() || !p.Home())
            return;
    }

    // The top-levels viewer on the first top level.
    const QString top = TopLevel();
    ASSERT_FALSE(top.isEmpty());
    const auto openTop = [&] {
        if (p.Frame())
            p.Frame()->close();
        Program::Settle(20);
        const bool shown = p.OpenTopLevel(top);
        EXPECT_TRUE(shown) << "the top-levels viewer did not open";
        return shown;
    };
    if (openTop()) {
        crawl.Viewer(QStringLiteral("top levels"), openTop);
        if (::testing::Test::HasFatalFailure() || !p.Home())
            return;
    }

    // The home window's menu with the viewer open, then without it.
    if (!p.Frame())
        openTop();
    crawl.Home(QStringLiteral("home, viewer open"));
    if (p.Frame())
        p.Frame()->close();
    Program::Settle(50);
    crawl.Home(QStringLiteral("home"));
    crawl.Report();
}

INSTANTIATE_TEST_SUITE_P(Backends, MenuCrawl, support::BothBackends, support::BackendName);

} // namespace
