// Measurements of the editor's dialogs, the size box and the page set-up margins.
#include "textedit/measurement.h"

#include "tests/textedit/test_app.h"

#include <climits>
#include <cstdlib>

namespace {

// The numbers matter, not just the names: they are passed as the int unit argument and also index
// TextUnits() in ShownValuesParseBack.
enum Unit { Inches = 0, Centimetres = 1, Points = 2, Picas = 3 };
constexpr int Refused = INT_MIN;

struct ParseCase {
    const char *text;
    int unit;
    int twips;
};

class MeasurementParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MeasurementParse, Twips) {
    const ParseCase c = GetParam();
    const std::optional<int> v = ParseMeasurement(QString::fromUtf8(c.text), c.unit);
    // The empty optional is checked on its own. *v is streamed only when the expectation fails,
    // which is when v holds a value.
    if (c.twips == Refused)
        EXPECT_FALSE(v.has_value()) << *v;
    else
        EXPECT_EQ(v.value_or(Refused), c.twips);
}

// A unit written in the text wins over the unit argument: "4.5pt" under Inches is 4.5 * 20 = 90.
// The centimetre results fit 568 twips to the centimetre: 2.54 * 568 = 1442.72, so 1443 and not
// 1440.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeasurementParse,
    ::testing::Values(ParseCase{"2.54", Centimetres, 1443}, ParseCase{"1 in", Centimetres, 1440},
                      ParseCase{" 1.5 INCHES ", Points, 2160}, ParseCase{"1\"", Points, 1440},
                      ParseCase{"4.5", Points, 90}, ParseCase{"4.5pt", Inches, 90},
                      ParseCase{"2 pi", Inches, 480}, ParseCase{"-0.5", Inches, -720},
                      ParseCase{"1.27 cm", Inches, 721}, ParseCase{"", Inches, Refused},
                      ParseCase{"abc", Inches, Refused}, ParseCase{"3 mm", Inches, Refused},
                      ParseCase{"1e9", Inches, Refused}, ParseCase{"99999999999", Inches, Refused}));

struct FormatCase {
    int twips;
    int unit;
    const char *shown;
};

class MeasurementFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MeasurementFormat, Text) {
    EXPECT_EQ(FormatMeasurement(GetParam().twips, GetParam().unit), QString::fromUtf8(GetParam().shown));
}

// Trailing zeros are dropped in "1\"" but kept in "1.20 cm", where 682 / 568 is 1.2007.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeasurementFormat,
    ::testing::Values(FormatCase{1440, Inches, "1\""}, FormatCase{720, Centimetres, "1.27 cm"},
                      FormatCase{90, Points, "4.5 pt"}, FormatCase{682, Centimetres, "1.20 cm"},
                      FormatCase{1443, Centimetres, "2.54 cm"}, FormatCase{-720, Inches, "-0.5\""},
                      FormatCase{0, Picas, "0 pi"}, FormatCase{31680, Inches, "22\""}));

// What a field shows reads back within a hundredth of the unit (the decimals rule may drop a last digit).
TEST(Measurement, ShownValuesParseBack) {
    for (int unit = 0; unit < 4; ++unit)
        for (int twips = -31680; twips <= 31680; twips += 97) {
            const std::optional<int> held = ParseMeasurement(FormatMeasurement(twips, unit), unit);
            // An assertion and not an expectation, because the next line dereferences held.
            ASSERT_TRUE(held.has_value());
            // With 1440 twips to the inch the allowance is 1440 / 100 + 1 = 15 twips.
            EXPECT_LE(std::abs(*held - twips), TextUnits()[size_t(unit)].twips / 100 + 1);
        }
}

struct SizeCase {
    const char *text;
    int twips; // -1 empty, -2 not a number
    bool inRange;
};

class FontSizeBox : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FontSizeBox, ReadsAndChecks) {
    const int t = ReadFontSizeText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(t, GetParam().twips);
    EXPECT_EQ(FontSizeInRange(t), GetParam().inRange);
}

// Sizes are held as twentieths of a point, so "1638" gives 32760. Being readable and being in
// range are separate: "0.5" reads as 10 and "2000" as 40000, yet both are out of range. "-3" reads
// as 0, not as -2.
INSTANTIATE_TEST_SUITE_P(Cases, FontSizeBox,
                         ::testing::Values(SizeCase{"10.5", 210, true}, SizeCase{" 12\t", 240, true},
                                           SizeCase{"0.5", 10, false}, SizeCase{"2000", 40000, false},
                                           SizeCase{"1638", 32760, true}, SizeCase{"abc", -2, false},
                                           SizeCase{"12pt", -2, false}, SizeCase{"", -1, false},
                                           SizeCase{"-3", 0, false}));

TEST(FontSizeBox, ShowsWholeAndHalfPoints) {
    EXPECT_EQ(FontSizeText(210), QStringLiteral("10.5"));
    EXPECT_EQ(FontSizeText(200), QStringLiteral("10"));
    // 199 twips is 9.95 pt and shows as 10; -1, the value for an empty box, shows as empty text.
    EXPECT_EQ(FontSizeText(199), QStringLiteral("10"));
    EXPECT_EQ(FontSizeText(-1), QString());
}

TEST(PageSetup, MarginsRoundToTensOfTheDialogsMeasure) {
    EXPECT_EQ(MarginToDialog(1800, true), 3180); // 3175 hundredths of a millimetre
    // The way back is not exact: 3180 * 1440 / 2540 is 1802.8, so a margin of 1800 returns as
    // 1803.
    EXPECT_EQ(MarginFromDialog(3180, true), 1803);
    EXPECT_EQ(MarginToDialog(1440, false), 1000);
    // The dialog's value is rounded to tens first, 1004 to 1000; converted directly it would give
    // 1446.
    EXPECT_EQ(MarginFromDialog(1004, false), 1440);
    // Halves round away from zero on both sides, so -3175 becomes -3180 and not -3170.
    EXPECT_EQ(MarginToDialog(-1800, true), -3180);
}

} // namespace
