/*
 * Serves other programs of the same user over a local socket with a protocol of one text line per
 * request. Start opens the socket or waits to take it over, OnNewConnection admits clients, and
 * OnReadyRead cuts their bytes into lines for HandleLine. A client must CONNECT to a topic before
 * it may execute, poke, request or advise, and one topic belongs to one connection at a time. In
 * the other direction OnPublish stores what the program publishes, and PostAdvise pushes it to the
 * client that holds the topic and asked for the item. Drop and Shutdown release the shared
 * conversation table.
 */
#include "shell/dde_server.h"

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "util/load_text.h"
#include "util/text_helpers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

PELMORA_SERVICE_DEFINE(RequestServerHost)

bool DdeServerRunning = false;

namespace {

// A topic's number is its place here plus one, so 0 can mean no topic. The numbers are written out
// in the switches below and in the constants TopicScreen and TopicMainSize, so a new name belongs
// at the end.
const char *const Topics[DdeTopicCount] = {
    "PMR_ASSY",    "PMR_PART",     "PMR_REQ",      "PMR_LOGON",    "PMR_ASSYALIAS", "PMR_INTER",
    "PMR_DISPLAY", "PMR_DISPLINE", "PMR_FOCUS",    "PMR_SCREEN",   "PMR_JUMPTO",    "PMR_ADDLINK",
    "PMR_CMMS",    "PMR_INFOPART", "PMR_INFOASSY", "PMR_MAINSIZE", "PMR_VIEWSIZE"};
// Items count from 0, and ALLDATA must stay first: Value takes item 0 as all fields joined and
// item n as field n - 1.
const char *const Items[DdeItemCount] = {
    "ALLDATA",      "FACTNO", "FACTALIAS", "PARTNO",  "INTERNO",  "FACTNOPARENT", "FACTALIASPARENT",
    "PARTNOPARENT", "ITEMNO", "POSNO",     "REQFILE", "USERCODE", "VIEWWINDOW"};
// Each width counts one place more than the text may fill, as Cut keeps width - 1 characters: a
// width of 5 leaves 4.
constexpr int AssyWidths[4] = {5, 16, 48, 48};
constexpr int PartWidths[9] = {5, 16, 48, 48, 5, 16, 48, 6, 2};
constexpr int ReqFileWidth = 120;
constexpr int UserCodeWidth = 16;
constexpr int TopicScreen = 10;
constexpr int TopicMainSize = 16;

const QString ServerCaption = QStringLiteral("Pelmora Request Server");

QString Cut(const QString &text, int width) {
    return text.left(width - 1);
}

} // namespace

int DdeTopicNumber(const QString &topic) {
    for (int i = 0; i < DdeTopicCount; ++i)
        if (topic.compare(QLatin1String(Topics[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

QString DdeTopicName(int number) {
    return number >= 1 && number <= DdeTopicCount ? QString::fromLatin1(Topics[number - 1]) : QString();
}

int DdeItemNumber(const QString &item) {
    for (int i = 0; i < DdeItemCount; ++i)
        if (item.compare(QLatin1String(Items[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Also the range check for items: DdeItemNumber returns -1 for an unknown name, and no topic
// accepts that.
bool DdeServedPair(int topic, int item) {
    switch (topic) {
    case 1:
        return item >= 0 && item <= 4;
    case 2:
        return item >= 0 && item <= 9;
    case 3:
        return item == 10;
    case 4:
        return item == 11;
    case TopicScreen:
        return item == 12;
    default:
        return false;
    }
}

// Packs the served pairs into one flag array: topic 1 takes 0 to 4, topic 2 takes 5 to 14, then 15
// and 16. The item is not checked, so topic 1 with item 5 would yield 5, the flag of topic 2's
// item 0. Callers therefore test DdeServedPair as well.
int TDdeServerWnd::AdviseFlagOf(int topic, int item) {
    switch (topic) {
    case 1:
        return item;
    case 2:
        return 5 + item;
    case 3:
        return 15;
    case 4:
        return 16;
    default:
        return -1;
    }
}

namespace {

// A folder of this user's alone: another user may neither own it nor enter it, and a link standing for
// it is not followed.
bool PrivateFolder(const QByteArray &path) {
    struct stat st = {};
    // The mask 077 covers every group and other bit: mode 0700 passes, 0750 does not.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

QString DdeSocketFolder() {
    // The runtime folder only when it is this user's alone: in a shared one another user's socket may
    // stand in for the program's.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && PrivateFolder(QFile::encodeName(runtime)))
        return runtime;
    // A private folder of our own; refuse one that another user owns or others may enter.
    const QString folder = QStringLiteral("/tmp/pelmora-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    // An existing folder is no failure yet. PrivateFolder decides below whether it can be used,
    // whoever made it.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return PrivateFolder(path) ? folder : QString();
}

// An unknown peer counts as a stranger: an empty optional gives false.
bool DdePeerAllowed(std::optional<uid_t> peerUid) {
    return peerUid && *peerUid == ::getuid();
}

// Cuts to 127 characters before trimming, then turns the first three commas into tabs.
// "1,P100,X,a,b" becomes four fields, "1", "P100", "X" and "a,b", so later commas stay part of the
// last one. Topic 9 carries no text.
QString DdeExecuteText(int topic, const QString &data) {
    if (topic == 9)
        return {};
    QString text = data.left(127);
    TrimBoth(text);
    qsizetype from = 0;
    for (int n = 0; n < 3; ++n) {
        const qsizetype at = text.indexOf(QLatin1Char(','), from);
        if (at < 0)
            break;
        text[at] = QLatin1Char('\t');
        from = at + 1;
    }
    return text;
}

// A line feed ends a protocol line and a tab separates fields, so neither may travel raw. The
// backslash is doubled so that DdeUnescape can tell a real one from an escape.
QString DdeEscape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString DdeUnescape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // Steps over both characters at once, so a doubled backslash followed by "t" becomes a
        // backslash and a "t", not a tab. Any other escaped character stands for itself, which is
        // also how the doubled backslash is undone.
        const QChar n = text[++i];
        out += n == QLatin1Char('t')   ? QLatin1Char('\t')
               : n == QLatin1Char('n') ? QLatin1Char('\n')
               : n == QLatin1Char('r') ? QLatin1Char('\r')
                                       : n;
    }
    return out;
}

// The user id comes from the kernel's record of the connection, not from anything the peer sends.
// A failed or short answer gives no value, which DdePeerAllowed refuses.
std::optional<uid_t> DdeSocketPeerUid(qintptr socket) {
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

std::optional<uid_t> ShellRequestServerHost::PeerUid(qintptr socket) {
    return DdeSocketPeerUid(socket);
}

// Null outside drawing view mode; OnPublish then stores the rectangle in the profile instead of
// moving a window.
QWidget *ShellRequestServerHost::ViewerFrame() {
    return DrawingViewMode ? ViewerView.data() : nullptr;
}

TDdeServerWnd::TDdeServerWnd(QObject *home, QObject *parent) : QObject(parent), m_home(home) {
    setObjectName(QStringLiteral("PelDDEServer"));
}

TDdeServerWnd::~TDdeServerWnd() {
    Shutdown();
}

// Returns false only when there is no folder for the socket. If the name is taken or cannot be
// listened on, it still returns true, and Listening() stays false until the timer succeeds.
bool TDdeServerWnd::Start(const QString &folder, const QString &name) {
    const QString dir = folder.isEmpty() ? DdeSocketFolder() : folder;
    auto fail = [&](const QString &text) {
        ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, ServerCaption);
        ShowMessageBox(LoadText(49013), MB_OK | MB_ICONEXCLAMATION, AppTitle);
        DdeServerRunning = false;
        return false;
    };
    if (dir.isEmpty())
        return fail(LoadText(49033).replace(QLatin1String("%5d"), QStringLiteral("%1").arg(0, 5)));
    m_path = dir + QLatin1Char('/') + name;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(DdeMaxConnections);
    connect(m_server, &QLocalServer::newConnection, this, &TDdeServerWnd::OnNewConnection);
    // Set before listening is tried, so it is also true while this instance waits to take over.
    // Shutdown clears it.
    DdeServerRunning = true;
    bool taken = false;
    if (!TryListen(&taken)) {
        // Another instance serves the name, or the socket cannot be made now: this one says which, then
        // waits and takes the name over once it can.
        ShowMessageBox(taken ? QStringLiteral("Another Pelmora already serves the requests of other programs "
                                              "(%1). This one takes them over when that one ends.")
                                   .arg(QDir::toNativeSeparators(m_path))
                             : QStringLiteral("The requests of other programs cannot be served on %1: %2. "
                                              "Pelmora tries again every few seconds.")
                                   .arg(QDir::toNativeSeparators(m_path), m_server->errorString()),
                       MB_OK | MB_ICONEXCLAMATION, ServerCaption);
        m_takeover = new QTimer(this);
        connect(m_takeover, &QTimer::timeout, this, [this] {
            if (TryListen()) {
                m_takeover->stop();
            }
        });
        // Each tick repeats the whole probe in TryListen, and the first success stops the timer.
        m_takeover->start(takeoverIntervalMs);
    }
    return true;
}

bool TDdeServerWnd::Listening() const {
    return m_server && m_server->isListening();
}

bool TDdeServerWnd::TryListen(bool *taken) {
    if (!m_server)
        return false;
    // A socket left by a program that ended is removed; a live one of this user means another instance
    // serves. Another user's socket is no instance of ours: it goes too (the folder is this user's).
    QLocalSocket probe;
    // The probe must come before removeServer, which would otherwise take the socket file away
    // from a running instance. It waits up to 200 ms for the connection.
    probe.connectToServer(m_path);
    const bool live = probe.waitForConnected(200) &&
                      DdePeerAllowed(Service<RequestServerHost>::Get().PeerUid(probe.socketDescriptor()));
    probe.abort();
    if (taken)
        *taken = live;
    if (live)
        return false;
    // A leftover socket file would make listen fail with the address in use.
    QLocalServer::removeServer(m_path);
    return m_server->listen(m_path);
}

// Can be called more than once: the server pointer is null after the first pass, and the rest only
// resets flags. The destructor relies on this.
void TDdeServerWnd::Shutdown() {
    if (m_takeover)
        m_takeover->stop();
    // Emptied before the sockets are aborted, because abort can run Drop through the disconnected
    // signal, and Drop must then find no conversation to release.
    for (QLocalSocket *&s : m_conv)
        s = nullptr;
    if (m_server) {
        // Qt makes accepted sockets children of the server, so this reaches every connection,
        // including those without a topic.
        for (QLocalSocket *s : m_server->findChildren<QLocalSocket *>())
            s->abort();
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    DdeServerRunning = false;
    ViewerTakesRequests = false;
}

// Marks the connection as active in two ways: the time stamp is what MakeRoom compares, and
// starting the running timer again puts off the idle close.
void TDdeServerWnd::Touch(QLocalSocket *socket) {
    socket->setProperty("lastLine", QDateTime::currentMSecsSinceEpoch());
    if (auto *idle = socket->findChild<QTimer *>(QStringLiteral("idle")))
        idle->start(idleLimitMs);
}

void TDdeServerWnd::MakeRoom() {
    QLocalSocket *oldest = nullptr;
    qint64 oldestAt = 0;
    for (QLocalSocket *s : m_server->findChildren<QLocalSocket *>()) {
        // A connection still being admitted has no "lastLine" yet, so the newcomer cannot be
        // chosen to make room for itself.
        if (s->state() != QLocalSocket::ConnectedState || !s->property("lastLine").isValid())
            continue;
        const qint64 at = s->property("lastLine").toLongLong();
        if (!oldest || at < oldestAt) {
            oldest = s;
            oldestAt = at;
        }
    }
    // Only the longest silent connection is considered, and only once it has been silent for
    // idleRoomMs. Otherwise nobody is closed and the newcomer is turned away.
    if (oldest && QDateTime::currentMSecsSinceEpoch() - oldestAt >= idleRoomMs) {
        oldest->write("ERR idle: closed to make room\n");
        oldest->flush();
        // abort takes the socket out of the connected state at once, so the caller's next count is
        // already one lower.
        oldest->abort();
    }
}

void TDdeServerWnd::OnNewConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        const bool allowed =
            DdePeerAllowed(Service<RequestServerHost>::Get().PeerUid(socket->socketDescriptor()));
        // Connections closed but not yet gone do not count.
        auto live = [this] {
            qsizetype n = 0;
            for (QLocalSocket *s : m_server->findChildren<QLocalSocket *>())
                n += s->state() == QLocalSocket::ConnectedState;
            return n;
        };
        // The count includes the newcomer, hence "greater than". It is taken again below, because
        // MakeRoom may have closed nobody.
        if (allowed && live() > DdeMaxConnections)
            MakeRoom();
        if (!allowed || live() > DdeMaxConnections) {
            // Drop is not connected to a refused socket, so its deletion has to be arranged here.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // A peer of this user over the limit learns why; anybody else learns nothing.
            socket->write(allowed ? "ERR busy: too many connections\n" : "ERR refused\n");
            socket->flush();
            socket->disconnectFromServer();
            continue;
        }
        socket->setProperty("topic", 0);
        socket->setProperty("count", 0);
        // Must stay above DdeMaxLine, or OnReadyRead could never see enough bytes to report an
        // overlong line. Beyond this size Qt stops reading ahead for the client.
        socket->setReadBufferSize(DdeMaxLine * 4);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket); });
        // Owned by the socket, so it goes away with it and cannot fire for a deleted connection.
        auto *idle = new QTimer(socket);
        idle->setObjectName(QStringLiteral("idle"));
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->write("ERR idle: closed\n");
            socket->flush();
            socket->disconnectFromServer();
        });
        // Starts the idle clock, so a client that connects and sends nothing is closed too.
        Touch(socket);
    }
}

void TDdeServerWnd::OnReadyRead(QLocalSocket *socket) {
    // The state is tested before every line, so lines still in the buffer after a DISCONNECT or an
    // error are not carried out.
    while (socket->state() == QLocalSocket::ConnectedState) {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > DdeMaxLine) {
                socket->write("ERR line too long\n");
                socket->disconnectFromServer();
            }
            return;
        }
        const QByteArray raw = socket->readLine(DdeMaxLine + 2);
        // readLine stops at its size limit, so a line longer than that comes back without its line
        // feed.
        if (!raw.endsWith('\n')) {
            socket->write("ERR line too long\n");
            socket->disconnectFromServer();
            return;
        }
        // Counts lines of every kind over the whole life of the connection and is not reset by
        // time or by a CONNECT.
        const int count = socket->property("count").toInt() + 1;
        socket->setProperty("count", count);
        if (count > DdeMaxRequests) {
            socket->write("ERR too many requests\n");
            socket->disconnectFromServer();
            return;
        }
        Touch(socket);
        QString line = QString::fromUtf8(raw).chopped(1);
        // Clients may end their lines with CR LF as well as LF.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        HandleLine(socket, line);
    }
}

void TDdeServerWnd::HandleLine(QLocalSocket *socket, const QString &line) {
    // Only the first space splits the line, and the verb is matched without regard to case:
    // "connect PMR_PART" gives CONNECT and "PMR_PART".
    const qsizetype sp = line.indexOf(QLatin1Char(' '));
    const QString verb = (sp < 0 ? line : line.left(sp)).toUpper();
    const QString arg = sp < 0 ? QString() : line.mid(sp + 1);
    const int topic = socket->property("topic").toInt();
    auto reply = [socket](const QString &text) { socket->write((text + QLatin1Char('\n')).toUtf8()); };

    if (verb == QLatin1String("TOPICS")) {
        // Wildcard connect: the pairs that a client may look for.
        const int n = DdeTopicNumber(arg);
        if (arg.isEmpty())
            reply(QStringLiteral("TOPICS PMR_ASSY PMR_PART PMR_REQ"));
        else if (n)
            reply(QStringLiteral("TOPICS ") + DdeTopicName(n));
        else
            reply(QStringLiteral("TOPICS"));
        return;
    }
    // Two rules meet here: a connection holds one topic for its whole life, and a topic has one
    // holder. A client that wants a second topic opens another connection.
    if (verb == QLatin1String("CONNECT")) {
        const int n = DdeTopicNumber(arg);
        if (topic != 0)
            reply(QStringLiteral("ERR already connected"));
        else if (!n)
            reply(QStringLiteral("ERR unknown topic"));
        else if (m_conv[size_t(n)])
            reply(QStringLiteral("ERR busy"));
        else {
            m_conv[size_t(n)] = socket;
            socket->setProperty("topic", n);
            reply(QStringLiteral("OK"));
        }
        return;
    }
    if (verb == QLatin1String("DISCONNECT")) {
        reply(QStringLiteral("OK"));
        // The topic is not released here but in Drop, once the socket reports that it has closed.
        socket->disconnectFromServer();
        return;
    }
    // TOPICS, CONNECT and DISCONNECT are answered above without a topic; everything below needs
    // one.
    if (!topic) {
        reply(QStringLiteral("ERR not connected"));
        return;
    }
    if (verb == QLatin1String("EXECUTE")) {
        // A request taken inside a modal window's event loop would open its windows inside that window.
        if (QApplication::activeModalWidget()) {
            reply(QStringLiteral("ERR busy: a message is shown"));
            return;
        }
        // One home-geometry request at a time: while one waits for the home window or its box is shown,
        // the next is refused.
        if (topic == TopicMainSize && (m_boxShown[BoxMainSize] || m_mainSizeQueued)) {
            reply(QStringLiteral("ERR busy: a message is shown"));
            return;
        }
        if (m_home)
            PostAppMessage(m_home, UM_DDEPUBLISH, quintptr(topic + 9), 0,
                           DdeExecuteText(topic, DdeUnescape(arg)));
        if (topic == TopicMainSize) {
            // Posted after the request, so it runs once the home window has taken it.
            m_mainSizeQueued = true;
            QMetaObject::invokeMethod(
                this, [this] { m_mainSizeQueued = false; }, Qt::QueuedConnection);
        }
        // Says that the line was taken, not that the home window has carried it out.
        reply(QStringLiteral("ACK"));
        return;
    }
    if (verb == QLatin1String("POKE")) {
        // Shown once the reply is out, so that the client is not kept waiting on the box.
        // One box at a time: a box runs its own event loop, where the next line would open another.
        if (m_boxShown[BoxPoke]) {
            reply(QStringLiteral("ERR busy: a message is shown"));
            return;
        }
        // The first word after the verb is skipped: "POKE X hello there" shows "hello there". The
        // text is unescaped first and then cut to 127 characters.
        const QString text = DdeUnescape(arg.section(QLatin1Char(' '), 1)).left(127);
        m_boxShown[BoxPoke] = true;
        QTimer::singleShot(0, this, [this, text] {
            // The box runs an event loop in which this object may be destroyed, so the flag is
            // cleared only if it still exists.
            const QPointer<TDdeServerWnd> alive(this);
            ShowMessageBox(text, MB_OK | MB_ICONINFORMATION, ServerCaption);
            if (alive)
                m_boxShown[BoxPoke] = false;
        });
        reply(QStringLiteral("ACK"));
        return;
    }
    // The whole argument is the item name here. An unknown one gives -1, which both branches below
    // refuse through DdeServedPair.
    const int item = DdeItemNumber(arg);
    if (verb == QLatin1String("REQUEST")) {
        // The screen topic accepts ADVISE for its one item but has no stored value, so a REQUEST
        // for it gets NODATA.
        if (!DdeServedPair(topic, item) || topic == TopicScreen)
            reply(QStringLiteral("NODATA"));
        else
            reply(QStringLiteral("DATA ") + DdeEscape(Value(topic, item)));
        return;
    }
    if (verb == QLatin1String("ADVISE") || verb == QLatin1String("UNADVISE")) {
        if (!DdeServedPair(topic, item)) {
            reply(QStringLiteral("ERR not served"));
            return;
        }
        const bool start = verb == QLatin1String("ADVISE");
        // A new subscription to the request file or the user code starts empty, so the client does
        // not read a value published before it asked.
        if (start && topic == 3)
            m_reqFile.clear();
        if (start && topic == 4)
            m_userCode.clear();
        const int flag = AdviseFlagOf(topic, item);
        // The screen topic has no flag: its ADVISE is answered with OK and nothing is recorded.
        if (flag >= 0)
            m_advise[size_t(flag)] = start;
        reply(QStringLiteral("OK"));
        return;
    }
    reply(QStringLiteral("ERR unknown command"));
}

void TDdeServerWnd::Drop(QLocalSocket *socket) {
    const int topic = socket->property("topic").toInt();
    // Only the holder of a topic may free it. A client refused as busy still has topic 0 and
    // leaves the other's entry alone.
    if (topic > 0 && m_conv[size_t(topic)] == socket) {
        m_conv[size_t(topic)] = nullptr;
        // The flags belong to the topic, not to the socket. Left set, they would send the next
        // client of this topic values it never asked for.
        for (int item = 0; item < DdeItemCount; ++item)
            if (const int flag = AdviseFlagOf(topic, item); flag >= 0 && DdeServedPair(topic, item))
                m_advise[size_t(flag)] = false;
    }
    socket->setProperty("topic", 0);
    // Runs inside the socket's own signal, so the socket must not be deleted directly.
    socket->deleteLater();
}

// Item 4 of topic 1 is m_assy[3]; item 0 joins all fields with tabs, which DdeEscape then writes
// as "\t" in the reply. The index is not checked, so callers pass only pairs that DdeServedPair
// accepts.
QString TDdeServerWnd::Value(int topic, int item) const {
    auto join = [](const auto &fields) {
        QStringList parts;
        for (const QString &f : fields)
            parts << f;
        return parts.join(QLatin1Char('\t'));
    };
    if (topic == 1)
        return item == 0 ? join(m_assy) : m_assy[size_t(item - 1)];
    if (topic == 2)
        return item == 0 ? join(m_part) : m_part[size_t(item - 1)];
    if (topic == 3)
        return m_reqFile;
    if (topic == 4)
        return m_userCode;
    return {};
}

// Written whenever something is published, so a client may find an ADVISE line ahead of the reply
// it is waiting for.
void TDdeServerWnd::PostAdvise(int topic, int item) {
    QLocalSocket *socket = m_conv[size_t(topic)];
    if (!socket)
        return;
    socket->write((QStringLiteral("ADVISE ") + QLatin1String(Items[item]) + QLatin1Char(' ') +
                   DdeEscape(Value(topic, item)) + QLatin1Char('\n'))
                      .toUtf8());
}

void TDdeServerWnd::OnPublish(unsigned wParam, const QString &text) {
    // Each tab separates two fields, so an empty field keeps its place.
    const QStringList fields = text.split(QLatin1Char('\t'));
    switch (wParam) {
    case 0:
        // Fields missing from the text are emptied rather than left at their old value, and
        // surplus ones are ignored.
        for (size_t i = 0; i < m_assy.size(); ++i)
            m_assy[i] = i < size_t(fields.size()) ? Cut(fields[qsizetype(i)], AssyWidths[i]) : QString();
        break;
    case 1:
        for (size_t i = 0; i < m_part.size(); ++i)
            m_part[i] = i < size_t(fields.size()) ? Cut(fields[qsizetype(i)], PartWidths[i]) : QString();
        // Such a value is kept from clients: both a REQUEST and an ADVISE then show the field as
        // empty.
        if (m_part[3].startsWith(QLatin1Char('|')))
            m_part[3].clear();
        break;
    case 2:
        m_reqFile = Cut(text, ReqFileWidth);
        break;
    case 3:
        m_userCode = Cut(text, UserCodeWidth);
        break;
    case 15:
    case 16: {
        int x = 0, y = 0, w = 0, h = 0;
        // Zero means nothing is done. Results 2 and 3 bring up a message for the main window only;
        // for the viewer any other result applies the rectangle.
        const int r = ParseWindowRect(text, x, y, w, h);
        if (r == 0)
            return;
        if (wParam == 15) {
            if (r == 2 || r == 3) {
                // Requests taken before the box opened are dropped while it is shown.
                if (m_boxShown[BoxMainSize])
                    return;
                m_boxShown[BoxMainSize] = true;
                // As with the poke box, this object may be gone by the time the message is closed.
                const QPointer<TDdeServerWnd> alive(this);
                ShowMessageBox(LoadText(r == 2 ? 49007 : 49008), MB_OK | MB_ICONSTOP, ServerCaption);
                if (alive)
                    m_boxShown[BoxMainSize] = false;
                return;
            }
            if (MainFrameWnd) {
                MainFrameWnd->setGeometry(x, y, w, h);
                MainFrameWnd->show();
            }
            return;
        }
        if (QWidget *frame = Service<RequestServerHost>::Get().ViewerFrame()) {
            frame->setGeometry(x, y, w, h);
            frame->show();
        } else {
            const QString section = QStringLiteral("LAY\\TF");
            // With no viewer open the rectangle goes into the profile instead.
            ProfileWriteInt(section, QStringLiteral("HI"), h);
            ProfileWriteInt(section, QStringLiteral("LF"), x);
            ProfileWriteInt(section, QStringLiteral("TO"), y);
            ProfileWriteInt(section, QStringLiteral("WH"), w);
        }
        return;
    }
    default:
        return;
    }
    // Only values 0 to 3 get this far, as topics 1 to 4; the window cases and unknown values have
    // returned above.
    const int topic = wParam == 0 ? 1 : wParam == 1 ? 2 : wParam == 2 ? 3 : 4;
    // Every subscribed item of the topic is sent, whether or not its value has changed. These four
    // topics have a flag for each served pair, so the index is never negative.
    for (int item = 0; item < DdeItemCount; ++item)
        if (DdeServedPair(topic, item) && m_advise[size_t(AdviseFlagOf(topic, item))])
            PostAdvise(topic, item);
}
