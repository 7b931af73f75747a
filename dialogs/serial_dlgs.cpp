/*
 * Builds the two dialogs in code and moves their values between public members and controls. The
 * caller fills the members, OnInitDialog copies them into the widgets, and accept copies the
 * widgets back before the base class ends the dialog. The search dialog also remembers its match
 * mode in the profile, while the range dialog adjusts its second serial field to a check box.
 */
#include "dialogs/serial_dlgs.h"

#include "data/catalogue.h"
#include "platform/profile.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Upper-cases while the user types. textEdited is not emitted by setText, so the handler does not
// call itself, and the cursor is put back because setText moves it to the end.
QLineEdit *UpperEdit(QWidget *parent, int id, int limit) {
    auto *e = new QLineEdit(parent);
    SetControlId(e, id);
    e->setMaxLength(limit);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    return e;
}

// Ids 1 and 2 are the Windows values of IDOK and IDCANCEL. The connections go through the virtual
// accept and reject, so a dialog's own override runs.
QDialogButtonBox *OkCancel(QDialog *dlg) {
    auto *box = new QDialogButtonBox(dlg);
    SetControlId(box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
    SetControlId(box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}
} // namespace

TSerialSearchDlg::TSerialSearchDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle(LoadText(45227));
    m_serial = UpperEdit(this, kSerialId, 32);
    m_road = UpperEdit(this, kRoadId, 32);
    m_roadLabel = new QLabel(LoadText(45261), this);
    SetControlId(m_roadLabel, kRoadLabelId);
    const char *const texts[4] = {"Start of Field", "Whole Field", "Any Part of Field", "End of Field"};
    auto *modes = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_modes[i] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        SetControlId(m_modes[i], kModeIds[i]);
        modes->addWidget(m_modes[i]);
    }
    auto *form = new QFormLayout;
    form->addRow(LoadText(46255), m_serial);
    form->addRow(m_roadLabel, m_road);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(modes);
    layout->addWidget(new QLabel(
        QStringLiteral("To get a list of available serial numbers, Click OK with edit field EMPTY"), this));
    layout->addWidget(OkCancel(this));
}

void TSerialSearchDlg::OnInitDialog() {
    const bool road = CatalogueTableFlags.searchSnFiveColumns;
    m_road->setVisible(road);
    m_roadLabel->setVisible(road);
    // The stored mode replaces whatever the caller put in the member. It indexes m_modes, so it is
    // clamped first: a stored 7 becomes 3 and -1 becomes 0.
    mode = std::clamp(ProfileGetInt(QStringLiteral("SSN"), QStringLiteral("MODE"), 0), 0, 3);
    m_modes[mode]->setChecked(true);
    m_serial->setText(serial);
    m_road->setText(roadNumber);
    TranslateDialogTexts(this);
    m_serial->setFocus();
}

void TSerialSearchDlg::accept() {
    for (int i = 0; i < 4; ++i)
        if (m_modes[i]->isChecked())
            mode = i;
    serial = m_serial->text().trimmed().toUpper();
    // Read even when the field is hidden, so a road number set by the caller comes back trimmed
    // and in upper case.
    roadNumber = m_road->text().trimmed().toUpper();
    ProfileWriteInt(QStringLiteral("SSN"), QStringLiteral("MODE"), mode);
    TScaledFontDlg::accept();
}

TSerialRangeDlg::TSerialRangeDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Options"));
    m_serial = new QLineEdit(this);
    SetControlId(m_serial, kSerialId);
    m_serial->setMaxLength(32);
    m_to = new QLineEdit(this);
    SetControlId(m_to, kToSerialId);
    m_to->setMaxLength(32);
    m_model = new QLineEdit(this);
    SetControlId(m_model, kModelId);
    m_model->setMaxLength(64);
    m_range = new QCheckBox(QStringLiteral("SN Range"), this);
    SetControlId(m_range, kRangeId);
    m_serialLabel = new QLabel(this);
    SetControlId(m_serialLabel, kSerialLabelId);
    m_toLabel = new QLabel(QStringLiteral("To SN"), this);
    SetControlId(m_toLabel, kToLabelId);
    auto *clear = new QPushButton(QStringLiteral("Clear"), this);
    SetControlId(clear, kClearId);
    // Keeps Enter from pressing Clear when it has the focus.
    clear->setAutoDefault(false);
    auto *form = new QFormLayout;
    form->addRow(m_serialLabel, m_serial);
    form->addRow(m_toLabel, m_to);
    form->addRow(QStringLiteral("Model"), m_model);
    form->addRow(m_range);
    auto *box = OkCancel(this);
    // With the reset role the button makes the box emit neither accepted nor rejected, so the
    // dialog stays open after Clear.
    box->addButton(clear, QDialogButtonBox::ResetRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
    // clicked reports the user's action alone. Code that calls setChecked must therefore call
    // ShowRange itself, as OnInitDialog and Clear do.
    connect(m_range, &QCheckBox::clicked, this, &TSerialRangeDlg::ShowRange);
    connect(clear, &QPushButton::clicked, this, &TSerialRangeDlg::Clear);
}

// Hiding the second field keeps its text, and accept still copies it, so a reader of toSerial has
// to look at range first.
void TSerialRangeDlg::ShowRange() {
    const bool on = m_range->isChecked();
    m_serialLabel->setText(LoadText(on ? 45048 : 45165));
    m_toLabel->setVisible(on);
    m_to->setVisible(on);
    m_to->setEnabled(on);
}

void TSerialRangeDlg::OnInitDialog() {
    m_serial->setText(serial);
    m_to->setText(toSerial);
    m_model->setText(model);
    m_range->setChecked(range != 0);
    ShowRange();
    TranslateDialogTexts(this);
}

// Empties the members together with the controls, at once and not on OK, so a later Cancel does
// not bring the old values back.
void TSerialRangeDlg::Clear() {
    range = 0;
    serial.clear();
    toSerial.clear();
    model.clear();
    m_serial->clear();
    m_to->clear();
    m_model->clear();
    m_range->setChecked(false);
    ShowRange();
}

void TSerialRangeDlg::accept() {
    serial = m_serial->text();
    toSerial = m_to->text();
    model = m_model->text();
    range = m_range->isChecked() ? 1 : 0;
    TScaledFontDlg::accept();
}
