/*
 * Lists the rows of the shared product table for multiple selection and passes the key of each
 * selected row to the owning index dialog. OnInitDialog walks the table and gives each list item
 * two things: a formatted text to show and a hidden key. accept reads back only the hidden keys,
 * so the shown text can change without affecting what is added. The owner has to exist for as long
 * as the dialog does, because accept calls it directly.
 */
#include "dialogs/top_level_select_dlg.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/product_table.h"
#include "dialogs/index_of_parts_dlg.h"
#include "platform/message_box.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
}

TSelectTopLevelsDlg::TSelectTopLevelsDlg(TPartsIndexDlg *owner)
    : TScaledFontDlg(kTemplateId, owner), m_owner(owner) {
    setWindowTitle(QStringLiteral("Select top levels to add"));
    SetControlId(this, kTemplateId);
    m_list = new QListWidget(this);
    SetControlId(m_list, kListId);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on, an item goes to its sorted place as it is added, so row numbers do not
    // follow the order of the table.
    m_list->setSortingEnabled(true);
    m_list->setMinimumSize(520, 300);
    QFont fixed(QStringLiteral("Liberation Mono"));
    fixed.setStyleHint(QFont::TypeWriter);
    m_list->setFont(fixed);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    auto *cancel = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(ok, IDOK);
    SetControlId(cancel, IDCANCEL);
    connect(box, &QDialogButtonBox::accepted, this, &TSelectTopLevelsDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TSelectTopLevelsDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(box);
}

QString TSelectTopLevelsDlg::EntryText(const QString &factNo, const QString &number,
                                       const QString &description) {
    // Padding sets a minimum width and cuts nothing: code "12" becomes "12" plus two blanks, while
    // a number of 18 characters stays whole. The list sorts on this text, so the code counts
    // first.
    return factNo.leftJustified(4, QLatin1Char(' ')) + QLatin1Char('\t') +
           number.leftJustified(15, QLatin1Char(' ')) + QLatin1Char('\t') + description;
}

void TSelectTopLevelsDlg::OnInitDialog() {
    m_list->clear();
    // Reading starts at the row the table stands on, without a rewind, and ends at the first
    // failed step or read; a null table leaves the list empty.
    TProductTable *t = TabProduct1;
    // The owner leaves the table on its first row.
    for (bool on = t && t->ReadRecord(); on; on = t->recnext() && t->ReadRecord()) {
        // The number as the maker writes it and the texts in the data language, as the index's rows
        // show them; a specification that is no dictionary code shows as stored.
        auto *item = new QListWidgetItem(EntryText(t->Text(1), FormatByTemplate(t->Text(2), t->Text(1)),
                                                   DescriptionAndSpec(t->Text(3), t->Text(4))));
        // The key keeps the number as stored, not the formatted one shown.
        item->setData(kKeyRole, t->Text(1) + QLatin1Char('\t') + t->Text(2));
        m_list->addItem(item);
    }
    TranslateDialogTexts(this);
}

// Rows are added in list order, not in the order they were marked; with none marked the dialog
// still closes as accepted.
void TSelectTopLevelsDlg::accept() {
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            m_owner->AddRow(m_list->item(i)->data(kKeyRole).toString());
    TScaledFontDlg::accept();
}

void TSelectTopLevelsDlg::reject() {
    TScaledFontDlg::reject();
}
