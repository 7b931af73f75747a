// The assemblies table SSE.
#pragma once

#include "data/tables/item_order_table.h"

class TAssyTable : public TItemOrderTable {
public:
    TAssyTable();

    int BindColumns() override { return BindRange(1, 11); }
    void BuildLongSelect(SqlText &out, int ordinal) override;

    // ISPROD "T" or "B": a top level.
    bool IsKindT() const;
    // ISPROD "L" or "B": also a sub-assembly.
    bool IsKindL() const;

    QString FactNo() const { return Text(1); }
    QString AssyNo() const { return Text(2); }
    bool HasSer() const;
    bool HasRem() const;

    // Long columns.
    static constexpr int SerColumn = 12, RemColumn = 13, OptColumn = 14, PagColumn = 15;
};
