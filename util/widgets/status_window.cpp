#include "util/widgets/status_window.h"

#include "platform/running_work.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

StatusWindow::StatusWindow(QWidget *parent, bool disableParent)
    : QDialog(parent), m_disableParent(disableParent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < kLineCount; ++i) {
        m_lines[i] = new QLabel(this);
        m_lines[i]->setMinimumWidth(320);
        SetControlId(m_lines[i], kFirstLineId + i);
        layout->addWidget(m_lines[i]);
    }
}

StatusWindow::~StatusWindow() {
    if (!m_created)
        return;
    QApplication::restoreOverrideCursor();
    hide();
    if (QWidget *p = parentWidget()) {
        p->activateWindow();
        p->setFocus();
    }
}

bool StatusWindow::Create() {
    if (m_created)
        return true;
    m_created = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A window-modal window keeps its parent from input without disabling itself with it.
    if (m_disableParent && parentWidget())
        setWindowModality(Qt::WindowModal);
    show();
    repaint();
    return true;
}

void StatusWindow::PumpWithin(const RunningWork &work) {
    m_work = &work;
    // A window just shown is not on the screen until the display has mapped it: what is painted before
    // is lost, and a caller busy to the end would leave it blank.
    QElapsedTimer waited;
    waited.start();
    // The events are looked at before each pause: a display that maps the window at once costs none.
    auto exposed = [this] { return !isVisible() || !windowHandle() || windowHandle()->isExposed(); };
    while (!exposed() && waited.elapsed() < kExposeWait) {
        PumpEvents(work, Flags);
        if (!exposed())
            QThread::msleep(2);
    }
    repaint();
    m_pumped.invalidate();
    Pump();
}

void StatusWindow::Pump() {
    // The caller is busy and returns to no event loop: the window's own events (painting, exposing) are
    // handled here now and then, the user's input and the sockets' requests are not.
    if (!m_work || (m_pumped.isValid() && m_pumped.elapsed() < kPumpInterval))
        return;
    PumpEvents(*m_work, Flags);
    m_pumped.start();
}

void StatusWindow::SetLine(int index, const QString &text) {
    if (index < 0 || index >= kLineCount)
        return;
    m_lines[index]->setText(text);
    // The caller is busy and pumps no events: paint now.
    if (m_lines[index]->isVisible()) {
        m_lines[index]->repaint();
        Pump();
    }
}

QString StatusWindow::Line(int index) const {
    return index >= 0 && index < kLineCount ? m_lines[index]->text() : QString();
}

void StatusWindow::closeEvent(QCloseEvent *event) {
    event->ignore();
}
