// Common ground of the catalogue's table classes: text columns bound by ordinal, the SQL texts of the
// family (open, keyed, navigation with keyset conditions), the search-key fields and the filtered moves.
#pragma once

#include "data/db_table.h"

#include <QSet>

#include <memory>
#include <vector>

// 1, after a message naming it, when the table lacks a column of its expected layout (optional ones
// aside); 0 when all are there or the table has no expected layout.
int CheckAllColumns(const TDbTable &table, const QStringList &optional);

class TWhereUsed;

class TCatalogueTable : public TDbTable {
public:
    TCatalogueTable();
    ~TCatalogueTable() override;

    // Reads only the bound columns at these ordinals (a scan testing a few columns of many rows);
    // 1 on success. Text() of the other columns keeps what was last read.
    int ReadColumns(const std::vector<int> &ordinals);
    // Text of the bound column at ordinal (1-based) as last read; empty when not bound.
    QString Text(int ordinal) const;
    TTextBinder *Column(int ordinal) const;
    // Name the column at ordinal carries (its binder's, else the result's); empty when unknown.
    QString ColumnName(int ordinal) const;
    int CheckLayout() override;

    // Secondary filter of the description moves: rows whose DESCR or SPEC column contains
    // the text, compared in lower case. Empty: no filter.
    void SetSecondaryFilter(const QString &text);
    bool RestorePosition(const TablePosition &in) override;
    const QString &SecondaryFilter() const { return secondaryFilter; }
    void SetWholeRangeKeyParts(int n) { wholeRangeKeyParts = n; }
    int WholeRangeKeyParts() const { return wholeRangeKeyParts; }
    const QString &LastKeyText() const { return lastKeyText; }
    const QString &ClassKeyText() const { return classKeyText; }
    int SchemaVariant() const { return schemaVariant; }

protected:
    // Binds text columns first..last by ordinal; the first failure's code is returned.
    int BindRange(int first, int last);
    int BindOne(int ordinal, const char *name = nullptr);
    // Binds the column at ordinal into another slot (1-based) of the column list.
    int BindSlot(int slot, int ordinal);
    // Column names of the table as the SQL catalogue reports them (one row-less SELECT), before the
    // columns are bound; empty on failure or on the Access role.
    QStringList ProbeColumnNames() const;
    // The bound column's name, else the probed one, else fallback.
    QString NameAt(int ordinal, const QString &fallback) const;
    QStringList probedNames;
    // Every column of the table's expected layout must be there, but for these optional ones; off: only
    // the leading columns are checked.
    bool checkAllColumns = false;
    QStringList optionalColumns;
    QString Table() const;
    QString Table(const QString &name) const;
    // "SELECT <columns><table>" limited to the first row, ordered.
    void OpenText(SqlText &out, const QString &orderBy) const;
    // "SELECT <columns><table> WHERE <key condition><orderBy>".
    void KeyedText(SqlText &out, const QString &key, const QString &orderBy);
    // Appends "c = v" for each of the first n search-key fields on the given columns.
    void AppendSearchRange(SqlText &where, const QStringList &columns, int n) const;
    QString SearchField(int i) const;
    static void AppendAnd(SqlText &where);
    static void AppendSql(SqlText &where, const SqlText &part);
    // n counted as 99 when 0.
    static int Parts(int n) { return n == 0 ? 99 : n; }
    // The filtered-move rule: after a successful base move, steps on while the row fails Passes().
    int FilteredMove(int ok, bool forward);
    virtual bool FilterActive() const;
    virtual bool Passes();
    // From a row that fails the secondary filter, on in the direction to the next row that may pass
    // it, without reading those between: 1 on such a row, 0 when there is none (the table then on its
    // last or first row), -1 when the table cannot tell (the caller steps row by row).
    virtual int SkipToFilterRow(bool forward);
    // The dictionary codes whose text holds the secondary filter, in the language the rows are shown in.
    const QSet<QString> &FilterCodes();
    // Counts the secondary filters set, so that what was found for one is not taken for the next.
    int FilterGeneration() const { return filterGeneration; }

    std::vector<std::unique_ptr<TTextBinder>> columns; // index ordinal - 1

private:
    // The dictionary codes whose text holds the secondary filter, for the language they were found in.
    QSet<QString> filterCodes;
    int filterCodesLanguage = -1;
    int filterGeneration = 0;
    // The walk of the table's own where-used target: a restriction tests its rows without moving the
    // target of the viewer's listings.
    std::unique_ptr<TWhereUsed> ownWhereUsed;
};
