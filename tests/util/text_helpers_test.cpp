/*
 * Checks small helpers that pad, parse, round and format the numbers and texts shown to users.
 * Most tests walk a table of inputs and expected results. The fast number routines are instead
 * compared with a slower reference, printf-style formatting or Qt's own conversion, over many
 * values, so any difference counts as an error. ParseWindowRect also depends on the global
 * ScreenSize, which its test sets first.
 */
#include "util/numbers.h"
#include "util/screen_size.h"
#include "util/text_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(PadItemNumber, Table) {
    struct Case {
        const char *in;
        const char *out;
    };
    // The first part always fills five characters: numbers go to the right without leading zeros,
    // other text to the left, and an empty part counts as 0. Longer parts are cut, the second to
    // one character and the third to two, so "12|AB|345" becomes "   12|A|34", which is 5 + 1 + 1
    // + 1 + 2 = 10 characters.
    const Case cases[] = {
        {"12|A|3", "   12|A|3"}, {"7", "    7"},
        {"AB", "AB   "},         {"", "    0"},
        {"   ", "    0"},        {" 42 ", "   42"},
        {"00012", "   12"},      {"1234567", "12345"},
        {"ABCDEFG", "ABCDE"},    {"12|AB|345", "   12|A|34"},
        {"12|", "   12|"},       {"12||9", "   12||9"},
        {"5|B", "    5|B"},      {"A1|X", "A1   |X"},
    };
    for (const Case &c : cases) {
        QString text = QString::fromLatin1(c.in);
        PadItemNumber(text);
        EXPECT_EQ(text, QLatin1String(c.out)) << c.in;
        EXPECT_LE(text.size(), 10) << "must fit the caller's 11-byte buffer";
    }
}

TEST(ParseWindowRect, Table) {
    // Results 2 and 3 are measured against this global, so the table holds only for a screen of
    // 1024 by 768.
    ScreenSize = QSize(1024, 768);
    struct Case {
        const char *text;
        int result;
        int x, y, w, h;
    };
    // Result 1 means the window fits, 2 that it runs over the right edge (800 + 300 = 1100 >
    // 1024), 3 that it runs over the bottom (700 + 100 = 800 > 768). The width is tested first, so
    // a window over both edges gives 2, and touching the edge exactly still fits. Result 0 means
    // four numbers could not be read; a fifth is ignored.
    const Case cases[] = {
        {"10,20,300,400", 1, 10, 20, 300, 400},
        {"10\t20\t300\t400", 1, 10, 20, 300, 400},
        {" 10, 20 ,300,400,99", 1, 10, 20, 300, 400},
        {"-5,0,100,100", 1, -5, 0, 100, 100},
        {"800,0,300,100", 2, 800, 0, 300, 100},
        {"0,700,100,100", 3, 0, 700, 100, 100},
        {"900,700,200,200", 2, 900, 700, 200, 200},
        {"0,0,1024,768", 1, 0, 0, 1024, 768},
        {"1,2,3", 0, -1, -1, -1, -1},
        {"", 0, -1, -1, -1, -1},
        {"a,b,c,d", 0, -1, -1, -1, -1},
        {"1,2,,4", 0, -1, -1, -1, -1},
        {"10 20 30 40", 0, -1, -1, -1, -1},
        {"12345678,0,0,0", 2, 1234567, 0, 0, 0}, // a number is read from at most 7 characters
    };
    for (const Case &c : cases) {
        // The -1 values show that a failed parse writes none of the four outputs, even for
        // "1,2,3", where three numbers were readable.
        int x = -1, y = -1, w = -1, h = -1;
        EXPECT_EQ(ParseWindowRect(QString::fromLatin1(c.text), x, y, w, h), c.result) << c.text;
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
}

TEST(RoundHalfUp, Table) {
    struct Case {
        double in;
        std::int64_t out;
    };
    // Negative values do not mirror the positive ones. The rows match adding 0.5 and cutting
    // toward zero: -2.7 + 0.5 = -2.2 gives -2, and -0.5 + 0.5 gives 0. Not-a-number gives 0.
    const Case cases[] = {
        {2.5, 3},
        {2.49, 2},
        {0.0, 0},
        {0.5, 1},
        {0.4999999, 0},
        {7.0, 7},
        {1e6 + 0.5, 1000001},
        {-2.7, -2},
        {-0.5, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundHalfUp(c.in), c.out) << c.in;
    // Out of range: clamped, never undefined.
    EXPECT_GT(RoundHalfUp(1e300), 0);
    EXPECT_LT(RoundHalfUp(-1e300), 0);
}

// A quantity of 1.5 showed as "2" while its amount was computed from 1.5.
TEST(QuantityText, WholeKeepThePrintfFormFractionsKeepTheirDecimals) {
    struct Case {
        double quantity;
        int width;
        const char *text;
    };
    // The width is a minimum: 99999.75 needs eight characters and is written in full although only
    // five were asked for.
    const Case cases[] = {
        {1.0, 5, "    1"}, {12.0, 4, "  12"}, {0.0, 5, "    0"},   {1.5, 5, "  1.5"},
        {2.5, 4, " 2.5"},  {0.25, 0, "0.25"}, {3.125, 5, "3.125"}, {99999.75, 5, "99999.75"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuantityText(c.quantity, c.width), QString::fromLatin1(c.text)) << c.quantity;
}

// The texts as the lists wrote them through printf-style formatting: the shorter road must give the same
// bytes for every value, halfway cases, signed zeros and values not finite included.
QString QuantityTextByFormat(double quantity, int width) {
    // Four decimals decide whether a quantity counts as whole: 2.99996 rounds to 3.0000 and is
    // therefore printed as "3".
    const double rounded = std::round(quantity * 10000.0) / 10000.0;
    // Prints the quantity and not the rounded value, because multiplying the largest double by
    // 10000 overflows to infinity and would print "inf". The clamp also matters: printf takes a
    // negative width as a wish for left alignment.
    if (rounded == std::floor(rounded))
        return QString::asprintf("%*.0lf", std::clamp(width, 0, 64), quantity);
    QString text = QString::number(rounded, 'f', 4);
    // The loop cannot reach the decimal point, since a whole value has already returned and some
    // decimal is not zero: "1.5000" stops at "1.5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text.rightJustified(std::clamp(width, 0, 64), QLatin1Char(' '));
}

TEST(FixedText, SameTextsAsTheFormat) {
    const double inf = std::numeric_limits<double>::infinity();
    // Picked for where rounding goes wrong. 0.125 and 2.5 are exact ties in binary, while 1.005
    // and 2.675 are stored slightly below what they say and must round down at two decimals.
    // Signed zeros, tiny negatives that round to zero, the largest double, infinities and
    // not-a-number follow their own rules in printf.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  -0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  0.125,
                                  0.375,
                                  -0.125,
                                  1.005,
                                  2.675,
                                  0.045,
                                  0.004,
                                  -0.004,
                                  0.005,
                                  -0.005,
                                  0.00005,
                                  -0.00005,
                                  0.000049,
                                  -0.000049,
                                  0.99999,
                                  -0.99999,
                                  2.99996,
                                  1.23456789,
                                  182.55,
                                  12345.675,
                                  99999.995,
                                  1e-300,
                                  -1e-300,
                                  4.9e-324,
                                  1e9 + 0.5,
                                  123456789012.345,
                                  999999999999999.9,
                                  1e15,
                                  -1e15,
                                  1e20,
                                  1e300,
                                  -1e300,
                                  std::numeric_limits<double>::max(),
                                  inf,
                                  -inf,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    // Eighths and hundredths around many magnitudes, and a spread of plain values.
    for (int k = -2000; k <= 2000; ++k) {
        // Eighths are exact in binary, so endings such as .125 and .375 are true ties at two
        // decimals. Most hundredths are not exact and test the near misses.
        values.push_back(k / 8.0);
        values.push_back(k / 100.0);
        values.push_back(k / 10000.0 + k * 1000.0);
    }
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937_64 random(100);
    for (int i = 0; i < 20000; ++i) {
        // The exponent runs from -8 to 15. The cast to int comes before the subtraction because
        // the generator's result is unsigned and would wrap around below zero.
        const double scale = std::pow(10.0, double(int(random() % 24)) - 8);
        values.push_back((double(random() % 2000001) - 1000000.0) / 1000000.0 * scale);
    }
    for (double v : values) {
        for (int decimals : {0, 2, 4})
            for (int width : {0, 5, 7}) {
                const QByteArray format = "%*." + QByteArray::number(decimals) + "lf";
                // ASSERT stops at the first difference; with more than thirty thousand values, an
                // EXPECT could flood the log.
                ASSERT_EQ(FixedText(v, decimals, width), QString::asprintf(format.constData(), width, v))
                    << v << " " << decimals << " " << width;
            }
        for (int decimals : {0, 2, 3, 15})
            ASSERT_EQ(FixedText(v, decimals, 0), QString::number(v, 'f', decimals)) << v << " " << decimals;
        // 70 and -3 lie outside the accepted widths and must act as 64 and 0.
        for (int width : {0, 5, 64, 70, -3})
            ASSERT_EQ(QuantityText(v, width), QuantityTextByFormat(v, width)) << v << " " << width;
    }
}

TEST(LineAmount, TheAmountShownIsTheAmountSummed) {
    // 1.5 * 182.55 = 273.825, which is rounded to whole cents as 273.83.
    EXPECT_EQ(QString::asprintf("%8.2lf", LineAmount(1.5, 182.55)), QStringLiteral("  273.83"));
    EXPECT_DOUBLE_EQ(LineAmount(2, 182.55), 365.10);
    // Two lines whose exact products would sum to one more cent than the amounts shown.
    const double sum = LineAmount(1, 0.004) + LineAmount(1, 0.004);
    // Each amount is rounded before it is added, so 0.00 + 0.00 stays 0.00. Rounding only the sum,
    // 0.008, would show 0.01 under two lines of 0.00.
    EXPECT_EQ(QString::number(sum, 'f', 2), QStringLiteral("0.00"));
}

TEST(TextHelpers, BlanksAndFills) {
    EXPECT_EQ(SpaceString(-3), QString());
    EXPECT_EQ(SpaceString(0), QString());
    EXPECT_EQ(SpaceString(3), QStringLiteral("   "));
    EXPECT_EQ(FillString(QLatin1Char('-'), 4), QStringLiteral("----"));
    // A fill is cut at 511 characters, however many are asked for.
    EXPECT_EQ(FillString(QLatin1Char('-'), 100000).size(), 511);

    QString text = QStringLiteral("  \tA B  ");
    TrimBoth(text);
    EXPECT_EQ(text, QStringLiteral("\tA B")) << "only the blank is trimmed";
    text = QStringLiteral("   x ");
    TrimLeft(text);
    EXPECT_EQ(text, QStringLiteral("x "));
    text = QStringLiteral("    ");
    TrimBoth(text);
    EXPECT_EQ(text, QString());
}

TEST(TextHelpers, Flags) {
    EXPECT_TRUE(IsTrueFlag(u"T"));
    EXPECT_TRUE(IsTrueFlag(u"TRUE"));
    // Case matters: a small "t" does not count as true.
    EXPECT_FALSE(IsTrueFlag(u"t"));
    EXPECT_FALSE(IsTrueFlag(u"F"));
    EXPECT_FALSE(IsTrueFlag(u""));
    QString flag;
    // The result is 2 although the flag is one character long, so it must not be used as the
    // length of the text.
    EXPECT_EQ(WriteFlag(flag, true), 2);
    EXPECT_EQ(flag, QStringLiteral("T"));
    WriteFlag(flag, false);
    EXPECT_EQ(flag, QStringLiteral("F"));
}

TEST(TextHelpers, NumbersAndCharacters) {
    // Takes the first run of digits and points and stops at the next other character. The run need
    // not be a valid number, as "1.2.3" shows, and a text without digits gives an empty result.
    EXPECT_EQ(ExtractNumber(u"REV 12.5B"), QStringLiteral("12.5"));
    EXPECT_EQ(ExtractNumber(u"NONE"), QString());
    EXPECT_EQ(ExtractNumber(u"1.2.3-4"), QStringLiteral("1.2.3"));

    // Each pair is applied to the whole text before the next one, so the order of pairs matters:
    // "abcab" becomes "bbcbb" and then "ccccc".
    QString text = QStringLiteral("abcab");
    TranslateChars(text, u"abbc"); // a->b, then that b->c; a b becomes c as well
    EXPECT_EQ(text, QStringLiteral("ccccc"));
    text = QStringLiteral("a/b");
    TranslateChars(text, u"/\\x"); // odd length: the trailing half pair is ignored
    EXPECT_EQ(text, QStringLiteral("a\\b"));

    text = QStringLiteral("A@B@");
    ReplaceAtWithDash(text);
    EXPECT_EQ(text, QStringLiteral("A-B-"));

    EXPECT_EQ(SkipFirstLine(u"Prompt\nTip\nMore"), QStringLiteral("Tip\nMore"));
    // Without a line break nothing is skipped, and the whole text comes back.
    EXPECT_EQ(SkipFirstLine(u"One line"), QStringLiteral("One line"));
}

TEST(Numbers, BitsAndScale) {
    EXPECT_EQ(ByteCountForBits(17), 3);
    EXPECT_EQ(ByteCountForBits(16), 2);
    EXPECT_EQ(ByteCountForBits(0), 0);
    // Rounding up adds 7 first: 65535 + 7 = 65542, divided by 8 gives 8192. That sum no longer
    // fits 16 bits, so it must be formed in a wider type, or it would wrap to 6 and give 0.
    EXPECT_EQ(ByteCountForBits(65535), 8192);
    // 65545 keeps only its low 16 bits, which is 9, and 9 bits need 2 bytes.
    EXPECT_EQ(ByteCountForBits(65536 + 9), 2) << "n is taken as 16 bits";

    // The bit order is mirrored: 0x12 is 00010010 and becomes 01001000, which is 0x48. 0xA5 reads
    // the same both ways.
    const std::pair<int, int> bits[] = {{0x01, 0x80}, {0x80, 0x01}, {0xF0, 0x0F}, {0xA5, 0xA5}, {0x12, 0x48}};
    for (const auto &[in, out] : bits)
        EXPECT_EQ(ReverseBits8(static_cast<std::uint8_t>(in)), out) << in;

    // The smaller ratio wins so that both sides fit: 100 / 10 = 10 and 50 / 10 = 5 give 5. A side
    // of zero is left out of the choice, and with both zero the scale is 0.
    EXPECT_FLOAT_EQ(FitScale(100, 50, 10, 10), 5.0f);
    EXPECT_FLOAT_EQ(FitScale(100, 50, 0, 10), 5.0f);
    EXPECT_FLOAT_EQ(FitScale(100, 50, 0, 0), 0.0f);
}

} // namespace

// The string table's printf places are filled as plain text: a "%" in an argument stays as it is.
TEST(FillPlaces, Table) {
    // Arguments arrive as text and are converted as their place demands: "2.6" in "%5.0lf" becomes
    // "    3", and "7" in "%4d" is padded to four. Arguments without a place are ignored, and a
    // place without an argument stays as written.
    const struct {
        const char *text;
        QStringList args;
        const char *want;
    } rows[] = {
        {"Line %4d , Part %s not found", {"7", "A%sB"}, "Line    7 , Part A%sB not found"},
        {"Current Quantity is %5.0lf", {"2.6"}, "Current Quantity is     3"},
        {"Items %s included in %s", {"1-3", "BRVK 9"}, "Items 1-3 included in BRVK 9"},
        {"%-4d|", {"5"}, "5   |"},
        {"no place", {"x"}, "no place"},
        {"%s and %s", {"one"}, "one and %s"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(FillPlaces(QString::fromUtf8(r.text), r.args), QString::fromUtf8(r.want)) << r.text;
}

TEST(CellTextNumber, ReadsEveryTextAsToDoubleDoes) {
    const char *texts[] = {"0",
                           "-0",
                           "+0",
                           "  182.55 ",
                           "7.10",
                           "0.1",
                           "000012",
                           "-3.5",
                           "+4.25",
                           "1.005",
                           "2.675",
                           "99999999999999999999.5",
                           "0.30000000000000004441",
                           "1234567890123456789012345678901234567890",
                           "12345678901234567890123456789012345678901",
                           ".5",
                           "5.",
                           "-",
                           "+",
                           ".",
                           "",
                           "   ",
                           "1e5",
                           "1E-3",
                           "inf",
                           "nan",
                           "1,5",
                           "1.2.3",
                           "--1",
                           "12a",
                           "0x10",
                           "1e400",
                           "\t 42\n"};
    for (const char *text : texts) {
        const QString s = QString::fromLatin1(text);
        bool okQt = false, ok = false;
        const double qt = s.trimmed().toDouble(&okQt);
        // Gets the text untrimmed, so it must skip the blanks, tabs and line ends that the
        // reference had removed beforehand.
        const double v = CellTextNumber(s, &ok);
        EXPECT_EQ(ok, okQt) << text;
        // 0 and -0 compare as equal, so only the sign bit can show that "-0" kept its sign.
        EXPECT_EQ(std::signbit(v), std::signbit(qt)) << text;
        // Not-a-number is unequal even to itself, so it needs a check of its own.
        if (std::isnan(qt))
            EXPECT_TRUE(std::isnan(v)) << text;
        else
            EXPECT_EQ(v, qt) << text;
    }
}
