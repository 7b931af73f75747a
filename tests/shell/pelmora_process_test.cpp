// The program itself starts under the offscreen platform and ends cleanly on a termination
// signal, which closes its home window like the user would.
#include "tests/support/silent_server.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// True once the process has a handler for `sig` (its SigCgt mask in /proc).
bool Catches(qint64 pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (sig - 1)) & 1u;
        }
    }
    return false;
}

TEST(PelmoraProcess, StartsAndExitsCleanlyOnTerminate) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PELMORA_PROFILE", tmp.filePath("profile.ini"));
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(tmp.path());
    proc.start(PELMORA_BINARY_DIR "/pelmora", {"-B", "-Usmith"});
    ASSERT_TRUE(proc.waitForStarted(10000)) << proc.errorString().toStdString();

    for (int i = 0; i < 300 && !Catches(proc.processId(), SIGTERM); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(Catches(proc.processId(), SIGTERM)) << "the program never got ready";
    QThread::msleep(300); // let it reach its event loop and show the home window
    EXPECT_EQ(proc.state(), QProcess::Running) << proc.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(proc.processId()), SIGTERM);
    ASSERT_TRUE(proc.waitForFinished(20000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit) << proc.readAllStandardError().toStdString();
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
}

// A termination signal ends the program even while it waits on a catalogue server that never answers.
TEST(PelmoraProcess, TerminateEndsTheProgramWhileAServerIsSilent) {
    const support::SilentServer server;
    ASSERT_GT(server.Port(), 0);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile cnk(tmp.filePath("PELMORA.CNK"));
    ASSERT_TRUE(cnk.open(QIODevice::WriteOnly));
    cnk.write(QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=u connect_timeout=120\n")
                  .arg(server.Port())
                  .toUtf8());
    cnk.close();

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PELMORA_PROFILE", tmp.filePath("profile.ini"));
    env.insert("HOME", tmp.path());
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(tmp.path());
    proc.start(PELMORA_BINARY_DIR "/pelmora", {"-B", "-Usmith", "-D" + tmp.path()});
    ASSERT_TRUE(proc.waitForStarted(10000)) << proc.errorString().toStdString();
    for (int i = 0; i < 300 && !Catches(proc.processId(), SIGTERM); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(Catches(proc.processId(), SIGTERM)) << "the program never got ready";
    QThread::msleep(1500); // it is waiting on the silent server now

    ::kill(static_cast<pid_t>(proc.processId()), SIGTERM);
    EXPECT_TRUE(proc.waitForFinished(20000)) << "the program ignored the signal";
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
    }
}

// "--help" prints the command line and exits at once, without a window system.
TEST(PelmoraProcess, HelpPrintsTheCommandLineAndExits) {
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    proc.setProcessEnvironment(env);
    proc.start(PELMORA_BINARY_DIR "/pelmora", {"--help"});
    ASSERT_TRUE(proc.waitForFinished(10000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    const QString out = QString::fromLocal8Bit(proc.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("Usage: pelmora")) << out.toStdString();
    for (const char *sw : {"-U<user>", "-B", "-D<folder>", "-G<request>", "-M<", "-V<", "--help"})
        EXPECT_TRUE(out.contains(QLatin1String(sw))) << sw;
}

} // namespace
