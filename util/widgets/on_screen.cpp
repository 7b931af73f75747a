#include "util/widgets/on_screen.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

QMargins FrameOf(const QWidget *w) {
    return w && w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
}

QMargins KnownFrame(const QWidget *window) {
    QMargins frame = FrameOf(window);
    if (!frame.isNull())
        return frame;
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !(frame = FrameOf(other)).isNull())
            return frame;
    return {};
}

} // namespace

void KeepFrameOnScreen(QWidget *window) {
    if (!window || !window->isWindow())
        return;
    const QMargins margins = KnownFrame(window);
    const QRect frame = window->geometry().marginsAdded(margins);
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint at(
        std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
        std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    if (margins.isNull() && !window->testAttribute(Qt::WA_WState_Created)) {
        // No frame known yet: a window whose inside starts at the area's top would have its title bar
        // above it. Moved by its frame's corner, a window not yet made gets its frame put there by the
        // window manager.
        if (at != frame.topLeft() || at.y() == area.top())
            window->move(at);
        return;
    }
    if (at != frame.topLeft())
        window->setGeometry(QRect(at, frame.size()).marginsRemoved(margins));
}
