// The memo RTF codec on texts in the form rich-edit controls write: what is read, and that read -> write ->
// read keeps text and formats.
#include "textedit/rtf_codec.h"
#include "textedit/text_format.h"

#include "tests/textedit/test_app.h"

#include <QApplication>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace {

// The format handed to the reader as a starting point. Text whose RTF names no font or size shows
// it in the expectations as "Times New Roman|20", because Describe prints half points.
QTextCharFormat Base() {
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Times New Roman")});
    f.setFontPointSize(10);
    return f;
}

// One line per paragraph: its format, then each run as [text|family|half points|flags|colour].
QString Describe(const QTextDocument &doc) {
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Indents and tabs are in twips. The start is that of the first line and the offset is how
        // far later lines hang behind it: \li720 with \fi-360 gives s360 o360. The alignment is
        // printed as its number, 1 for left, 2 for right and 3 for centred in the expectations
        // below.
        const textfmt::ParaFormat p = textfmt::ReadParaFormat(b);
        QString line =
            QStringLiteral("s%1 o%2 r%3 a%4 t(").arg(p.start).arg(p.offset).arg(p.right).arg(int(p.align));
        // Each tab is followed by a blank, also the last one, hence "t(1440 2880 )" in the
        // expected lines.
        for (int t : p.tabs)
            line += QString::number(t) + QLatin1Char(' ');
        line += p.bullet ? QStringLiteral(") bullet:") : QStringLiteral("):");
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            QString flags;
            // Weights from DemiBold up count as bold, so differences between heavy weights do not
            // show.
            if (c.fontWeight() >= QFont::DemiBold)
                flags += QLatin1Char('b');
            if (c.fontItalic())
                flags += QLatin1Char('i');
            if (c.fontUnderline())
                flags += QLatin1Char('u');
            if (c.fontStrikeOut())
                flags += QLatin1Char('s');
            // A run without a colour of its own prints "auto", which keeps it apart from text
            // explicitly set to black, "#000000".
            const QString color = c.hasProperty(QTextFormat::ForegroundBrush) ? c.foreground().color().name()
                                                                              : QStringLiteral("auto");
            line += QStringLiteral(" [%1|%2|%3|%4|%5]")
                        .arg(f.text(), textfmt::FormatFamily(c))
                        .arg(qRound(c.fontPointSize() * 2))
                        .arg(flags, color);
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// The sample leans on state that carries over. \pard resets the paragraph but not the characters,
// so \f1\fs28 from the second paragraph holds until the last one sets \f0\fs20. The second bullet
// has no \pard and no \pn of its own and takes its bullet and indents from the paragraph before.
// Colour 0 is the empty first entry of the colour table.
const char kRichEdit[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 Plain \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone\\par\r\n"
    "\\pard\\li720\\ri360\\fi-360\\tx1440\\tx2880\\cf1\\f1\\fs28 Indented red\\tab tabbed\\cf0\\par\r\n"
    "\\pard\\qc\\cf2 Centred navy caf\\'e9 \\'80 na\\'efve\\par\r\n"
    "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li360\\cf0 "
    "first "
    "bullet\\par\r\n"
    "{\\pntext\\f2\\'B7\\tab}second bullet\\par\r\n"
    "\\pard\\qr\\f0\\fs20 right\\par\r\n"
    "}\r\n";

class RtfCodec : public ::testing::Test {
protected:
    // Each test gets a new fixture object and so starts with an empty document.
    QTextDocument doc;
};

TEST_F(RtfCodec, ReadsWhatRichEditControlsWrite) {
    const RtfReadResult r = ReadRtf(kRichEdit, &doc, Base());
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char(';')).toStdString();
    const QStringList lines = Describe(doc).split(QLatin1Char('\n'));
    // The last \par ends the sixth paragraph and must not open a seventh. An assertion, because
    // the lines are indexed up to 5 below.
    ASSERT_EQ(lines.size(), 6) << Describe(doc).toStdString();
    // After \b0 come two blanks: one ends the control word, the other is text. That is why an
    // unformatted blank stands as a run of its own between the formatted words.
    EXPECT_EQ(
        lines[0],
        QStringLiteral("s0 o0 r0 a1 t(): [Plain |Arial|20||auto] [bold|Arial|20|b|auto] [ |Arial|20||auto]"
                       " [italic|Arial|20|i|auto] [ |Arial|20||auto] [under|Arial|20|u|auto]"));
    // \li720 and \fi-360 make a first line at 720 - 360 = 360 with the rest hanging another 360.
    // \cf1 is the first entry after the empty one, red.
    EXPECT_EQ(lines[1], QStringLiteral("s360 o360 r360 a1 t(1440 2880 ): [Indented red\ttabbed|Times New "
                                       "Roman|28||#ff0000]"));
    // Bytes 0x80 and 0xEF are the euro sign and ï in code page 1252. Font and size are still those
    // of the paragraph before.
    EXPECT_EQ(lines[2],
              QStringLiteral(
                  "s0 o0 r0 a3 t(): [Centred navy caf\u00e9 \u20ac na\u00efve|Times New Roman|28||#000080]"));
    // The \pntext group only repeats the mark for readers that do not know \pn. The bullet becomes
    // a paragraph property, and neither the mark nor its tab appears in the text.
    EXPECT_EQ(lines[3], QStringLiteral("s0 o360 r0 a1 t() bullet: [first bullet|Times New Roman|28||auto]"));
    EXPECT_EQ(lines[4], QStringLiteral("s0 o360 r0 a1 t() bullet: [second bullet|Times New Roman|28||auto]"));
    EXPECT_EQ(lines[5], QStringLiteral("s0 o0 r0 a2 t(): [right|Arial|20||auto]"));
}

// Each case is read, written, read again: the two readings must be equal, and writing again gives the
// same bytes.
class RtfRoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(RtfRoundTrip, KeepsTextAndFormats) {
    QTextDocument first, second, third;
    ReadRtf(GetParam(), &first, Base());
    // The written bytes are not compared with the input, which may order or spell things
    // differently. Only the readings must agree.
    const RtfWriteResult w1 = WriteRtf(first);
    ReadRtf(w1.bytes, &second, Base());
    EXPECT_EQ(Describe(first), Describe(second)) << w1.bytes.toStdString();
    const RtfWriteResult w2 = WriteRtf(second);
    // From the first write on the form must be stable, so that repeated opening and saving does
    // not keep changing a memo.
    EXPECT_EQ(w1.bytes, w2.bytes);
    ReadRtf(w2.bytes, &third, Base());
    EXPECT_EQ(Describe(second), Describe(third));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RtfRoundTrip,
    ::testing::Values(
        kRichEdit, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Courier New;}}\\pard\\f0\\fs24 one\\par}",
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fnil Arial;\\f1\\fnil Wingdings;}\\f1\\fs16 x\\f0 y\\line z}",
        "{\\rtf1 \\b\\i\\ul\\strike all\\plain  none\\par\\par\\par last}",
        "{\\rtf1\\ansi\\uc1 Greek \\u945?\\u946? and \\u-3913?, braces \\{ \\} \\\\ back}",
        "{\\rtf1\\pard\\li-200\\fi400\\ri-100\\tx720\\tx720\\tx360 tabs\\par\\pard second}",
        "{\\rtf1\\ansi \\super up\\nosupersub  mid\\sub  down\\par}", "{\\rtf1}"));

TEST_F(RtfCodec, WritesCharactersOutsideTheCodePageAsUnicodeWithFallback) {
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("\u20ac caf\u00e9 \u03b1\u0416"), Base());
    const RtfWriteResult w = WriteRtf(doc);
    EXPECT_EQ(w.unicodeChars, 2);
    EXPECT_NE(w.bytes.indexOf("\\'80 caf\\'e9 \\u945?\\u1046?"), -1) << w.bytes.toStdString();
    QTextDocument back;
    ReadRtf(w.bytes, &back, Base());
    EXPECT_EQ(back.toPlainText(), QStringLiteral("\u20ac caf\u00e9 \u03b1\u0416"));

    const PlainWriteResult p = WritePlainText(doc);
    // Plain text has no escape for the last two letters, so they are lost for good and
    // replacedChars reports how many.
    EXPECT_EQ(p.bytes, QByteArray("\x80 caf\xe9 ??"));
    EXPECT_EQ(p.replacedChars, 2);
}

TEST_F(RtfCodec, SkipsIgnorableDestinationsAndKeepsFieldResults) {
    // \info and \stylesheet are skipped by name and the unknown group because of its \*. Of the
    // field only the result is kept, not the instruction.
    ReadRtf("{\\rtf1{\\*\\generator Riched20;}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}"
            "{\\*\\unknownthing hidden}{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}} end\\par}",
            &doc, Base());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("shown end"));
}

TEST_F(RtfCodec, BinaryDataAndTableCells) {
    // The six bytes after "\bin6 " are }}{{\} and must be passed over by count. Read as RTF, those
    // braces would close the wrong groups; only the seventh byte, a brace, ends the picture.
    ReadRtf("{\\rtf1 a{\\pict\\bin6 }}{{\\}}b\\par\\trowd\\intbl x\\cell y\\cell\\row z}", &doc, Base());
    // Each \cell becomes a tab, also the last one of a row, and \row ends the paragraph.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a[Picture]b\nx\ty\t\nz"));
}

TEST_F(RtfCodec, KeepsPicturesAndObjectsAsPlaceholdersThatAWriteDrops) {
    const RtfReadResult r =
        ReadRtf("{\\rtf1 a{\\pict\\wmetafile8\\picw10 0102ff}b{\\object\\objemb{\\*\\objdata 0101}"
                "{\\result{\\pict\\dibitmap 00}}}c\\par}",
                &doc, Base());
    // The picture inside the object's \result is part of the object and gets no placeholder of its
    // own, so the count is 2 and not 3.
    EXPECT_EQ(r.placeholders, 2);
    // Counted from the document alone, without the read result, and must come to the same number.
    EXPECT_EQ(CountPlaceholders(doc), 2);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a[Picture]b[Object]c"));
    const RtfWriteResult w = WriteRtf(doc);
    EXPECT_EQ(w.droppedPlaceholders, 2);
    QTextDocument back;
    ReadRtf(w.bytes, &back, Base());
    // The placeholder text goes with the placeholder: "[Picture]" must not be written out as if
    // the user had typed it.
    EXPECT_EQ(back.toPlainText(), QStringLiteral("abc"));
}

TEST_F(RtfCodec, PlainTextLineEndsAndCodePage) {
    ReadPlainText("one\r\ntwo\rthree\nfour \x93q\x94", &doc, Base());
    // \r\n counts as one line end, not two, and a lone \r or \n also ends a line; three line ends
    // make four blocks.
    EXPECT_EQ(doc.blockCount(), 4);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("one\ntwo\nthree\nfour \u201cq\u201d"));
    // Whatever the line ends were, they are written as \r\n, with none after the last line. The
    // curly quotes go back to their single bytes 0x93 and 0x94.
    EXPECT_EQ(WritePlainText(doc).bytes, QByteArray("one\r\ntwo\r\nthree\r\nfour \x93q\x94"));
}

QByteArray OutsideRtf(const char *name) {
    QFile f(QStringLiteral(PELMORA_OUTSIDE_DATA "/rtf/") + QLatin1String(name));
    // A file that cannot be opened gives an empty array. LibreOfficeRtf turns that into a failure
    // with the file's name, while the mutation test just gets an empty seed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct OutsideCase {
    const char *file;
    // The value expected in RtfReadResult::flattened. In these cases it is true where numbering or
    // nested cells end up as ordinary text, and false for bullets and style sizes, which the
    // document can hold as formats.
    bool flattened;
    std::vector<const char *> lines; // Describe(), paragraph by paragraph
};
// googletest finds this overload through the namespace of the type, so it must stay beside the
// struct. It makes a failing case print its file name instead of raw bytes.
void PrintTo(const OutsideCase &c, std::ostream *os) {
    *os << c.file;
}

// RTF that LibreOffice writes: \ls lists carry their marks only in {\listtext}, sizes come from \sN styles
// based on other styles, nested tables end their cells with \nestcell. Before, the numbers and bullets
// vanished, the text took 10 pt instead of the style's 12, and nested cells ran together.
class LibreOfficeRtf : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(LibreOfficeRtf, KeepsMarksSizesAndCells) {
    const OutsideCase &c = GetParam();
    const QByteArray rtf = OutsideRtf(c.file);
    // Stops here, because an empty input would only produce a misleading difference in the
    // comparison below.
    ASSERT_FALSE(rtf.isEmpty()) << "missing outside file tests/data/outside/rtf/" << c.file;
    QTextDocument doc;
    const RtfReadResult r = ReadRtf(rtf, &doc, Base());
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(r.flattened, c.flattened);
    QStringList expected;
    for (const char *line : c.lines)
        expected << QString::fromUtf8(line);
    EXPECT_EQ(Describe(doc), expected.join(QLatin1Char('\n')));

    // What is read writes and reads back the same.
    QTextDocument back;
    ReadRtf(WriteRtf(doc).bytes, &back, Base());
    // Only the content is compared. A numbered list is plain text after the first reading, so
    // flattened need not be set again on the second.
    EXPECT_EQ(Describe(back), Describe(doc));
}

// The size 24 is 12 pt taken from the styles; a reader that missed them would show 20 from Base().
// Bullets become a paragraph property, but a number stays in the text with its blank and tab, as
// in " 1.\t". In the nested table each inner row becomes a paragraph with a tab after each cell.
INSTANTIATE_TEST_SUITE_P(
    Files, LibreOfficeRtf,
    ::testing::Values(
        OutsideCase{"bullet_list.rtf",
                    false,
                    {"s0 o0 r0 a1 t(): [Fit the seal:|Liberation Serif|24||auto]",
                     "s426 o283 r0 a1 t(709 ) bullet: [Clean the housing |Liberation Serif|24||auto]",
                     "s426 o283 r0 a1 t(709 ) bullet: [Oil the seal |Liberation Serif|24||auto]",
                     "s0 o0 r0 a1 t(): [Done.|Liberation Serif|24||auto]"}},
        OutsideCase{"numbered_list.rtf",
                    true,
                    {"s0 o0 r0 a1 t(): [Steps:|Liberation Serif|24||auto]",
                     "s426 o283 r0 a1 t(709 ): [ 1.\tRemove the cover |Liberation Serif|24||auto]",
                     "s426 o283 r0 a1 t(709 ): [ 2.\tReplace the filter |Liberation Serif|24||auto]",
                     "s0 o0 r0 a1 t(): [Done.|Liberation Serif|24||auto]"}},
        OutsideCase{"style_size.rtf",
                    false,
                    {"s0 o0 r0 a1 t(): [Seal kit|Liberation Serif|48|b|auto]",
                     "s0 o0 r0 a1 t(): [Use only the seals of the kit.|Liberation Serif|24||auto]"}},
        OutsideCase{"nested_table.rtf",
                    true,
                    {"s0 o0 r0 a1 t(): [Kit|Liberation Serif|24||auto]",
                     "s0 o0 r0 a1 t(): [Seal\t2\t|Liberation Serif|24||auto]",
                     "s0 o0 r0 a1 t(): [Ring\t1\t|Liberation Serif|24||auto]",
                     "s0 o0 r0 a1 t(): [\t|Liberation Serif|24||auto] [\t\t|Liberation Serif|4||auto]",
                     "s0 o0 r0 a1 t(): [End.|Liberation Serif|24||auto]"}}),
    [](const auto &info) {
        // The part before the first dot names the test, since googletest allows only letters,
        // digits and underscores there.
        return QString::fromLatin1(info.param.file).section(QLatin1Char('.'), 0, 0).toStdString();
    });

struct OtherEditorCase {
    const char *name;
    const char *rtf;
    bool flattened;
    const char *described;
};
// Lets a failing case print its short name, for the same reason as the overload for OutsideCase.
void PrintTo(const OtherEditorCase &c, std::ostream *os) {
    *os << c.name;
}

class RtfFromOtherEditors : public ::testing::TestWithParam<OtherEditorCase> {};

TEST_P(RtfFromOtherEditors, ListsStylesAndNestedCells) {
    QTextDocument doc;
    const RtfReadResult r = ReadRtf(GetParam().rtf, &doc, Base());
    EXPECT_EQ(r.flattened, GetParam().flattened);
    EXPECT_EQ(Describe(doc), QString::fromUtf8(GetParam().described));
}

// In letteredListText the mark keeps its own bold, which ends with its group, so "two" is not
// bold. In nestedCells \nestrow ends the paragraph and the \par inside \nonesttables is ignored.
// In styleSizes "a" gets 28 through \sbasedon0, "b" 16 from the character style, and "d" falls
// back to 28 after \plain. For "e" the styles 2 and 3 refer to each other without a size, so the
// search must end and leave the 20 of Base().
INSTANTIATE_TEST_SUITE_P(
    Cases, RtfFromOtherEditors,
    ::testing::Values(
        // A word processor's bullet: a Symbol \'b7 in the \listtext of a \ls paragraph.
        OtherEditorCase{"symbolBullet",
                        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
                        "{\\listtext\\pard\\plain\\f1 \\'b7\\tab}\\pard\\fi-360\\li720\\ls1\\f0 one\\par}",
                        false, "s360 o360 r0 a1 t() bullet: [one|Arial|20||auto]"},
        // A paragraph with a \pn makes its own bullet: neither its \pntext nor its \listtext is text.
        OtherEditorCase{"pnWins",
                        "{\\rtf1{\\listtext 1.\\tab}{\\pntext 1.\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}"
                        "\\ls1 one\\par}",
                        false, "s0 o0 r0 a1 t() bullet: [one|Times New Roman|20||auto]"},
        OtherEditorCase{"letteredListText", "{\\rtf1\\pard\\ls2{\\listtext\\b a)\\tab}two\\par}", true,
                        "s0 o0 r0 a1 t(): [a)\t|Times New Roman|20|b|auto] [two|Times New Roman|20||auto]"},
        OtherEditorCase{"nestedCells",
                        "{\\rtf1\\intbl a\\nestcell b\\nestcell{\\*\\nesttableprops\\trowd\\nestrow}"
                        "{\\nonesttables\\par}c\\cell\\row}",
                        true,
                        "s0 o0 r0 a1 t(): [a\tb\t|Times New Roman|20||auto]\n"
                        "s0 o0 r0 a1 t(): [c\t|Times New Roman|20||auto]"},
        // Sizes from styles: Normal without a number, \sbasedon, a character style, a loop of \sbasedon.
        OtherEditorCase{"styleSizes",
                        "{\\rtf1{\\stylesheet{\\fs28 Normal;}{\\s1\\sbasedon0 Body;}{\\*\\cs10\\fs16 Small;}"
                        "{\\s2\\sbasedon3 A;}{\\s3\\sbasedon2 B;}}"
                        "\\pard\\s1 a{\\cs10 b}\\fs20 c\\par\\pard\\plain d\\par\\pard\\s2 e\\par}",
                        false,
                        "s0 o0 r0 a1 t(): [a|Times New Roman|28||auto] [b|Times New Roman|16||auto] "
                        "[c|Times New Roman|20||auto]\n"
                        "s0 o0 r0 a1 t(): [d|Times New Roman|28||auto]\n"
                        "s0 o0 r0 a1 t(): [e|Times New Roman|20||auto]"}),
    [](const auto &info) { return std::string(info.param.name); });

// Broken input: a mutated corpus of the fixtures read under the sanitizers; nothing may crash and what
// was read must write and read again.
TEST(RtfCorpus, MutatedInputNeverFaults) {
    // Besides well-formed samples the seeds hold input that is broken already: hex escapes without
    // digits, numbers too large for an int, a \bin count far beyond the end of the data, and 300
    // nested groups. The mutations start from there.
    const QList<QByteArray> seeds = {
        kRichEdit,
        "{\\rtf1{\\fonttbl{\\f0 A;}}{\\colortbl;\\red1;}\\u-1?\\uc3\\u300 abc\\'zz\\'4}",
        "{\\rtf1 {\\pict 00}{\\object{\\*\\objdata 11}}{\\*\\pn\\pnlvlblt}\\tx99999999999\\li-99999999999}",
        "{\\rtf1{\\pict\\bin4 {{}}\\bin99999999999 x}\\trowd a\\cell\\row}",
        QByteArray(300, '{') + "\\b x" + QByteArray(300, '}'),
        OutsideRtf("numbered_list.rtf"),
    };
    // A fixed start value makes each run produce the same inputs, so a failure can be repeated.
    quint32 state = 12345;
    auto next = [&state]() {
        // The unsigned product wraps modulo 2^32, which the generator relies on. The low bits of
        // such a generator repeat after a short period, so the lowest eight are dropped before
        // use.
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    // Whole control words are inserted because single random bytes would seldom form one. Several
    // carry values out of range or refer to fonts, colours and styles that a seed may not define.
    static const char *const tokens[] = {"{",
                                         "}",
                                         "\\",
                                         "\\'",
                                         "\\u",
                                         "\\par",
                                         "\\pard",
                                         "\\*",
                                         "\\fonttbl",
                                         "\\colortbl",
                                         "\\pict",
                                         "\\f99999",
                                         "\\fs-5",
                                         "\\cf7",
                                         "\\tx",
                                         "\\uc9",
                                         "\\-",
                                         ";",
                                         "\\li2147483647",
                                         "\\pn",
                                         "\\pntext",
                                         "{\\listtext",
                                         "\\ls1",
                                         "\\s5",
                                         "\\sbasedon5",
                                         "{\\stylesheet",
                                         "\\nestcell"};
    int cases = 0;
    for (const QByteArray &seed : seeds) {
        for (int round = 0; round < 1000; ++round) {
            // Each round starts from the untouched seed; its one to eight edits then build on each
            // other.
            QByteArray m = seed;
            const int edits = 1 + int(next() % 8);
            // An earlier edit can empty the input. Stopping then also keeps the modulo below from
            // dividing by zero.
            for (int e = 0; e < edits && !m.isEmpty(); ++e) {
                const qsizetype at = qsizetype(next() % quint32(m.size()));
                switch (next() % 5) {
                case 0:
                    m[at] = char(next());
                    break;
                case 1:
                    m.truncate(at);
                    break;
                case 2:
                    m.insert(at, tokens[next() % (sizeof tokens / sizeof *tokens)]);
                    break;
                case 3:
                    // Removes up to 15 bytes. QByteArray cuts the length at the end of the data,
                    // so no check is needed here.
                    m.remove(at, qsizetype(next() % 16));
                    break;
                default:
                    // Repeats a piece of up to 63 bytes in place, which doubles group openings or
                    // closings. mid() makes its copy before the insert changes m.
                    m.insert(at, m.mid(at, qsizetype(next() % 64)));
                    break;
                }
            }
            QTextDocument doc;
            ReadRtf(m, &doc, Base());
            const RtfWriteResult w = WriteRtf(doc);
            QTextDocument back;
            ReadRtf(w.bytes, &back, Base());
            // The writer drops pictures and objects, so their placeholder texts are taken out of
            // the first reading before the two are compared. On failure the mutated input is
            // printed, which is enough to repeat the case on its own.
            ASSERT_EQ(
                back.toPlainText(),
                doc.toPlainText().remove(QStringLiteral("[Picture]")).remove(QStringLiteral("[Object]")))
                << m.toStdString();
            ++cases;
        }
    }
    // Guards against a loop that silently does less than intended: six seeds with 1000 rounds each
    // must come to 6000.
    EXPECT_EQ(cases, 1000 * seeds.size());
}

} // namespace
