/*
 * Serves the rows of a query through a movable window, so that a long ordered result need not be
 * held whole. Run comes first: it splits off the ORDER BY and loads a batch from one end, or reads
 * everything when the order cannot be continued. Fetch then moves the position inside the window
 * and calls Load when it steps over an edge; Load builds the next select from the order values of
 * the edge row and replaces the window. Query executes the text and fills an SqlRows, which keeps
 * either the server's raw cells or ready variants. The flags for more rows before and after, and
 * the tie counts at both edges, tie these steps together.
 */
#include "data/sql_row_window.h"

#include "data/data_log.h"
#include "data/field_binder.h"
#include "data/overlong_text.h"
#include "data/server_text_cut.h"
#include "data/sql_statements.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

namespace {

// Batch sizes in rows. A load from either end starts at 64 and each continuing load doubles it, so
// a long scan asks for 128, 256 and so on until the eighth continuation reaches 16384.
constexpr qint64 FirstBatch = 64;
constexpr qint64 MaxBatch = 16384;

// The kind decides more than the decoding: only Text cells are shortened to a limit and compared
// as raw bytes. A type not listed becomes Other, which Decode returns as a string.
SqlRows::Cell KindOf(Oid type) {
    switch (type) {
    case 18:   // char
    case 19:   // name
    case 25:   // text
    case 1042: // bpchar
    case 1043: // varchar
        return SqlRows::Cell::Text;
    case 17:
        return SqlRows::Cell::Bytes;
    case 21:
    case 23:
    case 26:
        return SqlRows::Cell::Int;
    case 20:
        return SqlRows::Cell::Long;
    case 700:
    case 701:
    case 1700:
        return SqlRows::Cell::Double;
    case 16:
        return SqlRows::Cell::Bool;
    default:
        return SqlRows::Cell::Other;
    }
}

// Parses a cell from the server's text format. Text stays UTF-8 in a QByteArray, not a QString,
// which is why Bindable has to convert it before it is bound again.
QVariant Decode(const char *p, int n, SqlRows::Cell kind) {
    switch (kind) {
    case SqlRows::Cell::Text:
        return QVariant(QByteArray(p, n));
    case SqlRows::Cell::Bytes: {
        // The server's escaped form (hex), made into bytes; a copy keeps it NUL-terminated.
        const QByteArray text(p, n);
        size_t length = 0;
        unsigned char *raw =
            PQunescapeBytea(reinterpret_cast<const unsigned char *>(text.constData()), &length);
        // A null pointer means that libpq could not convert the cell; the result is then an empty
        // byte array.
        if (!raw)
            return QVariant(QByteArray());
        QByteArray b(reinterpret_cast<const char *>(raw), qsizetype(length));
        // The buffer was allocated by libpq and must be released by it; b already holds its own
        // copy.
        PQfreemem(raw);
        return QVariant(b);
    }
    case SqlRows::Cell::Int:
        return QVariant(QByteArrayView(p, n).toInt());
    case SqlRows::Cell::Long:
        return QVariant(QByteArrayView(p, n).toLongLong());
    case SqlRows::Cell::Double:
        return QVariant(QByteArrayView(p, n).toDouble());
    case SqlRows::Cell::Bool:
        return QVariant(n > 0 && p[0] == 't');
    case SqlRows::Cell::Other:
        break;
    }
    return QVariant(QString::fromUtf8(p, n));
}

} // namespace

// ---- rows

void SqlRows::clear() {
    // Both storage forms have to be emptied together, because value and bytes choose the form by
    // whether m_values holds anything.
    m_columns = 0;
    m_kinds.clear();
    m_bytes.clear();
    m_at.clear();
    m_len.clear();
    m_values.clear();
    m_order.clear();
}

void SqlRows::append(QVariantList row) {
    m_columns = int(row.size());
    // The index is taken before the row is pushed, so it is the place the row is about to get.
    m_order.push_back(int(m_values.size()));
    m_values.push_back(std::move(row));
}

// Copies the cells into one shared byte buffer with an offset and a length for each, stored row by
// row. The result can be released afterwards, as nothing here keeps pointing into it.
void SqlRows::appendServer(const pg_result *result, const std::vector<Cell> &kinds,
                           const std::vector<int> &limits) {
    const PGresult *res = result;
    const int rows = PQntuples(res), columns = PQnfields(res);
    m_columns = columns;
    m_kinds = kinds;
    // A text cell is kept up to its limit in characters (0: whole).
    const auto kept = [&](int r, int c) {
        const QByteArrayView cell(PQgetvalue(res, r, c), PQgetlength(res, r, c));
        const int limit = size_t(c) < limits.size() ? limits[size_t(c)] : 0;
        return limit > 0 && size_t(c) < kinds.size() && kinds[size_t(c)] == Cell::Text ? CutUtf8(cell, limit)
                                                                                       : cell;
    };
    // The sizes are summed with the same cut as the copy below, so that the buffer grows once and
    // not cell by cell.
    qsizetype total = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            total += kept(r, c).size();
    m_bytes.reserve(m_bytes.size() + total);
    m_at.reserve(m_at.size() + size_t(rows) * size_t(columns));
    m_len.reserve(m_len.size() + size_t(rows) * size_t(columns));
    // Number of rows stored already: 128 offsets with 4 columns give 32, so the new rows are
    // numbered from 32. The max avoids a division by zero for a result without columns.
    const int first = int(m_at.size()) / std::max(1, columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The offset -1 marks NULL; an empty text has a real offset and length 0, so the two
            // stay distinct.
            if (PQgetisnull(res, r, c)) {
                m_at.push_back(-1);
                m_len.push_back(0);
                continue;
            }
            const QByteArrayView cell = kept(r, c);
            m_at.push_back(qint32(m_bytes.size()));
            m_len.push_back(qint32(cell.size()));
            m_bytes.append(cell.data(), cell.size());
        }
        m_order.push_back(first + r);
    }
}

QVariant SqlRows::value(int r, int c) const {
    if (r < 0 || r >= size() || c < 0 || c >= m_columns)
        return QVariant();
    // m_order translates the visible row into the stored one. With 4 columns, stored row 2 and
    // column 1 lead to cell 2 * 4 + 1 = 9.
    const int stored = m_order[size_t(r)];
    if (!m_values.empty())
        return m_values[size_t(stored)].value(c);
    const size_t cell = size_t(stored) * size_t(m_columns) + size_t(c);
    if (m_at[cell] < 0)
        return QVariant();
    return Decode(m_bytes.constData() + m_at[cell], m_len[cell], m_kinds[size_t(c)]);
}

QVariantList SqlRows::row(int r) const {
    QVariantList out(m_columns);
    for (int c = 0; c < m_columns; ++c)
        out[c] = value(r, c);
    return out;
}

// Gives a view of a text cell without copying it. On false, out and null are left untouched and
// the caller has to use value; the view points into m_bytes and lasts only until the rows are
// changed.
bool SqlRows::bytes(int r, int c, QByteArrayView *out, bool *null) const {
    if (!m_values.empty() || r < 0 || r >= size() || c < 0 || c >= m_columns ||
        m_kinds[size_t(c)] != Cell::Text)
        return false;
    const size_t cell = size_t(m_order[size_t(r)]) * size_t(m_columns) + size_t(c);
    *null = m_at[cell] < 0;
    *out = *null ? QByteArrayView() : QByteArrayView(m_bytes.constData() + m_at[cell], m_len[cell]);
    return true;
}

// Two NULLs count as equal and a NULL differs from an empty text. Cells that are not raw text on
// both sides are compared as decoded values.
bool SqlRows::sameCell(int r1, const SqlRows &other, int r2, int c) const {
    QByteArrayView a, b;
    bool na = false, nb = false;
    if (bytes(r1, c, &a, &na) && other.bytes(r2, c, &b, &nb))
        return na == nb && a == b;
    return value(r1, c) == other.value(r2, c);
}

// Only the row order is shortened or turned round, here and in reverse; the stored cells stay
// where they are, and their memory is kept until clear.
void SqlRows::dropFront(int n) {
    m_order.erase(m_order.begin(), m_order.begin() + std::clamp(n, 0, size()));
}

void SqlRows::reverse() {
    std::reverse(m_order.begin(), m_order.end());
}

// ---- window

bool SqlRowWindow::MoveLoads(int how) const {
    // Tells whether Fetch with the same argument would leave the rows in memory. For next and
    // previous it looks only at the position, so it is also true at the real end of the result,
    // where Fetch runs no query.
    switch (how) {
    case 0:
        return m_moreBefore;
    case -1:
        return m_moreAfter;
    case 1:
        return m_pos + 1 >= m_rows.size();
    default:
        return m_pos <= 0;
    }
}

// A byte array would be bound as binary data and not as text, so a text cell read from the window
// is turned back into a string. NULL passes through unchanged.
QVariant SqlRowWindow::Bindable(int column, const QVariant &value) const {
    if (column >= 0 && column < int(m_kinds.size()) && m_kinds[size_t(column)] == Cell::Text &&
        value.typeId() == QMetaType::QByteArray)
        return QVariant(QString::fromUtf8(value.toByteArray()));
    return value;
}

// Accepts only plain column names with an optional ASC. "SELECT A,B FROM T ORDER BY A, B ASC"
// gives the head "SELECT A,B FROM T" and the columns A and B; a DESC, an expression or a trailing
// LIMIT returns false, and Run then reads the result whole.
bool SqlRowWindow::SplitOrder(const QString &text, QString &head, QStringList &columns) {
    const qsizetype at = text.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.$\"]*)(?:\\s+ASC)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    columns.clear();
    for (const QString &it : text.mid(at + 10).split(QLatin1Char(','))) {
        const auto m = item.match(it);
        if (!m.hasMatch())
            return false;
        columns << m.captured(1);
    }
    head = text.left(at);
    return true;
}

void SqlRowWindow::Release() {
    m_active = false;
    m_rows.clear();
    m_pos = -1;
}

// Starts a new result and drops the old one first, so a failed Run leaves the window inactive. It
// sets no current row: Fetch has to be called for that.
QSqlError SqlRowWindow::Run(const QSqlDatabase &db, const SqlText &text, bool batched, bool fromEnd) {
    Release();
    m_db = db;
    m_base = text;
    m_batched = batched && SplitOrder(text.text, m_head, m_order);
    m_batch = FirstBatch;
    m_nullable = -1;
    // On a server, texts of no declared width come cut (the order's columns whole: the moves continue
    // from their values).
    m_cut = m_batched ? ServerTextCut::ForDriver(m_db, text.text, m_head, text.values, m_order)
                      : ServerTextCut::ForDriver(m_db, text.text, text.text, text.values);
    QSqlError err = Load(m_batched ? (fromEnd ? Edge::Back : Edge::Front) : Edge::Whole);
    if (!err.isValid() && m_batched) {
        // Continuing needs every order column among the selected ones.
        m_orderAt.clear();
        for (const QString &c : m_order) {
            const qsizetype i = m_names.indexOf(ServerTextCut::Unqualified(c));
            if (i < 0) {
                m_batched = false;
                break;
            }
            m_orderAt.push_back(int(i));
        }
        if (!m_batched) {
            // Without the edge row's order values no next batch can be asked for. The cut was
            // worked out for the batched form, so it is dropped before the whole text is read.
            m_cut = {};
            err = Load(Edge::Whole);
        } else {
            // Load counted the ties before m_orderAt was filled for this query, so the counts are
            // taken again now that the order columns are known.
            m_tiesFront = Ties(false);
            m_tiesBack = Ties(true);
        }
    }
    if (!err.isValid())
        m_active = true;
    return err;
}

QSqlError SqlRowWindow::FailedQuery() const {
    // The server's reason when it gave one (a column the table lacks), else a plain word.
    return QSqlError(QString(), m_lastError.isEmpty() ? QStringLiteral("query failed") : m_lastError,
                     QSqlError::StatementError);
}

// Executes one text with its values bound by position. With result false the window's column
// names, sizes and kinds stay as they are, which a helper query needs.
bool SqlRowWindow::Query(const SqlText &sql, SqlRows &rows, bool result) {
    std::unique_ptr<QSqlQuery> spare;
    QString error;
    QSqlQuery *qp = SqlStatements::Get(m_db, sql.text, &error, &spare);
    if (!qp) {
        qCDebug(lcData).noquote() << "window prepare failed:" << error << sql.text;
        m_lastError = error;
        return false;
    }
    QSqlQuery &q = *qp;
    for (int i = 0; i < sql.values.size(); ++i)
        q.bindValue(i, sql.values[i]);
    ++m_queries;
    if (!q.exec()) {
        qCDebug(lcData).noquote() << "window query failed:" << q.lastError().text() << sql.text;
        // The reason is read before the statement is finished and forgotten; FailedQuery reports
        // it.
        m_lastError = q.lastError().databaseText().trimmed();
        q.finish();
        SqlStatements::Forget(m_db, sql.text);
        return false;
    }
    // Column descriptions are kept by SQL text, so a repeated text does not build the record
    // again. Names are held in upper case for the lookups of order columns.
    Described &p = m_described[sql.text];
    if (!p.described) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            p.names << rec.fieldName(i).toUpper();
            p.sizes.push_back(std::max(0, int(rec.field(i).length())));
        }
        p.described = true;
    }
    const PGresult *res = ServerTextCut::ServerResult(q);
    if (res && p.kinds.empty())
        for (int i = 0; i < PQnfields(res); ++i)
            p.kinds.push_back(KindOf(PQftype(res, i)));
    if (result) {
        m_names = p.names;
        m_sizes = p.sizes;
        m_kinds = p.kinds;
    }
    const int n = int(p.names.size());
    rows.clear();
    // Without a server result of the expected width the rows are read through the driver as
    // variants instead.
    if (res && PQnfields(res) == n) {
        // Cells as the server sent them (text in UTF-8), not through a UTF-16 copy and back. A text outside
        // the order is kept one character past its width (the binders cut it and tell a longer one), so
        // that an over-long stored text is not held whole with the window.
        std::vector<int> limits(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            limits[size_t(i)] = (p.sizes[size_t(i)] > 0 ? p.sizes[size_t(i)] : kUndeclaredTextWidth) + 1;
        if (m_batched)
            for (const QString &c : m_order)
                if (const qsizetype i = p.names.indexOf(ServerTextCut::Unqualified(c)); i >= 0)
                    limits[size_t(i)] = 0;
        rows.appendServer(res, p.kinds, limits);
        q.finish();
        return true;
    }
    while (q.next()) {
        QVariantList r(n);
        for (int i = 0; i < n; ++i)
            r[i] = q.value(i);
        rows.append(std::move(r));
    }
    q.finish();
    return true;
}

// Compares the order columns only. NULL equals NULL here, in step with the IS NOT DISTINCT FROM
// terms that Load writes.
bool SqlRowWindow::SameOrder(const SqlRows &a, int ra, const SqlRows &b, int rb) const {
    for (int i : m_orderAt)
        if (!a.sameCell(ra, b, rb, i))
            return false;
    return true;
}

// Counts the rows at one edge that share the edge row's order values. For 5,5,7,9,9,9 the front
// gives 2 and the back 3; a window with rows gives at least 1, since the edge row matches itself.
int SqlRowWindow::Ties(bool atBack) const {
    const int n = m_rows.size();
    if (n == 0)
        return 0;
    const int edge = atBack ? n - 1 : 0;
    int ties = 0;
    for (int i = 0; i < n; ++i)
        if (SameOrder(m_rows, atBack ? n - 1 - i : i, m_rows, edge))
            ++ties;
        else
            break;
    return ties;
}

// Replaces the window with the whole result, the first or last batch, or the batch next to an
// edge. A failing query returns before m_rows and m_pos are touched, so the old rows stay usable.
QSqlError SqlRowWindow::Load(Edge edge) {
    SqlText sql;
    SqlRows rows;
    if (edge == Edge::Whole) {
        SqlText whole = m_base;
        whole.text = ServerTextCut::Wrapped(m_base.text, m_cut);
        if (!Query(whole, rows))
            return FailedQuery();
        m_rows = std::move(rows);
        // Everything is in memory, so with both flags off Fetch never has to load again.
        m_moreBefore = m_moreAfter = false;
        m_pos = -1;
        return QSqlError();
    }
    // Backward loads sort descending so that LIMIT takes the rows nearest the edge; they are
    // reversed after reading.
    const bool down = edge == Edge::Back || edge == Edge::Before;
    QStringList order;
    for (const QString &c : m_order)
        order << (down ? c + QStringLiteral(" DESC") : c);
    QStringList outer;
    for (const QString &c : m_order)
        outer << QStringLiteral("q_.") + ServerTextCut::Unqualified(c) +
                     (down ? QStringLiteral(" DESC") : QString());
    int skip = 0;
    if (edge == Edge::Front || edge == Edge::Back) {
        m_batch = FirstBatch;
        // The query's own values go first and the limit is bound last, matching the order of the
        // placeholders in the text.
        sql.values = m_base.values;
        if (m_cut.IsEmpty())
            sql << m_head << " ORDER BY " << order.join(QLatin1Char(',')) << " LIMIT ";
        else
            sql << ServerTextCut::Wrapped(m_head, m_cut) << " ORDER BY " << outer.join(QLatin1Char(','))
                << " LIMIT ";
        sql.bind(m_batch);
    } else {
        // From the edge row on, its own order values included; the rows already seen with those
        // values are skipped.
        const QVariantList from = m_rows.row(edge == Edge::After ? m_rows.size() - 1 : 0);
        skip = edge == Edge::After ? m_tiesBack : m_tiesFront;
        m_batch = std::min(m_batch * 2, MaxBatch);
        QStringList cols;
        for (const QString &c : m_order)
            cols << QStringLiteral("q_.") + ServerTextCut::Unqualified(c);
        sql.values = m_base.values;
        if (m_nullable < 0) {
            // Row values skip rows holding NULL: find out once whether the result has any.
            SqlText check;
            check.values = m_base.values;
            check << "SELECT 1 FROM (" << m_head << ") q_" << m_cut.names << " WHERE "
                  << cols.join(QStringLiteral(" IS NULL OR ")) << " IS NULL LIMIT 1";
            SqlRows found;
            if (!Query(check, found, false))
                return FailedQuery();
            m_nullable = found.empty() ? 0 : 1;
        }
        // The edge row is looked at as well, since the check's answer is kept for the whole run
        // and the row itself may hold a NULL.
        bool hasNull = m_nullable == 1;
        for (int i : m_orderAt)
            hasNull = hasNull || from.value(i).isNull();
        sql << "SELECT " << ServerTextCut::Over(m_head, m_cut) << " WHERE ";
        if (!hasNull) {
            sql << "(" << cols.join(QLatin1Char(',')) << (down ? ") <= (" : ") >= (");
            for (size_t i = 0; i < m_orderAt.size(); ++i) {
                sql << (i ? "," : "");
                sql.bind(Bindable(m_orderAt[i], from.value(m_orderAt[i])));
            }
        } else {
            // Row values compare NULL as unknown: term by term, NULL sorting last.
            sql << "((";
            // This first group matches the edge row and its ties; the groups after it take the
            // rows beyond. For A,B at (5,NULL) going backwards the rest reads A < 5, or A equal to
            // 5 and B not NULL.
            for (qsizetype i = 0; i < cols.size(); ++i) {
                sql << (i ? " AND " : "") << cols[i] << " IS NOT DISTINCT FROM ";
                sql.bind(Bindable(m_orderAt[size_t(i)], from.value(m_orderAt[size_t(i)])));
            }
            sql << ")";
            for (qsizetype i = 0; i < cols.size(); ++i) {
                sql << " OR (";
                for (qsizetype j = 0; j < i; ++j) {
                    sql << cols[j] << " IS NOT DISTINCT FROM ";
                    sql.bind(Bindable(m_orderAt[size_t(j)], from.value(m_orderAt[size_t(j)])));
                    sql << " AND ";
                }
                const QVariant v = Bindable(m_orderAt[size_t(i)], from.value(m_orderAt[size_t(i)]));
                // With NULL last, nothing follows it going forwards, hence FALSE, and every
                // non-null value lies before it going backwards.
                if (v.isNull()) {
                    sql << (down ? cols[i] + QStringLiteral(" IS NOT NULL") : QStringLiteral("FALSE"));
                } else if (down) {
                    sql << cols[i] << " < ";
                    sql.bind(v);
                } else {
                    sql << "(" << cols[i] << " > ";
                    sql.bind(v);
                    sql << " OR " << cols[i] << " IS NULL)";
                }
                sql << ")";
            }
        }
        sql << ") ORDER BY " << outer.join(QLatin1Char(',')) << " LIMIT ";
        // The ties come back with the batch and are dropped, so they are added to the limit: 3
        // ties and a batch of 128 ask for 131 rows.
        sql.bind(m_batch + skip);
    }
    if (!Query(sql, rows))
        return FailedQuery();
    // Measured before the ties are dropped. A full answer only means that more may follow; if the
    // result ended exactly there, the next load comes back empty and clears the flag.
    const bool full = qint64(rows.size()) == m_batch + skip;
    const int carried = skip;
    // Must come before the reversal: in a descending answer too, the tied rows stand at the front.
    rows.dropFront(skip);
    if (down)
        rows.reverse();
    if ((edge == Edge::After || edge == Edge::Before) && rows.empty()) {
        // Nothing further: the window stays as it was.
        if (edge == Edge::After)
            m_moreAfter = false;
        else
            m_moreBefore = false;
        return QSqlError();
    }
    SqlRows previous;
    // The old rows are kept until the end of the call, because the tie counts below compare the
    // new edge with them.
    if (edge == Edge::After || edge == Edge::Before)
        previous = std::move(m_rows);
    m_rows = std::move(rows);
    m_pos = -1;
    switch (edge) {
    case Edge::Front:
        m_moreBefore = false;
        m_moreAfter = full;
        break;
    case Edge::Back:
        m_moreAfter = false;
        m_moreBefore = full;
        break;
    case Edge::After:
        // The window just left lies before this one, so there are rows to go back to.
        m_moreBefore = true;
        m_moreAfter = full;
        break;
    case Edge::Before:
        m_moreAfter = true;
        m_moreBefore = full;
        break;
    case Edge::Whole:
        break;
    }
    m_tiesFront = Ties(false);
    m_tiesBack = Ties(true);
    // Ties that run across the edge we came from count the rows seen before.
    if (edge == Edge::After && SameOrder(m_rows, 0, previous, previous.size() - 1)) {
        m_tiesFront += carried;
        // When the whole new window has one order value, the next step forward must also skip the
        // rows carried from before: 3 carried and 128 new ones make 131.
        if (m_tiesBack == int(m_rows.size()))
            m_tiesBack += carried;
    } else if (edge == Edge::Before && SameOrder(m_rows, m_rows.size() - 1, previous, 0)) {
        m_tiesBack += carried;
        if (m_tiesFront == int(m_rows.size()))
            m_tiesFront += carried;
    }
    return QSqlError();
}

// Moves to the first row (0), the last (-1), the next (1) or, with any other value, the previous
// one. False means there is no such row or that a load failed.
bool SqlRowWindow::Fetch(int how) {
    if (!m_active)
        return false;
    const int n = int(m_rows.size());
    switch (how) {
    case 0:
        // The window still starts at the first row of the result, so no query is needed.
        if (!m_moreBefore) {
            if (n == 0)
                return false;
            m_pos = 0;
            return true;
        }
        if (Load(Edge::Front).isValid() || m_rows.empty())
            return false;
        m_pos = 0;
        return true;
    case -1:
        if (!m_moreAfter) {
            if (n == 0)
                return false;
            m_pos = n - 1;
            return true;
        }
        if (Load(Edge::Back).isValid() || m_rows.empty())
            return false;
        m_pos = int(m_rows.size()) - 1;
        return true;
    case 1:
        // After Run the position is -1, so the first call for the next row lands on row 0 of the
        // window.
        if (m_pos + 1 < n) {
            ++m_pos;
            return true;
        }
        if (!m_moreAfter || m_pos < 0)
            return false;
        {
            const int keep = m_pos;
            const int before = m_rows.size();
            if (Load(Edge::After).isValid())
                return false;
            // An unchanged position shows that Load kept the old window: a replaced one has m_pos
            // at -1, while keep is at least 0 here. The caller then stays on the last row.
            if (m_pos == keep && m_rows.size() == before && !m_moreAfter)
                return false; // nothing followed
        }
        m_pos = 0;
        return true;
    default:
        if (m_pos > 0) {
            --m_pos;
            return true;
        }
        // Without a current row there is no previous one, so after a Run from the end the last row
        // has to be fetched first.
        if (!m_moreBefore || m_pos < 0)
            return false;
        {
            const int keep = m_pos;
            const int before = m_rows.size();
            if (Load(Edge::Before).isValid())
                return false;
            if (m_pos == keep && m_rows.size() == before && !m_moreBefore)
                return false;
        }
        // The new window ends just before the old first row, so its last row is the previous one.
        m_pos = int(m_rows.size()) - 1;
        return true;
    }
}
