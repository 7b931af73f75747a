// Tests run with HOME and XDG folders of their own, never the user's: a test that writes settings
// or opens a socket cannot touch the user's files.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(Isolation, HomeAndXdgFoldersArePrivateToTheTest) {
    const passwd *user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const QString realHome = QDir(QString::fromLocal8Bit(user->pw_dir)).canonicalPath();
    const QString home = QDir(qEnvironmentVariable("HOME")).canonicalPath();
    EXPECT_NE(home, realHome);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(name);
        ASSERT_FALSE(folder.isEmpty()) << name;
        EXPECT_TRUE(QFileInfo(folder).isDir()) << name;
        EXPECT_FALSE(QDir(folder).canonicalPath().startsWith(realHome + QLatin1Char('/'))) << name;
    }
    EXPECT_EQ(QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).permissions() & 0x0077, 0)
        << "the runtime folder is the user's alone";
    // Where QSettings and the program's INI lookups go.
    EXPECT_FALSE(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation).startsWith(realHome));
}

} // namespace
