/*
 * Sets up PELINI as a two-column table with PELKEY as its whole key.
 */
#include "data/tables/pel_ini_table.h"

#include "util/load_text.h"

TPelIniTable::TPelIniTable() {
    tableName = QStringLiteral("PELINI");
    tableTitle = LoadText(45302);
    typeId = 36;
    keyColumnCount = 1;
    columnList = QStringLiteral("PELKEY,PELVALUE FROM ");
}
