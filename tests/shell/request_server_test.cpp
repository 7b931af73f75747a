// The local request server and client: conversations, values in their widths, advise, execute
// texts, refusal of busy topics and of other users, and the client's command from "PELMORA.INI".
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "shell/dde_client.h"
#include "shell/dde_server.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Records what the server posts to the home window.
class HomeRecorder : public QObject, public MessageTarget {
public:
    qintptr OnAppMessage(const AppMessageEvent &e) override {
        received.append({e.wParam(), e.text()});
        return 0;
    }
    QList<QPair<quintptr, QString>> received;
};

class Client {
public:
    explicit Client(const QString &path) {
        socket.connectToServer(path);
        Wait([&] { return socket.state() == QLocalSocket::ConnectedState; });
    }
    QString Ask(const QString &line) {
        socket.write((line + "\n").toUtf8());
        return Next();
    }
    QString Next() {
        Wait([&] { return socket.canReadLine() || socket.state() != QLocalSocket::ConnectedState; });
        return socket.canReadLine() ? QString::fromUtf8(socket.readLine()).chopped(1)
                                    : QStringLiteral("<closed>");
    }
    static void Wait(const std::function<bool()> &done) {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QLocalSocket socket;
};

// The program's own answers to the server, with the peer's user replaced when a test sets one.
class RequestHost : public ShellRequestServerHost {
public:
    std::optional<uid_t> PeerUid(qintptr socket) override {
        return peer ? *peer : ShellRequestServerHost::PeerUid(socket);
    }
    std::optional<std::optional<uid_t>> peer;

private:
    ScopedService<RequestServerHost> installed{this};
};

class RequestServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        server = std::make_unique<TDdeServerWnd>(&home);
        ASSERT_TRUE(server->Start(tmp.path(), "PELMORA"));
        ASSERT_TRUE(DdeServerRunning);
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    void TearDown() override { server.reset(); }

    QTemporaryDir tmp;
    HomeRecorder home;
    MessageBoxRecorder boxes;
    RequestHost host;
    std::unique_ptr<TDdeServerWnd> server;
};

TEST_F(RequestServerTest, RoundTrip) {
    Client a(server->SocketPath());
    EXPECT_EQ(a.Ask("REQUEST FACTNO"), "ERR not connected");
    EXPECT_EQ(a.Ask("connect pmr_assy"), "OK");
    // One conversation per topic.
    Client b(server->SocketPath());
    EXPECT_EQ(b.Ask("CONNECT PMR_ASSY"), "ERR busy");
    EXPECT_EQ(b.Ask("CONNECT PMR_NOPE"), "ERR unknown topic");

    EXPECT_EQ(a.Ask("ADVISE FACTNO"), "OK");
    EXPECT_EQ(a.Ask("ADVISE USERCODE"), "ERR not served");
    server->OnPublish(0, "ABCDEFG\tAlias\tASSY-1\tIN9");
    EXPECT_EQ(a.Next(), "ADVISE FACTNO ABCD"); // cut to its width of 5 with the terminator
    EXPECT_EQ(a.Ask("REQUEST ALLDATA"), "DATA ABCD\\tAlias\\tASSY-1\\tIN9");
    EXPECT_EQ(a.Ask("REQUEST REQFILE"), "NODATA");

    EXPECT_EQ(a.Ask("EXECUTE  A, B, C, D, E,F  "), "ACK");
    Client::Wait([&] { return !home.received.isEmpty(); });
    ASSERT_EQ(home.received.size(), 1);
    EXPECT_EQ(home.received[0].first, 10u);
    EXPECT_EQ(home.received[0].second, "A\t B\t C\t D, E,F");

    // After the first leaves, the topic is free again and its advise loops are gone.
    EXPECT_EQ(a.Ask("DISCONNECT"), "OK");
    Client::Wait([&] { return b.Ask("CONNECT PMR_ASSY") == "OK"; });
    EXPECT_FALSE(server->AdviseFlag(1));
    EXPECT_EQ(b.Ask("TOPICS"), "TOPICS PMR_ASSY PMR_PART PMR_REQ");
}

// A second instance cannot have the name while the first serves it; it takes the name over once the
// first has gone, so that a request server is left.
TEST_F(RequestServerTest, SecondInstanceTakesTheNameOverWhenItIsFree) {
    HomeRecorder secondHome;
    auto second = std::make_unique<TDdeServerWnd>(&secondHome);
    second->takeoverIntervalMs = 20;
    ASSERT_TRUE(second->Start(tmp.path(), "PELMORA"));
    ASSERT_EQ(boxes.texts().size(), 1); // told once that the name is taken
    EXPECT_TRUE(boxes.texts()[0].startsWith("Another Pelmora already serves the requests of other programs"))
        << boxes.texts()[0].toStdString();
    EXPECT_FALSE(second->Listening());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(second->Listening());

    server.reset(); // the first instance ends
    Client::Wait([&] { return second->Listening(); });
    ASSERT_TRUE(second->Listening());
    Client c(second->SocketPath());
    EXPECT_EQ(c.Ask("CONNECT PMR_ASSY"), "OK");
    EXPECT_EQ(boxes.texts().size(), 1);
}

// A socket that cannot be made is said as such, naming it and why; it is no other instance's.
TEST_F(RequestServerTest, ASocketThatCannotBeMadeIsNotTakenForAnotherInstance) {
    HomeRecorder otherHome;
    TDdeServerWnd other(&otherHome);
    const QString folder = tmp.path() + "/missing";
    ASSERT_TRUE(other.Start(folder, "PELMORA"));
    EXPECT_FALSE(other.Listening());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(folder + "/PELMORA")) << boxes.texts()[0].toStdString();
    EXPECT_FALSE(boxes.texts()[0].contains("Another Pelmora")) << boxes.texts()[0].toStdString();
}

// A live socket of another user on the name is no instance of this program: the name is taken, not
// waited for, and this user's requests reach this user's program.
TEST_F(RequestServerTest, AnotherUsersSocketIsNotTakenForAnotherInstance) {
    host.peer = std::optional<uid_t>(::getuid() + 1);
    HomeRecorder secondHome;
    TDdeServerWnd second(&secondHome);
    ASSERT_TRUE(second.Start(tmp.path(), "PELMORA"));
    EXPECT_TRUE(second.Listening());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
    host.peer.reset();
    Client c(second.SocketPath());
    EXPECT_EQ(c.Ask("CONNECT PMR_ASSY"), "OK");
    EXPECT_EQ(c.Ask("EXECUTE BRVK,9000007"), "ACK");
    Client::Wait([&] { return !secondHome.received.isEmpty(); });
    EXPECT_EQ(secondHome.received.size(), 1);
    EXPECT_TRUE(home.received.isEmpty());
}

// The runtime folder holds the socket only when it is this user's alone; a shared one (mode 1777, as
// /tmp) or another user's gives way to the private folder.
TEST(RequestServer, SharedRuntimeFolderIsNotUsed) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString runtime = tmp.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const struct {
        const char *what;
        mode_t mode;
        bool otherOwner;
        bool used;
    } cases[] = {
        {"private", 0700, false, true},
        {"shared and sticky", 01777, false, false},
        {"open to the group", 0770, false, false},
        {"another user's", 0700, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && ::getuid() != 0)
            continue; // only root can give a folder away
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), c.mode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), c.otherOwner ? 65534 : ::getuid(), -1), 0);
        const QString folder = DdeSocketFolder();
        if (c.used) {
            EXPECT_EQ(folder, runtime);
        } else {
            EXPECT_NE(folder, runtime);
            EXPECT_TRUE(folder.isEmpty() || folder == QStringLiteral("/tmp/pelmora-%1").arg(::getuid()))
                << folder.toStdString();
        }
    }
    ::chown(QFile::encodeName(runtime).constData(), ::getuid(), -1);
    qputenv("XDG_RUNTIME_DIR", before);
}

TEST_F(RequestServerTest, PartFieldsKeepTheirPlacesAndUserCodeAdvisesAfterStart) {
    Client part(server->SocketPath());
    ASSERT_EQ(part.Ask("CONNECT PMR_PART"), "OK");
    // An empty alias keeps its place; an internal number "|" is empty.
    server->OnPublish(1, "F1\t\tP-1\t|\tF2\tAL2\tA-1\t12\tB");
    EXPECT_EQ(part.Ask("REQUEST FACTALIAS"), "DATA ");
    EXPECT_EQ(part.Ask("REQUEST PARTNO"), "DATA P-1");
    EXPECT_EQ(part.Ask("REQUEST INTERNO"), "DATA ");
    EXPECT_EQ(part.Ask("REQUEST ALLDATA"), "DATA F1\\t\\tP-1\\t\\tF2\\tAL2\\tA-1\\t12\\tB");

    Client logon(server->SocketPath());
    ASSERT_EQ(logon.Ask("CONNECT PMR_LOGON"), "OK");
    server->OnPublish(3, "SMITH");
    EXPECT_EQ(logon.Ask("ADVISE USERCODE"), "OK");
    EXPECT_EQ(logon.Ask("REQUEST USERCODE"), "DATA "); // emptied when the loop starts
    server->OnPublish(3, "JONES");
    EXPECT_EQ(logon.Next(), "ADVISE USERCODE JONES");

    Client focus(server->SocketPath());
    ASSERT_EQ(focus.Ask("CONNECT PMR_FOCUS"), "OK");
    EXPECT_EQ(focus.Ask("EXECUTE whatever"), "ACK");
    Client::Wait([&] { return !home.received.isEmpty(); });
    ASSERT_EQ(home.received.size(), 1);
    EXPECT_EQ(home.received[0], qMakePair(quintptr(18), QString()));
}

TEST_F(RequestServerTest, OtherUsersAndOverlongLinesAreRefused) {
    host.peer = std::optional<uid_t>(::getuid() + 1);
    Client stranger(server->SocketPath());
    EXPECT_EQ(stranger.Next(), "ERR refused");
    host.peer = std::optional<uid_t>();
    Client unknown(server->SocketPath());
    EXPECT_EQ(unknown.Next(), "ERR refused");

    host.peer = std::optional<uid_t>(::getuid());
    Client flood(server->SocketPath());
    flood.socket.write(QByteArray(DdeMaxLine + 10, 'x'));
    EXPECT_EQ(flood.Next(), "ERR line too long");
    EXPECT_EQ(flood.Next(), "<closed>");
    EXPECT_TRUE(home.received.isEmpty());
}

// A conversation over the limit is told that the server is busy, not that it is refused, and a
// place that comes free is served again.
TEST_F(RequestServerTest, ConnectionsOverTheLimitAreToldTheServerIsBusy) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < DdeMaxConnections; ++i)
        clients.push_back(std::make_unique<Client>(server->SocketPath()));
    EXPECT_EQ(clients.back()->Ask("TOPICS").left(6), "TOPICS");
    Client extra(server->SocketPath());
    EXPECT_EQ(extra.Next(), "ERR busy: too many connections");
    clients.pop_back();
    // Once the server has seen that close, the place is free.
    QString answer;
    Client::Wait([&] {
        Client again(server->SocketPath());
        answer = again.Ask("TOPICS");
        return answer.startsWith("TOPICS");
    });
    EXPECT_TRUE(answer.startsWith("TOPICS")) << answer.toStdString();
}

// A box that runs its own event loop for a while, as a shown box does, and counts how deep boxes nest.
struct NestingBoxes {
    static inline int depth = 0, deepest = 0, shown = 0;
    static std::optional<int> Present(const QString &, unsigned, const QString &) {
        ++shown;
        deepest = std::max(deepest, ++depth);
        QDeadlineTimer open(300);
        while (!open.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        --depth;
        return IDOK;
    }
    NestingBoxes() {
        depth = deepest = shown = 0;
        SetMessageBoxPresenter(&NestingBoxes::Present);
    }
    ~NestingBoxes() { SetMessageBoxPresenter(nullptr); }
};

// The home window as it treats an off-screen geometry request: the server shows the box.
class GeometryHome : public QObject, public MessageTarget {
public:
    qintptr OnAppMessage(const AppMessageEvent &e) override {
        if (server && e.wParam() == 25)
            server->OnPublish(15, e.text());
        return 0;
    }
    TDdeServerWnd *server = nullptr;
};

struct FloodCase {
    const char *topic, *line;
};

// A stream of box requests opens one box at a time; the lines met while it is shown are answered
// with an error, so nothing piles up.
TEST(RequestServer, BoxRequestsNeverNest) {
    const FloodCase cases[] = {{"PMR_ASSY", "POKE FACTNO hello"}, {"PMR_MAINSIZE", "EXECUTE 99999,0,10,10"}};
    for (const FloodCase &c : cases) {
        SCOPED_TRACE(c.line);
        QTemporaryDir tmp;
        GeometryHome home;
        RequestHost host;
        TDdeServerWnd server(&home);
        home.server = &server;
        ASSERT_TRUE(server.Start(tmp.path(), "PELMORA"));
        NestingBoxes boxes;
        Client peer(server.SocketPath());
        ASSERT_EQ(peer.Ask(QStringLiteral("CONNECT ") + c.topic), "OK");
        constexpr int lines = 200;
        QByteArray flood;
        for (int i = 0; i < lines; ++i)
            flood += QByteArray(c.line) + '\n';
        peer.socket.write(flood);
        int busy = 0, taken = 0;
        for (int i = 0; i < lines; ++i) {
            const QString answer = peer.Next();
            if (answer == QLatin1String("ERR busy: a message is shown"))
                ++busy;
            else if (answer == QLatin1String("ACK"))
                ++taken;
            else
                ADD_FAILURE() << answer.toStdString();
        }
        Client::Wait([] { return NestingBoxes::depth == 0; });
        EXPECT_EQ(NestingBoxes::deepest, 1);
        EXPECT_GE(NestingBoxes::shown, 1);
        EXPECT_LE(NestingBoxes::shown, 3);
        EXPECT_EQ(busy + taken, lines);
        EXPECT_GT(busy, 0);
    }
}

// Silent connections are closed after the idle limit, and a full server closes the longest-silent
// one to let a new client in.
TEST_F(RequestServerTest, SilentConnectionsMakeRoom) {
    server->idleLimitMs = 400;
    server->idleRoomMs = 100;
    Client silent(server->SocketPath());
    Client talker(server->SocketPath());
    for (int i = 0; i < 4; ++i) {
        QThread::msleep(150);
        ASSERT_EQ(talker.Ask("TOPICS").left(6), "TOPICS");
    }
    EXPECT_EQ(silent.Next(), "ERR idle: closed");
    EXPECT_EQ(silent.Next(), "<closed>");
    EXPECT_EQ(talker.socket.state(), QLocalSocket::ConnectedState);

    server->idleLimitMs = 60000;
    ASSERT_EQ(talker.Ask("TOPICS").left(6), "TOPICS"); // its clock restarts with the new limit
    std::vector<std::unique_ptr<Client>> crowd;
    for (int i = 0; i < DdeMaxConnections - 1; ++i)
        crowd.push_back(std::make_unique<Client>(server->SocketPath()));
    QDeadlineTimer settle(300); // every connection is taken and has been silent a while
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(talker.Ask("TOPICS").left(6), "TOPICS");
    Client newcomer(server->SocketPath());
    EXPECT_EQ(newcomer.Ask("TOPICS").left(6), "TOPICS");
    EXPECT_EQ(talker.socket.state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(crowd.front()->Next(), "ERR idle: closed to make room");
}

TEST(RequestServer, ExecuteTexts) {
    struct Case {
        int topic;
        QString data, expected;
    } const cases[] = {
        {1, "  a,b,c,d,e  ", "a\tb\tc\td,e"},
        {6, "no commas", "no commas"},
        {9, "ignored", ""},
        {1, QString(200, 'z') + ",", QString(127, 'z')},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DdeExecuteText(c.topic, c.data), c.expected) << c.data.toStdString();
    EXPECT_EQ(DdeTopicNumber("pmr_viewsize"), 17);
    EXPECT_EQ(DdeTopicNumber("PMR"), 0);
    EXPECT_FALSE(DdePeerAllowed(std::nullopt));
    EXPECT_TRUE(DdePeerAllowed(::getuid()));
    EXPECT_EQ(DdeUnescape(DdeEscape("a\\b\tc\nd")), "a\\b\tc\nd");
}

class ClientCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ProgramFolder = tmp.path();
        IniFileName = "PELMORA.INI";
    }
    void WriteIni(const QByteArray &text) {
        QFile f(tmp.filePath("PELMORA.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir tmp;
};

TEST_F(ClientCommandTest, CommandsFromTheSettings) {
    WriteIni("[Part Server]\nServer=ERP\nTopic=PARTS\nCommand=[Add(%s) 100%% %d]\nAutoCommand=auto %s\n"
             "Timeout=500\n[Requisition Server]\nServer=REQ\nTopic=LIST\nCommand=open %s\n");
    struct Case {
        int kind;
        QString text;
        QString server, topic, command;
        int timeout;
    } const cases[] = {
        // The configured command is a template, not a format: only the first "%s" is replaced.
        {1, "F1\tALIAS\tP-1\t|\tx", "ERP", "PARTS", "[Add(ALIAS,P-1,,) 100%% %d]", 500},
        {1, "F1\tALIAS\tP-1\tIN-7", "ERP", "PARTS", "[Add(ALIAS,P-1,IN-7,) 100%% %d]", 500},
        {4, "F1\tAL\tP\t|", "ERP", "PARTS", "auto AL,P,,", 500},
        {2, "/home/u/list.req", "REQ", "LIST", "open /home/u/list.req", 2000},
        {3, "SRV,TOP", "SRV", "TOP", "", 500},
        {3, "SRV,TOP,cmd %s,extra", "SRV", "TOP", "cmd %s", 500},
    };
    for (const Case &c : cases) {
        const DdeClientCommand cmd = ComposeDdeClientCommand(c.kind, c.text);
        EXPECT_TRUE(cmd.send) << c.kind;
        EXPECT_EQ(cmd.server, c.server) << c.kind;
        EXPECT_EQ(cmd.topic, c.topic) << c.kind;
        EXPECT_EQ(cmd.command, c.command) << c.kind;
        EXPECT_EQ(cmd.timeout, c.timeout) << c.kind;
    }
}

TEST_F(ClientCommandTest, NoServerConfiguredSendsNothing) {
    WriteIni("[Part Server]\nTopic=PARTS\n");
    MessageBoxRecorder boxes;
    EXPECT_FALSE(ComposeDdeClientCommand(1, "a\tb\tc\td").send);
    SendDdeClientCommand(1, "a\tb\tc\td");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The client reaches a server by name in the socket folder; a name that is a path is refused.
TEST_F(ClientCommandTest, ExecuteReachesAServer) {
    HomeRecorder home;
    RequestHost host;
    TDdeServerWnd server(&home);
    ASSERT_TRUE(server.Start(tmp.path(), "ERP"));
    DdeClientCommand cmd{true, "ERP", "PMR_INTER", "IN-1,X", "", 2000};
    std::atomic<int> result = -1;
    // The client blocks, so it runs on its own thread while the server's loop turns.
    std::thread peer([&] { result = SendDdeExecute(cmd, tmp.path()); });
    Client::Wait([&] { return !home.received.isEmpty() && result >= 0; });
    peer.join();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(home.received.size(), 1);
    EXPECT_EQ(home.received[0], qMakePair(quintptr(15), QString("IN-1\tX")));

    cmd.server = "../ERP";
    EXPECT_EQ(SendDdeExecute(cmd, tmp.path()), 49034);
    cmd.server = "NOBODY";
    EXPECT_EQ(SendDdeExecute(cmd, tmp.path()), 49036);
}

} // namespace

namespace {

// The command-line peer talks to the server like any outside program would.
TEST_F(RequestServerTest, CommandLinePeer) {
    QProcess peer;
    peer.start(PELMORA_BINARY_DIR "/tests/shell/request_peer",
               {server->SocketPath(), "CONNECT PMR_REQ", "ADVISE REQFILE", "WAIT", "EXECUTE /tmp/a.req"});
    ASSERT_TRUE(peer.waitForStarted(5000));
    Client::Wait([&] { return server->AdviseFlag(15); });
    server->OnPublish(2, "/tmp/list.req");
    Client::Wait([&] { return peer.state() == QProcess::NotRunning; });
    EXPECT_EQ(peer.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(peer.readAllStandardOutput()), "OK\nOK\nADVISE REQFILE /tmp/list.req\nACK\n");
    Client::Wait([&] { return !home.received.isEmpty(); });
    ASSERT_EQ(home.received.size(), 1);
    EXPECT_EQ(home.received[0], qMakePair(quintptr(12), QString("/tmp/a.req")));
}

} // namespace
