// Position codes and their texts, and the strict number reading of quantities.
#include "shopping/position_dlgs.h"
#include "shopping/positions.h"

#include <gtest/gtest.h>

namespace {

struct PositionCase {
    const char *code;
    const char *text;
};

// The quotes make the empty code visible in a test's output.
void PrintTo(const PositionCase &c, std::ostream *os) {
    *os << '"' << c.code << '"';
}

class PositionTexts : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionTexts, CodeGivesText) {
    EXPECT_EQ(PositionText(QString::fromUtf8(GetParam().code)), QString::fromUtf8(GetParam().text));
}

// The first character is the kind, the second the choice within it. A kind alone or with 0 reads
// None. The text is empty when the kind has no such choice (13), has no texts (Q1), or is no kind
// at all (01, a1).
INSTANTIATE_TEST_SUITE_P(Cases, PositionTexts,
                         ::testing::Values(PositionCase{"42", "Front Right"}, PositionCase{"4", "None"},
                                           PositionCase{"40", "None"}, PositionCase{"Q1", ""},
                                           PositionCase{"11", "Left"}, PositionCase{"13", ""},
                                           PositionCase{"54", "Bottom Right"}, PositionCase{"", ""},
                                           PositionCase{"01", ""}, PositionCase{"a1", ""}));

TEST(PositionCodes, KindsAndChoices) {
    // Digits 1 to 9 stand for themselves and A to Z continue with 10 to 35, so Q, 16 places after
    // A, is 26. 0 means no kind, and 36 lies past the last letter.
    EXPECT_EQ(PositionKindOf(QLatin1Char('9')), 9);
    EXPECT_EQ(PositionKindOf(QLatin1Char('A')), 10);
    EXPECT_EQ(PositionKindOf(QLatin1Char('Z')), 35);
    EXPECT_EQ(PositionKindOf(QLatin1Char('0')), 0);
    EXPECT_EQ(PositionKindChar(26), QLatin1Char('Q'));
    EXPECT_TRUE(PositionKindChar(36).isNull());
    // Choosing "None" on 31 leaves the kind alone, which then reads "None".
    EXPECT_EQ(PositionCodeAfterChoice(QStringLiteral("31"), 0), QStringLiteral("3"));
    EXPECT_EQ(PositionText(PositionCodeAfterChoice(QStringLiteral("31"), 0)), QStringLiteral("None"));
    EXPECT_EQ(PositionCodeAfterChoice(QStringLiteral("4"), 3), QStringLiteral("43"));
    // A choice of -1 works like 0: the second character goes and the kind stays.
    EXPECT_EQ(PositionCodeAfterChoice(QStringLiteral("42"), -1), QStringLiteral("4"));
}

// `value` counts just for accepted texts; refused ones carry a 0 that is not compared.
struct QuantityCase {
    const char *text;
    bool ok;
    double value;
};

void PrintTo(const QuantityCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class Quantities : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(Quantities, OnlyPlainDecimalNumbersAreQuantities) {
    const std::optional<double> v = ParseQuantity(QString::fromUtf8(GetParam().text));
    // Must be an ASSERT: if a text were wrongly accepted, the check below would go on to compare
    // it with the placeholder 0.
    ASSERT_EQ(v.has_value(), GetParam().ok);
    if (v) {
        EXPECT_DOUBLE_EQ(*v, GetParam().value);
    }
}

// A comma serves as the decimal sign too, and blanks around the number are ignored. Signs,
// exponents, hex, inf and nan are refused, although common number parsers take several of them.
INSTANTIATE_TEST_SUITE_P(Cases, Quantities,
                         ::testing::Values(QuantityCase{"2", true, 2}, QuantityCase{" 7.5 ", true, 7.5},
                                           QuantityCase{".5", true, 0.5}, QuantityCase{"3.", true, 3},
                                           QuantityCase{"inf", false, 0}, QuantityCase{"nan", false, 0},
                                           QuantityCase{"-1", false, 0}, QuantityCase{"1e3", false, 0},
                                           QuantityCase{"0x10", false, 0}, QuantityCase{"", false, 0},
                                           QuantityCase{"abc", false, 0}, QuantityCase{"1,5", true, 1.5},
                                           QuantityCase{"-0,5", false, 0}, QuantityCase{"1.2.3", false, 0}));

} // namespace
