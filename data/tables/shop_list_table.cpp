/*
 * Opens a shopping list kept in its own database file and reads, finds and writes its lines. Open
 * checks the list name, opens the file, installs it in DbHandleTable under the entry for a first
 * or second list and then opens the table on it; BindColumns ties the field binders to as many
 * columns as the schema variant has. The write methods pass through InWriteTransaction, which
 * refuses a write outside a transaction. TabShopList is the shared list that FindShopListItem
 * searches.
 */
#include "data/tables/shop_list_table.h"

#include "data/catalogue.h"
#include "data/working_db.h"
#include "data/write_transaction.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "util/files.h"
#include "util/load_text.h"

TShopListTable *TabShopList = nullptr;

namespace {

// Schema variant by column count of the list's table.
int VariantOf(int columns) {
    // A count not listed, such as 12 or 18, gives 0, and BindColumns then binds the first eleven
    // columns and no later ones.
    switch (columns) {
    case 13:
        return 1;
    case 14:
        return 2;
    case 15:
        return 3;
    case 16:
        return 4;
    case 17:
        return 5;
    case 19:
        return 6;
    default:
        return 0;
    }
}

} // namespace

TShopListTable::TShopListTable(const QString &folder) : Alias(LoadText(45136)), listFolder(folder) {
    tableName = QStringLiteral("REQ");
    tableTitle = LoadText(45136);
    typeId = 14;
    keyColumnCount = 2;
    sqlFlag = 0;
}

// Asks about the database of this table; after a refusal the write methods return 0 without
// calling the base class.
bool TShopListTable::InWriteTransaction() {
    if (WriteTransaction::Open(Database()))
        return true;
    RefuseWrite(QStringLiteral("the list %1 was written outside a transaction").arg(tableName));
    return false;
}

int TShopListTable::put_recappend() {
    return InWriteTransaction() ? TDbTable::put_recappend() : 0;
}

int TShopListTable::put_recupdate() {
    return InWriteTransaction() ? TDbTable::put_recupdate() : 0;
}

int TShopListTable::put_numbers(const QVariant &bookmark, const QString &key,
                                const std::vector<const TNumBinder *> &columns) {
    return InWriteTransaction() ? TDbTable::put_numbers(bookmark, key, columns) : 0;
}

int TShopListTable::recappend() {
    return InWriteTransaction() ? TDbTable::recappend() : 0;
}

int TShopListTable::recdelete() {
    return InWriteTransaction() ? TDbTable::recdelete() : 0;
}

int TShopListTable::BindColumns() {
    schemaVariant = VariantOf(columnCount);
    // The array order is the column order: FACTNO binds to column 1, TODEL to column 11.
    TFieldBinder *always[] = {&FACTNO, &PCS_NO, &FASSY, &ASSY_NO, &ITEM_NO, &POS_NO,
                              &QTY,    &UPRICE, &SUGG,  &NBACC,   &TODEL};
    for (int i = 0; i < int(std::size(always)); ++i) {
        TFieldBinder *b = always[i];
        // A GetType() of 1 marks a text binder; the static_cast is valid only while type and class
        // agree.
        const int r = b->GetType() == 1 ? static_cast<TTextBinder *>(b)->Bind(this, i + 1)
                                        : static_cast<TNumBinder *>(b)->Bind(this, i + 1);
        if (r)
            return r;
    }
    // Later columns by variant; a failure here is passed over.
    struct Later {
        TFieldBinder *binder;
        int ordinal;
        int minVariant;
    };
    const Later later[] = {{&DELIV, 12, 1}, {&WOPOS, 13, 1},   {&MORINT, 14, 2}, {&COMMENT, 15, 3},
                           {&UCOST, 16, 4}, {&VARIOUS, 17, 5}, {&DESCR, 18, 6},  {&SPEC, 19, 6}};
    for (const Later &l : later) {
        if (schemaVariant < l.minVariant)
            continue;
        if (l.binder->GetType() == 1)
            static_cast<TTextBinder *>(l.binder)->Bind(this, l.ordinal);
        else
            static_cast<TNumBinder *>(l.binder)->Bind(this, l.ordinal);
    }
    return 0;
}

void TShopListTable::SetSeekValues(const QString &key, int keyParts) {
    lastKeyText = key;
    QString factno, pcsno;
    SplitFields2(key, factno, pcsno);
    seekValues = keyParts == 1 ? QStringList{factno} : QStringList{factno, pcsno};
}

void TShopListTable::CopyCurrentKey() {
    ReadRecord();
    // Same form as the key that SetSeekValues splits.
    currentOrderText = FACTNO.Text() + QLatin1Char('\t') + PCS_NO.Text();
}

int TShopListTable::Open(int second) {
    const int number = second ? SecondShopListDbNumber : ShopListDbNumber;
    // The name becomes part of a file path, so it is checked before use.
    if (!IsValidListName(tableName)) {
        ShowMessageBox(LoadText(45990).replace(QLatin1String("%s"), tableName), MB_OK | MB_ICONSTOP);
        return 0;
    }
    const QString path = FindFileNoCase(JoinPath(tableName + QStringLiteral(".MDB"), listFolder));
    // Held locally until it has opened, so a failure here leaves the list already open untouched.
    auto db = std::make_unique<CDaoDatabase>();
    try {
        db->Open(path, false, false);
    } catch (const CDaoException &e) {
        ShowMessageBox(path + QStringLiteral("\n\n") + e.description(), MB_OK | MB_ICONSTOP,
                       LoadText(49117).replace(QLatin1String("%s"), Alias));
        return 0;
    }
    // The table goes before the database it reads.
    Close();
    CloseDbHandle(number);
    DbHandleTable[number] = std::move(db);
    // Remembered so that the Close without an argument knows which entry to release; 0 means none.
    dbNumber = number;
    if (!TDbTable::Open(number, 0, 0)) {
        CloseDbHandle(number);
        dbNumber = 0;
        return 0;
    }
    return 1;
}

int TShopListTable::Close(int second) {
    TDbTable::Close();
    CloseDbHandle(second ? SecondShopListDbNumber : ShopListDbNumber);
    dbNumber = 0;
    return 0;
}

int TShopListTable::Close() {
    const int r = TDbTable::Close();
    if (dbNumber)
        CloseDbHandle(dbNumber);
    dbNumber = 0;
    return r;
}

int FindShopListItem(const QString &key, bool naturalOrder) {
    if (!TabShopList)
        return 0;
    if (naturalOrder) {
        QString factno, pcsno;
        SplitFields2(key, factno, pcsno);
        // Locates by part number alone; the comma expression reads the line found and then yields
        // 1.
        return TabShopList->Locate(pcsno, 0, 2) ? (TabShopList->ReadRecord(), 1) : 0;
    }
    if (!TabShopList->dbseek(key, 0, 99))
        return 0;
    TabShopList->ReadRecord();
    return 1;
}
