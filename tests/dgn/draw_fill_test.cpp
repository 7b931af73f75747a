// Fills, loop joining and clip polygons: pieces of a boundary must close into the right region.
#include "draw_support.h"
#include "record_fake_file.h"

#include "dgn/draw_palette.h"
#include "dgn/linkage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dgn;
using dgn::test::Canvas;

namespace {

// The tests reach these colours through palette indices 3 for red, 1 for blue and 2 for green,
// with the palette that BindPalette(nullptr) sets.
const QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), Green = qRgb(0, 255, 0),
           White = qRgb(255, 255, 255);

class Fills : public dgntest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // Palette and by-level symbology are set again for every test, so that a value changed by
        // another test cannot shift the expected pixels.
        BindPalette(nullptr);
        ByLevelSymbology = {0, 0, 0};
    }
    // Fill information of a fresh element (the record list owns and frees both).
    static IFillInfo *MakeFill(int kind, int hatch, uint32_t colour) {
        IFillInfo *info = IFillInfo::MakeFor(new CGraphicElement);
        info->GetRecord()->kind = kind;
        info->GetRecord()->mode = hatch;
        info->GetRecord()->color = colour;
        return info;
    }
};

// Device rows run downward: world y maps to row (height - y).
void Square(IGDevice *d, double x0, double y0, double x1, double y1, bool asLines) {
    GPOINT2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!asLines) {
        d->DrawShape2D(4, p);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // The modulo makes the last side run from corner 3 back to corner 0, so neighbouring lines
        // share exactly equal end points and can be joined.
        GLINE2 l{p[i], p[(i + 1) % 4]};
        d->DrawLine2D(&l);
    }
}

TEST_F(Fills, FourLinesCloseIntoOneFilledSquareWithItsOutline) {
    Canvas c(60, 60);
    c.PixelView();
    c.device->SetColor(3);     // outline red
    c.device->SetFillColor(1); // fill blue
    c.device->BeginFill(nullptr);
    Square(c.device.get(), 10, 10, 50, 50, true);
    EXPECT_EQ(test::NonWhite(c.image), 0); // collected, not drawn
    ASSERT_NE(c.device->FillCollector(), nullptr);
    c.device->EndFill(nullptr);
    EXPECT_EQ(c.device->FillCollector(), nullptr);
    // The ring count is still readable after the fill. One ring shows that the four separate lines
    // were joined rather than closed one by one.
    EXPECT_EQ(c.device->RingCount(), 1);
    const QImage &img = c.Done();
    EXPECT_EQ(img.pixel(30, 30), Blue);
    EXPECT_EQ(img.pixel(10, 30), Red); // the outline is drawn over the fill
    // Row 50 is world y = 60 - 50 = 10, the bottom side of the square.
    EXPECT_EQ(img.pixel(30, 50), Red);
    EXPECT_EQ(img.pixel(5, 5), White);
}

TEST_F(Fills, SquareInsideASquareLeavesAHole) {
    Canvas c(60, 60);
    c.PixelView();
    c.device->SetFillColor(2);
    c.device->BeginFill(nullptr);
    Square(c.device.get(), 5, 5, 55, 55, false);
    // Both squares list their corners in the same direction, so a non-zero winding count would be
    // 2 in the middle and fill it. The white centre expected below needs the inner ring to cancel
    // the outer one.
    Square(c.device.get(), 20, 20, 40, 40, false);
    c.device->EndFill(nullptr);
    const QImage &img = c.Done();
    EXPECT_EQ(img.pixel(12, 30), Green);
    EXPECT_EQ(img.pixel(30, 30), White);
}

TEST_F(Fills, OpenChainIsClosedStraight) {
    Canvas c(60, 60);
    c.PixelView();
    c.device->SetFillColor(1);
    c.device->BeginFill(nullptr);
    // The missing side is the top one, from (50, 50) back to (10, 50). Row 12 is world y 48, just
    // inside it, and row 5 is world y 55, just beyond.
    GPOINT2 u[4] = {{10, 50}, {10, 10}, {50, 10}, {50, 50}}; // ends apart at the top
    c.device->DrawLineString2D(4, u);
    c.device->EndFill(nullptr);
    const QImage &img = c.Done();
    EXPECT_EQ(img.pixel(30, 12), Blue); // near the closing edge
    EXPECT_EQ(img.pixel(30, 5), White);
}

TEST_F(Fills, ChainsInOppositeDirectionsJoinAfterOneIsReversed) {
    Canvas c(60, 60);
    c.PixelView();
    CFillLoops loops(c.device.get());
    // Both chains start at (10, 10) and end at (50, 50), one by the lower right corner and one by
    // the upper left. Head-to-tail joining is therefore impossible until one of them is turned
    // round.
    const GPOINT2 a[3] = {{10, 10}, {50, 10}, {50, 50}}, b[3] = {{10, 10}, {10, 50}, {50, 50}};
    loops.AddChain2D(3, a);
    loops.AddChain2D(3, b);
    loops.JoinChains();
    int starts = 0, marks = 0;
    for (unsigned i = 0; i < loops.Count(); ++i) {
        const auto &v = loops.Vertices()[i];
        // After joining, the ring carries a single loop start, and no chain marks may remain on
        // the vertices that used to be ends.
        starts += (v.flags & CFillLoops::LoopStart) != 0;
        marks += (v.flags & (CFillLoops::ChainStart | CFillLoops::ChainEnd)) != 0;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(marks, 0);
    // One ring through all six vertices, both ways.
    uint32_t at = 0;
    int steps = 0;
    // The walk follows the next links from vertex 0 until it returns there. The limit of 10 steps
    // keeps a broken ring from looping forever. Six steps are right because 3 + 3 vertices stay in
    // the ring, even though the two shared corners are stored twice.
    do {
        const uint32_t next = loops.Vertices()[at].next;
        // Reversing a chain means swapping both links of its vertices, and this catches a swap
        // that updated one direction only.
        EXPECT_EQ(loops.Vertices()[next].prev, at);
        at = next;
        ++steps;
    } while (at != 0 && steps < 10);
    EXPECT_EQ(steps, 6);

    c.device->SetFillColor(1);
    c.device->BeginFill(nullptr);
    c.device->DrawLineString2D(3, const_cast<GPOINT2 *>(a));
    c.device->DrawLineString2D(3, const_cast<GPOINT2 *>(b));
    c.device->EndFill(nullptr);
    const QImage &img = c.Done();
    // Rows 45 and 15 are world y 15 and 45, so the samples lie just inside the two corners where
    // the chains meet.
    EXPECT_EQ(img.pixel(15, 45), Blue);
    EXPECT_EQ(img.pixel(45, 15), Blue);
}

TEST_F(Fills, OnePointChainsAndLoopsJoinSafely) {
    Canvas c(40, 40);
    CFillLoops loops(c.device.get());
    const GPOINT3 p{1, 1, 0}, q{5, 5, 0};
    loops.AddChain3D(1, &p);
    loops.AddChain3D(1, &q);
    loops.AddLoop3D(1, &p);
    // A chain of zero points adds no vertex, which is why the count below is 1 + 1 + 1 = 3.
    loops.AddChain3D(0, &p);
    loops.JoinChains();
    EXPECT_EQ(loops.Count(), 3u);
    // The two single points are apart, yet they end up linked to each other as a ring of two: 0 to
    // 1 and 1 to 0.
    EXPECT_EQ(loops.Vertices()[0].next, 1u);
    EXPECT_EQ(loops.Vertices()[1].next, 0u);
    EXPECT_TRUE(loops.Vertices()[2].flags & CFillLoops::From3D);
    EXPECT_TRUE(loops.Reserve(10000));
    // The capacity grows by a step of 2048 rather than to the exact request: 8092 + 2048 = 10140,
    // enough for 10000.
    EXPECT_EQ(loops.Capacity(), 8092u + 2048u);
    // A request this near the 32-bit limit must be refused. Adding a step of 2048 to it in 32 bits
    // would wrap round to 2032.
    EXPECT_FALSE(loops.Reserve(0xFFFFFFF0u));
}

struct HatchCase {
    int hatch;
    // Tells whether a pixel is on a hatch line, given the offsets p and q of up to two line
    // families. It is null for the solid case, which returns before calling it.
    bool (*onLine)(int x, int y, int p, int q);
    const char *name;
};

class Hatches : public Fills, public testing::WithParamInterface<HatchCase> {};

// Every inked pixel inside the square lies on the hatch's family of lines.
TEST_P(Hatches, FollowTheirPattern) {
    Canvas c(80, 80);
    c.PixelView();
    c.device->SetWeight(0);
    IFillInfo *info = MakeFill(2, GetParam().hatch, 3);
    c.device->BeginFill(nullptr);
    Square(c.device.get(), 4, 4, 76, 76, false);
    c.device->EndFill(info);
    const QImage &img = c.Done();
    int inked = 0, blank = 0;
    std::vector<std::pair<int, int>> ink;
    // The square covers 4 to 76, so scanning 10 to 69 keeps its edges out of the count.
    for (int y = 10; y < 70; ++y)
        for (int x = 10; x < 70; ++x) {
            if (img.pixel(x, y) == Red) {
                ++inked;
                ink.push_back({x, y});
            } else {
                EXPECT_EQ(img.pixel(x, y), White);
                ++blank;
            }
        }
    // Without any ink the phase search below would succeed at once, so an empty result has to fail
    // here.
    ASSERT_GT(inked, 0);
    if (GetParam().hatch == 0) {
        EXPECT_EQ(blank, 0);
        return;
    }
    EXPECT_GT(blank, inked);
    bool matched = false;
    // Where the pattern starts is left open; only the spacing of 8 is fixed. The 64 phases cover
    // each pair of offsets: phase 19, for example, gives p = 3 and q = 2. One phase must explain
    // all the inked pixels.
    for (int phase = 0; phase < 64 && !matched; ++phase) {
        matched = true;
        for (auto [x, y] : ink)
            if (!GetParam().onLine(x, y, phase % 8, phase / 8)) {
                matched = false;
                break;
            }
    }
    EXPECT_TRUE(matched);
}

// Adding 80, a multiple of 8, keeps x - y from going negative, where % would give negative
// remainders, and leaves the phase unchanged. Since rows run downward, a constant x + y is a line
// rising to the right.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Hatches,
    testing::Values(
        HatchCase{0, nullptr, "Solid"},
        HatchCase{1, [](int x, int y, int p, int) { return (x + y) % 8 == p; }, "Rising"},
        HatchCase{2, [](int x, int y, int p, int q) { return (x + y) % 8 == p || (x - y + 80) % 8 == q; },
                  "DiagonalCross"},
        HatchCase{3, [](int x, int y, int p, int q) { return x % 8 == p || y % 8 == q; }, "Cross"},
        HatchCase{4, [](int x, int y, int p, int) { return (x - y + 80) % 8 == p; }, "Falling"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Fills, NestedCollectionsFillOnceWithTheOutermostInformation) {
    Canvas c(60, 60);
    c.PixelView();
    IFillInfo *inner = MakeFill(1, 0, 3), *outer = MakeFill(1, 0, 1);
    c.device->BeginFill(nullptr);
    // BeginFill returns the nesting depth, here 2, so the next EndFill only steps back to the
    // outer collection.
    EXPECT_EQ(c.device->BeginFill(nullptr), 2);
    Square(c.device.get(), 5, 5, 25, 25, false);
    c.device->EndFill(inner);
    EXPECT_EQ(test::NonWhite(c.image), 0);
    Square(c.device.get(), 35, 35, 55, 55, false);
    // Only now are both squares painted, and both in the outer colour 1; the red of the inner
    // information must not show up.
    c.device->EndFill(outer);
    c.device->EndFill(outer); // unmatched: nothing happens
    const QImage &img = c.Done();
    EXPECT_EQ(img.pixel(15, 45), Blue);
    EXPECT_EQ(img.pixel(45, 15), Blue);
}

TEST_F(Fills, FillColourRules) {
    ByLevelSymbology = {2, 0, 0};
    struct {
        uint32_t colour;
        // With by-level colour 2 and current fill colour 3, uint32_t(-9) takes the current fill
        // colour, 300 takes the by-level colour, and 1 is used directly as a palette index.
        QRgb want;
    } cases[] = {{uint32_t(-9), Red}, {300, Green}, {1, Blue}};
    for (const auto &k : cases) {
        Canvas c(20, 20);
        c.PixelView();
        c.device->SetFillColor(3);
        c.device->ResetPolygons();
        // A null point starts a new ring; the points that follow belong to it.
        c.device->AddPolygonPoint(nullptr);
        GPOINT3 p[4] = {{2, 2, 0}, {18, 2, 0}, {18, 18, 0}, {2, 18, 0}};
        for (GPOINT3 &q : p)
            c.device->AddPolygonPoint(&q);
        c.device->FillPolygons(k.colour, 0);
        EXPECT_EQ(c.Done().pixel(10, 10), k.want) << k.colour;
    }
    ByLevelSymbology = {0, 0, 0};
}

TEST_F(Fills, ClipPolygonsRestrictDrawingUntilCleared) {
    Canvas c(60, 20);
    c.PixelView();
    c.device->SetColor(3);
    c.device->ResetPolygons();
    c.device->AddPolygonPoint(nullptr);
    GPOINT3 box[4] = {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}};
    for (GPOINT3 &q : box)
        c.device->AddPolygonPoint(&q);
    c.device->ClipToPolygons();
    EXPECT_TRUE(c.device->HasClip());
    GLINE2 across{{0, 10}, {60, 10}};
    c.device->DrawLine2D(&across);
    // The image is read directly here because the device still has to draw once more after the
    // clip is cleared.
    EXPECT_EQ(c.image.pixel(5, 10), White);
    EXPECT_EQ(c.image.pixel(30, 10), Red);
    c.device->ClearClip();
    EXPECT_FALSE(c.device->HasClip());
    GLINE2 lower{{0, 5}, {60, 5}};
    c.device->DrawLine2D(&lower);
    const QImage &img = c.Done();
    EXPECT_EQ(img.pixel(5, 15), Red);
}

// A window's paint may come with a clip of its own; the device's clip must not widen it.
TEST_F(Fills, CallersClipIsKeptUnderTheDevicesClip) {
    QImage img = test::WhiteImage(60, 20, 96);
    QPainter painter(&img);
    painter.setClipRect(0, 0, 30, 20);
    const RECT r{0, 0, 60, 20};
    std::unique_ptr<IGDraw> d(IGDraw::Make(&painter, &r, true));
    // The view is as large as the image and centred on it, with an unrotated matrix, so one world
    // unit is one pixel.
    GVIEW v{};
    v.deltaX = 60;
    v.deltaY = 20;
    v.centerX = 30;
    v.centerY = 10;
    v.rot[0] = v.rot[4] = v.rot[8] = 1;
    d->SetView(&v);
    d->SetColor(3);
    d->ResetPolygons();
    d->AddPolygonPoint(nullptr);
    // The caller's clip spans x 0 to 30 and this box 20 to 50, so only 20 to 30 may be inked while
    // both apply.
    GPOINT3 box[4] = {{20, 0, 0}, {50, 0, 0}, {50, 20, 0}, {20, 20, 0}};
    for (GPOINT3 &q : box)
        d->AddPolygonPoint(&q);
    d->ClipToPolygons();
    GLINE2 upper{{0, 15}, {60, 15}};
    d->DrawLine2D(&upper);
    // Clearing must return to the caller's clip, not to no clip: the lower line is inked at x = 5
    // but not at x = 35.
    d->ClearClip();
    GLINE2 lower{{0, 5}, {60, 5}};
    d->DrawLine2D(&lower);
    // The device has to go before the painter ends, since its destruction is what the clipping
    // check below observes.
    d.reset();
    EXPECT_TRUE(painter.hasClipping()); // the caller's clip is back after the device
    painter.end();
    EXPECT_EQ(test::RunStarts(img, 5), (std::vector<int>{20}));
    EXPECT_EQ(img.pixel(31, 5), White);
    EXPECT_EQ(img.pixel(29, 5), Red);
    EXPECT_EQ(img.pixel(5, 15), Red);
    EXPECT_EQ(img.pixel(35, 15), White);
}

TEST_F(Fills, PolygonBufferLimitsHoldWithoutDamage) {
    Canvas c(40, 40);
    c.PixelView();
    GPOINT3 early{1, 1, 0};
    c.device->ResetPolygons();
    c.device->AddPolygonPoint(&early); // before any ring: ignored
    EXPECT_EQ(c.device->PolygonPointCount(), 0);
    // This offers 600 rings and 24000 points, beyond both limits. The points run out in the 410th
    // ring (409 * 40 = 16360, then 24 more), while rings go on being counted up to 512.
    for (int r = 0; r < 600; ++r) {
        c.device->AddPolygonPoint(nullptr);
        for (int i = 0; i < 40; ++i) {
            GPOINT3 p{double(i % 3), double(r % 40), 0};
            c.device->AddPolygonPoint(&p);
        }
    }
    EXPECT_EQ(c.device->RingCount(), 512);
    EXPECT_EQ(c.device->PolygonPointCount(), 16384);
    c.device->FillPolygons(3, 9); // an unknown hatch fills solid
    c.device->ClipToPolygons();
    c.device->SetFillColor(1);
    c.device->BeginFill(nullptr);
    GPOINT2 one{5, 5};
    // A single point encloses no area, but it must still pass through collecting and ending the
    // fill.
    c.device->DrawShape2D(1, &one);
    c.device->EndFill(nullptr);
}

// The stored boundary is placed by the stack as it stands at the outermost end of the fill.
TEST_F(Fills, StackAtTheEndOfTheFillPlacesIt) {
    Canvas c(60, 60);
    c.PixelView();
    c.device->SetFillColor(1);
    c.device->BeginFill(nullptr);
    Square(c.device.get(), 0, 0, 10, 10, false);
    // There is deliberately no Pop before EndFill: the shift by 40 must be in force there, moving
    // the square collected at 0 to 10 to 40 to 50.
    c.device->GetTMStack()->Push();
    c.device->GetTMStack()->Translate(40, 40, 0);
    c.device->EndFill(nullptr);
    const QImage &img = c.Done();
    EXPECT_EQ(img.pixel(45, 15), Blue);
    EXPECT_EQ(img.pixel(5, 55), White);
}

} // namespace
