/*
 * Unpacks the remarks of one owner row, a manufacturer or an assembly, into rows in memory. Load
 * finds the owner, skips the work if its remarks are already held, and otherwise parses the long
 * column into a key and fixed-size text slots per entry. ReadRecord then makes one row's slots
 * current, and Text takes a language's text from them. The key length must be set before loading,
 * since it decides how many bytes each entry's key takes.
 */
#include "data/tables/remarks_table.h"

#include "data/lookups.h"
#include "data/tables/assy_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/packed_reader.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "util/load_text.h"
#include "util/tab_fields.h"

#include <cstring>

namespace {

// A remarks row keeps all its language texts beside the fixed row data.
class TRemarkRow : public TMemTable {
public:
    TRemarkRow(int keyLength, const char *key, const QByteArray &texts)
        : TMemTable(keyLength, key, int(texts.size()), texts.constData()), all(texts) {}
    QByteArray all;
};

} // namespace

TRemarksTable::TRemarksTable(Kind k, const QList<int> &langs) : kind(k), languages(langs) {
    typeId = kind == Global ? 9 : 10;
    SetKeyLength(kind == Global ? 1 : 5);
}

void TRemarksTable::SetKeyLength(int length) {
    // One slot of 301 bytes per language, so 3 languages make 903 bytes of row data.
    SetLayout(length, int(languages.size()) * SlotSize, keyBuf, dataBuf);
}

TDbTable *TRemarksTable::Owner() const {
    if (ownerTable)
        return ownerTable;
    return kind == Global ? static_cast<TDbTable *>(TabFact) : static_cast<TDbTable *>(TabSse1);
}

// Builds the key in the form Load accepts, so that the two can be compared to recognise the same
// owner.
QString TRemarksTable::OwnerRowKey(TDbTable *owner) const {
    if (auto *fact = dynamic_cast<TManufTable *>(owner))
        return fact->FactNo();
    if (auto *sse = dynamic_cast<TAssyTable *>(owner))
        return JoinFields2(sse->FactNo(), sse->AssyNo());
    return {};
}

void TRemarksTable::Empty() {
    // Deletes from the last row backwards and relies on recdelete to lower rowCount.
    while (rowCount > 0) {
        current = rowCount;
        recdelete();
    }
    rowCount = current = 0;
    currentSlots.clear();
}

void TRemarksTable::Load(const QString *key) {
    TDbTable *owner = Owner();
    if (!owner)
        return;
    if (key) {
        // The same owner keeps its rows, and the owner table is then not moved to that key.
        if (*key == ownerKey && !ownerKey.isEmpty())
            return;
        if (!owner->dbseek(*key, 0, 99) || !owner->ReadRecord()) {
            Empty();
            ownerKey.clear();
            return;
        }
    } else {
        owner->ReadRecord();
        if (!ownerKey.isEmpty() && OwnerRowKey(owner) == ownerKey)
            return;
    }
    // Remembered before the remarks are looked at, so an owner without remarks, or with a refused
    // encoding, is not tried again while it stays the same.
    ownerKey = OwnerRowKey(owner);
    Empty();

    const auto *fact = dynamic_cast<TManufTable *>(owner);
    const auto *sse = dynamic_cast<TAssyTable *>(owner);
    const bool hasRem = fact ? fact->HasRem() : sse && sse->HasRem();
    if (!hasRem)
        return;
    ++longReads;
    if (!owner->ReadLongColumn(fact ? TManufTable::RemColumn : TAssyTable::RemColumn, 1))
        return;
    const QByteArray value = owner->LongValue();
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
        // The zero fill ends every text: a slot is one byte longer than TextMax, so even a text of
        // 300 bytes keeps a terminator.
        QByteArray key, texts(int(languages.size()) * SlotSize, '\0');
        if (!in.Bytes(keyLength, key))
            break;
        bool whole = true;
        for (int j = 0; j < languages.size() && whole; ++j) {
            quint16 length = 0;
            QByteArray text;
            // The length is checked before the bytes are taken, as a longer text would run into
            // the next slot.
            whole = in.U16(length) && length <= TextMax && in.Bytes(length, text);
            if (whole)
                std::memcpy(texts.data() + j * SlotSize, text.constData(), size_t(text.size()));
        }
        // A damaged entry ends the parsing; entries completed before it stay, and none is added
        // half-filled.
        if (!whole)
            break;
        key.append('\0');
        rows.Add(std::make_unique<TRemarkRow>(keyLength, key.constData(), texts));
        ++rowCount;
    }
    // Leaves the first remark current, so Text can be called right after loading.
    if (rowCount > 0) {
        recfirst();
        ReadRecord();
    }
}

int TRemarksTable::ReadRecord() {
    if (!TMemTableSet::ReadRecord()) {
        currentSlots.clear();
        return 0;
    }
    // Positions count from 1 but rows from 0. The row's own copy is preferred to dataBuf, whose
    // size is fixed.
    const auto *row = dynamic_cast<const TRemarkRow *>(rows.At(current - 1));
    currentSlots = row ? row->all : QByteArray(dataBuf, dataLength);
    return 1;
}

QString TRemarksTable::Text(int slot) const {
    if (slot < 0 || slot >= languages.size() || (slot + 1) * SlotSize > currentSlots.size())
        return {};
    // Slot 2 starts at byte 602; the length search stops at the slot's end.
    const char *p = currentSlots.constData() + slot * SlotSize;
    return FromAnsi(QByteArrayView(p, qsizetype(qstrnlen(p, SlotSize))));
}
