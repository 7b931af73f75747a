// Small read-only queries on the open catalogue, on either back end, every value bound: the rows of
// a SELECT as texts (NULL as empty), cut to their columns' declared widths. Used where a table object would
// only be opened for one lookup.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <vector>

struct sqlite3_stmt;

struct CatalogueRows {
    QStringList columns;
    std::vector<QVariantList> rows;
    bool ok = false;
    QString error;
};

// sql uses "?" placeholders and writes table names with the schema prefix itself.
CatalogueRows QueryCatalogue(const QString &sql, const QStringList &values);

class CatalogueCells;

// Rows read whole into one buffer: each cell's bytes (UTF-8 texts cut to their column's declared
// width, blobs as stored), or NULL.
class StoredRows {
public:
    explicit StoredRows(int columns = 0) : m_columns(columns) {}
    int Columns() const { return m_columns; }
    size_t Size() const { return m_columns > 0 ? m_cells.size() / size_t(m_columns) : 0; }
    bool IsNull(size_t row, int column) const { return Span(row, column).size < 0; }
    QByteArrayView Cell(size_t row, int column) const {
        const CellSpan c = Span(row, column);
        return c.size < 0 ? QByteArrayView() : QByteArrayView(m_bytes.constData() + c.start, c.size);
    }
    // The next cell of the row being added, left to right.
    void Add(QByteArrayView bytes) {
        m_cells.push_back({m_bytes.size(), qsizetype(bytes.size())});
        m_bytes.append(bytes.data(), bytes.size());
    }
    void AddNull() { m_cells.push_back({m_bytes.size(), -1}); }
    void Reserve(size_t rows) { m_cells.reserve(rows * size_t(m_columns > 0 ? m_columns : 0)); }
    // A row's first Columns() cells as CatalogueCells::Raw() gives them, NULL kept.
    void AddRow(const CatalogueCells &row);

private:
    struct CellSpan {
        qsizetype start, size; // size -1: NULL
    };
    CellSpan Span(size_t row, int column) const {
        const size_t i = row * size_t(m_columns) + size_t(column);
        return column >= 0 && column < m_columns && i < m_cells.size() ? m_cells[i] : CellSpan{0, -1};
    }
    int m_columns;
    QByteArray m_bytes;
    std::vector<CellSpan> m_cells;
};

// One row met by ForEachCatalogueRow, or one of StoredRows; cells read as QueryCatalogue's values would
// give them.
class CatalogueCells {
public:
    CatalogueCells(sqlite3_stmt *s, const QVariantList *row, const std::vector<int> *widths = nullptr)
        : m_stmt(s), m_row(row), m_widths(widths) {}
    CatalogueCells(const StoredRows &rows, size_t row) : m_stored(&rows), m_storedRow(row) {}
    int Columns() const;
    // value(i).toString(), NULL as a null string.
    QString Text(int i) const;
    bool IsNull(int i) const;
    QByteArray Bytes(int i) const; // value(i).toByteArray()
    // The cell's text as UTF-8 without a copy where the engine holds it (NULL as empty), valid while
    // the row is handed on.
    QByteArrayView Utf8(int i) const;
    // The cell as StoredRows keeps it: a text as Utf8() gives it, a blob's own bytes.
    QByteArrayView Raw(int i) const;
    // Raw() of a cell that is not NULL; false for a NULL one (its bytes then as Raw() gives them).
    bool RawUnlessNull(int i, QByteArrayView *bytes) const;
    // A server's row: its texts are made already, Text() converts nothing.
    bool TextsMade() const { return m_row != nullptr; }

private:
    QByteArrayView StatementUtf8(int i, int type) const;
    int Width(int i) const {
        return m_widths && i >= 0 && size_t(i) < m_widths->size() ? (*m_widths)[size_t(i)] : 0;
    }
    sqlite3_stmt *m_stmt = nullptr;
    const QVariantList *m_row = nullptr;
    const std::vector<int> *m_widths = nullptr; // declared width of each column, texts cut to it
    const StoredRows *m_stored = nullptr;
    size_t m_storedRow = 0;
    mutable std::vector<QByteArray> m_utf8; // the PostgreSQL cells converted for Utf8()
};

// The rows of a SELECT handed one by one, without building them all first. False with error set when
// the query fails.
bool ForEachCatalogueRow(const QString &sql, const QStringList &values,
                         const std::function<void(const CatalogueCells &)> &row, QString *error = nullptr);

// The rows of a table of the open catalogue as a server's planner last counted them (its statistics),
// without reading the table; -1 for a file catalogue and where the server has no count.
qint64 CatalogueRowEstimate(const QString &table);

// For a large read split across threads: each run's SQL with its values. On the side connections, the
// runs are shared among read-only connections to the open catalogue beside the layer's own (opened on
// first use, closed with the catalogue), at most CatalogueReaderThreads() at a time; where those cannot be
// had, and for a run that fails on them, the layer's connection reads. out[i] gets the rows of runs[i];
// read(i), when given, is called on the calling thread for each run in order as soon as it is read, while
// later runs are still being read. False with error set when a run fails on the layer's connection.
struct CatalogueRun {
    QString sql;
    QStringList values;
};
enum class RunsOn { Layer, SideConnections };
bool QueryCatalogueRuns(const std::vector<CatalogueRun> &runs, RunsOn on, std::vector<StoredRows> &out,
                        const std::function<void(size_t)> &read = {}, QString *error = nullptr);
int CatalogueReaderThreads();
// A SELECT read in batches, each batch's run made from the batch before it (a key to go on from), the
// batches handed to `handle` in order. On a server each is read straight through the client library; the
// next one on a side connection while `handle` works on the one before, or on the layer's own connection
// where there is none to be had or the side read fails. `next` answers false when the batch it is given
// is the last, `handle` false to stop. False with error set when a batch cannot be read on the layer's
// connection.
bool ForEachCatalogueBatch(const CatalogueRun &first,
                           const std::function<bool(const StoredRows &batch, CatalogueRun &next)> &next,
                           const std::function<bool(const StoredRows &batch)> &handle,
                           QString *error = nullptr);

// A table of the rows of a JSON array of arrays of texts bound at its "?", on either back end:
// "(SELECT n, c0, c1, ...)" with n the row's place from 0 and c<k> its k-th text.
QString JsonRowsTable(int columns);
// The JSON array JsonRowsTable reads, written row by row.
class JsonRows {
public:
    void Row(std::initializer_list<QStringView> cells);
    QString Text() const { return m_text + QLatin1Char(']'); }

private:
    QString m_text = QStringLiteral("[");
};
// Closes the side connections.
void CloseCatalogueReaders();
// The server processes of the open side connections (0 for a file catalogue's), for the log and tests.
std::vector<int> CatalogueReaderServerProcesses();
// The bytes the side connections' page caches hold between reads (a file catalogue's; a server keeps its
// own), for the log and tests.
qint64 CatalogueReaderCacheBytes();

// The texts a tree label shows for an item: FACTNO, number, DESCR, SPEC, the part's HIDEPARTNO and
// the assembly's HIDEASSY. An assembly without its part row gives its own texts (both flags its
// HIDEASSY); an unknown item gives only its key.
QVariantList ItemLabelRow(const QString &factNo, const QString &number);
