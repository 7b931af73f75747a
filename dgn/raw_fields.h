// Bounded cursors over raw element bytes, the version 7 field readers and IArray.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace dgn {

struct QROT;

// Reading cursor over a record. A read past `end` yields 0, sets `overrun` and leaves
// the cursor at `end`, so a truncated record never reads outside its bytes.
struct RawCursor {
    const quint8 *pos = nullptr;
    const quint8 *end = nullptr;
    bool overrun = false;

    RawCursor() = default;
    RawCursor(const quint8 *begin, const quint8 *stop) : pos(begin), end(stop) {}
    RawCursor(const quint8 *begin, std::size_t size) : pos(begin), end(begin + size) {}

    std::size_t Remaining() const { return pos && end > pos ? std::size_t(end - pos) : 0; }
    // The n bytes at the cursor and the cursor moved past them; null when fewer remain.
    const quint8 *Take(std::size_t n) {
        if (n > Remaining()) {
            overrun = true;
            pos = end;
            return nullptr;
        }
        const quint8 *p = pos;
        pos += n;
        return p;
    }
    bool Skip(std::size_t n) { return n == 0 || Take(n) != nullptr; }
};

// Writing cursor over a caller's buffer; writes past `end` are dropped and set `overrun`.
struct RawWriter {
    quint8 *pos = nullptr;
    quint8 *end = nullptr;
    bool overrun = false;

    RawWriter() = default;
    RawWriter(quint8 *begin, quint8 *stop) : pos(begin), end(stop) {}
    RawWriter(quint8 *begin, std::size_t size) : pos(begin), end(begin + size) {}

    std::size_t Remaining() const { return pos && end > pos ? std::size_t(end - pos) : 0; }
    bool Put(const void *bytes, std::size_t n) {
        if (n > Remaining()) {
            overrun = true;
            return false;
        }
        if (n)
            std::memcpy(pos, bytes, n);
        pos += n;
        return true;
    }
    bool PutZeros(std::size_t n);
    bool PutLE16(quint16 v) {
        const quint8 b[2] = {quint8(v), quint8(v >> 8)};
        return Put(b, 2);
    }
    bool PutLE32(quint32 v) {
        const quint8 b[4] = {quint8(v), quint8(v >> 8), quint8(v >> 16), quint8(v >> 24)};
        return Put(b, 4);
    }
    bool PutLE64(quint64 v) { return PutLE32(quint32(v)) && PutLE32(quint32(v >> 32)); }
    bool PutDouble(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        return PutLE64(bits);
    }
};

// Version 8 fields: little-endian integers and IEEE doubles; 0 past the record's end.
inline quint16 ReadLE16(RawCursor *c) {
    const quint8 *p = c->Take(2);
    return p ? quint16(p[0] | (p[1] << 8)) : 0;
}
inline quint32 ReadLE32(RawCursor *c) {
    const quint8 *p = c->Take(4);
    return p ? quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24) : 0;
}
inline quint64 ReadLE64(RawCursor *c) {
    const quint64 lo = ReadLE32(c);
    const quint64 hi = ReadLE32(c);
    return lo | (hi << 32);
}
inline double ReadLEDouble(RawCursor *c) {
    const quint64 bits = ReadLE64(c);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Version 7 fields.
quint16 ReadDgnWord(RawCursor *c);
qint32 ReadDgnInt32(RawCursor *c);  // high 16-bit word first
double ReadDgnAngle(RawCursor *c);  // sign-magnitude 1/360000 degree -> radians
double ReadDgnDouble(RawCursor *c); // VAX D-float -> IEEE double
// Quaternion as four doubles in QROT order (w, x, y, z); 2147483647 stands for 1.0.
void ReadDgnQuat(RawCursor *c, double quat[4]);
void ReadNativeQuat(RawCursor *c, double quat[4]);
void ReadDgnQuat(RawCursor *c, QROT *quat);
void ReadNativeQuat(RawCursor *c, QROT *quat);

// Number of records covered by a complex header's component length, read at the cursor.
// `loadEnd` is the end of the loaded file's bytes; 0 when the length reaches past it.
int CountDgnComponents32(RawCursor *c, const quint8 *recordStart, const quint8 *loadEnd);
int CountDgnComponents16(RawCursor *c, const quint8 *recordStart, const quint8 *loadEnd);
// The same against the end of the version 7 file being loaded (SetV7LoadEnd).
int CountDgnComponents32(RawCursor *c, const quint8 *recordStart);
int CountDgnComponents16(RawCursor *c, const quint8 *recordStart);
// Kept by the version 7 reader for the length of one load; null outside a load.
void SetV7LoadEnd(const quint8 *end);
const quint8 *GetV7LoadEnd();

// Growable array of fixed-size items, each `stride` bytes apart.
class IArray {
public:
    static IArray *Make(unsigned itemSize, unsigned growCount, unsigned alignment);
    ~IArray();
    IArray(const IArray &) = delete;
    IArray &operator=(const IArray &) = delete;

    IArray *Clone() const;
    void Clear() { m_count = 0; }
    unsigned GetCount() const { return m_count; }
    bool Grow(unsigned n);
    void *GetData() const { return m_data; }
    void *GetAt(unsigned index) const;
    void Compact();
    void *Append(const void *source, unsigned n);
    void *Insert(const void *source, unsigned n, unsigned index);
    bool Remove(unsigned n, unsigned first);

    bool Reserve(unsigned n);
    bool ReserveMore(unsigned n);
    unsigned GetCapacity() const { return m_capacity; }
    unsigned GetItemSize() const { return m_itemSize; }
    unsigned GetGrowStep() const { return m_grow; }
    unsigned GetStride() const { return m_stride; }

private:
    IArray() = default;
    bool Resize(unsigned capacity);

    quint8 *m_data = nullptr;
    unsigned m_capacity = 0;
    unsigned m_count = 0;
    unsigned m_itemSize = 0;
    unsigned m_grow = 0;
    unsigned m_align = 1;
    unsigned m_stride = 0;
};

} // namespace dgn
