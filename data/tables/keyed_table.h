// Common ground of the catalogue tables read by a plain key: text columns bound by ordinal, an
// optional search key over the leading key columns, one order per index whose last columns are
// the key, and SQL texts with every value bound.
#pragma once

#include "data/db_table.h"

#include <memory>
#include <vector>

class TKeyedTable : public TDbTable {
public:
    int BindColumns() override;
    int InSearchRange() override;
    void CopyCurrentKey() override;
    void SetSeekValues(const QString &key, int keyParts) override;
    void BuildOpenSelect(SqlText &out) override;
    void BuildKeyedSelect(SqlText &out, const QString &key) override;
    void BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int mode) override;

    // The bound column of that name (empty when it is not bound).
    QString Value(const QString &column) const;
    QString Value(int ordinal) const;
    const QStringList &SeekValues() const { return seekValues; }
    const QString &LastKeyText() const { return lastKeyText; }

protected:
    struct Column {
        QString name;
        int ordinal;
    };
    // Columns to bind, by ordinal, key columns first.
    virtual std::vector<Column> ColumnsToBind() const = 0;
    // The order of an index: its columns, ending with the key.
    virtual QStringList OrderColumns() const = 0;
    // How many leading order columns the search key fixes (0 none).
    virtual int SearchColumns() const { return 0; }
    // A key part as the column holds it (page and item numbers are written "%.2d").
    virtual QString KeyPart(const QString &column, const QString &value) const;
    QString FromText() const { return columnList + CatalogueSession_Prefix() + tableName; }
    static QString CatalogueSession_Prefix();

    std::vector<Column> bound;
    std::vector<std::unique_ptr<TTextBinder>> values;
};

// The current row's "%.2d" form of a page or item number.
QString TwoDigits(const QString &text);
