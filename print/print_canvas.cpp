/*
 * Implements the print surface twice: once by passing calls to a QPainter, once by appending them
 * to a list that tests can read. In both, text is placed by its top-left corner. The painter
 * version draws and measures with the font last set, so SetFont has to come before either. The
 * recorder keeps all pages in one list, with a Page entry as the boundary between two of them.
 */
#include "print/print_canvas.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

PainterCanvas::PainterCanvas(QPainter &painter, QPagedPaintDevice *pages, QSize page, int dpiX, int dpiY)
    : m_painter(painter), m_pages(pages), m_page(page), m_dpiX(dpiX), m_dpiY(dpiY) {
    m_painter.setPen(QPen(Qt::black, 1));
}

void PainterCanvas::SetFont(const LogFontRecord &font, int deviceHeight) {
    QFont f = FontFromLogFont(font);
    // The sign of the height is dropped and the size kept at 1 or more, since Qt does not accept a
    // pixel size of 0 or less: -42 gives 42, and 0 gives 1.
    f.setPixelSize(qMax(1, qAbs(deviceHeight)));
    m_painter.setFont(f);
}

int PainterCanvas::Ascent() const {
    // The painter's device is passed so that the metrics match its resolution and not the
    // screen's.
    return QFontMetrics(m_painter.font(), m_painter.device()).ascent();
}

int PainterCanvas::TextWidth(const QString &text) const {
    return QFontMetrics(m_painter.font(), m_painter.device()).horizontalAdvance(text);
}

void PainterCanvas::DrawText(int x, int y, const QString &text) {
    // QPainter places text by its base line, so the ascent is added to the top edge.
    m_painter.drawText(QPoint(x, y + Ascent()), text);
}

void PainterCanvas::DrawLine(int x1, int y1, int x2, int y2) {
    m_painter.drawLine(x1, y1, x2, y2);
}

void PainterCanvas::DrawImage(const QRect &target, const QImage &image) {
    m_painter.drawImage(target, image);
}

void PainterCanvas::DrawDrawing(const QRect &target, bool turned, const PaintFn &paint) {
    // Saving and restoring confines the clip, the turn and whatever paint changes to this one
    // drawing.
    m_painter.save();
    m_painter.setClipRect(target);
    if (!turned) {
        paint(m_painter, QRectF(target));
    } else {
        // Paint upright into a rectangle of exchanged sides, then turn it onto target.
        m_painter.translate(target.left(), target.bottom() + 1);
        // For a target of 200 by 300 at the origin, paint gets a rectangle 300 wide and 200 high.
        // Its top-left corner lands at the bottom left of the target and its top-right corner at
        // the top left.
        m_painter.rotate(-90);
        paint(m_painter, QRectF(0, 0, target.height(), target.width()));
    }
    m_painter.restore();
}

bool PainterCanvas::NewPage() {
    // Without a paged device no page can be added, and the result is false.
    return m_pages && m_pages->newPage();
}

RecordingCanvas::RecordingCanvas(QSize page, int dpiX, int dpiY, int charWidth, int ascent)
    : m_page(page), m_dpiX(dpiX), m_dpiY(dpiY), m_charWidth(charWidth), m_ascent(ascent) {}

void RecordingCanvas::SetFont(const LogFontRecord &font, int deviceHeight) {
    ++m_fonts;
    ops.push_back({Op::Font, {}, font.FaceName(), deviceHeight, false, {}});
}

void RecordingCanvas::DrawText(int x, int y, const QString &text) {
    ops.push_back({Op::Text, QRect(x, y, TextWidth(text), m_ascent), text, 0, false, {}});
}

void RecordingCanvas::DrawLine(int x1, int y1, int x2, int y2) {
    ops.push_back({Op::Line, QRect(QPoint(x1, y1), QPoint(x2, y2)), {}, 0, false, {}});
}

void RecordingCanvas::DrawImage(const QRect &target, const QImage &image) {
    ops.push_back({Op::Image, target, {}, 0, false, image});
}

// The paint function is not called; only the target and the turn are recorded.
void RecordingCanvas::DrawDrawing(const QRect &target, bool turned, const PaintFn &) {
    ops.push_back({Op::Drawing, target, {}, 0, turned, {}});
}

bool RecordingCanvas::NewPage() {
    if (refuseNewPage)
        return false;
    ++m_pages;
    ops.push_back({Op::Page, {}, {}, 0, false, {}});
    return true;
}

// Counts Page entries to find the page and leaves them out of the result. A number past the last
// page gives an empty list.
std::vector<RecordingCanvas::Op> RecordingCanvas::page(int p) const {
    std::vector<Op> out;
    int current = 1;
    for (const Op &op : ops) {
        if (op.kind == Op::Page)
            ++current;
        else if (current == p)
            out.push_back(op);
    }
    return out;
}

QStringList RecordingCanvas::texts(int p) const {
    QStringList out;
    for (const Op &op : page(p))
        if (op.kind == Op::Text)
            out << op.text;
    return out;
}

// The pointer leads into ops, so further drawing may invalidate it.
const RecordingCanvas::Op *RecordingCanvas::find(const QString &text) const {
    for (const Op &op : ops)
        if (op.kind == Op::Text && op.text == text)
            return &op;
    return nullptr;
}
