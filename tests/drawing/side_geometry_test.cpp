// The side windows' arithmetic: thumbnail letter-box and frame, scroll ranges and steps, note pages.
#include "drawing/side/side_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(Thumbnail, ImageIsLetterBoxed) {
    struct Case {
        int W, H;
        double aspect;
        EdgeRect image;
    };
    const Case cases[] = {
        {200, 200, 2.0, {0, 50, 200, 150}},   // wider than the window: bands above and below
        {200, 200, 0.5, {50, 0, 150, 200}},   // taller: bands left and right
        {200, 200, 1.0, {0, 0, 200, 200}},    // the window's own shape
        {300, 100, 1.414, {79, 0, 220, 100}}, // A-size page in a wide window
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThumbImageRect(c.W, c.H, c.aspect), c.image) << c.W << "x" << c.H << " " << c.aspect;
}

TEST(Thumbnail, FrameFollowsThePaneAndStaysOnTheImage) {
    const EdgeRect image{0, 50, 200, 150};
    struct Case {
        int cx, cy;
        EdgeRect frame;
    };
    const Case cases[] = {
        {1000, 500, {80, 85, 120, 115}},   // the middle of a 2000 x 1000 level in a 400 x 300 pane
        {100, 500, {0, 85, 30, 115}},      // past the left edge: cut at the image
        {1950, 950, {175, 130, 200, 150}}, // past the right and bottom edges
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThumbFrameRect(image, 2000, 1000, c.cx, c.cy, 400, 300), c.frame) << c.cx << "," << c.cy;
    // The frame's centre back to the level: the pane scrolls to about where it was.
    const QPoint back = ThumbFrameToLevel(EdgeRect{80, 85, 120, 115}, image, 2000, 1000);
    EXPECT_EQ(back, QPoint(995, 495));
}

TEST(ScrollPanes, RangesOnlyWhenTheDrawingIsLarger) {
    EXPECT_EQ(RasterScrollBar(300, 1000, 500), (ScrollBarState{true, 1000, 300, 350}));
    EXPECT_EQ(RasterScrollBar(300, 300, 150), ScrollBarState{});
    EXPECT_EQ(RasterScrollBar(300, 200, 100), ScrollBarState{});
    EXPECT_EQ(VectorScrollBar(300, 1000, 500, 2.0), (ScrollBarState{true, 2000, 300, 850}));
    EXPECT_EQ(VectorScrollBar(300, 1000, 500, 0.25), ScrollBarState{});
}

TEST(ScrollPanes, StepsOfEachCode) {
    struct Case {
        ScrollCode code;
        bool vertical;
        std::optional<QPoint> raster, vector;
    };
    // Level centre (500, 400), client 300 x 200, thumb at 120.
    const Case cases[] = {
        {ScrollCode::LineBack, true, QPoint(500, 380), QPoint(150, 80)},
        {ScrollCode::LineForward, false, QPoint(520, 400), QPoint(170, 100)},
        {ScrollCode::PageBack, false, QPoint(400, 400), QPoint(0, 100)},
        {ScrollCode::PageForward, true, QPoint(500, 500), QPoint(150, 200)},
        {ScrollCode::ThumbPosition, true, QPoint(500, 220), std::nullopt},
        {ScrollCode::ThumbTrack, false, QPoint(270, 400), std::nullopt},
        {ScrollCode::Top, true, std::nullopt, std::nullopt},
        {ScrollCode::EndScroll, false, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RasterScrollTarget(c.code, c.vertical, 500, 400, 300, 200, 120), c.raster) << int(c.code);
        EXPECT_EQ(VectorScrollTarget(c.code, c.vertical, 300, 200), c.vector) << int(c.code);
    }
}

TEST(NotePages, CountFilesAndTitle) {
    const QString list = QStringLiteral("A001PP1B002PP2XYZZY"); // 19 characters: two pages
    EXPECT_EQ(NotePageCount(list), 2);
    EXPECT_EQ(NotePageCount(QString(20, QLatin1Char('x'))), 2);
    EXPECT_EQ(NotePageFile(QStringLiteral("C:\\DATA"), list, 1), QStringLiteral("C:\\DATA\\NOTEA001.PP1"));
    EXPECT_EQ(NotePageFile(QString(), list, 2), QStringLiteral("NOTEB002.PP2"));
    EXPECT_TRUE(NotePageFile(QString(), list, 3).isEmpty());
    EXPECT_TRUE(NotePageFile(QString(), list, 0).isEmpty());
    // Codes that would leave the folder.
    for (const char *bad : {"../xPP1", "a/b.PP1", "a\\bcPP1", "..12PP1", "C:xxPP1"})
        EXPECT_TRUE(NotePageFile(QStringLiteral("DATA"), QLatin1String(bad), 1).isEmpty()) << bad;
    EXPECT_EQ(NotePageTitle(1, 2), QStringLiteral(" 1 of  2"));
    EXPECT_EQ(NotePageTitle(12, 30), QStringLiteral("12 of 30"));
}

} // namespace
