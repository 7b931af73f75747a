/*
 * Turns the notes of a drawing from their stored bytes into records and back, and applies one
 * change at a time to a set of them. Each record is ten bytes of length, place and size followed
 * by the text and its NUL. ApplyAnnotationChange finds the note to change with SameAnnotation and
 * encodes the result as a trial, so a set that cannot be stored is never accepted. The text opens
 * with the line AnnotationHeader makes, which Creator and Body take apart again.
 */
#include "drawing/overlays/annotations.h"

#include "drawing/overlays/byte_view.h"
#include "platform/codepage.h"

#include <algorithm>

QString AnnotationRecord::Creator() const {
    const qsizetype blank = text.indexOf(' ');
    return FromAnsi(text.left(blank < 0 ? qsizetype(16) : std::min<qsizetype>(blank, 16)));
}

QString AnnotationRecord::Body() const {
    const qsizetype blank = text.indexOf(' ');
    qsizetype start;
    // A full header puts the colon 14 and CR LF 17 places after the blank: in "JD 2020/01/02
    // 10:30" the blank is at 2, the colon at 16, and the body starts at 21. Otherwise 12
    // characters after the blank are skipped, as many as a date and CR LF take.
    if (blank < 0)
        start = 16;
    else if (text.size() > blank + 18 && text.at(blank + 14) == ':' && text.at(blank + 17) == '\r' &&
             text.at(blank + 18) == '\n')
        start = blank + 19;
    else
        start = blank + 13;
    return FromAnsi(text.mid(std::min<qsizetype>(start, text.size())));
}

AnnotationSet ParseAnnotations(const QByteArray &value) {
    AnnotationSet set;
    const ByteView v(value);
    if (v.Size() < 2)
        return set;
    const int count = v.U16(0);
    if (count == 0xFEFF) {
        set.status = AnnotationRead::Unicode;
        return set;
    }
    if (count == 0)
        return set;
    set.status = AnnotationRead::Ok;
    // The records present: the stored total, limited to the bytes actually read.
    qsizetype total = v.Size() >= 4 ? qsizetype(v.U16(2)) - 4 : 0;
    // The stored total counts its own four-byte head. A total of 30 in a value of 20 bytes gives
    // 26, limited to the 16 that are there.
    total = std::clamp<qsizetype>(total, 0, v.Size() - std::min<qsizetype>(v.Size(), 4));
    const ByteView r(value.constData() + std::min<qsizetype>(4, v.Size()), total);
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        const bool headerOk = r.Has(at, 10);
        const int length = headerOk ? r.U16(at) : 0;
        // The shortest record is 11 bytes, the ten of its head and the NUL. A smaller length could
        // also stop the walk from moving on.
        if (!headerOk || length < 11 || !r.Has(at, length)) {
            set.status = AnnotationRead::Damaged;
            set.damagedAt = i;
            break;
        }
        AnnotationRecord rec;
        rec.x = r.I16(at + 2);
        rec.y = r.I16(at + 4);
        rec.width = r.I16(at + 6);
        rec.height = r.I16(at + 8);
        rec.text = r.Text(at + 10, length - 10);
        set.records.push_back(std::move(rec));
        at += length;
    }
    return set;
}

QByteArray EncodeAnnotations(const std::vector<AnnotationRecord> &records) {
    QByteArray body;
    for (const AnnotationRecord &a : records) {
        // The text is cut at its first NUL because the reader stops there too.
        const QByteArray text = a.text.left(a.text.indexOf('\0') < 0 ? a.text.size() : a.text.indexOf('\0'));
        PutU16(body, uint32_t(text.size() + 11));
        PutU16(body, uint16_t(int16_t(a.x)));
        PutU16(body, uint16_t(int16_t(a.y)));
        PutU16(body, uint16_t(int16_t(a.width)));
        PutU16(body, uint16_t(int16_t(a.height)));
        body.append(text);
        body.append('\0');
    }
    // An empty result can only mean that the set does not fit, since a set without notes still
    // gives four bytes.
    if (body.size() + 4 > MaxAnnotationBytes || records.size() > 0xFFFE)
        return {};
    QByteArray out;
    PutU16(out, uint32_t(records.size()));
    PutU16(out, uint32_t(body.size() + 4));
    return out + body;
}

namespace {

QByteArray StoredText(const QByteArray &text) {
    const qsizetype nul = text.indexOf('\0');
    return nul < 0 ? text : text.left(nul);
}

} // namespace

bool SameAnnotation(const AnnotationRecord &a, const AnnotationRecord &b) {
    // Fields are compared as the 16 bits that get stored, so 65535 and -1 count as the same.
    return int16_t(a.x) == int16_t(b.x) && int16_t(a.y) == int16_t(b.y) &&
           int16_t(a.width) == int16_t(b.width) && int16_t(a.height) == int16_t(b.height) &&
           StoredText(a.text) == StoredText(b.text);
}

AnnotationChangeResult ApplyAnnotationChange(std::vector<AnnotationRecord> &records,
                                             const AnnotationChange &change) {
    using Kind = AnnotationChange::Kind;
    // All work is done on a copy, which replaces the records only after the size check.
    std::vector<AnnotationRecord> out = records;
    if (change.kind != Kind::Add) {
        const auto it = std::find_if(out.begin(), out.end(), [&](const AnnotationRecord &r) {
            return SameAnnotation(r, change.before);
        });
        if (it == out.end())
            return AnnotationChangeResult::NoteGone;
        if (change.kind == Kind::Move)
            *it = change.after;
        else
            out.erase(it);
    }
    if (change.kind == Kind::Add || change.kind == Kind::Edit)
        out.push_back(change.after);
    if (!out.empty() && EncodeAnnotations(out).isEmpty())
        return AnnotationChangeResult::TooLarge;
    records = std::move(out);
    return AnnotationChangeResult::Applied;
}

QByteArray AnnotationHeader(const QString &creator, const QDateTime &when) {
    const QDate d = when.date();
    const QTime t = when.time();
    return ToAnsi(creator) + ' ' +
           QString::asprintf("%.4d/%.2d/%.2d %2.2d:%2.2d\r\n", d.year(), d.month(), d.day(), t.hour(),
                             t.minute())
               .toLatin1();
}

QFont AnnotationFont() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    return f;
}
