/*
 * Converts between the stored font record and QFont, and supplies the default record. Sizes pass
 * as pixels at 96 per inch, and a record made from a QFont starts from the defaults, because
 * fields such as character set and precision are not taken from the font.
 */
#include "print/log_font.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

QString LogFontRecord::FaceName() const {
    const auto end = std::find(lfFaceName.begin(), lfFaceName.end(), '\0');
    return FromAnsi(QByteArrayView(lfFaceName.data(), end - lfFaceName.begin()));
}

void LogFontRecord::SetFaceName(const QString &name) {
    const QByteArray bytes = ToAnsi(name.left(MaxFaceName));
    // Clearing all 32 bytes removes the tail of a longer old name, which would make equal names
    // compare unequal, and leaves the final zero in place.
    lfFaceName.fill('\0');
    std::memcpy(lfFaceName.data(), bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), MaxFaceName)));
}

void InitDefaultLogFont(LogFontRecord &font) {
    font = LogFontRecord{};
    font.lfHeight = -11;
    font.lfWeight = 400;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 0x22;
    font.SetFaceName(QStringLiteral("Arial"));
}

LogFontRecord DefaultLogFont() {
    LogFontRecord font;
    InitDefaultLogFont(font);
    return font;
}

QFont FontFromLogFont(const LogFontRecord &lf) {
    QFont font(lf.FaceName());
    // A positive height includes the internal leading; both are taken as the pixel size here.
    const qint64 height = std::llabs(qint64(lf.lfHeight));
    // A height of 0 keeps Qt's own size, and very large ones stop at 1000.
    if (height > 0)
        font.setPixelSize(int(std::min<qint64>(height, 1000)));
    if (lf.lfWeight > 0)
        font.setWeight(QFont::Weight(std::clamp(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

LogFontRecord LogFontFromFont(const QFont &font) {
    LogFontRecord lf;
    InitDefaultLogFont(lf);
    int pixels = font.pixelSize();
    // pixelSize is -1 for a font set in points: 8.25 points give 11 pixels, stored as -11.
    if (pixels <= 0) // a point size: 96 pixels per inch
        pixels = int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    lf.lfHeight = -pixels;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.SetFaceName(font.family());
    return lf;
}
