// A window closed from inside a box's own event loop. A text window of a display request is open and
// in use; a second request names a file that is not there, and the user chooses File > Exit in the text
// window as it arrives: the "not found" box, owned by the text window, comes up first, and the close
// (queued by Exit) runs inside the box's loop. The box goes with its window and the program goes on; the
// box used to be a stack object, which its deleted owner then freed.
#include "tests/support/journey.h"

#include "platform/messages.h"
#include "platform/widgets/message_box_presenter.h"
#include "shell/main_frame.h"
#include "textedit/text_messages.h"
#include "viewer/draw_view_wnd.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using journey::Key;
using journey::Program;

// The action of a window's menu bar that sends `command`.
QAction *MenuCommand(QWidget *window, int command) {
    auto *main = qobject_cast<QMainWindow *>(window);
    if (!main)
        return nullptr;
    for (QAction *top : main->menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (a->data().toInt() == command)
                    return a;
    return nullptr;
}

TEST(WindowOwnership, ATextWindowClosedUnderItsNotFoundBox) {
    Program p(support::Backend::Sqlite);
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString first = Key(journey::OneDrawingAssemblies());
    ASSERT_TRUE(p.OpenItem(first));

    QTemporaryDir files;
    const QString shown = files.filePath(QStringLiteral("shown.txt"));
    {
        QFile f(shown);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("interface data\r\n");
    }
    PostAppMessage(p.Home(), UM_DDEPUBLISH, 16, 0, shown);
    Program::Settle(200);
    const QPointer<QWidget> textWindow = p.View()->AttachedTextWindow;
    ASSERT_TRUE(textWindow) << "the display request opened no text window";
    QAction *exit = MenuCommand(textWindow, textcmd::Exit);
    ASSERT_NE(exit, nullptr);
    QApplication::setActiveWindow(textWindow);
    Program::Settle(50);

    // The user answers the box with Enter once it is up (it may have gone with its window already).
    InstallWidgetMessageBoxes();
    p.ShowBoxes(true);
    bool boxShown = false;
    QTimer watch;
    QElapsedTimer shownFor;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!boxShown) {
            boxShown = true;
            shownFor.start();
        }
        if (!shownFor.hasExpired(300))
            return;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
    });
    watch.start(20);
    // The request reaches the home window, which hands it to the viewer; then the user's Exit.
    PostAppMessage(p.Home(), UM_DDEPUBLISH, 16, 0, files.filePath(QStringLiteral("missing.txt")));
    QCoreApplication::sendPostedEvents(p.Home());
    exit->trigger();
    for (int i = 0; i < 40 && (p.Boxes().isEmpty() || QApplication::activeModalWidget()); ++i)
        Program::Settle(50);
    watch.stop();
    p.ShowBoxes(false);
    Program::Settle(200);

    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_FALSE(p.Boxes().isEmpty());
    EXPECT_TRUE(p.Boxes().front().startsWith(QStringLiteral("File not found")))
        << p.Boxes().front().toStdString();
    EXPECT_FALSE(textWindow) << "File > Exit did not close the text window";
    // The program goes on: the viewer takes the next request.
    const QString second = Key(journey::OneDrawingAssemblies(), 1);
    EXPECT_TRUE(p.OpenItem(second));
}

} // namespace
