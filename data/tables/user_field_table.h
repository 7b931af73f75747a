// User-defined fields of a part: SPECIAL, or a manufacturer's own "<code>SPEC" table.
#pragma once

#include "data/tables/keyed_range_table.h"

#include <array>

class TUserFieldTable : public TKeyedRangeTable {
public:
    static constexpr int FieldMax = 10;
    static constexpr int FirstFieldColumn = 3;

    TUserFieldTable();

    // The manufacturer's own table "<code>SPEC"; false (name unchanged) for a code that is not made of
    // letters, digits and "_" only, since the name goes into SQL text.
    bool SetManufacturerTable(const QString &code);

    int BindColumns() override;
    int recfirst() override { return FilterMove(TDbTable::recfirst(), true); }
    int recnext() override { return FilterMove(TDbTable::recnext(), true); }
    int reclast() override { return FilterMove(TDbTable::reclast(), false); }
    int recprev() override { return FilterMove(TDbTable::recprev(), false); }

    int FieldCount() const { return fieldCount; }
    QString Field(int i) const { return Text(FirstFieldColumn + i); }
    QString FieldName(int i) const { return ColumnName(FirstFieldColumn + i); }

    // -1 no filter, 0 start of field, 1 whole field, any other any part of field.
    int filterMode = -1;
    std::array<QString, FieldMax> filterTexts;

protected:
    QStringList OrderColumns() const override { return {QStringLiteral("FACTNO"), QStringLiteral("PCS_NO")}; }

private:
    // Forward moves take a row where any filled filter text matches, backward moves one where all do.
    bool RowPasses(bool forward);
    int FilterMove(int ok, bool forward);
    int fieldCount = 0;
};
