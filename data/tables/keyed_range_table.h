// Table classes read in one order per index, optionally confined to the rows whose range columns
// equal the search key's fields. Every navigation step continues from the whole current order tuple
// (the order columns end with enough columns to tell rows apart), so moves after a seek, and rows
// with equal order values, land where they should.
#pragma once

#include "data/tables/catalogue_table.h"

class TKeyedRangeTable : public TCatalogueTable {
public:
    void BuildOpenSelect(SqlText &out) override;
    void BuildKeyedSelect(SqlText &out, const QString &key) override;
    void BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int direction) override;
    void CopyCurrentKey() override;
    void SetSeekValues(const QString &key, int keyParts) override;
    int InSearchRange() override;

    // Value of the bound column of that name (case-insensitive); empty when none.
    QString ValueOf(const QString &column) const;

protected:
    // Sort columns of the open index, first to last.
    virtual QStringList OrderColumns() const = 0;
    // Columns that equal the search key's fields, in field order; none by default.
    virtual QStringList RangeColumns() const { return {}; }
    // Lets a class adjust the order values of a seek key (for example a padded position).
    virtual void NormalizeKey(QStringList &) const {}

    // The order columns that follow the search-key range (all of them without a search key).
    QStringList TailColumns() const;
    QString OrderBy() const;
};
