/*
 * Builds a form with one line per part property and user-defined field, and moves its contents to
 * and from the public criteria object. OnInitDialog fills the texts, lists and length limits
 * before WriteControls shows the criteria. On OK, accept reads the controls back, checks them,
 * settles the language and runs the report modally. The report hands back a choice through the
 * shared ChosenPartKey, which is why it is cleared before each run and tested afterwards. With no
 * part chosen the form stays open, so the same criteria can be changed and run again.
 */
#include "dialogs/part_criteria_dlg.h"

#include "data/catalogue.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "data/tables/user_field_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/part_selection_dlg.h"
#include "dialogs/report_services.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Indexed by PartProperty, so the order must follow that enum. The null entry is PropInternal,
// whose label is set from InternalAliasText in OnInitDialog.
const char *const kRowLabels[kPartRowCount] = {"Manuf Code",
                                               "Part No",
                                               "Description",
                                               "Specification",
                                               nullptr,
                                               "Is a Set",
                                               "Is an Assembly",
                                               "Hide Part No",
                                               "Type",
                                               "Manuf Type",
                                               "Has Text",
                                               "Is a Top Level",
                                               "Has Recommended Parts",
                                               "Is a Recommended Part"};

// The item index is used directly as the operator, so the texts must stay in the order of
// CriterionOperator: 21200 + 13 = 21213 is OpFromTo. Flag rows get three items, for 0 none, 1 yes
// and 2 no. Refilling puts the choice back to index 0.
void FillOperators(QComboBox *combo, bool flag) {
    combo->clear();
    if (flag)
        for (int id = 21215; id <= 21217; ++id)
            combo->addItem(LoadText(id));
    else
        for (int id = 21200; id <= 21213; ++id)
            combo->addItem(LoadText(id));
    combo->setCurrentIndex(0);
}

// Null when the catalogue lacks CatSpecial, so callers test the result before using it.
TUserFieldTable *UserFields() {
    return CatalogueTableFlags.Has(CatSpecial) ? DialogTable<TUserFieldTable>("TabUserFields") : nullptr;
}

} // namespace

// Limits come from the open parts table, one less than the column size, with fixed fallbacks when
// there is no table. Flag rows end in the default and give 0, as they take no text.
int TPartCriteriaDlg::RowLimit(int row) {
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    switch (row) {
    case PropManuf:
        return 4;
    case PropPartNo:
        return pcs ? pcs->partNoSize - 1 : 15;
    case PropDescription:
        // With a dictionary the parts table holds codes; descriptions are written as the dictionary's.
        if (CatalogueTableFlags.Has(CatDict))
            if (auto *dict = DialogTable<TDictTable>("TabDict1"); dict && dict->DescriptionSize() > 0)
                return dict->DescriptionSize() - 1;
        return pcs ? pcs->descrSize - 1 : 45;
    case PropSpecification:
        return 30;
    case PropInternal:
        return pcs ? pcs->internoSize - 1 : 15;
    case PropType:
    case PropManufType:
        return 1;
    default:
        return 0;
    }
}

// k counts from the first user field, not from the table's first column. The limit is at least 1,
// and 255 when the table or the column is absent.
int TPartCriteriaDlg::UserLimit(int k) const {
    TUserFieldTable *user = UserFields();
    TTextBinder *b = user ? user->Column(TUserFieldTable::FirstFieldColumn + k) : nullptr;
    return b ? std::max(1, b->Size() - 1) : 255;
}

TPartCriteriaDlg::TPartCriteriaDlg(QWidget *owner, const QString &restriction)
    : TScaledFontDlg(kTemplateId, owner) {
    setWindowTitle(QStringLiteral("Selection Criteria for Parts"));
    criteria.restriction = restriction;
    // The table may have more fields than the form has lines; the cap keeps the later loops over
    // userFieldCount inside the ten-element control arrays.
    if (TUserFieldTable *user = UserFields())
        criteria.userFieldCount = std::min(user->FieldCount(), int(kUserRowMax));

    auto *partBox = new TGroupBox(QStringLiteral("Part"), this);
    auto *grid = new QGridLayout(partBox);
    grid->addWidget(new QLabel(QStringLiteral("Criteria"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Value"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Include"), this), 0, 3);
    for (int row = 0; row < kPartRowCount; ++row) {
        QLabel *label =
            new QLabel(row == PropInternal ? QString() : QString::fromLatin1(kRowLabels[row]), this);
        if (row == PropInternal) {
            m_internal = label;
            SetControlId(label, kInternalLabelId);
        }
        if (row == PropHasRecommended)
            SetControlId(label, kHasRecomLabelId);
        if (row == PropIsRecommended)
            SetControlId(label, kIsRecomLabelId);
        m_ops[row] = new QComboBox(this);
        // The control id is the base plus the row, so PropType (8) has value 21108, operator 21208
        // and include box 21308. The bases lie 100 apart, which keeps the ranges from meeting.
        SetControlId(m_ops[row], kOperatorId + row);
        FillOperators(m_ops[row], IsFlagRow(row));
        m_values[row] = new QLineEdit(this);
        SetControlId(m_values[row], kValueId + row);
        m_includes[row] = new QCheckBox(this);
        SetControlId(m_includes[row], kIncludeId + row);
        grid->addWidget(label, row + 1, 0);
        grid->addWidget(m_ops[row], row + 1, 1);
        grid->addWidget(m_values[row], row + 1, 2);
        grid->addWidget(m_includes[row], row + 1, 3);
        // A flag row still gets its edit field, hidden and disabled, so that m_values has no null
        // entry for the loops that walk it.
        if (IsFlagRow(row)) {
            m_values[row]->setEnabled(false);
            m_values[row]->hide();
        } else {
            QLineEdit *edit = m_values[row];
            QComboBox *combo = m_ops[row];
            // The activated signal comes from the user's choice only, not from setCurrentIndex, so
            // WriteControls does not move the focus about. The limit is looked up at each change
            // rather than kept from construction.
            connect(combo, &QComboBox::activated, this,
                    [this, edit, combo, row] { OnOperatorChange(edit, combo, RowLimit(row)); });
        }
    }
    auto *userBox = new TGroupBox(LoadText(45196), this);
    auto *userGrid = new QGridLayout(userBox);
    // All ten lines are created whatever the number of fields; ReadControls and WriteControls walk
    // the full arrays and rely on that. Lines without a field are only hidden and disabled.
    for (int k = 0; k < kUserRowMax; ++k) {
        m_userLabels[k] = new QLabel(this);
        SetControlId(m_userLabels[k], kUserLabelId + k);
        m_userOps[k] = new QComboBox(this);
        SetControlId(m_userOps[k], kUserOperatorId + k);
        FillOperators(m_userOps[k], false);
        m_userValues[k] = new QLineEdit(this);
        SetControlId(m_userValues[k], kUserValueId + k);
        m_userIncludes[k] = new QCheckBox(this);
        SetControlId(m_userIncludes[k], kUserIncludeId + k);
        userGrid->addWidget(m_userLabels[k], k, 0);
        userGrid->addWidget(m_userOps[k], k, 1);
        userGrid->addWidget(m_userValues[k], k, 2);
        userGrid->addWidget(m_userIncludes[k], k, 3);
        const bool used = k < criteria.userFieldCount;
        for (QWidget *w :
             {static_cast<QWidget *>(m_userLabels[k]), static_cast<QWidget *>(m_userOps[k]),
              static_cast<QWidget *>(m_userValues[k]), static_cast<QWidget *>(m_userIncludes[k])}) {
            w->setVisible(used);
            w->setEnabled(used);
        }
        QLineEdit *edit = m_userValues[k];
        QComboBox *combo = m_userOps[k];
        connect(combo, &QComboBox::activated, this,
                [this, edit, combo, k] { OnOperatorChange(edit, combo, UserLimit(k)); });
    }
    userBox->setVisible(criteria.userFieldCount > 0);
    m_parents = new QCheckBox(QStringLiteral("Include top level parents"), this);
    SetControlId(m_parents, kIncludeParentsId);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(box->button(QDialogButtonBox::Ok), 1);
    SetControlId(box->button(QDialogButtonBox::Cancel), 2);
    connect(box, &QDialogButtonBox::accepted, this, &TPartCriteriaDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TPartCriteriaDlg::reject);
    auto *columns = new QHBoxLayout;
    columns->addWidget(partBox);
    columns->addWidget(userBox, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(m_parents);
    layout->addWidget(box);
}

void TPartCriteriaDlg::OnInitDialog() {
    m_internal->setText(InternalAliasText());
    TUserFieldTable *user = UserFields();
    // The table is fetched anew here, so it may be null although userFieldCount was set from it
    // earlier; the label is then left empty.
    for (int k = 0; k < criteria.userFieldCount; ++k)
        m_userLabels[k]->setText(user ? user->FieldName(k) : QString());
    TranslateDialogTexts(this);
    // Without CatRecomParts these two rows cannot be edited, but they are still written and read
    // like the others, so whatever criteria holds for them stays in force.
    const bool recom = CatalogueTableFlags.Has(CatRecomParts);
    for (int row : {int(PropHasRecommended), int(PropIsRecommended)}) {
        m_ops[row]->setEnabled(recom);
        m_includes[row]->setEnabled(recom);
    }
    for (int row = 0; row < kPartRowCount; ++row) {
        // The lists were already filled in the constructor; filling them again loads their texts
        // anew and resets each choice to 0.
        FillOperators(m_ops[row], IsFlagRow(row));
        if (!IsFlagRow(row))
            m_values[row]->setMaxLength(RowLimit(row));
    }
    for (int k = 0; k < kUserRowMax; ++k) {
        FillOperators(m_userOps[k], false);
        m_userValues[k]->setMaxLength(UserLimit(k));
    }
    // Has to come last: the refills above would wipe operators written earlier, and the length
    // limits must be in place when the values are set.
    WriteControls();
}

void TPartCriteriaDlg::ReadControls() {
    for (int row = 0; row < kPartRowCount; ++row) {
        // Flag rows always store an empty value; their operator alone carries the criterion.
        criteria.partRows[size_t(row)].value = IsFlagRow(row) ? QString() : m_values[row]->text();
        // A combo box without a current item reports -1, which is stored as OpNone.
        criteria.partRows[size_t(row)].op = std::max(0, m_ops[row]->currentIndex());
        criteria.partRows[size_t(row)].include = m_includes[row]->isChecked();
    }
    for (int k = 0; k < kUserRowMax; ++k) {
        criteria.userRows[size_t(k)].value = m_userValues[k]->text();
        criteria.userRows[size_t(k)].op = std::max(0, m_userOps[k]->currentIndex());
        criteria.userRows[size_t(k)].include = m_userIncludes[k]->isChecked();
    }
    criteria.includeParents = m_parents->isChecked();
}

void TPartCriteriaDlg::WriteControls() {
    for (int row = 0; row < kPartRowCount; ++row) {
        m_values[row]->setText(criteria.partRows[size_t(row)].value);
        m_ops[row]->setCurrentIndex(criteria.partRows[size_t(row)].op);
        m_includes[row]->setChecked(criteria.partRows[size_t(row)].include);
    }
    for (int k = 0; k < kUserRowMax; ++k) {
        m_userValues[k]->setText(criteria.userRows[size_t(k)].value);
        m_userOps[k]->setCurrentIndex(criteria.userRows[size_t(k)].op);
        m_userIncludes[k]->setChecked(criteria.userRows[size_t(k)].include);
    }
    m_parents->setChecked(criteria.includeParents);
}

// From-to needs room for two values and the bar between them: a limit of 15 becomes 2 * 15 + 1 =
// 31. Going back to another operator cuts the text to the single limit, so the upper bound may be
// lost.
void TPartCriteriaDlg::OnOperatorChange(QLineEdit *edit, QComboBox *combo, int limit) {
    const int max = combo->currentIndex() == OpFromTo ? 2 * limit + 1 : limit;
    if (edit->text().size() > max)
        edit->setText(edit->text().left(max));
    edit->setMaxLength(max);
    edit->setFocus();
}

// Each early return leaves the form open with its contents. The base class's accept, which closes
// it, is reached only when the report has left a chosen key.
void TPartCriteriaDlg::accept() {
    ReadControls();
    criteria.UpdateFlags();
    bool included = false;
    // Checks one row and also notes whether any row is included. That note is complete only after
    // both loops have run through, which holds where it is tested, since a failed check returns
    // first.
    auto check = [&](const CriterionRow &r, QLineEdit *edit, bool flag) {
        included = included || r.include;
        // Flag rows have no value, so the tests below would wrongly reject a yes or no.
        if (flag)
            return true;
        // OpNone, OpIsEmpty and OpNotEmpty are the operators up to OpNotEmpty and work without a
        // value; all later ones need one.
        if (r.op > OpNotEmpty && r.value.isEmpty()) {
            ShowMessageBox(LoadText(45085), MB_OK | MB_ICONEXCLAMATION, QStringLiteral(" "));
            edit->setFocus();
            return false;
        }
        // Only the bar is required, not text on both sides: "10|" passes and MatchCriterion then
        // applies no upper limit.
        if (r.op == OpFromTo && !r.value.contains(QLatin1Char('|'))) {
            ShowMessageBox(LoadText(45084), MB_OK | MB_ICONEXCLAMATION, QStringLiteral(" "));
            edit->setFocus();
            return false;
        }
        return true;
    };
    for (int row = 0; row < kPartRowCount; ++row)
        if (!check(criteria.partRows[size_t(row)], m_values[row], IsFlagRow(row)))
            return;
    // Stops at userFieldCount, so a hidden line can neither block OK nor count as an included
    // column.
    for (int k = 0; k < criteria.userFieldCount; ++k)
        if (!check(criteria.userRows[size_t(k)], m_userValues[k], false))
            return;
    // At least one row must be included for the report; the box for top level parents does not
    // count.
    if (!included) {
        ShowMessageBox(LoadText(45097), MB_OK | MB_ICONEXCLAMATION, QStringLiteral(" "));
        return;
    }
    // The question appears only when no operator is set, and any answer but Yes returns to the
    // form. A restriction to an assembly does not count as a criterion here.
    if (!criteria.anyCriterion &&
        ShowMessageBox(LoadText(45095), MB_YESNO | MB_ICONQUESTION, QStringLiteral(" ")) != IDYES)
        return;
    criteria.textLanguage = TextLanguage();
    // With a dictionary, a description text has to be read in one particular language, so the user
    // picks it, starting from the current text language. Giving up the choice cancels the run, not
    // the form.
    if (CatalogueTableFlags.Has(CatDict) && !criteria.partRows[PropDescription].value.isEmpty()) {
        int language = criteria.textLanguage;
        if (!ChooseCriteriaLanguage(this, LoadText(45299), &language))
            return;
        criteria.textLanguage = language;
    }
    // The key is shared and outlives a run; one left from before would otherwise look like a
    // choice made in this report.
    ChosenPartKey().clear();
    {
        ModalDialog<TPartSelectionDlg> report(this, criteria);
        if (runReport)
            runReport(*report);
        else
            report.DoModal();
        // Everything below uses this form, the report's parent, so nothing of it may be touched
        // once the report has gone with it.
        if (!report)
            return; // went with its parent
    }
    if (!ChosenPartKey().isEmpty()) {
        PostAppMessage(parentWidget(), UM_NAVIGATE, 100, 0, ChosenPartKey());
        TScaledFontDlg::accept();
    }
}
