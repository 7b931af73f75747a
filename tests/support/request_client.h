// A client of the program's request server, as an ERP or a second program connects: one line sent, the
// answer line read, within five seconds.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace support {

class RequestClient {
public:
    explicit RequestClient(const QString &socketPath) {
        socket.connectToServer(socketPath);
        Wait([&] { return socket.state() == QLocalSocket::ConnectedState; });
    }
    bool Connected() const { return socket.state() == QLocalSocket::ConnectedState; }
    // The answer to a line; "<closed>" when the connection ended first.
    QString Ask(const QString &line) {
        socket.write((line + "\n").toUtf8());
        Wait([&] { return socket.canReadLine() || socket.state() != QLocalSocket::ConnectedState; });
        return socket.canReadLine() ? QString::fromUtf8(socket.readLine()).chopped(1)
                                    : QStringLiteral("<closed>");
    }

private:
    // Sleeps until an event comes (the connection, the answer, its end) instead of asking again and again;
    // a timer wakes it now and then and at the deadline.
    static void Wait(const std::function<bool()> &done) {
        const QDeadlineTimer deadline(5000);
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        while (!done() && !deadline.hasExpired()) {
            wake.start(int(std::min<qint64>(deadline.remainingTime(), 50)));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    QLocalSocket socket;
};

} // namespace support
