// Parts, assemblies and top levels share four orders: key, description, internal number, number.
// Every navigation step re-selects from the whole current order tuple (the order's columns followed by
// the key), so rows with equal descriptions or numbers are neither skipped nor repeated. On the SQL
// catalogue index 2 also lists each further internal number of the INTERNO table.
#pragma once

#include "data/tables/catalogue_table.h"

#include <optional>
#include <vector>

class TItemOrderTable : public TCatalogueTable {
public:
    int recfirst() override { return FilteredMove(TDbTable::recfirst(), true); }
    int reclast() override { return FilteredMove(TDbTable::reclast(), false); }
    int recnext() override { return FilteredMove(TDbTable::recnext(), true); }
    int recprev() override { return FilteredMove(TDbTable::recprev(), false); }
    int GetBookmark(QString *key, QVariant *bookmark, qint32 *row) override;

    // Moves in the order of the rows' dictionary descriptions in a language slot: the dictionary
    // (open in that description order) is walked and, per code, the rows carrying it (this table open
    // in description order). The dictionary is left on the entry of the row reached.
    int FirstInDictOrder(TDictTable *dict, int language) override;
    int LastInDictOrder(TDictTable *dict) override;
    int NextInDictOrder(TDictTable *dict, int language) override;
    int PrevInDictOrder(TDictTable *dict, int language) override;
    int SeekDictPrefix(const QString &prefix, TDictTable *dict, int language) override;

    void BuildOpenSelect(SqlText &out) override;
    void BuildKeyedSelect(SqlText &out, const QString &key) override;
    void BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int direction) override;
    void CopyCurrentKey() override;
    void SetSeekValues(const QString &key, int keyParts) override;
    int RecordFilter() override { return FilterActive() && !Passes() ? 1 : 0; }

    // The columns of the open index, in sort order.
    QStringList OrderColumns() const;

protected:
    int SkipToFilterRow(bool forward) override;
    // numberColumn: "PCS_NO" or "ASSY_NO"; fixedColumns: the column list without the language columns.
    void SetShape(const QString &numberColumn, const QStringList &fixedColumns);
    // Columns of the SELECT list (fixed and per-language).
    QStringList selectColumns;

private:
    // Positions on the first row carrying the code; 1 when there is one.
    int SeekCode(const QString &code);
    QString RowCode();
    // From a row carrying the code, on to the last row that carries it.
    void ToLastOfCode(const QString &code);
    QVariant savedBookmark;

    bool UsesUnion() const;
    // The rows' source: the table, or for index 2 with INTERNO the table and the further numbers.
    QString Source(SqlText *cond = nullptr) const;
    QString ValueOf(const QString &column) const;

    QString numberColumn;

    // The order tuples, in the open order, of the rows whose texts may hold the secondary filter: found by
    // one query, for the filter, language and order they were found for; null when they cannot be had.
    const std::vector<QStringList> *FilterRows();
    std::optional<std::vector<QStringList>> filterRows;
    QString filterRowsFor;
};
