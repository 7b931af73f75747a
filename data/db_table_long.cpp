// Long columns of TDbTable: read whole into the table's long value, changed there, written whole.
#include "data/db_table.h"

#include "data/catalogue.h"
#include "data/data_log.h"

#include <QSqlQuery>

#include <cstring>

namespace {

// Bytes added between the old end and a write further on read as zeros.
void GrowZeroed(QByteArray &bytes, qint64 size) {
    // The old length must be taken before the resize, since the added bytes start there. Both
    // callers check that size is larger; a smaller one would turn the difference into a huge
    // unsigned count.
    const qsizetype old = bytes.size();
    bytes.resize(size);
    std::memset(bytes.data() + old, 0, size_t(size - old));
}

} // namespace

// The long value is emptied and marked null first, so a failed read never leaves the previous
// row's bytes behind.
int TDbTable::ReadLongColumn(int ordinal, int forReading) {
    longValue.clear();
    longNull = true;
    if (sqlFlag) {
        SqlText text;
        BuildLongSelect(text, ordinal);
        if (text.isEmpty())
            return 0;
        QSqlQuery q(CatalogueSession.Database());
        q.setForwardOnly(true);
        q.prepare(text.text);
        for (int i = 0; i < text.values.size(); ++i)
            q.bindValue(i, text.values[i]);
        if (!q.exec() || !q.next())
            return 0;
        const QVariant v = q.value(0);
        // A NULL column counts as a failure when reading, but as success when the caller is about
        // to write to it.
        if (v.isNull())
            return forReading ? 0 : 1;
        longValue = v.toByteArray();
        longNull = false;
        return 1;
    }
    if (!recordset)
        return 0;
    try {
        // Ordinals count from one, recordset columns from zero.
        if (recordset->IsNull(ordinal - 1))
            return 1;
        longValue = recordset->Bytes(ordinal - 1).toByteArray();
        longNull = false;
        return 1;
    } catch (const CDaoException &e) {
        qCWarning(lcData).noquote() << "long read failed on" << tableName << e.description();
        return 0;
    }
}

qint64 TDbTable::GetLongSize(int) const {
    return longValue.size();
}

int TDbTable::CopyLongData(int ordinal, qint64 offset, qint64 count, char *destination) const {
    qint64 copied = 0;
    return ReadLongChunk(ordinal, offset, count, destination, &copied);
}

// The result is 1 in every case, so a caller learns from copied how much arrived. With 10 bytes
// held, offset 8 and count 5 give min(5, 2) = 2 bytes.
int TDbTable::ReadLongChunk(int, qint64 offset, qint64 count, char *destination, qint64 *copied) const {
    if (copied)
        *copied = 0;
    if (!destination)
        return 1;
    const qint64 size = longValue.size();
    if (size == 0) {
        *destination = 0;
        return 1;
    }
    if (offset < 0 || offset >= size || count <= 0)
        return 1;
    const qint64 n = std::min(count, size - offset);
    std::memcpy(destination, longValue.constData() + offset, size_t(n));
    if (copied)
        *copied = n;
    return 1;
}

// Changes the value in memory only; TruncateBlob stores it. With 4 bytes held, a write of 2 at
// offset 6 grows the value to 8, and bytes 4 and 5 become zero. Limiting both numbers keeps their
// sum well inside 64 bits.
int TDbTable::WriteLongChunk(int, qint64 offset, qint64 count, const char *source) {
    if (offset < 0 || count <= 0 || !source || offset > (qint64(1) << 31) || count > (qint64(1) << 31))
        return 1;
    if (offset + count > longValue.size())
        GrowZeroed(longValue, offset + count);
    std::memcpy(longValue.data() + offset, source, size_t(count));
    longNull = false;
    return 1;
}

// Fixes the final length and then stores the whole value, so it is the last call after any
// WriteLongChunk calls.
int TDbTable::TruncateBlob(int ordinal, qint64 size) {
    if (size < 0)
        return 0;
    if (size > longValue.size())
        GrowZeroed(longValue, size);
    else
        longValue.resize(size);
    if (sqlFlag) {
        if (readOnlyFlag)
            return 0;
        writeFailure.clear();
        // The long SELECT names the column and the row: "SELECT col FROM table WHERE cond".
        SqlText sel;
        BuildLongSelect(sel, ordinal);
        // For "SELECT A FROM T WHERE K = ?", from is 8 and where is 15, so the column is mid(7, 1)
        // = "A" and the table mid(14, 1) = "T".
        const int from = int(sel.text.indexOf(QLatin1String(" FROM ")));
        const int where = int(sel.text.indexOf(QLatin1String(" WHERE ")));
        if (!sel.text.startsWith(QLatin1String("SELECT ")) || from < 0 || where < from)
            return 0;
        const QString column = sel.text.mid(7, from - 7).trimmed();
        const QString table = sel.text.mid(from + 6, where - from - 6).trimmed();
        SqlText upd;
        upd << "UPDATE " << table << " SET " << column << " = ";
        upd.bind(longValue);
        upd << sel.text.mid(where);
        // The row's values follow the long value, in the order of their placeholders in the text.
        upd.values += sel.values;
        QSqlQuery q(CatalogueSession.Database());
        q.prepare(upd.text);
        for (int i = 0; i < upd.values.size(); ++i)
            q.bindValue(i, upd.values[i]);
        if (!q.exec()) {
            ReportOleDbError(q.lastError(), upd.text, QStringLiteral("TruncateBlob"));
            return ServerWriteFailed(q.lastError());
        }
        return 1;
    }
    if (!recordset || !recordset->CanUpdate())
        return NotWritable();
    writeFailure.clear();
    try {
        recordset->Edit();
        recordset->SetField(ordinal - 1, longValue);
        recordset->Update();
        return 1;
    } catch (const CDaoException &e) {
        recordset->CancelUpdate();
        return WriteFailed(e);
    }
}

// Without a buffer the bytes are kept in longBlock until WriteLongFromBuffer takes them. A NULL
// column arrives as empty bytes.
int TDbTable::ReadLongToBuffer(int ordinal, QByteArray *buffer) {
    ReadLongColumn(ordinal, 1);
    if (buffer) {
        *buffer = longValue;
        return 1;
    }
    longBlock = longValue;
    longBlockHeld = true;
    return 1;
}

int TDbTable::WriteLongFromBuffer(int ordinal, const QByteArray *buffer) {
    const bool fromBlock = !buffer;
    if (fromBlock && !longBlockHeld)
        return 0;
    // Taken before ReadLongColumn, which clears longValue.
    const QByteArray source = buffer ? *buffer : longBlock;
    ReadLongColumn(ordinal, 0);
    longValue.clear();
    if (!source.isEmpty())
        WriteLongChunk(ordinal, 0, source.size(), source.constData());
    const int ok = TruncateBlob(ordinal, source.size());
    // The held block serves one write and is dropped even when that write failed.
    if (fromBlock) {
        longBlock.clear();
        longBlockHeld = false;
    }
    return ok;
}
