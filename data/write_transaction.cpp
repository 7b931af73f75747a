#include "data/write_transaction.h"

#include "data/catalogue.h"
#include "data/dao_engine.h"
#include "data/data_log.h"
#include "data/db_table.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace {

// The engine's wait for a lock outside a transaction's begin and commit (as the file was opened with).
constexpr int kBusyTimeoutMs = 1000;

// A stable 64-bit key for the server's transaction lock (FNV-1a of the UTF-8 bytes).
qint64 LockNumber(const QString &key) {
    quint64 h = 1469598103934665603ull;
    for (const char c : key.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return qint64(h);
}

} // namespace

QString FileWriteFailureText(int engineCode, const QString &fileName, const QString &engineText) {
    switch (engineCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program is using %1 at this moment").arg(fileName);
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return QStringLiteral("%1 cannot be written").arg(fileName);
    case SQLITE_FULL:
        return QStringLiteral("the disk holding %1 is full").arg(fileName);
    default:
        return QStringLiteral("%1 could not be written (%2)").arg(fileName, engineText);
    }
}

QString ServerWriteFailureText(const QSqlError &error, const QString &table) {
    const QString state = error.nativeErrorCode();
    // lock_not_available, deadlock_detected, serialization_failure
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return QStringLiteral("another program is using the %1 table at this moment").arg(table);
    if (state == QLatin1String("57014"))
        return QStringLiteral("the server did not answer in time");
    // Class 08, and the server ending the session (administrator command, crash, not yet accepting
    // connections, database dropped, idle session timeout).
    static const QRegularExpression ended(QStringLiteral("^(08...|57P0[1-5])$"));
    QString text = error.databaseText().trimmed();
    // The driver puts the code after the text, in brackets, empty when the server sent none.
    if (text.endsWith(QLatin1Char(')'))) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && text.mid(open + 1, text.size() - open - 2) == state)
            text = text.left(open).trimmed();
    }
    // No code at all: the driver had no answer from the server, which went away.
    const bool noAnswer = state.isEmpty() && text.contains(QLatin1String("connection"), Qt::CaseInsensitive);
    if (ended.match(state).hasMatch() || noAnswer || !CatalogueSession.Connected)
        return QStringLiteral("the connection to the server was lost");
    if (text.isEmpty())
        return QStringLiteral("the server did not take it");
    return state.isEmpty() ? QStringLiteral("the server refused it (%1)").arg(text)
                           : QStringLiteral("the server refused it (%1, %2)").arg(text, state);
}

WriteTransaction::WriteTransaction(TDbTable &table, const QString &lockKey, int waitMs) : m_waitMs(waitMs) {
    if (table.IsSqlTable()) {
        m_name = table.TableName();
        BeginServer(CatalogueSession.SchemaPrefix + m_name, lockKey, waitMs);
        return;
    }
    m_db = table.Database();
    if (!m_db || !m_db->IsOpen()) {
        m_why = QStringLiteral("the table %1 is not open").arg(table.TableName());
        return;
    }
    m_name = QFileInfo(m_db->FileName()).fileName();
    if (const QString readOnly = table.WhyReadOnly(); !readOnly.isEmpty()) {
        m_why = readOnly;
        return;
    }
    BeginFile(waitMs);
}

WriteTransaction::~WriteTransaction() {
    if (m_state == State::Open)
        Finish(false);
}

bool WriteTransaction::Open(const CDaoDatabase *db) {
    return db && db->Handle() && sqlite3_get_autocommit(db->Handle()) == 0;
}

bool WriteTransaction::BeginFile(int waitMs) {
    sqlite3 *h = m_db->Handle();
    if (Open(m_db)) {
        // Nested in a transaction of the same file: a programming fault, refused rather than half-done.
        m_why = QStringLiteral("%1 is in the middle of another change").arg(m_name);
        qCWarning(lcData) << "write transaction begun inside another on" << m_name;
        return false;
    }
    // A read of this thread left open would keep our own commit waiting on ourselves.
    EndOpenReads();
    sqlite3_busy_timeout(h, std::max(waitMs, 0));
    const int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(h, kBusyTimeoutMs);
    if (rc != SQLITE_OK) {
        m_why =
            FileWriteFailureText(sqlite3_extended_errcode(h), m_name, QString::fromUtf8(sqlite3_errmsg(h)));
        qCInfo(lcData).noquote() << "write transaction not begun on" << m_name << ":" << m_why;
        return false;
    }
    m_state = State::Open;
    return true;
}

bool WriteTransaction::BeginServer(const QString &table, const QString &lockKey, int waitMs) {
    QSqlDatabase db = CatalogueSession.Database();
    if (!db.isOpen() || !db.transaction()) {
        m_why = ServerWriteFailureText(db.lastError(), m_name);
        return false;
    }
    m_state = State::Open;
    QSqlQuery q(db);
    // Another program's lock is waited for as long as a file's is.
    bool ok = q.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(std::max(waitMs, 1)));
    // The table is taken for writing here, so that another program's lock on it is waited for and told
    // before anything is written (the lock a write would take is the same).
    ok = ok && q.exec(QStringLiteral("LOCK TABLE %1 IN ROW EXCLUSIVE MODE").arg(table));
    if (ok && !lockKey.isEmpty()) {
        q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        q.addBindValue(LockNumber(m_name + QLatin1Char('\t') + lockKey));
        ok = q.exec();
    }
    if (!ok) {
        m_why = ServerWriteFailureText(q.lastError(), m_name);
        Finish(false);
        m_state = State::NotBegun;
        return false;
    }
    return true;
}

bool WriteTransaction::Commit() {
    if (m_state != State::Open) {
        if (m_why.isEmpty())
            m_why = QStringLiteral("the change was not begun");
        return false;
    }
    if (!m_db) {
        QSqlDatabase db = CatalogueSession.Database();
        m_state = State::Done;
        if (db.commit())
            return true;
        m_why = ServerWriteFailureText(db.lastError(), m_name);
        db.rollback();
        return false;
    }
    sqlite3 *h = m_db->Handle();
    EndOpenReads();
    // The commit waits for other programs' reads of the file to end, as long as the begin waited for their
    // writes; a commit that cannot be had leaves the transaction open, and it is rolled back below.
    sqlite3_busy_timeout(h, std::max(m_waitMs, 0));
    const int rc = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(h, kBusyTimeoutMs);
    if (rc == SQLITE_OK) {
        m_state = State::Done;
        return true;
    }
    m_why = FileWriteFailureText(sqlite3_extended_errcode(h), m_name, QString::fromUtf8(sqlite3_errmsg(h)));
    qCInfo(lcData).noquote() << "write transaction not committed on" << m_name << ":" << m_why;
    Finish(false);
    return false;
}

void WriteTransaction::Rollback() {
    if (m_state == State::Open)
        Finish(false);
}

void WriteTransaction::Finish(bool commit) {
    m_state = State::Done;
    if (!m_db) {
        QSqlDatabase db = CatalogueSession.Database();
        if (commit)
            db.commit();
        else
            db.rollback();
        return;
    }
    if (m_db->IsOpen() && Open(m_db))
        sqlite3_exec(m_db->Handle(), commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}
