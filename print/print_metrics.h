// Printer units: lengths given in 1/300 inch scaled to the printer, screen font heights turned into
// points and then into printer units, and the font cache of a job.
#pragma once

#include "print/log_font.h"

#include <optional>

class PrintCanvas;

// The resolution of the running print job.
extern int PrinterDpiX;
extern int PrinterDpiY;

// Layout lengths are multiplied by this: dpi times the single-precision 1/300.
float PrintScale(int dpiX);
// n * dpi / 300, truncated toward zero.
int ScaleToPrinterDpi(int n, int dpiX);
inline int ScaleToPrinterDpi(int n) {
    return ScaleToPrinterDpi(n, PrinterDpiX);
}
// Screen pixels at 96 per inch to points, halves rounded up: -15 gives 11, -11 gives 8.
int FontHeightToPoints(int height);
// The printer height of a font record: -(points * dpiY / 72).
int PrinterFontHeight(int height, int dpiY);

// Selects fonts into a canvas, making a new one only when the record differs from the last.
class PrintFontCache {
public:
    explicit PrintFontCache(PrintCanvas &canvas) : m_canvas(canvas) {}
    // Selects the font; returns the ascent.
    int Select(const LogFontRecord &font);
    void Forget() { m_cached.reset(); }
    int Ascent() const { return m_ascent; }

private:
    PrintCanvas &m_canvas;
    std::optional<LogFontRecord> m_cached;
    int m_ascent = 0;
};

// The job's fonts: title (height -15, weight 700) and text (height -11, weight 400), Arial.
LogFontRecord JobTitleFont();
LogFontRecord JobTextFont();
