#include "data/server_text_cut.h"

#include "data/data_log.h"
#include "data/overlong_text.h"

#include <QSqlDriver>
#include <QSqlResult>

#include <libpq-fe.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace {

constexpr Oid TextType = 25, VarcharType = 1043;
// Descriptions kept at most; a catalogue runs a few hundred texts.
constexpr size_t MaxKept = 4096;

struct Kept {
    std::mutex lock;
    std::map<QString, ServerTextCut::Form> forms;
    quint64 generation = 1;
};

Kept &Store() {
    static Kept kept;
    return kept;
}

QString Quoted(const QString &name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The tables the columns of a form come from, named for the message that tells a cut text (the cut
// columns themselves no longer say).
void NameTables(PGconn *conn, const PGresult *described, ServerTextCut::Form &form) {
    if (!form.cut)
        return;
    const int n = PQnfields(described);
    QStringList oids;
    for (int i = 0; i < n; ++i)
        if (const Oid t = PQftable(described, i); t != InvalidOid)
            oids << QString::number(t);
    std::map<Oid, QString> names;
    if (!oids.isEmpty()) {
        const QByteArray sql = "SELECT oid, relname FROM pg_catalog.pg_class WHERE oid IN (" +
                               oids.join(QLatin1Char(',')).toUtf8() + ")";
        PGresult *res = PQexec(conn, sql.constData());
        if (PQresultStatus(res) == PGRES_TUPLES_OK)
            for (int r = 0; r < PQntuples(res); ++r)
                names[Oid(QByteArray(PQgetvalue(res, r, 0)).toUInt())] =
                    QString::fromUtf8(PQgetvalue(res, r, 1));
        PQclear(res);
    }
    for (int i = 0; i < n; ++i) {
        const auto it = names.find(PQftable(described, i));
        form.tables << (it == names.end() ? QString() : it->second);
    }
}

// The form for the columns of a described result (see ForDriver).
ServerTextCut::Form Describe(const PGresult *described, const QStringList &whole) {
    const int n = PQnfields(described);
    std::map<QString, int> count;
    for (int i = 0; i < n; ++i)
        ++count[QString::fromUtf8(PQfname(described, i)).toUpper()];
    std::set<QString> kept;
    for (const QString &w : whole) {
        if (count[ServerTextCut::Unqualified(w)] != 1)
            return {};
        kept.insert(ServerTextCut::Unqualified(w));
    }
    // A name met again is told apart by a number: the query's own names stay for the rest, which the
    // conditions and orders written over q_ use.
    std::set<QString> given;
    for (const auto &[name, times] : count)
        given.insert(name);
    QStringList columns, names;
    bool cut = false;
    std::map<QString, int> seen;
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(PQfname(described, i));
        QString alias = name;
        if (seen[name.toUpper()]++ > 0) {
            for (int k = 2;; ++k) {
                alias = name + QLatin1Char('_') + QString::number(k);
                if (given.insert(alias.toUpper()).second)
                    break;
            }
        }
        names << Quoted(alias);
        const QString q = QStringLiteral("q_.") + Quoted(alias);
        const Oid type = PQftype(described, i);
        // A stored text of no declared width; an expression over the catalogue's bounded columns (a
        // concatenation, a COALESCE) is run as it is and cut when it arrives.
        const bool unbounded = PQftable(described, i) != InvalidOid &&
                               (type == TextType || (type == VarcharType && PQfmod(described, i) < 0));
        if (unbounded && !kept.count(name.toUpper())) {
            columns << QStringLiteral("left(%1, %2) AS %3")
                           .arg(q)
                           .arg(kUndeclaredTextWidth + 1)
                           .arg(Quoted(name));
            cut = true;
        } else {
            columns << (alias == name ? q : q + QStringLiteral(" AS ") + Quoted(name));
        }
    }
    return {columns.join(QLatin1Char(',')),
            QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')'),
            {},
            cut};
}

// The text that describes a query's columns without reading a row.
QString DescribeText(const QString &query) {
    return QStringLiteral("SELECT * FROM (") + query + QStringLiteral(") q_ LIMIT 0");
}

// The form kept for a key (a query's text); false when it has not been described yet.
bool Known(const QString &key, ServerTextCut::Form *form) {
    Kept &k = Store();
    std::lock_guard<std::mutex> guard(k.lock);
    const auto it = k.forms.find(key);
    if (it == k.forms.end())
        return false;
    *form = it->second;
    return true;
}

// The form kept for the key, else the one a describing run on conn gives: `run` runs DescribeText of the
// query and hands its result on (null: the server did not answer it). Nothing is tried on a connection
// inside a transaction, which a failed statement would end; a lost connection says nothing of the query,
// which is described again on the next one. What was learned is not kept when the catalogue's connections
// were dropped meanwhile.
ServerTextCut::Form Learn(PGconn *conn, const QString &key, const QStringList &whole,
                          const std::function<void(const std::function<void(const PGresult *)> &)> &run) {
    ServerTextCut::Form form;
    if (Known(key, &form))
        return form;
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return {};
    quint64 generation;
    {
        Kept &k = Store();
        std::lock_guard<std::mutex> guard(k.lock);
        generation = k.generation;
    }
    bool answered = false;
    run([&](const PGresult *described) {
        answered = described && PQresultStatus(described) == PGRES_TUPLES_OK;
        if (answered) {
            form = Describe(described, whole);
            NameTables(conn, described, form);
        }
    });
    if (!answered && PQstatus(conn) != CONNECTION_OK)
        return form;
    if (form.cut)
        qCDebug(lcData).noquote() << "texts cut on the server:" << key;
    Kept &k = Store();
    std::lock_guard<std::mutex> guard(k.lock);
    if (generation == k.generation) {
        if (k.forms.size() >= MaxKept)
            k.forms.clear();
        k.forms[key] = form;
    }
    return form;
}

} // namespace

QString ServerTextCut::Wrapped(const QString &query, const Form &form) {
    return form.cut ? QStringLiteral("SELECT ") + Over(query, form) : query;
}

QString ServerTextCut::Over(const QString &query, const Form &form) {
    if (form.columns.isEmpty())
        return QStringLiteral("* FROM (") + query + QStringLiteral(") q_");
    return form.columns + QStringLiteral(" FROM (") + query + QStringLiteral(") q_") + form.names;
}

void ServerTextCut::ForgetAll() {
    Kept &k = Store();
    std::lock_guard<std::mutex> guard(k.lock);
    k.forms.clear();
    ++k.generation;
}

const pg_result *ServerTextCut::ServerResult(const QSqlQuery &q) {
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    // PGresult is a typedef of struct pg_result: the driver registers it under either name.
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_result*") != 0 && qstrcmp(h.typeName(), "PGresult*") != 0))
        return nullptr;
    return *static_cast<PGresult *const *>(h.constData());
}

QString ServerTextCut::Unqualified(const QString &column) {
    const qsizetype dot = column.lastIndexOf(QLatin1Char('.'));
    QString c = dot >= 0 ? column.mid(dot + 1) : column;
    c.remove(QLatin1Char('"'));
    return c.toUpper();
}

ServerTextCut::Form ServerTextCut::ForDriver(const QSqlDatabase &db, const QString &key, const QString &query,
                                             const QVariantList &values, const QStringList &whole) {
    if (db.driverName() != QLatin1String("QPSQL") || !db.driver())
        return {};
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return {};
    return Learn(*static_cast<PGconn *const *>(h.constData()), key, whole, [&](const auto &take) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(DescribeText(query)))
            return take(nullptr);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        take(q.exec() ? ServerResult(q) : nullptr);
    });
}

QByteArray ServerTextCut::ForLibpq(pg_conn *conn, const QByteArray &query, int count,
                                   const char *const *values, QStringList *tables) {
    const QString key = QString::fromUtf8(query);
    // A query that cannot stand as a subquery is run as it is, its texts cut when they arrive.
    const Form form = Learn(conn, key, {}, [&](const auto &take) {
        const QByteArray text = DescribeText(key).toUtf8();
        PGresult *res = PQexecParams(conn, text.constData(), count, nullptr, values, nullptr, nullptr, 1);
        take(res);
        PQclear(res);
    });
    *tables = form.tables;
    return Wrapped(key, form).toUtf8();
}
