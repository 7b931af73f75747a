// The top-level assemblies table PRODUCT.
#pragma once

#include "data/tables/item_order_table.h"

class TProductTable : public TItemOrderTable {
public:
    TProductTable();

    int BindColumns() override { return BindRange(1, 6); }

    QString FactNo() const { return Text(1); }
    QString AssyNo() const { return Text(2); }

    // Memory of the where-used test: contains, does-not-contain, path and visited lists.
    QStringList whereUsedLists[4];
    int whereUsedCounter = 0;

protected:
    // Only the secondary filter text filters the moves of top levels.
    bool FilterActive() const override { return !secondaryFilter.isEmpty(); }
};
