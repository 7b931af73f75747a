/*
 * Reads set members in either direction, from a set to its members or from a member to its sets,
 * and follows paths through nested sets. The number of columns decides where the member's
 * manufacturer and number are found, so binding must settle that before the accessors are used.
 */
#include "data/tables/part_set_table.h"

#include "data/catalogue.h"
#include "util/load_text.h"

TPartSetTable::TPartSetTable() {
    tableName = QStringLiteral("SETS");
    tableTitle = LoadText(45122);
    typeId = 8;
    keyColumnCount = 3;
    wholeRangeKeyParts = 2;
    dictColumn = 4;
    columnList = QStringLiteral("* FROM ");
}

int TPartSetTable::BindColumns() {
    // With 8 or 9 columns FCHIL is column 7 and PCS_LINK column 8; otherwise PCS_LINK is column 7
    // and FACTNO stands in for FCHIL.
    schemaVariant = columnCount == 8 ? 1 : columnCount == 9 ? 2 : 0;
    columns.clear();
    if (const int r = BindRange(1, std::min(columnCount, 6)))
        return r;
    if (const int r = BindSlot(FchilSlot, schemaVariant == 0 ? 1 : 7))
        return r;
    if (const int r = BindSlot(PcsLinkSlot, schemaVariant == 0 ? 7 : 8))
        return r;
    if (schemaVariant == 2)
        return BindOne(9);
    return 0;
}

QStringList TPartSetTable::OrderColumns() const {
    const QStringList key = {QStringLiteral("FACTNO"), QStringLiteral("PCS_NO"), QStringLiteral("ITEM_SET")};
    if (indexNumber != 1)
        return key;
    // Before binding on the SQL catalogue the variant is read from the table's own columns.
    const bool hasFchil = Column(FchilSlot) ? schemaVariant != 0 : probedNames.size() >= 8;
    QStringList cols = {hasFchil ? QStringLiteral("FCHIL") : QStringLiteral("FACTNO"),
                        QStringLiteral("PCS_LINK")};
    return cols + key;
}

QStringList TPartSetTable::RangeColumns() const {
    return OrderColumns().mid(0, 2);
}

// Pads a single digit 1 to 9 in ITEM_SET, so "3" is sought as "03"; "0" and longer values stay as
// they are.
void TPartSetTable::NormalizeKey(QStringList &parts) const {
    const int at = int(TailColumns().indexOf(QStringLiteral("ITEM_SET")));
    if (at < 0 || at >= parts.size())
        return;
    QString &v = parts[at];
    if (v.size() == 1 && v[0] >= QLatin1Char('1') && v[0] <= QLatin1Char('9'))
        v.prepend(QLatin1Char('0'));
}

// Each member found becomes the set searched in the next step. For "@01@02", row 01 of the
// starting set gives a part, and 02 is then sought among that part's own members. An empty path
// gives 0, and steps after the tenth are ignored.
int TPartSetTable::FindSetLink(const QString &key, const QString &path, const QString &) {
    QString work = key.left(63);
    const QStringList steps = path.left(63).split(QLatin1Char('@'), Qt::SkipEmptyParts).mid(0, 10);
    int result = steps.isEmpty() ? 0 : 1;
    for (const QString &step : steps) {
        SetSearchKey(work);
        if (!dbseek(step.left(11), 0, 99) || !ReadRecord()) {
            result = 0;
            break;
        }
        work = Fchil() + QLatin1Char('\t') + PcsLink();
    }
    // Runs after a failed step too, so the last search key does not stay in force.
    ResetSearch();
    return result;
}
