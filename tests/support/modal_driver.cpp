/*
 * Answers modal dialogs from single-shot timers, which keep firing inside the event loop that a
 * dialog's exec() runs. A poll that finds no new dialog arms the next one, until an answer is
 * given or the time is up. Single drivers stop when the generation they captured is out of date;
 * chains stop by a flag in state shared between their timers and the list DisarmModals walks.
 */
#include "tests/support/modal_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace support {

namespace {

// Raised by DisarmModals: a poll armed before it stops.
int armedGeneration = 0;

// Looks for the dialog every few milliseconds until it shows or the time is up.
void Poll(std::shared_ptr<QElapsedTimer> clock, QPointer<QWidget> before,
          std::function<void(QWidget *)> action, int timeoutMs, int generation) {
    if (generation != armedGeneration)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != before) {
        action(modal);
        return;
    }
    if (clock->elapsed() > timeoutMs) {
        ADD_FAILURE() << "no modal dialog showed within " << timeoutMs << " ms";
        return;
    }
    QTimer::singleShot(5, [=] { Poll(clock, before, action, timeoutMs, generation); });
}

} // namespace

void WhenModal(std::function<void(QWidget *)> action, int timeoutMs) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // A QPointer turns null when its widget is destroyed, so a later dialog at the same address
    // still counts as new.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    const int generation = armedGeneration;
    QTimer::singleShot(0, [=] { Poll(clock, before, action, timeoutMs, generation); });
}

namespace {

struct Answering {
    std::vector<std::function<void(QWidget *)>> answers;
    size_t next = 0;
    QList<QPointer<QWidget>> answered; // a dialog gets one answer
    QElapsedTimer clock;
    bool disarmed = false;
};

// The chains armed since the last DisarmModals.
std::vector<std::shared_ptr<Answering>> &Chains() {
    static std::vector<std::shared_ptr<Answering>> chains;
    return chains;
}

// Waits for a modal dialog that has had no answer yet and gives it the next answer.
void PollChain(std::shared_ptr<Answering> state) {
    if (state->disarmed)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && !state->answered.contains(modal)) {
        state->answered.append(modal);
        const std::function<void(QWidget *)> answer = state->answers[state->next++];
        // The next poll is armed before the answer runs: an answer that opens a dialog with exec()
        // returns only once that dialog closes, and this poll must answer it from the nested loop.
        // The clock restarts, so each answer has its own ten seconds.
        if (state->next < state->answers.size()) {
            state->clock.restart();
            QTimer::singleShot(5, [state] { PollChain(state); });
        }
        answer(modal);
        return;
    }
    if (state->clock.elapsed() > 10000) {
        ADD_FAILURE() << "dialog " << state->next + 1 << " of " << state->answers.size() << " did not show";
        state->disarmed = true;
        return;
    }
    QTimer::singleShot(5, [state] { PollChain(state); });
}

} // namespace

void WhenModals(std::vector<std::function<void(QWidget *)>> answers) {
    if (answers.empty())
        return;
    auto state = std::make_shared<Answering>();
    state->answers = std::move(answers);
    if (QWidget *open = QApplication::activeModalWidget())
        state->answered.append(open);
    state->clock.start();
    Chains().push_back(state);
    QTimer::singleShot(0, [state] { PollChain(state); });
}

int DisarmModals() {
    ++armedGeneration;
    int unused = 0;
    for (const auto &state : Chains()) {
        // A chain of three with one answer given adds 2; a chain that timed out is already
        // disarmed and adds nothing.
        if (!state->disarmed)
            unused += int(state->answers.size() - state->next);
        // Pending timers hold the state too, so clearing the list alone would not stop them.
        state->disarmed = true;
    }
    Chains().clear();
    return unused;
}

} // namespace support
