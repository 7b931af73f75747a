// The raster zoom state machine and the coordinate maps, with pure numbers.
#include "drawing/raster_zoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
    char op;   // 'i' zoom in, 'o' zoom out
    int level; // the level shown afterwards (-1: the command does nothing)
    bool canIn, canOut;
};

struct ZoomCase {
    const char *name;
    int resolution;
    int w2, h2, w0, h0; // levels 2 and 0
    int W, H;
    bool fit; // a full-features window fits the page at load
    int startLevel;
    std::vector<Step> steps;
};

RasterZoom Prepare(const ZoomCase &c) {
    RasterZoom z;
    z.W = c.W;
    z.H = c.H;
    z.Resolution = c.resolution;
    z.Levels[2] = {c.w2, c.h2, c.w2 / 2, c.h2 / 2, true};
    z.Levels[0] = {c.w0, c.h0, c.w0 / 2, c.h0 / 2, true};
    if (c.resolution == 300) {
        z.Levels[1] = z.BuiltLevelSize(1);
        z.Levels[1].present = true;
    }
    z.StartAtOverview();
    if (c.fit) {
        z.FitRasterToWindow();
        if (z.ComputeFullFit()) {
            z.Levels[5] = z.BuiltLevelSize(5);
            z.Levels[5].present = true;
        }
    }
    return z;
}

class ZoomTable : public testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomTable, LevelsAndEnableRules) {
    const ZoomCase &c = GetParam();
    RasterZoom z = Prepare(c);
    ASSERT_EQ(z.CurrentLevel, c.startLevel);
    int n = 0;
    for (const Step &s : c.steps) {
        const int before = z.CurrentLevel;
        const int t = s.op == 'i' ? z.ZoomInTarget() : z.ZoomOutTarget();
        if (t >= 0)
            z.CurrentLevel = t;
        EXPECT_EQ(t < 0 ? -1 : z.CurrentLevel, s.level) << "step " << n << " from " << before;
        EXPECT_EQ(z.CanZoomIn, s.canIn) << "step " << n;
        EXPECT_EQ(z.CanZoomOut, s.canOut) << "step " << n;
        ++n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomTable,
    testing::Values(
        // A page whose full level fits the window opens at level 2 with zoom in off.
        ZoomCase{"fullFits", 300, 800, 600, 400, 300, 1000, 800, true, 2, {{'i', -1, false, false}}},
        // At 150 dpi zoom in goes from the overview straight to the full level.
        ZoomCase{
            "res150",
            150,
            3000,
            2000,
            480,
            320,
            800,
            600,
            false,
            0,
            {{'i', 2, false, true}, {'i', -1, false, true}, {'o', 0, true, false}, {'o', -1, true, false}}},
        // At 300 dpi it passes the half level.
        ZoomCase{"res300",
                 300,
                 3000,
                 2000,
                 480,
                 320,
                 800,
                 600,
                 false,
                 0,
                 {{'i', 1, true, true},
                  {'i', 2, false, true},
                  {'o', 1, true, true},
                  {'o', 0, true, false},
                  {'o', -1, true, false}}},
        // A very small fit: level 5 between the fit and the full level.
        ZoomCase{"smallFit",
                 150,
                 3000,
                 2000,
                 480,
                 320,
                 800,
                 600,
                 true,
                 4,
                 {{'i', 5, true, true}, {'i', 2, false, true}, {'o', 5, true, true}, {'o', 4, true, false}}},
        // A fit made from the overview below 0.6 zooms in to the overview first; zooming out from
        // the overview goes back to the fit and turns zoom out off.
        ZoomCase{"fitFromOverview",
                 150,
                 3000,
                 2000,
                 480,
                 320,
                 250,
                 180,
                 true,
                 4,
                 {{'i', 0, true, true},
                  {'i', 5, true, true},
                  {'i', 2, false, true},
                  {'o', 5, true, true},
                  {'o', 0, true, true},
                  {'o', 4, true, false},
                  {'o', -1, true, false}}},
        ZoomCase{"fit300",
                 300,
                 1200,
                 900,
                 480,
                 360,
                 1000,
                 800,
                 true,
                 4,
                 {{'i', 1, true, true}, {'i', 2, false, true}, {'o', 1, true, true}, {'o', 4, true, false}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RasterZoom, FitLevelSizeAndSource) {
    RasterZoom z;
    z.W = 800;
    z.H = 600;
    z.Levels[2] = {4960, 3508, 0, 0, true};
    z.Levels[0] = {484, 343, 0, 0, true};
    EXPECT_TRUE(z.FitRasterToWindow()); // the window is larger than the overview: stretched from level 2
    EXPECT_EQ(z.FitSource, 2);
    EXPECT_EQ(z.CurrentLevel, 4);
    EXPECT_EQ(z.Levels[4].width, int(z.FitRatio * 4960));
    EXPECT_LE(z.Levels[4].width, 796);
    EXPECT_LE(z.Levels[4].height, 596);
    z.W = 400;
    EXPECT_FALSE(z.FitRasterToWindow());
    EXPECT_EQ(z.FitSource, 0);
}

TEST(RasterZoom, BuiltLevelsFollowTheScaleRules) {
    RasterZoom z;
    z.Levels[2] = {4960, 3508, 0, 0, true};
    int scale = 0;
    const RasterLevel l0 = z.BuiltLevelSize(0, &scale);
    EXPECT_EQ(scale, 25); // the smaller of 128000 / 4960 and 110080 / 3508
    EXPECT_EQ(l0.height, 343);
    EXPECT_EQ(l0.width % 16, 0);
    const RasterLevel l1 = z.BuiltLevelSize(1);
    EXPECT_EQ(l1.width, 2480);
    EXPECT_EQ(l1.height, 1754);
    z.Levels[2] = {400, 300, 0, 0, true};
    z.BuiltLevelSize(0, &scale);
    EXPECT_EQ(scale, 256); // small pages keep their size
}

class Maps : public testing::Test {
protected:
    void SetUp() override {
        z.W = 500;
        z.H = 400;
        z.Levels[2] = {1000, 800, 500, 400, true};
        z.Levels[0] = {200, 100, 100, 50, true};
        z.CurrentLevel = 2;
    }
    RasterZoom z;
};

TEST_F(Maps, BothWaysOnAScrolledLevel) {
    EXPECT_EQ(z.ClientToDrawing(250, 200), QPoint(512, 512));
    EXPECT_EQ(z.ClientToDrawing(0, 0), QPoint(256, 256));
    EXPECT_EQ(z.DrawingToClient(256, 256), QPoint(0, 0));
    EXPECT_EQ(z.ClientToLevel(10, 20), QPoint(260, 220));
    for (int f : {0, 100, 333, 512, 1000, 1024}) {
        const QPoint c = z.DrawingToClient(f, f);
        const QPoint back = z.ClientToDrawing(c.x(), c.y());
        EXPECT_NEAR(back.x(), f, 2);
        EXPECT_NEAR(back.y(), f, 2);
        const QPoint precise = z.DrawingToClientPrecise(f, f);
        EXPECT_NEAR(precise.x(), c.x(), 1);
    }
}

TEST_F(Maps, ClampedToTheDrawing) {
    z.CurrentLevel = 0; // centred: smaller than the client area
    EXPECT_EQ(z.LevelOrigin(), QPoint(150, 150));
    EXPECT_EQ(z.ClientToDrawing(0, 0), QPoint(0, 0)); // left of the drawing: 0, never negative
    EXPECT_EQ(z.ClientToDrawing(499, 399), QPoint(1024, 1024));
    EXPECT_EQ(z.ClientToLevel(0, 0), QPoint(0, 0));
}

TEST_F(Maps, RecentreAndScrollStayInsideTheLevel) {
    z.RecentreLevel(2, 2, 0, 0); // the top-left corner asked for the centre
    EXPECT_EQ(z.Levels[2].cx, 250);
    EXPECT_EQ(z.Levels[2].cy, 200);
    EXPECT_TRUE(z.ScrollLevelTo(5000, 5000));
    EXPECT_EQ(z.Levels[2].cx, 750);
    EXPECT_EQ(z.Levels[2].cy, 600);
    EXPECT_FALSE(z.ScrollLevelTo(5000, 5000));
    // Zooming from level 0 about a client point centres level 2 on the same drawing point.
    z.CurrentLevel = 0;
    z.RecentreLevel(0, 2, 200, 200);
    EXPECT_EQ(z.Levels[2].cx, 1000 * (100 + 200 - 250) / 200);
    const QPoint cursor = z.CursorToLevelPoint(0, 2, 200, 200);
    EXPECT_EQ(cursor.x(), (100 + 200 - 250) * 1000 / 200 + 250 - z.Levels[2].cx);
}

} // namespace
