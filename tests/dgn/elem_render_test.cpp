// The sample files draw through the display device into images that show their drawings: the
// elements' extents frame what they draw. The images are kept under the build folder to look at.
#include "dgn/dgn.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <memory>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// Until the fonts land: a text draws as the outline of its box.
class BoxFont final : public CDgnFont {
public:
  void Draw2D(IGDevice *device, GTEXT2 *text, const char *bytes) override
  {
    GPOINT2 c[5];
    GetBox2D(nullptr, text, bytes, c);
    c[4] = c[0];
    device->DrawLineString2D(5, c);
  }
  void Draw3D(IGDevice *device, GTEXT3 *text, const char *bytes) override
  {
    GPOINT3 c[5];
    GetBox3D(nullptr, text, bytes, c);
    c[4] = c[0];
    device->DrawLineString3D(5, c);
  }
  void GetBaseline2D(IGDevice *, GTEXT2 *text, const char *bytes, GLINE2 *out) override
  {
    GPOINT2 c[4];
    GetBox2D(nullptr, text, bytes, c);
    *out = {c[0], c[1]};
  }
  void GetBaseline3D(IGDevice *, GTEXT3 *text, const char *bytes, GLINE3 *out) override
  {
    GPOINT3 c[4];
    GetBox3D(nullptr, text, bytes, c);
    *out = {c[0], c[1]};
  }
  void GetBox2D(IGDevice *, GTEXT2 *t, const char *, GPOINT2 c[4]) override
  {
    const double cs = std::cos(t->rotation), sn = std::sin(t->rotation);
    const double x[4] = {0, t->length, t->length, 0}, y[4] = {0, 0, t->height, t->height};
    for (int i = 0; i < 4; ++i)
      c[i] = {t->origin.x + x[i] * cs - y[i] * sn, t->origin.y + x[i] * sn + y[i] * cs};
  }
  void GetBox3D(IGDevice *, GTEXT3 *t, const char *, GPOINT3 c[4]) override
  {
    const double x[4] = {0, t->length, t->length, 0}, y[4] = {0, 0, t->height, t->height};
    for (int i = 0; i < 4; ++i) {
      GPOINT3 p{x[i], y[i], 0};
      QRot(&t->rotation, &p);
      c[i] = {t->origin.x + p.x, t->origin.y + p.y, t->origin.z + p.z};
    }
  }
  double GetWidth2D(IGDevice *, GTEXT2 *t, const char *) override { return t->length; }
  double GetWidth3D(IGDevice *, GTEXT3 *t, const char *) override { return t->length; }
  int Release() override { return 1; }
  void DrawChar(FontRun &, unsigned char) override {}
};

BoxFont g_font;

std::shared_ptr<FileColorTable> FileColours(IDgnFile *file)
{
  const quint8 *table = file ? file->GetColorTable() : nullptr;
  if (!table)
    return nullptr;
  auto colours = std::make_shared<FileColorTable>();
  std::memcpy(colours->rgb, table, sizeof colours->rgb);
  return colours;
}

// Draws the graphic elements of the active model, headers drawing their components.
void DrawModel(IDgnFile *file, IGDevice *device)
{
  device->AttachFile(file);
  std::unique_ptr<IEnumRecords> records(file->MakeEnum(nullptr));
  if (!records)
    return;
  records->DisplayedGraphicsOnly();
  records->SkipNonModel();
  records->SetModel(file->GetActiveModel());
  while (IRecord *r = records->Next())
    if (auto *e = dynamic_cast<IEntity *>(r))
      e->Draw(records->GetWalker(), device);
}

struct RenderCase {
  const char *file;
  double minInk;  // share of the image's pixels drawn
};

class Render : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Render, DrawingFillsTheFittedView)
{
  DgnTkInit(97, false);
  SetDeviceFileAccess({&FileColours, [](IDgnFile *, int) -> CDgnFont * { return &g_font; }});
  IDgnFile *file = IDgnFile::Make();
  ASSERT_TRUE(file->Open(kOutside + "/" + GetParam().file));

  std::unique_ptr<IGExtents> extents(IGExtents::Make());
  DrawModel(file, extents.get());
  const GEXTENTS box = *extents->GetExtents();
  ASSERT_TRUE(box.valid);

  const int width = 1200, height = 900;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    const RECT client{0, 0, width, height};
    std::unique_ptr<IGDraw> device(IGDraw::Make(&painter, &client, false));
    ASSERT_TRUE(device);
    device->FitExtents(&box);
    DrawModel(file, device.get());
  }
  file->Release();
  SetDeviceFileAccess({});
  DgnTkEnd();

  const QString dir = QStringLiteral(PELMORA_BINARY_DIR) + "/dgn_render";
  QDir().mkpath(dir);
  image.save(dir + "/" + QString(GetParam().file).section('/', -1) + ".png");

  // Ink, and ink reaching out to the fitted box on both axes.
  long ink = 0;
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (image.pixel(x, y) != qRgb(0, 0, 0)) {
        ++ink;
        left = qMin(left, x), right = qMax(right, x), top = qMin(top, y), bottom = qMax(bottom, y);
      }
  EXPECT_GE(double(ink) / (width * height), GetParam().minInk);
  const bool fillsWidth = right - left > width * 0.85;
  const bool fillsHeight = bottom - top > height * 0.85;
  EXPECT_TRUE(fillsWidth || fillsHeight) << left << "," << top << " - " << right << "," << bottom;
}

INSTANTIATE_TEST_SUITE_P(Files, Render,
                         ::testing::Values(RenderCase{"dgn7/smalltest.dgn", 0.002}, RenderCase{"dgn7/testDGN7.dgn", 0.002},
                                           RenderCase{"dgn7/samp15.dgn", 0.02}, RenderCase{"dgn7/tag.dgn", 0.01},
                                           RenderCase{"dgn8/test_dgnv8.dgn", 0.002}, RenderCase{"dgn8/Sample.dgn", 0.02},
                                           RenderCase{"dgn8/PlaceCell.dgn", 0.0003}, RenderCase{"dgn8/leader.dgn", 0.002}));

} // namespace
