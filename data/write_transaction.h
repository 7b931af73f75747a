// A write transaction on the store of one table: its SQLite file (a list's, "ANNOT.MDB", "PELMORA.MDB") or
// the catalogue's server. What is read inside it is what is stored now, and what is written inside it lands
// together or not at all, so that a change made of a value read first loses no other program's change.
//
// Another program's write lock is waited for a bounded time (WriteWaitMs); past it the transaction does not
// begin and Why() says so in words ("another program is using L1.MDB at this moment").
#pragma once

#include <QString>

class QSqlError;
class TDbTable;
class CDaoDatabase;

// How long a write waits for another program's lock before it is refused.
inline constexpr int WriteWaitMs = 3000;

class WriteTransaction {
public:
    // Begins on the table's store. On the server, a non-empty `lockKey` names what the transaction changes:
    // two transactions of the same key run one after the other (the row they change may not exist yet).
    explicit WriteTransaction(TDbTable &table, const QString &lockKey = {}, int waitMs = WriteWaitMs);
    ~WriteTransaction(); // rolls back unless committed
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    bool Began() const { return m_state == State::Open; }
    // True when everything written inside is stored; false (rolled back, Why() says why) otherwise, also when
    // the transaction never began.
    bool Commit();
    void Rollback();
    // Why the transaction did not begin or commit, in words; empty when it did.
    const QString &Why() const { return m_why; }

    // Whether a write transaction is open on the database (a file's own connection).
    static bool Open(const CDaoDatabase *db);

private:
    enum class State { NotBegun, Open, Done };
    bool BeginFile(int waitMs);
    bool BeginServer(const QString &table, const QString &lockKey, int waitMs);
    void Finish(bool commit);

    CDaoDatabase *m_db = nullptr; // null on the server
    QString m_name;               // the file's name, or the table's on the server
    int m_waitMs;
    State m_state = State::NotBegun;
    QString m_why;
};

// A failed statement of the server in words: another program's lock, a timeout, or the server's own text.
QString ServerWriteFailureText(const QSqlError &error, const QString &table);
// An SQLite result code in words, naming the file.
QString FileWriteFailureText(int engineCode, const QString &fileName, const QString &engineText);
