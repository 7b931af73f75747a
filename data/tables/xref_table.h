// Cross references XREF of a part.
#pragma once

#include "data/tables/keyed_range_table.h"

class TXrefTable : public TKeyedRangeTable {
public:
    TXrefTable();
    int BindColumns() override { return BindRange(1, 6); }

protected:
    QStringList OrderColumns() const override;
    // The first two order columns, FACTNO and PCS_NO, so a range covers the references of one
    // part.
    QStringList RangeColumns() const override { return OrderColumns().mid(0, 2); }
};
