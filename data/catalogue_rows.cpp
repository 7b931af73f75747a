/*
 * Runs SELECTs with bound values on the open catalogue and delivers their rows, either collected
 * whole or handed to a callback one at a time. CatalogueSession.IsSql picks the path: a server's
 * query goes through Qt's SQL driver in QuerySql, a file catalogue's through a cached SQLite
 * statement stepped by BoundedRows. Both paths cut texts to their column's width and write column
 * names in upper case, so callers see the same result from either. CatalogueCells gives one
 * reading interface over a live statement, a list of values or a StoredRows buffer, and
 * StoredRows::AddRow copies such a row into its buffer.
 */
#include "data/catalogue_rows.h"

#include "data/catalogue.h"
#include "data/dao_engine.h"
#include "data/data_log.h"
#include "data/field_binder.h"
#include "data/overlong_text.h"
#include "data/server_text_cut.h"
#include "data/sql_statements.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

// A text cell as stored: read as a blob, SQLite need not copy it to add a terminator.
QString SqliteText(sqlite3_stmt *s, int i, int width) {
    // SQLite gives a null pointer for a text of no length. Pointing the view at "" instead makes
    // fromUtf8 return an empty string and not a null one, so an empty text stays distinct from
    // NULL.
    const auto *p = static_cast<const char *>(sqlite3_column_blob(s, i));
    QByteArrayView bytes(p ? p : "", sqlite3_column_bytes(s, i));
    CutStoredText(s, i, width, &bytes);
    return QString::fromUtf8(bytes);
}

// SQLite types each value, not each column, so the type is asked for every cell, and before any
// read that might convert it. The width matters only to the text branch.
QVariant SqliteCell(sqlite3_stmt *s, int i, int width) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(s, i);
        // QByteArray copies the bytes here, which is needed because SQLite's pointer does not
        // outlive the next step of the statement.
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(s, i)));
    }
    default:
        return QVariant(SqliteText(s, i, width));
    }
}

// A cell of a row read around a long text (see BoundedRows), as SqliteCell reads the statement's.
QVariant BoundedCell(const BoundedRows &rows, sqlite3_stmt *s, int i, int width) {
    sqlite3_value *v = rows.Value(i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: {
        const auto *p = static_cast<const char *>(sqlite3_value_blob(v));
        QByteArrayView bytes(p ? p : "", sqlite3_value_bytes(v));
        // The bytes come from the value that rows holds, yet the cut is still told the statement
        // and the column number, as in SqliteText.
        CutStoredText(s, i, width, &bytes);
        return QVariant(QString::fromUtf8(bytes));
    }
    }
}

// Runs a query on the server and hands each row to `each` as it is read from the result (one row
// held at a time), or keeps them all in out.rows without it.
CatalogueRows QuerySql(const QString &query, const QStringList &values,
                       const std::function<void(const QVariantList &)> &each = {}) {
    CatalogueRows out;
    const QSqlDatabase db = CatalogueSession.Database();
    // A null QString would reach the server as NULL, which equals nothing: bound as '' as on SQLite.
    QVariantList bound;
    for (const QString &v : values)
        bound << (v.isNull() ? QString(QLatin1StringView("")) : v);
    // Texts of no declared width come cut by the server.
    const ServerTextCut::Form cut = ServerTextCut::ForDriver(db, query, query, bound);
    // From here on the wrapped text, not the query as passed in, is the key to the kept statement:
    // Get, Forget, Take and GiveBack must all be given this same string.
    const QString sql = ServerTextCut::Wrapped(query, cut);
    std::unique_ptr<QSqlQuery> spare;
    QSqlQuery *q = SqlStatements::Get(db, sql, &out.error, &spare);
    if (!q)
        return out;
    for (int i = 0; i < bound.size(); ++i)
        q->bindValue(i, bound[i]);
    if (!q->exec()) {
        // The error text is taken while the query is still in hand; after Forget, q is not touched
        // again.
        out.error = q->lastError().text();
        qCDebug(lcData).noquote() << "query failed:" << sql;
        q->finish();
        SqlStatements::Forget(db, sql);
        return out;
    }
    // Rows handed on as they are read may run other statements, this text and a reconnection included.
    std::unique_ptr<QSqlQuery> taken;
    if (each)
        taken = SqlStatements::Take(db, sql, q);
    const QSqlRecord rec = q->record();
    const int n = rec.count();
    std::vector<int> widths;
    for (int i = 0; i < n; ++i) {
        // PostgreSQL folds unquoted names to lower case, so upper case gives callers one spelling
        // on both back ends.
        out.columns << rec.fieldName(i).toUpper();
        const bool text = rec.field(i).metaType().id() == QMetaType::QString;
        const int declared = int(rec.field(i).length());
        // 0 marks a column that is not text and is left uncut. A text declared with 40 characters
        // gets 40, and one whose length the driver reports as -1 gets kUndeclaredTextWidth.
        widths.push_back(!text ? 0 : declared > 0 ? declared : kUndeclaredTextWidth);
    }
    QVariantList row;
    while (q->next()) {
        // Either the list was moved into out.rows or it is being reused, so it is emptied and
        // reserved again for each row. A callback may therefore use the list only until it
        // returns.
        row.clear();
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = q->value(i);
            // Texts cut to the column's declared width, as the table layer reads them.
            if (widths[size_t(i)] > 0 && v.typeId() == QMetaType::QString) {
                const QString text = v.toString();
                // With a width of 5, "ABCDEFG" becomes "ABCDE" and is noted, while "ABCDE" passes
                // untouched. When the driver names no table for the field, the name comes from
                // what ServerTextCut found for that column.
                if (text.size() > widths[size_t(i)]) {
                    v = text.left(widths[size_t(i)]);
                    const QString table = rec.field(i).tableName();
                    NoteOverlongText(table.isEmpty() ? cut.tables.value(i) : table, rec.fieldName(i));
                }
            }
            row.append(std::move(v));
        }
        if (each)
            each(row);
        else
            out.rows.push_back(std::move(row));
    }
    q->finish();
    SqlStatements::GiveBack(db, sql, std::move(taken));
    out.ok = true;
    return out;
}

} // namespace

// The stored buffer is tested first, then the value list, and the statement is used only when both
// are absent; the other readers rely on the same three sources.
int CatalogueCells::Columns() const {
    if (m_stored)
        return m_stored->Columns();
    return m_row ? int(m_row->size()) : sqlite3_column_count(m_stmt);
}

QString CatalogueCells::Text(int i) const {
    if (m_stored)
        return m_stored->IsNull(m_storedRow, i) ? QString()
                                                : QString::fromUtf8(m_stored->Cell(m_storedRow, i));
    // value() answers an index outside the row with an invalid QVariant, which counts as null, so
    // operator[] is reached only with an index in range.
    if (m_row)
        return m_row->value(i).isNull() ? QString() : (*m_row)[i].toString();
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT:
        return SqliteText(m_stmt, i, Width(i));
    default:
        return SqliteCell(m_stmt, i, Width(i)).toString();
    }
}

bool CatalogueCells::IsNull(int i) const {
    if (m_stored)
        return m_stored->IsNull(m_storedRow, i);
    return m_row ? m_row->value(i).isNull() : sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

// A text cell gives its UTF-8 bytes, already cut to the width, and a number gives its digits; only
// a blob comes back as stored.
QByteArray CatalogueCells::Bytes(int i) const {
    if (m_stored)
        return m_stored->IsNull(m_storedRow, i) ? QByteArray() : m_stored->Cell(m_storedRow, i).toByteArray();
    return m_row ? m_row->value(i).toByteArray() : SqliteCell(m_stmt, i, Width(i)).toByteArray();
}

QByteArrayView CatalogueCells::Utf8(int i) const {
    if (m_stored)
        return m_stored->IsNull(m_storedRow, i) ? QByteArrayView("") : m_stored->Cell(m_storedRow, i);
    if (m_row) {
        // Sized for the whole row at once, so converting one cell does not disturb views already
        // given out for others. A null QByteArray marks a cell not converted yet.
        if (m_utf8.empty())
            m_utf8.resize(size_t(m_row->size()));
        if (i < 0 || i >= m_row->size())
            return {};
        QByteArray &b = m_utf8[size_t(i)];
        if (b.isNull())
            b = (*m_row)[i].toString().toUtf8();
        return b;
    }
    return StatementUtf8(i, sqlite3_column_type(m_stmt, i));
}

// Each engine call on a cell takes the connection's lock: a stored cell's type is asked once.
QByteArrayView CatalogueCells::StatementUtf8(int i, int type) const {
    // A number has no text in the engine to point at, so the converted bytes are kept in m_utf8
    // for the view to refer to. Growing the vector moves the QByteArray objects but not their heap
    // data, so earlier views hold. Each call adds an entry, even for the same cell.
    if (type != SQLITE_TEXT)
        return m_utf8.emplace_back(Text(i).toUtf8());
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
    QByteArrayView bytes(p ? p : "", sqlite3_column_bytes(m_stmt, i));
    CutStoredText(m_stmt, i, Width(i), &bytes);
    return bytes;
}

QByteArrayView CatalogueCells::Raw(int i) const {
    QByteArrayView bytes;
    // The answer can be ignored because a NULL cell still sets bytes to an empty view.
    RawUnlessNull(i, &bytes);
    return bytes;
}

bool CatalogueCells::RawUnlessNull(int i, QByteArrayView *bytes) const {
    if (m_stmt) {
        // One column call per cell: the value calls that follow skip the connection's API checks.
        sqlite3_value *v = sqlite3_column_value(m_stmt, i);
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL) {
            *bytes = QByteArrayView("");
            return false;
        }
        if (type == SQLITE_BLOB) {
            *bytes = QByteArrayView(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        } else if (type == SQLITE_TEXT) {
            // Read as a blob, the text is not copied to add a terminator.
            const auto *p = static_cast<const char *>(sqlite3_value_blob(v));
            *bytes = QByteArrayView(p ? p : "", sqlite3_value_bytes(v));
            CutStoredText(m_stmt, i, Width(i), bytes);
        } else {
            *bytes = StatementUtf8(i, type);
        }
        return true;
    }
    if (IsNull(i)) {
        *bytes = Utf8(i);
        return false;
    }
    // Utf8() would pass through QString and damage bytes that are not valid UTF-8, so a binary
    // cell is viewed directly inside its QVariant. The view lasts as long as the row's list.
    if (m_row && i >= 0 && i < m_row->size() && (*m_row)[i].typeId() == QMetaType::QByteArray) {
        *bytes = *static_cast<const QByteArray *>((*m_row)[i].constData());
        return true;
    }
    *bytes = Utf8(i);
    return true;
}

// Exactly m_columns cells must be added per row, since Span finds a cell by position: with 3
// columns, row 2, column 1 is cell 7. A row with fewer cells is filled up with NULLs, and surplus
// cells are dropped. Add copies the bytes, so the source row may go afterwards.
void StoredRows::AddRow(const CatalogueCells &row) {
    for (int i = 0; i < m_columns; ++i) {
        QByteArrayView bytes;
        if (row.RawUnlessNull(i, &bytes))
            Add(bytes);
        else
            AddNull();
    }
}

bool ForEachCatalogueRow(const QString &sql, const QStringList &values,
                         const std::function<void(const CatalogueCells &)> &row, QString *error) {
    if (CatalogueSession.IsSql) {
        // No widths are passed along, because QuerySql has already cut the texts.
        const CatalogueRows r =
            QuerySql(sql, values, [&](const QVariantList &cells) { row(CatalogueCells(nullptr, &cells)); });
        // On a server the error is assigned after success too, while the file path below writes it
        // only on failure; go by the return value.
        if (error)
            *error = r.error;
        return r.ok;
    }
    CDaoDatabase *db = DbHandle(0);
    if (!db || !db->IsOpen()) {
        if (error)
            *error = QStringLiteral("no catalogue");
        return false;
    }
    bool owned = false;
    sqlite3_stmt *s = nullptr;
    try {
        s = db->CachedStatement(sql.toUtf8(), &owned);
        // The byte arrays stay in scope until the statement has been released, so they outlast
        // every step that may read them.
        const std::vector<QByteArray> bound = BindTexts(s, values);
        const std::vector<int> widths = DeclaredWidths(s);
        int rc;
        {
            // The inner block ends the life of rows, which works on s, before s is released; rc is
            // declared outside it to survive.
            BoundedRows rows(db, s, widths);
            QVariantList cells;
            while ((rc = rows.Step()) == SQLITE_ROW) {
                // A twinned row's cells are not read from s but from rows, so they are gathered
                // into a list and handed on without a statement. TextsMade() is then true for a
                // file catalogue's row as well.
                if (!rows.Twinned()) {
                    row(CatalogueCells(s, nullptr, &widths));
                    continue;
                }
                cells.clear();
                for (int i = 0; i < int(widths.size()); ++i)
                    cells.append(BoundedCell(rows, s, i, widths[size_t(i)]));
                row(CatalogueCells(nullptr, &cells));
            }
        }
        db->ReleaseStatement(s, owned);
        // Cleared so that the handler does not release the statement a second time when Throw
        // reports a step that ended in anything but SQLITE_DONE.
        s = nullptr;
        if (rc != SQLITE_DONE)
            db->Throw(rc);
    } catch (const CDaoException &e) {
        // Still set only if binding, stepping or the callback threw. A CDaoException from the
        // callback also ends the read here and is reported as this query's error.
        if (s)
            db->ReleaseStatement(s, owned);
        if (error)
            *error = e.description();
        return false;
    }
    return true;
}

CatalogueRows QueryCatalogue(const QString &sql, const QStringList &values) {
    if (CatalogueSession.IsSql)
        return QuerySql(sql, values);
    CatalogueRows out;
    CDaoDatabase *db = DbHandle(0);
    if (!db || !db->IsOpen()) {
        out.error = QStringLiteral("no catalogue");
        return out;
    }
    try {
        // The statement prepared once; its cells read straight into the rows.
        bool owned = false;
        sqlite3_stmt *s = db->CachedStatement(sql.toUtf8(), &owned);
        const std::vector<QByteArray> bound = BindTexts(s, values);
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i)
            out.columns << QString::fromUtf8(sqlite3_column_name(s, i)).toUpper();
        const std::vector<int> widths = DeclaredWidths(s);
        int rc;
        {
            BoundedRows rows(db, s, widths);
            while ((rc = rows.Step()) == SQLITE_ROW) {
                QVariantList row;
                row.reserve(n);
                for (int i = 0; i < n; ++i)
                    row.append(rows.Twinned() ? BoundedCell(rows, s, i, widths[size_t(i)])
                                              : SqliteCell(s, i, widths[size_t(i)]));
                out.rows.push_back(std::move(row));
            }
        }
        db->ReleaseStatement(s, owned);
        if (rc != SQLITE_DONE)
            db->Throw(rc);
        out.ok = true;
    } catch (const CDaoException &e) {
        // Rows read before the failure remain in out.rows and ok stays false, so a caller must
        // check ok before taking the rows as complete.
        out.error = e.description();
    }
    return out;
}

// Looks for the part first; the left join keeps a part that has no assembly row, with HIDEASSY as
// NULL. One arg() call fills both %1 marks with the schema prefix.
QVariantList ItemLabelRow(const QString &factNo, const QString &number) {
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT p.FACTNO, p.PCS_NO, p.DESCR, p.SPEC, p.HIDEPARTNO, s.HIDEASSY FROM %1PCS p "
                       "LEFT JOIN %1SSE s ON s.FACTNO = p.FACTNO AND s.ASSY_NO = p.PCS_NO "
                       "WHERE p.FACTNO = ? AND p.PCS_NO = ?")
            .arg(CatalogueSession.SchemaPrefix),
        {factNo, number});
    if (!r.rows.empty())
        return r.rows[0];
    // HIDEASSY is selected twice to fill the place of HIDEPARTNO, so the six positions mean the
    // same in both queries.
    const CatalogueRows a =
        QueryCatalogue(QStringLiteral("SELECT FACTNO, ASSY_NO, DESCR, SPEC, HIDEASSY, HIDEASSY FROM %1SSE "
                                      "WHERE FACTNO = ? AND ASSY_NO = ?")
                           .arg(CatalogueSession.SchemaPrefix),
                       {factNo, number});
    // An unknown item gives a list of two, so positions 2 to 5 must be read with value() or after
    // a size check. A query that fails before its first row looks the same as an item not found.
    return a.rows.empty() ? QVariantList{factNo, number} : a.rows[0];
}
