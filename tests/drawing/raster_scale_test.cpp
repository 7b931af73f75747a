// Smooth reduction of one-bit pages: grey area averages, at whole factors and between them.
#include "drawing_test_support.h"

#include "drawing/raster_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct ScaleCase {
    const char *name;
    int w, h;   // page
    int tw, th; // target
};

class Reduce : public testing::TestWithParam<ScaleCase> {};

// The area average in floating point, one axis after the other: each output pixel covers
// from / to source pixels, partly covered ones counting by the part covered.
std::vector<double> AverageAxis(const std::vector<double> &in, int from, int to, int lines, bool rows) {
    std::vector<double> out(std::size_t(lines) * std::size_t(to), 0.0);
    const double step = double(from) / to;
    for (int line = 0; line < lines; ++line)
        for (int o = 0; o < to; ++o) {
            const double a = o * step, b = a + step;
            double sum = 0;
            for (int i = int(a); i < from && i < b; ++i) {
                const double cover = std::min(b, i + 1.0) - std::max(a, double(i));
                sum += cover * in[rows ? std::size_t(i) * lines + std::size_t(line)
                                       : std::size_t(line) * from + std::size_t(i)];
            }
            out[rows ? std::size_t(o) * lines + std::size_t(line) : std::size_t(line) * to + std::size_t(o)] =
                sum / step;
        }
    return out;
}

QImage ExactAreaAverage(const QImage &mono, QSize size) {
    const QImage grey = mono.convertToFormat(QImage::Format_Grayscale8);
    std::vector<double> v(std::size_t(grey.width()) * std::size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            v[std::size_t(y) * grey.width() + std::size_t(x)] = grey.constScanLine(y)[x];
    v = AverageAxis(v, grey.width(), size.width(), grey.height(), false);
    v = AverageAxis(v, grey.height(), size.height(), size.width(), true);
    QImage out(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.scanLine(y)[x] = uchar(std::lround(v[std::size_t(y) * size.width() + std::size_t(x)]));
    return out;
}

TEST_P(Reduce, MatchesTheAreaAverageOfTheGreyPage) {
    const ScaleCase &c = GetParam();
    const QImage grey = drawtest::TestPage(c.w, c.h);
    const QImage mono = ToMono(grey);
    const QImage reduced = ReduceMono(mono, QSize(c.tw, c.th));
    ASSERT_EQ(reduced.size(), QSize(c.tw, c.th));
    // Shares are held in 1/256 of a pixel: a grey level off at most here and there.
    EXPECT_LT(drawtest::MeanDifference(reduced, ExactAreaAverage(mono, QSize(c.tw, c.th))), 0.5);
    // Qt's smooth scaling, another road near the same picture.
    const QImage smooth = mono.convertToFormat(QImage::Format_Grayscale8)
                              .scaled(c.tw, c.th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(drawtest::MeanDifference(reduced, smooth), 5.0);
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
                                         ScaleCase{"factorAndRemainder", 1600, 1130, 396, 280},
                                         // The fit of an A4 page at 300 dpi in a 1600 x 1000 window.
                                         ScaleCase{"windowFit", 2480, 3508, 704, 996},
                                         ScaleCase{"partialLastByte", 1603, 1131, 701, 500},
                                         // More than eight pixels to an output column.
                                         ScaleCase{"wideColumns", 1603, 1131, 97, 68},
                                         // Reduced sixty times: the groups of pixels are found as
                                         // the row goes, without a table by pixel.
                                         ScaleCase{"farBeyondTheTable", 4003, 1500, 66, 25}),
                         [](const auto &info) { return std::string(info.param.name); });

// The reduction made from each row's black runs, as a decoder gives them.
QImage ReduceByRuns(const QImage &mono, QSize size, QImage::Format format) {
    MonoRunReduction runs(mono.size(), size, format);
    for (int y = 0; y < mono.height(); ++y) {
        for (int x = 0; x < mono.width();) {
            if (mono.pixelIndex(x, y) != 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < mono.width() && mono.pixelIndex(x, y) == 0)
                ++x;
            runs.AddRun(from, x);
        }
        runs.EndRow();
    }
    return runs.Finish();
}

TEST_P(Reduce, FromRunsIsTheSamePicture) {
    const ScaleCase &c = GetParam();
    const QImage mono = ToMono(drawtest::TestPage(c.w, c.h));
    for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB32})
        EXPECT_EQ(ReduceByRuns(mono, QSize(c.tw, c.th), format), ReduceMono(mono, QSize(c.tw, c.th), format))
            << format;
}

// Each output pixel is the share of its area that is black: pixels split between two output
// pixels count in both by the part inside each.
TEST(Reduce, AreasAreShared) {
    struct Case {
        const char *what;
        QSize page, target;
        QPoint black;
        std::vector<int> grey; // the output row by row
    };
    const Case cases[] = {
        {"one in a block of 16", {16, 8}, {4, 2}, {5, 1}, {255, 239, 255, 255, 255, 255, 255, 255}},
        {"split across two columns", {3, 1}, {2, 1}, {1, 0}, {170, 170}},
        {"split across two rows", {1, 3}, {1, 2}, {0, 1}, {170, 170}},
        {"split four ways", {3, 3}, {2, 2}, {1, 1}, {227, 227, 227, 227}},
    };
    for (const Case &c : cases) {
        QImage mono(c.page, QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        mono.fill(1);
        mono.setPixel(c.black, 0);
        const QImage r = ReduceMono(mono, c.target);
        ASSERT_EQ(r.size(), c.target) << c.what;
        std::vector<int> got;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                got.push_back(qGray(r.pixel(x, y)));
        EXPECT_EQ(got, c.grey) << c.what;
        // All black and all white are exact whatever the shares.
        mono.fill(0);
        EXPECT_EQ(qGray(ReduceMono(mono, c.target).pixel(0, 0)), 0) << c.what;
        mono.fill(1);
        EXPECT_EQ(qGray(ReduceMono(mono, c.target).pixel(0, 0)), 255) << c.what;
    }
}

// Small pages of random pixels at random smaller sizes (down to one pixel, partial last bytes,
// factors just above one): the exact average, within a grey level of rounding.
TEST(Reduce, MatchesTheExactAverageAtAnySize) {
    std::mt19937 rng(46);
    for (int round = 0; round < 60; ++round) {
        const QSize page(1 + int(rng() % 70), 1 + int(rng() % 40));
        const QSize target(1 + int(rng() % std::uint32_t(page.width())),
                           1 + int(rng() % std::uint32_t(page.height())));
        QImage mono(page, QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        mono.fill(1);
        const std::uint32_t density = 1 + rng() % 4;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (rng() % 5 < density)
                    mono.setPixel(x, y, 0);
        const QImage r = ReduceMono(mono, target), e = ExactAreaAverage(mono, target);
        ASSERT_EQ(r.size(), target);
        // The same size is a copy of the page, not a reduction.
        EXPECT_TRUE(target == page || ReduceByRuns(mono, target, QImage::Format_Grayscale8) == r);
        int worst = 0;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                worst = std::max(worst, std::abs(qGray(r.pixel(x, y)) - qGray(e.pixel(x, y))));
        EXPECT_LE(worst, 1) << page.width() << "x" << page.height() << " to " << target.width() << "x"
                            << target.height();
    }
}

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
