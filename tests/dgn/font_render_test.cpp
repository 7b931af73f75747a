// Text drawn on the display device with each built-in stroke font and a TrueType face: every line
// leaves ink of the expected height, and the picture is written for a person to look at
// (font_render.png in the build folder).
#include "dgn/draw_device.h"
#include "dgn/draw_display.h"
#include "dgn/elem_text.h"
#include "dgn/geom_matrix.h"
#include "dgn/internal/font_kinds.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace dgn;

// Rows of the image with ink (not white) between two rows.
QRect InkBounds(const QImage &img, int top, int bottom) {
    QRect box;
    top = std::max(top, 0);
    bottom = std::min(bottom, img.height());
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

// TrueType faces need the application's font database.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "font_render_test";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// A display device showing design units 0 to width and 0 to height, one unit per pixel.
std::unique_ptr<IGDraw> UnitDevice(QPainter *painter, int width, int height) {
    RECT client{0, 0, width, height};
    std::unique_ptr<IGDraw> draw(IGDraw::Make(painter, &client, false));
    GVIEW view{};
    view.centerX = width / 2.0;
    view.centerY = height / 2.0;
    view.deltaX = width;
    view.deltaY = height;
    for (int i = 0; i < 9; ++i)
        view.rot[i] = i % 4 == 0 ? 1 : 0;
    draw->SetView(&view);
    draw->SetColor(1);
    return draw;
}

TEST(FontRender, TrueTypeTextFollowsTheDevicePlacementAndSurvivesWildSizes) {
    EnsureApplication();
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    std::unique_ptr<IGDraw> draw = UnitDevice(&painter, 400, 200);
    CDgnFont *font = MakeTrueTypeFont("DejaVu Sans");
    GTEXT2 t{};
    t.lengthMultiplier = t.heightMultiplier = 1;
    t.height = 20;
    t.origin = {10, 10};
    // Placed as inside a cell moved 200 units right.
    ITMStack *stack = draw->GetTMStack();
    stack->Push();
    stack->PreTranslate(200, 0, 0);
    font->Draw2D(draw.get(), &t, "HHHH");
    stack->Pop();
    for (double bad : {std::nan(""), 1e300, -1e300}) {
        GTEXT2 wild = t;
        wild.origin = {10, 150};
        wild.rotation = bad;
        font->Draw2D(draw.get(), &wild, "x");
        wild = t;
        wild.height = std::fabs(bad);
        font->GetWidth2D(draw.get(), &wild, "x");
    }
    font->Release();
    draw.reset();
    painter.end();
    const QRect ink = InkBounds(img, 120, 200);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 205);
}

// The ink of a TrueType text lies along its rotation: the principal axis of the inked pixels and the
// direction from the origin to their centre both follow the stored angle, negative ones included.
TEST(FontRender, TrueTypeTextIsDrawnAtItsRotation) {
    EnsureApplication();
    struct Case {
        double degrees;
        bool is3D;
    } cases[] = {{0, false}, {30, false}, {-45, false}, {90, false}, {180, false}, {-45, true}, {120, true}};
    CDgnFont *font = MakeTrueTypeFont("DejaVu Sans");
    for (const Case &c : cases) {
        QImage img(400, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        std::unique_ptr<IGDraw> draw = UnitDevice(&painter, 400, 400);
        const double a = c.degrees * M_PI / 180;
        double expected = c.degrees;
        if (c.is3D) {
            GTEXT3 t{};
            t.lengthMultiplier = t.heightMultiplier = 1;
            t.height = 20;
            t.origin = {200, 200, 0};
            const GPOINT3 z{0, 0, 1};
            QRotDV(a, &z, &t.rotation);
            // The direction the library turns a text's x axis to, as its stroke fonts use it.
            TMAT m;
            QRot2TM(&t.rotation, &m);
            GPOINT3 x{1, 0, 0};
            TFormDV3(&m, &x);
            expected = std::atan2(x.y, x.x) * 180 / M_PI;
            font->Draw3D(draw.get(), &t, "HHHHHHHHHH");
        } else {
            GTEXT2 t{};
            t.lengthMultiplier = t.heightMultiplier = 1;
            t.height = 20;
            t.origin = {200, 200};
            t.rotation = a;
            font->Draw2D(draw.get(), &t, "HHHHHHHHHH");
        }
        draw.reset();
        painter.end();

        // Moments of the ink in world orientation (y up).
        double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                    const double wx = x - 200.0, wy = 200.0 - y;
                    n += 1;
                    sx += wx;
                    sy += wy;
                    sxx += wx * wx;
                    syy += wy * wy;
                    sxy += wx * wy;
                }
        ASSERT_GT(n, 100) << c.degrees;
        const double mx = sx / n, my = sy / n;
        const double cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
        const double axis = 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / M_PI;
        // An axis has no direction: compared modulo half a turn.
        const double axisOff = std::remainder(axis - expected, 180.0);
        EXPECT_LT(std::fabs(axisOff), 5) << c.degrees << (c.is3D ? " 3D" : " 2D") << " axis " << axis;
        const double toward = std::atan2(my, mx) * 180 / M_PI;
        const double towardOff = std::remainder(toward - expected, 360.0);
        EXPECT_LT(std::fabs(towardOff), 15) << c.degrees << (c.is3D ? " 3D" : " 2D") << " centre " << toward;
    }
    font->Release();
}

TEST(FontRender, BuiltinAndTrueTypeTextOnTheDisplay) {
    EnsureApplication();
    const int width = 1200, height = 700;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    std::unique_ptr<IGDraw> draw = UnitDevice(&painter, width, height);
    ASSERT_NE(draw, nullptr);
    ASSERT_NEAR(draw->GetPixelSize(), 1.0, 1e-9);
    draw->SetWeight(1);

    const char *text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
    const char *second = "abcdefghijklmnopqrstuvwxyz \xB0\xB1\xB2\xB3\xD8 .,;:!?()+-/*=\"'&";
    const char *accented =
        "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\xD9\xDA"
        "\xDB\xDC\xDD \xE0\xE1\xE2\xE3\xE4\xE5\xE7\xE8\xE9\xEA\xEB\xEC\xEE\xEF\xF2\xF3\xF4\xF5"
        "\xF6\xF9\xFA\xFB\xFC\xFF";
    const double size = 30;
    struct Line {
        const char *font;
        double baseline; // in design units, y up
    } lines[] = {{"STDTEXT.FNT", 640}, {"SMOOTH.FNT", 480}, {"FANCY.FNT", 320}, {"", 160}};
    for (const Line &l : lines) {
        CDgnFont *font = *l.font ? MakeStrokeFont(QLatin1String(l.font)) : MakeTrueTypeFont("DejaVu Sans");
        ASSERT_NE(font, nullptr) << l.font;
        GTEXT2 t{};
        t.lengthMultiplier = t.heightMultiplier = 1;
        t.height = size;
        t.origin = {20, l.baseline};
        font->Draw2D(draw.get(), &t, text);
        GTEXT2 below = t;
        below.origin.y -= 1.5 * size;
        font->Draw2D(draw.get(), &below, second);
        below.origin.y -= 1.5 * size;
        font->Draw2D(draw.get(), &below, accented);
        if (!*l.font) {
            // On the display a TrueType text measures its glyphs: wider than nothing, narrower than the
            // image.
            const double w = font->GetWidth2D(draw.get(), &t, text);
            EXPECT_GT(w, 400);
            EXPECT_LT(w, width);
        }
        font->Release();
    }
    // The same string turned a quarter to the left, standing up at the right.
    CDgnFont *font = MakeStrokeFont(QStringLiteral("SMOOTH.FNT"));
    GTEXT2 up{};
    up.lengthMultiplier = up.heightMultiplier = 1;
    up.height = 20;
    up.rotation = M_PI / 2;
    up.origin = {1170, 20};
    font->Draw2D(draw.get(), &up, "turned text");
    font->Release();
    draw.reset();
    painter.end();
    img.save(QStringLiteral(PELMORA_BINARY_DIR "/font_render.png"));

    // Device rows grow downward: the baseline at design y b is row height - b.
    for (const Line &l : lines) {
        const int base = height - int(l.baseline);
        const QRect ink = InkBounds(img, base - 45, base + 15);
        ASSERT_FALSE(ink.isEmpty()) << l.font;
        EXPECT_GT(ink.width(), 600) << l.font;
        if (*l.font) {
            // Capitals reach one text size above the baseline, descenders go below it.
            EXPECT_NEAR(base - ink.top(), size, 2) << l.font;
            EXPECT_GT(ink.bottom(), base) << l.font;
        }
    }
    const QRect turned = InkBounds(img, 0, height);
    EXPECT_GE(turned.right(), 1150);
}

} // namespace
