// Remarks of one manufacturer (FACT.REM) or one assembly (SSE.REM) in memory: a key and one text
// per data language. Every language's text is kept, whatever the number of languages.
#pragma once

#include "data/mem_table.h"

#include <QList>

class TDbTable;

class TRemarksTable : public TMemTableSet {
public:
    enum Kind { Global, Local };
    static constexpr int TextMax = 300;
    static constexpr int SlotSize = TextMax + 1;

    TRemarksTable(Kind kind, const QList<int> &languages);

    // The key length of local remarks from the declared width of the lines' LREM column.
    static int LocalKeyLength(int lremWidth) { return lremWidth == 2 || lremWidth == 14 ? 2 : 5; }
    void SetKeyLength(int length);
    // The table whose rows own the remarks; TabFact or TabSse1 when none is set.
    void SetOwner(TDbTable *owner) { ownerTable = owner; }

    // Holds the remarks of the owner with this key (FACTNO, or FACTNO tab ASSY_NO); null: of the owner
    // table's current row.
    void Load(const QString *ownerKey);

    int ReadRecord() override;

    // Text of language slot i of the current row.
    QString Text(int slot) const;
    QByteArray Key() const { return QByteArray(keyBuf, int(qstrnlen(keyBuf, size_t(keyLength)))); }
    const QString &OwnerKey() const { return ownerKey; }
    int LanguageCount() const { return int(languages.size()); }
    Kind RemarkKind() const { return kind; }
    int LongReads() const { return longReads; }

private:
    void Empty();
    TDbTable *Owner() const;
    QString OwnerRowKey(TDbTable *owner) const;

    Kind kind;
    QList<int> languages;
    QString ownerKey;
    TDbTable *ownerTable = nullptr;
    int longReads = 0;
    char keyBuf[TMemTable::KeyMax + 1] = {};
    char dataBuf[TMemTable::DataMax] = {};
    QByteArray currentSlots; // every slot of the current row
};
