/*
 * Describes the table of service-manual links to the keyed-table base class: its key, its sort
 * orders and the columns to bind. BindColumns turns the column count into schemaVariant, which
 * ColumnsToBind then reads, so the variant must be set first.
 */
#include "data/tables/serv_db_table.h"

#include "data/catalogue.h"
#include "util/load_text.h"

TServDbTable::TServDbTable() {
    tableName = QStringLiteral("SERVDB");
    tableTitle = LoadText(45162);
    typeId = 25;
    keyColumnCount = 4;
    wholeRangeKeyParts = 2;
    columnList = QStringLiteral("* FROM ");
    sqlFlag = CatalogueSession.IsSql ? 1 : 0;
}

int TServDbTable::BindColumns() {
    schemaVariant = columnCount == 8 ? 1 : columnCount == 11 ? 2 : 0;
    return TKeyedTable::BindColumns();
}

std::vector<TKeyedTable::Column> TServDbTable::ColumnsToBind() const {
    std::vector<Column> c = {{"FACTNO", 1},   {"ASSY_NO", 2}, {"ITEM_NO", 3}, {"POS_NO", 4},
                             {"HELPFILE", 5}, {"TOPIC", 6},   {"LINKTYPE", 7}};
    if (schemaVariant >= 1)
        c.push_back({"LINKDESCR", 8});
    // Variant 2 has added column 8 above, so columns 1 to 11 are bound without a gap. Counts such
    // as 9 or 10 give variant 0 and bind seven.
    if (schemaVariant == 2)
        c.insert(c.end(), {{"COL9", 9}, {"COL10", 10}, {"COL11", 11}});
    return c;
}

QStringList TServDbTable::OrderColumns() const {
    if (indexNumber == 1)
        return {QStringLiteral("HELPFILE"), QStringLiteral("TOPIC"),   QStringLiteral("FACTNO"),
                QStringLiteral("ASSY_NO"),  QStringLiteral("ITEM_NO"), QStringLiteral("POS_NO")};
    return {QStringLiteral("FACTNO"), QStringLiteral("ASSY_NO"), QStringLiteral("ITEM_NO"),
            QStringLiteral("POS_NO")};
}
