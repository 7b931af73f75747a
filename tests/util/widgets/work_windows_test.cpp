// The windows that stay up while work runs (the progress window, the status window): each key and button
// pressed before the work, while it runs (from inside the work's own event pump) and after it ends. No
// press deletes the window under the loop that drives it; only a confirmed Cancel stops the work; only OK
// at the end closes the progress window and gives its owner back.
#include "util/widgets/progress_dlg.h"
#include "util/widgets/status_window.h"

#include "platform/message_box.h"
#include "platform/running_work.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

enum class Window { Progress, Status };
enum class Press { OkClick, OkSpace, CancelClick, Escape, Enter, CloseBox };
enum class Moment { Before, During, After };

struct PressCase {
    Window window;
    Press press;
    Moment moment;
    bool stops;  // the work stops before its last item (a Cancel answered Yes)
    bool closes; // the window is hidden afterwards and its owner takes input again
};

const char *Name(Press p) {
    switch (p) {
    case Press::OkClick:
        return "OkClick";
    case Press::OkSpace:
        return "OkSpace";
    case Press::CancelClick:
        return "CancelClick";
    case Press::Escape:
        return "Escape";
    case Press::Enter:
        return "Enter";
    case Press::CloseBox:
        return "CloseBox";
    }
    return "?";
}

std::string CaseName(const ::testing::TestParamInfo<PressCase> &info) {
    const PressCase &c = info.param;
    static const char *moments[] = {"Before", "During", "After"};
    return std::string(c.window == Window::Progress ? "Progress" : "Status") + Name(c.press) +
           moments[int(c.moment)];
}

// The press as the user gives it: a mouse click or a key on the window or its button.
void Give(QDialog *window, Press press) {
    auto *ok = FindControl<QPushButton>(window, TProgressDlg::kOkId);
    auto *cancel = FindControl<QPushButton>(window, TProgressDlg::kCancelId);
    switch (press) {
    case Press::OkClick:
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case Press::OkSpace:
        if (ok)
            QTest::keyClick(ok, Qt::Key_Space);
        break;
    case Press::CancelClick:
        if (cancel)
            QTest::mouseClick(cancel, Qt::LeftButton);
        break;
    case Press::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    case Press::Enter:
        QTest::keyClick(window, Qt::Key_Return);
        break;
    case Press::CloseBox:
        window->close();
        break;
    }
}

constexpr int kItems = 40;
constexpr int kPressAt = 10; // the item during whose pump the press arrives

class WorkWindowPresses : public ::testing::TestWithParam<PressCase> {};

TEST_P(WorkWindowPresses, EndCleanly) {
    const PressCase c = GetParam();
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDYES});
    QWidget owner;
    owner.show();
    // The owner's object, deleted by the owner only.
    QPointer<QDialog> window;
    std::function<bool()> poll; // one item of work with its pump; true: stop
    std::function<void()> finish;
    if (c.window == Window::Progress) {
        auto *progress = new TProgressDlg;
        window = progress;
        progress->Create(&owner);
        progress->SetTotal(kItems);
        poll = [progress] {
            progress->Tick();
            return progress->CheckCancel();
        };
        finish = [progress] { progress->SetComplete(); };
    } else {
        auto *status = new StatusWindow(&owner, true);
        window = status;
        status->Create();
        poll = [status] {
            status->SetLine(0, QStringLiteral("Opening databases"));
            QCoreApplication::processEvents();
            return false;
        };
        finish = [] {};
    }
    const QPointer<QDialog> shown = window;

    if (c.moment == Moment::Before)
        Give(window, c.press);
    int done = 0;
    for (; done < kItems; ++done) {
        if (c.moment == Moment::During && done == kPressAt)
            QTimer::singleShot(0, window, [&] { Give(window, c.press); });
        if (poll())
            break;
        ASSERT_FALSE(window.isNull()) << "the window went under the work at item " << done;
    }
    finish();
    if (c.moment == Moment::After)
        Give(window, c.press);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    ASSERT_FALSE(window.isNull()) << "the window was deleted by a press; its owner deletes it";
    EXPECT_EQ(done < kItems, c.stops) << "items done: " << done;
    EXPECT_EQ(!window->isVisible(), c.closes);
    EXPECT_EQ(QApplication::activeModalWidget() == nullptr, c.closes);
    delete window.data();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

using enum Window;
using enum Press;
using enum Moment;

// Cancel, Escape and the close box ask "Do you want to CANCEL?" at the next poll (answered Yes); after the
// work nothing polls, and Cancel is hidden then. OK is disabled until the work is done.
INSTANTIATE_TEST_SUITE_P(
    EveryPressAtEveryMoment, WorkWindowPresses,
    ::testing::Values(
        PressCase{Progress, OkClick, Before, false, false},
        PressCase{Progress, OkClick, During, false, false}, PressCase{Progress, OkClick, After, false, true},
        PressCase{Progress, OkSpace, Before, false, false},
        PressCase{Progress, OkSpace, During, false, false}, PressCase{Progress, OkSpace, After, false, true},
        PressCase{Progress, CancelClick, Before, true, false},
        PressCase{Progress, CancelClick, During, true, false},
        PressCase{Progress, CancelClick, After, false, false},
        PressCase{Progress, Escape, Before, true, false}, PressCase{Progress, Escape, During, true, false},
        PressCase{Progress, Escape, After, false, false}, PressCase{Progress, Enter, Before, false, false},
        PressCase{Progress, Enter, During, false, false}, PressCase{Progress, Enter, After, false, false},
        PressCase{Progress, CloseBox, Before, true, false},
        PressCase{Progress, CloseBox, During, true, false},
        PressCase{Progress, CloseBox, After, false, false}, PressCase{Status, Escape, Before, false, false},
        PressCase{Status, Escape, During, false, false}, PressCase{Status, Escape, After, false, false},
        PressCase{Status, Enter, Before, false, false}, PressCase{Status, Enter, During, false, false},
        PressCase{Status, Enter, After, false, false}, PressCase{Status, CloseBox, Before, false, false},
        PressCase{Status, CloseBox, During, false, false}, PressCase{Status, CloseBox, After, false, false}),
    CaseName);

// A close of the program that comes while the work runs (the lock files' ejection, a signal, from a timer
// inside the work's pump) waits: the work stops at its next poll without asking, and the close runs only
// once the progress window, and with it the work, is gone.
TEST(WorkWindows, AProgramCloseWaitsForTheWorkToStop) {
    MessageBoxRecorder boxes;
    QWidget owner;
    owner.show();
    auto *progress = new TProgressDlg;
    progress->Create(&owner);
    progress->SetTotal(kItems);
    bool closed = false, closedUnderWork = false;
    int done = 0;
    for (; done < kItems; ++done) {
        if (done == kPressAt)
            QTimer::singleShot(0, &owner, [&] {
                AfterRunningWork(&owner, [&] {
                    closed = true;
                    closedUnderWork = WorkRunning();
                });
            });
        progress->Tick();
        if (progress->CheckCancel())
            break;
    }
    EXPECT_LT(done, kItems) << "the work went on to the end";
    EXPECT_TRUE(progress->Cancelled());
    EXPECT_TRUE(boxes.texts().isEmpty()) << "the stop asked a question";
    QCoreApplication::processEvents();
    EXPECT_FALSE(closed) << "the close ran under the work";
    delete progress;
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(closedUnderWork);
    EXPECT_FALSE(WorkStopAsked());
}

} // namespace
