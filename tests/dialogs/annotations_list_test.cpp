// The annotations list: stored records read with every length checked against the bytes really there
// (a mutated corpus too), "CORRUPTED" marks, the Unicode refusal, a repeated key listed once, the
// assembly picked from an indented line, and 130 lines printed on three pages.
#include "dialogs/annotations_list.h"
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Low byte first, as in the stored header: 1000 (0x03E8) becomes E8 03.
QByteArray Word(int v) {
    return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff);
}

// A record: its length (text length + 11), eight bytes the list does not read, the text and its NUL.
QByteArray Record(const QByteArray &text, int length = -1) {
    // An explicit length changes only the length word, never the bytes that follow, so a case can
    // make a record claim more or less than it holds.
    return Word(length < 0 ? int(text.size()) + 11 : length) + QByteArray(8, '\x01') + text + '\0';
}

// The count and the total follow from the records unless given, so each can be made to disagree
// with the bytes. The true total is the body plus the four header bytes.
QByteArray Value(const QList<QByteArray> &records, int count = -1, int total = -1) {
    QByteArray body;
    for (const QByteArray &r : records)
        body += r;
    return Word(count < 0 ? int(records.size()) : count) + Word(total < 0 ? int(body.size()) + 4 : total) +
           body;
}

struct RecordCase {
    const char *name;
    QByteArray value;
    QStringList lines;
    bool corrupted;
};

// Each case breaks one of the three claims a value makes: the record's length, the total or the
// count. A record that fails is still listed, with a mark and whatever text can be read, and the
// good records before it stay as they are.
TEST(AnnotationRecords, EachLengthIsChecked) {
    const QByteArray a = Record("JONES 2024/03/03 09:05\r\nCheck torque"), b = Record("Second");
    // Record("x", 500) is really 12 bytes, and its length passes the claimed total of 20.
    // Record("abc", 300) fits the claimed total of 1000, but only 14 bytes are there. With a count
    // of 3 and one record, reading stops at the first missing record with a single empty mark, not
    // two.
    const RecordCase cases[] = {
        {"two records", Value({a, b}), {"    JONES 2024/03/03 09:05  Check torque", "    Second"}, false},
        {"zero length",
         Value({a, Record("x", 0)}),
         {"    JONES 2024/03/03 09:05  Check torque", "    CORRUPTED x"},
         true},
        {"beyond the total", Value({Record("x", 500)}, 1, 20), {"    CORRUPTED x"}, true},
        // The total claims enough, the bytes are not there: the text is read up to the end only.
        {"beyond the bytes", Value({Record("abc", 300)}, 1, 1000), {"    CORRUPTED abc"}, true},
        {"count beyond the records", Value({b}, 3), {"    Second", "    CORRUPTED "}, true},
        {"header only", Value({}), {}, false},
        {"too short", QByteArray("\x01", 1), {}, false},
    };
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        const AnnotationRecords r = ReadAnnotationRecords(c.value);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.corrupted, c.corrupted);
        EXPECT_FALSE(r.unicode);
    }
    // FF FE at the start is taken as a Unicode mark; read as a count it would be 65279 records.
    EXPECT_TRUE(ReadAnnotationRecords(QByteArray("\xff\xfe\x01\x00", 4)).unicode);
    EXPECT_EQ(AnnotationLine(QString(200, QLatin1Char('z')), false).size(), 124);
}

TEST(AnnotationRecords, MutatedValuesAreReadSafely) {
    const QByteArray seed = Value({Record("first text"), Record("second\r\nline"), Record("third")});
    // The fixed seed gives the same 3000 values on every run, so a failure can be repeated.
    QRandomGenerator rng(34);
    for (int i = 0; i < 3000; ++i) {
        QByteArray v = seed;
        // The upper bound is exclusive, so one to four bytes are changed.
        for (int k = rng.bounded(1, 5); k > 0; --k)
            v[rng.bounded(int(v.size()))] = char(rng.bounded(256));
        // About a quarter of the values are also cut, to anything from empty to full length.
        if (rng.bounded(4) == 0)
            v.truncate(rng.bounded(int(v.size()) + 1));
        const AnnotationRecords r = ReadAnnotationRecords(v);
        // The count is a 16-bit word, so no value may give more than 65535 lines. The reading
        // itself is the other half of the test, as a bad access may crash it.
        EXPECT_LE(r.lines.size(), 0xFFFF);
    }
}

TEST(AnnotationList, RepeatedKeyOnceMissingAssemblyAndUnicodeStop) {
    AnnotationAssemblyLookup lookup;
    // Stands in for the catalogue: "GONE" is not found and leaves the text alone, and a serial
    // number is appended to the description.
    lookup.find = [](const QString &, const QString &assy, const QString &serial, QString *text) {
        if (assy == QLatin1String("GONE"))
            return false;
        *text = QStringLiteral("PUMP") + (serial.isEmpty() ? QString() : QStringLiteral(" : ") + serial);
        return true;
    };
    lookup.format = [](const QString &n, const QString &) { return n + QStringLiteral("-F"); };
    // The second S1 row repeats the key and is dropped with its text, while S1 with R1 is a key of
    // its own. The Unicode value in S2 ends the list after S2's header, so S3 is never reached.
    const std::vector<AnnotationRow> rows = {
        {"A", "S1", "", Value({Record("one")})},    {"A", "S1", "", Value({Record("hidden")})},
        {"A", "S1", "R1", Value({Record("two")})},  {"A", "GONE", "", Value({Record("lost")})},
        {"B", "S2", "", QByteArray("\xff\xfe", 2)}, {"B", "S3", "", Value({Record("never")})},
    };
    const AnnotationList list = BuildAnnotationList(rows, lookup);
    EXPECT_EQ(list.lines, (QStringList{"A\tS1-F\t\tPUMP", "    one", "A\tS1-F\tR1\tPUMP : R1", "    two",
                                       "A\tGONE-F\t\tAssembly not found", "B\tS2-F\t\tPUMP"}));
    EXPECT_TRUE(list.unicode);

    // With `listMissing` off, a missing assembly loses its header as well as its annotations.
    lookup.listMissing = false;
    const AnnotationList kept = BuildAnnotationList({rows[3]}, lookup);
    EXPECT_TRUE(kept.lines.isEmpty());

    // Selecting an indented line takes the header above it.
    QString fact, number;
    ASSERT_TRUE(AnnotationHeaderAbove(list.lines, 3, &fact, &number));
    EXPECT_EQ(fact + '|' + number, QStringLiteral("A|S1-F"));
    EXPECT_FALSE(AnnotationHeaderAbove(QStringList{"    orphan"}, 0, &fact, &number));
    EXPECT_EQ(AnnotationLineForKey(list.lines, "B", "S2-F"), 5);
    // An unknown key gives 0, the same as a match on the first line.
    EXPECT_EQ(AnnotationLineForKey(list.lines, "B", "NONE"), 0);
}

TEST(AnnotationList, HundredThirtyLinesPrintOnThreePages) {
    using Pages = std::vector<std::pair<int, int>>;
    // Each pair is the first line and the number of lines. The first page takes 59 and later ones
    // up to 60, so 130 splits as 59 + 60 + 11. Exactly 59 lines must not start an empty second
    // page.
    EXPECT_EQ(AnnotationPages(130), (Pages{{0, 59}, {59, 60}, {119, 11}}));
    EXPECT_EQ(AnnotationPages(59), (Pages{{0, 59}}));
    EXPECT_TRUE(AnnotationPages(0).empty());

    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    QStringList lines;
    for (int i = 1; i <= 130; ++i)
        lines << QStringLiteral("A\tS%1\t\tLINE %1").arg(i);
    {
        // The writer finishes the PDF when it is destroyed, so it has to leave this scope before
        // the tools below read the file.
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        ASSERT_TRUE(PrintAnnotationLines(&writer, lines));
    }
    QProcess info;
    // Needs pdfinfo and, further down, pdftotext on the PATH. The run of blanks in the expected
    // text is pdfinfo's own column padding.
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished());
    EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:           3"));
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished());
    const QByteArray out = text.readAllStandardOutput();
    EXPECT_TRUE(out.contains("Page 1") && out.contains("Page 2"));
    EXPECT_FALSE(out.contains("Page 3")) << "the last page has no number";
    EXPECT_TRUE(out.contains("LINE 130"));
}

} // namespace
