// Fonts described as the profile and "PELMORA.INI" store them, and the parts-list row styles of
// "PELMORA.INI" [PARTSLISTFONTS].
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>

#include <array>

// A font description in the stored form: the members of a Windows LOGFONT.
struct LogFont {
    int Height = -11; // negative: character height in pixels
    int Width = 0;
    int Escapement = 0;
    int Orientation = 0;
    int Weight = 400;
    quint8 Italic = 0;
    quint8 Underline = 0;
    quint8 StrikeOut = 0;
    quint8 CharSet = 0;
    quint8 OutPrecision = 3;
    quint8 ClipPrecision = 2;
    quint8 Quality = 1;
    quint8 PitchAndFamily = 34;
    QString FaceName = QStringLiteral("Arial"); // at most 31 characters
    bool operator==(const LogFont &) const = default;
};

// The ranges a stored font's numbers are read within; a number outside reads as the default, so that a
// damaged value cannot ask for a font of millions of pixels.
constexpr int MaxFontPixels = 1000; // height and width, either sign
constexpr int MaxFontAngle = 3600;  // escapement and orientation, tenths of a degree, either sign
constexpr int MaxFontWeight = 1000;

// The font a description stands for.
QFont CreateFontIndirect(const LogFont &logFont);

// A stored COLORREF (0x00BBGGRR) as a colour.
QColor ColorFromColorRef(int colorRef);

// Set when the screen asks for larger default fonts (height -14 instead of -11).
extern bool LargeFonts;

constexpr int PartsListStyleCount = 6;

// The six row styles of the parts list from [PARTSLISTFONTS] of "PELMORA.INI" in ProgramFolder;
// missing keys take their defaults. The colours are COLORREF values.
void LoadPartsListFonts(std::array<LogFont, PartsListStyleCount> &logFonts,
                        std::array<QFont, PartsListStyleCount> &fonts,
                        std::array<int, PartsListStyleCount> &colours);
