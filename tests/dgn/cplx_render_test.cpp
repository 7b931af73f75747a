// Dimensions and B-spline curves of the samples drawn alone through the display device, framed
// by their own extents; the images are kept under the build folder to look at.
#include "dgn/dgn.h"
#include "dgn/internal/cplx_impl.h"
#include "draw_support.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// CDim is a template over the dimension, so the 2D and 3D forms need a cast each.
bool Wanted(CRecord *r) {
    return dynamic_cast<CDim<2> *>(r) || dynamic_cast<CDim<3> *>(r) || dynamic_cast<CBSpline *>(r) ||
           dynamic_cast<CMLine *>(r);
}

// The model of the file's first dimension or curve.
int ModelOfOurs(IDgnFile *file) {
    CRecord *head = file->GetImpl();
    // The records are linked from the file's head to an end marker. The cast to CElement is
    // reached just for the kinds Wanted accepts.
    for (CRecord *r = head->NextRecord(); r && r != head->EndMarker(); r = r->NextRecord())
        if (Wanted(r))
            return static_cast<CElement *>(r)->GetModel();
    return file->GetActiveModel();
}

// Draws the wanted entities of one model and returns how many there were. The test runs it twice,
// first into an extents device and then into the image, so both passes must pick the same records
// for the frame to fit.
int DrawOurs(IDgnFile *file, IGDevice *device) {
    device->AttachFile(file);
    std::unique_ptr<IEnumRecords> records(file->MakeEnum(nullptr));
    records->DisplayedGraphicsOnly();
    records->SkipNonModel();
    // Other models have extents of their own, which would widen the frame and shrink the drawing.
    records->SetModel(ModelOfOurs(file));
    int drawn = 0;
    while (IRecord *r = records->Next())
        if (auto *e = dynamic_cast<IEntity *>(r); e && Wanted(r->GetImpl())) {
            e->Draw(records->GetWalker(), device);
            ++drawn;
        }
    return drawn;
}

class CplxRender : public ::testing::TestWithParam<const char *> {};

TEST_P(CplxRender, DimensionsAndCurvesFillTheirView) {
    DgnTkInit(97, false);
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/" + GetParam()));
    std::unique_ptr<IGExtents> extents(IGExtents::Make());
    ASSERT_GT(DrawOurs(file, extents.get()), 0);
    const GEXTENTS box = *extents->GetExtents();
    ASSERT_TRUE(box.valid);

    const int width = 1000, height = 750;
    const QImage image =
        test::FittedOnBlack(QSize(width, height), box, [&](IGDevice *d) { DrawOurs(file, d); });
    // Released after the image is made, because the lambda draws from the file again.
    file->Release();
    DgnTkEnd();

    const QString dir = QStringLiteral(PELMORA_BINARY_DIR) + "/dgn_render_cplx";
    QDir().mkpath(dir);
    // Saved before the checks on the ink, so an image that fails them can still be looked at.
    image.save(dir + "/" + QString(GetParam()).section('/', -1) + ".png");

    ASSERT_FALSE(image.isNull());
    const test::Ink ink = test::InkOnBlack(image);
    const QRect &b = ink.box;
    EXPECT_GT(ink.pixels, 200);
    // Fitting keeps the proportions, so one direction is enough: over 800 of the 1000 pixels
    // across or over 600 of the 750 down.
    EXPECT_TRUE(b.right() - b.left() > width * 0.8 || b.bottom() - b.top() > height * 0.8)
        << b.left() << "," << b.top() << " - " << b.right() << "," << b.bottom();
}

INSTANTIATE_TEST_SUITE_P(Files, CplxRender,
                         ::testing::Values("dgn7/tag.dgn", "dgn8/Sample.dgn", "dgn8/dim_center.dgn",
                                           "dgn8/leader.dgn", "dgn8/test_dgnv8.dgn",
                                           "dgn8/2dMetricGeneral.dgn"));

} // namespace
