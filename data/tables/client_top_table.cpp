/*
 * Describes CLIENT_TOP in two orders: by client and item, or, on index 1, by assembly with the
 * client key appended to settle ties.
 */
#include "data/tables/client_top_table.h"

#include "util/load_text.h"

TClientTopTable::TClientTopTable() {
    tableName = QStringLiteral("CLIENT_TOP");
    tableTitle = LoadText(45265);
    typeId = 28;
    keyColumnCount = 2;
    columnList = QStringLiteral("CLIENTCODE,ITEM_NO,FACT_NO,ASSY_NO,QTY,DESCRIPTION FROM ");
}

QStringList TClientTopTable::OrderColumns() const {
    const QStringList key = {QStringLiteral("CLIENTCODE"), QStringLiteral("ITEM_NO")};
    return indexNumber == 1 ? QStringList{QStringLiteral("FACT_NO"), QStringLiteral("ASSY_NO")} + key : key;
}

// Index 1 ranges over FACT_NO and ASSY_NO together; otherwise CLIENTCODE alone.
QStringList TClientTopTable::RangeColumns() const {
    return indexNumber == 1 ? OrderColumns().mid(0, 2) : OrderColumns().mid(0, 1);
}
