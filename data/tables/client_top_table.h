// Top-level assemblies of each client CLIENT_TOP.
#pragma once

#include "data/tables/keyed_range_table.h"

class TClientTopTable : public TKeyedRangeTable {
public:
    TClientTopTable();
    // Ordinals 1 to 6 follow the six names in the constructor's columnList; change both together.
    int BindColumns() override { return BindRange(1, 6); }

protected:
    QStringList OrderColumns() const override;
    QStringList RangeColumns() const override;
};
