// Tests run with HOME and XDG folders of their own, never the user's: a test that writes settings
// or opens a socket cannot touch the user's files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// A run is repeated only when every case passed and the leak checker itself broke down at the exit; a
// failed case, a sanitizer's report or another exit keeps its result, and a second breakdown fails.
struct WrapperCase {
    const char *name;
    const char *output; // what each run prints (both streams)
    int firstExit;
    int laterExit;
    int expectedExit;
    int expectedRuns;
};

constexpr const char *kBreakdown = "Tracer caught signal 11: addr=0x8eb0\n"
                                   "==7615==LeakSanitizer has encountered a fatal error.\n";

class TestWrapper : public testing::TestWithParam<WrapperCase> {};

TEST_P(TestWrapper, RunsOnceMoreOnlyWhenTheLeakCheckerBrokeDownAfterAPass) {
    const WrapperCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString counter = dir.filePath(QStringLiteral("runs"));
    const QString script = dir.filePath(QStringLiteral("fake.sh"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("n=$(cat '%1' 2>/dev/null || echo 0); n=$((n+1)); echo $n >'%1'\n"
                           "printf '%2'\n"
                           "if [ $n -eq 1 ]; then exit %3; fi; exit %4\n")
                .arg(counter, QString::fromLatin1(c.output))
                .arg(c.firstExit)
                .arg(c.laterExit)
                .toUtf8());
    f.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sh"),
            {QStringLiteral(PELMORA_TEST_DATA "/../../cmake/test_home.sh"), QStringLiteral("sh"), script});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), c.expectedExit) << p.readAll().toStdString();
    QFile runs(counter);
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    EXPECT_EQ(runs.readAll().trimmed().toInt(), c.expectedRuns);
}

const std::string kPassed = "[  PASSED  ] 3 tests.\n";
const std::string kBreakdownAfterPass = kPassed + kBreakdown;
const std::string kBreakdownAfterFailure = "[  FAILED  ] 1 test.\n" + std::string(kBreakdown);
const std::string kBreakdownAfterReport =
    kPassed + "==7615==ERROR: AddressSanitizer: heap-use-after-free\n" + kBreakdown;
const std::string kBreakdownAlone = kBreakdown;

INSTANTIATE_TEST_SUITE_P(
    Cases, TestWrapper,
    testing::Values(WrapperCase{"passes", kPassed.c_str(), 0, 0, 0, 1},
                    WrapperCase{"breakdown_then_pass", kBreakdownAfterPass.c_str(), 1, 0, 0, 2},
                    WrapperCase{"breakdown_twice", kBreakdownAfterPass.c_str(), 1, 1, 1, 2},
                    WrapperCase{"failed_case", kBreakdownAfterFailure.c_str(), 1, 0, 1, 1},
                    WrapperCase{"sanitizer_report", kBreakdownAfterReport.c_str(), 1, 0, 1, 1},
                    WrapperCase{"no_pass_seen", kBreakdownAlone.c_str(), 1, 0, 1, 1},
                    WrapperCase{"plain_failure", kPassed.c_str(), 2, 0, 2, 1}),
    [](const testing::TestParamInfo<WrapperCase> &info) { return std::string(info.param.name); });

} // namespace
