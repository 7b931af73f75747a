// In-memory tables: a few rows kept in key order, reached through TRecTable.
#pragma once

#include "data/rec_table.h"

#include <memory>
#include <vector>

// One row of a memory table.
class TMemTable {
public:
    static constexpr int KeyMax = 63;
    static constexpr int DataMax = 4096;

    // The key is copied with at most keyLength bytes (a NUL ends it early) and padded with NUL
    // bytes; at most DataMax data bytes are copied.
    TMemTable(int keyLength, const char *key, int dataLength, const char *data);
    virtual ~TMemTable() = default;

    int keyLength = 0;
    char key[KeyMax + 1] = {};
    char data[DataMax] = {};
};

class TRowArray {
public:
    TRowArray() = default;
    TRowArray(const TRowArray &) = delete;
    TRowArray &operator=(const TRowArray &) = delete;
    virtual ~TRowArray() = default;

    virtual void Add(std::unique_ptr<TMemTable> row);
    void RemoveAt(int index);
    TMemTable *At(int index) const { return rows[size_t(index)].get(); }
    int Count() const { return int(rows.size()); }

protected:
    std::vector<std::unique_ptr<TMemTable>> rows;
};

// Rows in key order (unsigned bytes); equal keys keep their arrival order.
class TSortedRowArray : public TRowArray {
public:
    void Add(std::unique_ptr<TMemTable> row) override;
};

class TMemTableSet : public TRecTable {
public:
    TMemTableSet();

    int ReadRecord() override;
    int recfirst() override;
    int reclast() override;
    int recnext() override;
    int recprev() override;
    int recdelete() override;
    int GetBookmark(QString *, QVariant *, qint32 *holder) override;
    int gotorec(const QString *, const QVariant *, const qint32 *holder) override;
    int dbseek(const QString &key, int mode, int keyParts, int reserved = 0) override;
    void CopySearchBuffer() override;
    int put_recupdate() override;
    int put_recappend() override;
    int recappend() override;

    // Seek on raw key bytes (Windows-1252 or whatever the derived class stores).
    int SeekBytes(const QByteArray &key);

    int RowCount() const { return rowCount; }
    int CurrentRow() const { return current; }

protected:
    // Set by the derived class: lengths (clamped to the maxima) and its record buffers, which
    // hold keyLength + 1 and dataLength bytes.
    void SetLayout(int keyLen, int dataLen, char *keyBuf, char *dataBuf);

    TSortedRowArray rows;
    int rowCount = 0;
    int current = 0;
    qint32 savedRow = 0;
    int keyLength = 0;
    int dataLength = 0;
    char lastSeek[TMemTable::KeyMax + 1] = {};
    char *keyBuffer = nullptr;
    char *dataBuffer = nullptr;
};
