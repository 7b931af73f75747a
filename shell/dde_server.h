// The local request server: service "PELMORA" on a Unix-domain socket of the user's runtime folder.
// Clients hold one conversation per topic, request and advise the published values, and send
// executes that become requests to the home window. The line protocol is described in README.md.
#pragma once

#include "util/services.h"
#include "util/viewer_link.h" // ViewerTakesRequests

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;
class QTimer;
class QWidget;

constexpr int DdeTopicCount = 17;
constexpr int DdeItemCount = 13;
constexpr int DdeMaxLine = 1024;      // longer lines end the conversation
constexpr int DdeMaxRequests = 10000; // per connection
constexpr int DdeMaxConnections = 64;
constexpr int DdeIdleLimitMs = 60000; // a connection silent this long is closed
constexpr int DdeIdleRoomMs = 5000;   // when full, the longest-silent connection past this makes room

extern bool DdeServerRunning;

// Topic number 1..17 of a name (any case); 0 when not a topic.
int DdeTopicNumber(const QString &topic);
QString DdeTopicName(int number);
// Item position 0..12 (any case); -1 when not an item.
int DdeItemNumber(const QString &item);
// Whether the topic serves the item by request and advise.
bool DdeServedPair(int topic, int item);

// The socket's folder: $XDG_RUNTIME_DIR, else a private folder under /tmp made for this user.
// Empty when no safe folder can be had.
QString DdeSocketFolder();
// Only peers running as this process's user may talk.
bool DdePeerAllowed(std::optional<uid_t> peerUid);
// The execute text as the home window receives it: cut to 127 characters, trimmed, the first three
// commas turned into tabs. PMR_FOCUS carries no text.
QString DdeExecuteText(int topic, const QString &data);

// The user id of the process at the other end of a connected socket; empty when unknown.
std::optional<uid_t> DdeSocketPeerUid(qintptr socket);

// What the request server asks of the program. The program installs ShellRequestServerHost; tests
// install one that gives another peer.
class RequestServerHost {
public:
    virtual ~RequestServerHost() = default;
    // The user of a connected peer (DdeSocketPeerUid); only this process's user is served.
    virtual std::optional<uid_t> PeerUid(qintptr socket) = 0;
    // The viewer frame a viewer-geometry publish moves; null while no viewer is open.
    virtual QWidget *ViewerFrame() = 0;
};
PELMORA_SERVICE_DECLARE(RequestServerHost)

class ShellRequestServerHost : public RequestServerHost {
public:
    std::optional<uid_t> PeerUid(qintptr socket) override;
    QWidget *ViewerFrame() override;
};

class TDdeServerWnd : public QObject {
    Q_OBJECT
public:
    // `home` receives the requests as UM_DDEPUBLISH (topic + 9).
    explicit TDdeServerWnd(QObject *home, QObject *parent = nullptr);
    ~TDdeServerWnd() override;

    // Listens on `name` in `folder` (defaults: "PELMORA", DdeSocketFolder()). False, with the
    // messages shown, when the server cannot start.
    bool Start(const QString &folder = {}, const QString &name = QStringLiteral("PELMORA"));
    QString SocketPath() const { return m_path; }
    // Disconnects everyone and removes the socket.
    void Shutdown();

    // A value published by the home window: wParam 0 assembly, 1 part, 2 list file, 3 user code,
    // 15 home geometry, 16 viewer geometry.
    void OnPublish(unsigned wParam, const QString &text);
    // A single item's value in its field width (the text cut to width - 1), or ALLDATA.
    QString Value(int topic, int item) const;
    bool AdviseFlag(int flag) const { return m_advise[size_t(flag)]; }

    bool Listening() const;
    // How often a second instance looks whether the name has become free (tests shorten it).
    int takeoverIntervalMs = 2000;

    // Idle limits (tests shorten them).
    int idleLimitMs = DdeIdleLimitMs;
    int idleRoomMs = DdeIdleRoomMs;

private:
    struct Conversation;
    // Listens on the name when no live instance holds it; `taken` says when one does.
    bool TryListen(bool *taken = nullptr);
    void OnNewConnection();
    void OnReadyRead(QLocalSocket *socket);
    void HandleLine(QLocalSocket *socket, const QString &line);
    void Drop(QLocalSocket *socket);
    // Restarts the socket's idle clock.
    void Touch(QLocalSocket *socket);
    // When the server is full, closes the connection silent longest if past idleRoomMs.
    void MakeRoom();
    void PostAdvise(int topic, int item);
    static int AdviseFlagOf(int topic, int item);

    QObject *m_home;
    QLocalServer *m_server = nullptr;
    QTimer *m_takeover = nullptr;
    QString m_path;
    std::array<QLocalSocket *, DdeTopicCount + 1> m_conv{}; // by topic number
    std::array<bool, 17> m_advise{};
    std::array<QString, 4> m_assy;
    std::array<QString, 9> m_part;
    QString m_reqFile;
    QString m_userCode;
    // A POKE box and an off-screen home-geometry box are each shown at most once at a time.
    enum { BoxPoke, BoxMainSize };
    std::array<bool, 2> m_boxShown{};
    bool m_mainSizeQueued = false;
};

// Escapes a value for one protocol line: "\\" "\t" "\n" "\r".
QString DdeEscape(const QString &text);
QString DdeUnescape(const QString &text);
