// SERVDB: the older service-manual links, one row per assembly item naming a manual and a topic.
#pragma once

#include "data/shared_tables.h"
#include "data/tables/keyed_table.h"

class TServDbTable : public TKeyedTable {
public:
    TServDbTable();

    int BindColumns() override;
    // 1 with 8 columns (a link description), 2 with 11, else 0.
    int SchemaVariant() const { return schemaVariant; }

protected:
    std::vector<Column> ColumnsToBind() const override;
    QStringList OrderColumns() const override;
    int SearchColumns() const override { return indexNumber == 0 ? 2 : 0; }
};
