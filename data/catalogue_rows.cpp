#include "data/catalogue_rows.h"

#include "data/catalogue.h"
#include "data/dao_engine.h"
#include "data/data_log.h"
#include "data/sql_statements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

QVariant SqliteCell(sqlite3_stmt *s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(s, i);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(s, i)));
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(s, i)));
    }
    }
}

CatalogueRows QuerySql(const QString &sql, const QStringList &values) {
    CatalogueRows out;
    const QSqlDatabase db = CatalogueSession.Database();
    std::unique_ptr<QSqlQuery> spare;
    QSqlQuery *q = SqlStatements::Get(db, sql, &out.error, &spare);
    if (!q)
        return out;
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values[i]);
    if (!q->exec()) {
        out.error = q->lastError().text();
        qCDebug(lcData).noquote() << "query failed:" << sql;
        q->finish();
        SqlStatements::Forget(db, sql);
        return out;
    }
    const QSqlRecord rec = q->record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i)
        out.columns << rec.fieldName(i).toUpper();
    while (q->next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q->value(i));
        out.rows.push_back(std::move(row));
    }
    q->finish();
    out.ok = true;
    return out;
}

} // namespace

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
        std::vector<QByteArray> bound;
        bound.reserve(size_t(values.size()));
        for (int i = 0; i < values.size(); ++i) {
            bound.push_back(values[i].toUtf8());
            sqlite3_bind_text(s, i + 1, bound.back().constData(), int(bound.back().size()), SQLITE_STATIC);
        }
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i)
            out.columns << QString::fromUtf8(sqlite3_column_name(s, i)).toUpper();
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(SqliteCell(s, i));
            out.rows.push_back(std::move(row));
        }
        db->ReleaseStatement(s, owned);
        if (rc != SQLITE_DONE)
            db->Throw(rc);
        out.ok = true;
    } catch (const CDaoException &e) {
        out.error = e.description();
    }
    return out;
}
