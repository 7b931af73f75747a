/*
 * Decodes the number formats of DGN records from a bounded cursor, counts the component records
 * that belong to a complex element, and implements a growable array of equally sized items. The
 * 32-bit DGN values have their high 16-bit word first, each word little-endian, and the angle,
 * quaternion and component readers build on that one reader. Counting walks the loaded bytes up to
 * an end that is either passed in or taken from a shared pointer set beforehand. In the array,
 * reservations pass through Reserve to Resize, the one place that reallocates.
 */
#include "dgn/raw_fields.h"

#include "dgn/geom_records.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace dgn {

namespace {
// Borrowed end of the loaded data, used by the two counters without an end argument; while it is
// null they return 0.
const quint8 *g_v7LoadEnd = nullptr;

quint16 Le16(const quint8 *p) {
    return quint16(p[0] | (p[1] << 8));
}
} // namespace

// Writes all n zeros or none; a refused request sets overrun and leaves pos where it was.
bool RawWriter::PutZeros(std::size_t n) {
    if (n > Remaining()) {
        overrun = true;
        return false;
    }
    std::memset(pos, 0, n);
    pos += n;
    return true;
}

quint16 ReadDgnWord(RawCursor *c) {
    return ReadLE16(c);
}

qint32 ReadDgnInt32(RawCursor *c) {
    const quint8 *p = c->Take(4);
    if (!p)
        return 0;
    // The bytes 01 00 02 00 give 0x00010002, or 65538.
    return qint32((quint32(Le16(p)) << 16) | Le16(p + 2));
}

double ReadDgnAngle(RawCursor *c) {
    const quint32 v = quint32(ReadDgnInt32(c));
    // The top bit is a sign beside a plain magnitude, not two's complement. One degree is 360000
    // units: 32400000 gives 90 degrees, returned as about 1.5708 radians.
    double m = double(v & 0x7FFFFFFFu);
    if (v & 0x80000000u)
        m = -m;
    const double degrees = m * 2.777777777777778e-06;
    return degrees * 0.017453292519444445;
}

// Turns a VAX D-float into an IEEE double: both have a sign bit, but the source has 8 exponent and
// 55 fraction bits, the result 11 and 52.
double ReadDgnDouble(RawCursor *c) {
    const quint8 *p = c->Take(8);
    if (!p)
        return 0.0;
    const quint32 hi = (quint32(Le16(p)) << 16) | Le16(p + 2);
    const quint32 lo = (quint32(Le16(p + 4)) << 16) | Le16(p + 6);
    const quint32 sign = hi & 0x80000000u;
    quint32 e = (hi >> 23) & 0xFF;
    // Changes the exponent bias: 1.0 is stored with exponent 129, and 129 + 894 = 1023 is its IEEE
    // value. Exponent 0 stays 0, so a zero field reads as 0.0 and not as a tiny number.
    if (e != 0)
        e += 894;
    quint32 newLo = (lo >> 3) | ((hi & 7u) << 29);
    // The three fraction bits that drop out leave a mark in the lowest bit if one of them was set.
    if (lo & 7u)
        newLo |= 1u;
    const quint32 newHi = ((hi >> 3) & 0xFFFFFu) | (e << 20) | sign;
    const quint64 bits = (quint64(newHi) << 32) | newLo;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void ReadDgnQuat(RawCursor *c, double quat[4]) {
    // The factor is 2 to the power -31, so 0x40000000 becomes 0.5.
    for (int i = 0; i < 4; ++i)
        quat[i] = double(ReadDgnInt32(c)) * 4.656612875245797e-10;
}

// Same scale as ReadDgnQuat, but the integers are plain little-endian.
void ReadNativeQuat(RawCursor *c, double quat[4]) {
    for (int i = 0; i < 4; ++i)
        quat[i] = double(qint32(ReadLE32(c))) * 4.656612875245797e-10;
}

void ReadDgnQuat(RawCursor *c, QROT *quat) {
    double q[4];
    ReadDgnQuat(c, q);
    *quat = QROT{q[0], q[1], q[2], q[3]};
}

void ReadNativeQuat(RawCursor *c, QROT *quat) {
    double q[4];
    ReadNativeQuat(c, q);
    *quat = QROT{q[0], q[1], q[2], q[3]};
}

namespace {
// Records from the one after the complex header up to the length's end.
int CountCovered(const RawCursor &after, qint64 length, const quint8 *recordStart, const quint8 *loadEnd) {
    if (!loadEnd || !recordStart || recordStart + 4 > loadEnd || after.overrun)
        return 0;
    const qint64 available = loadEnd - recordStart;
    // The word at offset 2 counts the 16-bit words after the 4-byte record header.
    const qint64 next = 4 + 2 * qint64(Le16(recordStart + 2));
    const qint64 cursor = after.pos - recordStart;
    // The length counts words from behind its own field, so the words left in the header record
    // are taken off. With next 44, cursor 38 and length 23, 3 words are left and end is 44 + 2 *
    // 20 = 84.
    const qint64 end = next + 2 * (length - (next - cursor) / 2);
    // Components that reach past the loaded data are not counted even in part.
    if (end > available)
        return 0;
    // Only the records the reader makes count: not a deleted one, nor the one after a raster reference.
    int count = 0;
    qint64 at = next;
    bool skipNext = false;
    while (at < end) {
        if (at + 4 > available)
            break;
        const quint8 typeByte = recordStart[at + 1];
        if (!skipNext && !(typeByte & 0x80))
            ++count;
        // The skip lasts for one record, deleted or not, and a deleted raster reference starts
        // none.
        skipNext = !skipNext && !(typeByte & 0x80) && (typeByte & 0x7F) == 90;
        at += 4 + 2 * qint64(Le16(recordStart + at + 2));
    }
    return count;
}
} // namespace

int CountDgnComponents32(RawCursor *c, const quint8 *recordStart, const quint8 *loadEnd) {
    const quint8 *field = c->pos;
    quint32 length = quint32(ReadDgnInt32(c));
    if (c->overrun)
        return 0;
    // With a nonzero top byte the same four bytes are read again as plain little-endian: 00 01 00
    // 00 first gives 0x01000000, then 256.
    if (length & 0xFF000000u)
        length = quint32(field[0]) | (quint32(field[1]) << 8) | (quint32(field[2]) << 16) |
                 (quint32(field[3]) << 24);
    return CountCovered(*c, qint64(qint32(length)), recordStart, loadEnd);
}

int CountDgnComponents16(RawCursor *c, const quint8 *recordStart, const quint8 *loadEnd) {
    const quint16 length = ReadDgnWord(c);
    if (c->overrun)
        return 0;
    return CountCovered(*c, length, recordStart, loadEnd);
}

int CountDgnComponents32(RawCursor *c, const quint8 *recordStart) {
    return CountDgnComponents32(c, recordStart, g_v7LoadEnd);
}

int CountDgnComponents16(RawCursor *c, const quint8 *recordStart) {
    return CountDgnComponents16(c, recordStart, g_v7LoadEnd);
}

// Stores the pointer without owning the data; it must be set before the counters without an end
// argument are used.
void SetV7LoadEnd(const quint8 *end) {
    g_v7LoadEnd = end;
}
const quint8 *GetV7LoadEnd() {
    return g_v7LoadEnd;
}

// IArray

IArray *IArray::Make(unsigned itemSize, unsigned growCount, unsigned alignment) {
    auto *a = new IArray;
    a->m_itemSize = itemSize;
    a->m_grow = growCount ? growCount : 256;
    a->m_align = alignment ? alignment : 1;
    // Rounds the item size up to the alignment: size 10 with alignment 4 gives 4 * (13 / 4) = 12.
    const quint64 stride = quint64(a->m_align) * ((quint64(a->m_align) + itemSize - 1) / a->m_align);
    if (stride > std::numeric_limits<unsigned>::max()) {
        delete a;
        return nullptr;
    }
    a->m_stride = unsigned(stride);
    if (!a->Resize(a->m_grow)) {
        delete a;
        return nullptr;
    }
    return a;
}

IArray::~IArray() {
    std::free(m_data);
}

bool IArray::Resize(unsigned capacity) {
    const quint64 bytes = quint64(capacity) * m_stride;
    // Limits the block to what a signed 32-bit size can hold; a refusal keeps the old block and
    // capacity.
    if (bytes > quint64(std::numeric_limits<qint32>::max()))
        return false;
    void *p = std::realloc(m_data, bytes ? std::size_t(bytes) : 1);
    if (!p)
        return false;
    m_data = static_cast<quint8 *>(p);
    m_capacity = capacity;
    return true;
}

IArray *IArray::Clone() const {
    IArray *copy = Make(m_itemSize, m_grow, m_align);
    if (!copy)
        return nullptr;
    if (!copy->Reserve(m_count)) {
        delete copy;
        return nullptr;
    }
    if (m_count)
        std::memcpy(copy->m_data, m_data, std::size_t(m_count) * m_stride);
    copy->m_count = m_count;
    return copy;
}

bool IArray::Reserve(unsigned n) {
    if (n <= m_capacity)
        return true;
    // Gives more than n even at an exact multiple: with grow 256, 256 becomes 512. The 64-bit
    // arithmetic lets the test below see an overflow.
    const quint64 capacity = quint64(m_grow) * ((quint64(n) + m_grow) / m_grow);
    if (capacity > std::numeric_limits<unsigned>::max())
        return false;
    return Resize(unsigned(capacity));
}

bool IArray::ReserveMore(unsigned n) {
    if (quint64(m_count) + n > std::numeric_limits<unsigned>::max())
        return false;
    return Reserve(m_count + n);
}

// Raises the count without initialising the new items.
bool IArray::Grow(unsigned n) {
    if (!ReserveMore(n))
        return false;
    m_count += n;
    return true;
}

void *IArray::GetAt(unsigned index) const {
    return index < m_count ? m_data + std::size_t(index) * m_stride : nullptr;
}

void IArray::Compact() {
    // A failed shrink leaves the old block in use, so the result does not matter.
    Resize(m_count ? m_count : 1);
}

void *IArray::Append(const void *source, unsigned n) {
    if (!ReserveMore(n))
        return nullptr;
    quint8 *at = m_data + std::size_t(m_count) * m_stride;
    // Without a source only room is reserved and the count stays; the caller fills the items and
    // then calls Grow.
    if (!source)
        return at;
    // n == 0 copies nothing: there may be no room for an item at the end.
    if (n)
        std::memcpy(at, source, n == 1 ? m_itemSize : std::size_t(n) * m_stride);
    m_count += n;
    return at;
}

// Unlike Append, a null source still raises the count, and the caller must fill the gap at the
// returned address.
void *IArray::Insert(const void *source, unsigned n, unsigned index) {
    if (index > m_count || !ReserveMore(n))
        return nullptr;
    quint8 *at = m_data + std::size_t(index) * m_stride;
    std::memmove(at + std::size_t(n) * m_stride, at, std::size_t(m_count - index) * m_stride);
    if (source && n)
        std::memcpy(at, source, n == 1 ? m_itemSize : std::size_t(n) * m_stride);
    m_count += n;
    return at;
}

bool IArray::Remove(unsigned n, unsigned first) {
    // The 64-bit sum keeps a huge n from wrapping past the test.
    if (quint64(first) + n > m_count)
        return false;
    quint8 *at = m_data + std::size_t(first) * m_stride;
    std::memmove(at, at + std::size_t(n) * m_stride, std::size_t(m_count - first - n) * m_stride);
    m_count -= n;
    return true;
}

} // namespace dgn
