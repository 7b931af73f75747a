// What an outside program (the PDF readers, unzip) writes, for tests that read back a file the program made.
#pragma once

#include <QProcess>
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

} // namespace support
