/*
 * Lets the user edit one line of text held in the public `address` member: OnInitDialog copies it
 * into the edit, so a caller can preset it, and accept copies it back.
 */
#include "dialogs/web_address_dlg.h"

#include "platform/message_box.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

THtmlAddressDlg::THtmlAddressDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Html Address"));
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kAddressId);
    m_edit->setMinimumWidth(420);
    auto *box = new QDialogButtonBox(this);
    SetControlId(box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole), IDOK);
    SetControlId(box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), IDCANCEL);
    connect(box, &QDialogButtonBox::accepted, this, &THtmlAddressDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &THtmlAddressDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(box);
}

void THtmlAddressDlg::OnInitDialog() {
    m_edit->setText(address);
    setWindowTitle(QStringLiteral("Html Address"));
    TranslateDialogTexts(this);
}

// Takes the text as it stands, with outer blanks or empty, and stores it before the base class
// closes the dialog. Cancel does not come through here, so `address` then keeps its earlier value.
void THtmlAddressDlg::accept() {
    address = m_edit->text();
    TScaledFontDlg::accept();
}
