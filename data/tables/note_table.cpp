/*
 * Sets up the NOTES table and unpacks the pages stored in one row's long value. The value has to
 * be loaded before sizes, chunks or items are asked for, because those methods work on the value
 * held from the last read.
 */
#include "data/tables/note_table.h"

#include "data/catalogue.h"
#include "util/load_text.h"

TNoteTable::TNoteTable() {
    tableName = QStringLiteral("NOTES");
    tableTitle = LoadText(45090);
    typeId = 21;
    keyColumnCount = 1;
    columnList = QStringLiteral("CODE,DESCR,TYPE,FILENAME FROM ");
    hasLongRange = true;
    longFirst = longLast = 5;
    sqlFlag = CatalogueSession.IsSql ? 1 : 0;
}

std::vector<TKeyedTable::Column> TNoteTable::ColumnsToBind() const {
    return {{"CODE", 1}, {"DESCR", 2}, {"TYPE", 3}, {"FILENAME", 4}};
}

void TNoteTable::BuildLongSelect(SqlText &out, int ordinal) {
    out.clear();
    if (ordinal != 5)
        return;
    // The current row is read first because its CODE goes into the WHERE clause.
    ReadRecord();
    out << "SELECT DRAWBLOB FROM " << CatalogueSession.SchemaPrefix << "NOTES WHERE CODE = ";
    out.bind(Value(QStringLiteral("CODE")));
}

qint64 TNoteTable::GetBlobSize() const {
    // A length of 1 counts as empty, so GetBlobItem does not look for a page count in it.
    const qint64 n = GetLongSize(5);
    return n == 1 ? 0 : n;
}

qint64 TNoteTable::ReadBlob(char *buffer, qint64 offset, qint64 count) const {
    qint64 copied = 0;
    ReadLongChunk(5, offset, count, buffer, &copied);
    return copied;
}

// Walks from page to page, as each size tells where the next one starts. With pages of 10 and 20
// bytes, the sizes stand at offsets 4 and 18, so item 2 gives size 20 or data offset 22.
qint64 TNoteTable::GetBlobItem(int n, int offsetFlag) const {
    const QByteArray &v = LongValue();
    auto int32At = [&](qint64 at, qint32 &out) {
        if (at < 0 || at + 4 > v.size())
            return false;
        // Each byte passes through quint8 so that values from 0x80 up are not sign-extended over
        // the higher bytes.
        out = qint32(quint32(quint8(v[at])) | quint32(quint8(v[at + 1])) << 8 |
                     quint32(quint8(v[at + 2])) << 16 | quint32(quint8(v[at + 3])) << 24);
        return true;
    };
    qint64 offset = 4;
    qint32 size = 0, count = 0;
    if (GetBlobSize() > 0 && int32At(0, count) && count > 0) {
        for (qint32 i = 1; i <= count; ++i) {
            qint32 s = 0;
            if (!int32At(offset, s))
                break; // a size past the end: the walk stops there
            size = s;
            if (i == n)
                break;
            // A size that leads outside the value ends the walk instead of wrapping around.
            if (s < 0 || offset + 4 + qint64(s) > v.size()) {
                offset = v.size();
                break;
            }
            offset += qint64(s) + 4;
        }
    }
    return offsetFlag ? offset + 4 : size;
}
