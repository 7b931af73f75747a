// Modification notes ASSYMODIFLOG of an assembly.
#pragma once

#include "data/tables/keyed_range_table.h"

// Gives named access to the bound columns of a note row, ordered by its three key columns and
// ranged over one assembly.
class TAssyModifLogTable : public TKeyedRangeTable {
public:
    static constexpr int SubjectColumn = 7;

    TAssyModifLogTable();
    int BindColumns() override;
    void BuildLongSelect(SqlText &out, int ordinal) override;

    QString FactNo() const { return Text(1); }
    QString AssyNo() const { return Text(2); }
    QString RowNb() const { return Text(3); }
    QString ModifDate() const { return Text(4); }
    QString ModifText() const { return Text(5); }
    QString MadeBy() const { return Text(6); }
    QString Status() const { return Text(StatusSlot); }

protected:
    QStringList OrderColumns() const override {
        return {QStringLiteral("FACTNO"), QStringLiteral("ASSYNO"), QStringLiteral("ROWNB")};
    }
    // The range is the first two order columns, matching the wholeRangeKeyParts of 2 set in the
    // constructor.
    QStringList RangeColumns() const override { return OrderColumns().mid(0, 2); }

private:
    // A slot, not a result ordinal: BindColumns maps it, so Status() reads the same in both kinds
    // of catalogue.
    static constexpr int StatusSlot = 8;
};
