/*
 * Keeps a table in memory as rows of a fixed-length key and a data block, behind record-style
 * navigation, seek and update calls. The position is a 1-based row number. Moving or seeking only
 * changes that number; ReadRecord then copies the row into the buffers given to SetLayout, and the
 * put methods copy those buffers back into rows. SetLayout therefore has to come before reads and
 * writes that should carry data.
 */
#include "data/mem_table.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstring>

namespace {

// A row key: at most len bytes of text (ends at a NUL), NUL-padded up to len.
void BuildKey(char *dest, int len, const char *text) {
    // dest needs len + 1 bytes. The padding matters because CompareKeys looks at all len bytes:
    // with len 4, "AB" becomes A, B and two NULs, and so differs from "ABC".
    std::memset(dest, 0, size_t(len) + 1);
    if (!text)
        return;
    for (int i = 0; i < len && text[i]; ++i)
        dest[i] = text[i];
}

int CompareKeys(const char *a, const char *b, int len) {
    return std::memcmp(a, b, size_t(len)); // memcmp compares as unsigned bytes
}

} // namespace

TMemTable::TMemTable(int keyLen, const char *keyText, int dataLength, const char *dataBytes) {
    keyLength = std::clamp(keyLen, 0, KeyMax);
    BuildKey(key, keyLength, keyText);
    if (dataLength > 0 && dataBytes)
        std::memcpy(data, dataBytes, size_t(std::min(dataLength, DataMax)));
}

void TRowArray::Add(std::unique_ptr<TMemTable> row) {
    rows.push_back(std::move(row));
}

void TRowArray::RemoveAt(int index) {
    if (index >= 0 && index < Count())
        rows.erase(rows.begin() + index);
}

void TSortedRowArray::Add(std::unique_ptr<TMemTable> row) {
    const int len = row->keyLength;
    // Stops at the first greater key, so a row whose key is already present goes after its equals
    // and duplicates keep the order they were added in.
    auto at = std::find_if(rows.begin(), rows.end(), [&](const std::unique_ptr<TMemTable> &r) {
        return CompareKeys(r->key, row->key, len) > 0;
    });
    rows.insert(at, std::move(row));
}

TMemTableSet::TMemTableSet() = default;

void TMemTableSet::SetLayout(int keyLen, int dataLen, char *keyBuf, char *dataBuf) {
    keyLength = std::clamp(keyLen, 0, TMemTable::KeyMax);
    dataLength = std::clamp(dataLen, 0, TMemTable::DataMax);
    // The buffers are kept by pointer and stay the caller's, so they must outlive their use here.
    // The key buffer needs one byte beyond the key length for the closing NUL; either pointer may
    // be null and is then skipped.
    keyBuffer = keyBuf;
    dataBuffer = dataBuf;
}

int TMemTableSet::ReadRecord() {
    if (current < 1 || current > rowCount) {
        endFlag = 1;
        return 0;
    }
    const TMemTable *row = rows.At(current - 1);
    if (keyBuffer) {
        std::memcpy(keyBuffer, row->key, size_t(keyLength));
        keyBuffer[keyLength] = 0;
    }
    if (dataBuffer)
        std::memcpy(dataBuffer, row->data, size_t(dataLength));
    endFlag = 0;
    return 1;
}

int TMemTableSet::recfirst() {
    if (rowCount == 0) {
        endFlag = 1;
        return 0;
    }
    current = 1;
    endFlag = 0;
    return 1;
}

int TMemTableSet::reclast() {
    if (rowCount == 0) {
        endFlag = 1;
        return 0;
    }
    current = rowCount;
    endFlag = 0;
    return 1;
}

int TMemTableSet::recnext() {
    // At the end the position stays on the last row and only endFlag tells.
    if (current >= rowCount) {
        endFlag = 1;
        return 0;
    }
    ++current;
    endFlag = 0;
    return 1;
}

int TMemTableSet::recprev() {
    if (current < 2) {
        endFlag = 1;
        return 0;
    }
    --current;
    endFlag = 0;
    return 1;
}

int TMemTableSet::recdelete() {
    if (current < 1 || current > rowCount)
        return 1;
    rows.RemoveAt(current - 1);
    --rowCount;
    // The next row slides into the freed position: deleting row 2 of 3 leaves current at 2, the
    // former third row. Deleting the last row steps back by one, and emptying the table gives 0.
    if (current > rowCount)
        current = rowCount;
    return 1;
}

// A bookmark is a plain row number, so adding or deleting rows before it makes it point at another
// row. Without a holder there is a single saved slot, overwritten by each call.
int TMemTableSet::GetBookmark(QString *, QVariant *, qint32 *holder) {
    (holder ? *holder : savedRow) = current;
    return 1;
}

int TMemTableSet::gotorec(const QString *, const QVariant *, const qint32 *holder) {
    current = holder ? *holder : savedRow;
    return 1;
}

int TMemTableSet::dbseek(const QString &key, int, int, int) {
    // The three integer arguments are ignored: the match is always exact on the full padded key.
    return SeekBytes(ToAnsi(key));
}

int TMemTableSet::SeekBytes(const QByteArray &key) {
    if (key.size() > keyLength)
        return 0;
    // Remembered even when no row matches, so that CopySearchBuffer can start a new record with
    // the key just sought. A miss leaves the position alone.
    BuildKey(lastSeek, keyLength, key.constData());
    for (int i = 0; i < rows.Count(); ++i) {
        if (CompareKeys(rows.At(i)->key, lastSeek, keyLength) == 0) {
            current = i + 1;
            return 1;
        }
    }
    return 0;
}

void TMemTableSet::CopySearchBuffer() {
    if (dataBuffer)
        std::memset(dataBuffer, 0, size_t(dataLength));
    if (keyBuffer) {
        std::memcpy(keyBuffer, lastSeek, size_t(keyLength));
        keyBuffer[keyLength] = 0;
    }
}

int TMemTableSet::put_recupdate() {
    if (current < 1 || current > rowCount)
        return 0;
    TMemTable *row = rows.At(current - 1);
    // The row is overwritten in place and keeps its position even if its key changes.
    if (keyBuffer) {
        std::memcpy(row->key, keyBuffer, size_t(keyLength));
        row->key[keyLength] = 0;
    }
    if (dataBuffer)
        std::memcpy(row->data, dataBuffer, size_t(dataLength));
    return 1;
}

int TMemTableSet::put_recappend() {
    endFlag = 0;
    rows.Add(std::make_unique<TMemTable>(keyLength, keyBuffer, dataLength, dataBuffer));
    ++rowCount;
    // Current becomes the first row with this key.
    QByteArray key(keyBuffer ? keyBuffer : "", int(keyBuffer ? qstrnlen(keyBuffer, size_t(keyLength)) : 0));
    // qstrnlen stops at keyLength, so the key is never too long for SeekBytes to accept. With a
    // duplicate key the position lands on the earliest such row, not necessarily the one just
    // added.
    SeekBytes(key);
    return 1;
}

int TMemTableSet::recappend() {
    return put_recappend();
}
