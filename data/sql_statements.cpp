#include "data/sql_statements.h"

#include "data/data_log.h"
#include "data/server_text_cut.h"
#include "platform/app_globals.h"
#include "platform/ini_file.h"

#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace {

struct Connection {
    QPointer<QSqlDriver> driver;  // null once the connection's driver is gone
    const void *handle = nullptr; // the client connection: a new one after a reconnect
    std::map<QString, std::unique_ptr<QSqlQuery>> statements;
    std::set<const QSqlQuery *> taken; // out for reading: given back only to this same connection
};

std::map<QString, Connection> &Connections() {
    static std::map<QString, Connection> connections;
    return connections;
}

qint64 prepares = 0;

} // namespace

int StatementTimeoutSeconds() {
    // The user's own copy (the configuration folder's, the one the program writes) first, then the one
    // beside the program that holds the other user options.
    const QString section = QStringLiteral("UserOptions"), key = QStringLiteral("StatementTimeout");
    constexpr int unset = std::numeric_limits<int>::min();
    int seconds = IniGetInt(IniFileName, section, key, unset);
    if (seconds == unset)
        seconds = IniGetInt(ProgramFilePath(IniFileName), section, key, DefaultStatementTimeout);
    return std::clamp(seconds, 0, 24 * 3600);
}

namespace {

std::unique_ptr<QSqlQuery> Prepare(const QSqlDatabase &db, const QString &sql, QString *error) {
    auto q = std::make_unique<QSqlQuery>(db);
    // The whole result in one round trip, read row by row from memory.
    q->setForwardOnly(false);
    if (!q->prepare(sql)) {
        if (error)
            *error = q->lastError().text();
        qCDebug(lcData).noquote() << "prepare failed:" << q->lastError().text() << sql;
        return nullptr;
    }
    ++prepares;
    return q;
}

} // namespace

namespace {

const void *HandleOf(const QSqlDatabase &db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() ? *static_cast<void *const *>(h.constData()) : nullptr;
}

} // namespace

QSqlQuery *SqlStatements::Get(const QSqlDatabase &db, const QString &sql, QString *error,
                              std::unique_ptr<QSqlQuery> *spare) {
    Connection &c = Connections()[db.connectionName()];
    const void *handle = HandleOf(db);
    if (c.driver.isNull() || c.driver != db.driver() || c.handle != handle) {
        // A connection opened again: its old statements are gone on the server.
        c.statements.clear();
        c.driver = db.driver();
        c.handle = handle;
        // The statements go with their connection, not at the end of the process.
        if (QSqlDriver *driver = db.driver())
            QObject::connect(driver, &QObject::destroyed, [name = db.connectionName()] {
                const auto it = Connections().find(name);
                if (it != Connections().end() && it->second.driver.isNull())
                    it->second.statements.clear();
            });
        if (db.driverName() == QLatin1String("QPSQL")) {
            // The catalogue's statements are short: compiling them costs more than it saves (a recursive
            // where-used query's estimate alone would start the compiler, 15 ms a run).
            QSqlQuery(db).exec(QStringLiteral("SET jit = off"));
            // The upward walk of a busy part sorts some 50,000 lines (7 MB): in memory, not on disk.
            QSqlQuery(db).exec(QStringLiteral("SET work_mem = '32MB'"));
            // No statement runs for ever on a server that has stopped answering it.
            QSqlQuery(db).exec(
                QStringLiteral("SET statement_timeout = %1").arg(StatementTimeoutSeconds() * 1000));
        }
    }
    auto it = c.statements.find(sql);
    if (it != c.statements.end()) {
        if (!it->second->isActive())
            return it->second.get();
        *spare = Prepare(db, sql, error);
        return spare->get();
    }
    auto q = Prepare(db, sql, error);
    if (!q)
        return nullptr;
    return c.statements.emplace(sql, std::move(q)).first->second.get();
}

std::unique_ptr<QSqlQuery> SqlStatements::Take(const QSqlDatabase &db, const QString &sql,
                                               const QSqlQuery *q) {
    const auto c = Connections().find(db.connectionName());
    if (c == Connections().end())
        return nullptr;
    const auto it = c->second.statements.find(sql);
    if (it == c->second.statements.end() || it->second.get() != q)
        return nullptr;
    std::unique_ptr<QSqlQuery> taken = std::move(it->second);
    c->second.statements.erase(it);
    c->second.taken.insert(taken.get());
    return taken;
}

void SqlStatements::GiveBack(const QSqlDatabase &db, const QString &sql, std::unique_ptr<QSqlQuery> q) {
    const auto c = Connections().find(db.connectionName());
    // A statement of a connection dropped meanwhile does not exist on the new one, whatever its handle.
    if (!q || c == Connections().end() || c->second.taken.erase(q.get()) == 0 || c->second.driver.isNull() ||
        c->second.driver != db.driver() || c->second.handle != HandleOf(db))
        return;
    c->second.statements.emplace(sql, std::move(q)); // kept when the text was prepared anew
}

void SqlStatements::Forget(const QSqlDatabase &db, const QString &sql) {
    auto it = Connections().find(db.connectionName());
    if (it != Connections().end())
        it->second.statements.erase(sql);
}

void SqlStatements::Drop(const QSqlDatabase &db) {
    Connections().erase(db.connectionName());
    ServerTextCut::ForgetAll();
}

qint64 SqlStatements::PrepareCount() {
    return prepares;
}

void SqlStatements::Clear() {
    Connections().clear();
    ServerTextCut::ForgetAll();
}
