// The status window writes its lines and keeps its parent from input only when asked to,
// giving it back when it goes.
#include "util/widgets/status_window.h"

#include "platform/running_work.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A caller busy to the end returns to no event loop: the window is on the screen and the queue runs
// while its lines change, but only within the caller's running work (a close then waits for it).
TEST(StatusWindowPump, WindowIsShownAndTheQueueRunsOnlyWithinTheCallersWork) {
    QWidget parent;
    parent.show();
    StatusWindow sw(&parent, true);
    ASSERT_TRUE(sw.Create());
    int ran = 0;
    QTimer::singleShot(0, [&] { ++ran; });
    sw.SetLine(1, QStringLiteral("Index of parts"));
    sw.Pump();
    EXPECT_EQ(ran, 0);
    {
        RunningWork work;
        sw.PumpWithin(work);
        EXPECT_TRUE(sw.windowHandle() && sw.windowHandle()->isExposed());
        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(WorkRunning());
        QTimer::singleShot(0, [&] { ++ran; });
        QThread::msleep(60); // the interval between two pumps passes while the caller works
        sw.SetLine(4, QStringLiteral("BRVK   9000001"));
        EXPECT_EQ(ran, 2);
    }
}

class StatusWindowParent : public ::testing::TestWithParam<bool> {};

TEST_P(StatusWindowParent, LinesShowAndParentIsBlockedOnlyWhenAsked) {
    const bool disableParent = GetParam();
    QWidget parent;
    parent.show();
    auto sw = std::make_unique<StatusWindow>(&parent, disableParent);
    ASSERT_TRUE(sw->Create());
    sw->setWindowTitle(QStringLiteral("Pelmora"));
    sw->SetLine(0, QStringLiteral("Opening databases"));
    sw->SetLine(9, QStringLiteral("Index of parts"));
    sw->SetLine(10, QStringLiteral("ignored"));
    EXPECT_EQ(FindControl<QLabel>(sw.get(), 2100)->text(), QStringLiteral("Opening databases"));
    EXPECT_EQ(FindControl<QLabel>(sw.get(), 2109)->text(), QStringLiteral("Index of parts"));
    EXPECT_EQ(sw->Line(5), QString());
    EXPECT_EQ(QApplication::overrideCursor() != nullptr, true);
    EXPECT_EQ(QApplication::activeModalWidget() == sw.get(), disableParent);

    QTest::keyClick(sw.get(), Qt::Key_Escape);
    EXPECT_TRUE(sw->isVisible()); // not the user's to close

    sw.reset();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(DisableFlag, StatusWindowParent, ::testing::Bool());

} // namespace
