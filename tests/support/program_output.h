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

// The box around the dark pixels of a page of a PDF file, in points (the page rendered at 72 dpi),
// drawn in `folder`; a null box when the page has no ink or cannot be rendered. `paper` gets the page's
// size in points.
inline QRect PdfInkBox(const QString &pdf, int page, const QString &folder, QSize *paper = nullptr) {
    const QString prefix = QDir(folder).filePath(QStringLiteral("ink-box"));
    QFile::remove(prefix + QStringLiteral(".png"));
    const QString n = QString::number(page);
    ProgramOutput(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), n, QStringLiteral("-l"),
                   n, QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                   prefix});
    const QImage image = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    if (paper)
        *paper = image.size();
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x] < 160)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace support
