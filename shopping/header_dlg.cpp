/*
 * Shows one edit per header field and copies the edits back into the shared HeaderFields on OK.
 * The fields are held as plain pointers into that array, so it must not be reloaded or freed while
 * the dialog lives. m_fields and m_edits run in parallel: the same index means the same field.
 */
#include "shopping/header_dlg.h"

#include "data/tables/shop_list_table.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "shopping/header_fields.h"
#include "shopping/shop_services.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace {

const QString RH = QStringLiteral("RH");

bool IsKey(const THeaderField *f, const char *key) {
    return f->Key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

} // namespace

void ClearHeaderDefaults() {
    // The profile layer has no section delete: remove the group from the same store directly.
    ProfileFlush();
    const QString file = qEnvironmentVariable("PELMORA_PROFILE");
    // An unset or empty PELMORA_PROFILE selects the platform's native settings store, otherwise
    // the variable names an INI file.
    std::unique_ptr<QSettings> s =
        file.isEmpty()
            ? std::make_unique<QSettings>(QStringLiteral("Pelmora-Quelmar Inc."), QStringLiteral("Mirelta"))
            : std::make_unique<QSettings>(file, QSettings::IniFormat);
    s->remove(RH);
    s->sync();
}

TShoppingListHeaderDlg::TShoppingListHeaderDlg(QWidget *parent, int mode)
    : TScaledFontDlg(kTemplateId, parent) {
    SetControlId(this, kTemplateId);
    auto *grid = new QGridLayout(this);
    // Fields after the 15th get no edit and are left alone by accept(). Without HeaderFields, n is
    // 0 and only the check boxes and buttons appear.
    const int n = HeaderFields ? std::min<int>(int(HeaderFields->size()), kMaxFields) : 0;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < n; ++i) {
        THeaderField *f = (*HeaderFields)[size_t(i)].get();
        if (mode == 1) {
            f->SetAutomaticValue(TabShopList ? TabShopList->TableName() : QString());
            // IsKey ignores case where SetAutomaticValue does not, so a key "date" first receives
            // its own text and gets today's date here. Fields with other keys take the profile
            // entry stored under their label, with the value just set as the fallback.
            if (IsKey(f, "DATE"))
                f->Value = now.date().toString(QStringLiteral("yyyy/MM/dd"));
            else if (IsKey(f, "TIME"))
                f->Value = now.time().toString(QStringLiteral("HH:mm"));
            else
                f->SetValue(ProfileGetString(RH, f->Label, f->Value));
        }
        m_fields.push_back(f);
        auto *label = new QLabel(f->Label.left(30), this);
        // The control numbers follow the index: the third field (i = 2) has label 2002 and edit
        // 3002.
        SetControlId(label, kFirstLabelId + i);
        auto *edit = new QLineEdit(f->Value, this);
        edit->setMaxLength(std::max(1, f->MaxLen));
        edit->setMinimumWidth(240);
        SetControlId(edit, kFirstEditId + i);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        m_edits.push_back(edit);
    }
    m_saveDefaults = new QCheckBox(tr("Save Values as Default"), this);
    SetControlId(m_saveDefaults, kSaveDefaultsId);
    m_clearDefaults = new QCheckBox(tr("Clear Default Values of the Settings File"), this);
    SetControlId(m_clearDefaults, kClearDefaultsId);
    grid->addWidget(m_saveDefaults, n, 0, 1, 2);
    grid->addWidget(m_clearDefaults, n + 1, 0, 1, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &TShoppingListHeaderDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TShoppingListHeaderDlg::reject);
    grid->addWidget(buttons, n + 2, 0, 1, 2);
}

void TShoppingListHeaderDlg::OnInitDialog() {
    setWindowTitle(LoadText(45240).replace(QLatin1String("%s"), ShoppingListAlias()));
    TranslateDialogTexts(this);
}

void TShoppingListHeaderDlg::accept() {
    // Clearing comes before the loop, so with both boxes ticked the old section goes and the
    // current values are then saved as the new defaults.
    if (m_clearDefaults->isChecked())
        ClearHeaderDefaults();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        THeaderField *f = m_fields[i];
        f->SetValue(m_edits[i]->text().left(80));
        // The label is compared here, not the key: a field labelled "Currency" with the value
        // "usd" sets the flag.
        if (f->Label.compare(QLatin1String("currency"), Qt::CaseInsensitive) == 0 &&
            f->Value.startsWith(QLatin1String("US"), Qt::CaseInsensitive))
            f->CurrencyIsUs = 1;
        // What is saved is f->Value, already cut to MaxLen by SetValue, not the raw text of the
        // edit.
        if (m_saveDefaults->isChecked())
            ProfileWriteString(RH, f->Label, f->Value);
    }
    TScaledFontDlg::accept();
}
