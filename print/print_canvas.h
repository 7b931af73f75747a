// The surface a print job draws on, in device units of the page's drawing rectangle: a QPainter on a
// printer or PDF, or a recorder for tests with fixed font metrics.
#pragma once

#include "print/log_font.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;
    // The page's drawing rectangle (0, 0, width, height) and the resolution.
    virtual QSize PageSize() const = 0;
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;

    // Makes a font from the record with the height (device units, negative for the character height).
    virtual void SetFont(const LogFontRecord &font, int deviceHeight) = 0;
    virtual int Ascent() const = 0;
    virtual int TextWidth(const QString &text) const = 0;
    // Text with its top-left corner at (x, y).
    virtual void DrawText(int x, int y, const QString &text) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // A picture stretched onto target (black on white).
    virtual void DrawImage(const QRect &target, const QImage &image) = 0;
    // A drawing painted by `paint` into target; turned: a quarter turn anticlockwise, the drawing's top
    // along the left edge of target.
    using PaintFn = std::function<void(QPainter &painter, const QRectF &target)>;
    virtual void DrawDrawing(const QRect &target, bool turned, const PaintFn &paint) = 0;
    // Ends the page and starts the next; false when the device refuses.
    virtual bool NewPage() = 0;
};

// On a printer, a PDF writer or an image.
class PainterCanvas : public PrintCanvas {
public:
    // Draws on an open painter; dpi of the device.
    PainterCanvas(QPainter &painter, QPagedPaintDevice *pages, QSize page, int dpiX, int dpiY);

    QSize PageSize() const override { return m_page; }
    int DpiX() const override { return m_dpiX; }
    int DpiY() const override { return m_dpiY; }
    void SetFont(const LogFontRecord &font, int deviceHeight) override;
    int Ascent() const override;
    int TextWidth(const QString &text) const override;
    void DrawText(int x, int y, const QString &text) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawImage(const QRect &target, const QImage &image) override;
    void DrawDrawing(const QRect &target, bool turned, const PaintFn &paint) override;
    bool NewPage() override;

private:
    QPainter &m_painter;
    QPagedPaintDevice *m_pages;
    QSize m_page;
    int m_dpiX, m_dpiY;
};

// Remembers what was drawn, page by page. Every character is `charWidth` units wide; the ascent is
// `ascent` whatever the font.
class RecordingCanvas : public PrintCanvas {
public:
    struct Op {
        enum Kind { Font, Text, Line, Image, Drawing, Page } kind;
        QRect rect; // text: (x, y) top-left; line: from topLeft to (right, bottom) as given
        QString text;
        int fontHeight = 0; // Font: the device height
        bool turned = false;
        QImage image;
    };

    RecordingCanvas(QSize page, int dpiX, int dpiY, int charWidth = 10, int ascent = 20);

    QSize PageSize() const override { return m_page; }
    int DpiX() const override { return m_dpiX; }
    int DpiY() const override { return m_dpiY; }
    void SetFont(const LogFontRecord &font, int deviceHeight) override;
    int Ascent() const override { return m_ascent; }
    int TextWidth(const QString &text) const override { return int(text.size()) * m_charWidth; }
    void DrawText(int x, int y, const QString &text) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawImage(const QRect &target, const QImage &image) override;
    void DrawDrawing(const QRect &target, bool turned, const PaintFn &paint) override;
    bool NewPage() override;

    int pageCount() const { return m_pages; }
    // Everything drawn on page p (from 1).
    std::vector<Op> page(int p) const;
    // Texts drawn on page p, in order.
    QStringList texts(int p) const;
    // The first text op on any page that equals `text`; null when none.
    const Op *find(const QString &text) const;
    int fontsMade() const { return m_fonts; }
    bool refuseNewPage = false;
    std::vector<Op> ops;

private:
    QSize m_page;
    int m_dpiX, m_dpiY, m_charWidth, m_ascent;
    int m_pages = 1;
    int m_fonts = 0;
};
