/*
 * Builds the byte strings of the packed columns from small writers for 16-bit numbers, counted
 * texts and fixed-length keys. Each Pack function starts with the encoding number and then appends
 * its fields in a fixed order, without names or tags, so a reader depends on that order exactly.
 */
#include "tools/mkcatalogue/packed.h"

namespace {

// Low byte first: 300 (0x012c) is written as 2c 01. Higher bits are dropped.
void PutU16(QByteArray &out, int value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// The text is cut before it is counted, so the count always matches the bytes that follow. The
// default limit is the largest count 16 bits can hold.
void PutCounted(QByteArray &out, const QString &text, int maxBytes = 0xffff) {
    const QByteArray bytes = PackedAnsi(text).left(maxBytes);
    PutU16(out, int(bytes.size()));
    out.append(bytes);
}

// Keys carry no count, so each must fill its length exactly: "AB" at length 4 becomes 41 42 00 00,
// and a longer key is cut.
QByteArray Padded(const QByteArray &key, int length) {
    QByteArray k = key.left(length);
    k.append(QByteArray(length - k.size(), '\0'));
    return k;
}

constexpr int kAnsiEncoding = 0;

} // namespace

QByteArray PackedAnsi(const QString &text) {
    // Latin-1 and Windows-1252 agree outside 0x80-0x9f, which the generator's texts never use.
    QByteArray out;
    out.reserve(text.size());
    // Gives one byte per UTF-16 unit, so a character outside the basic plane becomes two question
    // marks.
    for (QChar c : text)
        out.append(c.unicode() < 0x80 || (c.unicode() >= 0xa0 && c.unicode() <= 0xff) ? char(c.unicode())
                                                                                      : '?');
    return out;
}

QByteArray PackLinkDescription(const QString &description, const QString &extraText) {
    QByteArray out;
    PutU16(out, kAnsiEncoding);
    PutCounted(out, description);
    PutCounted(out, extraText);
    return out;
}

QByteArray PackApplicability(const QString &fromSerial, const QString &toSerial, const QString &models) {
    QByteArray out;
    PutU16(out, kAnsiEncoding);
    PutCounted(out, fromSerial);
    PutCounted(out, toSerial);
    PutCounted(out, models);
    return out;
}

QByteArray PackRemarks(const QList<PackedRemark> &remarks, int keyLength) {
    QByteArray out;
    PutU16(out, kAnsiEncoding);
    PutU16(out, int(remarks.size()));
    for (const PackedRemark &r : remarks) {
        out.append(Padded(r.key, keyLength));
        // The number of texts isn't stored; a reader has to know how many languages each key has.
        for (const QString &text : r.texts)
            PutCounted(out, text, 300);
    }
    return out;
}

QByteArray PackRevisions(const QList<PackedRevision> &revisions) {
    QByteArray out;
    PutU16(out, kAnsiEncoding);
    PutU16(out, int(revisions.size()));
    for (const PackedRevision &r : revisions) {
        out.append(Padded(r.key, 4));
        PutCounted(out, r.text);
    }
    return out;
}
