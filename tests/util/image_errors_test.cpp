/*
 * Checks how ImageGear error codes become texts, how a list of codes becomes a message box, and
 * how a resolution given as a fraction and a unit becomes dots per inch. The code table and the
 * string table run in parallel, so a change to one has to be matched in the other.
 */
#include "util/image_errors.h"

#include "platform/message_box.h"
#include "util/load_text.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ImageErrors, CodeTableAndTexts) {
    // Every code once, ascending, and every position has its text in the string table.
    EXPECT_TRUE(std::is_sorted(ImageGearErrorCodes.begin(), ImageGearErrorCodes.end()));
    // is_sorted accepts equal neighbours, so the distinct codes are counted as well.
    EXPECT_EQ(std::set<int>(ImageGearErrorCodes.begin(), ImageGearErrorCodes.end()).size(), 193u);
    for (int k = 0; k < 193; ++k)
        EXPECT_FALSE(LoadText(5400 + k).isEmpty()) << 5400 + k;

    struct Case {
        int code;
        const char *text;
    };
    // INT_MIN has no positive counterpart in an int, so merely dropping its sign would overflow.
    const Case cases[] = {
        {1, "IGE_FAILURE"},
        {-100, "IGE_NOT_DONE_YET"},
        {-2480, "Please import again using type TIFF LZW"},
        {12345, "IGE_UNKNOWN_ERROR"},
        {0, "IGE_UNKNOWN_ERROR"},
        {INT_MIN, "IGE_UNKNOWN_ERROR"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageGearErrorText(c.code), QLatin1String(c.text)) << c.code;
    // 5592 is 5400 + 192, the text of the last position.
    EXPECT_EQ(ImageGearErrorText(-7020), LoadText(5592));
}

TEST(ImageErrors, ReportShowsTheStackUnlessItEndsInImportAgain) {
    struct Case {
        QList<int> codes;
        QStringList boxes;
    };
    // The last code decides: -2480 at the end means no box, while the same two codes the other way
    // round give one box with a line for each code in list order.
    const Case cases[] = {
        {{-2480, -100}, {"Please import again using type TIFF LZW\nIGE_NOT_DONE_YET\n"}},
        {{-1}, {"IGE_FAILURE\n"}},
        {{-100, -2480}, {}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        MessageBoxRecorder recorder;
        ReportImageGearErrors(c.codes);
        EXPECT_EQ(recorder.texts(), c.boxes);
        for (const QString &caption : recorder.captions())
            EXPECT_EQ(caption, QStringLiteral("ImageGear Error"));
        for (const unsigned type : recorder.types())
            EXPECT_EQ(type, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    }
}

TEST(ImageErrors, Resolution) {
    struct Case {
        int numerator, denominator, unit, dpi;
    };
    // 600/2 under unit 3 gives 300, and 118 under unit 2 gives 300, since 118 * 2.54 = 299.72 is
    // rounded. A zero denominator, a result that is zero, negative or too large, and unit 1 all
    // fall back to 150. The INT_MAX and INT_MIN rows would overflow plain int arithmetic.
    const Case cases[] = {
        {300, 1, 3, 300}, {6000, 1, 3, 150}, {600, 2, 3, 300},     {300, 0, 3, 150},      {300, 1, 1, 150},
        {118, 1, 2, 300}, {2, 1, 4, 508},    {3000, 1, 5, 300},    {12, 1, 6, 305},       {300, 1, 99, 300},
        {0, 1, 3, 150},   {-300, 1, 3, 150}, {INT_MAX, 1, 4, 150}, {INT_MIN, -1, 3, 150},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetImageResolution(c.numerator, c.denominator, c.unit), c.dpi)
            << c.numerator << "/" << c.denominator << " unit " << c.unit;
}

} // namespace
