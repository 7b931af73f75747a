/*
 * Keeps an element's linkages as one run of raw bytes and reads fill information out of it. There
 * is no index: each lookup walks the run from its start, stepping by the length code in a
 * linkage's first byte, and returns an address inside the buffer, so a change to the list makes
 * such addresses stale. Setting a string or a solid fill builds a new linkage and appends it at
 * the end. When an element of a version 7 design is written, its fill linkages are converted on
 * the way out while the stored bytes stay as read. Fill information is a decoded copy, and a solid
 * fill returns to the list only through Store.
 */
#include "dgn/linkage.h"

#include "dgn/element.h"
#include "dgn/internal/element_impl.h"
#include "dgn/internal/record_pool.h"
#include "dgn/misc_stg.h"
#include "dgn/raw_fields.h"

#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace dgn {

namespace {
// Put together byte by byte, so the address needs no alignment and the host's byte order plays no
// part.
quint16 Le16(const quint8 *p) {
    return quint16(p[0] | (p[1] << 8));
}
quint32 Le32(const quint8 *p) {
    return quint32(Le16(p)) | (quint32(Le16(p + 2)) << 16);
}
void PutLe16(quint8 *p, quint16 v) {
    p[0] = quint8(v);
    p[1] = quint8(v >> 8);
}
void PutLe32(quint8 *p, quint32 v) {
    PutLe16(p, quint16(v));
    PutLe16(p + 2, quint16(v >> 16));
}
} // namespace

// LinkageBytes

LinkageBytes::~LinkageBytes() {
    pool::Free(m_data);
}

// Room at least doubles, which keeps repeated appends cheap: with room for 16, a need of 20 gives
// 32 and a need of 50 gives 50.
void LinkageBytes::Reserve(qsizetype n) {
    if (n <= m_capacity)
        return;
    const qsizetype capacity = std::max<qsizetype>(n, m_capacity * 2);
    auto *data = static_cast<char *>(pool::Allocate(std::size_t(capacity)));
    if (m_size)
        std::memcpy(data, m_data, std::size_t(m_size));
    pool::Free(m_data);
    m_data = data;
    m_capacity = capacity;
}

// Empty input only sets the size to 0; the room stays for the next use.
void LinkageBytes::assign(const char *bytes, qsizetype n) {
    if (n <= 0 || !bytes) {
        m_size = 0;
        return;
    }
    if (n <= m_capacity) {
        std::memmove(m_data, bytes, std::size_t(n));
    } else {
        // The old room goes only after the copy: the bytes may lie in it.
        auto *data = static_cast<char *>(pool::Allocate(std::size_t(n)));
        std::memcpy(data, bytes, std::size_t(n));
        pool::Free(m_data);
        m_data = data;
        m_capacity = n;
    }
    m_size = n;
}

void LinkageBytes::append(const char *bytes, qsizetype n) {
    if (n <= 0 || !bytes)
        return;
    if (m_size + n > m_capacity) {
        // Copied first: the bytes may lie in the room that is about to move.
        const QByteArray copy(bytes, n);
        Reserve(m_size + n);
        std::memcpy(m_data + m_size, copy.constData(), std::size_t(n));
    } else {
        std::memmove(m_data + m_size, bytes, std::size_t(n));
    }
    m_size += n;
}

void LinkageBytes::remove(qsizetype at, qsizetype n) {
    if (at < 0 || at >= m_size || n <= 0)
        return;
    // A count past the end is cut: removing 24 bytes at 16 from a list of 24 removes 8 and leaves
    // 16.
    n = std::min(n, m_size - at);
    std::memmove(m_data + at, m_data + at + n, std::size_t(m_size - at - n));
    m_size -= n;
}

// ILinkageList

int ILinkageList::SearchSize(const quint8 *linkage) {
    // The low four bits of the second byte scale the length code from 2 upwards: code 5 with scale
    // 3 becomes 5 << 2 = 20, so 42 bytes. With scale 0 or 1 the result equals GetSize. It is at
    // least 8, so a walk moves forward even over zero bytes.
    int w = linkage[0];
    const int scale = linkage[1] & 0x0F;
    if (scale >= 2)
        w <<= (scale - 1);
    return w > 2 ? 2 * (w + 1) : 8;
}

int ILinkageList::Available(const quint8 *linkage) const {
    // Plain address subtraction: the linkage must lie in this list and have been obtained after
    // its last change.
    return int(GetRaw() + m_bytes.size() - linkage);
}

// The cursor is the number of linkages already passed, not a byte offset; start it at 0. Each call
// walks again from the first linkage. At the end it gives null and leaves the cursor alone. After
// removing the linkage just returned, step the cursor back by one, or the one that moved into its
// place is skipped.
const quint8 *ILinkageList::Next(int *cursor) const {
    if (!cursor || *cursor < 0)
        return nullptr;
    const quint8 *base = GetRaw();
    const qsizetype size = m_bytes.size();
    qsizetype at = 0;
    for (int i = 0; i < *cursor; ++i) {
        if (at + 4 > size)
            return nullptr;
        at += GetSize(base + at);
    }
    if (at + 4 > size)
        return nullptr;
    ++*cursor;
    return base + at;
}

int ILinkageList::Count() const {
    const quint8 *base = GetRaw();
    const qsizetype size = m_bytes.size();
    int n = 0;
    // Four bytes are enough to count: a last linkage whose length runs past the end is included.
    for (qsizetype at = 0; at + 4 <= size; at += GetSize(base + at))
        ++n;
    return n;
}

// The number of bytes copied comes from the linkage's own length code, so the caller must supply
// that many. Linkages with the same id are not looked for.
bool ILinkageList::Add(const quint8 *linkage) {
    if (!linkage)
        return false;
    m_bytes.append(reinterpret_cast<const char *>(linkage), GetSize(linkage));
    return true;
}

// Matches by address, not by content. The result says whether bytes follow the removed linkage,
// not whether one was removed: taking the last 16 of 40 bytes gives false, as an unknown address
// does.
bool ILinkageList::Remove(const quint8 *linkage) {
    const quint8 *base = GetRaw();
    const qsizetype size = m_bytes.size();
    for (qsizetype at = 0; at + 4 <= size; at += GetSize(base + at)) {
        if (base + at != linkage)
            continue;
        // A last linkage may claim more bytes than the list holds.
        const qsizetype n = qMin<qsizetype>(GetSize(linkage), size - at);
        m_bytes.remove(at, n);
        return at + n < size;
    }
    return false;
}

// Gives the first match and passes over linkages with a zero length code. Only the four header
// bytes are sure to be there, so check Available before reading further.
const quint8 *ILinkageList::Find(quint16 id) const {
    const quint8 *base = GetRaw();
    const qsizetype size = m_bytes.size();
    for (qsizetype at = 0; at + 4 <= size; at += SearchSize(base + at))
        if (base[at] != 0 && Le16(base + at + 2) == id)
            return base + at;
    return nullptr;
}

// Unlike Find, this accepts a zero length code, since codes 0 to 2 all count as short.
const quint8 *ILinkageList::FindShort(quint16 id) const {
    if (id >= 0x8000)
        return nullptr;
    const quint8 *base = GetRaw();
    const qsizetype size = m_bytes.size();
    for (qsizetype at = 0; at + 4 <= size; at += SearchSize(base + at))
        if (IsShort(base + at) && Le16(base + at + 2) == id)
            return base + at;
    return nullptr;
}

// Compares all eight bytes of a short linkage as two little-endian words. The id is the upper half
// of word0: length code 0, second byte 0 and id 0x1234 make 0x12340000.
bool ILinkageList::HasShort(quint32 word0, quint32 word1) const {
    const quint8 *base = GetRaw();
    const qsizetype size = m_bytes.size();
    for (qsizetype at = 0; at + 4 <= size; at += SearchSize(base + at))
        if (IsShort(base + at) && at + 8 <= size && Le32(base + at) == word0 && Le32(base + at + 4) == word1)
            return true;
    return false;
}

// A match has at least 12 bytes: header, key and text length. GetString relies on this when it
// subtracts 12 from the available bytes.
const quint8 *ILinkageList::FindString(int key) const {
    const quint8 *base = GetRaw();
    const qsizetype size = m_bytes.size();
    for (qsizetype at = 0; at + 4 <= size; at += SearchSize(base + at))
        if (Le16(base + at + 2) == LinkageId_String && at + 12 <= size && qint32(Le32(base + at + 4)) == key)
            return base + at;
    return nullptr;
}

// Gives the stored bytes with any marker still in front. The output is cleared first, so a missing
// key leaves it empty, which GetText depends on.
bool ILinkageList::GetString(int key, QByteArray *out) const {
    if (out)
        out->clear();
    const quint8 *l = FindString(key);
    if (!l)
        return false;
    // The stored length is not believed past the bytes there are.
    const quint32 n = qMin<quint32>(Le32(l + 8), quint32(Available(l) - 12));
    if (out)
        out->append(reinterpret_cast<const char *>(l + 12), qsizetype(n));
    return true;
}

QByteArray ILinkageList::GetText(int key) const {
    QByteArray raw;
    GetString(key, &raw);
    return DecodeLinkageText(raw);
}

QByteArray DecodeLinkageText(const QByteArray &raw) {
    const auto *b = reinterpret_cast<const quint8 *>(raw.constData());
    QByteArray text;
    if (raw.size() >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x01 && b[3] == 0x00) {
        text = raw.mid(4);
    } else if (raw.size() >= 2 && b[0] == 0xFF && b[1] == 0xFD) {
        // FF FD 41 00 42 00 reads as "AB"; an odd byte at the end is dropped.
        QString wide;
        for (qsizetype i = 2; i + 1 < raw.size(); i += 2)
            wide += QChar(quint16(b[i] | (b[i + 1] << 8)));
        text = wide.toLatin1();
    } else {
        text = raw;
    }
    // The cut has to follow the decoding, because in the wide form each Latin-1 character has a
    // zero high byte.
    const qsizetype zero = text.indexOf('\0');
    return zero >= 0 ? text.left(zero) : text;
}

// A text that does not fit is cut and still reported as found: "ABCDE" with size 4 gives "ABC" and
// the closing zero. Without a buffer the call only tells whether the key exists.
bool ILinkageList::GetString(int key, int size, char *buffer) const {
    if (buffer && size > 0)
        buffer[0] = 0;
    QByteArray text;
    if (!GetString(key, &text))
        return false;
    if (!buffer || size <= 0)
        return true;
    const qsizetype n = qMin<qsizetype>(text.size(), size - 1);
    std::memcpy(buffer, text.constData(), std::size_t(n));
    buffer[n] = 0;
    return true;
}

bool ILinkageList::GetString(int key, IStg *out) const {
    if (out)
        out->Clear();
    QByteArray text;
    if (!GetString(key, &text))
        return false;
    if (out && !text.isEmpty())
        out->Append(text.constData(), unsigned(text.size()));
    return true;
}

bool ILinkageList::SetString(int key, IStg *text) {
    if (!text)
        return false;
    return SetString(key, text->GetText(), int(text->GetLength()));
}

// The old string goes first, so a refused text leaves the key without one. Removal shifts the
// list's bytes, so the text must not point into this list. A length of 0 or less means a
// zero-terminated text.
bool ILinkageList::SetString(int key, const char *text, int length) {
    RemoveString(key);
    if (length <= 0)
        length = text ? int(std::strlen(text)) : 0;
    // The one-byte length code holds at most 500 bytes of text; longer texts are refused.
    if (length <= 0 || length > 500)
        return false;
    // Rounded up to eight bytes: a text of 5 needs 17, padded to 24, with length code (24 - 2) / 2
    // = 11. At 500 the size is 512 and the code 255.
    const int padded = (12 + length + 7) & ~7;
    QByteArray linkage(padded, '\0');
    auto *p = reinterpret_cast<quint8 *>(linkage.data());
    p[0] = quint8((padded - 2) / 2);
    p[1] = 0x10;
    PutLe16(p + 2, LinkageId_String);
    PutLe32(p + 4, quint32(key));
    // The unpadded length is stored, so the padding does not come back as text.
    PutLe32(p + 8, quint32(length));
    std::memcpy(p + 12, text, std::size_t(length));
    m_bytes.append(linkage);
    return true;
}

bool ILinkageList::StoreText(int key, const char *text, int length) {
    if (length <= 0)
        length = text ? int(std::strlen(text)) : 0;
    const QByteArray wanted = length > 0 ? QByteArray(text, length) : QByteArray();
    QByteArray stored;
    if (GetString(key, &stored) && (stored == wanted || DecodeLinkageText(stored) == wanted))
        return true;
    if (wanted.isEmpty()) {
        RemoveString(key);
        return true;
    }
    return SetString(key, text, length);
}

// Removes the first string with this key only. Remove's own result is dropped because it is false
// for the last linkage in the list.
bool ILinkageList::RemoveString(int key) {
    const quint8 *l = FindString(key);
    return l ? (Remove(l), true) : false;
}

namespace {
QByteArray Dependency(quint16 arg1, quint16 arg2, quint8 b8, quint8 b9, quint32 at12, quint32 at16,
                      quint32 at20) {
    QByteArray linkage(24, '\0');
    auto *p = reinterpret_cast<quint8 *>(linkage.data());
    // Length code 11 stands for the 24 bytes, 2 * 11 + 2.
    p[0] = 0x0B;
    p[1] = 0x10;
    PutLe16(p + 2, LinkageId_Dependency);
    PutLe16(p + 4, arg1);
    PutLe16(p + 6, arg2);
    p[8] = b8;
    p[9] = b9;
    PutLe16(p + 10, 1);
    PutLe32(p + 12, at12);
    PutLe32(p + 16, at16);
    PutLe32(p + 20, at20);
    return linkage;
}
} // namespace

bool ILinkageList::AddDependency(quint16 arg1, quint16 arg2, quint32 arg3, quint32 arg4) {
    m_bytes.append(Dependency(arg1, arg2, 0, 2, arg3, arg4, 0));
    return true;
}

bool ILinkageList::AddDependency2(quint16 arg1, quint16 arg2, quint32 arg3, quint32) {
    m_bytes.append(Dependency(arg1, arg2, 2, 9, 7, 0, arg3));
    return true;
}

quint32 ILinkageList::GetElementId() const {
    const quint8 *l = Find(LinkageId_ElementId);
    return l && Available(l) >= 8 ? Le32(l + 4) : 0;
}

// The bytes are taken without checking their structure; the walks stop at the end by themselves.
void ILinkageList::SetRaw(const quint8 *bytes, int length) {
    if (!bytes || length <= 0)
        m_bytes.clear();
    else
        m_bytes.assign(reinterpret_cast<const char *>(bytes), length);
}

bool ILinkageList::WriteRaw(RawWriter *cursor, const quint8 *recordStart) const {
    if (m_bytes.isEmpty())
        return true;
    // Data ending at offset 101 gets one zero byte and the linkages start at 102. WrittenSize does
    // not count this byte.
    if ((cursor->pos - recordStart) & 1)
        if (!cursor->PutZeros(1))
            return false;
    if (NeedsV8Form()) {
        const QByteArray v8 = V8Bytes();
        return cursor->Put(v8.constData(), std::size_t(v8.size()));
    }
    return cursor->Put(m_bytes.constData(), std::size_t(m_bytes.size()));
}

bool ILinkageList::NeedsV8Form() const {
    const CDgnFileBase *file = m_owner ? m_owner->File() : nullptr;
    return file && !file->IsV8() && Find(LinkageId_Fill);
}

int ILinkageList::WrittenSize() const {
    return NeedsV8Form() ? int(V8Bytes().size()) : GetRawSize();
}

namespace {

// A version 7 fill linkage in the version 8 layout: flags, the values the flags name as little-endian
// doubles, the integer and colour in four bytes each, the second integer (which version 7 lacks) as 0.
// A field cut off by the linkage's end ends the copy there, so both versions read the same defaults
// after it; bytes after the fields follow as they are. Empty when the result would not fit a linkage.
QByteArray FillLinkageV8(const quint8 *l, int length) {
    // Fields have no tags, only an order, so they must be read in the same order as in
    // IFillInfo::Load. For example, 16 bytes with flags 0x380 hold two one-byte fields and 6
    // further bytes; the result has 4 + 16 + 6 = 26 bytes, padded to 32, with length code 15.
    RawCursor c(l, std::size_t(length));
    c.Skip(4);
    const quint32 flags = ReadLE32(&c);
    if (c.overrun)
        return {};
    QByteArray body;
    auto putLe32 = [&body](quint32 v) {
        quint8 b[4];
        PutLe32(b, v);
        body.append(reinterpret_cast<const char *>(b), 4);
    };
    putLe32(flags);
    bool cut = false;
    static const quint32 valueBits[6] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x40};
    for (int i = 0; i < 6 && !cut; ++i) {
        if (!(flags & valueBits[i]))
            continue;
        const double v = ReadDgnDouble(&c);
        if ((cut = c.overrun))
            break;
        quint8 b[8];
        qToLittleEndian(v, b);
        body.append(reinterpret_cast<const char *>(b), 8);
    }
    auto byteField = [&](bool isSigned) {
        const quint8 *b = cut ? nullptr : c.Take(1);
        if (!b) {
            cut = true;
            return;
        }
        // The integer is sign-extended and the colour is not: a byte FF becomes -1 for the one and
        // 255 for the other.
        putLe32(isSigned ? quint32(qint32(qint8(b[0]))) : quint32(b[0]));
    };
    if (flags & 0x80)
        byteField(true);
    if ((flags & 0x100) && !cut)
        putLe32(0);
    if (flags & 0x200)
        byteField(false);
    if (!cut && c.Remaining() > 0)
        body.append(reinterpret_cast<const char *>(c.pos), qsizetype(c.Remaining()));
    const int size = (4 + int(body.size()) + 7) & ~7;
    if (size / 2 - 1 > 255)
        return {};
    QByteArray out(4, '\0');
    out[0] = char(size / 2 - 1);
    // The scale bits are cleared because the new length code gives the whole size unscaled.
    out[1] = char(l[1] & 0xF0);
    PutLe16(reinterpret_cast<quint8 *>(out.data()) + 2, LinkageId_Fill);
    out += body;
    out.resize(size, '\0');
    return out;
}

} // namespace

// Steps as Find does, so the fill linkage that Find reports is met here too. A linkage that cannot
// be converted is copied as it is, and so is a tail of fewer than four bytes.
QByteArray ILinkageList::V8Bytes() const {
    const quint8 *base = GetRaw();
    const qsizetype size = m_bytes.size();
    QByteArray out;
    qsizetype at = 0;
    while (at + 4 <= size) {
        const qsizetype step = qMin<qsizetype>(SearchSize(base + at), size - at);
        QByteArray converted;
        if (base[at] != 0 && Le16(base + at + 2) == LinkageId_Fill)
            converted = FillLinkageV8(base + at, int(step));
        out += converted.isEmpty() ? QByteArray(reinterpret_cast<const char *>(base + at), step) : converted;
        at += step;
    }
    if (at < size)
        out += QByteArray(reinterpret_cast<const char *>(base + at), size - at);
    return out;
}

// IFillInfo

IFillInfo::IFillInfo(CElement *element) : m_element(element) {}

IFillInfo *IFillInfo::Make(IEntity *element) {
    return element ? MakeFor(static_cast<CElement *>(element->GetImpl())) : nullptr;
}

// The linkages must be in place before this call, since they are decoded here once. For an element
// that is not a CGraphicElement, the returned pointer is the only one to the new object.
IFillInfo *IFillInfo::MakeFor(CElement *element) {
    if (!element)
        return nullptr;
    auto *fill = new IFillInfo(element);
    if (auto *graphic = dynamic_cast<CGraphicElement *>(element))
        graphic->SetFillInfo(fill);
    fill->Load();
    return fill;
}

// Starts from the defaults, so a field the linkage lacks keeps its default. A solid fill linkage
// takes precedence over a fill linkage.
void IFillInfo::Load() {
    m_record = FILLRECORD();
    const ILinkageList *links = m_element->Linkages();
    if (const quint8 *solid = links->Find(LinkageId_SolidFill)) {
        m_record.kind = FillKind_Solid;
        m_record.color = links->Available(solid) >= 12 ? Le32(solid + 8) : 0;
        m_record.mode = 0;
        return;
    }
    const quint8 *l = links->Find(LinkageId_Fill);
    if (!l) {
        m_record.kind = FillKind_None;
        return;
    }
    // Bounded by both the linkage's length and the end of the list, so a field cannot be read from
    // the next linkage.
    RawCursor c(l, std::size_t(qMin(links->Available(l), ILinkageList::SearchSize(l))));
    c.Skip(4);
    const quint32 flags = ReadLE32(&c);
    m_record.flags = flags;
    if (flags & 0x20)
        m_record.kind = FillKind_Pattern;
    // An element without a file is read in the version 8 layout.
    const bool v8 = m_element->File() ? m_element->File()->IsV8() : true;
    // A value cut off by the linkage's end leaves its default.
    auto real = [&](double *out) {
        const double v = v8 ? ReadLEDouble(&c) : ReadDgnDouble(&c);
        if (!c.overrun)
            *out = v;
    };
    auto integer = [&](bool wide, bool isSigned, auto *out) {
        if (wide) {
            const quint32 v = ReadLE32(&c);
            if (!c.overrun)
                *out = v;
        } else if (const quint8 *b = c.Take(1)) {
            *out = isSigned ? qint32(qint8(b[0])) : qint32(b[0]);
        }
    };
    // A value's place in the record depends on its bit, not on how many came before: flags 0x5
    // read two doubles into values[0] and values[2].
    static const quint32 valueBits[6] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x40};
    for (int i = 0; i < 6; ++i)
        if (flags & valueBits[i])
            real(&m_record.values[i]);
    if (flags & 0x80)
        integer(v8, true, &m_record.integers[0]);
    // Version 7 has no bytes for this integer; reading it there would consume the colour.
    if ((flags & 0x100) && v8)
        integer(true, true, &m_record.integers[1]);
    if (flags & 0x200)
        integer(v8, false, &m_record.color);
    // Comes after the pattern test and overrides it: flags 0x24 give a hatch with mode 2, flags
    // 0x20 a pattern with mode 1.
    if (flags & 0x5)
        m_record.kind = FillKind_Hatch;
    m_record.mode = (flags & 0x4) ? 2 : 1;
}

void IFillInfo::Store() {
    if (m_record.kind != FillKind_Solid)
        return;
    ILinkageList *links = m_element->Linkages();
    // Length code 7 stands for the 16 bytes. The colour goes to offset 8, where Load reads it.
    quint8 solid[16] = {7, 0x10};
    PutLe16(solid + 2, LinkageId_SolidFill);
    PutLe32(solid + 4, 8);
    PutLe32(solid + 8, m_record.color);
    PutLe32(solid + 12, 0);
    if (const quint8 *old = links->Find(LinkageId_SolidFill)) {
        // The same fill stays where it is.
        if (links->Available(old) >= 16 && ILinkageList::GetSize(old) == 16 &&
            std::memcmp(old, solid, 16) == 0)
            return;
        // A changed fill is taken out and appended again, so it moves to the end of the list.
        links->Remove(old);
    }
    links->Add(solid);
}

} // namespace dgn
