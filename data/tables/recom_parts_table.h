// Recommended parts RECOMPARTS of a part.
#pragma once

#include "data/tables/keyed_range_table.h"

// Gives named access to recommended parts, each row linking a part to another manufacturer and
// number with a quantity. The ordinals follow the constructor's column list.
class TRecomPartsTable : public TKeyedRangeTable {
public:
    TRecomPartsTable();
    int BindColumns() override { return BindRange(1, 6); }

    QString FactNo() const { return Text(1); }
    QString PartNo() const { return Text(2); }
    QString SeqNo() const { return Text(3); }
    QString Fchil() const { return Text(4); }
    QString PcsLink() const { return Text(5); }
    QString Qty() const { return Text(6); }

protected:
    QStringList OrderColumns() const override {
        return {QStringLiteral("FACT_NO"), QStringLiteral("PCS_NO"), QStringLiteral("SEQ_NO")};
    }
    // Leaves SEQ_NO out, so a range spans one part's rows and SEQ_NO only orders them.
    QStringList RangeColumns() const override { return OrderColumns().mid(0, 2); }
};
