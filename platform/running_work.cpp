/*
 * Counts the live RunningWork objects and holds back actions that must not run under their stack.
 * An action deferred by AfterRunningWork sets the stop flag; the destructor that brings the count
 * to zero clears it and queues the waiting actions.
 */
#include "platform/running_work.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

int running = 0;
bool stopAsked = false;

struct Waiting {
    QPointer<QObject> context;
    std::function<void()> action;
};
std::vector<Waiting> &WaitingActions() {
    static std::vector<Waiting> waiting;
    return waiting;
}

} // namespace

RunningWork::RunningWork() {
    ++running;
}

RunningWork::~RunningWork() {
    // Work may nest: with two alive, the first to end leaves 1, and the actions keep waiting.
    if (--running > 0)
        return;
    stopAsked = false;
    std::vector<Waiting> ready;
    ready.swap(WaitingActions());
    for (Waiting &w : ready) {
        if (!w.context)
            continue;
        // Queued: it runs once the work's callers have returned to the event loop; should other work
        // have started by then, it waits for that too.
        QObject *context = w.context.data();
        // Qt drops the queued call when its context is destroyed first, so the captured raw
        // pointer does not outlive its object.
        QMetaObject::invokeMethod(
            context, [context, action = std::move(w.action)] { AfterRunningWork(context, action); },
            Qt::QueuedConnection);
    }
}

void PumpEvents(const RunningWork &, QEventLoop::ProcessEventsFlags flags) {
    QCoreApplication::processEvents(flags);
}

bool WorkRunning() {
    return running > 0;
}

bool WorkStopAsked() {
    return stopAsked;
}

void AfterRunningWork(QObject *context, std::function<void()> action) {
    if (running == 0) {
        action();
        return;
    }
    stopAsked = true;
    WaitingActions().push_back({context, std::move(action)});
}
