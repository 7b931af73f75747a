// Transforms of arcs and ellipses: a clockwise arc stays the same arc under the identity, a mirror
// reverses its sense, and an axis-aligned ellipse scaled along one axis keeps the other axis.
#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/elem_impl.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);
constexpr double Pi = 3.141592653589793;

TMAT Scale(double sx, double sy) {
    TMAT m;
    TMIdentity(&m);
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    return m;
}

struct ArcCase {
    const char *name;
    GELA2 arc;
    TMAT matrix;
    GELA2 want;
};

class ArcTransform : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcTransform, KeepsTheArc) {
    GELA2 a = GetParam().arc;
    TFormGElA2(&GetParam().matrix, &a);
    const GELA2 &w = GetParam().want;
    EXPECT_NEAR(ANorm(a.rot), ANorm(w.rot), 1e-8);
    EXPECT_NEAR(ANorm(a.start), ANorm(w.start), 1e-8);
    EXPECT_NEAR(a.sweep, w.sweep, 1e-8);
    EXPECT_NEAR(a.a, w.a, 1e-8);
    EXPECT_NEAR(a.b, w.b, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcTransform,
    ::testing::Values(
        ArcCase{
            "clockwise_identity", {0, -Pi / 2, 1, 1, 0, {0, 0}}, Scale(1, 1), {0, -Pi / 2, 1, 1, 0, {0, 0}}},
        ArcCase{
            "clockwise_mirrored", {0, -Pi / 2, 1, 1, 0, {0, 0}}, Scale(-1, 1), {0, Pi / 2, 1, 1, Pi, {0, 0}}},
        ArcCase{"counter_clockwise_scaled",
                {Pi / 4, Pi, 2, 1, 0, {1, 1}},
                Scale(2, 2),
                {Pi / 4, Pi, 4, 2, 0, {2, 2}}},
        ArcCase{
            "full_turn_identity", {0, -2 * Pi, 3, 3, 0, {0, 0}}, Scale(1, 1), {0, -2 * Pi, 3, 3, 0, {0, 0}}},
        ArcCase{
            "stretched_along_x", {0, Pi / 2, 10, 5, 0, {0, 0}}, Scale(2, 1), {0, Pi / 2, 20, 5, 0, {0, 0}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EllipseTransform, AxesFollowTheMatrix) {
    GELIP2 e{10, 5, 0, {0, 0}};
    const TMAT twice = Scale(2, 2);
    TFormGElip2(&twice, &e);
    EXPECT_NEAR(e.a, 20, 1e-9);
    EXPECT_NEAR(e.b, 10, 1e-9);
    EXPECT_NEAR(e.rot, 0, 1e-9);
    GELIP2 f{10, 5, 0, {0, 0}};
    const TMAT wide = Scale(2, 1);
    TFormGElip2(&wide, &f);
    EXPECT_NEAR(f.a, 20, 1e-9);
    EXPECT_NEAR(f.b, 5, 1e-9) << "the secondary axis is not stretched by a scale along the primary";
}

GEXTENTS Extents(CGraphicElement *e) {
    return elem::MeasureExtents(e);
}

// Every arc and ellipse of real files: the identity leaves what they draw in place, and a stretch
// along x stretches the drawing of the axis-aligned ones exactly.
class RealArcs : public ::testing::TestWithParam<const char *> {};

TEST_P(RealArcs, DrawTheSameAfterTransforms) {
    DgnTkInit(97, false);
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/" + GetParam()));
    int arcs = 0, clockwise = 0, stretched = 0;
    CRecord *f = file->GetImpl();
    for (CRecord *r = f->NextRecord(); r && r != f->EndMarker(); r = r->NextRecord()) {
        auto *arc = dynamic_cast<CConicArc<2, true> *>(r);
        auto *ellipse = dynamic_cast<CConicArc<2, false> *>(r);
        if (arc) {
            ++arcs;
            clockwise += arc->m_geom.sweep < 0;
            // The stroker's vertices may move by a segment's sagitta when the sweep changes by rounding.
            const double tolerance = 0.01 * arc->m_geom.a + 1e-6;
            const GEXTENTS before = Extents(arc);
            TMAT identity;
            TMIdentity(&identity);
            arc->Transform(&identity);
            const GEXTENTS after = Extents(arc);
            ASSERT_NEAR(after.lowX, before.lowX, tolerance);
            ASSERT_NEAR(after.lowY, before.lowY, tolerance);
            ASSERT_NEAR(after.highX, before.highX, tolerance);
            ASSERT_NEAR(after.highY, before.highY, tolerance);
        } else if (ellipse && std::fmod(std::fabs(ellipse->m_geom.rot) + 1e-9, Pi / 2) < 2e-9) {
            ++stretched;
            const GEXTENTS before = Extents(ellipse);
            TMAT wide = Scale(2, 1);
            ellipse->Transform(&wide);
            const GEXTENTS after = Extents(ellipse);
            const double tolerance = 0.01 * qMax(ellipse->m_geom.a, ellipse->m_geom.b) + 1e-6;
            ASSERT_NEAR(after.highX - after.lowX, 2 * (before.highX - before.lowX), 2 * tolerance);
            ASSERT_NEAR(after.highY - after.lowY, before.highY - before.lowY, tolerance);
        }
    }
    file->Release();
    DgnTkEnd();
    EndFonts(); // the font registry keeps the last file's font cache until told
    EXPECT_GT(arcs, 0);
    EXPECT_GT(clockwise, 0);
    EXPECT_GT(stretched, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, RealArcs, ::testing::Values("dgn7/samp15.dgn", "dgn8/test_dgnv8.dgn"));

} // namespace
