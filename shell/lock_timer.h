// What the lock-file timers do at each tick.
#pragma once

#include <QtGlobal>

struct LockTimerActions {
    bool warnDatabase = false; // warning 41025, poll stopped, grace timer started
    bool warnProgram = false;  // warning 41063, poll stopped, grace timer started
    bool closeViewer = false;  // then the program
    bool closeProgram = false;
    bool restartPoll = false;
    bool operator==(const LockTimerActions &) const = default;
};

// timerId 1 is the poll, 2 the end of the grace period; the flags say which lock files exist now.
LockTimerActions LockTimerStep(quintptr timerId, bool dataLock, bool programLock);
