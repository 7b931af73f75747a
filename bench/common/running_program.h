// The running program on one catalogue folder, as its own start makes it, with its request server on
// a private socket: what the benches that time the user's wait drive.
#pragma once

#include "platform/message_box.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TDrawViewFrame;
class TDrawViewWnd;

namespace support {
class ProgramStart;
}

namespace bench {

class RunningProgram {
public:
    explicit RunningProgram(const QString &catalogueFolder);
    ~RunningProgram();
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    // Whether it started on the catalogue and its request server took the connection.
    bool Ok() const { return ok; }

    // One request line sent; the server's answer line (events run meanwhile, five seconds at most).
    QByteArray Send(const QByteArray &line);
    // One request line sent without waiting for the answer.
    void Post(const QByteArray &line);
    // Reads the answers that came.
    void DropAnswers();
    // Shows an assembly ("FACTNO<tab>NUMBER") by request and runs events until the view shows it;
    // false when it did not within ten seconds.
    bool Show(const QString &key);

    TDrawViewWnd *View() const;
    TDrawViewFrame *Frame() const;
    const MessageBoxRecorder &Boxes() const { return boxes; }

private:
    QTemporaryDir home;
    MessageBoxRecorder boxes;
    std::unique_ptr<support::ProgramStart> start;
    QLocalSocket client;
    bool ok = false;
};

// "EXECUTE FACTNO,NUMBER": the request that shows an assembly ("FACTNO<tab>NUMBER").
QByteArray ShowRequest(const QString &key);

} // namespace bench
