// Revisions of one assembly (SSE.SER) in memory: a 4-byte key and a text of at most 31 bytes.
#pragma once

#include "data/mem_table.h"

class TAssyTable;

class TRevisionsTable : public TMemTableSet {
public:
    static constexpr int KeyLength = 4;
    static constexpr int TextMax = 31;

    explicit TRevisionsTable(TAssyTable *source = nullptr);

    // Holds the revisions of the assembly with this key (FACTNO tab ASSY_NO); null: of the source's
    // current row.
    void Load(const QString *assemblyKey);

    QString Text() const;
    QByteArray Key() const { return QByteArray(keyBuf, int(qstrnlen(keyBuf, KeyLength))); }
    const QString &OwnerKey() const { return ownerKey; }
    int LongReads() const { return longReads; }

private:
    void Empty();
    TAssyTable *Source() const;

    TAssyTable *source;
    QString ownerKey;
    int longReads = 0;
    char keyBuf[KeyLength + 1] = {};
    char dataBuf[TextMax + 1] = {};
};
