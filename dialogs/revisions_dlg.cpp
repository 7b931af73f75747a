#include "dialogs/revisions_dlg.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/part_table.h"
#include "data/tables/revisions_table.h"
#include "dialogs/dialog_services.h"
#include "platform/widgets/modal_dialog.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The revision's key and text as one record: the key fills its four bytes, or the padding after a shorter
// key ends the record there. Either way its first four characters are the serial variant that lines and
// pages carry in SN_NO.
QString CurrentRevision(TRevisionsTable *rev) {
    const QByteArray key = rev->Key();
    return QString::fromLatin1(key) + (key.size() == TRevisionsTable::KeyLength ? rev->Text() : QString());
}
} // namespace

bool ChooseRevision(QWidget *parent, const QString &key, QString *revision, const QString &onView) {
    if (!revision)
        return false;
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    TRevisionsTable *rev = TabRevisions;
    if (!pcs || !rev || !pcs->dbseek(key, 0, 0) || !pcs->ReadRecord() || !pcs->serial) {
        revision->clear();
        return true;
    }
    rev->Load(&key);
    if (!rev->recfirst() || !rev->ReadRecord()) {
        revision->clear();
        return true;
    }
    const QString first = CurrentRevision(rev);
    if (!rev->recnext()) {
        *revision = first;
        return true;
    }
    // The line of the revision on view is marked at the start.
    int selection = 0;
    const QString onViewKey = onView.left(TRevisionsTable::KeyLength);
    if (!onViewKey.isEmpty()) {
        int row = 0;
        for (bool ok = rev->recfirst(); ok; ok = rev->recnext(), ++row) {
            if (rev->ReadRecord() && CurrentRevision(rev).left(TRevisionsTable::KeyLength) == onViewKey) {
                selection = row;
                break;
            }
        }
    }
    rev->recfirst();
    QString title = pcs->FactNo() + QStringLiteral("  ");
    if (!pcs->hiddenNumber)
        title += FormatByTemplate(pcs->PartNo(), pcs->FactNo());
    const QString descr =
        CatalogueTableFlags.Has(CatDict) ? GetDictText(pcs->Descr(), TextLanguage()) : pcs->Descr();
    title += QStringLiteral("  ") + descr + QLatin1Char(' ') + pcs->Spec();
    // The dialog keeps 127 characters of its title. The answer is taken only on OK: Cancel, Escape and
    // closing the window leave the caller's revision as it was.
    ModalDialog<TRevisionsDlg> dlg(parent, &selection, title.left(127));
    if (dlg.DoModal() != 1)
        return false;
    rev->recfirst();
    for (int i = 0; i < selection; ++i)
        if (!rev->recnext())
            break;
    *revision = rev->ReadRecord() ? CurrentRevision(rev) : first;
    return true;
}

TRevisionsDlg::TRevisionsDlg(QWidget *parent, int *selection, const QString &title)
    : TScaledFontDlg(kTemplateId, parent), m_selection(selection), m_title(title.left(127)) {
    SetControlId(this, kTemplateId);
    m_list = new QListWidget(this);
    SetControlId(m_list, kListId);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    SetControlId(ok, 1);
    connect(box, &QDialogButtonBox::accepted, this, &TRevisionsDlg::accept);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TRevisionsDlg::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(box);
    resize(420, 260);
}

void TRevisionsDlg::OnInitDialog() {
    setWindowTitle(m_title);
    m_list->clear();
    if (TRevisionsTable *rev = TabRevisions) {
        for (int ok = rev->ReadRecord(); ok; ok = rev->recnext() && rev->ReadRecord())
            m_list->addItem(rev->Text());
    }
    if (m_list->count() > 0) {
        const int marked =
            m_selection && *m_selection > 0 && *m_selection < m_list->count() ? *m_selection : 0;
        m_list->setCurrentRow(marked);
    }
    TranslateDialogTexts(this);
}

void TRevisionsDlg::accept() {
    if (m_selection)
        *m_selection = m_list->currentRow() >= 0 ? m_list->currentRow() : 0;
    TScaledFontDlg::accept();
}
