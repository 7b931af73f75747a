#include "data/catalogue_rows.h"

#include "data/catalogue.h"
#include "data/dao_engine.h"
#include "data/data_log.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

CatalogueRows QueryCatalogue(const QString &sql, const QStringList &values) {
    CatalogueRows out;
    if (CatalogueSession.IsSql) {
        QSqlQuery q(CatalogueSession.Database());
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            out.error = q.lastError().text();
            return out;
        }
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            out.error = q.lastError().text();
            qCDebug(lcData).noquote() << "query failed:" << sql;
            return out;
        }
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            out.columns << rec.fieldName(i).toUpper();
        while (q.next()) {
            QVariantList row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row.append(q.value(i));
            out.rows.push_back(std::move(row));
        }
        out.ok = true;
        return out;
    }
    CDaoDatabase *db = DbHandle(0);
    if (!db || !db->IsOpen()) {
        out.error = QStringLiteral("no catalogue");
        return out;
    }
    try {
        CDaoRecordset rs(db);
        rs.OpenDynaset(sql, values);
        for (int i = 0; i < rs.ColumnCount(); ++i)
            out.columns << rs.ColumnName(i).toUpper();
        if (!rs.IsEmpty()) {
            for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
                QVariantList row;
                for (int i = 0; i < rs.ColumnCount(); ++i)
                    row.append(rs.IsNull(i) ? QVariant() : rs.Value(i));
                out.rows.push_back(std::move(row));
            }
        }
        out.ok = true;
    } catch (const CDaoException &e) {
        out.error = e.description();
    }
    return out;
}
