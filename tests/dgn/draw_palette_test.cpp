// Palette and extents device: wrong colours or a wrong box show on every drawing.
#include "dgn/draw_extents.h"
#include "dgn/draw_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace dgn;

namespace {

// Checks two parts of the drawing code: the palette that turns colour numbers into COLORREF
// values, and the device that measures a bounding box instead of drawing. Palette tests share
// process-wide state, the bound file table and the by-level and by-cell symbologies, so their
// fixture resets these before each test. Extents tests make a device of their own and read its box
// through one pointer that follows later draws. Expected colours are packed with red in the low
// byte, so Rgb(1, 2, 3) is 0x030201.
constexpr COLORREF Rgb(unsigned r, unsigned g, unsigned b) {
    return r | g << 8 | b << 16;
}

class Palette : public testing::Test {
protected:
    // With no table bound, lookups fall to the default palette; zeroed symbologies keep one test's
    // by-level or by-cell colour out of the next.
    void SetUp() override {
        BindPalette(nullptr);
        ByLevelSymbology = {0, 0, 0};
        ByCellSymbology = {0, 0, 0};
    }
    void TearDown() override { BindPalette(nullptr); }
};

struct DefaultEntry {
    unsigned index;
    COLORREF colour;
};

class DefaultPalette : public Palette, public testing::WithParamInterface<DefaultEntry> {};

TEST_P(DefaultPalette, Entry) {
    EXPECT_EQ(LookupColor(GetParam().index), GetParam().colour) << GetParam().index;
    // The plain and the raw lookup must agree here, because the default palette has no background
    // swap; they can differ once a file table is bound.
    EXPECT_EQ(LookupRawColor(GetParam().index), GetParam().colour) << GetParam().index;
}

// The samples pin the fall in brightness: entries 15, 31 and 239 share a hue at 240, 225 and 30, a
// step of 15 for every 16 entries, as (239 - 15) / 16 = 14 and 240 - 14 * 15 = 30. Entry 10 and
// the last two, 254 and 255, are listed with values of their own.
INSTANTIATE_TEST_SUITE_P(
    Entries, DefaultPalette,
    testing::Values(DefaultEntry{0, Rgb(255, 255, 255)}, DefaultEntry{3, Rgb(255, 0, 0)},
                    DefaultEntry{6, Rgb(255, 127, 0)}, DefaultEntry{10, Rgb(254, 0, 96)},
                    DefaultEntry{15, Rgb(0, 240, 240)}, DefaultEntry{16, Rgb(240, 240, 240)},
                    DefaultEntry{17, Rgb(0, 0, 240)}, DefaultEntry{22, Rgb(240, 122, 0)},
                    DefaultEntry{23, Rgb(0, 240, 240)}, DefaultEntry{24, Rgb(240, 240, 240)},
                    DefaultEntry{31, Rgb(0, 225, 225)}, DefaultEntry{32, Rgb(225, 225, 225)},
                    DefaultEntry{38, Rgb(225, 117, 0)}, DefaultEntry{239, Rgb(0, 30, 30)},
                    DefaultEntry{253, Rgb(30, 0, 30)}, DefaultEntry{254, Rgb(192, 192, 192)},
                    DefaultEntry{255, Rgb(0, 0, 0)}));

TEST_F(Palette, ByCellAndByLevelValuesAreReplacedOnce) {
    ByCellSymbology.color = 4;
    ByLevelSymbology.color = 2;
    // By cell resolves to colour 4, yellow. By level resolves to colour 2, green, and number 256
    // gives that same green.
    EXPECT_EQ(LookupColor(0xFFFFFFFE), Rgb(255, 255, 0));
    EXPECT_EQ(LookupColor(0xFFFFFFFF), Rgb(0, 255, 0));
    EXPECT_EQ(LookupColor(256), Rgb(0, 255, 0));
    ByCellSymbology.color = 0xFFFFFFFF; // a by-cell colour that is itself by level
    // Two replacements in a row: by cell gives by level, which gives colour 2.
    EXPECT_EQ(LookupColor(0xFFFFFFFE), Rgb(0, 255, 0));
}

TEST_F(Palette, FileTableIsShiftedByOneAndHidesTheBackground) {
    // Row 0 of the table holds colour 255, the background, and row n + 1 holds colour n, so colour
    // 3 is read from row 4.
    auto table = std::make_shared<FileColorTable>();
    for (auto &t : table->rgb)
        t[0] = t[1] = t[2] = 0;
    table->rgb[0][0] = table->rgb[0][1] = table->rgb[0][2] = 255; // background (colour 255) white
    table->rgb[1][0] = table->rgb[1][1] = table->rgb[1][2] = 255; // colour 0 white too
    table->rgb[4][0] = 10;                                        // colour 3
    BindPalette(table);
    EXPECT_EQ(LookupRawColor(0), Rgb(255, 255, 255));
    // Colour 0 equals the white background and would vanish on it, so the plain lookup returns the
    // inverse, black. The raw lookup above still gives the stored white.
    EXPECT_EQ(LookupColor(0), Rgb(0, 0, 0));
    EXPECT_EQ(LookupColor(3), Rgb(10, 0, 0));

    // Moving the background to dark blue ends the clash for colour 0, which shows as white again.
    // Colour 255 now equals the background itself and comes out inverted: 255 - 0, 255 - 0, 255 -
    // 128 = 127.
    SetPalette(255, Rgb(0, 0, 128));
    EXPECT_EQ(LookupRawColor(255), Rgb(0, 0, 128));
    EXPECT_EQ(table->rgb[0][2], 128); // written into the file's own table
    EXPECT_EQ(LookupColor(0), Rgb(255, 255, 255));
    EXPECT_EQ(LookupColor(255), Rgb(255, 255, 127));
    SetPalette(3, Rgb(1, 2, 3));
    EXPECT_EQ(LookupRawColor(3), Rgb(1, 2, 3));
}

// The palette must not read a table that its file has dropped (ASan checks the read).
TEST_F(Palette, DroppedTableIsNotReadAgain) {
    auto table = std::make_shared<FileColorTable>();
    for (auto &t : table->rgb)
        t[0] = t[1] = t[2] = 7;
    BindPalette(table);
    EXPECT_EQ(LookupRawColor(3), Rgb(7, 7, 7));
    // The test holds the one owning pointer, so this frees the table. The lookup after it must
    // fall back to the default red, which means that binding may not keep the table alive.
    table.reset(); // the file went away with its table
    EXPECT_EQ(LookupRawColor(3), Rgb(255, 0, 0));
    // Entry 44 is watched because 300 - 256 = 44: an index cut to eight bits would overwrite it.
    const COLORREF before = LookupRawColor(44);
    SetPalette(300, Rgb(1, 1, 1)); // beyond the default palette: ignored
    SetPalette(-5, Rgb(1, 1, 1));
    EXPECT_EQ(LookupRawColor(44), before);
}

TEST_F(Palette, DefaultEntriesCanBeSet) {
    SetPalette(255, Rgb(20, 30, 40));
    EXPECT_EQ(LookupColor(255), Rgb(20, 30, 40)); // the default palette never inverts
    // Puts the default black back. The change went into the default palette itself, which outlives
    // the test, and the DefaultPalette case for entry 255 expects black.
    SetPalette(255, Rgb(0, 0, 0));
}

TEST(Extents, TwoDPointsKeepTheDepthAtZero) {
    std::unique_ptr<IGExtents> e(IGExtents::Make());
    EXPECT_EQ(e->GetDeviceType(), 2);
    EXPECT_FALSE(e->GetExtents()->valid);
    GPOINT2 p{3, 4};
    e->DrawPoint2D(&p);
    // The pointer is kept through the later draws and the Reset, so the checks below read the live
    // box and not a copy.
    const GEXTENTS *x = e->GetExtents();
    EXPECT_TRUE(x->valid);
    EXPECT_EQ(x->lowX, 3);
    EXPECT_EQ(x->highY, 4);
    EXPECT_EQ(x->lowZ, 0);
    // The box merges the points: (3, 4, 0) and (1, 1, 5) give lows 1, 1, 0 and highs 3, 4, 5.
    GPOINT3 q{1, 1, 5};
    e->DrawPoint3D(&q);
    EXPECT_EQ(x->lowX, 1);
    EXPECT_EQ(x->lowY, 1);
    EXPECT_EQ(x->lowZ, 0);
    EXPECT_EQ(x->highX, 3);
    EXPECT_EQ(x->highY, 4);
    EXPECT_EQ(x->highZ, 5);

    e->Reset();
    EXPECT_FALSE(x->valid);
    EXPECT_EQ(x->highZ, 5); // coordinates stay until the next point
    // A negative point shows that the first point after a Reset replaces the old box. Merged with
    // it, highX would stay 3 and highZ 5.
    GPOINT2 r{-2, -2};
    e->DrawPoint2D(&r);
    EXPECT_EQ(x->highX, -2);
    EXPECT_EQ(x->highZ, 0);
}

TEST(Extents, CurvesAreMeasuredWithSixtyFourSegments) {
    std::unique_ptr<IGExtents> e(IGExtents::Make());
    // Sixty-four equal steps put vertices at each quarter turn, 16 steps apart, so the polygon
    // touches the true extremes and the tolerance can be tiny.
    GELIP2 circle{10, 10, 0, {0, 0}};
    e->DrawEllipse2D(&circle);
    const GEXTENTS *x = e->GetExtents();
    EXPECT_NEAR(x->lowX, -10, 1e-9);
    EXPECT_NEAR(x->highX, 10, 1e-9);
    EXPECT_NEAR(x->lowY, -10, 1e-9);
    EXPECT_NEAR(x->highY, 10, 1e-9);

    e->Reset();
    // A quarter turn of radius 5 about (100, 0) runs from (105, 0) to (100, 5); its end points
    // alone fix the box.
    GELA2 quarter{0, 1.5707963267948966, 5, 5, 0, {100, 0}};
    e->DrawArc2D(&quarter);
    EXPECT_NEAR(x->lowX, 100, 1e-9);
    EXPECT_NEAR(x->highX, 105, 1e-9);
    EXPECT_NEAR(x->highY, 5, 1e-9);
}

TEST(Extents, StackPlacesEveryPointAndOtherOperationsDoNothing) {
    std::unique_ptr<IGExtents> e(IGExtents::Make());
    e->GetTMStack()->Push();
    e->GetTMStack()->Translate(100, 0, 0);
    e->SetColor(3);
    e->BeginFill(nullptr);
    e->ClipToPolygons();
    GPOINT3 shape[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 2}};
    e->DrawShape3D(3, shape);
    e->EndFill(nullptr);
    const GEXTENTS *x = e->GetExtents();
    EXPECT_EQ(x->lowX, 100);
    EXPECT_EQ(x->highX, 101);
    EXPECT_EQ(x->highZ, 2);

    e->Reset();
    // Drops the translation by 100, so the bitmap spans x 10 to 14 and, hanging down from its
    // origin, y 17 to 20.
    e->GetTMStack()->Pop();
    GPOINT2 origin{10, 20};
    e->DrawBitmap2D(nullptr, &origin, 4, 3); // top left corner at the origin
    EXPECT_EQ(x->lowY, 17);
    EXPECT_EQ(x->highX, 14);

    std::vector<GPOINT2> many(10000, GPOINT2{0, 0});
    // The far point is the last of 10000, so highX reaches 5000 only if the whole list is
    // measured.
    many.back() = {5000, 0};
    e->DrawLineString2D(unsigned(many.size()), many.data()); // no limit on the count
    EXPECT_EQ(x->highX, 5000);
    GTEXT2 text{};
    e->DrawText2D(&text, "ABC", 0); // no file: text measures nothing
    EXPECT_EQ(x->highX, 5000);
}

} // namespace
