// NOTES: one row per note, its pages packed in DRAWBLOB (a count, then each page's size and bytes).
#pragma once

#include "data/shared_tables.h"
#include "data/tables/keyed_table.h"

class TNoteTable : public TKeyedTable {
public:
    TNoteTable();

    void BuildLongSelect(SqlText &out, int ordinal) override;

    int LoadBlob() { return ReadLongColumn(5, 1); }
    qint64 GetBlobSize() const;
    qint64 ReadBlob(char *buffer, qint64 offset, qint64 count) const;
    void ReleaseBlob() {}
    // Item n (from 1) of the value read last: its data offset (offsetFlag) or its size.
    qint64 GetBlobItem(int n, int offsetFlag) const;

protected:
    std::vector<Column> ColumnsToBind() const override;
    QStringList OrderColumns() const override { return {QStringLiteral("CODE")}; }
};
