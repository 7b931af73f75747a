/*
 * Sets up the cross-reference table of parts: its six selected columns and a sort order that puts
 * the part before its references.
 */
#include "data/tables/xref_table.h"

#include "util/load_text.h"

TXrefTable::TXrefTable() {
    tableName = QStringLiteral("XREF");
    tableTitle = LoadText(45019);
    typeId = 18;
    keyColumnCount = 4;
    wholeRangeKeyParts = 2;
    columnList = QStringLiteral("FACTNO,PCS_NO,FACTXREF,XREF_NO,XTYPE,COMMEN FROM ");
}

QStringList TXrefTable::OrderColumns() const {
    return {QStringLiteral("FACTNO"), QStringLiteral("PCS_NO"), QStringLiteral("FACTXREF"),
            QStringLiteral("XREF_NO")};
}
