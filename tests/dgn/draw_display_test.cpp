// Display device: view arithmetic, picking, pens, line codes and primitives on small images.
#include "draw_support.h"

#include "dgn/design_file.h"
#include "dgn/draw_extents.h"
#include "dgn/draw_palette.h"
#include "dgn/font_registry.h"
#include "dgn/misc_bitmap.h"
#include "dgn/toolkit.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

using namespace dgn;
using dgn::test::Canvas;

namespace {

constexpr double Pi = 3.14159265358979323846;

// A fresh 600 by 400 device starts at 10000 world units per pixel with the world origin at its
// lower left corner, so the centre is half of 6000000 by 4000000.
TEST(DisplayView, InitialViewOfAFreshDevice) {
    Canvas c(600, 400);
    GVIEW v;
    c.device->GetView(&v);
    EXPECT_DOUBLE_EQ(v.centerX, 3000000);
    EXPECT_DOUBLE_EQ(v.centerY, 2000000);
    EXPECT_DOUBLE_EQ(v.deltaX, 6000000);
    EXPECT_DOUBLE_EQ(v.deltaY, 4000000);
    EXPECT_DOUBLE_EQ(c.device->GetPixelSize(), 10000);
    const GPOINT3 origin{0, 0, 0};
    POINT d;
    c.device->WorldToDevice(&origin, &d);
    EXPECT_EQ(d.x, 0);
    // World y runs up and device y runs down, so y 0 maps to 400, one past the last pixel row,
    // 399.
    EXPECT_EQ(d.y, 400);
    EXPECT_EQ(c.device->GetDeviceType(), 1);
}

// One box to fit, the size of the drawing area in pixels, and the centre, extent and pixel size
// that the view must then report.
struct FitCase {
    const char *name;
    GEXTENTS box;
    int w, h;
    double cx, cy, dx, dy, pixel;
};

class DisplayFit : public testing::TestWithParam<FitCase> {};

// The fitted view keeps the shape of the drawing area, so only one side of the box decides the
// scale and the other side of the view is widened to match.
TEST_P(DisplayFit, FitsTheBoxWithAMargin) {
    const FitCase &f = GetParam();
    Canvas c(f.w, f.h);
    c.device->FitExtents(&f.box);
    GVIEW v;
    c.device->GetView(&v);
    EXPECT_NEAR(v.centerX, f.cx, 1e-9);
    EXPECT_NEAR(v.centerY, f.cy, 1e-9);
    EXPECT_NEAR(v.deltaX, f.dx, 1e-9);
    EXPECT_NEAR(v.deltaY, f.dy, 1e-9);
    EXPECT_NEAR(c.device->GetPixelSize(), f.pixel, 1e-9);
    // The depth range bypasses the margin and is carried over exactly. TallBox, with a high z of 3
    // and a low z of 0, is the case that tells the two fields apart.
    EXPECT_EQ(v.spareZ1, f.box.highZ);
    EXPECT_EQ(v.spareZ2, f.box.lowZ);
}

// The deciding side grows from 100 to 104. For VerticalLine that is the height, so 104 over 100
// pixels gives 1.04 per pixel and a width of 200 * 1.04 = 208. A single point has no size to scale
// by, so it gets a fixed extent of 100000 by 50000.
INSTANTIATE_TEST_SUITE_P(
    Boxes, DisplayFit,
    testing::Values(FitCase{"Box", {0, 0, 0, 100, 50, 0, true}, 200, 100, 50, 25, 104, 52, 0.52},
                    FitCase{"OnePoint", {7, 8, 0, 7, 8, 0, true}, 200, 100, 7, 8, 100000, 50000, 500},
                    FitCase{"HorizontalLine", {0, 0, 0, 100, 0, 0, true}, 200, 100, 50, 0, 104, 52, 0.52},
                    FitCase{"VerticalLine", {0, 0, 0, 0, 100, 0, true}, 200, 100, 0, 50, 208, 104, 1.04},
                    FitCase{"TallBox", {0, 0, 0, 10, 100, 3, true}, 200, 100, 5, 50, 208, 104, 1.04}),
    [](const auto &info) { return std::string(info.param.name); });

// A square view of 100 on a 200 by 100 area is governed by the height: one unit per pixel, which
// shows x from -50 to 150. GetView must still return the 100 that was set, or a view would grow
// each time it is read and set again.
TEST(DisplayView, AspectWidensTheViewNotTheRecord) {
    Canvas c(200, 100);
    GVIEW v{};
    v.deltaX = v.deltaY = 100;
    v.centerX = 50;
    v.centerY = 50;
    // The record starts zeroed, and a zero matrix would collapse every point, so the diagonal is
    // set to make it the identity.
    v.rot[0] = v.rot[4] = v.rot[8] = 1;
    c.device->SetView(&v);
    EXPECT_DOUBLE_EQ(c.device->GetPixelSize(), 1.0); // Ww 200 over 200 pixels
    GVIEW back;
    c.device->GetView(&back);
    EXPECT_EQ(back.deltaX, 100);
    const GPOINT2 left{-50, 0};
    POINT d;
    c.device->WorldToDevice2D(&left, &d);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 100);

    const GEXTENTS box{0, 0, 0, 40, 10, 0, true};
    c.device->SetViewBox(&box); // no margin
    c.device->GetView(&back);
    EXPECT_DOUBLE_EQ(back.deltaX, 40);
    // The box is 40 by 10 on an area twice as wide as high. Its width decides at 40 / 200 = 0.2
    // per pixel, so the height becomes 100 * 0.2 = 20.
    EXPECT_DOUBLE_EQ(back.deltaY, 20);
}

// Device coordinates are whole pixels, so the way back can only be right to within one pixel, and
// the tolerance is taken from the view instead of being a fixed number.
TEST(DisplayView, DeviceToWorldInvertsWorldToDevice) {
    Canvas c(300, 200);
    const GEXTENTS box{-1000, -500, 0, 4000, 3000, 0, true};
    c.device->FitExtents(&box);
    const double pixel = c.device->GetPixelSize();
    for (const GPOINT3 &p : {GPOINT3{0, 0, 0}, GPOINT3{-999, 2999, 0}, GPOINT3{1234.5, 17.25, 0}}) {
        POINT d;
        c.device->WorldToDevice(&p, &d);
        GPOINT3 back;
        c.device->DeviceToWorld(d.x, d.y, &back);
        EXPECT_NEAR(back.x, p.x, pixel);
        EXPECT_NEAR(back.y, p.y, pixel);
    }
}

TEST(DisplayView, RotatedViewAndFlatView) {
    Canvas c(200, 200);
    GVIEW v{};
    v.deltaX = v.deltaY = 200;
    // A view turned a quarter about z: the view's x axis is the world's y axis.
    v.rot[1] = 1;
    // The second row makes the view's y axis minus the world's x axis. Together the three rows
    // stay a proper rotation, which the round trips below rely on.
    v.rot[3] = -1;
    v.rot[8] = 1;
    c.device->SetView(&v);
    const GPOINT3 p{0, 50, 7};
    POINT d;
    // World y 50 becomes view x 50. At one unit per pixel about a centre at pixel 100, that gives
    // column 150, and world x 0 leaves the row at 100.
    c.device->WorldToDevice(&p, &d);
    EXPECT_EQ(d.x, 150);
    EXPECT_EQ(d.y, 100);
    GPOINT3 q = p;
    c.device->WorldToView(&q);
    c.device->ViewToWorld(&q);
    EXPECT_NEAR(q.y, 50, 1e-9);
    GPOINT3 dir{1, 0, 0};
    c.device->RotateViewToWorld(&dir);
    EXPECT_NEAR(dir.y, 1, 1e-12);
    c.device->RotateWorldToView(&dir);
    EXPECT_NEAR(dir.x, 1, 1e-12);

    // A flat view leaves the rotation out: the same point now lands at column 100 + 0 and row 100
    // - 50. Depth must not matter either, so z 7 and z -300 share a pixel.
    c.device->SetFlatView(true);
    c.device->WorldToDevice(&p, &d);
    EXPECT_EQ(d.x, 100);
    EXPECT_EQ(d.y, 50);
    const GPOINT3 deeper{0, 50, -300};
    POINT e;
    c.device->WorldToDevice(&deeper, &e);
    EXPECT_EQ(e.x, d.x);
    EXPECT_EQ(e.y, d.y);
}

// Each side of the box has its own bit: 1 and 2 for low and high x, 4 and 8 for low and high y, 16
// for high z and 32 for low z. Points on a face count as inside, as (10, 0, 10) shows.
TEST(SegmentClipper, OutcodesAndCuts) {
    CSegmentClipper clip;
    const GEXTENTS box{0, 0, 0, 10, 10, 10, true};
    struct {
        GPOINT3 p;
        int code;
    } codes[] = {{{5, 5, 5}, 0},   {{-1, 5, 5}, 1},  {{11, 5, 5}, 2},
                 {{5, -1, 5}, 4},  {{5, 11, 5}, 8},  {{5, 5, 11}, 16},
                 {{5, 5, -1}, 32}, {{10, 0, 10}, 0}, {{-1, 11, 11}, 1 | 8 | 16}};
    for (const auto &c : codes)
        EXPECT_EQ(clip.Outcode(&box, &c.p), c.code);

    // Both ends lie below low x and share bit 1, so no part can be inside. A refused segment must
    // come back unchanged.
    GLINE3 beyond{{-5, 1, 1}, {-1, 9, 9}};
    const GLINE3 before = beyond;
    EXPECT_FALSE(clip.ClipSegment(&box, &beyond));
    EXPECT_EQ(beyond.p1.x, before.p1.x);
    EXPECT_EQ(beyond.p2.y, before.p2.y);

    GLINE3 across{{-10, 5, 5}, {20, 5, 5}};
    ASSERT_TRUE(clip.ClipSegment(&box, &across));
    // Smallest and largest x are compared so that the check does not depend on which end the
    // clipper writes first.
    EXPECT_DOUBLE_EQ(std::min(across.p1.x, across.p2.x), 0);
    EXPECT_DOUBLE_EQ(std::max(across.p1.x, across.p2.x), 10);
    // The ends have codes 1 and 4, with no bit in common, so the codes alone cannot reject it. The
    // line crosses y = 0 at x = -1, still outside. The visibility query must also leave its
    // segment uncut.
    GLINE3 corner{{-5, 4, 5}, {4, -5, 5}}; // passes the corner outside
    EXPECT_FALSE(clip.SegmentVisible(&box, &corner));
    EXPECT_EQ(corner.p1.x, -5);
    const GPOINT3 inside{10, 10, 10};
    EXPECT_TRUE(clip.PointInside(&box, &inside));
}

TEST(DisplayPick, PointAndBoxPickThroughTheStack) {
    Canvas c(100, 100);
    c.PixelView();
    const GPOINT3 at{50, 50, 0};
    c.device->SetPickPoint(&at);
    // Four pixels at one unit per pixel make the box run from 46 to 54 on both axes, which takes
    // in (53, 47) and leaves out x 55.
    const GEXTENTS &box = c.device->PickBox();
    EXPECT_DOUBLE_EQ(box.highX - box.lowX, 8); // four pixels either side
    const GPOINT3 near{53, 47, 0}, far{55, 50, 0};
    EXPECT_TRUE(c.device->PickPoint(&near));
    EXPECT_FALSE(c.device->PickPoint(&far));
    const GLINE3 crossing{{0, 0, 0}, {100, 100, 0}}, away{{0, 100, 0}, {40, 60, 0}};
    EXPECT_TRUE(c.device->PickSegment(&crossing));
    EXPECT_FALSE(c.device->PickSegment(&away));

    // The tested point goes through the matrix stack while the pick box stays where it was set: x
    // 55 moves to 50 and is now a hit. The pop restores the stack for the box pick below.
    c.device->GetTMStack()->Push();
    c.device->GetTMStack()->Translate(-5, 0, 0);
    EXPECT_TRUE(c.device->PickPoint(&far));
    c.device->GetTMStack()->Pop();

    // The corners are given with the larger x first, so the device has to order them itself, into
    // x 60 to 80 and y 20 to 40. The new box replaces the one around the pick point.
    const GLINE3 corners{{80, 20, 0}, {60, 40, 0}};
    c.device->SetPickBox(&corners);
    const GPOINT3 inBox{70, 30, 0};
    EXPECT_TRUE(c.device->PickPoint(&inBox));
    EXPECT_FALSE(c.device->PickPoint(&at));
}

// With no width or height, scale computations that divide by the area's size must be guarded. The
// test runs settings, fits and primitives in turn and expects no ink and a finite pixel size.
TEST(DisplayDevice, ZeroSizeAreaDrawsNothingAndStaysFinite) {
    QImage img = test::WhiteImage(20, 20, 96);
    QPainter p(&img);
    const RECT empty{5, 5, 5, 5};
    std::unique_ptr<IGDraw> d(IGDraw::Make(&p, &empty, true));
    ASSERT_NE(d, nullptr);
    d->SetBackground(3);
    d->SetColor(3);
    d->SetWeight(5);
    d->SetStyle(2);
    const GEXTENTS none{0, 0, 0, 0, 0, 0, true};
    d->FitExtents(&none);
    d->SetViewBox(&none);
    EXPECT_TRUE(std::isfinite(d->GetPixelSize()));
    GLINE2 l{{0, 0}, {1e6, 1e6}};
    d->DrawLine2D(&l);
    GPOINT2 pts[3] = {{0, 0}, {5, 5}, {9, 0}};
    d->DrawLineString2D(3, pts);
    GELA2 arc{0, 1, 10, 10, 0, {0, 0}};
    d->DrawArc2D(&arc);
    d->BeginFill(nullptr);
    d->DrawShape2D(3, pts);
    d->EndFill(nullptr);
    d->DrawXorMark(2, 0, 0, 10, 10);
    d->Finish(0, 2);
    // The device draws with a painter it was handed by pointer, so it is destroyed first. The
    // painter is then ended before the image is examined.
    d.reset();
    p.end();
    EXPECT_EQ(test::NonWhite(img), 0);
    QPainter none2;
    const RECT r{0, 0, 10, 10};
    EXPECT_EQ(IGDraw::Make(&none2, &r, true), nullptr); // an inactive painter
}

// Expected widths follow weight * dpi / 96 with the fraction dropped: weight 3 at 600 dpi gives
// 18.75 and so 18, and weight 1 gives 6.25 and so 6.
struct PenCase {
    int dpi;
    uint32_t weight;
    int width;
};

class PenWidth : public testing::TestWithParam<PenCase> {};

// The pen scales with the resolution, whichever of colour and weight is set last.
TEST_P(PenWidth, ScalesWithTheResolution) {
    // Both setters can lead to a new pen, so each order is tried; a width scaled in only one of
    // them would show up here.
    for (bool colourLast : {false, true}) {
        Canvas c(400, 100, GetParam().dpi);
        c.PixelView();
        if (colourLast) {
            c.device->SetWeight(GetParam().weight);
            c.device->SetColor(3);
        } else {
            c.device->SetColor(3);
            c.device->SetWeight(GetParam().weight);
        }
        EXPECT_EQ(c.device->PenWidth(), GetParam().width);
        GLINE2 vertical{{200, 10}, {200, 90}};
        c.device->DrawLine2D(&vertical);
        const QImage &img = c.Done();
        // Row 50 cuts the vertical line well away from its ends, so the count of red pixels is the
        // thickness itself. Weight 0 reports width 0 but still draws one pixel, hence the lower
        // bound of 1.
        int thick = 0;
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, 50) == qRgb(255, 0, 0))
                ++thick;
        EXPECT_EQ(thick, std::max(1, GetParam().width));
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, PenWidth,
                         testing::Values(PenCase{96, 3, 3}, PenCase{600, 3, 18}, PenCase{96, 0, 0},
                                         PenCase{600, 1, 6}, PenCase{300, 5, 15}));

// Lines wider than a pixel end round: from four pixels on, where the grid shows it, nothing is inked
// at the corners past a line's end.
TEST(DisplaySymbology, WidePensEndRound) {
    for (uint32_t weight : {4u, 6u, 9u}) {
        Canvas c(400, 100);
        c.PixelView();
        c.device->SetColor(3);
        c.device->SetWeight(weight);
        GLINE2 level{{100, 50}, {300, 50}};
        c.device->DrawLine2D(&level);
        const QImage &img = c.Done();
        // The scan finds the right edge and the top and bottom rows of the ink. Where the
        // rightmost column meets those rows, a square end would have ink and a round one leaves
        // white.
        int endX = 0, top = img.height(), bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                    endX = std::max(endX, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // Ink past column 299 shows that the end extends beyond the line's last point, so a line
        // cut flat would not pass.
        ASSERT_GT(endX, 299) << weight;
        EXPECT_EQ(img.pixel(endX, top), qRgb(255, 255, 255)) << "weight " << weight << ": a square corner";
        EXPECT_EQ(img.pixel(endX, bottom), qRgb(255, 255, 255)) << "weight " << weight << ": a square corner";
    }
}

TEST(DisplaySymbology, PensAreMadeOnlyForChanges) {
    BindPalette(nullptr);
    Canvas c(50, 50);
    c.device->SetColor(255); // black: the colour in use
    c.device->SetWeight(0);
    // Setting what is already in use must not make a pen, and the repeated colour 3 below must not
    // make a second one.
    EXPECT_EQ(c.device->PensMade(), 0);
    c.device->SetColor(3);
    c.device->SetColor(3);
    EXPECT_EQ(c.device->PensMade(), 1);
    // The fields hold colour, style and weight. The cell's style and weight are themselves the by
    // level values, so a lookup takes two steps: by cell, then by level, ending at style 4 and
    // weight 7. Its colour 5 is used directly.
    ByLevelSymbology = {2, 4, 7};
    ByCellSymbology = {5, 0x7FFFFFFF, 0xFFFFFFFF};
    c.device->SetWeight(Weight_BYCELL); // the cell says by level
    EXPECT_EQ(c.device->PenWidth(), 7);
    c.device->SetStyle(LStyle_BYCELL);
    EXPECT_EQ(c.device->Style(), 4u);
    c.device->SetFillColor(Color_BYCELL);
    EXPECT_EQ(c.device->FillColor(), 0xFF00FFu);
    c.device->SetFillColor(Color_BYCELL);
    // The second by cell request resolves to the same colour, so the brush already made is kept.
    EXPECT_EQ(c.device->BrushesMade(), 1);
    // Both records are shared by the whole program, so they are cleared to keep later tests from
    // inheriting them.
    ByLevelSymbology = {0, 0, 0};
    ByCellSymbology = {0, 0, 0};
}

// Mode 2 blackens the pen but leaves text its colour, while mode 1 blackens text too. The
// background keeps its colour even then, so all 20 * 20 = 400 pixels are red.
TEST(DisplaySymbology, ModesTurnColoursBlackButNotTheBackground) {
    BindPalette(nullptr);
    Canvas c(20, 20);
    c.device->SetMode(2);
    EXPECT_EQ(c.device->GetMode(), 2u);
    c.device->SetColor(0); // white
    EXPECT_EQ(c.device->PenColor(), 0u);
    c.device->SetTextColor(3);
    // Device colours keep red in the lowest byte, so 0x0000FF is the same red that the image
    // reports as qRgb(255, 0, 0).
    EXPECT_EQ(c.device->TextColor(), 0x0000FFu);
    c.device->SetMode(1);
    c.device->SetTextColor(3);
    EXPECT_EQ(c.device->TextColor(), 0u);
    c.device->SetBackground(3);
    const QImage &img = c.Done();
    EXPECT_EQ(test::CountPixels(img, qRgb(255, 0, 0)), 400);
}

TEST(DisplayPrimitives, DegenerateGeometryIsSafe) {
    Canvas c(100, 100);
    c.PixelView();
    c.device->SetColor(3);
    // Both ends fall in the same pixel, column 10 and row 100 - 10.2 = 89.8, so 89. The line must
    // leave that one pixel instead of vanishing.
    GLINE2 dot{{10.2, 10.2}, {10.7, 10.4}};
    c.device->DrawLine2D(&dot); // one pixel in the pen colour
    GPOINT2 one{40, 40};
    c.device->DrawLineString2D(1, &one);
    c.device->DrawShape2D(1, &one);
    c.device->DrawLineString2D(0, nullptr);
    // Unlike the short line, an ellipse smaller than a pixel leaves no ink; nor do single points,
    // the empty string or the arcs below, so the total stays at one pixel.
    GELIP2 tiny{0.4, 0.4, 0, {50, 50}};
    c.device->DrawEllipse2D(&tiny);
    GELA2 flat{0, 0, 0, 0, 0, {60, 60}};
    c.device->DrawArc2D(&flat);
    // Comparisons with NaN are false, so a plain test for a zero sweep would let this arc through.
    GELA2 nan{0, std::nan(""), 10, 10, 0, {60, 60}};
    c.device->DrawArc2D(&nan);
    const QImage &img = c.Done();
    EXPECT_EQ(test::NonWhite(img), 1);
    EXPECT_EQ(img.pixel(10, 89), qRgb(255, 0, 0));
}

// A line code, the resolution it is drawn at, and the columns where each run of ink must begin
// along row 10.
struct DashCase {
    const char *name;
    uint32_t style;
    int dpi;
    std::vector<int> starts;
};

class LineCodes : public testing::TestWithParam<DashCase> {};

// The 2D and 3D line paths are separate calls and must give the same dashes for the same code.
TEST_P(LineCodes, DashesAlongALine) {
    for (bool threeD : {false, true}) {
        Canvas c(80, 20, GetParam().dpi);
        c.PixelView();
        c.device->SetColor(3);
        c.device->SetStyle(GetParam().style);
        if (threeD) {
            GLINE3 l{{0, 10, 0}, {60, 10, 0}};
            c.device->DrawLine3D(&l);
        } else {
            GLINE2 l{{0, 10}, {60, 10}};
            c.device->DrawLine2D(&l);
        }
        EXPECT_EQ(test::RunStarts(c.Done(), 10), GetParam().starts) << (threeD ? "3D" : "2D");
    }
}

std::vector<int> Every(int step, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(i * step);
    return v;
}

// Code 4 has two dashes in a period of 14, starting at 0 and 10, so its starts are not evenly
// spaced. A code of 9 draws solid as one run, and a set top bit does not change the code below it.
INSTANTIATE_TEST_SUITE_P(
    Codes, LineCodes,
    testing::Values(DashCase{"Code1", 1, 96, Every(6, 10)}, DashCase{"Code5", 5, 96, Every(6, 10)},
                    DashCase{"Code2", 2, 96, Every(9, 7)},
                    DashCase{"Code4", 4, 96, {0, 10, 14, 24, 28, 38, 42, 52, 56}},
                    DashCase{"Code9Solid", 9, 96, {0}},
                    DashCase{"TopBitCode1", 0x80000001u, 96, Every(6, 10)},
                    // At 192 dpi a pattern unit is two pixels: the same physical pattern.
                    DashCase{"Code1At192", 1, 192, Every(12, 5)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LineCodeStrings, PatternRunsOnOverTheVertices) {
    Canvas c(80, 80);
    c.PixelView();
    c.device->SetColor(3);
    c.device->SetStyle(5); // 3 on, 3 off
    GPOINT2 ell[3] = {{0, 70}, {30, 70}, {30, 40}};
    c.device->DrawLineString2D(3, ell);
    const QImage &img = c.Done();
    // Row 10 is world y 70. The horizontal leg of 30 holds five periods, with starts at 0 to 24,
    // and the sixth start at 30 is the first dash of the vertical leg.
    EXPECT_EQ(test::RunStarts(img, 10), Every(6, 6)); // the last one is the corner
    int verticalInk = 0;
    for (int y = 10; y <= 40; ++y)
        if (img.pixel(30, y) == qRgb(255, 0, 0))
            ++verticalInk;
    // Rows 10 to 40 are 31 pixels, and half on, half off gives 15 or 16. The bounds allow one more
    // either way, while a solid leg would give 31.
    EXPECT_GE(verticalInk, 14);
    EXPECT_LE(verticalInk, 17);
}

TEST(LineCodeStrings, CoincidentPointsAndLongStrings) {
    Canvas c(120, 120);
    c.PixelView();
    c.device->SetColor(3);
    c.device->SetStyle(1);
    GPOINT2 same[3] = {{5, 5}, {5, 5}, {5, 5}};
    // A string without length counts as handled and draws nothing, while a single line without
    // length is refused, so that DrawLine2D can put down its one pixel.
    EXPECT_TRUE(c.device->DrawStyledLineString2D(3, same));
    GLINE2 dot{{20, 20}, {20, 20}};
    EXPECT_FALSE(c.device->DrawStyledLine2D(&dot));
    c.device->DrawLine2D(&dot); // falls back to one pixel
    const QImage &img = c.Done();
    EXPECT_EQ(test::NonWhite(img), 1);

    // 4100 points: the last ones lie on another row. Solid strings stop at 4096 points.
    std::vector<GPOINT2> pts(4100);
    // The first 4096 points run back and forth on world y 100, which is row 20. Row 90 is reached
    // only through the points from index 4096 on.
    for (int i = 0; i < 4096; ++i)
        pts[size_t(i)] = {double(10 + i % 50), 100};
    pts[4096] = {10, 30};
    pts[4097] = {100, 30};
    pts[4098] = {100, 31};
    pts[4099] = {10, 31};
    // Each style gets a canvas of its own, so ink from one cannot be counted for the other. The
    // solid string ends before row 90; the dashed one has no such limit and crosses it with many
    // runs.
    for (uint32_t style : {0u, 1u}) {
        Canvas s(120, 120);
        s.PixelView();
        s.device->SetColor(3);
        s.device->SetStyle(style);
        s.device->DrawLineString2D(unsigned(pts.size()), pts.data());
        const QImage &out = s.Done();
        const int farRow = int(test::RunStarts(out, 90).size());
        if (style == 0)
            EXPECT_EQ(farRow, 0);
        else
            EXPECT_GT(farRow, 5);
    }
}

TEST(LineCodes, ZoomedFarInStaysQuickAndKeepsThePhase) {
    Canvas c(200, 20);
    c.PixelView();
    c.device->SetColor(3);
    c.device->SetStyle(1);
    // Six pixels per period; the line starts 6e9 pixels to the left, a whole number of periods.
    GLINE2 huge{{-6e9, 10}, {6e9, 10}};
    GPOINT2 string[3] = {{-6e9, 10}, {0, 10}, {6e9, 10}};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(c.device->DrawStyledLine2D(&huge));
    // The string covers the same line with a vertex at 0 and is drawn over the first one. If its
    // phase differed, its dashes would fall into the gaps and spoil the spacing of 6.
    EXPECT_TRUE(c.device->DrawStyledLineString2D(3, string));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0);
    const std::vector<int> starts = test::RunStarts(c.Done(), 10);
    ASSERT_GE(starts.size(), 30u);
    EXPECT_EQ(starts[1] - starts[0], 6);
}

TEST(DisplayPrimitives, FlatArcIgnoresItsRotationAndCurvesAreStroked) {
    QImage images[2];
    for (int i = 0; i < 2; ++i) {
        Canvas c(100, 100);
        c.PixelView();
        c.device->SetColor(3);
        GELA2 arc{0, Pi, 30, 20, i * Pi / 2, {50, 50}};
        c.device->DrawFlatArc(&arc);
        // The assignment keeps the picture after the canvas is gone at the end of each pass.
        images[i] = c.Done();
    }
    // With radii of 30 and 20, a quarter turn would visibly change the arc, so equal images show
    // that the rotation was left out.
    EXPECT_EQ(images[0], images[1]);
    EXPECT_GT(test::NonWhite(images[0]), 60);

    Canvas c(100, 100);
    c.PixelView();
    c.device->SetColor(3);
    GELIP2 circle{30, 30, 0, {50, 50}};
    c.device->DrawEllipse2D(&circle);
    const QImage &img = c.Done();
    EXPECT_EQ(img.pixel(80, 50), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(50, 20), qRgb(255, 0, 0));
    // The circle touches column 50 + 30 and row 50 - 30, and a white centre shows that it is
    // outlined and not filled.
    EXPECT_EQ(img.pixel(50, 50), qRgb(255, 255, 255));
}

// Inverting a pixel twice gives back the first value, so drawing a mark again removes it.
// Coordinates are device pixels with y running down. Kind 2 is a rectangle outline, and kind 1 a
// pair of full lines crossing at the second point.
TEST(DisplayMarks, XorMarksInvertAndUndoThemselves) {
    Canvas c(40, 40);
    c.device->SetBackground(4); // yellow
    // A deep copy is needed, because the device goes on painting into the canvas image.
    const QImage before = c.image.copy();
    c.device->DrawXorMark(2, 30, 30, 10, 5);
    const QImage once = c.image.copy();
    // The corners also show that no pixel is inverted twice within one mark, which would turn it
    // back to yellow.
    EXPECT_EQ(once.pixel(10, 5), qRgb(0, 0, 255)); // yellow inverted
    EXPECT_EQ(once.pixel(30, 30), qRgb(0, 0, 255));
    EXPECT_EQ(once.pixel(20, 20), qRgb(255, 255, 0));
    c.device->DrawXorMark(2, 30, 30, 10, 5);
    EXPECT_EQ(c.image, before);
    c.device->DrawXorMark(2, 10, 5, 30, 30); // corners in the other order: the same rectangle
    EXPECT_EQ(c.image, once);
    c.device->DrawXorMark(2, 10, 5, 30, 30);
    c.device->DrawXorMark(1, 0, 0, 12, 17);
    EXPECT_EQ(c.image.pixel(12, 0), qRgb(0, 0, 255));
    EXPECT_EQ(c.image.pixel(39, 17), qRgb(0, 0, 255));
    c.device->DrawXorMark(1, 0, 0, 12, 17);
    c.device->DrawXorMark(7, 0, 0, 12, 17); // unknown kind: nothing
    EXPECT_EQ(c.image, before);
}

// An object drawn through a device gets the device and the argument, and its result is passed on.
class Probe final : public IGObject {
public:
    int Draw(IGDevice *device, int arg) override {
        seen = device;
        return arg * 2;
    }
    // Remembers the last device only for comparison; the probe does not own it.
    IGDevice *seen = nullptr;
};

TEST(DisplayDevice, DrawObjectHandsTheDeviceOver) {
    Canvas c(10, 10);
    Probe probe;
    EXPECT_EQ(c.device->DrawObject(&probe, 21), 42);
    EXPECT_EQ(probe.seen, c.device.get());
    std::unique_ptr<IGExtents> e(IGExtents::Make());
    // The extents device must hand itself over in the same way, without involving the display
    // device.
    EXPECT_EQ(e->DrawObject(&probe, 4), 8);
    EXPECT_EQ(probe.seen, e.get());
}

// A printer-like target: its own resolution, no raster operations for the marks.
TEST(DisplayDevice, PdfTargetTakesItsResolutionAndDrawsMarksPlainly) {
    QTemporaryDir dir;
    QPdfWriter pdf(dir.path() + "/page.pdf");
    pdf.setResolution(600);
    QPainter painter(&pdf);
    const RECT r{0, 0, 1000, 800};
    // Resolution and PenWidth are asked of the concrete class. The cast is unchecked, so it holds
    // only as long as Make builds a CGDraw.
    std::unique_ptr<CGDraw> d(static_cast<CGDraw *>(IGDraw::Make(&painter, &r, true)));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Resolution(), 600);
    d->SetWeight(3);
    EXPECT_EQ(d->PenWidth(), 18);
    d->DrawXorMark(2, 10, 10, 200, 100);
    GLINE2 l{{0, 0}, {1e6, 1e6}};
    d->SetStyle(3);
    d->DrawLine2D(&l);
    d.reset();
    // Ending the painter completes the PDF, so the file size is read only after this.
    painter.end();
    EXPECT_GT(QFileInfo(dir.path() + "/page.pdf").size(), 0);
}

TEST(DisplayMarks, FinishFramesTheClientRectangle) {
    Canvas c(30, 20);
    c.device->Finish(0, 2);
    const QImage &img = c.Done();
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(29, 19), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(15, 10), qRgb(255, 255, 255));
    // The frame is one pixel wide: two rows of 30 and two columns of 18, since the corners already
    // belong to the rows. That makes 96.
    EXPECT_EQ(test::NonWhite(img), 2 * 30 + 2 * 18);

    Canvas e(30, 20);
    e.device->Finish(0, 1);
    const QImage &edge = e.Done();
    EXPECT_NE(edge.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(edge.pixel(29, 19), qRgb(255, 255, 255)); // highlight below and right
    // This edge is two pixels deep at the upper left, unlike the plain frame above.
    EXPECT_NE(edge.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(edge.pixel(15, 10), qRgb(255, 255, 255));
}

TEST(DisplayPrimitives, BitmapsLandAtTheirWorldCorner) {
    std::unique_ptr<IBitmap> b(IBitmap::Make(2, 2, BMTYPE_RGB24));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            b->SetPixel(x, y, 0x00FF0000);
    Canvas c(50, 50);
    c.PixelView();
    c.device->GetTMStack()->Push();
    // A shift of 100 would push the bitmap off the 50 pixel canvas if it were applied, so finding
    // any ink proves the point.
    c.device->GetTMStack()->Translate(100, 0, 0); // bitmaps do not go through the stack
    GPOINT2 corner{10, 40};
    c.device->DrawBitmap2D(b.get(), &corner, 20, 10);
    const QImage &img = c.Done();
    // The 2 by 2 bitmap is stretched to 20 by 10 world units, which is 200 pixels. Its corner is
    // the upper left one: y 40 is row 10, and the picture runs down to row 19. The value
    // 0x00FF0000 is blue, as red sits in the low byte.
    EXPECT_EQ(test::CountPixels(img, qRgb(0, 0, 255)), 200);
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(29, 19), qRgb(0, 0, 255));
}

// A font that draws its text as one line and reports its baseline; counts its use.
class LineFont final : public CDgnFont {
public:
    void Draw2D(IGDevice *d, GTEXT2 *t, const char *) override {
        ++drawn;
        GLINE2 l{t->origin, {t->origin.x + 20, t->origin.y + t->height}};
        d->DrawLine2D(&l);
    }
    void Draw3D(IGDevice *, GTEXT3 *t, const char *) override {
        ++drawn;
        lastOrigin = t->origin;
    }
    void GetBaseline2D(IGDevice *, GTEXT2 *t, const char *, GLINE2 *out) override {
        ++baselines;
        *out = {t->origin, {t->origin.x + 20, t->origin.y}};
    }
    void GetBaseline3D(IGDevice *, GTEXT3 *t, const char *, GLINE3 *out) override {
        ++baselines;
        *out = {t->origin, {t->origin.x + 20, t->origin.y, t->origin.z}};
    }
    void GetBox2D(IGDevice *, GTEXT2 *t, const char *, GPOINT2 c[4]) override {
        c[0] = t->origin;
        c[1] = c[2] = c[3] = {t->origin.x + 20, t->origin.y + t->height};
    }
    void GetBox3D(IGDevice *, GTEXT3 *t, const char *, GPOINT3 c[4]) override {
        c[0] = c[1] = c[2] = c[3] = t->origin;
    }
    double GetWidth2D(IGDevice *, GTEXT2 *, const char *) override { return 20; }
    double GetWidth3D(IGDevice *, GTEXT3 *, const char *) override { return 20; }
    int Release() override // never deleted: it lives on the stack
    {
        ++released;
        return 1;
    }
    void DrawChar(FontRun &, unsigned char) override {}
    int drawn = 0, baselines = 0, released = 0;
    GPOINT3 lastOrigin{};
};

// The font callback captures nothing and reaches the font through this pointer, which is good only
// while the test that set it is running.
LineFont *TheFont;

TEST(DisplayText, SmallTextIsItsBaselineAndFontsAreReleased) {
    LineFont font;
    TheFont = &font;
    // The file access is shared by the whole program, so the old one is kept here and put back at
    // the end.
    const DeviceFileAccess before = GetDeviceFileAccess();
    DeviceFileAccess access;
    access.font = [](IDgnFile *, int) -> CDgnFont * { return TheFont; };
    SetDeviceFileAccess(access);
    ASSERT_TRUE(DgnTkInit(97, false));
    IDgnFile *file = IDgnFile::Make();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->New(QStringLiteral("text.dgn"), false));

    Canvas c(100, 100);
    c.PixelView();
    GTEXT2 t{};
    // At one unit per pixel this text is 1.5 pixels high, too small to read, so the device asks
    // the font for its baseline and draws that instead.
    t.height = 1.5;
    t.origin = {10, 50};
    c.device->DrawText2D(&t, "A", 0);
    EXPECT_EQ(font.drawn, 0); // no file attached yet
    auto grey = std::make_shared<FileColorTable>();
    // The loop's t is a colour entry and hides the text record of the same name, which stays
    // unchanged.
    for (auto &t : grey->rgb)
        t[0] = t[1] = t[2] = 90;
    BindPalette(grey);
    c.device->AttachFile(file); // a file without a colour table brings the default palette back
    EXPECT_EQ(LookupRawColor(3), 0x0000FFu);
    c.device->DrawText2D(&t, "A", 0);
    EXPECT_EQ(font.baselines, 1);
    t.height = 10;
    c.device->DrawText2D(&t, "A", 0);
    EXPECT_EQ(font.drawn, 1);
    // One release for the baseline and one for the drawn text. The call made before a file was
    // attached fetched no font.
    EXPECT_EQ(font.released, 2);

    GTEXT3 t3{};
    t3.height = 10;
    t3.origin = {10, 20, 30};
    c.device->SetFlatView(true);
    c.device->DrawText3D(&t3, "A", 0);
    EXPECT_DOUBLE_EQ(font.lastOrigin.x, 10); // identity rotation: through the view and back
    EXPECT_DOUBLE_EQ(font.lastOrigin.z, 30);
    c.Done();

    // The extents device measures the font's box of the text.
    std::unique_ptr<IGExtents> e(IGExtents::Make());
    e->AttachFile(file);
    t.origin = {100, 200};
    e->DrawText2D(&t, "A", 0);
    EXPECT_TRUE(e->GetExtents()->valid);
    EXPECT_DOUBLE_EQ(e->GetExtents()->lowX, 100);
    // The fake font's box is 20 wide and as high as the text, so from (100, 200) it reaches 120
    // and 200 + 10 = 210.
    EXPECT_DOUBLE_EQ(e->GetExtents()->highX, 120);
    EXPECT_DOUBLE_EQ(e->GetExtents()->highY, 210);
    // The 3D text and the extents device add one release each to the earlier two, so both paths
    // give the font back as well.
    EXPECT_EQ(font.released, 4);
    // The callback must be gone before the test returns, because the font it hands out lives on
    // this stack.
    SetDeviceFileAccess(before);
    file->Release();
    DgnTkEnd();
    BindPalette(nullptr);
}

} // namespace

namespace {

// A text through the library's own fonts: the display device inks it where the extents device says.
TEST(DisplayText, BuiltInFontDrawsInsideItsMeasuredBox) {
    ASSERT_TRUE(DgnTkInit(97, false));
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->New(QStringLiteral("fonts.dgn"), false));
    GTEXT2 t{};
    t.font = 0;
    t.justification = 2;
    t.height = 30;
    t.lengthMultiplier = t.heightMultiplier = 30 / 0.006;
    t.origin = {20, 40};
    const char *text = "PELMORA 42";
    // The length leaves out the terminating zero, so this text counts 10 bytes.
    t.byteCount = uint16_t(std::strlen(text));

    std::unique_ptr<IGExtents> e(IGExtents::Make());
    e->AttachFile(file);
    e->DrawText2D(&t, text, 0);
    // The box is copied by value, so it can be compared with the picture later without asking the
    // device again.
    const GEXTENTS box = *e->GetExtents();
    ASSERT_TRUE(box.valid);
    EXPECT_GT(box.highX - box.lowX, 100);

    Canvas c(400, 120);
    c.PixelView();
    c.device->AttachFile(file);
    c.device->SetColor(3);
    c.device->DrawText2D(&t, text, 0);
    const QImage &img = c.Done();
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            // Pixel centres are turned back into world coordinates: with 120 rows, row 0 has its
            // centre at y 119.5.
            const double wx = x + 0.5, wy = img.height() - y - 0.5;
            // Three units, here three pixels, are allowed on each side for the pen and for
            // rounding to the grid.
            const bool in =
                wx >= box.lowX - 3 && wx <= box.highX + 3 && wy >= box.lowY - 3 && wy <= box.highY + 3;
            (in ? inside : outside)++;
        }
    // Without a minimum of ink inside, an empty picture would pass the check for nothing outside.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    file->Release();
    DgnTkEnd();
    EndFonts();
}

} // namespace
