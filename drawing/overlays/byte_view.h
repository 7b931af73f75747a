// Little-endian reads of stored overlay values, each checked against the bytes present.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>

class ByteView {
public:
    explicit ByteView(const QByteArray &bytes) : m_data(bytes.constData()), m_size(bytes.size()) {}
    ByteView(const char *data, qsizetype size) : m_data(data), m_size(size) {}

    qsizetype Size() const { return m_size; }
    bool Has(qsizetype offset, qsizetype count) const {
        return offset >= 0 && count >= 0 && offset <= m_size && count <= m_size - offset;
    }
    uint8_t U8(qsizetype at) const { return uint8_t(m_data[at]); }
    uint16_t U16(qsizetype at) const { return uint16_t(U8(at) | (U8(at + 1) << 8)); }
    int16_t I16(qsizetype at) const { return int16_t(U16(at)); }
    uint32_t U32(qsizetype at) const { return uint32_t(U16(at)) | (uint32_t(U16(at + 2)) << 16); }
    int32_t I32(qsizetype at) const { return int32_t(U32(at)); }
    double F64(qsizetype at) const {
        double d;
        std::memcpy(&d, m_data + at, sizeof d);
        return d;
    }
    // A NUL-terminated text inside a field of `width` bytes; without a NUL the whole field.
    QByteArray Text(qsizetype at, qsizetype width) const {
        const char *p = m_data + at;
        const void *nul = std::memchr(p, 0, size_t(width));
        return QByteArray(p, nul ? static_cast<const char *>(nul) - p : width);
    }
    bool HasNul(qsizetype at, qsizetype width) const { return std::memchr(m_data + at, 0, size_t(width)) != nullptr; }

private:
    const char *m_data;
    qsizetype m_size;
};

inline void PutU16(QByteArray &out, uint32_t v) {
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}
inline void PutU32(QByteArray &out, uint32_t v) {
    PutU16(out, v & 0xffff);
    PutU16(out, v >> 16);
}
inline void PutF64(QByteArray &out, double d) {
    char b[8];
    std::memcpy(b, &d, 8);
    out.append(b, 8);
}
// A text in a field of `width` bytes, NUL-padded (cut to width - 1).
inline void PutText(QByteArray &out, const QByteArray &text, int width) {
    QByteArray t = text.left(width - 1);
    t.append(QByteArray(width - t.size(), '\0'));
    out.append(t);
}
