/*
 * Opens a uniquely named Qt connection to a catalogue copy and runs statements on it until a step
 * fails. The first failure stays in `why`, and later `Run` calls then return false without
 * touching the database.
 */
#include "tests/support/copy_database.h"

#include <QSqlError>
#include <QUuid>

namespace support {

CopyDatabase::CopyDatabase(const QString &folder, const QString &schema)
    : name(QUuid::createUuid().toString(QUuid::Id128)), schema(schema) {
    if (IsServer()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(PgConnInfo());
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folder + QStringLiteral("/PELMORA.MDB"));
    }
    if (!db.open())
        why = "cannot open the copy: " + db.lastError().text().toStdString();
    // Made even when the open failed, so `Query()` has an object to return.
    query.emplace(db);
}

CopyDatabase::CopyDatabase(const CatalogueCopy &copy) : CopyDatabase(copy.Folder(), copy.Schema()) {}

CopyDatabase::~CopyDatabase() {
    // The query and the handle must go first: removeDatabase expects nothing to be using the
    // connection still.
    query.reset();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool CopyDatabase::Run(const QString &sql, const QVariantList &values) {
    if (!why.empty())
        return false;
    // With schema `s1`, "%Sparts" becomes "s1.parts"; on SQLite it becomes "parts".
    const QString text =
        QString(sql).replace(QStringLiteral("%S"), IsServer() ? schema + QLatin1Char('.') : QString());
    bool ok = values.isEmpty() ? query->exec(text) : query->prepare(text);
    for (int i = 0; ok && i < values.size(); ++i)
        query->bindValue(i, values[i]);
    if (!ok || (!values.isEmpty() && !query->exec()))
        why = sql.toStdString() + ": " + query->lastError().text().toStdString();
    return why.empty();
}

void CopyDatabase::Fail(const std::string &reason) {
    if (why.empty())
        why = reason;
}

} // namespace support
