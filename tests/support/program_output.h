// What an outside program (the PDF readers, unzip) writes, for tests that read back a file the program made.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace support {

// The standard output of a program run to its end (30 seconds at most).
inline QString ProgramOutput(const QString &program, const QStringList &args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pages of a PDF file as pdfinfo counts them; 0 when it cannot be read.
inline int PdfPageCount(const QString &pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(ProgramOutput(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// How a PDF page is rendered: in shades of gray (QImage::Format_Grayscale8) or in its colours.
enum class PdfShades { Gray, Colour };

// Page `page` (from 1) of a PDF file as pdftoppm renders it at `dpi`, drawn in `folder`; a null image when
// it cannot be rendered.
inline QImage PdfPageImage(const QString &pdf, int page, int dpi, const QString &folder,
                           PdfShades shades = PdfShades::Gray) {
    const QString prefix = QDir(folder).filePath(QStringLiteral("pdf-page"));
    // A page that does not render must not be read from an earlier call's file.
    QFile::remove(prefix + QStringLiteral(".png"));
    const QString n = QString::number(page);
    QStringList args = {
        QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), n, QStringLiteral("-l"), n};
    if (shades == PdfShades::Gray)
        args << QStringLiteral("-gray");
    args << QStringLiteral("-png") << QStringLiteral("-singlefile") << pdf << prefix;
    ProgramOutput(QStringLiteral("pdftoppm"), args);
    const QImage image(prefix + QStringLiteral(".png"));
    return shades == PdfShades::Gray && !image.isNull() ? image.convertToFormat(QImage::Format_Grayscale8)
                                                        : image;
}

// A pixel of a gray page that is ink rather than paper or a light shade.
inline bool IsInk(uchar gray) {
    return gray < 160;
}

// The ink pixels of rows `top` to `bottom` (not included) of a gray image.
inline int InkPixels(const QImage &gray, int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            ink += IsInk(line[x]);
    }
    return ink;
}

// The box around the ink of a page of a PDF file, in points (the page rendered at 72 dpi), drawn in
// `folder`; a null box when the page has no ink or cannot be rendered. `paper` gets the page's size in
// points.
inline QRect PdfInkBox(const QString &pdf, int page, const QString &folder, QSize *paper = nullptr) {
    const QImage image = PdfPageImage(pdf, page, 72, folder);
    if (paper)
        *paper = image.size();
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (IsInk(line[x]))
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace support
