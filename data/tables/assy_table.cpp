/*
 * Describes the assemblies table to the shared item table code, registers its class for creation
 * by type number, and answers questions about a row's kind and its long texts. The accessors read
 * columns by position, so the list passed to SetShape fixes the ordinals they use.
 */
#include "data/tables/assy_table.h"

#include "util/load_text.h"
#include "util/text_helpers.h"

namespace {
// Initialising this constant makes the registration run; the comma expression only supplies a
// value to store.
const bool registered = (RegisterTableClass(2, []() -> TDbTable * { return new TAssyTable; }), true);
}

TAssyTable::TAssyTable() {
    (void)registered;
    tableName = QStringLiteral("SSE");
    tableTitle = LoadText(45202);
    typeId = 2;
    keyColumnCount = 2;
    // Column 3 is DESCR, with SPEC next to it.
    dictColumn = 3;
    // The order matters: ISPROD must stay sixth, HASSER eighth and HASREM ninth for the accessors
    // below.
    SetShape(QStringLiteral("ASSY_NO"),
             {QStringLiteral("FACTNO"), QStringLiteral("ASSY_NO"), QStringLiteral("DESCR"),
              QStringLiteral("SPEC"), QStringLiteral("INTERNO"), QStringLiteral("ISPROD"),
              QStringLiteral("HIDEASSY"), QStringLiteral("HASSER"), QStringLiteral("HASREM"),
              QStringLiteral("HASOPT"), QStringLiteral("HASPAG")});
    hasLongRange = true;
    longFirst = 13;
    longLast = 15;
    // Makes the layout check cover the long columns as well as the bound ones.
    checkAllColumns = true;
}

void TAssyTable::BuildLongSelect(SqlText &out, int ordinal) {
    out.clear();
    static const char *const names[] = {"SER", "REM", "OPT", "PAG"};
    if (ordinal < SerColumn || ordinal > PagColumn)
        return;
    // Ordinal 14 less SerColumn (12) gives index 2, "OPT". An ordinal out of range has already
    // returned with an empty statement.
    out << "SELECT " << names[ordinal - SerColumn] << " FROM " << Table() << " WHERE FACTNO = ";
    out.bind(FactNo());
    out << " AND ASSY_NO = ";
    out.bind(AssyNo());
}

// "B" stands for both kinds, so a row can satisfy this test and IsKindL together.
bool TAssyTable::IsKindT() const {
    const QString k = Text(6);
    return k == QLatin1String("T") || k == QLatin1String("B");
}

bool TAssyTable::IsKindL() const {
    const QString k = Text(6);
    return k == QLatin1String("L") || k == QLatin1String("B");
}

bool TAssyTable::HasSer() const {
    return IsTrueFlag(Text(8));
}

bool TAssyTable::HasRem() const {
    return IsTrueFlag(Text(9));
}
