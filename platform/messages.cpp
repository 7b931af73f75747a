/*
 * Delivers numbered messages and window timers to MessageTarget objects through Qt's event system.
 * A receiver's MessageHook, a child object made on first use, turns posted events into
 * OnAppMessage calls and Qt timer events into OnWindowTimer calls. Sending to a MessageTarget
 * bypasses the hook and calls it directly.
 */
#include "platform/messages.h"

#include "platform/message_hook.h"
#include "platform/timers.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>

QEvent::Type AppMessageEvent::eventType() {
    // Registered once, on the first call, so that posted events and the filter compare the same
    // number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

MessageTarget::~MessageTarget() {
    // Gone before the QObject part dies, so that no message or timer reaches a half-destroyed
    // receiver.
    delete m_hook.data();
}

qintptr MessageTarget::OnAppMessage(const AppMessageEvent &) {
    return 0;
}

void MessageTarget::OnWindowTimer(quintptr) {}

MessageHook::MessageHook(QObject *target, MessageTarget *receiver) : QObject(target), m_receiver(receiver) {
    setObjectName(QStringLiteral("pelmora-message-hook"));
    target->installEventFilter(this);
}

MessageHook *MessageHook::of(QObject *target) {
    auto *receiver = dynamic_cast<MessageTarget *>(target);
    if (!receiver)
        return nullptr;
    // The QPointer turns null when the hook is destroyed, so a stale hook is never returned.
    if (auto *hook = qobject_cast<MessageHook *>(receiver->m_hook.data()))
        return hook;
    auto *hook = new MessageHook(target, receiver);
    receiver->m_hook = hook;
    return hook;
}

bool MessageHook::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == AppMessageEvent::eventType()) {
        const auto &message = static_cast<const AppMessageEvent &>(*event);
        message.setResult(m_receiver->OnAppMessage(message));
        // Stops the event here; the receiver's own event() does not see it.
        return true;
    }
    return false;
}

bool MessageHook::startWindowTimer(quintptr id, int ms) {
    // A restarted id must lose its old Qt timer first: insert would overwrite the entry, leaving
    // that timer running with no id to kill it by.
    killWindowTimer(id);
    const int qtId = startTimer(qMax(ms, 0));
    if (qtId == 0)
        return false;
    m_timers.insert(id, qtId);
    return true;
}

bool MessageHook::killWindowTimer(quintptr id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    killTimer(it.value());
    m_timers.erase(it);
    return true;
}

void MessageHook::timerEvent(QTimerEvent *event) {
    for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
        if (it.value() == event->timerId()) {
            m_receiver->OnWindowTimer(it.key());
            // Leaves at once because the handler may have started or killed timers, which changes
            // the hash under the iterator.
            return;
        }
    }
}

void PostAppMessage(QObject *target, unsigned msg, quintptr wParam, qintptr lParam, const QString &text) {
    if (!target)
        return;
    if (target->thread() == QThread::currentThread()) {
        MessageHook::of(target);
    } else {
        // The hook must be made in the receiver's thread; this call is queued ahead of the
        // message, so it is in place when the message arrives.
        QMetaObject::invokeMethod(
            target, [target] { MessageHook::of(target); }, Qt::QueuedConnection);
    }
    // The event queue takes ownership of the event, hence the heap; SendAppMessage can keep its
    // event on the stack.
    QCoreApplication::postEvent(target, new AppMessageEvent(msg, wParam, lParam, text));
}

qintptr SendAppMessage(QObject *target, unsigned msg, quintptr wParam, qintptr lParam, const QString &text) {
    if (!target)
        return 0;
    Q_ASSERT(target->thread() == QThread::currentThread());
    AppMessageEvent event(msg, wParam, lParam, text);
    if (auto *receiver = dynamic_cast<MessageTarget *>(target))
        return receiver->OnAppMessage(event);
    // For a target that is no MessageTarget: the result stays 0 unless a handler of the event sets
    // one.
    QCoreApplication::sendEvent(target, &event);
    return event.result();
}

bool SetWindowTimer(QObject *owner, quintptr id, int ms) {
    MessageHook *hook = owner ? MessageHook::of(owner) : nullptr;
    return hook && hook->startWindowTimer(id, ms);
}

bool KillWindowTimer(QObject *owner, quintptr id) {
    // A null owner casts to null, so it too returns false.
    auto *receiver = dynamic_cast<MessageTarget *>(owner);
    if (!receiver)
        return false;
    MessageHook *hook = MessageHook::of(owner);
    return hook && hook->killWindowTimer(id);
}
