// The byte stream of layout files: little-endian integers and single-precision reals, texts with a
// length prefix in Windows-1252. Reading is bounded; the first failure sticks and every later read fails.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

struct LogFontRecord;

// Archive error numbers and their texts.
enum ArchiveErrorNumber {
    ArchiveNoError = 0,
    ArchiveGenericError = 1,
    ArchiveReadOnly = 2,
    ArchiveEndOfFile = 3,
    ArchiveWriteOnly = 4,
    ArchiveBadFormat = 5,
    ArchiveBadClass = 6,
    ArchiveBadSchema = 7,
};
QString ArchiveErrorText(int number);

// Texts longer than this are refused as a bad format.
constexpr qsizetype MaxArchiveText = 64 * 1024;

class LayoutArchiveReader {
public:
    explicit LayoutArchiveReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ReadInt(qint32 &value);
    bool ReadReal(float &value);
    bool ReadByte(quint8 &value);
    // A text of at most maxChars characters; a longer one is a bad format.
    bool ReadText(QString &value, qsizetype maxChars = MaxArchiveText);

    int Error() const { return m_error; }
    bool Ok() const { return m_error == ArchiveNoError; }
    qsizetype Position() const { return m_pos; }

private:
    const char *Take(qsizetype n);
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    int m_error = ArchiveNoError;
};

class LayoutArchiveWriter {
public:
    void WriteInt(qint32 value);
    void WriteReal(float value);
    void WriteByte(quint8 value);
    void WriteText(const QString &value);

    const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A font record in stored order: five integers, eight bytes, the face name as a text of at most 31
// characters. The archive's direction decides: a reader fills `font`, a writer writes it.
bool SerializeLogFont(LayoutArchiveReader &archive, LogFontRecord &font);
void SerializeLogFont(LayoutArchiveWriter &archive, const LogFontRecord &font);
