// Private messages and window timers delivered as Qt events.
#include "platform/messages.h"
#include "platform/timers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Holds copies of the event's fields, so the tests can look at them after the event is gone.
struct Received {
    unsigned msg;
    quintptr wParam;
    qintptr lParam;
    QString text;
};

// The QObject side receives the Qt events and the MessageTarget side handles what they carry. Both
// handlers only record, so the tests read the order and content of deliveries from the two
// vectors.
class Receiver : public QObject, public MessageTarget {
public:
    // Returns twice wParam so that a sender can tell a real result from the 0 given when nobody
    // handles the message.
    qintptr OnAppMessage(const AppMessageEvent &e) override {
        messages.push_back({e.msg(), e.wParam(), e.lParam(), e.text()});
        return static_cast<qintptr>(e.wParam()) * 2;
    }
    // The id is recorded before the kill, so a timer stopped from inside its own handler still
    // counts as fired once.
    void OnWindowTimer(quintptr id) override {
        timers.push_back(id);
        if (killOnFire)
            KillWindowTimer(this, id);
    }

    std::vector<Received> messages;
    std::vector<quintptr> timers;
    bool killOnFire = false;
};

class Messages : public testing::Test {
protected:
    // Events need an application object, and one already made by another suite is reused because
    // Qt allows only one. The arguments are static because QCoreApplication keeps a reference to
    // argc and needs argv for its whole life.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "messages_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app = new QCoreApplication(argc, argv);
    }

    // Runs the event loop until `done` or the time is up.
    template <typename Pred> static bool pump(Pred done, int ms = 2000) {
        QElapsedTimer t;
        t.start();
        // The condition is tested before each round of at most about 10 ms. It is asked once more
        // at the end, so one met in the last round still counts. A condition that is never true
        // simply runs the loop for the whole time, which the tests use to show that nothing more
        // arrives.
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    static inline QCoreApplication *app = nullptr;
};

TEST_F(Messages, NumbersAreFixed) {
    // The values are written out as literals so that renumbering a constant in the header fails
    // here.
    const std::pair<unsigned, unsigned> table[] = {
        {UM_BARNOTIFY, 0x401}, {UM_STARTUP, 0x402},    {UM_NAVIGATE, 0x403},    {UM_SHOWPART, 0x404},
        {UM_GOTOPART, 0x409},  {UM_ADDTOLIST, 0x40b},  {UM_ADDSELECTED, 0x40c}, {UM_RESETSTATE, 0x40f},
        {UM_SYNCITEM, 0x410},  {UM_DDEPUBLISH, 0x411}, {UM_DDEREQUEST, 0x413},  {UM_WRITELIST, 0x414},
    };
    for (const auto &[actual, fixed] : table)
        EXPECT_EQ(actual, fixed);
}

TEST_F(Messages, PostedMessagesArriveLaterInOrderWithTheirOwnText) {
    Receiver r;
    QString key = "ASSY\tP1";
    PostAppMessage(&r, UM_STARTUP, 0);
    PostAppMessage(&r, UM_NAVIGATE, 52, 7, key);
    key[0] = 'X'; // the sender's buffer changes after posting
    key.clear();
    EXPECT_TRUE(r.messages.empty()) << "a posted message must not be delivered at once";

    ASSERT_TRUE(pump([&] { return r.messages.size() == 2; }));
    EXPECT_EQ(r.messages[0].msg, UM_STARTUP);
    EXPECT_EQ(r.messages[1].msg, UM_NAVIGATE);
    EXPECT_EQ(r.messages[1].wParam, 52u);
    EXPECT_EQ(r.messages[1].lParam, 7);
    EXPECT_EQ(r.messages[1].text, "ASSY\tP1");
}

TEST_F(Messages, MessagePostedFromAnotherThreadArrives) {
    Receiver r; // no message yet, so its hook does not exist when the other thread posts
    std::thread poster([&] { PostAppMessage(&r, UM_DDEPUBLISH, 10, 0, "ASSY"); });
    // Joining first means the post is complete before the main thread runs its event loop and
    // receives the message.
    poster.join();
    ASSERT_TRUE(pump([&] { return r.messages.size() == 1; }));
    EXPECT_EQ(r.messages[0].text, "ASSY");
}

TEST_F(Messages, SentMessageIsHandledAtOnceAndReturnsTheResult) {
    Receiver r;
    // The receiver doubles wParam, so 21 comes back as 42.
    EXPECT_EQ(SendAppMessage(&r, UM_DDEPUBLISH, 21, 0, "x"), 42);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "x");

    QObject plain;
    // A QObject that is no MessageTarget, and a null target, both answer 0.
    EXPECT_EQ(SendAppMessage(&plain, UM_DDEPUBLISH, 21), 0);
    EXPECT_EQ(SendAppMessage(nullptr, UM_DDEPUBLISH, 21), 0);
}

TEST_F(Messages, MessageToADestroyedTargetIsDropped) {
    auto r = std::make_unique<Receiver>();
    PostAppMessage(r.get(), UM_WRITELIST, 2, 0, "list");
    // The receiver goes while its message is still queued.
    r.reset();
    PostAppMessage(nullptr, UM_WRITELIST, 2);
    QCoreApplication::processEvents(); // must not touch the freed receiver (ASan)
    SUCCEED();
}

TEST_F(Messages, TimersFireWithTheirIdsUntilKilled) {
    Receiver r;
    ASSERT_TRUE(SetWindowTimer(&r, 0x12345678, 5));
    ASSERT_TRUE(SetWindowTimer(&r, 1, 5));
    // Six firings in all, from either timer; the next two checks make sure that both ids are among
    // them.
    ASSERT_TRUE(pump([&] { return r.timers.size() >= 6; }));
    EXPECT_NE(std::find(r.timers.begin(), r.timers.end(), quintptr(0x12345678)), r.timers.end());
    EXPECT_NE(std::find(r.timers.begin(), r.timers.end(), quintptr(1)), r.timers.end());

    EXPECT_TRUE(KillWindowTimer(&r, 0x12345678));
    EXPECT_TRUE(KillWindowTimer(&r, 1));
    EXPECT_FALSE(KillWindowTimer(&r, 1));
    // Cleared after both kills, so whatever is recorded in the next 50 ms, ten intervals of 5 ms,
    // would come from a timer still running.
    r.timers.clear();
    pump([] { return false; }, 50);
    EXPECT_TRUE(r.timers.empty());
}

TEST_F(Messages, SettingARunningIdReplacesItsTimer) {
    Receiver r;
    // A minute is far beyond the 2000 ms that pump waits, so a firing below can only come from the
    // second interval.
    ASSERT_TRUE(SetWindowTimer(&r, 2, 60000));
    ASSERT_TRUE(SetWindowTimer(&r, 2, 5)); // the same id restarts with the new interval
    r.killOnFire = true;
    ASSERT_TRUE(pump([&] { return !r.timers.empty(); }));
    pump([] { return false; }, 50);
    // Exactly one entry: the kill from inside the handler ended the timer, and the first one did
    // not live on beside it.
    EXPECT_EQ(r.timers, std::vector<quintptr>({2}));
}

TEST_F(Messages, TimersNeedATargetAndDieWithIt) {
    QObject plain;
    // Timers are refused for an object without the timer handler, as for null, and so there is
    // nothing to kill.
    EXPECT_FALSE(SetWindowTimer(&plain, 1, 5));
    EXPECT_FALSE(SetWindowTimer(nullptr, 1, 5));
    EXPECT_FALSE(KillWindowTimer(&plain, 1));

    auto r = std::make_unique<Receiver>();
    ASSERT_TRUE(SetWindowTimer(r.get(), 1, 1));
    r.reset();
    pump([] { return false; }, 30); // must not call the freed receiver (ASan)
    SUCCEED();
}

} // namespace
