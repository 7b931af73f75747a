// What a client of a started program's request server does: wait for the server, read its replies.
#pragma once

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QString>
#include <QThread>

#include <algorithm>

namespace requestclient {

// Connects `peer` to the server at `path`, trying until it listens or `ms` have passed.
inline bool ConnectWhenUp(QLocalSocket &peer, const QString &path, int ms) {
    QDeadlineTimer ready(ms);
    while (!ready.hasExpired() && peer.state() != QLocalSocket::ConnectedState) {
        peer.connectToServer(path);
        if (!peer.waitForConnected(200))
            QThread::msleep(200);
    }
    return peer.state() == QLocalSocket::ConnectedState;
}

// The next reply line, trimmed; "<none>" when none came within `ms`.
inline QString NextReply(QLocalSocket &peer, int ms) {
    QDeadlineTimer deadline(ms);
    while (!peer.canReadLine() && !deadline.hasExpired())
        peer.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    return peer.canReadLine() ? QString::fromUtf8(peer.readLine()).trimmed() : QStringLiteral("<none>");
}

} // namespace requestclient
