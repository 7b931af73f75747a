/*
 * Runs one form for three uses, set by two flags: showing a record, editing it, or collecting
 * search terms. The constructor derives the number of fields from the table's columns,
 * OnInitDialog fills the edits, and accept copies them back into the public members. Only the
 * editing use writes to the table. User field i is column i + 3 counted from 1, as the first two
 * columns are not user fields.
 */
#include "dialogs/user_fields_dlg.h"

#include "data/db_table.h"
#include "data/tables/user_field_table.h"
#include "dialogs/dialog_services.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Both kinds of table number their columns from 0, hence the ordinal less one. A null table or a
// missing recordset gives an empty name.
QString TableColumnName(TDbTable *table, int ordinal) {
    if (!table)
        return {};
    if (table->IsSqlTable())
        return table->SqlColumnName(ordinal - 1);
    return table->Recordset() ? table->Recordset()->ColumnName(ordinal - 1) : QString();
}

TUserFieldsDlg::TUserFieldsDlg(QWidget *parent, bool editable, int table, bool searchForm)
    : TScaledFontDlg(kTemplateId, parent), m_editable(editable), m_table(table), m_searchForm(searchForm) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("User Defined Fields"));
    auto *grid = new QGridLayout;
    for (int i = 0; i < kMaxFields; ++i) {
        m_labels[i] = new QLabel(this);
        SetControlId(m_labels[i], kLabelBase + i);
        m_edits[i] = new QLineEdit(this);
        SetControlId(m_edits[i], kEditBase + i);
        // The fields run down in blocks of eight, each block taking a label and an edit column:
        // field 10 lands in row 2, grid columns 2 and 3.
        grid->addWidget(m_labels[i], i % 8, (i / 8) * 2);
        grid->addWidget(m_edits[i], i % 8, (i / 8) * 2 + 1);
    }
    m_all = new QCheckBox(QStringLiteral("Search in ALL fields:"), this);
    SetControlId(m_all, kAllFieldsId);
    m_allText = new QLineEdit(this);
    SetControlId(m_allText, kAllTextId);
    m_modeGroup = new TGroupBox(QStringLiteral("Search Mode"), this);
    SetControlId(m_modeGroup, kModeGroupId);
    auto *modes = new QHBoxLayout(m_modeGroup);
    const char *const texts[3] = {"Start of field", "Whole field", "Any part of field"};
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(QString::fromLatin1(texts[i]), m_modeGroup);
        SetControlId(m_modes[i], kModeIds[i]);
        modes->addWidget(m_modes[i]);
    }
    m_modes[0]->setChecked(true);
    auto *allRow = new QHBoxLayout;
    allRow->addWidget(m_all);
    allRow->addWidget(m_allText);
    auto *box = new QDialogButtonBox(this);
    SetControlId(box->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole), 1);
    SetControlId(box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), 2);
    connect(box, &QDialogButtonBox::accepted, this, &TUserFieldsDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TUserFieldsDlg::reject);
    connect(m_all, &QCheckBox::clicked, this, &TUserFieldsDlg::ShowAllFields);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(allRow);
    layout->addWidget(m_modeGroup);
    layout->addWidget(box);

    TDbTable *t = Table();
    // A table with 12 columns gives 10 fields, one with 30 is held to 16, and one with two or
    // fewer, or no table, gives none.
    m_count = t ? std::clamp(t->ColumnCount() - 2, 0, int(kMaxFields)) : 0;
    values = QStringList(m_count, QString());
}

TDbTable *TUserFieldsDlg::Table() const {
    return DialogTable(m_table == 0 ? "TabUserFields" : "TabOwnUserFields");
}

void TUserFieldsDlg::OnInitDialog() {
    TDbTable *t = Table();
    // The other two uses show the row the table stands on; a search form reads no record.
    if (t && !m_searchForm)
        t->ReadRecord();
    for (int i = 0; i < kMaxFields; ++i) {
        const bool shown = i < m_count;
        m_labels[i]->setVisible(shown);
        m_edits[i]->setVisible(shown);
        if (!shown)
            continue;
        m_labels[i]->setText(TableColumnName(t, i + 3).left(26));
        // i + 2 is the zero-based index of the column that i + 3 names. One less than its size may
        // be typed, so size 31 allows 30 characters; a size of 1 or less sets no limit.
        if (t && t->IsSqlTable() && t->SqlColumnSize(i + 2) > 1)
            m_edits[i]->setMaxLength(t->SqlColumnSize(i + 2) - 1);
        if (!m_searchForm) {
            QString v;
            if (t)
                t->GetColumnText(i + 3, v);
            m_edits[i]->setText(v);
        } else {
            // value(i) gives an empty string if the caller assigned a shorter list.
            m_edits[i]->setText(values.value(i));
        }
        m_edits[i]->setReadOnly(!m_editable && !m_searchForm);
    }
    m_all->setChecked(allFields);
    m_allText->setText(allText);
    m_all->setVisible(m_searchForm);
    m_allText->setVisible(m_searchForm);
    m_modeGroup->setVisible(m_searchForm);
    // The check box is connected through clicked, which setChecked does not emit, so the enabled
    // states have to be applied by hand here and in SetAllFields.
    ShowAllFields();
    TranslateDialogTexts(this);
}

// An index outside the fields is ignored. Text set before the dialog opens lasts only in a search
// form, as OnInitDialog otherwise loads the edits from the record.
void TUserFieldsDlg::SetValue(int i, const QString &text) {
    if (i >= 0 && i < m_count) {
        values[i] = text;
        m_edits[i]->setText(text);
    }
}

void TUserFieldsDlg::SetAllFields(bool on) {
    m_all->setChecked(on);
    ShowAllFields();
}

// Either the single fields or the common text can be typed in, not both. Disabling an edit keeps
// its text.
void TUserFieldsDlg::ShowAllFields() {
    const bool all = m_all->isChecked();
    for (int i = 0; i < m_count; ++i)
        m_edits[i]->setEnabled(!all);
    m_allText->setEnabled(all);
    if (all)
        m_allText->setFocus();
}

void TUserFieldsDlg::accept() {
    // mode becomes the index of the checked button: 0 start of field, 1 whole field, 2 any part.
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked())
            mode = i;
    allFields = m_all->isChecked();
    allText = m_allText->text();
    // The single fields are copied even when allFields is set, so a caller has to look at
    // allFields first.
    for (int i = 0; i < m_count; ++i)
        values[i] = m_edits[i]->text();
    if (m_editable && !m_searchForm) {
        // The fields the table class binds are written back; an empty set deletes the row.
        auto *u = dynamic_cast<TUserFieldTable *>(Table());
        bool any = false;
        for (const QString &v : values)
            any = any || !v.isEmpty();
        if (u && (!any || m_count == 0)) {
            u->recdelete();
        } else if (u) {
            // Stops at the smaller of the two counts and skips a column that has no binder; the
            // row is written once, after all texts are set.
            for (int i = 0; i < u->FieldCount() && i < m_count; ++i)
                if (TTextBinder *b = u->Column(TUserFieldTable::FirstFieldColumn + i))
                    b->SetText(values[i]);
            u->put_recupdate();
        }
    }
    TScaledFontDlg::accept();
}
