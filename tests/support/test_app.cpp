#include "tests/support/test_app.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace support {

namespace {

QApplication *g_app = nullptr;

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "pelmora_test";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance())
            g_app = new QApplication(argc, argv);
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

} // namespace support
