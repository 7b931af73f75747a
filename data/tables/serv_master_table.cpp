/*
 * Registers the service-manual table under class number 32 during static initialisation and sets
 * up its columns and sort orders.
 */
#include "data/tables/serv_master_table.h"

#include "util/load_text.h"

namespace {
const bool registered = (RegisterTableClass(32, []() -> TDbTable * { return new TServMasterTable; }), true);
}

TServMasterTable::TServMasterTable() {
    (void)registered;
    tableName = QStringLiteral("SERV_MASTER");
    tableTitle = LoadText(45270);
    typeId = 32;
    keyColumnCount = 2;
    dictColumn = 3;
    // The order fixes the ordinals that the accessors and dictColumn use: 3 is DESCR.
    columnList = QStringLiteral("FACT_NO,CODE,DESCR,SPEC,HELPFILE,MANTYPE FROM ");
}

QStringList TServMasterTable::OrderColumns() const {
    if (indexNumber == 1)
        return {QStringLiteral("DESCR"), QStringLiteral("FACT_NO"), QStringLiteral("CODE")};
    return {QStringLiteral("FACT_NO"), QStringLiteral("CODE")};
}
