// Service manuals SERV_MASTER.
#pragma once

#include "data/tables/keyed_range_table.h"

class TServMasterTable : public TKeyedRangeTable {
public:
    TServMasterTable();
    // Binds the six columns of the constructor's column list in its order. The accessors below
    // read by these ordinals, so a change to the list must change them too.
    int BindColumns() override { return BindRange(1, 6); }

    QString FactNo() const { return Text(1); }
    QString Code() const { return Text(2); }
    QString Descr() const { return Text(3); }
    QString Spec() const { return Text(4); }
    QString HelpFile() const { return Text(5); }
    QString ManType() const { return Text(6); }

protected:
    QStringList OrderColumns() const override;
};
