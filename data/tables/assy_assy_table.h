// SSESSE: the lines whose child is an assembly, to walk the structure downwards (index 0) and
// upwards (index 1) without the part lines. Applicability lives with the PCSSSE twin of a line.
#pragma once

#include "data/shared_tables.h"
#include "data/tables/lines_table.h"

class TAssyAssyTable : public TLinesTable {
public:
    TAssyAssyTable();

    int BindColumns() override;
    bool RowApplies() override;
    bool IsFilterActive() const override;

    // Positions TabPcsSse1 on the PCSSSE row with this row's seven key values; true when there.
    bool SeekAssyPart();
    // The display text of the line's applicability, from its PCSSSE twin; out unchanged without one.
    void GetApplicabilityText(QString &out);

    TTextBinder HIDEREF, NOTINTREE, HASOPT;
};
