// Prepared statements of a server connection, one per SQL text, kept while the connection lives, so
// that the server parses each text once per session and every later run is one round trip.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

// The longest a server statement may run, in seconds: [UserOptions] "StatementTimeout" of the user's
// "PELMORA.INI" in the configuration folder, else of the one beside the program (0: no limit). Set on a
// connection when its first statement is prepared.
constexpr int DefaultStatementTimeout = 60;
int StatementTimeoutSeconds();

class SqlStatements {
public:
    // The prepared query of the text on the connection, its bound values cleared; null when the text
    // cannot be prepared (the error in *error). The query stays owned by the cache: the caller runs it
    // and reads its rows before it asks for another statement. A statement still being read elsewhere
    // gives a fresh one in *spare.
    static QSqlQuery *Get(const QSqlDatabase &db, const QString &sql, QString *error,
                          std::unique_ptr<QSqlQuery> *spare);
    // Takes the run statement q of the text out of the cache (null when q is a spare), so that its rows
    // can be read while other statements run, the same text and a reconnection included; GiveBack
    // returns it, or drops it when the connection was opened again or the text prepared anew meanwhile.
    static std::unique_ptr<QSqlQuery> Take(const QSqlDatabase &db, const QString &sql, const QSqlQuery *q);
    static void GiveBack(const QSqlDatabase &db, const QString &sql, std::unique_ptr<QSqlQuery> q);
    // Drops a statement whose run failed (the server may have lost it): the next Get prepares it again.
    static void Forget(const QSqlDatabase &db, const QString &sql);
    // Forgets every statement of the connection, before it is closed or opened again: a new session
    // knows none of them (a new client connection may even have the old one's address).
    static void Drop(const QSqlDatabase &db);
    // Statements prepared through the cache since the process started.
    static qint64 PrepareCount();
    // Forgets the statements of every connection (their queries end first).
    static void Clear();
};
