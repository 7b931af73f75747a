// The stored form of a font in print layouts: the members of the platform's logical-font record, 60 bytes
// with the face name in Windows-1252, zero-filled.
#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>

#include <array>

struct LogFontRecord {
    qint32 lfHeight = 0; // negative: character height in screen pixels (96 per inch)
    qint32 lfWidth = 0;
    qint32 lfEscapement = 0;
    qint32 lfOrientation = 0;
    qint32 lfWeight = 0;
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    quint8 lfOutPrecision = 0;
    quint8 lfClipPrecision = 0;
    quint8 lfQuality = 0;
    quint8 lfPitchAndFamily = 0;
    std::array<char, 32> lfFaceName{}; // at most 31 characters and a terminating zero

    static constexpr int MaxFaceName = 31;

    QString FaceName() const;
    // Longer names are cut to 31 characters.
    void SetFaceName(const QString &name);

    bool operator==(const LogFontRecord &other) const = default;
};
static_assert(sizeof(LogFontRecord) == 60);

// The program's default list font: Arial, height -11, weight 400, stroke precisions, draft quality,
// variable pitch, Swiss family.
void InitDefaultLogFont(LogFontRecord &font);
LogFontRecord DefaultLogFont();

// The font a record stands for on the screen, and the record of a font.
QFont FontFromLogFont(const LogFontRecord &font);
LogFontRecord LogFontFromFont(const QFont &font);
