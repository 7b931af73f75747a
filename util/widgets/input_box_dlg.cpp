/*
 * Asks the user for one line of text and hands it back through a pointer to the caller's string.
 * The constructor builds the widgets, DoModal fills them and blocks in exec(), and the buttons end
 * that loop through accept or reject. The string also supplies the starting text, so it has to
 * stay alive while the box is open.
 */
#include "util/widgets/input_box_dlg.h"

#include "platform/message_box.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The class library's own refusal of an overlong entry.
constexpr int kTooLongText = 61715;
} // namespace

TInputBoxDlg::TInputBoxDlg(QWidget *parent, const QString &prompt, QString *buffer, int maxLength)
    : QDialog(parent), m_promptText(prompt), m_buffer(buffer), m_maxLength(maxLength) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_prompt = new QLabel(this);
    m_prompt->setWordWrap(true);
    SetControlId(m_prompt, kPromptId);
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kEditId);
    m_edit->setMinimumWidth(280);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &TInputBoxDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TInputBoxDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

int TInputBoxDlg::DoModal() {
    // The dialog's own texts are translated; the caller's prompt and text are not.
    TranslateDialogTexts(this);
    m_prompt->setText(m_promptText);
    m_edit->setText(m_buffer ? *m_buffer : QString());
    m_edit->selectAll();
    return exec();
}

void TInputBoxDlg::accept() {
    const QString entry = m_edit->text();
    // A negative limit turns the check off, while 0 lets just an empty entry through. With a limit
    // of 5, "abcde" passes and "abcdef" is refused.
    if (m_maxLength >= 0 && entry.size() > m_maxLength) {
        ShowMessageBox(LoadText(kTooLongText).arg(m_maxLength), MB_OK | MB_ICONEXCLAMATION);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    if (m_buffer)
        *m_buffer = entry;
    done(IDOK);
}

// Escape and the window's close button come here as well as Cancel. The base class would end with
// its own Rejected value, 0, instead of IDCANCEL.
void TInputBoxDlg::reject() {
    done(IDCANCEL);
}
