// Stroke fonts (".FNT"): the built-in fonts, strokes, arcs, scales, substituted glyphs, layout and
// vertical text, and fonts whose tables point outside their bytes.
#include "dgn/draw_device.h"
#include "dgn/file_functions.h"
#include "dgn/internal/font_kinds.h"
#include "tests/dgn/font_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace dgn;
using fonttest::RecorderDevice;
using fonttest::Text;

void Put16(QByteArray &b, int at, int v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// Height 10, baseline offset 2, spacing 1. 'a' (width 10): a line along the baseline, a quarter arc
// and a line from the baseline's end to the top; 'b' (width 6) starts with the pen down; glyph 248
// (width 4) is one upright line; 'X' is 14 wide.
QByteArray HandMadeFont() {
    QByteArray f(768, '\0');
    Put16(f, 256, 768);
    QByteArray header(14, '\0');
    Put16(header, 0, 10);
    Put16(header, 4, 2);
    Put16(header, 8, 1);
    f += header;
    auto glyph = [&](int c, int width, std::initializer_list<int> bytes) {
        f[c] = char(width);
        Put16(f, 256 + 2 * c, int(f.size()));
        for (int v : bytes)
            f += char(v);
        f += char(0xFF);
    };
    glyph('a', 10, {0, 2, 0x80 | 10, 2, 5, 0x80 | 7, 3, 0, 64, 0x80 | 5, 12});
    glyph('b', 6, {0x80 | 3, 2});
    glyph(248, 4, {0, 2, 0x80, 7});
    glyph('c', 8, {4, 0x80 | 2, 2, 192, 64});
    f['X'] = char(14);
    return f;
}

struct Font {
    CFntFont *font;
    explicit Font(QByteArray bytes) : font(new CFntFont(std::move(bytes))) {}
    ~Font() { font->Release(); }
};

void ExpectSegment(const fonttest::Segment &s, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(s.a.x, x1, 1e-9);
    EXPECT_NEAR(s.a.y, y1, 1e-9);
    EXPECT_NEAR(s.b.x, x2, 1e-9);
    EXPECT_NEAR(s.b.y, y2, 1e-9);
}

TEST(StrokeFont, StrokesAndArcsScaledFromThePen) {
    Font f(HandMadeFont());
    ASSERT_TRUE(f.font->IsValid());
    RecorderDevice dev;
    GTEXT2 t = Text(20); // y scale 2, x scale 2
    f.font->Draw2D(&dev, &t, "ab");
    ASSERT_EQ(dev.lines.size(), 3u);
    ExpectSegment(dev.lines[0], 0, 0, 20, 0);
    // An arc does not move the previous point: the next line starts where the last one ended.
    ExpectSegment(dev.lines[1], 20, 0, 10, 20);
    // 'b' starts with the pen down: a line from its origin, after 'a' advanced (10 + 1) x 2.
    ExpectSegment(dev.lines[2], 22, 0, 28, 0);
    ASSERT_EQ(dev.arcs.size(), 1u);
    EXPECT_NEAR(dev.arcs[0].center.x, 10, 1e-9);
    EXPECT_NEAR(dev.arcs[0].center.y, 10, 1e-9);
    EXPECT_NEAR(dev.arcs[0].a, 6, 1e-9);
    EXPECT_NEAR(dev.arcs[0].start, 0, 1e-9);
    EXPECT_NEAR(dev.arcs[0].sweep, 6.283185307 / 4, 1e-9);
}

TEST(StrokeFont, ArcWhoseEndPrecedesItsStartTurnsForward) {
    Font f(HandMadeFont());
    RecorderDevice dev;
    GTEXT2 t = Text(10);
    f.font->Draw2D(&dev, &t, "c");
    ASSERT_EQ(dev.arcs.size(), 1u);
    EXPECT_NEAR(dev.arcs[0].start, 6.283185307 * 0.75, 1e-9);
    EXPECT_NEAR(dev.arcs[0].sweep, 6.283185307 / 2, 1e-9);
    EXPECT_TRUE(dev.lines.empty());
}

TEST(StrokeFont, WidthsFollowTheMultipliers) {
    Font f(HandMadeFont());
    struct Case {
        double size, lm, hm;
        const char *text;
        double width;
    } cases[] = {
        {20, 1, 1, "a", 22},
        {20, 1, 1, "aa", 44},
        {20, 2, 1, "a", 44},
        {10, 1, 2, "ab", 9},
        {20, 1, 0, "a", 0},
        {10, 1, 1, "\xB0", 5},
        {10, 1, 1, "", 0},
        // Spacing counts for characters without a glyph too.
        {10, 1, 1, "\x01", 1},
    };
    for (const Case &c : cases) {
        GTEXT2 t = Text(c.size, c.lm, c.hm);
        EXPECT_NEAR(f.font->GetWidth2D(nullptr, &t, c.text), c.width, 1e-9)
            << c.text << " " << c.lm << "/" << c.hm;
    }
    RecorderDevice dev;
    GTEXT2 flat = Text(20, 1, 0);
    f.font->Draw2D(&dev, &flat, "a");
    EXPECT_TRUE(dev.lines.empty());
}

TEST(StrokeFont, SubstitutedCharactersDrawAnotherGlyph) {
    Font f(HandMadeFont());
    for (int c : {176, 248}) {
        RecorderDevice dev;
        GTEXT2 t = Text(10);
        const char text[2] = {char(c), 0};
        f.font->Draw2D(&dev, &t, text);
        ASSERT_EQ(dev.lines.size(), c == 176 ? 1u : 0u) << c;
        if (c == 176)
            ExpectSegment(dev.lines[0], 0, 0, 0, 5);
    }
}

TEST(StrokeFont, LayoutRotationAndVerticalText) {
    Font f(HandMadeFont());
    {
        // Laid out from the bottom right: the glyphs start one string width to the left.
        RecorderDevice dev;
        GTEXT2 t = Text(20);
        t.justification2 = 2;
        t.origin = {100, 0};
        f.font->Draw2D(&dev, &t, "a");
        ExpectSegment(dev.lines[0], 78, 0, 98, 0);
    }
    {
        RecorderDevice dev;
        GTEXT2 t = Text(20);
        t.rotation = M_PI / 2;
        f.font->Draw2D(&dev, &t, "a");
        ExpectSegment(dev.lines[0], 0, 0, 0, 20);
    }
    {
        // Each character centred on "X" ((14 + 1 - 10) / 2 = 2 units) and one text size lower.
        const unsigned char vertical[8] = {0, 0, 0, 0, 0x10};
        RecorderDevice dev;
        GTEXT2 t = Text(20);
        t.textAttributes = vertical;
        f.font->Draw2D(&dev, &t, "aa");
        ASSERT_EQ(dev.lines.size(), 4u);
        ExpectSegment(dev.lines[0], 4, -20, 24, -20);
        ExpectSegment(dev.lines[2], 4, -40, 24, -40);
    }
    {
        // 3D text on a device that is not a display draws through its 3D lines.
        RecorderDevice dev;
        GTEXT3 t{};
        t.lengthMultiplier = t.heightMultiplier = 1;
        t.height = 20;
        t.origin = {0, 0, 5};
        QIdentity(&t.rotation);
        f.font->Draw3D(&dev, &t, "a");
        EXPECT_EQ(dev.lines3D, 2);
        ExpectSegment(dev.lines[0], 0, 0, 20, 0);
    }
}

TEST(StrokeFont, TablesPointingOutsideTheBytesAreNotRead) {
    QByteArray good = HandMadeFont();
    QByteArray badHeader = good;
    Put16(badHeader, 256, good.size() - 4);
    QByteArray zeroHeight = good;
    Put16(zeroHeight, 768, 0);
    for (const QByteArray &bytes : {QByteArray(), QByteArray(767, '\0'), badHeader, zeroHeight}) {
        Font f(bytes);
        EXPECT_FALSE(f.font->IsValid());
        RecorderDevice dev;
        GTEXT2 t = Text(10);
        f.font->Draw2D(&dev, &t, "ab");
        EXPECT_TRUE(dev.lines.empty());
    }
    // Glyph offsets past the end, and stroke data cut off in a pair or an arc.
    QByteArray wild = good;
    Put16(wild, 256 + 2 * 'a', 0xFFF0);
    QByteArray cut = good;
    cut.chop(4); // inside 'c''s arc
    for (qsizetype n = 768 + 14; n <= good.size(); ++n) {
        for (const QByteArray &bytes : {wild, cut, good.left(n)}) {
            Font f(bytes);
            RecorderDevice dev;
            GTEXT2 t = Text(10);
            f.font->Draw2D(&dev, &t, "abc\xB0\xF8");
        }
    }
}

TEST(BuiltinStrokeFonts, LoadByAnyCaseAndDrawEveryPrintableCharacter) {
    for (const char *name : {"STDTEXT.FNT", "smooth.fnt", "/some/where/Fancy.Fnt"}) {
        void *data = nullptr;
        int size = 0;
        ASSERT_TRUE(LoadRsc(name, &data, &size)) << name;
        std::free(data);
        EXPECT_GT(size, 768) << name;
        EXPECT_LT(size, 65536) << name;

        CDgnFont *font = MakeStrokeFont(name);
        ASSERT_NE(font, nullptr) << name;
        auto *fnt = static_cast<CFntFont *>(font);
        GTEXT2 t = Text(21);
        // Every printable character has an advance and strokes, except the space.
        for (int c = 33; c < 127; ++c) {
            EXPECT_GT(fnt->Advance(static_cast<unsigned char>(c)), 0) << name << " " << c;
            RecorderDevice dev;
            const char s[2] = {char(c), 0};
            font->Draw2D(&dev, &t, s);
            EXPECT_FALSE(dev.lines.empty() && dev.arcs.empty()) << name << " " << c;
        }
        // A capital stands exactly one text size high on the baseline.
        RecorderDevice dev;
        font->Draw2D(&dev, &t, "H");
        double low = 1e9, high = -1e9;
        for (const auto &s : dev.lines)
            for (const GPOINT2 &p : {s.a, s.b}) {
                low = std::min(low, p.y);
                high = std::max(high, p.y);
            }
        EXPECT_NEAR(low, 0, 1e-9) << name;
        EXPECT_NEAR(high, 21, 1e-9) << name;
        // Degree, plus-minus, superscripts, the diameter sign and accented letters are drawn.
        for (int c : {176, 177, 178, 179, 216, 248, 192, 199, 233, 236, 252}) {
            RecorderDevice d;
            const char s[2] = {char(c), 0};
            font->Draw2D(&d, &t, s);
            EXPECT_FALSE(d.lines.empty() && d.arcs.empty()) << name << " " << c;
        }
        font->Release();
    }
    EXPECT_EQ(MakeStrokeFont("SMOOTH"), nullptr);
}

} // namespace
