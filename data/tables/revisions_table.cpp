/*
 * Loads one assembly's revisions from the long column of its source row into memory rows, which
 * callers then walk with the inherited record moves. Load finds the assembly, discards the
 * previous rows, unpacks the column and reads the first row into keyBuf and dataBuf, which Text
 * and Key decode. ownerKey remembers the assembly held, so a repeated request can return early.
 */
#include "data/tables/revisions_table.h"

#include "data/lookups.h"
#include "data/tables/assy_table.h"
#include "data/tables/packed_reader.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "util/load_text.h"
#include "util/tab_fields.h"

TRevisionsTable::TRevisionsTable(TAssyTable *src) : source(src) {
    typeId = 23;
    SetLayout(KeyLength, TextMax, keyBuf, dataBuf);
}

TAssyTable *TRevisionsTable::Source() const {
    // Resolved at each call, so TabSse1 may be set after construction.
    return source ? source : TabSse1;
}

void TRevisionsTable::Empty() {
    while (rowCount > 0) {
        current = rowCount;
        recdelete();
    }
    rowCount = current = 0;
}

void TRevisionsTable::Load(const QString *key) {
    TAssyTable *sse = Source();
    if (!sse)
        return;
    if (key) {
        if (*key == ownerKey && !ownerKey.isEmpty())
            return;
        if (!sse->dbseek(*key, 0, 99) || !sse->ReadRecord()) {
            Empty();
            ownerKey.clear();
            return;
        }
    } else {
        sse->ReadRecord();
        if (!ownerKey.isEmpty() && JoinFields2(sse->FactNo().left(4), sse->AssyNo()) == ownerKey)
            return;
    }
    // Recorded before the column is read, so an assembly without revisions is remembered too.
    ownerKey = JoinFields2(sse->FactNo(), sse->AssyNo());
    Empty();
    if (!sse->HasSer())
        return;
    ++longReads;
    if (!sse->ReadLongColumn(TAssyTable::SerColumn, 1))
        return;
    const QByteArray value = sse->LongValue();
    TPackedReader in(value);
    quint16 encoding = 0, count = 0;
    if (!in.U16(encoding))
        return;
    if (encoding == PackedUnicode) {
        ShowMessageBox(LoadText(45246), MB_OK | MB_ICONSTOP, QString());
        return;
    }
    if (!in.U16(count))
        return;
    for (int e = 0; e < count; ++e) {
        QByteArray revKey, text;
        quint16 length = 0;
        if (!in.Bytes(KeyLength, revKey) || !in.U16(length) || in.Remaining() < length)
            break;
        // A text longer than TextMax is cut but its full length is consumed: for length 40, 31
        // bytes are kept and 9 skipped, so the next key is read from where it starts.
        in.Bytes(std::min<int>(length, TextMax), text);
        in.Skip(length - text.size());
        text.append('\0');
        revKey.append('\0');
        rows.Add(
            std::make_unique<TMemTable>(KeyLength, revKey.constData(), int(text.size()), text.constData()));
        ++rowCount;
    }
    if (rowCount > 0) {
        recfirst();
        ReadRecord();
    }
}

QString TRevisionsTable::Text() const {
    return FromAnsi(QByteArrayView(dataBuf, qsizetype(qstrnlen(dataBuf, TextMax))));
}
