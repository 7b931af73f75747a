// The About and System Info boxes show what the program and the machine say.
#include "platform/app_globals.h"
#include "shell/about_dlg.h"
#include "shell/options_record.h"
#include "shell/welcome_dlg.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the texts that the About and System Info boxes build, and that the welcome box closes
// without a user. The System Info tests steer the code through process-wide state, namely
// environment variables and the Options pointer, and put it back afterwards so that later tests in
// the same run do not see it.
TEST(AboutDlg, CaptionAndVersionLine) {
    TAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Pelmora v5.20.0044TS  (Viewer Only)");
    auto *line = FindControl<QLabel>(&dlg, 1027);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "5.20.0044TS  (Viewer Only)");
}

TEST(SystemInfoDlg, TempLineFollowsTheEnvironment) {
    // Kept so that the end of the test can restore them. A null QByteArray means the variable was
    // not set, which differs from set but empty.
    const QByteArray temp = qgetenv("TEMP"), tmp = qgetenv("TMP");
    struct Case {
        const char *temp, *tmp, *expected;
    } const cases[] = {
        {"/t1", "/t2", "/t1"},
        {nullptr, "/t2", "/t2"},
        {nullptr, nullptr, "*** There is no TEMP or TMP folder defined ***"},
    };
    // TEMP wins when both are set, TMP is used when TEMP is missing, and the message appears when
    // neither exists.
    for (const Case &c : cases) {
        c.temp ? qputenv("TEMP", c.temp) : qunsetenv("TEMP");
        c.tmp ? qputenv("TMP", c.tmp) : qunsetenv("TMP");
        EXPECT_EQ(TempFolderText(), c.expected);
    }
    temp.isNull() ? qunsetenv("TEMP") : qputenv("TEMP", temp);
    tmp.isNull() ? qunsetenv("TMP") : qputenv("TMP", tmp);
}

TEST(SystemInfoDlg, RegistryLineSaysWhetherTheProfileIsWritable) {
    QTemporaryDir dir;
    OptionsRecord options;
    Options = &options;
    qputenv("PELMORA_PROFILE", dir.filePath("profile.ini").toLocal8Bit());
    {
        // The inner block destroys the dialog before Options goes back to null and the profile
        // variable is removed.
        TSystemInfoDlg dlg;
        EXPECT_EQ(dlg.RegistryLine(), "Yes");
        EXPECT_FALSE(dlg.SystemLine().isEmpty());
        // The labels name what stands in for the registry and the Windows folder, the file by its path.
        QStringList labels;
        for (const QLabel *l : dlg.findChildren<QLabel *>())
            labels << l->text();
        // Joined into one text, so that a single search covers all the labels, both for what must
        // appear and for what must not.
        const QString all = labels.join('|');
        EXPECT_TRUE(all.contains("Settings File\n" + dir.filePath("profile.ini"))) << all.toStdString();
        EXPECT_FALSE(all.contains("Registry") || all.contains("Windows")) << all.toStdString();
    }
    Options = nullptr;
    qunsetenv("PELMORA_PROFILE");
}

TEST(WelcomeDlg, ClosesItselfAfterItsDelay) {
    QElapsedTimer clock;
    clock.start();
    TWelcomeDlg dlg;
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    // Coarse timers may fire 5% early.
    EXPECT_GE(clock.elapsed(), TWelcomeDlg::kDelayMs * 9 / 10);
    // The clock starts before the dialog is constructed, so the 3000 ms on top leave room for
    // building and showing it on a busy machine.
    EXPECT_LT(clock.elapsed(), TWelcomeDlg::kDelayMs + 3000);
}

} // namespace
