// Annotations of drawing pages: the catalogue's own ANNOT table, or "ANNOT.MDB" in the annotations folder.
#pragma once

#include "data/db_table.h"
#include "data/shared_tables.h"

class TAnnotTable : public TDbTable {
public:
    TAnnotTable();

    // Opens "ANNOT.MDB" of the folder as database 4 and the table on it; nonzero on success.
    int Open(const QString &annotationsFolder);
    // Closes the table and, when this object opened it, database 4.
    int Close() override;

    int BindColumns() override;
    int InSearchRange() override;
    void CopyCurrentKey() override;
    void SetSeekValues(const QString &key, int keyParts) override;
    void BuildOpenSelect(SqlText &out) override;
    void BuildKeyedSelect(SqlText &out, const QString &key) override;
    void BuildLongSelect(SqlText &out, int ordinal) override;
    void BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int mode) override;

    const QStringList &SeekValues() const { return seekValues; }
    const QString &LastKeyText() const { return lastKeyText; }
    void SetSecondarySearch(const QString &serialVariant) { secondarySearch = serialVariant; }

    TTextBinder FACTNO, ASSY_NO, PAGE, ITEM_NO, POS2, SN_NO;

private:
    using TDbTable::Open;
    bool ownsDatabase = false;
};
