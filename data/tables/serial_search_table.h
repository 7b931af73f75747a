// SEARCHSN: the serial-number ranges (and, in five-column tables, the road number) of assemblies;
// the serial-number search walks it with a serial test in its moves.
#pragma once

#include "data/shared_tables.h"
#include "data/tables/keyed_table.h"

class TSerialSearchTable : public TKeyedTable {
public:
    TSerialSearchTable();

    int BindColumns() override;
    int recfirst() override;
    int reclast() override;
    int recnext() override;
    int recprev() override;

    // 1 when the row last read matches the serial-search state.
    int MatchesSerialSearch() const;

    QString SearchSerial, SearchRoadNumber;
    int SearchMode = 0; // 0 start of field, 1 whole field, 2 any part, 3 end of field
    bool RoadNumberSearch = false;
    bool SerialSearchOn = false;

protected:
    std::vector<Column> ColumnsToBind() const override;
    QStringList OrderColumns() const override;
    int SearchColumns() const override { return indexNumber == 0 ? 2 : 0; }

private:
    int Filtered(int moved, bool forward);
};

// Set from the column count of SEARCHSN when it is opened (five columns: a road number); its six
// columns set SerialRecodeFlag.
bool SearchSnRoadNumberFlag();
