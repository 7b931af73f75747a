// Justification table and text placement shared by every font: offsets, boxes, user origins and the
// text bytes the fonts read. A wrong row or sign moves every text of a drawing.
#include "dgn/draw_device.h"
#include "dgn/font_object.h"
#include "dgn/internal/font_kinds.h"
#include "tests/dgn/font_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace dgn;

// A font whose strings are one unit wide per character at any size.
class FixedFont final : public CDgnFont {
public:
    void Draw3D(IGDevice *, GTEXT3 *, const char *) override {}
    void Draw2D(IGDevice *, GTEXT2 *, const char *) override {}
    double GetWidth3D(IGDevice *, GTEXT3 *, const char *bytes) override { return CharCount(bytes); }
    double GetWidth2D(IGDevice *, GTEXT2 *, const char *bytes) override { return CharCount(bytes); }

protected:
    void DrawChar(FontRun &, unsigned char) override {}
};

struct FontRef {
    CDgnFont *font;
    explicit FontRef(CDgnFont *f) : font(f) {}
    ~FontRef() {
        if (font)
            font->Release();
    }
    CDgnFont *operator->() const { return font; }
};

GTEXT2 Text2(double size, GPOINT2 origin = {0, 0}, double angle = 0, int just = 2, int layout = 0,
             const void *attributes = nullptr) {
    GTEXT2 t{};
    t.justification = int16_t(just);
    t.lengthMultiplier = t.heightMultiplier = 1;
    t.height = size;
    t.rotation = angle;
    t.origin = origin;
    t.justification2 = int16_t(layout);
    t.textAttributes = attributes;
    return t;
}

void ExpectPoint(const GPOINT2 &p, double x, double y, const char *what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

TEST(FontJustification, CodesMapToTableIndexes) {
    const int expected[26] = {6, 3, 0, 0,  0, 0, 7, 4,  1, 0, 0, 0,  8,
                              5, 2, 0, 12, 0, 0, 0, 13, 0, 0, 0, 14, 0};
    for (int code = 0; code < 26; ++code)
        EXPECT_EQ(CvtJust(code), expected[code]) << "code " << code;
    EXPECT_EQ(CvtJust(-1), 0);
    EXPECT_EQ(CvtJust(26), 0);
    EXPECT_EQ(CvtJust(0x7FFF), 0);
}

TEST(FontJustification, OffsetsBetweenPointsOfABox) {
    struct Case {
        int from, to;
        double x, y;
    } cases[] = {
        {6, 2, 10, -2}, // top left to bottom right
        {0, 0, 0, 0},      {0, 8, 10, 2},      {1, 7, 0, 2},      {7, 1, 0, -2},
        {0, 4, 5, 0.8},    {9, 10, 10.8, 0}, // middle row, 0.2 x height outside on both sides
        {11, 15, 10.8, 0}, {20, 16, -10.8, 0}, {16, 11, 0, -2.9}, // margins: 0.25 below, 0.2 above
        {12, 0, 0, 0.5},   {17, 6, 0, -0.4},   {3, 5, 10, 0},     {-4, 2, 10, 0},
        {2, 99, -10, 0}, // indexes outside the table read row 0
    };
    FixedFont *font = new FixedFont;
    for (const Case &c : cases) {
        GPOINT2 d;
        font->GetJustOffset(10, 2, c.from, c.to, &d);
        EXPECT_NEAR(d.x, c.x, 1e-12) << c.from << " -> " << c.to;
        EXPECT_NEAR(d.y, c.y, 1e-12) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(font->Release(), 0);
}

TEST(FontPlacement, BoxesOfHorizontalRotatedLaidOutAndVerticalText) {
    FontRef font(new FixedFont);
    const unsigned char vertical[8] = {0, 0, 0, 0, 0x10, 0, 0, 0};
    struct Case {
        const char *what;
        GTEXT2 text;
        const char *bytes;
        GPOINT2 box[4], margin[4];
    } cases[] = {
        {"horizontal",
         Text2(2, {100, 50}),
         "0123456789",
         {{100, 50}, {110, 50}, {110, 52}, {100, 52}},
         {{99.6, 49.5}, {110.4, 49.5}, {110.4, 52.4}, {99.6, 52.4}}},
        {"quarter turn",
         Text2(2, {100, 50}, M_PI / 2),
         "0123456789",
         {{100, 50}, {100, 60}, {98, 60}, {98, 50}},
         {{100.5, 49.6}, {100.5, 60.4}, {97.6, 60.4}, {97.6, 49.6}}},
        {"laid out from the bottom centre",
         Text2(2, {0, 0}, 0, 2, 1),
         "0123456789",
         {{-5, 0}, {5, 0}, {5, 2}, {-5, 2}},
         {{-5.4, -0.5}, {5.4, -0.5}, {5.4, 2.4}, {-5.4, 2.4}}},
        // Five characters of size 2 stand in a box 2 wide and 6 high hanging from the origin; its
        // margins are taken from that height.
        {"vertical",
         Text2(2, {0, 0}, 0, 2, 0, vertical),
         "ABCDE",
         {{0, -6}, {2, -6}, {2, 0}, {0, 0}},
         {{-1.2, -7.5}, {3.2, -7.5}, {3.2, 1.2}, {-1.2, 1.2}}},
    };
    for (Case &c : cases) {
        GPOINT2 box[4], margin[4];
        font->GetBox2D(&c.text, c.bytes, box);
        font->GetMarginBox2D(nullptr, &c.text, c.bytes, margin);
        for (int i = 0; i < 4; ++i) {
            ExpectPoint(box[i], c.box[i].x, c.box[i].y, c.what);
            ExpectPoint(margin[i], c.margin[i].x, c.margin[i].y, c.what);
        }
        GLINE2 base;
        font->GetBaseline2D(nullptr, &c.text, c.bytes, &base);
        ExpectPoint(base.p1, c.box[0].x, c.box[0].y, c.what);
        ExpectPoint(base.p2, c.box[1].x, c.box[1].y, c.what);
    }
}

TEST(FontPlacement, ThreeDimensionalBoxesFollowTheQuaternion) {
    FontRef font(new FixedFont);
    GTEXT3 t{};
    t.lengthMultiplier = t.heightMultiplier = 1;
    t.height = 2;
    t.origin = {1, 2, 3};
    QIdentity(&t.rotation);
    GPOINT3 box[4];
    font->GetBox3D(&t, "0123456789", box);
    const GPOINT3 flat[4] = {{1, 2, 3}, {11, 2, 3}, {11, 4, 3}, {1, 4, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(box[i].x, flat[i].x, 1e-9);
        EXPECT_NEAR(box[i].y, flat[i].y, 1e-9);
        EXPECT_NEAR(box[i].z, flat[i].z, 1e-9);
    }
    // A turn about x tips the box's height into z; its baseline stays on x.
    const GPOINT3 axis{1, 0, 0};
    QRotDV(M_PI / 2, &axis, &t.rotation);
    font->GetBox3D(&t, "0123456789", box);
    EXPECT_NEAR(box[1].x - box[0].x, 10, 1e-9);
    EXPECT_NEAR(std::fabs(box[3].z - box[0].z), 2, 1e-9);
    EXPECT_NEAR(box[3].y - box[0].y, 0, 1e-9);
}

TEST(FontPlacement, UserOriginsByJustificationAndBack) {
    FontRef font(new FixedFont);
    struct Case {
        int code;
        double x, y; // user origin of "0123456789" (10 x 2) stored at (0, 0)
    } cases[] = {{2, 0, 0},   {0, 0, 2},     {14, 10, 0},    {7, 5, 0.8},
                 {12, 10, 2}, {16, 0, -0.5}, {24, 10, -0.5}, {3, 0, 0}};
    for (const Case &c : cases) {
        GTEXT2 t = Text2(2, {0, 0}, 0, c.code);
        GPOINT2 user;
        font->GetUserOrigin2D(nullptr, &t, "0123456789", &user);
        ExpectPoint(user, c.x, c.y, "user origin");
        // Setting the element from a rotated user origin and reading it back gives the same point.
        t.rotation = 0.7;
        const GPOINT2 at{-3, 8};
        font->SetUserOrigin2D(nullptr, &t, "0123456789", &at);
        font->GetUserOrigin2D(nullptr, &t, "0123456789", &user);
        ExpectPoint(user, at.x, at.y, "round trip");
    }
    GTEXT3 t3{};
    t3.justification = 14;
    t3.lengthMultiplier = t3.heightMultiplier = 1;
    t3.height = 2;
    QIdentity(&t3.rotation);
    GPOINT3 user3;
    font->GetUserOrigin3D(nullptr, &t3, "0123456789", &user3);
    EXPECT_NEAR(user3.x, 10, 1e-9);
    const GPOINT3 at3{5, 6, 7};
    font->SetUserOrigin3D(nullptr, &t3, "0123456789", &at3);
    EXPECT_NEAR(t3.origin.x, -5, 1e-9);
    EXPECT_NEAR(t3.origin.z, 7, 1e-9);
}

TEST(FontPlacement, WideTextMarkersAreSkippedWithinTheString) {
    struct Case {
        const char *bytes;
        int count;
    } cases[] = {
        {"\xFF\x01\x02\x03\xFE\x05"
         "AB",
         2}, // both markers: the characters start at the seventh byte
        {"\xFF\x01\x02\x03"
         "ABC",
         3},
        {"\xFE\x01"
         "ABCD",
         4},
        {"\xFF\x01", 0}, // a marker cut short by the terminator is not read past
        {"\xFE", 0},
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CharCount(c.bytes), c.count) << std::strlen(c.bytes);
    EXPECT_EQ(CharCount(nullptr), 0);
}

} // namespace
