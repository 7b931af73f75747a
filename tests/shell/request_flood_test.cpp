// The program itself under a flood of requests: jumps that arrive while the viewer shows a modal window
// (the page chooser of a two-page assembly, the box of an unknown one) are refused with one busy line,
// never opened inside it; the program keeps answering, and a termination signal with the window still
// shown ends it with status 0.
#include "tests/shell/request_client.h"
#include "tests/support/generated_catalogue.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

// A manufacturer and assembly number ("F,N") whose assembly has two drawing pages or more.
QString TwoPageAssembly(const QString &folder) {
    QString found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        db.setDatabaseName(folder + QStringLiteral("/PELMORA.MDB"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral(
                    "SELECT FACTNO, ASSY_NO FROM SSEDRAW WHERE SN_NO = '' GROUP BY FACTNO, "
                    "ASSY_NO HAVING COUNT(DISTINCT ITEM_NO) >= 2 ORDER BY COUNT(*), ASSY_NO LIMIT 1")) &&
                q.next())
                found = q.value(0).toString() + QLatin1Char(',') + q.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    return found;
}

qint64 ResidentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct FloodCase {
    const char *name;
    bool unknown; // an assembly the catalogue does not have: a box instead of the chooser
};

class RequestFlood : public testing::TestWithParam<FloodCase> {};

TEST_P(RequestFlood, OneWindowAtATimeAndACleanExit) {
    support::CatalogueCopy copy(support::Backend::Sqlite);
    ASSERT_FALSE(copy.Folder().isEmpty()) << copy.Why();
    const QString target =
        GetParam().unknown ? QStringLiteral("ZZZZ,NO-SUCH-ASSEMBLY") : TwoPageAssembly(copy.Folder());
    ASSERT_FALSE(target.isEmpty()) << "the generated catalogue has no assembly of two pages";

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir().mkpath(tmp.filePath("run"));
    QFile::setPermissions(tmp.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PELMORA_PROFILE", tmp.filePath("profile.ini"));
    env.insert("HOME", tmp.path());
    env.insert("XDG_RUNTIME_DIR", tmp.filePath("run"));
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(tmp.path());
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(PELMORA_BINARY_DIR "/pelmora", {"-B", "-Usmith", "-D" + copy.Folder()});
    ASSERT_TRUE(proc.waitForStarted(10000)) << proc.errorString().toStdString();
    struct Ender {
        QProcess &p;
        ~Ender() {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } ender{proc};

    QLocalSocket peer;
    ASSERT_TRUE(requestclient::ConnectWhenUp(peer, tmp.filePath("run/PELMORA"), 60000))
        << "the request server never came up";
    const auto next = [&peer](int ms) { return requestclient::NextReply(peer, ms); };
    peer.write("CONNECT PMR_ASSY\n");
    ASSERT_EQ(next(10000), "OK");

    // Batches a little apart, as a client that keeps sending while the window is up.
    constexpr int batches = 10, perBatch = 40, lines = batches * perBatch;
    const QByteArray line = "EXECUTE " + target.toUtf8() + '\n';
    int acks = 0, busy = 0, other = 0;
    QElapsedTimer timer;
    timer.start();
    for (int b = 0; b < batches; ++b) {
        peer.write(line.repeated(perBatch));
        peer.flush();
        for (int i = 0; i < perBatch; ++i) {
            const QString answer = next(20000);
            if (answer == QLatin1String("ACK"))
                ++acks;
            else if (answer == QLatin1String("ERR busy: a message is shown"))
                ++busy;
            else
                ++other;
        }
        QThread::msleep(150);
    }
    const qint64 answeredMs = timer.elapsed();
    const qint64 rss = ResidentKb(proc.processId());
    std::printf("flood %s: %d lines answered in %lld ms: %d ACK, %d busy, %d other; %lld kB resident\n",
                GetParam().name, lines, static_cast<long long>(answeredMs), acks, busy, other,
                static_cast<long long>(rss));
    EXPECT_EQ(other, 0);
    EXPECT_EQ(acks + busy, lines);
    EXPECT_GE(busy, lines - 2 * perBatch) << "requests were taken while a window was shown";
    EXPECT_LT(answeredMs, 30000);
    EXPECT_LT(rss, 600 * 1024);
    // The window is still shown and refuses the next jump; the program answers at once.
    peer.write(line);
    EXPECT_EQ(next(5000), "ERR busy: a message is shown");

    // A termination signal closes the shown window first, then the program: status 0.
    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(proc.processId()), SIGTERM);
    ASSERT_TRUE(proc.waitForFinished(20000));
    std::printf("flood %s: ended %lld ms after the signal\n", GetParam().name,
                static_cast<long long>(ending.elapsed()));
    EXPECT_LT(ending.elapsed(), 15000); // a loaded machine tears an ASan build down slowly
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Jumps, RequestFlood,
                         testing::Values(FloodCase{"TwoPageAssembly", false},
                                         FloodCase{"UnknownAssembly", true}),
                         [](const testing::TestParamInfo<FloodCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
