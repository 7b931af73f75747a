// SSENOTE: which notes hang on which item of an assembly.
#pragma once

#include "data/shared_tables.h"
#include "data/tables/keyed_table.h"

class TAssyNoteTable : public TKeyedTable {
public:
    TAssyNoteTable();

protected:
    std::vector<Column> ColumnsToBind() const override;
    QStringList OrderColumns() const override;
    int SearchColumns() const override { return 2; }
    QString KeyPart(const QString &column, const QString &value) const override;
};
