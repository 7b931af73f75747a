/*
 * Describes the note links of assembly items to the keyed table base: the columns to bind, their
 * order and the form of the key parts.
 */
#include "data/tables/assy_note_table.h"

#include "data/catalogue.h"
#include "util/load_text.h"

TAssyNoteTable::TAssyNoteTable() {
    tableName = QStringLiteral("SSENOTE");
    tableTitle = LoadText(45115);
    typeId = 22;
    keyColumnCount = 3;
    wholeRangeKeyParts = 2;
    columnList = QStringLiteral("FACTNO,ASSY_NO,ITEM_NO,CODE FROM ");
    sqlFlag = CatalogueSession.IsSql ? 1 : 0;
}

// The ordinals follow the order of the names in columnList; change both together.
std::vector<TKeyedTable::Column> TAssyNoteTable::ColumnsToBind() const {
    return {{"FACTNO", 1}, {"ASSY_NO", 2}, {"ITEM_NO", 3}, {"CODE", 4}};
}

QStringList TAssyNoteTable::OrderColumns() const {
    return {QStringLiteral("FACTNO"), QStringLiteral("ASSY_NO"), QStringLiteral("ITEM_NO")};
}

// Only ITEM_NO goes through TwoDigits; the other key columns are compared as given.
QString TAssyNoteTable::KeyPart(const QString &column, const QString &value) const {
    return column == QLatin1String("ITEM_NO") ? TwoDigits(value) : value;
}
