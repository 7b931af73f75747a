// The applicability rule of lines, pages and manual links, serial recoding, and the number pictures.
#include "data/applicability.h"
#include "data/lookups.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tables of inputs and expected results are run through the serial recoding, the applicability
// test and the two number-picture functions, with no catalogue opened. The cases share one piece
// of state, the global SerialRecodeFlag, which the applicability test sets for each case and its
// fixture clears afterwards.
struct RecodeCase {
    const char *in, *out;
};

class Recode : public ::testing::TestWithParam<RecodeCase> {};

// The expected codes fit one unbroken run of characters: '1' becomes 'a', '9' becomes 'i', 'A'
// follows at 'j', and 'S', eighteen letters on, lands at '|'. '0' becomes 'Y', below that run and
// above 'T', which stays as it is.
TEST_P(Recode, ProductionCodeSortsInCodeOrder) {
    EXPECT_EQ(RecodeSerial(QString::fromLatin1(GetParam().in)), QString::fromLatin1(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Cases, Recode,
                         ::testing::Values(RecodeCase{"1-00012", "a-00012"}, RecodeCase{"9", "i"},
                                           RecodeCase{"A-12345", "j-12345"}, RecodeCase{"S-12345", "|-12345"},
                                           RecodeCase{"0-12345", "Y-12345"},
                                           RecodeCase{"T-12345", "T-12345"}, // T and later keep their code
                                           RecodeCase{"A-123", "A-123"},     // five characters: unchanged
                                           RecodeCase{"AB12345", "AB12345"}, // no dash
                                           RecodeCase{"0", "0"}, RecodeCase{"", ""}));

struct ApplyCase {
    const char *name;
    ApplicabilityFilter filter;
    bool recode;
    const char *from, *to, *model;
    int applies;
};

class Applies : public ::testing::TestWithParam<ApplyCase> {
protected:
    // The flag is global, so without this the "recoded" case would leave recoding on for tests
    // that run later in the process.
    void TearDown() override { SerialRecodeFlag = false; }
};

TEST_P(Applies, DecidesByRangeAndModel) {
    const ApplyCase &c = GetParam();
    SerialRecodeFlag = c.recode;
    EXPECT_EQ(TestApplicability(c.filter, QString::fromLatin1(c.from), QString::fromLatin1(c.to),
                                QString::fromLatin1(c.model)),
              c.applies);
}

ApplicabilityFilter Serial(const char *s, const char *model = "") {
    ApplicabilityFilter f;
    f.serial = QString::fromLatin1(s);
    f.model = QString::fromLatin1(model);
    return f;
}

// With the switch on, two ranges are compared for overlap: 1090-1200 meets 1000-1099 because 1090
// is not after 1099 and 1000 is not after 1200.
ApplicabilityFilter Range(const char *a, const char *b) {
    ApplicabilityFilter f;
    f.fromSerial = QString::fromLatin1(a);
    f.toSerial = QString::fromLatin1(b);
    f.rangeSwitch = 1;
    return f;
}

// Serials compare as text, so "105" comes before "1050". An empty bound is open. A model matches
// where it is followed by a comma or the end of the list: "M1" fails in "M12,M2" because a 2
// follows, while "12" matches the end of "M12". With recoding, "1-00100" becomes "a-00100" and
// sorts after "T-00001"; without it, '1' sorts before 'T' and the line does not apply.
INSTANTIATE_TEST_SUITE_P(
    Cases, Applies,
    ::testing::Values(ApplyCase{"inside", Serial("1050"), false, "1000", "1099", "", 1},
                      ApplyCase{"before_open_end", Serial("1050"), false, "1100", "", "", 0},
                      ApplyCase{"after_end", Serial("1100"), false, "1000", "1099", "", 0},
                      ApplyCase{"on_bounds", Serial("1099"), false, "1099", "1099", "", 1},
                      ApplyCase{"no_range", Serial("1050"), false, "", "", "", 1},
                      ApplyCase{"prefix_sorts_first", Serial("105"), false, "1050", "", "", 0},
                      ApplyCase{"ranges_overlap", Range("1090", "1200"), false, "1000", "1099", "", 1},
                      ApplyCase{"range_after", Range("1100", "1200"), false, "1000", "1099", "", 0},
                      ApplyCase{"range_before", Range("0900", "0999"), false, "1000", "1099", "", 0},
                      ApplyCase{"range_switch_ignores_serial",
                                [] {
                                    // Taken as a serial, "5" would sort after "1099" and fail; the
                                    // expected 1 comes from the empty, open range.
                                    auto f = Range("", "");
                                    f.serial = QStringLiteral("5");
                                    return f;
                                }(),
                                false, "1000", "1099", "", 1},
                      ApplyCase{"model_listed", Serial("", "M2"), false, "", "", "M1,M2,M3", 1},
                      ApplyCase{"model_last", Serial("", "M3"), false, "", "", "M1,M3", 1},
                      ApplyCase{"model_inside_longer", Serial("", "M1"), false, "", "", "M12,M2", 0},
                      ApplyCase{"model_suffix_counts", Serial("", "12"), false, "", "", "M12", 1},
                      ApplyCase{"line_without_models", Serial("", "M1"), false, "", "", "", 1},
                      ApplyCase{"range_fails_before_model", Serial("2000", "M1"), false, "1000", "1099", "M1",
                                0},
                      // Recoded, codes 1 to 9 sort after the plain letters from T on.
                      ApplyCase{"recoded", Serial("1-00100"), true, "T-00001", "", "", 1},
                      ApplyCase{"not_recoded", Serial("1-00100"), false, "T-00001", "", "", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// 100 inputs and a number of 100 digits, of which a picture writes the first 95 at most.
const std::string kHundred(100, 'X');
// The digits run 0741852963 and repeat every ten, so a dropped or shifted character shows up in
// the comparison.
const std::string kDigits = [] {
    std::string d;
    for (int i = 0; i < 100; ++i)
        d += char('0' + i * 7 % 10);
    return d;
}();
const std::string kDigitsWritten = kDigits.substr(0, 95);

// Holds bare pointers, so the long texts come from strings at namespace scope that outlive the
// cases.
struct PictureCase {
    const char *picture, *number, *formatted, *unformatted;
};

class Picture : public ::testing::TestWithParam<PictureCase> {};

// RemoveTemplate is given the expected text rather than ApplyTemplate's result, so a failure in
// one does not carry over to the other.
TEST_P(Picture, FormatsAndUndoes) {
    const PictureCase &c = GetParam();
    const QString pic = QString::fromLatin1(c.picture);
    EXPECT_EQ(ApplyTemplate(QString::fromLatin1(c.number), pic), QString::fromLatin1(c.formatted));
    EXPECT_EQ(RemoveTemplate(QString::fromLatin1(c.formatted), pic), QString::fromLatin1(c.unformatted));
}

// A slash makes the next picture character a literal: in "AA/9999" the "/9" writes a 9 and three
// inputs remain, so "AB123" becomes "AB9123", and "//9" writes "/5" for "5".
INSTANTIATE_TEST_SUITE_P(
    Cases, Picture,
    ::testing::Values(PictureCase{"99-999", "12345", "12-345", "12345"},
                      PictureCase{"99-999", "12", "12", "12"}, // trailing literal not written
                      PictureCase{"AA/9999", "AB123", "AB9123", "AB123"},
                      PictureCase{"X-NNN", "A12345", "A-123", "A123"}, // extra characters dropped
                      PictureCase{"", "ABC", "ABC", "ABC"}, PictureCase{"//9", "5", "/5", "5"},
                      // Inputs alone: the number as it is, cut to the picture and to 95 characters.
                      PictureCase{"9ANX", "1b", "1b", "1b"}, PictureCase{"XXXX", "AB12", "AB12", "AB12"},
                      PictureCase{"XXXX", "AB123", "AB12", "AB12"},
                      PictureCase{kHundred.c_str(), kDigits.c_str(), kDigitsWritten.c_str(),
                                  kDigitsWritten.c_str()}));

} // namespace
