/*
 * Creates, opens, extends and closes the shopping list behind the global TabShopList, which is
 * null while no list is open. The commands ask their questions in dialogs and then call the
 * functions that work on the list files. Changes to lines go through the table's single record
 * buffer: a lookup or ClearRecord prepares it, the fields are set, and put_recupdate or
 * put_recappend writes it. ChangeShoppingList puts such writes into one transaction and offers a
 * retry when they fail.
 */
#include "shopping/list_commands.h"

#include "data/catalogue.h"
#include "data/tables/shop_list_table.h"
#include "data/working_db.h"
#include "data/write_transaction.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/widgets/modal_dialog.h"
#include "shopping/header_dlg.h"
#include "shopping/header_fields.h"
#include "shopping/list_files.h"
#include "shopping/list_names.h"
#include "shopping/shop_services.h"
#include "util/files.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The buttons carry IDOK and IDCANCEL as control numbers and end the dialog through accept and
// reject. The dialog owns the box as its parent.
QDialogButtonBox *OkCancel(QDialog *dlg) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}

bool ListFolderReady() {
    const QString folder = ShopSettings().ListFolder;
    // An empty setting counts as a missing folder, and the message then shows an empty text under
    // its title.
    if (!folder.isEmpty() && DirectoryExists(folder))
        return true;
    ShowMessageBox(LoadText(49046).replace(QLatin1String("%s"), ShoppingListAlias()), MB_OK | MB_ICONWARNING,
                   folder);
    return false;
}

void Refresh(bool clearMarks) {
    if (ShopViewerLink *view = ShopViewer())
        view->RefreshListState(clearMarks);
}

} // namespace

TNewListDlg::TNewListDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(ShoppingListAlias());
    SetControlId(this, kTemplateId);
    m_name = new QLineEdit(this);
    m_name->setMinimumWidth(260);
    SetControlId(m_name, kNameId);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Name"), this));
    layout->addWidget(m_name);
    layout->addWidget(OkCancel(this));
    TranslateDialogTexts(this);
}

QString TNewListDlg::Name() const {
    return m_name->text();
}

TShoppingListFilesDlg::TShoppingListFilesDlg(QWidget *parent, const QString &listFolder, bool appendAllowed)
    : QDialog(parent) {
    setWindowTitle(LoadText(45241).replace(QLatin1String("%s"), ShoppingListAlias()));
    SetControlId(this, kTemplateId);
    m_names = new QComboBox(this);
    m_names->setEditable(true);
    m_names->setMinimumWidth(260);
    m_names->addItems(ListNamesInFolder(listFolder));
    // Nothing is preselected, so OK without a choice returns an empty name, which ShoppingListLoad
    // takes as nothing to do.
    m_names->setCurrentIndex(-1);
    SetControlId(m_names, kNameId);
    m_append = new QCheckBox(tr("Append to current list"), this);
    SetControlId(m_append, kAppendId);
    m_append->setVisible(appendAllowed);
    // Hiding alone would not be enough, since Append() tests isEnabled().
    m_append->setEnabled(appendAllowed);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_names);
    layout->addWidget(m_append);
    layout->addWidget(OkCancel(this));
    TranslateDialogTexts(this);
}

QString TShoppingListFilesDlg::Name() const {
    return m_names->currentText().left(MaxListNameLength);
}

bool TShoppingListFilesDlg::Append() const {
    return m_append->isEnabled() && m_append->isChecked();
}

ShopListTransaction::ShopListTransaction() {
    // Without an open list m_transaction stays null; Began and Commit then answer false and Why
    // gives the reason.
    if (TabShopList && TabShopList->IsOpen())
        m_transaction = std::make_unique<WriteTransaction>(*TabShopList);
}

// Defaulted here, where WriteTransaction is a complete type, as the unique_ptr needs to delete it.
ShopListTransaction::~ShopListTransaction() = default;

bool ShopListTransaction::Began() const {
    return m_transaction && m_transaction->Began();
}

bool ShopListTransaction::Commit() {
    return m_transaction && m_transaction->Commit();
}

QString ShopListTransaction::Why() const {
    if (!m_transaction)
        return QStringLiteral("no list is open");
    return m_transaction->Why();
}

bool ChangeShoppingList(const QString &what, const std::function<bool(TShopListTable &list)> &change) {
    for (;;) {
        // The global is read again on each try. With no open list the answer is false without a
        // message.
        TShopListTable *list = TabShopList;
        if (!list)
            return false;
        QString why;
        {
            // The failure is told here once, with the choice to try again, not by each write.
            list->ReportWrites(false);
            // The guard is declared before the transaction and so runs after it is destroyed:
            // write reports stay off during a rollback and come back on every way out of the
            // block, the return included.
            const auto reportAgain = qScopeGuard([list] { list->ReportWrites(true); });
            ShopListTransaction transaction;
            if (!transaction.Began()) {
                why = transaction.Why();
            } else if (!change(*list)) {
                why = list->LastWriteFailure();
                // `change` may answer false without a recorded write failure; the message then
                // names the file, as in "ABC.MDB did not take it".
                if (why.isEmpty())
                    why =
                        QStringLiteral("%1 did not take it").arg(list->TableName() + QStringLiteral(".MDB"));
            } else if (transaction.Commit()) {
                return true;
            } else {
                why = transaction.Why();
            }
        }
        // The block above has ended, so the transaction is gone before the user is asked and is
        // not held open while the message waits. The four texts go into one arg() call, so a "%1"
        // inside a list name or reason is not replaced in turn.
        const QString text =
            QStringLiteral("%1 could not be stored in %2 %3: %4.\n\nTry again? Cancel leaves the "
                           "list as it is stored.")
                .arg(what, ShoppingListAlias(), list->TableName(), why);
        if (ShowMessageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION, ShoppingListAlias()) != IDRETRY)
            return false;
    }
}

void CloseShoppingList() {
    if (!TabShopList)
        return;
    TabShopList->Close();
    delete TabShopList;
    // Other functions here test this pointer to see whether a list is open, so it must not outlive
    // the table.
    TabShopList = nullptr;
}

int CreateShoppingList(const QString &name, const QString &folder) {
    return CreateShoppingListDb(name, folder, ShopCatalogueNow().PartNumberWidth(),
                                !ShopSettings().ListsWithoutIndex);
}

bool OpenShoppingList(const QString &name, const QString &folder) {
    // The open list is closed before the new one is tried, so a failed open leaves no list open.
    // TabShopList is set only after Open succeeded.
    CloseShoppingList();
    auto *list = new TShopListTable(folder);
    list->Alias = ShoppingListAlias();
    list->SetListName(name);
    if (!list->Open(0)) {
        delete list;
        return false;
    }
    TabShopList = list;
    return true;
}

bool AddPartToList(const QString &factNo, const QString &partNo, double qty) {
    TShopListTable *list = TabShopList;
    if (!list)
        return false;
    // The key is manufacturer, TAB, part number. The lookup also makes the found line the current
    // record: with QTY 3 and NBACC 1 in it, adding 2 stores QTY 5 and NBACC 2.
    if (FindShopListItem(factNo + QLatin1Char('\t') + partNo, ShopSettings().ByPartNumberOnly)) {
        list->QTY.value += qty;
        list->SUGG.value += qty;
        list->NBACC.value += 1;
        return list->put_recupdate() == 1;
    }
    // The buffer may still hold another line; clearing it keeps fields not set below from carrying
    // over.
    list->ClearRecord();
    list->FACTNO.SetText(factNo);
    list->PCS_NO.SetText(partNo);
    list->QTY.value = qty;
    list->SUGG.value = qty;
    list->NBACC.value = 1;
    list->TODEL.SetText(QStringLiteral("F"));
    // DESCR and SPEC are filled only from schema variant 6 on. A part the catalogue does not have
    // is still added, without these texts.
    if (list->SchemaVariant() >= 6)
        if (const std::optional<ShopPart> part = ShopCatalogueNow().FindPart(factNo, partNo)) {
            list->DESCR.SetText(part->Description);
            list->SPEC.SetText(part->Spec);
        }
    return list->put_recappend() == 1;
}

bool AppendShoppingList(const QString &name, const QString &folder) {
    TShopListTable other(folder);
    other.Alias = ShoppingListAlias();
    other.SetListName(name);
    // Both lists must be available before a transaction starts. The source has its own table
    // object, so reading its lines does not disturb the record buffer of the open list.
    if (!TabShopList || !other.Open(1))
        return false;
    const int b = other.SchemaVariant();
    // Each line is added to what the open list holds when it is written, all of them or none.
    const bool stored =
        ChangeShoppingList(QStringLiteral("The lines of %1").arg(name), [&](TShopListTable &list) {
            const int a = list.SchemaVariant();
            // The walk begins at the first source line on each run, because a retry calls this
            // function again after the earlier attempt was rolled back.
            for (int ok = other.recfirst(); ok; ok = other.recnext()) {
                other.ReadRecord();
                const QString key = other.FACTNO.Text() + QLatin1Char('\t') + other.PCS_NO.Text();
                if (FindShopListItem(key, ShopSettings().ByPartNumberOnly)) {
                    // Only the amounts grow on an existing line; its price and texts stay. QTY 4
                    // and NBACC 2 here with QTY 3 and NBACC 1 in the source give 7 and 3.
                    list.QTY.value += other.QTY.value;
                    list.SUGG.value += other.SUGG.value;
                    list.NBACC.value += other.NBACC.value;
                    // A field that depends on the schema variant is copied only when both lists
                    // have it. With variant 6 here and 1 in the source, DELIV and WOPOS are
                    // copied, but not MORINT, DESCR or SPEC.
                    if (a >= 1 && b >= 1)
                        list.DELIV.value += other.DELIV.value;
                    // One failed write ends the walk, and ChangeShoppingList then drops the lines
                    // written before it too.
                    if (list.put_recupdate() != 1)
                        return false;
                    continue;
                }
                list.ClearRecord();
                for (auto [to, from] : {std::pair{&list.FACTNO, &other.FACTNO},
                                        {&list.PCS_NO, &other.PCS_NO},
                                        {&list.FASSY, &other.FASSY},
                                        {&list.ASSY_NO, &other.ASSY_NO},
                                        {&list.ITEM_NO, &other.ITEM_NO},
                                        {&list.POS_NO, &other.POS_NO},
                                        {&list.TODEL, &other.TODEL}})
                    to->SetText(from->Text());
                list.QTY.value = other.QTY.value;
                list.UPRICE.value = other.UPRICE.value;
                list.SUGG.value = other.SUGG.value;
                list.NBACC.value = other.NBACC.value;
                if (a >= 6 && b >= 6) {
                    list.DESCR.SetText(other.DESCR.Text());
                    list.SPEC.SetText(other.SPEC.Text());
                }
                if (a >= 1 && b >= 1) {
                    list.DELIV.value = other.DELIV.value;
                    list.WOPOS.SetText(other.WOPOS.Text());
                }
                if (a >= 2 && b >= 2)
                    list.MORINT.SetText(other.MORINT.Text());
                if (list.put_recappend() != 1)
                    return false;
            }
            return true;
        });
    // Reached after success and failure alike, so the source does not stay open.
    other.Close(1);
    return stored;
}

bool RequireOpenList(QWidget *parent) {
    if (!TabShopList)
        ShoppingListNew(parent);
    // The global decides, not the result of ShoppingListNew; a cancelled New dialog therefore
    // leads to the message below.
    if (TabShopList)
        return true;
    ShowMessageBox(LoadText(45142).replace(QLatin1String("%s"), ShoppingListAlias()), MB_OK | MB_ICONWARNING,
                   ShoppingListAlias());
    return false;
}

bool ShoppingListNew(QWidget *parent) {
    if (!ListFolderReady())
        return false;
    QString name;
    {
        ModalDialog<TNewListDlg> dlg(parent);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        name = dlg->Name();
    }
    // An empty name ends the command without a message, as Cancel does, and is tested before
    // CleanNewListName changes the text.
    if (name.isEmpty())
        return false;
    name = CleanNewListName(name);
    const QString folder = ShopSettings().ListFolder;
    if (!PrepareNewShoppingList(name, folder))
        return false;
    Refresh(true);
    // The list is opened only when its database was created; either failure gives the same message
    // and skips the header fields.
    if (!CreateShoppingList(name, folder) || !OpenShoppingList(name, folder)) {
        ShowMessageBox(LoadText(49065), MB_OK | MB_ICONWARNING);
    } else if (HeaderFields && !HeaderFields->empty()) {
        // Mode 1 fills the fields while the dialog is being built and the result of DoModal is not
        // used, so the header file is written after Cancel too, with the automatic values and
        // saved defaults.
        ModalDialog<TShoppingListHeaderDlg> header(parent, 1);
        header.DoModal();
        WriteHeaderFile();
    }
    Refresh(true);
    return TabShopList != nullptr;
}

void ShoppingListLoad(QWidget *parent) {
    if (!ListFolderReady())
        return;
    const QString folder = ShopSettings().ListFolder;
    QString name;
    bool append = false;
    {
        // Appending is offered only while a list is open. After Cancel the name stays empty and
        // the file part below is skipped.
        ModalDialog<TShoppingListFilesDlg> dlg(parent, folder, TabShopList != nullptr);
        if (dlg.exec() == QDialog::Accepted) {
            name = dlg->Name().trimmed();
            append = dlg->Append();
        }
    }
    if (!name.isEmpty()) {
        const QString path = JoinPath(name + QStringLiteral(".MDB"), folder);
        // The name is checked as well as the file, because the combo is editable and accepts typed
        // text. The message shows the full path that was looked for.
        if (!IsValidListName(name) || !QFileInfo(FindFileNoCase(path)).isFile()) {
            ShowMessageBox(path, MB_OK | MB_ICONSTOP, LoadText(49038));
        } else if (append) {
            // Appending takes over lines only; the header file is read just for a list that was
            // opened in place of the old one.
            AppendShoppingList(name, folder);
        } else if (OpenShoppingList(name, folder)) {
            ReadHeaderFile();
        }
    }
    // This runs after Cancel and failures too: a failed open has already closed the previous list,
    // and the viewer must follow.
    Refresh(false);
}
