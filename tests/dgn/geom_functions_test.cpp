// Geometry functions and point lists: the devices stroke every curve with these.
#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"
#include "dgn/geom_nlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace dgn;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Each got is computed while the table is being built, so the function under test has already run
// when a test body starts. The body only compares two doubles.
struct ScalarCase {
    const char *name;
    double got, want;
};

class Scalars : public testing::TestWithParam<ScalarCase> {};

// The tolerance of 1e-9 lets expected angles be written with nine decimals. ANorm(-0.5) is the
// full turn 6.283185307 less 0.5, which is 5.783185307.
TEST_P(Scalars, Value) {
    EXPECT_NEAR(GetParam().got, GetParam().want, 1e-9) << GetParam().name;
}

// The expected values pin edge behaviour. Truncate goes down, not towards zero, so -1.5 gives -2.
// SignedRound moves a half away from zero, so -2.5 gives -3. OptSegs answers 0 for a radius of
// 0.4, then jumps to 8 at 0.6 and stops at 256. DEG must return its slightly inexact constant: the
// true 57.29577951308 differs by about 1.6e-9 and would fail. The case names become test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Scalars,
                         testing::Values(ScalarCase{"ANormNegative", ANorm(-0.5), 5.783185307},
                                         ScalarCase{"ANormFullTurnStays", ANorm(6.283185307), 6.283185307},
                                         ScalarCase{"ANormAbove", ANorm(7.0), 0.716814693},
                                         ScalarCase{"ANormManyTurns", ANorm(-10 * 6.283185307 - 1.0),
                                                    6.283185307 - 1.0},
                                         ScalarCase{"SignedRoundHalfAway", SignedRound(-2.5, 1), -3},
                                         ScalarCase{"SignedRoundStep", SignedRound(2.4, 0.5), 2.5},
                                         ScalarCase{"TruncateNegative", double(Truncate(-1.5)), -2},
                                         ScalarCase{"TruncatePositive", double(Truncate(1.5)), 1},
                                         ScalarCase{"TruncateWhole", double(Truncate(-2.0)), -2},
                                         ScalarCase{"RoundDownNegative", RoundDown(-1.5, 1), -2},
                                         ScalarCase{"OptSegsTen", double(OptSegs(10, 1)), 9},
                                         ScalarCase{"OptSegsThousand", double(OptSegs(1000, 1)), 99},
                                         ScalarCase{"OptSegsBelowHalfPixel", double(OptSegs(0.4, 1)), 0},
                                         ScalarCase{"OptSegsAtLeastEight", double(OptSegs(0.6, 1)), 8},
                                         ScalarCase{"OptSegsAtMost256", double(OptSegs(1e9, 1)), 256},
                                         ScalarCase{"OptSegsZero", double(OptSegs(0, 0)), 0},
                                         ScalarCase{"DegIsNotExact", DEG(1.0), 57.29577951471995},
                                         ScalarCase{"Rad", RAD(180.0), 180 * 0.017453292519444445},
                                         ScalarCase{"AngleSecondQuadrant", Angle(0, 0, -1, 1), 3 * Pi / 4},
                                         ScalarCase{"AngleBelowIsPositive", Angle(0, 0, 0, -1), 3 * Pi / 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// The comparison is strict: 9e-12 counts as zero, while 1e-11 itself does not.
TEST(Tolerance, ComparesBelowOneEMinusEleven) {
    EXPECT_TRUE(DNZero(9e-12));
    EXPECT_FALSE(DNZero(1e-11));
    EXPECT_TRUE(DNSame(1.0, 1.0 + 5e-12));
    // The points differ only in the third component, so the two-component comparison accepts them
    // and the three-component one does not.
    const double p[3] = {1, 2, 3}, q[3] = {1, 2, 3.5};
    EXPECT_TRUE(DNSame2(p, q));
    EXPECT_FALSE(DNSame3(p, q));
}

// The line runs along +x. A point to the right of that direction (below) gives side 1, and one to
// the left gives -1. The distance itself is never signed.
TEST(Lines, DistanceAndSide) {
    const GLINE2 l{{0, 0}, {1, 0}};
    double side = 0;
    const GPOINT2 below{0.5, -2}, above{0.5, 2};
    EXPECT_DOUBLE_EQ(DistPt2Ln2(&l, &below, &side), 2);
    EXPECT_EQ(side, 1);
    EXPECT_DOUBLE_EQ(DistPt2Ln2(&l, &above, &side), 2);
    EXPECT_EQ(side, -1);
    const GLINE2 dot{{1, 1}, {1, 1}};
    // The 7 is a marker no real side can have, so a write to side would show. With both ends at
    // (1, 1), the distance becomes the one to that point: 0.5 across and 3 up.
    side = 7;
    EXPECT_DOUBLE_EQ(DistPt2Ln2(&dot, &below, &side), std::hypot(0.5, 3));
    EXPECT_EQ(side, 7); // not written for a degenerate line
}

// These functions treat a line as unbounded, whatever its two end points are. The vertical and
// horizontal lines are here because a slope-based formula divides by zero on one of them.
TEST(Lines, FootIntersectionAndParameters) {
    const GLINE2 diag{{0, 0}, {2, 2}}, vert{{3, 0}, {3, 5}}, horiz{{0, 4}, {5, 4}};
    const GPOINT2 p{2, 0};
    GPOINT2 out;
    NPOnL2(&diag, &p, &out);
    EXPECT_NEAR(out.x, 1, 1e-12);
    EXPECT_NEAR(out.y, 1, 1e-12);
    NPOnL2(&vert, &p, &out);
    EXPECT_DOUBLE_EQ(out.x, 3);
    EXPECT_DOUBLE_EQ(out.y, 0);
    NPOnL2(&horiz, &p, &out);
    EXPECT_DOUBLE_EQ(out.y, 4);

    // The crossing (3, 3) lies beyond the end (2, 2) of the diagonal and is still reported, so
    // callers that need a hit within the segment must check the parameter themselves.
    ASSERT_EQ(IntL2(&diag, &vert, &out), 1);
    EXPECT_NEAR(out.x, 3, 1e-12);
    EXPECT_NEAR(out.y, 3, 1e-12);
    const GLINE2 parallel{{0, 1}, {2, 3}};
    EXPECT_EQ(IntL2(&diag, &parallel, &out), 0);

    const GPOINT2 onDiag{1.5, 1.5};
    // The parameter is 0 at the first point and 1 at the second: 1.5 of 2 gives 0.75. T2PL3 goes
    // the other way, so 0.25 along a rise of 4 gives z = 1.
    EXPECT_DOUBLE_EQ(P2TL2(&diag, &onDiag), 0.75);
    const GLINE3 steep{{0, 0, 0}, {1, 2, 4}};
    const GPOINT3 mid{0.5, 1, 2};
    EXPECT_DOUBLE_EQ(P2TL3(&steep, &mid), 0.5);
    GPOINT3 back;
    T2PL3(&steep, 0.25, &back);
    EXPECT_DOUBLE_EQ(back.z, 1);
}

TEST(Lines, ThreeDimensionalIntersection) {
    const GLINE3 x{{-1, 0, 0}, {1, 0, 0}}, y{{0, -1, 0}, {0, 1, 0}}, skew{{0, -1, 1}, {0, 1, 1}};
    // Starting from 9 makes sure the zeros checked below were written by IntL3 and were not there
    // already.
    GPOINT3 out{9, 9, 9};
    ASSERT_EQ(IntL3(&x, &y, &out), 1);
    EXPECT_NEAR(out.x, 0, 1e-9);
    EXPECT_NEAR(out.y, 0, 1e-9);
    EXPECT_EQ(IntL3(&x, &skew, &out), 0); // one unit apart
    // Halfway along, the oblique line is at (2, 1.5, 3), exactly where the second line starts. No
    // direction component of the oblique line is zero, unlike in the axis-aligned pair above.
    const GLINE3 oblique{{1, 1, 1}, {3, 2, 5}};
    const GLINE3 crossing{{2, 1.5, 3}, {2, 9, 3}};
    ASSERT_EQ(IntL3(&oblique, &crossing, &out), 1);
    EXPECT_NEAR(out.x, 2, 1e-9);
    EXPECT_NEAR(out.z, 3, 1e-9);
}

// A zero vector has no direction, so NormV3 reports false for it. (3, 0, 4) has length 5 and comes
// back with length 1.
TEST(Vectors, NormaliseCrossAndDot) {
    GPOINT3 zero{0, 0, 0}, v{3, 0, 4};
    EXPECT_FALSE(NormV3(&zero));
    EXPECT_TRUE(NormV3(&v));
    EXPECT_DOUBLE_EQ(LenV3(&v), 1);
    const GPOINT3 a{1, 0, 0}, b{0, 1, 0};
    GPOINT3 c;
    CrossP3(&a, &b, &c);
    EXPECT_DOUBLE_EQ(c.z, 1);
    EXPECT_DOUBLE_EQ(DotP3(&a, &b), 0);
}

TEST(Circles, ThroughThreePoints) {
    const GPOINT2 p1{1, 0}, p2{0, 1}, p3{-1, 0}, below{0, -1};
    GELIP2 c;
    ASSERT_TRUE(Calc3PtCir2(&p1, &p2, &p3, &c));
    EXPECT_NEAR(c.center.x, 0, 1e-12);
    EXPECT_NEAR(c.center.y, 0, 1e-12);
    EXPECT_NEAR(c.a, 1, 1e-12);
    // The two radii are compared exactly, without a tolerance: the result must be a circle, not an
    // ellipse with nearly equal axes.
    EXPECT_EQ(c.a, c.b);

    // No circle passes through points on one line. The three refusals cover a sloped line, a
    // repeated point and a vertical line, where a slope would be infinite.
    const GPOINT2 l1{0, 0}, l2{1, 1}, l3{2, 2};
    EXPECT_FALSE(Calc3PtCir2(&l1, &l2, &l3, &c));
    EXPECT_FALSE(Calc3PtCir2(&l1, &l1, &l3, &c));
    const GPOINT2 v1{0, 0}, v2{0, 1}, v3{0, 2};
    EXPECT_FALSE(Calc3PtCir2(&v1, &v2, &v3, &c));

    // The arc always runs counter-clockwise from the first point to the last.
    GELA2 arc;
    // The middle point only fixes the circle. Here it is (0, -1) on the lower half, yet the arc
    // from angle 0 through Pi covers the upper half and never reaches it.
    ASSERT_TRUE(Calc3PtArc2(&p1, &below, &p3, &arc));
    EXPECT_NEAR(arc.start, 0, 1e-12);
    EXPECT_NEAR(arc.sweep, Pi, 1e-9);
}

TEST(Circles, BulgeArcRunsFromFirstToSecondPoint) {
    const GPOINT2 p{1, 0}, q{-1, 0};
    GELA2 arc;
    // A bulge of 1 means a half circle, so the chord of length 2 is the diameter and the radius is
    // 1. A bulge of 0 is a straight segment, for which no arc can be made.
    ASSERT_TRUE(CalcBulgeArc2(&p, &q, 1.0, &arc));
    EXPECT_NEAR(arc.a, 1, 1e-9);
    EXPECT_NEAR(arc.start, 0, 1e-9);
    EXPECT_NEAR(arc.sweep, Pi, 1e-9);
    EXPECT_FALSE(CalcBulgeArc2(&p, &q, 0.0, &arc));
}

// Make and Clone hand over objects the caller must delete, hence the unique_ptr around each list.
// Valid indices run from 0 to the count less one; SetPoint and GetPoint answer null at the count
// itself.
TEST(PointList, EditingOperations) {
    std::unique_ptr<INList2> l(INList2::Make());
    EXPECT_EQ(l->GetCount(), 0u);
    l->SetCount(3);
    for (unsigned i = 0; i < 3; ++i)
        ASSERT_NE(l->SetPoint(i, i, 10 * i), nullptr);
    EXPECT_EQ(l->SetPoint(3, 0, 0), nullptr);
    EXPECT_EQ(l->GetPoint(3), nullptr);

    // Two entries open up before index 1, so the old points 1 and 2 move to 3 and 4. Pointers
    // fetched before an insertion should not be relied on afterwards.
    GPOINT2 *at = l->Insert(1, 2);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(l->GetCount(), 5u);
    EXPECT_DOUBLE_EQ(l->GetPoint(3)->x, 1);
    EXPECT_DOUBLE_EQ(l->GetPoint(4)->x, 2);

    std::unique_ptr<INList2> copy(l->Clone());
    EXPECT_EQ(copy->GetCount(), 5u);
    EXPECT_DOUBLE_EQ(copy->GetPoint(4)->y, 20);

    // Shrinking to 4 drops the last point. The return value of Delete is not uniform: the normal
    // case gives the new count 3, a range running past the end gives the former count, and a start
    // at the count gives 0.
    l->SetCount(4);
    EXPECT_EQ(l->Delete(1, 1), 3u);
    EXPECT_EQ(l->Delete(2, 5), 3u); // past the end: the count becomes 2, the former count returned
    EXPECT_EQ(l->GetCount(), 2u);
    EXPECT_EQ(l->Delete(2, 1), 0u);

    TMAT m;
    TMIdentity(&m);
    TMTran(&m, 5, 0, 0);
    EXPECT_EQ(l->Transform(&m), 2u);
    EXPECT_DOUBLE_EQ(l->GetPoint(0)->x, 5);
}

TEST(PointList, RefusesImpossibleCounts) {
    std::unique_ptr<INList3> huge(INList3::Make(0xFFFFFFF0u));
    EXPECT_EQ(huge, nullptr);
    const GPOINT3 pts[2] = {{1, 2, 3}, {4, 5, 6}};
    std::unique_ptr<INList3> l(INList3::Make(2, pts));
    // A refused insertion must leave the list untouched, so the count and the last point are
    // checked again.
    EXPECT_EQ(l->Insert(1, 0xFFFFFFF0u), nullptr);
    EXPECT_EQ(l->GetCount(), 2u);
    EXPECT_DOUBLE_EQ(l->GetPoint(1)->z, 6);
}

TEST(Stroking, EllipseCountsAndShape) {
    const GELIP2 e{2, 1, Pi / 2, {10, 20}};
    std::unique_ptr<INList2> l(INList2::Make(&e, 0));
    // A segment count of 0 selects 64 segments, and the start point is repeated at the end, which
    // makes 65 points. Index 16 is therefore a quarter turn on: the minor radius 1, turned to
    // point left, gives x = 10 - 1 = 9. Asking for only 5 segments still gives 17 points.
    ASSERT_EQ(l->GetCount(), 65u);
    // Rotated a quarter turn: the primary axis now points up.
    EXPECT_NEAR(l->GetPoint(0)->x, 10, 1e-9);
    EXPECT_NEAR(l->GetPoint(0)->y, 22, 1e-9);
    EXPECT_NEAR(l->GetPoint(16)->x, 9, 1e-9);
    EXPECT_NEAR(l->GetPoint(64)->y, 22, 1e-9);
    std::unique_ptr<INList2> few(INList2::Make(&e, 5));
    EXPECT_EQ(few->GetCount(), 17u);
}

// The density is 64 segments per full turn, scaled by the sweep: a quarter gives 16 segments and a
// half gives 32, plus one point each. The 100 asked for here does not raise the count.
TEST(Stroking, ArcCountFollowsTheSweep) {
    const GELA2 quarter{0, Pi / 2, 1, 1, 0, {0, 0}};
    std::unique_ptr<INList2> l(INList2::Make(&quarter, 100));
    ASSERT_EQ(l->GetCount(), 17u);
    EXPECT_NEAR(l->GetPoint(16)->x, 0, 1e-9);
    EXPECT_NEAR(l->GetPoint(16)->y, 1, 1e-9);

    const GELA2 clockwise{0, -Pi, 2, 1, 0, {0, 0}};
    std::unique_ptr<INList2> cw(INList2::Make(&clockwise, 0));
    ASSERT_EQ(cw->GetCount(), 33u);
    // A negative sweep runs clockwise, so the middle of the half turn is at the bottom, not the
    // top.
    EXPECT_LT(cw->GetPoint(16)->y, 0);
    EXPECT_NEAR(cw->GetPoint(16)->y, -1, 1e-9);

    const GELA2 full{0, 6.283185307, 1, 1, 0, {0, 0}};
    EXPECT_EQ(std::unique_ptr<INList2>(INList2::Make(&full, 0))->GetCount(), 65u);
    // A sweep of many turns (a million radians) is stroked as the one turn it shows.
    for (const double sweep : {1e300, 1e6, -1e6}) {
        const GELA2 damaged{0, sweep, 1, 1, 0, {0, 0}};
        std::unique_ptr<INList2> capped(INList2::Make(&damaged, 0));
        ASSERT_NE(capped, nullptr);
        EXPECT_EQ(capped->GetCount(), 65u) << sweep;
        // The orientation is left all zeros, which is no rotation, so only the number of points is
        // checked here.
        const GELA3 damaged3{0, sweep, 1, 1, {}, {0, 0, 0}};
        std::unique_ptr<INList3> capped3(INList3::Make(&damaged3, 0));
        ASSERT_NE(capped3, nullptr);
        EXPECT_EQ(capped3->GetCount(), 65u) << sweep;
    }
}

TEST(Stroking, ThreeDimensionalListsTurnWithTheOrientation) {
    QROT q;
    const GPOINT3 xAxis{1, 0, 0};
    QRotDV(Pi / 2, &xAxis, &q);
    const GELIP3 e{1, 1, q, {0, 0, 5}};
    std::unique_ptr<INList3> l(INList3::Make(&e, 16));
    ASSERT_EQ(l->GetCount(), 17u);
    // Point 4 of 16 segments is a quarter turn along, at (0, 1, 0) before the orientation is
    // applied. The expected point is turned with the same QRot, and the centre's z of 5 is added
    // after the turn.
    GPOINT3 expect{0, 1, 0};
    QRot(&q, &expect);
    EXPECT_NEAR(l->GetPoint(4)->y, expect.y, 1e-9);
    EXPECT_NEAR(l->GetPoint(4)->z, 5 + expect.z, 1e-9);

    const GELA3 a{0, Pi, 1, 1, {1, 0, 0, 0}, {0, 0, 0}};
    std::unique_ptr<INList3> al(INList3::Make(&a, 0));
    EXPECT_EQ(al->GetCount(), 33u);
    EXPECT_NEAR(al->GetPoint(32)->x, -1, 1e-9);
}

} // namespace
