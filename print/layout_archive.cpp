/*
 * Turns stored bytes into integers, reals, texts and font records, and back. The reads fetch their
 * bytes through Take, which alone advances the position and notices the end of the data. Since
 * Take yields null once an error is set, a caller can run several reads in a row and check Ok once
 * at the end, as the reading SerializeLogFont does. The writer appends to its byte array, and its
 * order of fields and its length prefixes must stay in step with the reader's.
 */
#include "print/layout_archive.h"

#include "platform/codepage.h"
#include "print/log_font.h"

#include <QtEndian>

#include <cstring>

QString ArchiveErrorText(int number) {
    static const char *const texts[] = {
        "No error occurred.",
        "Unspecified error.",
        "Tried to write into an archive opened for loading.",
        "Reached end of file while reading an object.",
        "Tried to read from an archive opened for storing.",
        "Invalid file format.",
        "Tried to read an object into an object of the wrong type.",
        "Tried to read an object with a different version of the class.",
    };
    // The texts stand in the order of ArchiveErrorNumber, so a new number needs a new text and a
    // new upper limit here.
    if (number < 0 || number > 7)
        return QStringLiteral("Unexpected error number.");
    return QString::fromLatin1(texts[number]);
}

// Returns a pointer into the caller's bytes, not a copy, so they must outlive the reader.
const char *LayoutArchiveReader::Take(qsizetype n) {
    if (m_error != ArchiveNoError)
        return nullptr;
    // Comparing n with what is left avoids an overflowing sum: at position 8 of 10 bytes, n = 4
    // fails because 4 > 2.
    if (n < 0 || n > m_bytes.size() - m_pos) {
        m_error = ArchiveEndOfFile;
        m_pos = m_bytes.size();
        return nullptr;
    }
    const char *p = m_bytes.data() + m_pos;
    m_pos += n;
    return p;
}

// On failure the value keeps what the caller put there; the other reads behave alike.
bool LayoutArchiveReader::ReadInt(qint32 &value) {
    const char *p = Take(4);
    if (p)
        value = qFromLittleEndian<qint32>(p);
    return p != nullptr;
}

bool LayoutArchiveReader::ReadReal(float &value) {
    const char *p = Take(4);
    if (p) {
        const quint32 bits = qFromLittleEndian<quint32>(p);
        std::memcpy(&value, &bits, sizeof value);
    }
    return p != nullptr;
}

bool LayoutArchiveReader::ReadByte(quint8 &value) {
    const char *p = Take(1);
    if (p)
        value = quint8(*p);
    return p != nullptr;
}

bool LayoutArchiveReader::ReadText(QString &value, qsizetype maxChars) {
    quint8 shortLength = 0;
    if (!ReadByte(shortLength))
        return false;
    qint64 length = shortLength;
    // A length byte of 255 announces 16 more bits, and 0xFFFF there announces 32: the length 300
    // is stored as FF 2C 01.
    if (shortLength == 0xFF) {
        const char *p = Take(2);
        if (!p)
            return false;
        length = qFromLittleEndian<quint16>(p);
        if (length == 0xFFFF) {
            const char *q = Take(4);
            if (!q)
                return false;
            length = qFromLittleEndian<quint32>(q);
        }
    }
    // Testing before Take makes an oversized length a format error, even where the bytes would run
    // out too.
    if (length > maxChars || length > MaxArchiveText) {
        m_error = ArchiveBadFormat;
        return false;
    }
    const char *p = Take(qsizetype(length));
    if (!p)
        return false;
    value = FromAnsi(QByteArrayView(p, qsizetype(length)));
    return true;
}

bool SerializeLogFont(LayoutArchiveReader &in, LogFontRecord &font) {
    in.ReadInt(font.lfHeight);
    in.ReadInt(font.lfWidth);
    in.ReadInt(font.lfEscapement);
    in.ReadInt(font.lfOrientation);
    in.ReadInt(font.lfWeight);
    for (quint8 *b : {&font.lfItalic, &font.lfUnderline, &font.lfStrikeOut, &font.lfCharSet,
                      &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality, &font.lfPitchAndFamily})
        in.ReadByte(*b);
    QString face;
    if (in.ReadText(face, LogFontRecord::MaxFaceName))
        font.SetFaceName(face);
    return in.Ok();
}

void LayoutArchiveWriter::WriteInt(qint32 value) {
    char b[4];
    qToLittleEndian(value, b);
    m_bytes.append(b, 4);
}

void LayoutArchiveWriter::WriteReal(float value) {
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char b[4];
    qToLittleEndian(bits, b);
    m_bytes.append(b, 4);
}

void LayoutArchiveWriter::WriteByte(quint8 value) {
    m_bytes.append(char(value));
}

void LayoutArchiveWriter::WriteText(const QString &value) {
    const QByteArray bytes = ToAnsi(value);
    const qsizetype n = bytes.size();
    // A length of 255 already needs the longer form, since that byte value is the marker.
    if (n < 255) {
        WriteByte(quint8(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        char b[2];
        qToLittleEndian(quint16(n), b);
        m_bytes.append(b, 2);
    } else {
        WriteByte(0xFF);
        char b[6];
        qToLittleEndian(quint16(0xFFFF), b);
        qToLittleEndian(quint32(n), b + 2);
        m_bytes.append(b, 6);
    }
    m_bytes.append(bytes);
}

void SerializeLogFont(LayoutArchiveWriter &out, const LogFontRecord &font) {
    for (qint32 v : {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight})
        out.WriteInt(v);
    for (quint8 b : {font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
                     font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily})
        out.WriteByte(b);
    out.WriteText(font.FaceName());
}
