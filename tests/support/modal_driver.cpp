#include "tests/support/modal_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace support {

namespace {

// Looks for the dialog every few milliseconds until it shows or the time is up.
void Poll(std::shared_ptr<QElapsedTimer> clock, QPointer<QWidget> before,
          std::function<void(QWidget *)> action, int timeoutMs) {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != before) {
        action(modal);
        return;
    }
    if (clock->elapsed() > timeoutMs) {
        ADD_FAILURE() << "no modal dialog showed within " << timeoutMs << " ms";
        return;
    }
    QTimer::singleShot(5, [=] { Poll(clock, before, action, timeoutMs); });
}

} // namespace

void WhenModal(std::function<void(QWidget *)> action, int timeoutMs) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QTimer::singleShot(0, [=] { Poll(clock, before, action, timeoutMs); });
}

} // namespace support
