#pragma once

#include "platform/running_work.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// Modeless progress window (dialog 134) for long loops. The caller owns it: it creates it, calls
// Create, then SetTotal and, per item, Tick and CheckCancel, and deletes it when it is done with it;
// every step drains the event queue so that Cancel and the rest of the desktop stay alive. No button
// ends the window under the loop that drives it: Cancel only raises a flag that CheckCancel asks about,
// and OK, disabled while the work runs, is enabled by SetComplete and only closes the window. From
// Create to SetComplete the window is running work (RunningWork): a close of the program waits for it,
// and CheckCancel stops the loop without asking when such a close is waiting.
class TProgressDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 134;
    static constexpr int kBarId = 1003;
    static constexpr int kPercentId = 1004;
    static constexpr int kStatusId = 1005;
    static constexpr int kCounterId = 1006;
    static constexpr int kAddingLabelId = 1586;
    static constexpr int kOkId = 1015;
    static constexpr int kCancelId = 1083;
    static constexpr int kDefaultCaption = 45126;

    explicit TProgressDlg(int captionId = 0);
    ~TProgressDlg() override;

    // Shows the window; its owner (the parent's top-level window) takes no input while it lives.
    bool Create(QWidget *parent);

    void SetRange(int low, int high);
    void SetStep(int step);
    void SetPos(int pos);
    void StepIt();

    // Prepares for n items: at most 1000 steps, one step every k items.
    void SetTotal(int n);
    void Tick();
    // True when the user pressed Cancel since the last poll and confirmed it, or the window went (with
    // its owner) while the events ran. SetPos, StepIt, Tick and CheckCancel handle events last: after
    // them the caller asks whether the window is still there before touching it again.
    bool CheckCancel();
    // The work is done: "100%", OK enabled, Cancel hidden.
    void SetComplete();

    void SetStatusText(const QString &text);
    void SetCounterText(const QString &text);

    int ItemsPerStep() const { return m_itemsPerStep; }
    bool Cancelled() const { return m_cancelled; }
    // OK closed the window (the object stays until its owner deletes it).
    bool Closed() const { return m_closed; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // False when this window was deleted while the events ran.
    bool PumpMessages();
    void ShowPercent(int value);
    void EndWaitCursor();
    void OnOk();

    int m_captionId;
    int m_low = 0;
    int m_high = 100;
    int m_step = 10;
    int m_pos = 0;
    bool m_cancelPressed = false;
    bool m_cancelled = false;
    bool m_closed = false;
    bool m_waitCursor = false;
    int m_itemsPerStep = 1;
    int m_steps = 0;
    int m_itemCounter = 1;
    QPointer<QWidget> m_owner;
    std::optional<RunningWork> m_work;

    QProgressBar *m_bar = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
