// The present result of a table on the SQL role, read in windows: a SELECT ending in an ascending
// ORDER BY on selected columns is fetched a batch at a time (LIMIT), from the front or from the
// end, and continued from the edge row's order values (a keyset), so that a move never loads
// more of a large table than it reads. Any other SELECT is read whole. The order is expected to be
// total (the table classes' orders end with the key columns): rows that tie on every order column
// are told apart by their count only.
#pragma once

#include "data/server_text_cut.h"
#include "data/sql_command.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

struct pg_result;

// The rows of a window. The server's rows are kept as they came, every cell's bytes in one buffer,
// and turned into values only when asked; other drivers' rows are kept as values.
class SqlRows {
public:
    enum class Cell { Text, Bytes, Int, Long, Double, Bool, Other };

    int size() const { return int(m_order.size()); }
    bool empty() const { return m_order.empty(); }
    void clear();
    QVariant value(int r, int c) const;
    QVariantList row(int r) const;
    // The UTF-8 bytes of a text cell (null set for NULL); false when the cell has no byte form.
    bool bytes(int r, int c, QByteArrayView *out, bool *null) const;
    bool sameCell(int r1, const SqlRows &other, int r2, int c) const;
    void dropFront(int n);
    void reverse();

    void append(QVariantList row);
    // limits: the most characters kept of each text column's cells (0: whole).
    void appendServer(const pg_result *result, const std::vector<Cell> &kinds,
                      const std::vector<int> &limits);

private:
    int m_columns = 0;
    std::vector<Cell> m_kinds;
    QByteArray m_bytes;
    std::vector<qint32> m_at, m_len; // per stored cell; m_at -1 for NULL
    std::vector<QVariantList> m_values;
    std::vector<int> m_order; // stored row of each row
};

class SqlRowWindow {
public:
    // Runs a fresh result; its first window is read from the end when fromEnd is set.
    QSqlError Run(const QSqlDatabase &db, const SqlText &text, bool batched, bool fromEnd);
    void Release();
    bool Active() const { return m_active; }

    // 0 the first row, 1 the next, -1 the last, -2 the previous. A failed move keeps the row.
    bool Fetch(int how);
    QVariantList Row() const { return m_rows.row(m_pos); }
    // A text cell of the current row as bytes; false when it has none (the caller asks Row()).
    bool RowBytes(int column, QByteArrayView *out, bool *null) const {
        return m_active && m_pos >= 0 && m_pos < m_rows.size() && m_rows.bytes(m_pos, column, out, null);
    }
    // Whether a move would read another window (the current row's storage then goes).
    bool MoveLoads(int how) const;

    // How a column's cells are held: text as its UTF-8 bytes (a QByteArray), long values as bytes,
    // numbers as numbers. Bindable turns a text cell back into a QString for a bound parameter.
    using Cell = SqlRows::Cell;
    QVariant Bindable(int column, const QVariant &value) const;

    const QStringList &ColumnNames() const { return m_names; }
    const std::vector<int> &ColumnSizes() const { return m_sizes; }
    int Queries() const { return m_queries; }

    // Splits "... ORDER BY a,b" into its head and its order columns; false when the order is not
    // a list of plain columns in ascending order.
    static bool SplitOrder(const QString &text, QString &head, QStringList &columns);

private:
    enum class Edge { Front, Back, After, Before, Whole };
    QSqlError Load(Edge edge);
    // result: the rows are the window's (their column names are kept).
    bool Query(const SqlText &sql, SqlRows &rows, bool result = true);
    QSqlError FailedQuery() const;
    bool SameOrder(const SqlRows &a, int ra, const SqlRows &b, int rb) const;
    int Ties(bool atBack) const;

    QSqlDatabase m_db;
    SqlText m_base;
    QString m_head;
    QStringList m_order;        // order columns as written
    std::vector<int> m_orderAt; // their positions in the result
    ServerTextCut::Form m_cut;  // how long texts are cut on the server; empty for none
    bool m_batched = false;
    bool m_active = false;
    int m_nullable = -1; // whether an order column of the result holds NULL; -1 not yet known

    SqlRows m_rows; // ascending order
    bool m_moreBefore = false, m_moreAfter = false;
    int m_tiesFront = 0, m_tiesBack = 0; // rows sharing the edge row's order values, seen so far
    int m_pos = -1;
    qint64 m_batch = 0;

    QStringList m_names;
    std::vector<int> m_sizes;
    // The result columns of each text, described at its first run (the statements themselves are
    // the connection's, shared by every window).
    struct Described {
        QStringList names;
        std::vector<int> sizes;
        std::vector<Cell> kinds; // known when the driver hands over the server's result
        bool described = false;
    };
    std::vector<Cell> m_kinds;
    std::map<QString, Described> m_described;
    int m_queries = 0;
    QString m_lastError; // the server's reason for the last failed statement
};
