#include "platform/message_box.h"

#include "platform/app_globals.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QWidget>

Q_LOGGING_CATEGORY(lcMessageBox, "pelmora.platform", QtWarningMsg)

namespace {

MessageBoxRecorder *g_recorder = nullptr;
MessageBoxWatch *g_watch = nullptr;

int SafeAnswer(unsigned type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

} // namespace

MessageBoxRecorder::MessageBoxRecorder() : m_outer(g_recorder) {
    g_recorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder() {
    g_recorder = m_outer;
}

void MessageBoxRecorder::clear() {
    m_texts.clear();
    m_captions.clear();
    m_types.clear();
}

int MessageBoxRecorder::record(const QString &text, unsigned type, const QString &caption) {
    m_texts.append(text);
    m_captions.append(caption);
    m_types.append(type);
    return m_answers.isEmpty() ? IDOK : m_answers.takeFirst();
}

MessageBoxWatch::MessageBoxWatch() : m_outer(g_watch) {
    g_watch = this;
}

MessageBoxWatch::~MessageBoxWatch() {
    g_watch = m_outer;
}

int ShowMessageBox(const QString &text, unsigned type, const QString &caption) {
    for (MessageBoxWatch *w = g_watch; w; w = w->m_outer)
        w->m_texts.append(text);
    if (g_recorder)
        return g_recorder->record(text, type, caption);

    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCWarning(lcMessageBox).noquote() << "message box without a window:" << text;
        return SafeAnswer(type);
    }

    QMessageBox box(MainFrameWnd);
    box.setWindowTitle(caption.isEmpty() ? QCoreApplication::applicationName() : caption);
    box.setText(text);
    switch (type & 0xF0) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    QList<Choice> choices;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    const qsizetype defIndex = qMin<qsizetype>((type & 0xF00) >> 8, choices.size() - 1);
    box.setDefaultButton(choices[defIndex].button);
    if (type & MB_SYSTEMMODAL) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    const int pressed = box.exec();
    for (const Choice &c : choices) {
        if (pressed == c.button)
            return c.id;
    }
    // Closed by Escape or the close box: Cancel where offered, else the only way out.
    return (type & 0xF) == MB_YESNO ? IDNO : SafeAnswer(type);
}
