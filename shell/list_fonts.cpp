/*
 * Turns stored font descriptions into Qt fonts and colours. LoadPartsListFonts reads fifteen
 * lettered keys for each row style, brings the numbers into range, and passes the finished
 * description to CreateFontIndirect, so the stored form and the Qt font agree.
 */
#include "shell/list_fonts.h"

#include "platform/app_globals.h"
#include "platform/ini_file.h"

#include <algorithm>
#include <cstdlib>

// Read at each LoadPartsListFonts call, so it has to be set before the first one.
bool LargeFonts = false;

namespace {

constexpr int MaxFaceName = 31;

// A decimal number taken modulo 2^32 as a signed 32-bit value, so that the unsigned form of a negative
// value reads back as that value; a text without digits reads as 0.
qint32 ParseWrapped(const QString &text) {
    const QString t = text.trimmed();
    qsizetype n = 0;
    bool negative = false;
    if (n < t.size() && (t[n] == u'-' || t[n] == u'+'))
        negative = t[n++] == u'-';
    quint32 value = 0;
    // isDigit() also accepts digits of other scripts, hence the limit to ASCII. Overflow wraps:
    // 4294967285 comes out as -11, and so does "-11".
    for (; n < t.size() && t[n].isDigit() && t[n].unicode() < 128; ++n)
        value = value * 10u + quint32(t[n].unicode() - u'0');
    if (negative)
        value = 0u - value;
    return qint32(value);
}

} // namespace

QFont CreateFontIndirect(const LogFont &lf) {
    QFont font(lf.FaceName);
    // Either sign is read as a pixel size, and 0 leaves Qt's default size. Width, angles,
    // character set and the quality members have no effect on the result.
    const int height = std::abs(lf.Height);
    if (height > 0)
        font.setPixelSize(height);
    if (lf.Weight > 0)
        font.setWeight(QFont::Weight(std::clamp(lf.Weight, 1, 1000)));
    font.setItalic(lf.Italic != 0);
    font.setUnderline(lf.Underline != 0);
    font.setStrikeOut(lf.StrikeOut != 0);
    return font;
}

QColor ColorFromColorRef(int colorRef) {
    // Unsigned before the shifts, so a negative value brings no sign bits in; the top byte is
    // ignored.
    const quint32 c = quint32(colorRef);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void LoadPartsListFonts(std::array<LogFont, PartsListStyleCount> &logFonts,
                        std::array<QFont, PartsListStyleCount> &fonts,
                        std::array<int, PartsListStyleCount> &colours) {
    const QString ini = ProgramFilePath(IniFileName);
    const QString section = QStringLiteral("PARTSLISTFONTS");
    for (int style = 0; style < PartsListStyleCount; ++style) {
        // Keys count styles from 1: style 0 reads FONT1A to FONT1O.
        const auto value = [&](char letter, const char *def) {
            const QString key = QStringLiteral("FONT%1%2").arg(style + 1).arg(QLatin1Char(letter));
            return IniGetString(ini, section, key, QString::fromLatin1(def), 255);
        };
        const auto number = [&](char letter, const char *def) { return ParseWrapped(value(letter, def)); };
        // Keeps the low eight bits, so 257 reads as 1.
        const auto byte = [&](char letter, const char *def) { return quint8(number(letter, def) & 0xFF); };
        // A number out of range is replaced by the default, not moved to the nearest limit: a
        // height of 5000 becomes -11, or -14 with large fonts.
        const auto within = [&](char letter, const char *def, int limit, int lo) {
            const qint32 n = number(letter, def);
            return n >= lo && n <= limit ? n : ParseWrapped(QLatin1String(def));
        };

        LogFont &lf = logFonts[style];
        colours[style] = number('A', "0");
        lf.Height = within('B', LargeFonts ? "-14" : "-11", MaxFontPixels, -MaxFontPixels);
        lf.Width = within('C', "0", MaxFontPixels, -MaxFontPixels);
        lf.Escapement = within('D', "0", MaxFontAngle, -MaxFontAngle);
        lf.Orientation = within('E', "0", MaxFontAngle, -MaxFontAngle);
        lf.Weight = within('F', "400", MaxFontWeight, 0);
        lf.Italic = byte('G', "0");
        lf.Underline = byte('H', "0");
        lf.StrikeOut = byte('I', "0");
        lf.CharSet = byte('J', "0");
        lf.OutPrecision = byte('K', "3");
        lf.ClipPrecision = byte('L', "2");
        lf.Quality = byte('M', "1");
        lf.PitchAndFamily = byte('N', "34");
        lf.FaceName = value('O', "Arial").left(MaxFaceName);
        fonts[style] = CreateFontIndirect(lf);
    }
}
