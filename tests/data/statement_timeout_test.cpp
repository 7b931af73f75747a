// The statement timeout a user sets in the "PELMORA.INI" the program keeps in the configuration folder
// is the one that holds; the copy beside the program gives it when the user's copy does not.
#include "data/sql_statements.h"
#include "platform/app_globals.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TimeoutCase {
    const char *name;
    const char *user;    // the configuration folder's copy; nullptr: no such file
    const char *program; // the copy beside the program; nullptr: no such file
    int seconds;
};

void Write(const QString &path, const char *text) {
    QFile::remove(path);
    if (!text)
        return;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class StatementTimeout : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(StatementTimeout, IsReadFromTheUsersCopyFirst) {
    const TimeoutCase &c = GetParam();
    QTemporaryDir programFolder;
    const QString keep = ProgramFolder;
    ProgramFolder = programFolder.path();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ASSERT_TRUE(QDir().mkpath(config));
    Write(QDir(config).filePath(QStringLiteral("PELMORA.INI")), c.user);
    Write(programFolder.filePath(QStringLiteral("PELMORA.INI")), c.program);
    const int seconds = StatementTimeoutSeconds();
    ProgramFolder = keep;
    QFile::remove(QDir(config).filePath(QStringLiteral("PELMORA.INI")));
    EXPECT_EQ(seconds, c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementTimeout,
    ::testing::Values(TimeoutCase{"NeitherSaysSo", nullptr, nullptr, DefaultStatementTimeout},
                      TimeoutCase{"TheUsersCopy",
                                  "[Location]\nStartup=/opt\n[UserOptions]\nStatementTimeout=7\n", nullptr,
                                  7},
                      TimeoutCase{"TheUsersNoLimit", "[UserOptions]\nStatementTimeout=0\n",
                                  "[UserOptions]\nStatementTimeout=9\n", 0},
                      TimeoutCase{"TheUsersCopyWins", "[UserOptions]\nStatementTimeout=7\n",
                                  "[UserOptions]\nStatementTimeout=9\n", 7},
                      TimeoutCase{"BesideTheProgramWhenTheUserSaysNothing", "[Location]\nStartup=/opt\n",
                                  "[UserOptions]\nStatementTimeout=9\n", 9}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
