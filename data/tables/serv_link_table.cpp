/*
 * Reads the links from assembly items to places in service manuals and carries a serial and model
 * filter with the table's position. BindColumns decides from the column count whether the
 * applicability columns exist; GetApplicability depends on that flag. The filter is saved and
 * restored with the position, around the base class's own work.
 */
#include "data/tables/serv_link_table.h"

#include "data/table_position.h"

#include "data/tables/column_name.h"
#include "util/load_text.h"

bool ServLinkHasApplicability = false;

TServLinkTable::TServLinkTable() {
    tableName = QStringLiteral("SERV_LINK");
    tableTitle = LoadText(45272);
    typeId = 33;
    keyColumnCount = 2;
    wholeRangeKeyParts = 2;
    columnList = QStringLiteral("* FROM ");
}

int TServLinkTable::BindColumns() {
    columns.clear();
    ServLinkHasApplicability = columnCount > 7;
    schemaVariant = ServLinkHasApplicability ? 1 : 0;
    return BindRange(1, ServLinkHasApplicability ? 10 : 7);
}

QString TServLinkTable::OrderName(int ordinal, const QString &expected) const {
    return CatalogueColumnName(NameAt(ordinal, QString()), expected);
}

QStringList TServLinkTable::OrderColumns() const {
    // The whole row tells links apart: the item, the manual and the place in it.
    const QStringList item = {OrderName(1, QStringLiteral("FACTNO")), OrderName(2, QStringLiteral("ASSYNO")),
                              OrderName(3, QStringLiteral("ITEMNO")), OrderName(4, QStringLiteral("POSNO"))};
    const QStringList manual = {OrderName(5, QStringLiteral("MASTERFACTNO")),
                                OrderName(6, QStringLiteral("CODE"))};
    const QString place = OrderName(7, QStringLiteral("TOPIC"));
    // RangeColumns takes the first two names, so index 1 ranges over a manual and index 0 over an
    // assembly.
    return indexNumber == 1 ? manual + item + QStringList{place} : item + manual + QStringList{place};
}

void TServLinkTable::GetApplicability(QString &from, QString &to, QString &model) {
    // Cleared first, so a table without the columns yields empty texts, not a caller's old values.
    from.clear();
    to.clear();
    model.clear();
    if (!ServLinkHasApplicability)
        return;
    ReadRecord();
    from = Text(8);
    to = Text(9);
    model = Text(10);
}

void TServLinkTable::SavePosition(TablePosition &out) {
    TKeyedRangeTable::SavePosition(out);
    out.hasApplicability = true;
    out.applicability = filter;
}

bool TServLinkTable::RestorePosition(const TablePosition &in) {
    // A position saved without a filter leaves the current one in place.
    if (in.hasApplicability)
        filter = in.applicability;
    return TKeyedRangeTable::RestorePosition(in);
}
