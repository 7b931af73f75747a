// The lines of one shopping list, in the list's own database file (the list name + ".MDB" in the list
// folder); the table bears the list's name.
#pragma once

#include "data/db_table.h"

class TShopListTable : public TDbTable {
public:
    explicit TShopListTable(const QString &listFolder = {});

    // The list's name; "REQ" from construction.
    void SetListName(const QString &name) { tableName = name; }
    const QString &ListFolder() const { return listFolder; }
    // Shown in the message when the list's database cannot be opened.
    QString Alias;

    // Opens the list's database as entry 8 (second) or 3 and the table on it; nonzero on success.
    int Open(int second);
    // Closes the table and its database.
    int Close(int second);
    int Close() override;

    int SchemaVariant() const { return schemaVariant; }

    // A line is written only inside a write transaction of the list's file (WriteTransaction): a line
    // changed from a value read outside one may undo another program's change of it. Outside one the
    // write is refused.
    int put_recappend() override;
    int put_recupdate() override;
    int put_numbers(const QVariant &bookmark, const QString &key,
                    const std::vector<const TNumBinder *> &columns) override;
    int recappend() override;
    int recdelete() override;

    int BindColumns() override;
    void SetSeekValues(const QString &key, int keyParts) override;
    void CopyCurrentKey() override;

    TTextBinder FACTNO, PCS_NO, FASSY, ASSY_NO, ITEM_NO, POS_NO;
    TNumBinder QTY, UPRICE, SUGG, NBACC;
    TTextBinder TODEL;
    TNumBinder DELIV;    // variant above 0
    TTextBinder WOPOS;   // variant above 0
    TTextBinder MORINT;  // variant above 1
    TTextBinder COMMENT; // variant above 2
    TNumBinder UCOST;    // variant above 3
    TTextBinder VARIOUS; // variant above 4
    TTextBinder DESCR;   // variant above 5
    TTextBinder SPEC;    // variant above 5

private:
    using TDbTable::Open;
    bool InWriteTransaction();
    QString listFolder;
    int dbNumber = 0;
};

// The open shopping list; null while no list is open.
extern TShopListTable *TabShopList;

// key: FACTNO, tab, PCS_NO. In entry order (naturalOrder) the first line with that part number, else
// the line with the whole key; 1 when found, the line then being current and read.
int FindShopListItem(const QString &key, bool naturalOrder);
