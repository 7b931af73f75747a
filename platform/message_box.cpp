/*
 * Passes each message box along a chain: live watches copy its text, the innermost recorder logs
 * it and may answer, then the presenter shows it. A box still unanswered goes to the warning log
 * and gets the fallback for its button set. Watches and recorders are stacks linked through
 * m_outer, so they must be destroyed in reverse order of creation.
 */
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMessageBox, "pelmora.platform", QtWarningMsg)

namespace {

MessageBoxRecorder *g_recorder = nullptr;
MessageBoxWatch *g_watch = nullptr;

MessageBoxPresenter g_presenter = nullptr;
QString g_title;

} // namespace

int MessageBoxSafeAnswer(unsigned type) {
    // Icon and modality bits are masked off first: MB_YESNO | MB_ICONQUESTION is 0x24, the mask
    // leaves 4, and the answer is IDNO.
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

MessageBoxRecorder::MessageBoxRecorder() : m_outer(g_recorder) {
    g_recorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder() {
    g_recorder = m_outer;
}

// Queued answers and the show flag survive; only the record is emptied.
void MessageBoxRecorder::clear() {
    m_texts.clear();
    m_captions.clear();
    m_types.clear();
}

int MessageBoxRecorder::record(const QString &text, unsigned type, const QString &caption) {
    m_texts.append(text);
    m_captions.append(caption);
    m_types.append(type);
    // The queued answer is used up even when the box is then also shown.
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
    if (g_recorder) {
        const int answer = g_recorder->record(text, type, caption);
        if (!g_recorder->m_show)
            return answer;
    }

    if (g_presenter) {
        if (const std::optional<int> answer = g_presenter(text, type, caption))
            return *answer;
    }
    qCWarning(lcMessageBox).noquote() << "message box without a window:" << text;
    return MessageBoxSafeAnswer(type);
}

QString MessageBoxCaption(const QString &caption) {
    if (!caption.trimmed().isEmpty())
        return caption;
    return g_title.isEmpty() ? QCoreApplication::applicationName() : g_title;
}

void SetMessageBoxTitle(const QString &title) {
    g_title = title;
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    g_presenter = presenter;
}
