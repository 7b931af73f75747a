#include "util/widgets/progress_dlg.h"

#include "platform/message_box.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
constexpr int kAskCancelText = 49148;
constexpr int kMaxSteps = 1000;
// "No" as the default button of the confirmation (the platform's value of that style bit).
constexpr unsigned kSecondButtonDefault = 0x0100;

QPushButton *MakeButton(const QString &text, int id, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    SetControlId(b, id);
    // Enter must not end the window.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
} // namespace

TProgressDlg::TProgressDlg(int captionId) : m_captionId(captionId ? captionId : kDefaultCaption) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *adding = new QLabel(QStringLiteral("Adding record no:"), this);
    SetControlId(adding, kAddingLabelId);
    m_counter = new QLabel(QStringLiteral("0"), this);
    SetControlId(m_counter, kCounterId);
    m_status = new QLabel(this);
    m_status->setMinimumWidth(300);
    SetControlId(m_status, kStatusId);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    SetControlId(m_bar, kBarId);
    m_percent = new QLabel(QStringLiteral("0%"), this);
    m_percent->setMinimumWidth(m_percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetControlId(m_percent, kPercentId);
    m_ok = MakeButton(QStringLiteral("OK"), kOkId, this);
    m_cancel = MakeButton(QStringLiteral("Cancel"), kCancelId, this);
    // OK is for the end of the work (SetComplete): a window closed while its loop still runs would
    // leave the loop stepping a window that is gone.
    m_ok->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, &TProgressDlg::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &TProgressDlg::reject);

    auto *grid = new QGridLayout(this);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(adding);
    countRow->addWidget(m_counter);
    countRow->addStretch();
    grid->addLayout(countRow, 0, 0, 1, 2);
    grid->addWidget(m_status, 1, 0, 1, 2);
    grid->addWidget(m_bar, 2, 0);
    grid->addWidget(m_percent, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
}

TProgressDlg::~TProgressDlg() {
    EndWaitCursor();
    if (isVisible())
        hide(); // lifts the owner's block
}

bool TProgressDlg::Create(QWidget *parent) {
    m_work.emplace();
    m_owner = parent ? parent->window() : nullptr;
    if (m_owner) {
        setParent(m_owner, windowFlags());
        // Window-modal: the owner takes no input while this window lives, yet this window,
        // its child, stays enabled.
        if (m_owner->isEnabled())
            setWindowModality(Qt::WindowModal);
    }
    m_bar->setRange(m_low, m_high);
    m_bar->setValue(m_low);
    m_pos = m_low;
    setWindowTitle(LoadText(m_captionId));
    TranslateDialogTexts(this);
    show();
    return true;
}

bool TProgressDlg::PumpMessages() {
    if (!m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
    // The events may close the owner and this window with it: nothing of it is touched afterwards.
    const QPointer<TProgressDlg> alive(this);
    if (m_work) {
        PumpEvents(*m_work);
    } else {
        const RunningWork work;
        PumpEvents(work);
    }
    return !alive.isNull();
}

void TProgressDlg::EndWaitCursor() {
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
}

void TProgressDlg::ShowPercent(int value) {
    QString text;
    if (m_high == m_low) {
        text = value >= m_high ? QStringLiteral("100%") : QStringLiteral("0%");
    } else {
        const qint64 percent = (qint64(value) - m_low) * 100 / (qint64(m_high) - m_low);
        text = QStringLiteral("%1%").arg(percent == 100 ? 100 : percent % 100);
    }
    if (m_percent->text() != text)
        m_percent->setText(text);
}

void TProgressDlg::SetRange(int low, int high) {
    m_low = low;
    m_high = high;
    m_bar->setRange(low, qMax(low, high));
}

void TProgressDlg::SetStep(int step) {
    m_step = step;
}

void TProgressDlg::SetPos(int pos) {
    m_pos = pos;
    m_bar->setValue(qBound(m_bar->minimum(), pos, m_bar->maximum()));
    ShowPercent(pos);
    PumpMessages();
}

void TProgressDlg::StepIt() {
    int value = m_pos + m_step;
    ShowPercent(value);
    // Past the end the bar starts over from the beginning.
    if (value > m_high && m_high > m_low)
        value = m_low + (value - m_high) % (m_high - m_low);
    m_pos = value;
    m_bar->setValue(qBound(m_bar->minimum(), value, m_bar->maximum()));
    PumpMessages();
}

void TProgressDlg::SetTotal(int n) {
    int k = 1;
    int steps = n;
    while (steps > kMaxSteps) {
        ++k;
        steps = n / k;
    }
    m_itemsPerStep = k;
    m_steps = steps;
    SetRange(0, steps);
    SetStep(1);
    m_pos = 0;
    m_bar->setValue(0);
    ShowPercent(0);
    m_itemCounter = 1;
}

void TProgressDlg::Tick() {
    if (m_itemCounter == m_itemsPerStep) {
        m_itemCounter = 1;
        StepIt();
    } else {
        ++m_itemCounter;
    }
}

bool TProgressDlg::CheckCancel() {
    // A window that went with its owner ends the work.
    if (!PumpMessages())
        return true;
    // The program is closing (the lock files, a signal): the work ends without a question.
    if (WorkStopAsked()) {
        m_cancelled = true;
        return true;
    }
    if (!m_cancelPressed)
        return false;
    m_cancelPressed = false;
    const int answer =
        ShowMessageBox(LoadText(kAskCancelText), MB_YESNO | MB_ICONQUESTION | kSecondButtonDefault);
    if (answer != IDYES)
        return false;
    m_cancelled = true;
    return true;
}

void TProgressDlg::SetComplete() {
    m_work.reset();
    EndWaitCursor();
    if (m_percent->text() != QLatin1String("100%"))
        m_percent->setText(QStringLiteral("100%"));
    m_ok->setEnabled(true);
    m_cancel->hide();
}

void TProgressDlg::SetStatusText(const QString &text) {
    m_status->setText(text);
}

void TProgressDlg::SetCounterText(const QString &text) {
    m_counter->setText(text);
}

void TProgressDlg::reject() {
    m_cancelPressed = true;
}

void TProgressDlg::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TProgressDlg::closeEvent(QCloseEvent *event) {
    // The close box asks to cancel, like the Cancel button.
    event->ignore();
    m_cancelPressed = true;
}

// Closes the window and gives the owner back; the object is its owner's to delete.
void TProgressDlg::OnOk() {
    EndWaitCursor();
    m_closed = true;
    hide();
}
