// Windows-1252 both ways: the 0x80..0x9F block, the five undefined bytes, and what cannot be written.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pairs a code page byte with the one UTF-16 unit it must decode to; each pair is checked in both
// directions, a loop then covers all 256 byte values, and a second table holds text that cannot be
// encoded in full.
struct ByteCase {
    unsigned char byte;
    char16_t unicode;
};

class CodepageByte : public testing::TestWithParam<ByteCase> {};

TEST_P(CodepageByte, DecodesAndEncodesBack) {
    const ByteCase c = GetParam();
    const char raw = static_cast<char>(c.byte);
    // The explicit length of 1 keeps the 0x00 case a one-byte input instead of an empty string.
    const QString text = FromAnsi(QByteArrayView(&raw, 1));
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text[0].unicode(), c.unicode);
    EXPECT_EQ(ToAnsi(text), QByteArray(1, raw));
}

// The undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D must decode to the control character of the
// same number. Test names use the decimal value, so 0x80 runs as Byte128.
INSTANTIATE_TEST_SUITE_P(
    Table, CodepageByte,
    testing::Values(ByteCase{0x41, u'A'}, ByteCase{0x80, 0x20AC}, ByteCase{0x81, 0x0081},
                    ByteCase{0x8A, 0x0160}, ByteCase{0x8D, 0x008D}, ByteCase{0x8F, 0x008F},
                    ByteCase{0x90, 0x0090}, ByteCase{0x92, 0x2019}, ByteCase{0x96, 0x2013},
                    ByteCase{0x9D, 0x009D}, ByteCase{0x9F, 0x0178}, ByteCase{0xA0, 0x00A0},
                    ByteCase{0xE9, 0x00E9}, ByteCase{0xFF, 0x00FF}, ByteCase{0x00, 0x0000}),
    [](const testing::TestParamInfo<ByteCase> &info) { return "Byte" + std::to_string(info.param.byte); });

TEST(Codepage, EveryByteSurvivesTheRoundTrip) {
    QByteArray all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToAnsi(text), all);
}

struct UnmappableCase {
    // Becomes the test name's suffix, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    QString text;
    QByteArray expected;
};

class CodepageUnmappable : public testing::TestWithParam<UnmappableCase> {};

TEST_P(CodepageUnmappable, BecomesQuestionMark) {
    EXPECT_EQ(ToAnsi(GetParam().text), GetParam().expected);
}

// In Mixed, the euro sign becomes 0x80, é becomes 0xE9 and U+0142 becomes '?'. The expected
// literal is split after \x80 because the following 5 would otherwise be read as another hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Table, CodepageUnmappable,
    testing::Values(UnmappableCase{"Cjk", QString::fromUtf8("A\u4E2DB"), "A?B"},
                    // A C1 control the code page gives another character to has no byte of its own.
                    UnmappableCase{"C1WithOtherMeaning", QString(QChar(0x0080)), "?"},
                    // One character outside the BMP is one '?', not two.
                    UnmappableCase{"SurrogatePair", QString::fromUtf8("x\U0001F600y"), "x?y"},
                    UnmappableCase{"LoneSurrogate", QString(QChar(0xD800)), "?"},
                    UnmappableCase{"Mixed", QString::fromUtf8("\u20AC5 caf\u00E9 \u0142"),
                                   "\x80"
                                   "5 caf\xE9 ?"}),
    [](const testing::TestParamInfo<UnmappableCase> &info) { return info.param.name; });

} // namespace
