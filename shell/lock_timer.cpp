/*
 * Maps one timer tick, with the lock files found at that moment, to actions for the caller; it
 * keeps no state.
 */
#include "shell/lock_timer.h"

LockTimerActions LockTimerStep(quintptr timerId, bool dataLock, bool programLock) {
    LockTimerActions a;
    if (timerId == 1) {
        a.warnDatabase = dataLock;
        a.warnProgram = programLock;
    } else if (timerId == 2) {
        // A program lock is looked at first and wins over a data lock.
        if (programLock)
            a.closeProgram = true;
        else if (dataLock)
            a.closeViewer = a.closeProgram = true;
        else
            a.restartPoll = true;
    }
    return a;
}
