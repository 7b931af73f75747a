// Further internal numbers INTERNO of a part.
#pragma once

#include "data/tables/keyed_range_table.h"

class TInternoTable : public TKeyedRangeTable {
public:
    TInternoTable();

    // What the program calls internal numbers (its INI file's alias); the table's title ends with it.
    // Empty: the program's default name.
    static QString InternalAlias;
    int BindColumns() override { return BindRange(1, 4); }

    QString FactNo() const { return Text(1); }
    QString PartNo() const { return Text(2); }
    QString Code() const { return Text(3); }
    QString InterBis() const { return Text(4); }

protected:
    QStringList OrderColumns() const override;
    QStringList RangeColumns() const override { return {QStringLiteral("FACTNO"), QStringLiteral("PCS_NO")}; }
};
