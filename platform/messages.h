// Private window messages, posted and sent as Qt events.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>

class QObject;

// Numbered from the platform's user-message base (0x400); the numbers are fixed.
constexpr unsigned WM_USER = 0x400;
constexpr unsigned UM_BARNOTIFY = 0x401;
constexpr unsigned UM_STARTUP = 0x402;
constexpr unsigned UM_NAVIGATE = 0x403;
constexpr unsigned UM_SHOWPART = 0x404;
constexpr unsigned UM_GOTOPART = 0x409;
constexpr unsigned UM_ADDTOLIST = 0x40b;
constexpr unsigned UM_ADDSELECTED = 0x40c;
constexpr unsigned UM_RESETSTATE = 0x40f;
constexpr unsigned UM_SYNCITEM = 0x410;
constexpr unsigned UM_DDEPUBLISH = 0x411;
constexpr unsigned UM_DDEREQUEST = 0x413;
constexpr unsigned UM_WRITELIST = 0x414;

// One message; the text is the event's own copy, so the sender's buffer may change or go.
class AppMessageEvent : public QEvent {
public:
    AppMessageEvent(unsigned msg, quintptr wParam, qintptr lParam, const QString &text)
        : QEvent(eventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam), m_text(text) {}

    static QEvent::Type eventType();

    unsigned msg() const { return m_msg; }
    quintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }
    const QString &text() const { return m_text; }

    qintptr result() const { return m_result; }
    void setResult(qintptr result) const { m_result = result; }

private:
    unsigned m_msg;
    quintptr m_wParam;
    qintptr m_lParam;
    QString m_text;
    mutable qintptr m_result = 0;
};

// A receiver of messages and window timers. The class that derives from it must also be a
// QObject (usually a window); nothing needs registering.
class MessageTarget {
public:
    MessageTarget() = default;
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget &) = delete;
    MessageTarget &operator=(const MessageTarget &) = delete;

    virtual qintptr OnAppMessage(const AppMessageEvent &event);
    virtual void OnWindowTimer(quintptr id);

private:
    friend class MessageHook;
    QPointer<QObject> m_hook;
};

// Queues the message for `target`; it is delivered by the event loop, and dropped if the
// target is destroyed first.
void PostAppMessage(QObject *target, unsigned msg, quintptr wParam, qintptr lParam = 0,
                    const QString &text = {});

// Delivers the message at once (same thread) and returns the receiver's result; 0 when the
// target is null or does not handle messages.
qintptr SendAppMessage(QObject *target, unsigned msg, quintptr wParam, qintptr lParam = 0,
                       const QString &text = {});
