// A catalogue server sends every text whole, however long, and the client library holds the longest row
// of a result in one buffer. A query whose result has texts of no declared width is therefore run with
// those texts cut by the server, one character past the width the program reads (kUndeclaredTextWidth),
// so that an over-long stored text never crosses the connection whole and a longer one is still told:
//
//     SELECT q_."code", left(q_."desc0", 255) AS "desc0" FROM (<the query>) q_("code", "desc0")
//
// (the names given to the query's columns tell apart two of one name, as a join has them). A query's
// columns are learned once per text, by a run of it that returns no row, and kept until the catalogue's
// connection is dropped. A text of a declared width needs no cut: the server refuses a longer one. Only
// columns read from a table are cut so: an expression over the catalogue's columns (a concatenation, a
// COALESCE) is cut when it arrives, as every text is, and the catalogue's usual queries run as written.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct pg_result;
struct pg_conn;

class ServerTextCut {
public:
    // How a query is run cut.
    struct Form {
        QString columns;    // the select list over q_, with the query's own names; empty: not described
        QString names;      // the names given to the query's columns
        QStringList tables; // the table each column comes from, where the server says (the cut ones lose it)
        bool cut = false;   // whether a column is cut: else the query runs as it is
        bool IsEmpty() const { return !cut; }
    };

    // The form for a query run through the driver on a server connection ("?" placeholders and their
    // values), its texts cut but the columns named in `whole` (unqualified, any case); described on the
    // connection the first time. Empty where nothing is cut (another driver, a query that cannot stand as
    // a subquery, a connection inside a transaction, a name of `whole` not among the columns once).
    static Form ForDriver(const QSqlDatabase &db, const QString &key, const QString &query,
                          const QVariantList &values, const QStringList &whole = {});
    // The text of a query to run through libpq with "$n" parameters, cut where its columns call for it;
    // the description runs on conn with the same values (count texts). *tables: the form's, when it is cut.
    static QByteArray ForLibpq(pg_conn *conn, const QByteArray &query, int count, const char *const *values,
                               QStringList *tables);

    // The query run with its texts cut; the query itself when nothing is cut.
    static QString Wrapped(const QString &query, const Form &form);
    // "<select list> FROM (<query>) q_<names>", every column named as the query names it, for a
    // condition or order over q_ to follow; "* FROM (<query>) q_" for a form not described.
    static QString Over(const QString &query, const Form &form);
    // A column as the result names it: its last part, unquoted, in capitals.
    static QString Unqualified(const QString &column);

    // Forgets every description: a connection dropped, or another catalogue opened.
    static void ForgetAll();

    // The server's own result behind a run query of the driver; null for another driver.
    static const pg_result *ServerResult(const QSqlQuery &q);
};
