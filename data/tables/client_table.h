// Clients CLIENT and their top-level assemblies CLIENT_TOP.
#pragma once

#include "data/tables/keyed_range_table.h"

class TClientTable : public TKeyedRangeTable {
public:
    TClientTable();
    int BindColumns() override { return BindRange(1, 8); }

protected:
    QStringList OrderColumns() const override { return {QStringLiteral("CLIENTCODE")}; }
};
