// Display requests of an outside program through the request server. PMR_DISPLAY shows the file in the
// read-only text window, the viewer disabled while it is open; a second file sent while the window was
// open was dropped, and the viewer forgot the window it had opened. PMR_DISPLINE shows the file in the
// part detail screen, which had no place for it: the text was kept and never shown. A file sent right
// after a request to show an item opened its window while the older one still waited to be closed, whose
// late close then made the viewer forget the new window and usable behind it.
#include "tests/support/journey.h"
#include "tests/support/request_client.h"

#include "dialogs/part_detail_dlg.h"
#include "platform/messages.h"
#include "shell/dde_server.h"
#include "shell/main_frame.h"
#include "textedit/text_window.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

using journey::Program;

class DisplayRequestsJourney : public ::testing::TestWithParam<support::Backend> {};

QString WriteText(const Program &p, const QString &name, const QByteArray &text) {
    const QString path = p.Folder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

QList<TTextWindowFrame *> TextWindows() {
    QList<TTextWindowFrame *> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *frame = qobject_cast<TTextWindowFrame *>(w); frame && frame->isVisible())
            open << frame;
    return open;
}

QAction *MenuAction(QMainWindow *window, int command) {
    for (QAction *top : window->menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (a->data().toInt() == command)
                    return a;
    return nullptr;
}

void PressEscape(QWidget *target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

TEST_P(DisplayRequestsJourney, EachFileSentIsShownAndTheViewerWaitsForTheWindow) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString assembly = journey::Key(journey::OneDrawingAssemblies());
    ASSERT_TRUE(p.OpenItem(assembly));
    const QString first = WriteText(p, QStringLiteral("first.txt"), "first file\r\n");
    const QString second = WriteText(p, QStringLiteral("second.txt"), "second file\r\n");

    support::RequestClient erp(p.Home()->DdeServer()->SocketPath());
    ASSERT_EQ(erp.Ask(QStringLiteral("CONNECT PMR_DISPLAY")), QStringLiteral("OK"));
    ASSERT_EQ(erp.Ask(QStringLiteral("EXECUTE ") + first), QStringLiteral("ACK"));
    Program::Settle(300);
    ASSERT_EQ(TextWindows().size(), 1) << "no text window for the first file";
    TTextWindowFrame *window = TextWindows().front();
    EXPECT_EQ(window->View()->toPlainText().trimmed(), QStringLiteral("first file"));
    EXPECT_FALSE(p.Frame()->isEnabled()) << "the viewer stays usable behind the text window";

    // The window closes by its close box or File/Exit only.
    PressEscape(window->View());
    Program::Settle(50);
    ASSERT_EQ(TextWindows().size(), 1) << "Escape closed the text window";

    ASSERT_EQ(erp.Ask(QStringLiteral("EXECUTE ") + second), QStringLiteral("ACK"));
    Program::Settle(300);
    const QList<TTextWindowFrame *> open = TextWindows();
    ASSERT_EQ(open.size(), 1) << "one text window at a time";
    EXPECT_EQ(open.front()->View()->toPlainText().trimmed(), QStringLiteral("second file"))
        << "the second file is not shown";
    EXPECT_TRUE(p.View()->AttachedText) << "the viewer forgot its text window";
    EXPECT_FALSE(p.Frame()->isEnabled());

    // File/Exit: the viewer is usable again and knows the window is gone.
    QAction *exit = MenuAction(open.front(), 32858);
    ASSERT_NE(exit, nullptr) << "no File/Exit";
    exit->trigger();
    Program::Settle(100);
    EXPECT_TRUE(TextWindows().isEmpty());
    EXPECT_TRUE(p.Frame()->isEnabled());
    EXPECT_FALSE(p.View()->AttachedText);
    EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
}

// An outside program shows another assembly and at once a file: the navigation closes the window of the
// file before, the new file keeps its window, and the viewer waits for that one.
TEST_P(DisplayRequestsJourney, AFileSentRightAfterANavigationKeepsItsWindow) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const CatalogueRows assemblies = journey::OneDrawingAssemblies();
    const QString shown = journey::Key(assemblies, 0), next = journey::Key(assemblies, 1);
    ASSERT_FALSE(next.isEmpty());
    ASSERT_TRUE(p.OpenItem(shown));
    const QString first = WriteText(p, QStringLiteral("first.txt"), "first file\r\n");
    const QString second = WriteText(p, QStringLiteral("second.txt"), "second file\r\n");

    support::RequestClient erp(p.Home()->DdeServer()->SocketPath());
    ASSERT_EQ(erp.Ask(QStringLiteral("CONNECT PMR_DISPLAY")), QStringLiteral("OK"));
    ASSERT_EQ(erp.Ask(QStringLiteral("EXECUTE ") + first), QStringLiteral("ACK"));
    Program::Settle(300);
    ASSERT_EQ(TextWindows().size(), 1) << "no text window for the first file";

    // Two requests taken before the events run, posted to the home window as the request server posts
    // them: PMR_ASSY with the assembly, then PMR_DISPLAY with the file.
    PostAppMessage(p.Home(), UM_DDEPUBLISH, 1 + 9, 0, next);
    PostAppMessage(p.Home(), UM_DDEPUBLISH, 7 + 9, 0, second);
    Program::Settle(300);
    EXPECT_EQ(journey::Number(p.View()->CurrentItemKey), next) << "the assembly asked for is not shown";
    const QList<TTextWindowFrame *> open = TextWindows();
    ASSERT_EQ(open.size(), 1) << "one text window, the second file's";
    EXPECT_EQ(open.front()->View()->toPlainText().trimmed(), QStringLiteral("second file"));
    EXPECT_TRUE(p.View()->AttachedText) << "the viewer forgot the window of the second file";
    EXPECT_FALSE(p.Frame()->isEnabled()) << "the first window's late close made the viewer usable";

    QAction *exit = MenuAction(open.front(), 32858);
    ASSERT_NE(exit, nullptr) << "no File/Exit";
    exit->trigger();
    Program::Settle(100);
    EXPECT_TRUE(TextWindows().isEmpty());
    EXPECT_TRUE(p.Frame()->isEnabled());
    EXPECT_FALSE(p.View()->AttachedText);
    EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
}

TEST_P(DisplayRequestsJourney, AFileSentForTheDetailScreenIsShownThere) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    ASSERT_TRUE(p.OpenItem(journey::Key(journey::OneDrawingAssemblies())));
    ASSERT_TRUE(p.Command(16031)); // Drawing > Data screen
    Program::Settle(100);
    TPartDetailDlg *screen = PartDetailScreen();
    ASSERT_TRUE(screen && screen->isVisible()) << "no detail screen";
    const QString file = WriteText(p, QStringLiteral("line.txt"), "ORDER 4711 ACCEPTED\r\n");

    support::RequestClient erp(p.Home()->DdeServer()->SocketPath());
    ASSERT_EQ(erp.Ask(QStringLiteral("CONNECT PMR_DISPLINE")), QStringLiteral("OK"));
    ASSERT_EQ(erp.Ask(QStringLiteral("EXECUTE ") + file), QStringLiteral("ACK"));
    Program::Settle(300);
    bool shown = false;
    for (QPlainTextEdit *field : screen->findChildren<QPlainTextEdit *>())
        shown = shown || (field->isVisible() && field->toPlainText().contains(QStringLiteral("ORDER 4711")));
    EXPECT_TRUE(shown) << "the detail screen does not show the file";
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, DisplayRequestsJourney, support::BothBackends, support::BackendName);

} // namespace
