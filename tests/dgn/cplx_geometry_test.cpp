// B-spline geometry: generated knots, the closed wrap, evaluation at the ends, stroking, and
// hostile degrees or parameters that must give no geometry or a finite answer, never a fault.
#include "dgn/dgn.h"
#include "elem_recording_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace dgn;

namespace {

// One row of the table: the poles to build from and what the curve must report. The expected knots
// number points + degree + 1, for instance 7 + 3 + 1 = 11 for the closed cubics.
struct KnotCase {
    const char *name;
    int degree;
    bool closed;
    std::vector<GPOINT2> poles;
    // Expected pole count after the build: the given count for an open curve, the distinct poles
    // plus the degree for a closed one.
    int points;
    std::vector<double> knots;
};

class GeneratedKnots : public ::testing::TestWithParam<KnotCase> {};

TEST_P(GeneratedKnots, FollowTheClampedOrPeriodicRule) {
    const KnotCase &c = GetParam();
    std::unique_ptr<IGNurb2> curve(
        IGNurb2::Make(c.degree, c.closed, int(c.poles.size()), c.poles.data(), nullptr, nullptr));
    ASSERT_TRUE(curve);
    const NurbCurveInfo2 info = curve->GetInfo();
    EXPECT_EQ(info.pointCount, c.points);
    // Asserted, because the loop below indexes the expected knots by the curve's own count.
    ASSERT_EQ(info.knotCount, int(c.knots.size()));
    for (int i = 0; i < info.knotCount; ++i)
        EXPECT_NEAR(info.knots[i], c.knots[std::size_t(i)], 1e-12) << "knot " << i;
}

const std::vector<GPOINT2> kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<GPOINT2> kFive{{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 0}};
const std::vector<GPOINT2> kRing{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

// Open rows repeat the end knots degree + 1 times, so five poles leave 9 - 8 = 1 inner knot, at
// 0.5. Closed rows have four distinct poles and a step of 1/4: the knots start three steps below
// zero at -0.75, and knots[3] = 0 and knots[7] = 1 bound the curve's own range. kSquare gains
// three poles, 4 + 3 = 7, and kRing two, 5 + 2 = 7.
INSTANTIATE_TEST_SUITE_P(
    Curves, GeneratedKnots,
    ::testing::Values(KnotCase{"OpenCubicFourPoles", 3, false, kSquare, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
                      KnotCase{"OpenCubicFivePoles", 3, false, kFive, 5, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
                      KnotCase{"ClosedCubicWrapsThree",
                               3,
                               true,
                               kSquare,
                               7,
                               {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75}},
                      // The last pole repeats the first: one pole fewer is wrapped.
                      KnotCase{"ClosedCubicRepeatedEnd",
                               3,
                               true,
                               kRing,
                               7,
                               {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75}}),
    [](const auto &info) { return std::string(info.param.name); });

// Clamped knots make the curve touch its end poles, so parameter 0 must give x = 0, and parameter
// 1 must give x = 4 and z = 2.
TEST(NurbCurve, OpenCurveRunsFromFirstToLastPoleAndStrokesSegmentsPlusOnePoints) {
    std::unique_ptr<IGNurb3> curve(
        IGNurb3::Make(3, false, 4, std::vector<GPOINT3>{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}}.data(),
                      nullptr, nullptr));
    ASSERT_TRUE(curve);
    GPOINT3 p;
    curve->Evaluate(0.0, &p);
    EXPECT_NEAR(p.x, 0, 1e-12);
    curve->Evaluate(1.0, &p);
    EXPECT_NEAR(p.x, 4, 1e-12);
    EXPECT_NEAR(p.z, 2, 1e-12);
    // Zero segments still give one point, by the same rule that turns 48 segments into 49 points
    // below.
    std::unique_ptr<INList3> none(curve->Stroke(0, 1, 0));
    EXPECT_EQ(none->GetCount(), 1u);
    std::unique_ptr<INList3> many(curve->Stroke(0, 1, 48));
    ASSERT_EQ(many->GetCount(), 49u);
    EXPECT_NEAR(many->GetPoint(48)->x, 4, 1e-9);
}

// A rational point is the weighted sum of the poles divided by the weighted sum of the basis
// values, so a common weight of 2 cancels out.
TEST(NurbCurve, RationalCurveWithEqualWeightsMatchesThePlainOne) {
    const std::vector<GPOINT2> poles{{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, 1}};
    const std::vector<double> weights(5, 2.0);
    std::unique_ptr<IGNurb2> plain(IGNurb2::Make(2, false, 5, poles.data(), nullptr, nullptr));
    std::unique_ptr<IGNurb2> rational(IGNurb2::Make(2, false, 5, poles.data(), nullptr, weights.data()));
    ASSERT_TRUE(plain && rational);
    // Without this check the comparison would also pass if the weights were dropped.
    EXPECT_TRUE(rational->GetInfo().rational);
    for (double u : {0.0, 0.3, 0.77, 1.0}) {
        GPOINT2 a, b;
        plain->Evaluate(u, &a);
        rational->Evaluate(u, &b);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
    }
}

// Degrees the basis buffers cannot hold, or fewer poles than the order, build nothing.
TEST(NurbCurve, UnbuildableCurvesGiveNoGeometry) {
    // Forty poles, so that degree 34, whose order is 35, is refused for its degree and not for a
    // lack of poles.
    std::vector<GPOINT2> poles(40, GPOINT2{1, 1});
    EXPECT_FALSE(IGNurb2::Make(0, false, 4, poles.data(), nullptr, nullptr));
    EXPECT_FALSE(IGNurb2::Make(34, false, 40, poles.data(), nullptr, nullptr));
    EXPECT_FALSE(IGNurb2::Make(3, false, 3, poles.data(), nullptr, nullptr));
    EXPECT_FALSE(IGNurb2::Make(3, true, 0, poles.data(), nullptr, nullptr));
    // The highest degree accepted, with exactly the 34 poles its order asks for, so both limits
    // are met at once.
    std::unique_ptr<IGNurb2> highest(IGNurb2::Make(33, false, 34, poles.data(), nullptr, nullptr));
    EXPECT_TRUE(highest);
}

// Parameters that compare with nothing, and knots out of order, end the span search inside
// the pole array.
TEST(NurbCurve, HostileParametersAndKnotsStayInsideThePoles) {
    // Six poles of degree 3 need 6 + 3 + 1 = 10 knots, and the array below holds exactly ten.
    const std::vector<GPOINT2> poles{{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, 1}, {6, 6}};
    const std::vector<double> knots{5, -3, 9, 0.5, std::nan(""), 2, -7, 1e300, 0, 4};
    std::unique_ptr<IGNurb2> curve(IGNurb2::Make(3, false, 6, poles.data(), knots.data(), nullptr));
    ASSERT_TRUE(curve);
    GPOINT2 p;
    // No particular point is expected from such knots; the loop is there for the memory reads it
    // causes.
    for (double u : {std::nan(""), -1e308, 1e308, 0.5, std::numeric_limits<double>::infinity()})
        curve->Evaluate(u, &p);
    std::unique_ptr<INList2> stroke(curve->Stroke(0, 1, 16));
    EXPECT_EQ(stroke->GetCount(), 17u);
}

TEST(NurbSurface, BilinearPatchEvaluatesItsCornersAndRejectsWrongGrids) {
    IArray *poles = IArray::Make(sizeof(NurbSurfPole), 1, 32);
    const NurbSurfPole grid[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 2, 1}};
    poles->Append(grid, 4);
    std::unique_ptr<IGNurbSurf> surface(
        IGNurbSurf::Make(1, false, 2, nullptr, 1, false, 2, nullptr, poles, false));
    ASSERT_TRUE(surface);
    GPOINT3 p;
    surface->Evaluate(1.0, 1.0, &p);
    EXPECT_NEAR(p.z, 2, 1e-12);
    // In the middle the four poles count a quarter each: z = (0 + 0 + 1 + 2) / 4 = 0.75.
    surface->Evaluate(0.5, 0.5, &p);
    EXPECT_NEAR(p.z, 0.75, 1e-12);

    // Degree 1 with two poles each way needs 2 * 2 = 4 poles, and this array holds three.
    IArray *short_grid = IArray::Make(sizeof(NurbSurfPole), 1, 32);
    short_grid->Append(grid, 3);
    EXPECT_FALSE(IGNurbSurf::Make(1, false, 2, nullptr, 1, false, 2, nullptr, short_grid, false));
}

struct MeshCase {
    const char *name;
    // Indices count from 1, 0 ends a face, and a negative index hides the edge leaving its vertex
    // while the vertex stays in the face.
    std::vector<qint32> indices;
    std::vector<std::string> edges; // vertex i lies at x = 10 i; a line is named by its start
    std::vector<std::string> faces;
};

class MeshDrawing : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshDrawing, IndicesGiveEdgesAndFaces) {
    const MeshCase &c = GetParam();
    std::unique_ptr<IArray> indices(IArray::Make(4, 16, 4)), points(IArray::Make(sizeof(GPOINT3), 16, 8));
    indices->Append(c.indices.data(), unsigned(c.indices.size()));
    // Index 6 is the last valid one, so the 9 used in a case below names no point.
    for (int i = 1; i <= 6; ++i) {
        const GPOINT3 p{10.0 * i, 0, 0};
        points->Append(&p, 1);
    }
    // Declared after the two arrays, so it is destroyed before them.
    std::unique_ptr<IGMesh> mesh(IGMesh::Make(1, indices.get(), points.get()));
    ASSERT_TRUE(mesh);
    ElemRecordingDevice outline, filled;
    mesh->Draw(&outline, true);
    mesh->Draw(&filled, false);
    EXPECT_EQ(outline.calls, c.edges);
    EXPECT_EQ(filled.calls, c.faces);
}

// The closing edge is recorded from the face's first vertex, so {1, 2, 3, 0} ends with a second
// line at 10. The -2 drops the line at 20, the -3 the closing one. A last face without its 0 gets
// the edges between its vertices but is neither closed nor filled.
INSTANTIATE_TEST_SUITE_P(
    Indices, MeshDrawing,
    ::testing::Values(
        MeshCase{"Triangle", {1, 2, 3, 0}, {"Line 2@10,0", "Line 2@20,0", "Line 2@10,0"}, {"Shape 3@10,0"}},
        MeshCase{"HiddenMiddleEdge", {1, -2, 3, 0}, {"Line 2@10,0", "Line 2@10,0"}, {"Shape 3@10,0"}},
        MeshCase{"HiddenClosingEdge", {1, 2, -3, 0}, {"Line 2@10,0", "Line 2@20,0"}, {"Shape 3@10,0"}},
        MeshCase{"TwoFaces",
                 {1, 2, 3, 0, 4, 5, 6, 0},
                 {"Line 2@10,0", "Line 2@20,0", "Line 2@10,0", "Line 2@40,0", "Line 2@50,0", "Line 2@40,0"},
                 {"Shape 3@10,0", "Shape 3@40,0"}},
        MeshCase{"LastFaceUnended",
                 {1, 2, 3, 0, 4, 5, 6},
                 {"Line 2@10,0", "Line 2@20,0", "Line 2@10,0", "Line 2@40,0", "Line 2@50,0"},
                 {"Shape 3@10,0"}},
        // Indices naming no point are passed over.
        MeshCase{"IndexPastThePoints", {1, 9, 2, 0}, {"Line 2@10,0"}, {"Shape 2@10,0"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
