// Manufacturers FACT: name, number picture, alias and global remarks.
#pragma once

#include "data/tables/keyed_range_table.h"

// Gives named access to the FACT columns by ordinal. The ordinals follow the constructor's column
// list, so both must change together; REM takes 6, just past the five bound columns.
class TManufTable : public TKeyedRangeTable {
public:
    static constexpr int RemColumn = 6;

    TManufTable();
    int BindColumns() override { return BindRange(1, 5); }
    void BuildLongSelect(SqlText &out, int ordinal) override;

    QString FactNo() const { return Text(1); }
    QString Name() const { return Text(2); }
    QString Template() const { return Text(3); }
    QString Alias() const { return Text(4); }
    bool HasRem() const;

protected:
    QStringList OrderColumns() const override { return {QStringLiteral("FACTNO")}; }
};
