/*
 * Sets up RECOMPARTS with a three-column key and a fixed title, not a loaded one.
 */
#include "data/tables/recom_parts_table.h"

TRecomPartsTable::TRecomPartsTable() {
    tableName = QStringLiteral("RECOMPARTS");
    tableTitle = QStringLiteral("RECOMPARTS");
    typeId = 36;
    keyColumnCount = 3;
    columnList = QStringLiteral("FACT_NO,PCS_NO,SEQ_NO,FCHIL,PCS_LINK,QTY FROM ");
}
