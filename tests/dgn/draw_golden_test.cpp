// A small drawing rendered end to end (measure, fit, draw, frame) against reference images.
#include "draw_support.h"
#include "record_fake_file.h"
#include "tests/support/image_check.h"

#include "dgn/draw_extents.h"
#include "dgn/draw_palette.h"
#include "dgn/linkage.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

using namespace dgn;

namespace {

constexpr double Pi = 3.14159265358979323846;

// The same elements for every device: shapes, a hole, a hatch, line codes, curves and a placed cell.
void DrawScene(IGDevice *d, IFillInfo *hatch) {
    d->SetColor(3);
    d->SetWeight(2);
    d->SetStyle(0);
    d->SetFillColor(7);
    d->BeginFill(nullptr);
    // The hole is a second shape in the same collection, so the fill leaves it open for the disc,
    // which is centred in it at (200, 150).
    GPOINT2 outer[4] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}},
            hole[4] = {{100, 80}, {300, 80}, {300, 220}, {100, 220}};
    d->DrawShape2D(4, outer);
    d->DrawShape2D(4, hole);
    d->EndFill(nullptr);

    d->SetColor(1);
    d->SetWeight(0);
    d->BeginFill(nullptr);
    GELIP2 disc{70, 50, 0.3, {200, 150}};
    d->DrawEllipse2D(&disc);
    // This fill takes its pattern and colour from the hatch record, whereas the frame above used
    // the device's current fill colour.
    d->EndFill(hatch);

    d->SetColor(2);
    d->SetWeight(1);
    for (uint32_t code = 1; code <= 7; ++code) {
        d->SetStyle(code);
        // The zigzags are 40 units apart, from y 60 for code 1 to y 300 for code 7, so the line
        // codes do not run into each other.
        GPOINT2 zig[3] = {{450, 20.0 + 40 * code}, {550, 40.0 + 40 * code}, {650, 20.0 + 40 * code}};
        d->DrawLineString2D(3, zig);
    }
    d->SetStyle(0);

    d->SetColor(4);
    d->SetWeight(3);
    GELA2 arc{0.2, 4.5, 120, 60, Pi / 6, {200, 450}};
    d->DrawArc2D(&arc);

    // A cell placed twice: rotated and scaled copies of one triangle.
    d->SetColor(6);
    d->SetWeight(1);
    for (int i = 0; i < 2; ++i) {
        ITMStack *s = d->GetTMStack();
        s->Push();
        TMAT placement;
        TMIdentity(&placement);
        // The first copy keeps its size and angle and is offset by (500, 420); the second is
        // doubled, turned by 45 degrees and offset by (600, 420).
        TMScale(&placement, 1 + i, 1 + i, 1);
        TMRotXY(&placement, i * Pi / 4);
        TMTran(&placement, 500 + 100 * i, 420, 0);
        // The placement goes on the pushed stack level, and the Pop removes it, so the second copy
        // does not inherit the first one's placement.
        s->PreMultiply(&placement);
        GPOINT3 tri[4] = {{0, 0, 0}, {40, 0, 0}, {20, 30, 0}, {0, 0, 0}};
        d->DrawLineString3D(4, tri);
        GPOINT3 dot{20, 10, 0};
        d->DrawPoint3D(&dot);
        s->Pop();
    }
}

// Compares with a tolerance; on failure the actual image and a diff image go to the output folder.
void ExpectMatchesGolden(const QImage &actual, const QString &name) {
    support::ExpectMatchesReference(actual, QStringLiteral(PELMORA_TEST_DATA) + "/dgn/" + name + ".png",
                                    QStringLiteral("dgn"), name);
}

struct GoldenCase {
    const char *name;
    int width, height, dpi;
    uint32_t mode, background;
};

class Golden : public dgntest::ToolkitTest, public testing::WithParamInterface<GoldenCase> {};

TEST_P(Golden, SceneMatchesItsReference) {
    BindPalette(nullptr);
    ByLevelSymbology = {0, 0, 0};
    IFillInfo *hatch = IFillInfo::MakeFor(new CGraphicElement);
    hatch->GetRecord()->kind = 2;
    hatch->GetRecord()->mode = 2;
    hatch->GetRecord()->color = 5;
    // The scene is first run through a measuring device. The extents it gathers are what
    // FitExtents later uses to set the view, so both passes must draw the same elements.
    std::unique_ptr<IGExtents> measure(IGExtents::Make());
    DrawScene(measure.get(), hatch);
    ASSERT_TRUE(measure->GetExtents()->valid);

    const GoldenCase &g = GetParam();
    QImage image = test::WhiteImage(g.width, g.height, g.dpi);
    {
        // The inner block destroys the device first and then the painter, in reverse order of
        // declaration, so that all painting on the image has ended before it is compared.
        QPainter painter(&image);
        const RECT client{0, 0, g.width, g.height};
        std::unique_ptr<IGDraw> d(IGDraw::Make(&painter, &client, true));
        // Background, mode and fit are set before the scene is drawn, since they decide how its
        // elements appear.
        d->SetBackground(g.background);
        d->SetMode(g.mode);
        d->FitExtents(measure->GetExtents());
        DrawScene(d.get(), hatch);
        d->Finish(0, 1);
        d->Flush();
    }
    ExpectMatchesGolden(image, g.name);
}

// The second case doubles both the pixels and the dpi of the first, giving the same physical size
// (320 / 96 = 640 / 192 inches), so it shows how the drawing scales with resolution. The third
// changes mode and background instead.
INSTANTIATE_TEST_SUITE_P(Scenes, Golden,
                         testing::Values(GoldenCase{"scene_96dpi", 320, 240, 96, 2, 0},
                                         GoldenCase{"scene_192dpi", 640, 480, 192, 2, 0},
                                         GoldenCase{"scene_black_96dpi", 320, 240, 96, 0, 255}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
