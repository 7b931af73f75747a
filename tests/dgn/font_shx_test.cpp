// Shape fonts on the hand-made files tests/data/dgn/fonts/shapes.shx (a shape file: one shape per code
// under test) and uni.shx (a unifont): pen moves, scales, push and pop, sub-shapes, displacements,
// octant, fractional and bulge arcs, the vertical-only prefix, advances, and cut-off files.
#include "dgn/draw_device.h"
#include "dgn/internal/font_kinds.h"
#include "tests/dgn/font_recorder.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

using namespace dgn;
using fonttest::RecorderDevice;
using fonttest::Text;

QString Fixture(const char *name) {
    return QStringLiteral(PELMORA_TEST_DATA "/dgn/fonts/") + QLatin1String(name);
}

struct Shx {
    CShxFont *font;
    explicit Shx(CShxFont *f) : font(f) {}
    ~Shx() {
        if (font)
            font->Release();
    }
};

// Straight pieces drawn for one character at size 10 (the font's "above"), so font units are drawn as is.
std::vector<fonttest::Segment> Draw(CShxFont *font, unsigned char c, RecorderDevice *dev = nullptr) {
    RecorderDevice local;
    RecorderDevice &d = dev ? *dev : local;
    GTEXT2 t = Text(10);
    const char s[2] = {char(c), 0};
    font->Draw2D(&d, &t, s);
    return d.lines;
}

struct LineCase {
    char c;
    std::vector<std::array<double, 4>> segments;
    double advance;
};

class ShapeCodes : public ::testing::TestWithParam<LineCase> {};

TEST_P(ShapeCodes, DrawAndAdvance) {
    Shx shx(CShxFont::Load(Fixture("shapes.shx")));
    ASSERT_NE(shx.font, nullptr);
    const LineCase &c = GetParam();
    const auto lines = Draw(shx.font, static_cast<unsigned char>(c.c));
    ASSERT_EQ(lines.size(), c.segments.size()) << c.c;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].a.x, c.segments[i][0], 1e-9) << c.c << " segment " << i;
        EXPECT_NEAR(lines[i].a.y, c.segments[i][1], 1e-9) << c.c << " segment " << i;
        EXPECT_NEAR(lines[i].b.x, c.segments[i][2], 1e-9) << c.c << " segment " << i;
        EXPECT_NEAR(lines[i].b.y, c.segments[i][3], 1e-9) << c.c << " segment " << i;
    }
    EXPECT_NEAR(shx.font->Advance(static_cast<unsigned char>(c.c)), c.advance, 1e-9) << c.c;
}

INSTANTIATE_TEST_SUITE_P(
    ShxFixture, ShapeCodes,
    ::testing::Values(
        // Vectors of length and direction, pen up and down.
        LineCase{'A', {{0, 0, 4, 0}, {4, 0, 4, 3}, {3, 3, 3, 1}}, 3},
        // Multiply by 3, divide by 2.
        LineCase{'B', {{0, 0, 2, 0}, {2, 0, 5, 0}, {5, 0, 5, 1.5}}, 5},
        // Push, draw, pop back to the start, draw.
        LineCase{'C', {{0, 0, 3, 0}, {0, 0, 0, 1}}, 0},
        // Sub-shape 'A' then one unit on from where it ended.
        LineCase{'D', {{0, 0, 4, 0}, {4, 0, 4, 3}, {3, 3, 3, 1}, {3, 1, 4, 1}}, 4},
        // One displacement, then displacements up to (0, 0).
        LineCase{'E', {{0, 0, 2, -1}, {2, -1, 3, 0}, {3, 0, 1, 0}}, 1},
        // The vertical-only prefix skips a displacement, and a skipped code 0 does not end the shape.
        LineCase{'K', {{0, 0, 1, 0}}, 1},
        // Twenty pushes and pops on a bounded stack end back at the start.
        LineCase{'P', {{0, 0, 1, 0}, {0, 0, 0, 1}}, 0},
        // A shape calling itself stops at the nesting bound.
        LineCase{'R',
                 {{0, 0, 1, 0},
                  {1, 0, 2, 0},
                  {2, 0, 3, 0},
                  {3, 0, 4, 0},
                  {4, 0, 5, 0},
                  {5, 0, 6, 0},
                  {6, 0, 7, 0},
                  {7, 0, 8, 0}},
                 8},
        // A command cut off by the end of its definition ends the shape.
        LineCase{'T', {{0, 0, 1, 0}}, 1},
        // Shape numbers 0x100 and 0x102 are the characters 176 and 248; 216 draws 248.
        LineCase{char(176), {{0, 0, 1, 0}}, 1}, LineCase{char(248), {{0, 0, 2, 0}}, 2},
        LineCase{char(216), {{0, 0, 2, 0}}, 2}, LineCase{'Z', {}, 0}),
    [](const ::testing::TestParamInfo<LineCase> &info) {
        return "Char" + std::to_string(static_cast<unsigned char>(info.param.c));
    });

// Points of every drawn line string: on the circle of (cx, cy, r), first and last as given.
void ExpectArc(const RecorderDevice &dev, double cx, double cy, double r, GPOINT2 first, GPOINT2 last,
               int side, const char *what) {
    ASSERT_FALSE(dev.strings.empty()) << what;
    const auto &pts = dev.strings.back();
    ASSERT_GE(pts.size(), 3u) << what;
    for (const GPOINT2 &p : pts) {
        EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 1e-6) << what;
        if (side) {
            EXPECT_GE(side * (p.y - cy), -1e-6) << what;
        }
    }
    const GPOINT2 a = pts.front(), b = pts.back();
    // The arc may be stroked from either end.
    const bool forward = std::hypot(a.x - first.x, a.y - first.y) < 1e-6;
    const GPOINT2 s = forward ? a : b, e = forward ? b : a;
    EXPECT_NEAR(s.x, first.x, 1e-6) << what;
    EXPECT_NEAR(s.y, first.y, 1e-6) << what;
    EXPECT_NEAR(e.x, last.x, 1e-6) << what;
    EXPECT_NEAR(e.y, last.y, 1e-6) << what;
}

TEST(ShapeArcs, OctantFractionalAndBulgeArcs) {
    Shx shx(CShxFont::Load(Fixture("shapes.shx")));
    ASSERT_NE(shx.font, nullptr);
    struct Case {
        char c;
        double cx, cy, r;
        GPOINT2 first, last;
        int side; // +1 above the centre, -1 below, 0 either
        double advance;
    } cases[] = {
        {'F', 0, 0, 2, {2, 0}, {-2, 0}, +1, -2}, // four octants counter-clockwise from octant 0
        {'G', 0, 0, 2, {2, 0}, {-2, 0}, -1, -2}, // the same clockwise
        {'H', 0, 0, 2, {2, 0}, {0, 2}, +1, 0},   // two octants, radius from its two bytes
        {'I', 2, 0, 2, {0, 0}, {4, 0}, -1, 4},   // bulge 127 is a half circle, right of the chord
        {'J', 3, 0, 1, {2, 0}, {4, 0}, +1, 4},   // a straight bulge 0, then -127 left of the chord
    };
    for (const Case &c : cases) {
        RecorderDevice dev;
        Draw(shx.font, static_cast<unsigned char>(c.c), &dev);
        const std::string what(1, c.c);
        ExpectArc(dev, c.cx, c.cy, c.r, c.first, c.last, c.side, what.c_str());
        EXPECT_NEAR(shx.font->Advance(static_cast<unsigned char>(c.c)), c.advance, 1e-9) << what;
    }
    // 'J' draws its straight piece before the arc.
    RecorderDevice dev;
    const auto lines = Draw(shx.font, 'J', &dev);
    EXPECT_NEAR(lines.front().a.x, 0, 1e-9);
    EXPECT_NEAR(lines.front().b.x, 2, 1e-9);
}

TEST(ShapeFont, ScalesWidthsAndVerticalText) {
    Shx shx(CShxFont::Load(Fixture("shapes.shx")));
    ASSERT_NE(shx.font, nullptr);
    EXPECT_EQ(shx.font->Above(), 10);
    EXPECT_EQ(shx.font->Below(), 2);
    {
        // Size 20 over "above" 10 gives y scale 2; length 1.5 gives x scale 3.
        RecorderDevice dev;
        GTEXT2 t = Text(20, 1.5, 1);
        shx.font->Draw2D(&dev, &t, "AA");
        ASSERT_EQ(dev.lines.size(), 6u);
        EXPECT_NEAR(dev.lines[1].b.x, 12, 1e-9);
        EXPECT_NEAR(dev.lines[1].b.y, 6, 1e-9);
        // The second character starts an advance of 3 units (9) further.
        EXPECT_NEAR(dev.lines[3].a.x, 9, 1e-9);
        EXPECT_NEAR(shx.font->GetWidth2D(nullptr, &t, "AA"), 18, 1e-9);
    }
    {
        // Centred on the width of "X" (4 units): 'K' (1 unit) moves right 1.5; each character one size lower.
        const unsigned char vertical[8] = {0, 0, 0, 0, 0x10};
        RecorderDevice dev;
        GTEXT2 t = Text(10);
        t.textAttributes = vertical;
        shx.font->Draw2D(&dev, &t, "KK");
        ASSERT_EQ(dev.lines.size(), 2u);
        EXPECT_NEAR(dev.lines[0].a.x, 1.5, 1e-9);
        EXPECT_NEAR(dev.lines[0].a.y, -10, 1e-9);
        EXPECT_NEAR(dev.lines[1].a.y, -20, 1e-9);
    }
}

TEST(ShapeFont, UnifontHeaderAndRecords) {
    Shx shx(CShxFont::Load(Fixture("uni.shx")));
    ASSERT_NE(shx.font, nullptr);
    EXPECT_EQ(shx.font->Above(), 8);
    EXPECT_EQ(shx.font->Below(), 2);
    EXPECT_NEAR(shx.font->Advance('A'), 4, 1e-9);
    RecorderDevice dev;
    GTEXT2 t = Text(16); // scale 2
    shx.font->Draw2D(&dev, &t, "\xB1");
    ASSERT_EQ(dev.lines.size(), 1u);
    EXPECT_NEAR(dev.lines[0].b.y, 2, 1e-9);
}

TEST(ShapeFont, RefusedAndCutOffFilesDoNotCrash) {
    EXPECT_EQ(CShxFont::Load(Fixture("missing.shx")), nullptr);
    EXPECT_EQ(CShxFont::Load(QString()), nullptr);
    QFile file(Fixture("shapes.shx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QByteArray notShapes = bytes;
    notShapes[11] = 'x';
    EXPECT_EQ(CShxFont::FromBytes(notShapes), nullptr);
    QFile uniFile(Fixture("uni.shx"));
    ASSERT_TRUE(uniFile.open(QIODevice::ReadOnly));
    const QByteArray uni = uniFile.readAll();
    // Every cut of both files loads or is refused; what loads draws every character inside its bytes.
    for (const QByteArray &whole : {bytes, uni}) {
        for (qsizetype n = 0; n < whole.size(); ++n) {
            std::unique_ptr<CShxFont, void (*)(CShxFont *)> font(CShxFont::FromBytes(whole.left(n)),
                                                                 [](CShxFont *f) {
                                                                     if (f)
                                                                         f->Release();
                                                                 });
            if (!font)
                continue;
            RecorderDevice dev;
            GTEXT2 t = Text(10);
            char all[256];
            for (int c = 1; c < 256; ++c)
                all[c - 1] = char(c);
            all[255] = 0;
            font->Draw2D(&dev, &t, all);
        }
    }
}

} // namespace
