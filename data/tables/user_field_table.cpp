/*
 * Gives a part's user-defined fields from SPECIAL or from a manufacturer's table, with an optional
 * text filter on its moves. SetManufacturerTable changes the table name, so it belongs before
 * opening. BindColumns binds the two key columns and up to ten fields; the record moves then go
 * through FilterMove, which steps on until RowPasses accepts a row.
 */
#include "data/tables/user_field_table.h"

#include "util/load_text.h"

TUserFieldTable::TUserFieldTable() {
    tableName = QStringLiteral("SPECIAL");
    tableTitle = LoadText(45195);
    typeId = 30;
    keyColumnCount = 2;
    columnList = QStringLiteral("* FROM ");
}

bool TUserFieldTable::SetManufacturerTable(const QString &code) {
    if (code.isEmpty())
        return false;
    for (QChar c : code)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    tableName = code + QStringLiteral("SPEC");
    return true;
}

int TUserFieldTable::BindColumns() {
    columns.clear();
    if (const int r = BindRange(1, 2))
        return r;
    // Columns past the tenth user field are left unbound.
    fieldCount = std::clamp(columnCount - 2, 0, FieldMax);
    for (int i = 0; i < fieldCount; ++i) {
        const int ordinal = FirstFieldColumn + i;
        // Columns are stored at ordinal minus one: the first user field, ordinal 3, goes to index
        // 2.
        if (int(columns.size()) < ordinal)
            columns.resize(size_t(ordinal));
        columns[size_t(ordinal - 1)] = std::make_unique<TTextBinder>();
        if (const int r = BindUserColumn(this, *columns[size_t(ordinal - 1)], ordinal))
            return r;
    }
    return 0;
}

bool TUserFieldTable::RowPasses(bool forward) {
    ReadRecord();
    bool any = false, all = true;
    for (int i = 0; i < FieldMax; ++i) {
        const QString &f = filterTexts[size_t(i)];
        if (f.isEmpty())
            continue;
        const QString v = Field(i);
        bool match = false;
        if (filterMode == 0)
            match = !v.isEmpty() && v.startsWith(f);
        else if (filterMode == 1)
            match = v == f;
        else
            match = v.contains(f);
        any = any || match;
        all = all && match;
    }
    return forward ? any : all;
}

// ok is the result of the base move already made; on failure, or when no further row passes,
// endFlag is set.
int TUserFieldTable::FilterMove(int ok, bool forward) {
    if (!ok) {
        endFlag = 1;
        return 0;
    }
    if (filterMode != -1) {
        while (!RowPasses(forward)) {
            // The qualified call avoids the overrides, which would lead back here.
            if (!(forward ? TDbTable::recnext() : TDbTable::recprev())) {
                endFlag = 1;
                return 0;
            }
        }
    }
    endFlag = 0;
    return 1;
}
