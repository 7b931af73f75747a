#include "util/widgets/closed_box_clicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

// A box that holds the user until it ends: a modal window that is not a popup menu (a menu is expected to
// close on the click that chooses from it).
bool IsModalBox(const QWidget *w) {
    return w && w->isWindow() && w->windowModality() != Qt::NonModal && w->windowType() != Qt::Popup;
}

bool OnButton(const QWidget *w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractButton *>(w))
            return true;
    return false;
}

// The click that closes a box closes it while it is handled, or from an event it posted.
constexpr int kClosingMs = 300;

} // namespace

void ClosedBoxClicks::Install() {
    static QPointer<ClosedBoxClicks> installed;
    if (installed || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    installed = new ClosedBoxClicks(qApp);
    qApp->installEventFilter(installed);
}

bool ClosedBoxClicks::eventFilter(QObject *watched, QEvent *event) {
    // Only the clicks and a window's hiding matter here. Every other event is let pass before its object
    // is touched: an application filter also sees the events of objects still being made or taken down.
    const QEvent::Type type = event->type();
    // A key given after the click (Return, Escape) is what ends the box then, not the click.
    if (type == QEvent::KeyPress) {
        clickedBox_.clear();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::Hide)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (MeantForTheClosedBox(widget, *mouse)) {
            swallowed_ |= mouse->button();
            return true;
        }
        Clicked(widget);
        pressedWindow_ = widget->window();
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (swallowed_.testFlag(mouse->button())) {
            swallowed_ &= ~Qt::MouseButtons(mouse->button());
            return true;
        }
        // The release of the click that closed the box reaches the window that lay under it.
        if (widget->window() != pressedWindow_ && MeantForTheClosedBox(widget, *mouse))
            return true;
        Clicked(widget);
        break;
    }
    case QEvent::Hide:
        if (widget->isWindow())
            Hidden(widget);
        break;
    default:
        break;
    }
    return false;
}

void ClosedBoxClicks::Clicked(QWidget *widget) {
    QWidget *box = widget->window();
    if (!IsModalBox(box))
        return;
    clickedBox_ = box;
    clickedAt_.start();
    onButton_ = OnButton(widget);
    // The user is at another box now: an earlier one's place is free again.
    closedAt_.invalidate();
}

void ClosedBoxClicks::Hidden(QWidget *window) {
    if (window != clickedBox_)
        return;
    clickedBox_.clear();
    if (onButton_ || !clickedAt_.isValid() || clickedAt_.elapsed() > kClosingMs)
        return;
    closedPlace_ = window->frameGeometry();
    closedAt_.start();
}

bool ClosedBoxClicks::MeantForTheClosedBox(QWidget *widget, const QMouseEvent &event) const {
    if (!closedAt_.isValid() || closedAt_.elapsed() > kWindowMs)
        return false;
    // A box that opened since takes its own clicks.
    if (IsModalBox(widget->window()))
        return false;
    return closedPlace_.contains(event.globalPosition().toPoint());
}
