// Smooth reduction of one-bit pages: grey area averages, whatever the path (halving table, whole
// factor box, smooth remainder) that makes them.
#include "drawing_test_support.h"

#include "drawing/raster_scale.h"

#include <gtest/gtest.h>

namespace {

struct ScaleCase {
    const char *name;
    int w, h;   // page
    int tw, th; // target
};

class Reduce : public testing::TestWithParam<ScaleCase> {};

TEST_P(Reduce, MatchesTheAreaAverageOfTheGreyPage) {
    const ScaleCase &c = GetParam();
    const QImage grey = drawtest::TestPage(c.w, c.h);
    const QImage mono = ToMono(grey);
    const QImage reduced = ReduceMono(mono, QSize(c.tw, c.th));
    ASSERT_EQ(reduced.size(), QSize(c.tw, c.th));
    const QImage expected = mono.convertToFormat(QImage::Format_Grayscale8)
                                .scaled(c.tw, c.th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(drawtest::MeanDifference(reduced, expected), 3.0);
    // Thin lines stay visible as grey, neither dropped nor blackened.
    int grey_pixels = 0;
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x)
            grey_pixels += reduced.pixelColor(x, y).value() > 20 && reduced.pixelColor(x, y).value() < 235;
    EXPECT_GT(grey_pixels, 50);
}

INSTANTIATE_TEST_SUITE_P(Paths, Reduce,
                         testing::Values(ScaleCase{"halvingTable", 1600, 1130, 800, 565},
                                         ScaleCase{"oddSidesHalf", 1601, 1131, 800, 565},
                                         ScaleCase{"wholeFactor", 1600, 1130, 400, 282},
                                         ScaleCase{"factorAndRemainder", 1600, 1130, 396, 280}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Reduce, BitsPastTheWidthAreNotCounted) {
    QImage mono(13, 4, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    for (int y = 0; y < 4; ++y)
        mono.scanLine(y)[1] &= 0xF8; // garbage black bits after pixel 12
    const QImage r = ReduceMono(mono, QSize(6, 2));
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            EXPECT_EQ(qGray(r.pixel(x, y)), 255) << x << "," << y;
}

} // namespace
