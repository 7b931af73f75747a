/*
 * Binds and reads the modification notes of an assembly in a SQL or a file catalogue, and builds
 * the select that fetches a row's long subject on its own.
 */
#include "data/tables/assy_modif_log_table.h"

TAssyModifLogTable::TAssyModifLogTable() {
    tableName = QStringLiteral("ASSYMODIFLOG");
    tableTitle = QStringLiteral("Modifications - Log");
    typeId = 53;
    keyColumnCount = 3;
    wholeRangeKeyParts = 2;
    columnList = QStringLiteral("FACTNO,ASSYNO,ROWNB,MODIFDATE,MODIFTEXT,MADEBY,STATUS FROM ");
    hasLongRange = true;
    longFirst = longLast = SubjectColumn;
}

int TAssyModifLogTable::BindColumns() {
    columns.clear();
    // A non-zero result is a bind failure and ends the binding at once.
    if (const int r = BindRange(1, 6))
        return r;
    // The SQL result leaves the long subject out, so STATUS comes seventh there.
    return BindSlot(StatusSlot, IsSqlTable() ? 7 : 8);
}

// The ordinal is ignored because the subject is the one long column.
void TAssyModifLogTable::BuildLongSelect(SqlText &out, int) {
    out.clear();
    out << "SELECT B_SUBJECT FROM " << Table() << " WHERE FACTNO = ";
    out.bind(FactNo());
    out << " AND ASSYNO = ";
    out.bind(AssyNo());
    out << " AND ROWNB = ";
    out.bind(RowNb());
}
