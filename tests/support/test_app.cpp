#include "tests/support/test_app.h"

#include "platform/app_setup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

// The web engine of the HTML pane frees some of its own objects with a size other than the one it
// allocated them with: a report from inside the engine, none of ours (our code is held to the same rule
// at compile time by -Wdelete-non-virtual-dtor).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace support {

namespace {

QApplication *g_app = nullptr;

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "pelmora_test";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance()) {
            PrepareApplication();
            g_app = new QApplication(argc, argv);
        }
        m_dir = new QTemporaryDir;
        if (!qEnvironmentVariableIsSet("PELMORA_PROFILE"))
            qputenv("PELMORA_PROFILE", m_dir->filePath(QStringLiteral("profile.ini")).toLocal8Bit());
    }
    void TearDown() override {
        delete m_dir;
        m_dir = nullptr;
        delete g_app;
        g_app = nullptr;
    }

private:
    QTemporaryDir *m_dir = nullptr;
};

[[maybe_unused]] ::testing::Environment *const kAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace

QApplication *TestApp() {
    return g_app ? g_app : qobject_cast<QApplication *>(QCoreApplication::instance());
}

bool WaitUntil(const std::function<bool()> &done, int ms) {
    const QDeadlineTimer deadline(ms);
    // Wakes the wait at the deadline at the latest (a precise timer never fires early), and now and then
    // for a `done` that no event announces (a file another process writes).
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return done();
        wake.start(int(std::min<qint64>(left, 50)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void RunEventsFor(int ms) {
    WaitUntil([] { return false; }, ms);
}

} // namespace support
