// The walk inside the program's process: step after step, it looks at what a user can reach at that moment
// (the open popup menu, else the modal window, else every window it does not block) and gives the input a
// user would: clicks, double and right clicks, drags and wheel turns at a widget, keys and typed text to the
// window with the focus, a resize or the close box of a window, a request of another program on the socket.
// Input goes into the window system's queue as the platform's own input does, so it lands whenever the
// program next takes input: while it is idle, in a modal window's loop, or in the middle of a long run.
#pragma once

#include "tests/explorer/step.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <random>

class QWidget;

namespace explorer {

// What the walk types into fields and asks for on the socket.
struct Vocabulary {
    QStringList texts;      // typed into fields
    QStringList assemblies; // "FACTNO,NUMBER"
    QStringList parts;      // "FACTNO,NUMBER"
};

class RequestSender;
class Oracles;

// Closes a modal window at the end of a walk, when the program next takes its events: a question is
// answered No, a dialog rejected.
void CloseAtEnd(QWidget *modal);

class Walker : public QObject {
    Q_OBJECT
public:
    struct Setup {
        quint64 seed = 0;
        int maxSteps = 0;    // 0: no limit
        qint64 maxMs = 0;    // 0: no limit
        int logFd = -1;      // each step is written here before it is given
        bool replay = false; // take `steps` as they stand instead of choosing
        std::vector<Step> steps;
        Vocabulary words;
        QString socketPath;         // the program's request server
        Oracles *oracles = nullptr; // checked around every step
    };
    explicit Walker(Setup setup);
    ~Walker() override;

    // Starts the walk; Finished() when its steps are given and the windows it left open are closed.
    void Start();
    int Given() const { return given; }
    int Absent() const { return absent; }
    // The step being given (or last given), for a report of a hang.
    QString Current() const { return current; }

signals:
    void Finished();

private:
    void Take();
    Step Choose();
    // Queues the step's input; false when its target is not there.
    bool Give(const Step &step);
    void Log(const QString &line);
    void Dump();
    void Unwind(int round);

    // The random source.
    int Below(int n);
    double Unit();
    bool Chance(double p) { return Unit() < p; }
    int Delay();

    Setup setup;
    std::mt19937_64 rng;
    QTimer timer;
    qint64 started = 0;
    int given = 0, absent = 0;
    int pendingDelay = 0; // before the step to choose next
    int waited = 0;       // times the next step waited for the last one's input to be taken
    size_t next = 0;
    QString current;
    bool stopping = false;
    std::unique_ptr<RequestSender> sender;
};

} // namespace explorer
