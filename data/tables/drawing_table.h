// DRAWING: one row per drawing, with its file name, a long folder text and, in tables of nine
// columns, the drawing itself as a BLOB.
#pragma once

#include "data/shared_tables.h"
#include "data/tables/keyed_table.h"

class TDrawingTable : public TKeyedTable {
public:
    TDrawingTable();

    int BindColumns() override;
    void BuildOpenSelect(SqlText &out) override;
    void BuildLongSelect(SqlText &out, int ordinal) override;

    int LoadDrawBlob();
    qint64 GetDrawBlobSize() const;
    qint64 ReadDrawBlob(char *buffer, qint64 offset, qint64 count) const;
    void ReleaseDrawBlob() {}
    bool HasDrawBlob();
    // The folder or path of the drawing file: the whole value up to 511 bytes, else its first 510.
    void GetLongDir(QString &out);

    // The table has exactly nine columns: DRAWBLOB is a long column of the program.
    static bool HasDrawBlobColumn;

protected:
    std::vector<Column> ColumnsToBind() const override;
    QStringList OrderColumns() const override;
};
