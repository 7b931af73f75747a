/*
 * Describes CLIENT to the shared table code: one key column and eight columns in BindColumns'
 * ordinal order.
 */
#include "data/tables/client_table.h"

#include "util/load_text.h"

TClientTable::TClientTable() {
    tableName = QStringLiteral("CLIENT");
    tableTitle = LoadText(45263);
    typeId = 27;
    keyColumnCount = 1;
    columnList =
        QStringLiteral("CLIENTCODE,CLIENTNAME,ADDRESS1,ADDRESS2,CITY,STATEORPROVINCE,AREACODE,COUNTRY FROM ");
}
