// Key/value settings PELINI of the catalogue.
#pragma once

#include "data/tables/keyed_range_table.h"

// Binds both columns and orders rows by PELKEY; the accessors count on the column order given in
// the constructor.
class TPelIniTable : public TKeyedRangeTable {
public:
    TPelIniTable();
    int BindColumns() override { return BindRange(1, 2); }

    QString Key() const { return Text(1); }
    QString Value() const { return Text(2); }

protected:
    QStringList OrderColumns() const override { return {QStringLiteral("PELKEY")}; }
};
