// Root interface of every table object: memory tables and database tables alike.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class TDictTable;

// Moves, seeks, locks and writes return 1 on success and 0 on failure; a move that finds no row
// also sets the end flag.
class TRecTable {
public:
    static constexpr int SearchKeyMax = 79;

    TRecTable() = default;
    TRecTable(const TRecTable &) = delete;
    TRecTable &operator=(const TRecTable &) = delete;
    virtual ~TRecTable() = default;

    virtual int Close() { return 1; }
    virtual int ReadRecord() { return 1; }
    virtual void AfterRead() {}
    virtual void ClearRecord() {}
    virtual int recfirst() { return 1; }
    virtual int reclast() { return 1; }
    virtual int recnext() { return 1; }
    virtual int recprev() { return 1; }
    virtual int recdelete() { return 1; }
    virtual int InSearchRange() { return 1; }
    virtual int FirstInDictOrder(TDictTable *, int) { return 1; }
    virtual int LastInDictOrder(TDictTable *) { return 1; }
    virtual int NextInDictOrder(TDictTable *, int) { return 1; }
    virtual int PrevInDictOrder(TDictTable *, int) { return 1; }
    virtual int SeekDictPrefix(const QString &, TDictTable *, int) { return 1; }
    // A position is a key text (database tables on the SQL back end), a variant (DAO bookmark)
    // or a row number (memory tables); each table uses the holder that fits it.
    virtual int gotorec(const QString *, const QVariant *, const qint32 *) { return 1; }
    virtual int GetBookmark(QString *, QVariant *, qint32 *) { return 1; }
    virtual int dbseek(const QString &, int /*mode*/, int /*keyParts*/, int /*reserved*/ = 0) { return 1; }
    virtual int Lock() { return 1; }
    virtual void Unlock() {}
    virtual int put_recupdate() { return 1; }
    virtual int put_recappend() { return 1; }
    virtual int recappend() { return 1; }
    virtual void CopySearchBuffer() {}
    virtual TRecTable *Clone(int /*index*/) { return nullptr; }

    // Expires when this object is destroyed (see TableHandle).
    std::weak_ptr<const void> Life() const { return life; }

    qint32 TypeId() const { return typeId; }
    bool AtEnd() const { return endFlag != 0; }
    const QString &SearchKey() const { return searchKey; }

    qint32 typeId = 0;
    qint32 endFlag = 0;

protected:
    // Cut to SearchKeyMax characters.
    void StoreSearchKey(const QString &key);

    QString searchKey;

private:
    std::shared_ptr<const void> life = std::make_shared<char>(0);
};

// A table pointer for a holder that may outlive the table (a window left open while the catalogue
// closes): Get() is null once the table has been destroyed.
template <class Table> class TableHandle {
public:
    TableHandle() = default;
    explicit TableHandle(Table *table) : table(table) {
        if (table)
            life = table->Life();
    }
    Table *Get() const { return life.expired() ? nullptr : table; }

private:
    Table *table = nullptr;
    std::weak_ptr<const void> life;
};
