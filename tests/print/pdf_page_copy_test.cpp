// Pages of a PDF document copied into a new file: the chosen pages in order with their own text and size,
// a range outside the document or a file that is no PDF refused with a reason, and damaged documents read
// as far as they can be without harm.
#include "print/pdf_page_copy.h"
#include "tests/print/print_test_support.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks page copying from outside, by running pdfinfo and pdftotext on the files written, so both
// programs must be installed. The fixture writes a six-page document whose text names each page,
// and the tests take a range from it with Take and then store it with Write. Take counts pages
// from 0, while the tools and the chapter texts count from 1, hence the shifts by one in the
// comparisons. A tool that does not start gives an empty text here, which then fails the
// comparison.
QString Output(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The same number as first and last page limits the output to that page, and "-" sends it to
// standard output. simplified() removes the line ends and the form feed that pdftotext puts after
// a page.
QString PageText(const QString &pdf, int page) {
    const QString n = QString::number(page);
    return Output(QStringLiteral("pdftotext"),
                  {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")})
        .simplified();
}

int Pages(const QString &pdf) {
    const QString info = Output(QStringLiteral("pdfinfo"), {pdf});
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    // The 6 is the length of "Pages:". Without that label, as when pdfinfo cannot read the file,
    // the result is -1, which no expected count equals.
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

class PdfPageCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp(); // text is drawn with the application's fonts
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("manual.pdf"));
        QPdfWriter writer(source);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        for (int page = 1; page <= 6; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QPointF(200, 400), QStringLiteral("Chapter %1 of the manual").arg(page));
        }
        // Ending the painter completes the file; the tests open it by name right after this.
        ASSERT_TRUE(painter.end());
    }
    // Each test gets a directory of its own, removed with all its files when the fixture goes.
    QTemporaryDir dir;
    QString source;
};

TEST_F(PdfPageCopyTest, TheChosenPagesInOrderWithTheirText) {
    struct Case {
        int first, last;
    };
    // The whole document, a stretch from the middle, and the last page alone.
    for (const Case c : {Case{0, 5}, Case{2, 4}, Case{5, 5}}) {
        const QString out = dir.filePath(QStringLiteral("out-%1-%2.pdf").arg(c.first).arg(c.last));
        PdfPageCopy copy;
        QString why;
        ASSERT_TRUE(copy.Take(source, c.first, c.last, &why)) << why.toStdString();
        ASSERT_TRUE(copy.Write(out, &why)) << why.toStdString();
        ASSERT_EQ(Pages(out), c.last - c.first + 1) << c.first << ".." << c.last;
        // For the range 2 to 4, index 3 is page 2 of the copy and must read "Chapter 4 of the
        // manual".
        for (int page = c.first; page <= c.last; ++page)
            EXPECT_EQ(PageText(out, page - c.first + 1),
                      QStringLiteral("Chapter %1 of the manual").arg(page + 1));
        // Compares the rest of the "Page size:" line of both files, so the test need not know the
        // figures for A5.
        EXPECT_EQ(Output(QStringLiteral("pdfinfo"), {out})
                      .section(QStringLiteral("Page size:"), 1)
                      .section('\n', 0, 0),
                  Output(QStringLiteral("pdfinfo"), {source})
                      .section(QStringLiteral("Page size:"), 1)
                      .section('\n', 0, 0));
    }
}

TEST_F(PdfPageCopyTest, WhatCannotBeCopiedIsRefusedWithAReason) {
    const QString notPdf = dir.filePath(QStringLiteral("notes.pdf"));
    QFile f(notPdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("These are notes, not a document.\n");
    // Closing writes the text out before Take reads the file.
    f.close();
    struct Case {
        QString file;
        int first, last;
    };
    // With six pages the last index is 5, so 4 to 6 ends one too far. The others start before the
    // first page, run backwards, are no PDF, or do not exist.
    for (const Case &c : {Case{source, 4, 6}, Case{source, -1, 2}, Case{source, 3, 2}, Case{notPdf, 0, 0},
                          Case{dir.filePath(QStringLiteral("missing.pdf")), 0, 0}}) {
        PdfPageCopy copy;
        QString why;
        EXPECT_FALSE(copy.Take(c.file, c.first, c.last, &why)) << c.file.toStdString() << " " << c.first;
        EXPECT_FALSE(why.isEmpty()) << c.file.toStdString() << " " << c.first;
        // After a refused Take the copy holds nothing, so Write must fail as well, and the check
        // after the loop makes sure that it left no file behind.
        EXPECT_FALSE(copy.Write(dir.filePath(QStringLiteral("never.pdf")))) << "nothing taken, yet written";
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.pdf"))));
}

// Damaged documents (bytes changed, the end cut off) are repaired or refused; they never harm the program.
TEST_F(PdfPageCopyTest, DamagedDocumentsAreReadWithoutHarm) {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    quint32 seed = 12345;
    // A fixed start value gives the same damage on every run, so a failing variant can be
    // repeated. The unsigned arithmetic wraps round by definition.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int variant = 0; variant < 40; ++variant) {
        // Variants 0 to 7 keep one ninth to eight ninths of the file. The other 32 keep the full
        // length and get one to six bytes overwritten, variant 11 for example 1 + 11 % 6 = 6.
        QByteArray bytes = variant < 8 ? whole.left(whole.size() * (variant + 1) / 9) : whole;
        // The new byte comes from the higher bits, since the lowest bits of such a generator
        // repeat after a few steps.
        for (int i = 0; variant >= 8 && i < 1 + variant % 6; ++i)
            bytes[qsizetype(next() % quint32(bytes.size()))] = char(next() >> 8);
        const QString damaged = dir.filePath(QStringLiteral("damaged-%1.pdf").arg(variant));
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        PdfPageCopy copy;
        QString why;
        // Either outcome of Take is accepted, and the result of Write is not checked; only a
        // refusal without a reason fails. The main point is that the program is still running
        // after all 40 variants.
        if (copy.Take(damaged, 0, 1, &why))
            copy.Write(dir.filePath(QStringLiteral("copied-%1.pdf").arg(variant)), &why);
        else
            EXPECT_FALSE(why.isEmpty()) << variant;
    }
}

} // namespace
