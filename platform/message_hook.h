// The per-receiver helper behind messages.h and timers.h.
#pragma once

#include <QHash>
#include <QObject>

class MessageTarget;

// A child of the receiving object: filters its message events and owns its window timers.
class MessageHook : public QObject {
    Q_OBJECT
public:
    // The hook of `target`, made on first use; null when `target` is not a MessageTarget.
    static MessageHook *of(QObject *target);

    bool startWindowTimer(quintptr id, int ms);
    bool killWindowTimer(quintptr id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    MessageHook(QObject *target, MessageTarget *receiver);

    MessageTarget *m_receiver;
    QHash<quintptr, int> m_timers; // window timer id -> Qt timer id
};
