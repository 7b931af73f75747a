// One QApplication for every widget test of the executable, and a private profile file.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class WidgetEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and outlive SetUp.
        static int argc = 1;
        static char name[] = "widget_test";
        static char *argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
        m_dir = new QTemporaryDir;
        qputenv("PELMORA_PROFILE", m_dir->filePath(QStringLiteral("profile.ini")).toLocal8Bit());
    }
    void TearDown() override {
        delete m_dir;
        delete m_app;
    }

private:
    QApplication *m_app = nullptr;
    QTemporaryDir *m_dir = nullptr;
};

// Registered during static initialization, before RUN_ALL_TESTS can start; GoogleTest owns the
// environment and deletes it, so nothing may delete it through kEnv.
[[maybe_unused]] ::testing::Environment *const kEnv =
    ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);
} // namespace
