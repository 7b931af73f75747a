// What the user is told when the program cannot do what was asked: a drawing the catalogue names outside
// its folders is named, a list folder that takes no new file is said to be read-only (not a temporary
// file's engine error), and a long catalogue folder opens whole, not the folder its first 255 characters
// name.
#include "tests/support/journey.h"
#include "tests/support/program_start.h"
#include "tests/support/read_only_folder.h"

#include "drawing/drawing_reader.h"
#include "drawing/drawing_source.h"
#include "shell/command_line.h"
#include "shell/options_record.h"
#include "viewer/draw_view_wnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using journey::Program;

class MessagesJourney : public ::testing::TestWithParam<support::Backend> {};

// The assemblies of one drawing page, with the key of that drawing: FACTNO, ASSY_NO, drawing FACTNO, DRAW_NO.
CatalogueRows AssembliesOfOneDrawing() {
    return Program::Query(QStringLiteral(
        "SELECT a.FACTNO, a.ASSY_NO, d.FACTNO, d.DRAW_NO FROM %SSSEDRAW a JOIN %SDRAWING d ON "
        "d.FACTNO = a.FACTNOCHIL AND d.DRAW_NO = a.DRAW_NO WHERE a.ASSY_NO IN (SELECT s.ASSY_NO "
        "FROM %SSSEDRAW s WHERE s.FACTNO = a.FACTNO GROUP BY s.ASSY_NO HAVING COUNT(*) = 1) "
        "ORDER BY a.FACTNO, a.ASSY_NO"));
}

// The catalogue names a drawing file outside its folders: the viewer says so and names the file.
TEST_P(MessagesJourney, ADrawingOutsideTheCatalogueIsNamed) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const CatalogueRows r = AssembliesOfOneDrawing();
    ASSERT_TRUE(r.ok && !r.rows.empty()) << "no assembly with a drawing";
    const QString assembly = journey::Key(r);
    const QString outside = p.Folder() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString file = outside + QStringLiteral("/OUTSIDE.DXF");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0\nSECTION\n");
    }
    // A link in the catalogue's folder to a file outside (a file of its own kind, read from the folder,
    // not from the row): the name the catalogue gives is inside.
    const QString stored = QStringLiteral("LINKED.DXF");
    const QString link = p.CatalogueFolder() + QLatin1Char('/') + stored;
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(
        Program::Query(QStringLiteral("UPDATE %SDRAWING SET DRAWFILE = ?, ISDIR = 'F', DRAWBLOB = NULL "
                                      "WHERE FACTNO = ? AND DRAW_NO = ?"),
                       {stored, r.rows.front().value(2).toString(), r.rows.front().value(3).toString()})
            .ok);
    ASSERT_TRUE(p.OpenItem(assembly));
    ASSERT_EQ(p.View()->LoadResult, LoadOutside)
        << "the file was not taken as outside: " << stored.toStdString();
    const QString shown = p.View()->LoadErrorText().join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QStringLiteral("outside")) && shown.contains(QDir::toNativeSeparators(link)))
        << shown.toStdString();
}

// The catalogue names a drawing by a folder and file past 319 characters: the drawing in that folder is
// shown, not the one (or none) its first 319 characters would name.
TEST_P(MessagesJourney, ALongDrawingPathOpensWhole) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const CatalogueRows r = AssembliesOfOneDrawing();
    ASSERT_TRUE(r.ok && !r.rows.empty()) << "no assembly with a drawing";
    QString folder = p.CatalogueFolder();
    while (folder.size() < 360)
        folder += QLatin1Char('/') + QString(50, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile f(folder + QStringLiteral("/LONG.DXF"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n100\n0\nENDSEC\n0\nEOF\n");
    }
    ASSERT_TRUE(
        Program::Query(QStringLiteral("UPDATE %SDRAWING SET DRAWFILE = 'LONG.DXF', ISDIR = 'T', LONGDIR = ?, "
                                      "DRAWBLOB = NULL WHERE FACTNO = ? AND DRAW_NO = ?"),
                       {QDir::toNativeSeparators(folder), r.rows.front().value(2).toString(),
                        r.rows.front().value(3).toString()})
            .ok);
    ASSERT_TRUE(p.OpenItem(journey::Key(r)));
    EXPECT_EQ(p.View()->LoadResult, LoadOk) << p.View()->LoadErrorText().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(p.View()->DrawingType, 2);
    EXPECT_EQ(QFileInfo(DrawingFileOnDisk(p.View()->DrawingPath)).canonicalFilePath(),
              QFileInfo(folder + QStringLiteral("/LONG.DXF")).canonicalFilePath());
}

// A shopping list asked for in a list folder that takes no new file: the folder is said to be read-only,
// naming it and the list, not the engine's error on a temporary file.
TEST_P(MessagesJourney, AReadOnlyListFolderIsSaid) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString folder = p.ListFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!support::MakeFolderReadOnly(folder, true))
        GTEST_SKIP() << "the folder cannot be made read-only here";
    const auto restore = qScopeGuard([&] { support::MakeFolderReadOnly(folder, false); });
    p.Request(QStringLiteral("5READONLY"));
    Program::Settle(100);
    const QString boxes = p.Boxes().join(QStringLiteral(" | "));
    EXPECT_TRUE(boxes.contains(QStringLiteral("read-only")) &&
                boxes.contains(QDir::toNativeSeparators(folder)) &&
                boxes.contains(QStringLiteral("READONLY")))
        << boxes.toStdString();
    EXPECT_FALSE(boxes.contains(QStringLiteral(".NEW"))) << "a temporary file named: " << boxes.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, MessagesJourney, support::BothBackends, support::BackendName);

// -D with a folder past 255 characters opens that folder, whole, not the one its first 255 characters name.
TEST(LongFolderJourney, TheCommandLineFolderOpensWhole) {
    SUPPORT_REQUIRE_BACKEND(support::Backend::Sqlite);
    std::string why;
    const QString generated = support::GeneratedCatalogue(support::Backend::Sqlite, &why);
    ASSERT_FALSE(generated.isEmpty()) << why;
    QTemporaryDir dir;
    QString longFolder =
        dir.path() + QLatin1Char('/') + QString(100, 'c') + QLatin1Char('/') + QString(100, 'c');
    while (longFolder.size() < 255)
        longFolder += QLatin1Char('c');
    const QString prefix = longFolder; // 255 characters: an empty folder, no catalogue
    longFolder += QStringLiteral("atalogue");
    ASSERT_TRUE(QDir().mkpath(prefix));
    ASSERT_TRUE(QDir().mkpath(longFolder));
    ASSERT_TRUE(
        QFile::copy(generated + QStringLiteral("/PELMORA.MDB"), longFolder + QStringLiteral("/PELMORA.MDB")));

    const StartupArgs args = ParseArguments({QStringLiteral("-D") + longFolder});
    MessageBoxRecorder boxes;
    QTemporaryDir home;
    support::ProgramStart start(home.path(), ResolveStartFolder(args.startDataFolder, QDir::currentPath()));
    EXPECT_TRUE(support::ProgramStart::CatalogueOpen())
        << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_NE(Options, nullptr);
    EXPECT_EQ(Options->DD, longFolder);
}

// The catalogue server as the program reaches it: a relay on a port of its own to the test server, on a
// thread of its own (the program waits on the server in the test's thread). Stop is the server going away
// for good: the connections end and no new one is taken.
class ServerRelay {
public:
    ServerRelay(const QString &host, int port) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(listener, 8) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        localPort = ntohs(a.sin_port);
        target.sin_family = AF_INET;
        target.sin_port = htons(quint16(port));
        ::inet_pton(AF_INET, host == QLatin1String("localhost") ? "127.0.0.1" : host.toLatin1().constData(),
                    &target.sin_addr);
        relay = std::thread([this] { Run(); });
    }
    ~ServerRelay() { Stop(); }
    int Port() const { return localPort; }
    void Stop() {
        stopping = true;
        if (relay.joinable())
            relay.join();
        if (listener >= 0)
            ::close(listener);
        listener = -1;
    }

private:
    void Run() {
        std::vector<std::pair<int, int>> pairs;
        while (!stopping) {
            std::vector<pollfd> fds{{listener, POLLIN, 0}};
            for (const auto &[a, b] : pairs) {
                fds.push_back({a, POLLIN, 0});
                fds.push_back({b, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            const size_t polled = (fds.size() - 1) / 2; // the pairs the poll saw
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(listener, nullptr, nullptr);
                const int server = ::socket(AF_INET, SOCK_STREAM, 0);
                if (::connect(server, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0) {
                    pairs.emplace_back(client, server);
                } else {
                    ::close(client);
                    ::close(server);
                }
            }
            std::vector<std::pair<int, int>> alive;
            for (size_t i = 0; i < pairs.size(); ++i) {
                if (i >= polled) {
                    alive.push_back(pairs[i]);
                    continue;
                }
                bool ended = false;
                for (int side = 0; side < 2 && !ended; ++side) {
                    const pollfd &f = fds[1 + 2 * i + size_t(side)];
                    if (!(f.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    char buffer[16384];
                    const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
                    const int to = side == 0 ? pairs[i].second : pairs[i].first;
                    ended = n <= 0 || ::send(to, buffer, size_t(n), MSG_NOSIGNAL) != n;
                }
                if (ended) {
                    ::close(pairs[i].first);
                    ::close(pairs[i].second);
                } else {
                    alive.push_back(pairs[i]);
                }
            }
            pairs = std::move(alive);
        }
        for (const auto &[a, b] : pairs) {
            ::close(a);
            ::close(b);
        }
        ::close(listener); // refused from now on
        listener = -1;
    }

    int listener = -1;
    int localPort = 0;
    sockaddr_in target{};
    std::atomic<bool> stopping{false};
    std::thread relay;
};

QString ConnValue(const QString &conninfo, const QString &key) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key)).match(conninfo);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The server goes away and stays away: the jump that meets it says the connection was lost, and every
// later action says the server still cannot be reached and why, instead of doing nothing without a word.
TEST(ServerStaysDownJourney, EachActionSaysWhy) {
    SUPPORT_REQUIRE_BACKEND(support::Backend::Postgres);
    const QString conninfo = support::PgConnInfo();
    ServerRelay relay(ConnValue(conninfo, QStringLiteral("host")),
                      ConnValue(conninfo, QStringLiteral("port")).isEmpty()
                          ? 5432
                          : ConnValue(conninfo, QStringLiteral("port")).toInt());
    ASSERT_GT(relay.Port(), 0);
    Program p(support::Backend::Postgres, [&](const QString &folder, const QString &) -> std::string {
        QFile cnk(folder + QStringLiteral("/PELMORA.CNK"));
        if (!cnk.open(QIODevice::ReadOnly))
            return "no PELMORA.CNK";
        QString text = QString::fromUtf8(cnk.readAll());
        cnk.close();
        text.replace(QRegularExpression(QStringLiteral("(^|\\s)host=\\S+")),
                     QStringLiteral("\\1host=127.0.0.1"));
        text.replace(QRegularExpression(QStringLiteral("(^|\\s)hostaddr=\\S+")), QStringLiteral("\\1"));
        text.replace(QRegularExpression(QStringLiteral("(^|\\s)port=\\S+")),
                     QStringLiteral("\\1port=%1").arg(relay.Port()));
        if (!text.contains(QStringLiteral("port=")))
            text = QStringLiteral("port=%1 ").arg(relay.Port()) + text;
        if (!cnk.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return "cannot write PELMORA.CNK";
        cnk.write(text.toUtf8());
        return {};
    });
    ASSERT_TRUE(p.Ok()) << p.Why();
    const CatalogueRows assemblies = journey::OneDrawingAssemblies();
    ASSERT_GE(assemblies.rows.size(), 5u);
    ASSERT_TRUE(p.OpenItem(journey::Key(assemblies, 0)));
    ASSERT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QStringLiteral(" | ")).toStdString();

    relay.Stop();
    p.OpenItem(journey::Key(assemblies, 1));
    ASSERT_EQ(p.Boxes().size(), 1) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(p.Boxes()[0].startsWith(QStringLiteral("The connection to the catalogue server was lost")));
    // At once (before the next try to connect) and after it: each action says why.
    p.OpenItem(journey::Key(assemblies, 2));
    Program::Settle(2100);
    p.OpenItem(journey::Key(assemblies, 3));
    const QStringList boxes = p.Boxes();
    ASSERT_EQ(boxes.size(), 3) << boxes.join(QStringLiteral(" | ")).toStdString();
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(boxes[i].startsWith(QStringLiteral("The catalogue server still cannot be reached")))
            << boxes[i].toStdString();
        EXPECT_TRUE(boxes[i].contains(QStringLiteral("Reason: "))) << boxes[i].toStdString();
    }
    EXPECT_FALSE(boxes.join(QLatin1Char(' ')).contains(QStringLiteral("password="))) << "the password shown";
}

} // namespace
