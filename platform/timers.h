// Window timers with the caller's ids, delivered to MessageTarget::OnWindowTimer.
#pragma once

#include <QtGlobal>

class QObject;

// Starts (or restarts, when `id` already runs on `owner`) a repeating timer of `ms`
// milliseconds. False when `owner` is not a MessageTarget or the timer cannot start.
bool SetWindowTimer(QObject *owner, quintptr id, int ms);

// Stops the timer; false when it was not running.
bool KillWindowTimer(QObject *owner, quintptr id);
