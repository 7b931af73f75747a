// The sample files draw through the display device into images that show their drawings: the
// elements' extents frame what they draw. The images are kept under the build folder to look at.
#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/draw_display_impl.h"
#include "dgn/internal/font_kinds.h"
#include "draw_support.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <memory>
#include <ostream>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// TrueType fonts draw through Qt's font system, which needs the application object.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "dgn_elem_render_test";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};
const auto *const g_gui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

struct RenderCase {
    const char *file;
    double minInk;  // share of the image's pixels drawn
    int model = -1; // the active model when negative
};

void PrintTo(const RenderCase &c, std::ostream *os) {
    *os << c.file << " model " << c.model;
}

class Render : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Render, DrawingFillsTheFittedView) {
    DgnTkInit(97, false);
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/" + GetParam().file));

    std::unique_ptr<IGExtents> extents(IGExtents::Make());
    test::DrawModel(file, extents.get(), GetParam().model);
    const GEXTENTS box = *extents->GetExtents();
    ASSERT_TRUE(box.valid);

    const int width = 1200, height = 900;
    const QImage image = test::FittedOnBlack(
        QSize(width, height), box, [&](IGDevice *d) { test::DrawModel(file, d, GetParam().model); });
    file->Release();
    DgnTkEnd();
    EndFonts(); // the font registry keeps the last file's font cache until told

    const QString dir = QStringLiteral(PELMORA_BINARY_DIR) + "/dgn_render";
    QDir().mkpath(dir);
    const QString model = GetParam().model < 0 ? QString() : QString("_model%1").arg(GetParam().model);
    image.save(dir + "/" + QString(GetParam().file).section('/', -1) + model + ".png");

    // Ink, and ink reaching out to the fitted box on both axes.
    ASSERT_FALSE(image.isNull());
    const test::Ink ink = test::InkOnBlack(image);
    const QRect &b = ink.box;
    EXPECT_GE(double(ink.pixels) / (width * height), GetParam().minInk);
    const bool fillsWidth = b.right() - b.left() > width * 0.85;
    const bool fillsHeight = b.bottom() - b.top() > height * 0.85;
    EXPECT_TRUE(fillsWidth || fillsHeight)
        << b.left() << "," << b.top() << " - " << b.right() << "," << b.bottom();
}

INSTANTIATE_TEST_SUITE_P(
    Files, Render,
    ::testing::Values(RenderCase{"dgn7/smalltest.dgn", 0.002}, RenderCase{"dgn7/testDGN7.dgn", 0.002},
                      RenderCase{"dgn7/samp15.dgn", 0.02}, RenderCase{"dgn7/tag.dgn", 0.01},
                      RenderCase{"dgn8/test_dgnv8.dgn", 0.002}, RenderCase{"dgn8/Sample.dgn", 0.02},
                      RenderCase{"dgn8/PlaceCell.dgn", 0.0003}, RenderCase{"dgn8/leader.dgn", 0.002},
                      RenderCase{"dgn8/leader.dgn", 0.002, 0}, RenderCase{"dgn8/Sample.dgn", 0.02, 0}));

// TrueType glyphs take the text colour the element sets, not the colour of the line pen.
TEST(TrueTypeText, DrawsInTheTextColour) {
    DgnTkInit(97, false);
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QRgb text = 0, pen = 0;
    {
        QPainter painter(&image);
        const RECT client{0, 0, 300, 100};
        std::unique_ptr<IGDraw> device(IGDraw::Make(&painter, &client, false));
        ASSERT_TRUE(device);
        const GEXTENTS box{0, 0, 0, 300, 100, 0, true};
        device->FitExtents(&box);
        CDgnFont *font = MakeTrueTypeFont("DejaVu Sans");
        device->SetColor(3);
        device->SetTextColor(2);
        text = device->LookupColor(2) | 0xFF000000u;
        pen = device->LookupColor(3) | 0xFF000000u;
        GTEXT2 t{};
        t.lengthMultiplier = t.heightMultiplier = 1;
        t.length = t.height = 40;
        t.origin = {20, 20};
        t.byteCount = 4;
        font->Draw2D(device.get(), &t, "Wide");
        font->Release();
    }
    DgnTkEnd();
    auto bgr = [](QRgb c) { return qRgb(qBlue(c), qGreen(c), qRed(c)); }; // colour values are 0x00BBGGRR
    int inText = 0, inPen = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            inText += image.pixel(x, y) == bgr(text);
            inPen += image.pixel(x, y) == bgr(pen);
        }
    EXPECT_GT(inText, 50);
    EXPECT_EQ(inPen, 0);
}

// A text's one-pixel strokes painted in one call give the pixels they gave stroke by stroke, but
// for end pixels (the stroker leaves out a stroke's last pixel unless the next stroke of the same
// call starts there): under one in a hundred, nearly all touching a pixel of their colour in both.
class BatchedText : public ::testing::TestWithParam<RenderCase> {};

TEST_P(BatchedText, PaintsTheSamePixelsAsStrokeByStroke) {
    DgnTkInit(97, false);
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/" + GetParam().file));
    const int model = GetParam().model < 0 ? file->GetActiveModel() : GetParam().model;
    GEXTENTS box{};
    file->GetExtents(model, &box);
    ASSERT_TRUE(box.valid);
    auto render = [&](bool batched, double zoom) {
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        const RECT client{0, 0, 1200, 900};
        std::unique_ptr<IGDraw> device(IGDraw::Make(&painter, &client, false));
        static_cast<CGDraw *>(device.get())->SetBatching(batched);
        GEXTENTS view = box;
        const double cx = (box.lowX + box.highX) / 2, cy = (box.lowY + box.highY) / 2;
        view.lowX = cx - (cx - box.lowX) / zoom, view.highX = cx + (box.highX - cx) / zoom;
        view.lowY = cy - (cy - box.lowY) / zoom, view.highY = cy + (box.highY - cy) / zoom;
        device->FitExtents(&view);
        test::DrawModel(file, device.get(), model);
        device.reset();
        painter.end();
        return image;
    };
    for (double zoom : {1.0, 6.0}) {
        const QImage one = render(false, zoom), batched = render(true, zoom);
        int differ = 0, inked = 0, isolated = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) {
                const QRgb a = one.pixel(x, y), b = batched.pixel(x, y);
                inked += a != qRgb(0, 0, 0);
                if (a == b)
                    continue;
                ++differ;
                const QRgb ink = a == qRgb(0, 0, 0) ? b : a;
                bool touches = false;
                for (int dy = -1; dy <= 1 && !touches; ++dy)
                    for (int dx = -1; dx <= 1 && !touches; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        touches = (dx || dy) && nx >= 0 && ny >= 0 && nx < one.width() && ny < one.height() &&
                                  one.pixel(nx, ny) == ink && batched.pixel(nx, ny) == ink;
                    }
                isolated += !touches;
            }
        EXPECT_LT(differ, inked / 100 + 1) << "zoom " << zoom;
        EXPECT_LE(isolated, inked / 2000 + 2) << "zoom " << zoom;
    }
    file->Release();
    DgnTkEnd();
}

INSTANTIATE_TEST_SUITE_P(Files, BatchedText,
                         ::testing::Values(RenderCase{"dgn7/samp15.dgn", 0},
                                           RenderCase{"dgn8/Sample.dgn", 0, 0},
                                           RenderCase{"dgn7/tag.dgn", 0}));

} // namespace
