// Work that keeps the program's windows alive while it runs: a long loop under a progress window, a walk
// of folders that keeps its window painted. Such work pumps the event queue, and whatever the pump lets
// run (a timer, a signal, a posted message) runs inside the work, under its stack. That must not destroy
// the windows and objects the work stands in: a close of the program (the lock files' ejection, a
// termination signal) asks the work to stop and waits until it has ended.
//
// The queue is pumped only through PumpEvents, which takes the RunningWork the caller holds: a pump
// outside running work cannot be written.
#pragma once

#include <QEventLoop>

#include <functional>

class QObject;

class RunningWork {
public:
    RunningWork();
    ~RunningWork();
    RunningWork(const RunningWork &) = delete;
    RunningWork &operator=(const RunningWork &) = delete;
};

// Lets the queued events run (as QCoreApplication::processEvents) inside running work.
void PumpEvents(const RunningWork &work, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// True while any RunningWork lives.
bool WorkRunning();
// True once a close waits for the running work: the work stops at its next poll.
bool WorkStopAsked();

// Runs `action` now when no work runs. Otherwise asks the work to stop, and runs `action` from the event
// loop once the last work has ended and its callers have returned (not at all when `context` went
// meanwhile).
void AfterRunningWork(QObject *context, std::function<void()> action);
