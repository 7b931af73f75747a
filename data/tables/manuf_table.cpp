/*
 * Describes the FACT table to the shared table code, registered under number 13. The bulky REM
 * column stays out of the row select and is fetched by its own statement for the current row's
 * FACTNO.
 */
#include "data/tables/manuf_table.h"

#include "util/load_text.h"
#include "util/text_helpers.h"

namespace {
const bool registered = (RegisterTableClass(13, []() -> TDbTable * { return new TManufTable; }), true);
}

TManufTable::TManufTable() {
    (void)registered;
    tableName = QStringLiteral("FACT");
    tableTitle = LoadText(45077);
    typeId = 13;
    keyColumnCount = 1;
    columnList = QStringLiteral("FACTNO,NAME,TEMPLATE,ALIAS,HASREM FROM ");
    hasLongRange = true;
    longFirst = longLast = RemColumn;
    checkAllColumns = true;
}

void TManufTable::BuildLongSelect(SqlText &out, int) {
    out.clear();
    out << "SELECT REM FROM " << Table() << " WHERE FACTNO = ";
    out.bind(FactNo());
}

// HASREM, the fifth selected column, tells whether fetching the long column is worthwhile.
bool TManufTable::HasRem() const {
    return IsTrueFlag(Text(5));
}
