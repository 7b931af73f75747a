#include "data/server_deadline.h"

#include "data/data_log.h"

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// libpq sends a statement and then only waits to read: while no byte came back since the last one sent,
// the statement is waiting on the server. Over TCP, TCP_INFO tells this without touching the connection
// object, which belongs to the main thread. A local (Unix-domain) socket has no such counters: there the
// waiting thread itself tells, asleep in poll() on the socket alone without having woken since.
class DeadlineWatch {
public:
    ~DeadlineWatch() { Stop(); }

    void Watch(PGconn *conn, int timeoutSeconds) {
        Stop();
        const int fd = conn ? PQsocket(conn) : -1;
        if (fd < 0 || timeoutSeconds <= 0)
            return;
        tcp_info info{};
        socklen_t len = sizeof info;
        sockaddr_storage address{};
        socklen_t addressLength = sizeof address;
        m_tcp = ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0;
        if (!m_tcp && (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &addressLength) != 0 ||
                       address.ss_family != AF_UNIX))
            return;
        // A copy of our own: it stays the same socket whatever the main thread closes meanwhile.
        m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        m_cancel = PQgetCancel(conn);
        m_socket = fd;
        m_waiter = pid_t(::syscall(SYS_gettid));
        m_limitMs = qint64(timeoutSeconds) * 1000 + 1000;
        m_asleepSince.invalidate();
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
    }

    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_cancel)
            PQfreeCancel(m_cancel);
        m_cancel = nullptr;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    std::atomic<int> cuts{0};

private:
    // How long the oldest unanswered send has waited, in ms; -1 when nothing waits.
    qint64 WaitingMs() {
        if (!m_tcp)
            return AsleepOnTheSocketMs();
        tcp_info info{};
        socklen_t len = sizeof info;
        if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0)
            return -1;
        if (info.tcpi_state != TCP_ESTABLISHED)
            return -1;
        // Both count milliseconds since: the send is the more recent one while the answer is missing. Within
        // one clock tick they are equal: then the waiting thread's own wait tells.
        if (info.tcpi_last_data_sent > info.tcpi_last_data_recv ||
            (info.tcpi_last_data_sent == info.tcpi_last_data_recv && !WaiterPollsTheSocket()))
            return -1;
        return qint64(info.tcpi_last_data_sent);
    }

    // Whether the thread that opened the connection sleeps in poll() on its socket alone, without a time
    // limit, as libpq waits for an answer (read from /proc: the call and its one pollfd).
    bool WaiterPollsTheSocket() const {
        QFile f(QStringLiteral("/proc/self/task/%1/syscall").arg(m_waiter));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> words = f.readAll().simplified().split(' ');
        if (words.size() < 5)
            return false;
        bool ok = false;
        const long number = words[0].toLong(&ok);
        const quint64 fds = words[1].toULongLong(nullptr, 16), count = words[2].toULongLong(nullptr, 16),
                      limit = words[3].toULongLong(nullptr, 16);
        const bool unlimited =
            (number == SYS_poll && qint32(limit) == -1) || (number == SYS_ppoll && limit == 0);
        if (!ok || !unlimited || count != 1 || fds == 0)
            return false;
        pollfd watched{};
        iovec local{&watched, sizeof watched}, remote{reinterpret_cast<void *>(fds), sizeof watched};
        return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == ssize_t(sizeof watched) &&
               watched.fd == m_socket;
    }

    // How long the waiting thread has slept in poll() on the socket without waking, in ms (to the watch's
    // tick); -1 when it is not waiting there. Every wake-up (an answer, a signal) counts a voluntary
    // context switch when it sleeps again.
    qint64 AsleepOnTheSocketMs() {
        const qint64 switches = WaiterSwitches();
        if (switches < 0 || !WaiterPollsTheSocket()) {
            m_asleepSince.invalidate();
            return -1;
        }
        if (!m_asleepSince.isValid() || switches != m_asleepSwitches) {
            m_asleepSince.start();
            m_asleepSwitches = switches;
            return 0;
        }
        return m_asleepSince.elapsed();
    }

    qint64 WaiterSwitches() const {
        QFile f(QStringLiteral("/proc/self/task/%1/status").arg(m_waiter));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        return -1;
    }

    void Run() {
        bool cancelled = false;
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(200));
            if (m_stop)
                break;
            const qint64 waiting = WaitingMs();
            if (waiting < m_limitMs) {
                cancelled = false;
                continue;
            }
            if (!cancelled) {
                // A live server ends the statement itself; a frozen one hears nothing.
                char error[256];
                if (m_cancel)
                    PQcancel(m_cancel, error, int(sizeof error));
                cancelled = true;
                qCWarning(lcData) << "server statement over its time: cancelled";
                continue;
            }
            if (waiting >= m_limitMs + 1000) {
                // The waiting read returns at once and libpq marks the connection bad.
                ::shutdown(m_fd, SHUT_RDWR);
                ++cuts;
                qCWarning(lcData) << "server statement unanswered: connection dropped";
                break;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = true;
    std::thread m_thread;
    int m_fd = -1;
    bool m_tcp = true;
    QElapsedTimer m_asleepSince; // local sockets: since when the waiting thread sleeps on the socket
    qint64 m_asleepSwitches = -1;
    int m_socket = -1;  // the connection's own descriptor, as the waiting thread polls it
    pid_t m_waiter = 0; // the thread that runs the statements
    PGcancel *m_cancel = nullptr;
    qint64 m_limitMs = 0;
};

DeadlineWatch &Watch() {
    static DeadlineWatch watch;
    return watch;
}

} // namespace

void WatchServerDeadline(PGconn *conn, int timeoutSeconds) {
    Watch().Watch(conn, timeoutSeconds);
}

void StopServerDeadline() {
    Watch().Stop();
}

int ServerDeadlineCuts() {
    return Watch().cuts;
}
