/*
 * Finds the serial ranges and models of a parts list line, either by walking the rows in index
 * order or by looking up an item key within the assembly named in searchKey. An item key has no
 * drawing page, so both lookup paths leave DPAGE blank. BuildNavSelect serves the lookup with a
 * SQL condition, SetSeekValues with values for an index seek. pos2InItemKey must be set before
 * either is called, since it decides whether POS2 takes part.
 */
#include "data/tables/assy_part_sn_table.h"

TAssyPartSnTable::TAssyPartSnTable() {
    tableName = QStringLiteral("ASSYPARTSN");
    tableTitle = QStringLiteral("ASSYPARTSN");
    typeId = 35;
    keyColumnCount = 7;
    columnList = QStringLiteral("FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FROM_SN,TO_SN,MODEL FROM ");
}

QStringList TAssyPartSnTable::OrderColumns() const {
    return {QStringLiteral("FACTNO"),  QStringLiteral("ASSY_NO"), QStringLiteral("DPAGE"),
            QStringLiteral("ITEM_NO"), QStringLiteral("POS_NO"),  QStringLiteral("POS2"),
            QStringLiteral("SN_NO")};
}

// ITEM_NO 12, POS_NO 3 and POS2 1 give "12|3|1"; without POS_NO they give "12||1", so that
// splitting at the bars still finds POS2 third.
void TAssyPartSnTable::GetItemKey(QString &out, bool withPos2) const {
    out = Text(4);
    const QString pos = Text(5), pos2 = Text(6);
    if (!pos.isEmpty())
        out += QLatin1Char('|') + pos;
    if (withPos2 && !pos2.isEmpty())
        out += (pos.isEmpty() ? QStringLiteral("||") : QStringLiteral("|")) + pos2;
}

void TAssyPartSnTable::BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int direction) {
    // A tab-joined order text continues a walk from the current row; an item key "ITEM|POS|POS2"
    // looks a line up.
    if (!orderText || orderText->isEmpty() || orderText->contains(QLatin1Char('\t')) || searchKey.isEmpty()) {
        TKeyedRangeTable::BuildNavSelect(orderText, out, keyParts, direction);
        return;
    }
    SqlText where;
    AppendSearchRange(where, RangeColumns(), 2);
    // With two key parts or fewer the whole assembly is selected and the item key adds no
    // condition.
    if (Parts(keyParts) > 2 && !orderText->isEmpty()) {
        const QStringList item = orderText->split(QLatin1Char('|'));
        QStringList names = {QStringLiteral("ITEM_NO"), QStringLiteral("POS_NO")};
        QStringList values = {item.value(0), item.value(1)};
        if (pos2InItemKey) {
            names << QStringLiteral("POS2");
            values << item.value(2);
        }
        SqlText cond;
        BuildKeysetConditionP(cond, names, values, int(names.size()), direction);
        where << " AND ( ";
        AppendSql(where, cond);
        where << " )";
    }
    out.clear();
    out << "SELECT " << columnList << Table() << " WHERE ";
    AppendSql(out, where);
    out << OrderBy();
    const QStringList item = orderText->split(QLatin1Char('|'));
    // Remembers the sought place as seven tab-joined fields in index order, with DPAGE empty in
    // third place.
    lastKeyText = QStringList{SearchField(0), SearchField(1), QString(),      item.value(0),
                              item.value(1),  item.value(2),  secondarySearch}
                      .join(QLatin1Char('\t'));
}

void TAssyPartSnTable::SetSeekValues(const QString &key, int keyParts) {
    // An empty key, a tab-joined key or a missing search key is left to the base class, by nearly
    // the same test as in BuildNavSelect.
    if (key.isEmpty() || key.contains(QLatin1Char('\t')) || searchKey.isEmpty()) {
        TKeyedRangeTable::SetSeekValues(key, keyParts);
        return;
    }
    lastKeyText.clear();
    seekValues = QStringList{SearchField(0), SearchField(1)};
    if (Parts(keyParts) >= 3) {
        const QStringList item = key.split(QLatin1Char('|'));
        // The empty string holds the place of DPAGE; without it the item would be matched against
        // the page column.
        seekValues << QString() << item.value(0) << item.value(1);
        // SN_NO follows POS2 in the index: it can take part only when POS2 does.
        if (pos2InItemKey) {
            seekValues << item.value(2);
            if (!secondarySearch.isEmpty())
                seekValues << secondarySearch;
        }
    }
}
