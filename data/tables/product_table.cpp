/*
 * Registers the PRODUCT table under number 11 during static initialisation and shapes it for the
 * shared item ordering, keyed by FACTNO and ASSY_NO, with dictColumn pointing at DESCR.
 */
#include "data/tables/product_table.h"

#include "util/load_text.h"

namespace {
const bool registered = (RegisterTableClass(11, []() -> TDbTable * { return new TProductTable; }), true);
}

TProductTable::TProductTable() {
    (void)registered;
    tableName = QStringLiteral("PRODUCT");
    tableTitle = LoadText(45187);
    typeId = 11;
    keyColumnCount = 2;
    dictColumn = 3;
    SetShape(QStringLiteral("ASSY_NO"),
             {QStringLiteral("FACTNO"), QStringLiteral("ASSY_NO"), QStringLiteral("DESCR"),
              QStringLiteral("SPEC"), QStringLiteral("INTERNO"), QStringLiteral("ASL")});
}
