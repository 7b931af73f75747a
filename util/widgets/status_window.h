#pragma once

#include "platform/running_work.h"
#include <QDialog>

#include <QElapsedTimer>

class QLabel;

// Modeless window of ten text lines (controls 2100 to 2109) saying what the program is doing.
// While it exists the wait cursor shows and, when asked, its parent takes no input.
class StatusWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 807;
    static constexpr int kFirstLineId = 2100;
    static constexpr int kLineCount = 10;

    StatusWindow(QWidget *parent, bool disableParent);
    ~StatusWindow() override;

    // Shows the window; the caller then sets the caption and writes its lines.
    bool Create();
    void SetLine(int index, const QString &text);
    QString Line(int index) const;
    // For a caller whose work runs while the window shows: waits until the window is on the screen, then
    // lets Pump (and SetLine) handle its paint and expose events within that work.
    void PumpWithin(const RunningWork &work);
    // Handles pending events other than the user's input and the sockets' requests, at most every
    // kPumpInterval ms, once PumpWithin was called: a long task calls it so that the window stays drawn.
    void Pump();

protected:
    // Not the user's to close: it goes when the work is done.
    void reject() override {}
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_lines[kLineCount] = {};
    bool m_disableParent = false;
    bool m_created = false;
    QElapsedTimer m_pumped;
    const RunningWork *m_work = nullptr;
    static constexpr int kPumpInterval = 50, kExposeWait = 250;
    static constexpr QEventLoop::ProcessEventsFlags Flags =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
};
