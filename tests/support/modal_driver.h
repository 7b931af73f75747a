// Drives a modal dialog or box that the code under test opens with exec(): the action runs on it once
// it is the active modal widget, from inside its own event loop.
#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace support {

// Arms the driver; the caller then runs the code that opens the dialog. The action runs on the first
// modal widget other than the one active now; the test fails when none shows within `timeoutMs`.
void WhenModal(std::function<void(QWidget *)> action, int timeoutMs = 5000);

// The same, for a dialog of a known class; the test fails when the modal widget is another one.
template <class Dialog> void WhenModalDialog(std::function<void(Dialog *)> action, int timeoutMs = 5000) {
    WhenModal([action](QWidget *w) { action(qobject_cast<Dialog *>(w)); }, timeoutMs);
}

// Answers the modal dialogs that open next, in order: each answer goes to the first modal widget that
// has had no answer yet (a dialog an answer opens gets the next one). The test fails when one does not
// show within ten seconds.
void WhenModals(std::vector<std::function<void(QWidget *)>> answers);

// Stops every armed driver, so that an answer left over answers no later dialog; returns the number of
// answers WhenModals armed that were never given.
int DisarmModals();

} // namespace support
