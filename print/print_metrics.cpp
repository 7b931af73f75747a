/*
 * Converts layout lengths and screen font heights to printer units, and keeps the last font so
 * that selecting it again makes no new one.
 */
#include "print/print_metrics.h"

#include "print/print_canvas.h"
#include "util/numbers.h"

#include <cmath>
#include <cstdlib>

int PrinterDpiX = 300;
int PrinterDpiY = 300;

float PrintScale(int dpiX) {
    return float(dpiX) * 0.0033333334f;
}

int ScaleToPrinterDpi(int n, int dpiX) {
    // 64-bit arithmetic keeps n * dpiX from overflowing before the division.
    return int(qint64(n) * dpiX / 300);
}

int FontHeightToPoints(int height) {
    // A height of -10 gives 7.5 and so 8 points.
    return int(RoundHalfUp(std::abs(height) * 0.75));
}

int PrinterFontHeight(int height, int dpiY) {
    // Rounding to whole points comes first: -15 at 600 dpi is 11 points, and 11 * 600 / 72 gives
    // -91.
    return -int(qint64(FontHeightToPoints(height)) * dpiY / 72);
}

int PrintFontCache::Select(const LogFontRecord &font) {
    if (!m_cached || !(*m_cached == font)) {
        m_canvas.SetFont(font, PrinterFontHeight(font.lfHeight, m_canvas.DpiY()));
        m_cached = font;
    }
    m_ascent = m_canvas.Ascent();
    return m_ascent;
}

static LogFontRecord JobFont(int height, int weight) {
    LogFontRecord f;
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfOutPrecision = 3;
    f.lfClipPrecision = 2;
    f.lfQuality = 1;
    f.lfPitchAndFamily = 34;
    f.SetFaceName(QStringLiteral("Arial"));
    return f;
}

LogFontRecord JobTitleFont() {
    return JobFont(-15, 700);
}
LogFontRecord JobTextFont() {
    return JobFont(-11, 400);
}
