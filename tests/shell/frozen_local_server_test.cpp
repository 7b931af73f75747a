// The program itself on a catalogue server reached through its local (Unix-domain) socket, as a
// "PELMORA.CNK" without a host gets: when the server's process stops answering, the program gives the
// statement up after the statement timeout and goes on answering requests, as it does over TCP. The test
// runs a server of its own, which it may stop; it is skipped when the PostgreSQL programs are absent.
#include "tests/shell/request_client.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

// The folder of the server's programs (initdb, pg_ctl); empty when they are not installed.
QString ServerPrograms() {
    const QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    while (!versions.isEmpty()) {
        const QString bin = lib.filePath(versions.takeLast() + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
}

// Runs a program of the server, as the user "postgres" when the test runs as root (the server refuses
// root); its output on failure.
bool RunServerProgram(const QString &program, const QStringList &args, QString *output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
                    args);
    else
        p.start(program, args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// A server of the test's own, listening on a socket folder only; stopped at the end.
class LocalServer {
public:
    LocalServer() {
        bin = ServerPrograms();
        if (bin.isEmpty() || !base.isValid())
            return;
        // The server's user must reach the folders.
        QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        socketFolder = base.filePath(QStringLiteral("sock"));
        QDir().mkpath(socketFolder);
        QFile::setPermissions(socketFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        port = 40000 + int(::getpid() % 20000);
        const QString data = base.filePath(QStringLiteral("data"));
        if (!RunServerProgram(bin + QStringLiteral("/initdb"),
                              {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("pelmora"),
                               QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                               QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                               QStringLiteral("--no-sync")},
                              &why))
            return;
        started = RunServerProgram(
            bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), data, QStringLiteral("-l"), base.filePath(QStringLiteral("server.log")),
             QStringLiteral("-w"), QStringLiteral("-o"),
             QStringLiteral("-k %1 -p %2 -c listen_addresses='' -F").arg(socketFolder).arg(port),
             QStringLiteral("start")},
            &why);
    }
    ~LocalServer() {
        if (started)
            RunServerProgram(bin + QStringLiteral("/pg_ctl"),
                             {QStringLiteral("-D"), base.filePath(QStringLiteral("data")),
                              QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")},
                             nullptr);
    }
    QString ConnInfo() const {
        return QStringLiteral("host=%1 port=%2 dbname=postgres user=pelmora").arg(socketFolder).arg(port);
    }

    QTemporaryDir base;
    QString bin, socketFolder, why;
    int port = 0;
    bool started = false;
};

// Runs a query on the test's server; the rows' first two columns as "A,B".
QStringList Query(const LocalServer &server, const QString &sql) {
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("frozen"));
        db.setConnectOptions(QStringLiteral("host=%1 port=%2").arg(server.socketFolder).arg(server.port));
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(QStringLiteral("pelmora"));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql))
            while (q.next())
                out << q.value(0).toString().trimmed() + QLatin1Char(',') + q.value(1).toString().trimmed();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("frozen"));
    return out;
}

// The server processes serving the program (every client but the asking one).
std::vector<pid_t> ProgramBackends(const LocalServer &server) {
    std::vector<pid_t> pids;
    for (const QString &row :
         Query(server, QStringLiteral("SELECT pid, 0 FROM pg_stat_activity WHERE backend_type "
                                      "= 'client backend' AND pid <> pg_backend_pid()")))
        pids.push_back(pid_t(row.section(QLatin1Char(','), 0, 0).toInt()));
    return pids;
}

TEST(FrozenLocalServer, TheProgramGivesTheStatementUpAndAnswersAgain) {
    LocalServer server;
    if (server.bin.isEmpty())
        GTEST_SKIP() << "the PostgreSQL server programs (initdb, pg_ctl) are not installed";
    ASSERT_TRUE(server.started) << server.why.toStdString();

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString catalogue = tmp.filePath(QStringLiteral("catalogue"));
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue"),
               {QStringLiteral("--out"), catalogue, QStringLiteral("--size"), QStringLiteral("test"),
                QStringLiteral("--pg"), server.ConnInfo(), QStringLiteral("--schema"),
                QStringLiteral("frozen")});
    ASSERT_TRUE(make.waitForFinished(300000) && make.exitCode() == 0) << make.readAll().toStdString();

    // The user's own "PELMORA.INI" sets a short statement timeout.
    const QString config = tmp.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    {
        QFile ini(config + QStringLiteral("/PELMORA.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[UserOptions]\r\nStatementTimeout=2\r\n");
    }
    QDir().mkpath(tmp.filePath(QStringLiteral("run")));
    QFile::setPermissions(tmp.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PELMORA_PROFILE"), tmp.filePath(QStringLiteral("profile.ini")));
    env.insert(QStringLiteral("HOME"), tmp.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.filePath(QStringLiteral("run")));
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(tmp.path());
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(QStringLiteral(PELMORA_BINARY_DIR "/pelmora"),
               {QStringLiteral("-B"), QStringLiteral("-Usmith"), QStringLiteral("-D") + catalogue});
    ASSERT_TRUE(proc.waitForStarted(10000)) << proc.errorString().toStdString();
    std::vector<pid_t> stopped;
    struct Ender {
        QProcess &p;
        std::vector<pid_t> &stopped;
        ~Ender() {
            for (pid_t pid : stopped)
                ::kill(pid, SIGCONT);
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } ender{proc, stopped};

    QLocalSocket peer;
    ASSERT_TRUE(requestclient::ConnectWhenUp(peer, tmp.filePath(QStringLiteral("run/PELMORA")), 60000))
        << "the request server never came up";
    const auto next = [&peer](int ms) { return requestclient::NextReply(peer, ms); };
    peer.write("CONNECT PMR_ASSY\n");
    ASSERT_EQ(next(20000), "OK");
    // Two assemblies of one drawing page each, so that a jump opens no page chooser.
    QStringList assemblies = Query(
        server, QStringLiteral("SELECT factno, assy_no FROM frozen.ssedraw GROUP BY factno, assy_no HAVING "
                               "COUNT(*) = 1 ORDER BY factno, assy_no LIMIT 2"));
    ASSERT_EQ(assemblies.size(), 2);
    for (QString &a : assemblies)
        a = QStringLiteral("EXECUTE ") + a + QLatin1Char('\n');
    // A first jump, so that the program's connection is open and its statements prepared.
    peer.write(assemblies[0].toUtf8());
    ASSERT_EQ(next(30000), "ACK");
    QThread::msleep(2000);

    for (pid_t pid : ProgramBackends(server)) {
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        stopped.push_back(pid);
    }
    ASSERT_FALSE(stopped.empty()) << "the program has no connection to the server";

    // The next jump waits on the stopped server (its line is taken at once); a request after it is
    // answered once the program gave the statement up (an ACK, or the busy line while the program says
    // the connection was lost).
    peer.write(assemblies[1].toUtf8());
    ASSERT_EQ(next(10000), "ACK");
    QThread::msleep(500);
    QElapsedTimer timer;
    timer.start();
    peer.write(assemblies[0].toUtf8());
    peer.flush();
    const QString second = next(30000);
    const qint64 answered = timer.elapsed();
    std::printf("stopped local server: the next request answered after %lld ms (timeout 2000 ms): %s\n",
                static_cast<long long>(answered), qPrintable(second));
    EXPECT_NE(second, "<none>") << "the program stopped answering";
    EXPECT_LT(answered, 2000 + 8000);
    EXPECT_EQ(proc.state(), QProcess::Running);
}

} // namespace
