/*
 * Describes INTERNO in two orders, by part or by internal number.
 */
#include "data/tables/interno_table.h"

#include "data/tables/column_name.h"
#include "util/load_text.h"

QString TInternoTable::InternalAlias;

TInternoTable::TInternoTable() {
    tableName = QStringLiteral("INTERNO");
    // The alias is read at construction; setting it later leaves this title unchanged.
    tableTitle =
        LoadText(45083) + QLatin1Char(' ') + (InternalAlias.isEmpty() ? LoadText(45056) : InternalAlias);
    typeId = 26;
    keyColumnCount = 4;
    wholeRangeKeyParts = 2;
    columnList = QStringLiteral("* FROM ");
}

QStringList TInternoTable::OrderColumns() const {
    // The third column's name varies between catalogues; a name that is not a plain identifier
    // gives way to CODE.
    const QString code = CatalogueColumnName(NameAt(3, QString()), QStringLiteral("CODE"));
    if (indexNumber == 1)
        return {QStringLiteral("INTERBIS"), QStringLiteral("FACTNO"), QStringLiteral("PCS_NO"), code};
    return {QStringLiteral("FACTNO"), QStringLiteral("PCS_NO"), code, QStringLiteral("INTERBIS")};
}
