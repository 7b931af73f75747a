/*
 * Runs the search dialog for a part, where the picture that shapes the number field follows the
 * manufacturer code. The code arrives from the caller's preset, from typing or from the
 * manufacturer list, and each way ends in SetPictureFrom, which looks up the template and refits
 * the number. The number is carried across a picture change as raw text, so it has to be read
 * before the new picture is set. On OK both values go back into the public fields that held the
 * presets.
 */
#include "dialogs/find_part_dlg.h"

#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/table_browse_dlg.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/pic_edit.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QString AnyPicture() {
    return QString(45, QLatin1Char('X'));
}

// A template of blanks counts as none, but one that has content is returned untrimmed. An empty
// code never reaches the table.
QString ManufacturerPicture(const QString &code, const QString &fallback) {
    auto *fact = DialogTable<TManufTable>("TabFact");
    if (!fact || code.isEmpty() || !fact->dbseek(code, 0, 0) || !fact->ReadRecord())
        return fallback;
    const QString t = fact->Template();
    return t.trimmed().isEmpty() ? fallback : t;
}

namespace {
// One less than the table's partNoSize, so a size of 31 gives 30 input positions; 45 when the
// table is not available.
int PartNumberWidth() {
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    return pcs ? pcs->partNoSize - 1 : 45;
}
} // namespace

TFindPartDlg::TFindPartDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("Find"));
    m_manuf = new QLineEdit(this);
    SetControlId(m_manuf, kManufId);
    m_manuf->setMaxLength(4);
    m_manuf->installEventFilter(this);
    // setText puts the cursor at the end, so its position is saved and restored to allow typing in
    // the middle of the code. setText does not emit textEdited, so this handler does not call
    // itself.
    connect(m_manuf, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = m_manuf->cursorPosition();
        m_manuf->setText(t.toUpper());
        m_manuf->setCursorPosition(pos);
    });
    m_number = new TPicEdit(this);
    SetControlId(m_number, kNumberId);
    m_number->SetPlainOnMisfit(QString(PartNumberWidth(), QLatin1Char('X')));
    auto *list = new QPushButton(QStringLiteral("&List"), this);
    SetControlId(list, kListId);
    // Keeps Enter in a field from pressing List instead of Ok.
    list->setAutoDefault(false);
    auto *form = new QFormLayout;
    form->addRow(LoadText(45076), m_manuf);
    form->addRow(LoadText(45117), m_number);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    SetControlId(ok, 1);
    auto *cancel = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(cancel, 2);
    box->addButton(list, QDialogButtonBox::ActionRole);
    connect(box, &QDialogButtonBox::accepted, this, &TFindPartDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TFindPartDlg::reject);
    connect(list, &QPushButton::clicked, this, &TFindPartDlg::OnList);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
}

void TFindPartDlg::OnInitDialog() {
    m_manuf->setText(manufacturer);
    // The picture comes before the number, so that the preset is laid out in its manufacturer's
    // picture.
    SetPictureFrom(manufacturer);
    m_number->SetRawText(number);
    TranslateDialogTexts(this);
    // Once more after the dialog is shown, so that the focus stays on the number.
    m_number->setFocus();
    QTimer::singleShot(0, m_number, [n = m_number] { n->setFocus(); });
}

void TFindPartDlg::SetPictureFrom(const QString &code) {
    const QString raw = m_number->GetRawText();
    // The empty fallback marks "no picture found", which the next lines turn into a plain one of
    // the parts table's width.
    QString picture = ManufacturerPicture(code, QString());
    if (picture.isEmpty())
        picture = QString(PartNumberWidth(), QLatin1Char('X'));
    m_number->SetPicture(picture);
    // A number typed for another maker stays as typed.
    if (!m_number->Fits(raw))
        m_number->SetPicture(QString(PartNumberWidth(), QLatin1Char('X')));
    m_number->SetRawText(raw);
}

// The picture changes when the code field is left, not at each key, so a half-typed code is not
// looked up. The event still goes on to the base class.
bool TFindPartDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_manuf && event->type() == QEvent::FocusOut)
        SetPictureFrom(m_manuf->text());
    return TScaledFontDlg::eventFilter(watched, event);
}

void TFindPartDlg::OnList() {
    auto *fact = DialogTable<TManufTable>("TabFact");
    if (!fact || !fact->recfirst()) {
        ShowMessageBox(LoadText(45078), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return;
    }
    QString code;
    ModalDialog<TTableBrowseDlg> browse(this, TTableBrowseDlg::kManufacturers, &code, 0);
    browse.DoModal();
    if (!browse)
        return; // went with its parent
    // An empty code means nothing was chosen, and the typed one stays. After a choice the picture
    // is set here directly, because setText causes no focus change.
    if (!code.isEmpty()) {
        m_manuf->setText(code);
        SetPictureFrom(code);
    }
    m_number->setFocus();
}

void TFindPartDlg::accept() {
    // Only the characters typed at input positions count.
    const QString raw = m_number->GetRawText();
    // The raw text is passed through the plain picture, so the number handed back does not depend
    // on the manufacturer's template.
    m_number->SetPicture(QString(PartNumberWidth(), QLatin1Char('X')));
    m_number->SetRawText(raw);
    manufacturer = m_manuf->text().trimmed().toUpper();
    number = m_number->GetRawText();
    TScaledFontDlg::accept();
}
