// Bounds-checked reading of the catalogue's packed long columns (little-endian, 16-bit counts and
// lengths). Every read that would pass the end fails and leaves the position unchanged.
#pragma once

#include <QByteArray>

class TPackedReader {
public:
    explicit TPackedReader(QByteArrayView data) : data(data) {}

    bool U16(quint16 &out) {
        if (Remaining() < 2)
            return false;
        out = quint16(quint8(data[pos]) | (quint8(data[pos + 1]) << 8));
        pos += 2;
        return true;
    }
    bool Bytes(qsizetype n, QByteArray &out) {
        if (n < 0 || Remaining() < n)
            return false;
        out = data.sliced(pos, n).toByteArray();
        pos += n;
        return true;
    }
    bool Skip(qsizetype n) {
        if (n < 0 || Remaining() < n)
            return false;
        pos += n;
        return true;
    }
    qsizetype Remaining() const { return data.size() - pos; }
    qsizetype Position() const { return pos; }
    void Seek(qsizetype p) { pos = std::clamp<qsizetype>(p, 0, data.size()); }

private:
    QByteArrayView data;
    qsizetype pos = 0;
};

// The encoding word of packed values that hold UTF-16 text, which this program refuses.
constexpr quint16 PackedUnicode = 1;
