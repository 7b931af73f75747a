// Matrices, the placement stack and quaternions: wrong conventions here misplace every cell.
#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace dgn;

namespace {

constexpr double Pi = 3.14159265358979323846;

void ExpectPoint(const GPOINT3 &p, double x, double y, double z, double tol = 1e-9) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

// build changes a matrix that starts as the identity, and the point in must then land on out. A
// function object is used so that a case can chain several calls.
struct MatrixCase {
    const char *name;
    std::function<void(TMAT *)> build;
    GPOINT3 in, out;
};

class MatrixBuild : public testing::TestWithParam<MatrixCase> {};

TEST_P(MatrixBuild, MapsPoint) {
    const MatrixCase &c = GetParam();
    TMAT m;
    TMIdentity(&m);
    c.build(&m);
    // TFormP3 writes its result over its argument, so it works on a copy of the constant
    // parameter.
    GPOINT3 p = c.in;
    TFormP3(&m, &p);
    ExpectPoint(p, c.out.x, c.out.y, c.out.z);
}

// The three rotations fix the turning sense of each plane: x goes to y, y to z, and z to x. A
// flipped sign in one of them would send the point to the opposite side.
INSTANTIATE_TEST_SUITE_P(
    Builders, MatrixBuild,
    testing::Values(MatrixCase{"RotXYQuarter", [](TMAT *m) { TMRotXY(m, Pi / 2); }, {1, 0, 0}, {0, 1, 0}},
                    MatrixCase{"RotYZQuarter", [](TMAT *m) { TMRotYZ(m, Pi / 2); }, {0, 1, 0}, {0, 0, 1}},
                    MatrixCase{"RotZXQuarter", [](TMAT *m) { TMRotZX(m, Pi / 2); }, {0, 0, 1}, {1, 0, 0}},
                    MatrixCase{"TranThenScale",
                               [](TMAT *m) {
                                   // Each call acts after what the matrix already does: (1, 1, 1)
                                   // moves to (2, 3, 4) and then doubles to (4, 6, 8). Scaling
                                   // first would give (3, 4, 5).
                                   TMTran(m, 1, 2, 3);
                                   TMScale(m, 2, 2, 2);
                               },
                               {1, 1, 1},
                               {4, 6, 8}},
                    MatrixCase{"RotateThenTranslate",
                               [](TMAT *m) {
                                   // The point turns to (0, 1, 0) and is then shifted by 10. In
                                   // the other order it would end at (0, 11, 0).
                                   TMRotXY(m, Pi / 2);
                                   TMTran(m, 10, 0, 0);
                               },
                               {1, 0, 0},
                               {10, 1, 0}},
                    // m03 alone is no perspective: only m23 switches the division on.
                    MatrixCase{
                        "PerspectiveColumnWithoutM23", [](TMAT *m) { m->m[0][3] = 1; }, {2, 3, 4}, {2, 3, 4}},
                    MatrixCase{"PerspectiveDivides",
                               [](TMAT *m) {
                                   // With these two entries the divisor becomes z itself, so (2,
                                   // 4, 2) is divided by 2.
                                   m->m[2][3] = 1;
                                   m->m[3][3] = 0;
                               },
                               {2, 4, 2},
                               {1, 2, 1}},
                    MatrixCase{"TransposeMovesTranslation",
                               [](TMAT *m) {
                                   // One transposition moves the translation from the bottom row
                                   // into the last column. The second must bring it back
                                   // unchanged, which also shows that transposing in place does
                                   // not overwrite entries before they are swapped.
                                   TMTran(m, 5, 6, 7);
                                   TMTranspose(m);
                                   TMTranspose(m);
                               },
                               {0, 0, 0},
                               {5, 6, 7}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Matrix, ProductAppliesLeftFirstAndMayAliasItsInputs) {
    TMAT rot, tran, out;
    TMIdentity(&rot);
    TMRotXY(&rot, Pi / 2);
    TMIdentity(&tran);
    TMTran(&tran, 10, 0, 0);
    MatMul3(&rot, &tran, &out);
    GPOINT3 p{1, 0, 0};
    TFormP3(&out, &p);
    ExpectPoint(p, 10, 1, 0);

    // The output is also the first input. A product that wrote entries straight into it would read
    // values it had already replaced, so the result must match the one above.
    MatMul3(&rot, &tran, &rot); // in place
    p = {1, 0, 0};
    TFormP3(&rot, &p);
    ExpectPoint(p, 10, 1, 0);
}

TEST(Matrix, DirectionsIgnoreTranslationAndTwoDPointsUseRowsZeroOneThree) {
    TMAT m;
    TMIdentity(&m);
    TMRotXY(&m, Pi / 2);
    TMTran(&m, 5, 5, 5);
    // A direction takes only the turn. Were the translation row applied as well, it would come out
    // as (5, 6, 5).
    GPOINT3 d{1, 0, 0};
    TFormDV3(&m, &d);
    ExpectPoint(d, 0, 1, 0);

    // The 2D point turns to (0, 1) and then takes the x and y shift of 5, giving (5, 6).
    GPOINT2 p{1, 0};
    TFormP2(&m, &p);
    EXPECT_NEAR(p.x, 5, 1e-12);
    EXPECT_NEAR(p.y, 6, 1e-12);
    TFormP2(nullptr, &p); // a null matrix leaves the point alone
    EXPECT_NEAR(p.y, 6, 1e-12);
}

TEST(MatrixStack, TransformsOnlyAbovePlaceZero) {
    std::unique_ptr<ITMStack> s(ITMStack::Make());
    GPOINT3 p{1, 1, 1};
    // Without a Push the stack is at place 0, where points pass through unchanged even after a
    // Translate. Code that places cells must push first.
    s->Translate(5, 0, 0);
    s->TransformPoint3(&p);
    ExpectPoint(p, 1, 1, 1);

    // LoadIdentity clears whatever the Translate at place 0 left behind, so the next result
    // depends only on the translation made after the Push.
    s->LoadIdentity();
    s->Push();
    s->Translate(5, 0, 0);
    p = {1, 1, 1};
    s->TransformPoint3(&p);
    ExpectPoint(p, 6, 1, 1);
    GPOINT2 q{1, 1};
    s->TransformPoint2(&q);
    EXPECT_DOUBLE_EQ(q.x, 6);

    // Pop returns the place it ends on, so 0 means both that the last placement was removed and
    // that there was none to remove.
    EXPECT_EQ(s->Pop(), 0);
    p = {1, 1, 1};
    s->TransformPoint3(&p);
    ExpectPoint(p, 1, 1, 1);
    EXPECT_EQ(s->Pop(), 0); // popping an empty stack does nothing
}

TEST(MatrixStack, StopsAtThirtyTwoPlaces) {
    std::unique_ptr<ITMStack> s(ITMStack::Make());
    for (int i = 0; i < 33; ++i)
        s->Push();
    // Places run from 0 to 31, so 31 pushes fill the stack and the two after them have no effect.
    // One pop then lands on 30.
    EXPECT_EQ(s->Pop(), 30); // the 33rd push left the top at 31
}

TEST(MatrixStack, PreOperationsActBeforeWhatIsOnTheTop) {
    // A cell inside a cell: the inner placement must act first.
    std::unique_ptr<ITMStack> s(ITMStack::Make());
    s->Push();
    s->Translate(10, 0, 0);
    // The rotation acts first although it is called second: (1, 0, 0) turns to (0, 1, 0) and is
    // then moved by 10. The plain calls below give (0, 11, 0), because there the point is moved to
    // (11, 0, 0) before it turns.
    s->PreRotateXY(Pi / 2);
    GPOINT3 p{1, 0, 0};
    s->TransformPoint3(&p);
    ExpectPoint(p, 10, 1, 0);

    s->LoadIdentity();
    s->Translate(10, 0, 0);
    s->RotateXY(Pi / 2);
    p = {1, 0, 0};
    s->TransformPoint3(&p);
    ExpectPoint(p, 0, 11, 0);

    s->LoadIdentity();
    s->Scale(2, 2, 2);
    // The shift of 1 is applied before the scale and so doubles to 2. Applied after it, the origin
    // would end at 1.
    s->PreTranslate(1, 0, 0);
    p = {0, 0, 0};
    s->TransformPoint3(&p);
    ExpectPoint(p, 2, 0, 0);

    TMAT t;
    TMIdentity(&t);
    TMTran(&t, 0, 3, 0);
    // The 3 goes through the existing scale of 2, which makes 6 in the translation row. Get then
    // overwrites t with a copy of the top, and GetTop must show the same value.
    s->PreMultiply(&t);
    s->Get(&t);
    EXPECT_DOUBLE_EQ(t.m[3][1], 6);
    EXPECT_EQ(s->GetTop()->m[3][1], 6);
}

TEST(Quaternion, QuarterTurnAboutZ) {
    QROT q;
    const GPOINT3 axis{0, 0, 1};
    QRotDV(Pi / 2, &axis, &q);
    GPOINT3 p{1, 0, 0};
    QRot(&q, &p);
    ExpectPoint(p, 0, 1, 0);
    p = {1, 0, 0};
    // QRotI applies the inverse turn, so the same quaternion sends x to -y.
    QRotI(&q, &p);
    ExpectPoint(p, 0, -1, 0);

    // The matrix made from a quaternion must turn the same way as QRot does. A transposed result
    // would give (0, -1, 0).
    TMAT m;
    QRot2TM(&q, &m);
    p = {1, 0, 0};
    TFormP3(&m, &p);
    ExpectPoint(p, 0, 1, 0);
}

TEST(Quaternion, ProductComposesRotations) {
    QROT a, b, ab, id;
    const GPOINT3 z{0, 0, 1};
    QRotDV(Pi / 2, &z, &a);
    QRotDV(Pi / 2, &z, &b);
    // Two quarter turns make a half turn, so x ends at -x. Both turns share an axis, so this says
    // nothing about the order in which QMult combines them.
    QMult(&a, &b, &ab);
    GPOINT3 p{1, 0, 0};
    QRot(&ab, &p);
    ExpectPoint(p, -1, 0, 0);
    QIdentity(&id);
    // The destination is also the left operand, so the product must not read components it has
    // already overwritten.
    QMult(&a, &id, &a); // in place
    p = {1, 0, 0};
    QRot(&a, &p);
    ExpectPoint(p, 0, 1, 0);
}

struct RoundTrip {
    double angle;
    GPOINT3 axis;
};

class QuaternionMatrixRoundTrip : public testing::TestWithParam<RoundTrip> {};

// Each case makes a different component the largest.
TEST_P(QuaternionMatrixRoundTrip, GivesBackTheQuaternionOrItsNegative) {
    GPOINT3 axis = GetParam().axis;
    // Axes such as (1, 1, 0) are longer than 1, so they are normalised to hand QRotDV a unit axis.
    NormV3(&axis);
    QROT q, back;
    QRotDV(GetParam().angle, &axis, &q);
    TMAT m;
    QRot2TM(&q, &m);
    TM2QRot(&m, &back);
    // A quaternion and its negative describe the same rotation, so the conversion may return
    // either one. The sign of their four-component product tells which came back.
    const double sign = (q.w * back.w + q.x * back.x + q.y * back.y + q.z * back.z) < 0 ? -1 : 1;
    EXPECT_NEAR(back.w, sign * q.w, 1e-12);
    EXPECT_NEAR(back.x, sign * q.x, 1e-12);
    EXPECT_NEAR(back.y, sign * q.y, 1e-12);
    EXPECT_NEAR(back.z, sign * q.z, 1e-12);
}

// A turn of 0.3 keeps w largest, about 0.99. A turn of 3.0 makes w about 0.07, so the axis
// component dominates instead. Extracting a quaternion from a matrix usually divides by the
// largest component, so each branch needs a case of its own.
INSTANTIATE_TEST_SUITE_P(Axes, QuaternionMatrixRoundTrip,
                         testing::Values(RoundTrip{0.3, {0, 0, 1}}, RoundTrip{150 * Pi / 180, {1, 1, 0}},
                                         RoundTrip{3.0, {1, 0, 0}}, RoundTrip{3.0, {0, 1, 0}},
                                         RoundTrip{3.0, {0, 0, 1}}, RoundTrip{2.5, {1, -2, 3}}));

struct AngleCase {
    OANG in, out;
};

class OrientationAngles : public testing::TestWithParam<AngleCase> {};

// Several angle triples give one rotation, so the triple that comes back may differ from the one
// put in. The tolerance is 1e-4 because the expected angles are written with four decimals.
TEST_P(OrientationAngles, ComeBackAsAnglesOfTheSameRotation) {
    QROT q;
    OANG back;
    OAng2QRot(&GetParam().in, &q);
    QRot2OAng(&q, &back);
    EXPECT_NEAR(back.xy, GetParam().out.xy, 1e-4);
    EXPECT_NEAR(back.yz, GetParam().out.yz, 1e-4);
    EXPECT_NEAR(back.zx, GetParam().out.zx, 1e-4);
}

// The second case comes back in its other form: Pi is added to 0.2, 2.8 becomes Pi - 2.8 = 0.3416,
// and 3.5 loses Pi to give 0.3584.
INSTANTIATE_TEST_SUITE_P(Cases, OrientationAngles,
                         testing::Values(AngleCase{{0.3, 0.2, 0.1}, {0.3, 0.2, 0.1}},
                                         AngleCase{{0.2, 2.8, 3.5}, {3.3416, 0.3416, 0.3584}}));

TEST(Quaternion, TwoVectorsAndMatrixTransform) {
    const GPOINT3 u{1, 0, 0}, v{0, 1, 0};
    QROT q;
    QRotDV2(&u, &v, &q);
    GPOINT3 p{1, 0, 0};
    QRot(&q, &p);
    ExpectPoint(p, 0, 1, 0);

    QROT id;
    QIdentity(&id);
    TMAT m;
    TMIdentity(&m);
    TMRotXY(&m, Pi / 2);
    TMTran(&m, 100, 0, 0); // the translation plays no part
    // The matrix's rotation is applied to the quaternion in place. The reference is TFormDV3,
    // which ignores translation too, so a leaked shift of 100 would make the two results differ.
    QTForm(&m, &id);
    p = {1, 0, 0};
    QRot(&id, &p);
    GPOINT3 viaMatrix{1, 0, 0};
    TFormDV3(&m, &viaMatrix);
    ExpectPoint(p, viaMatrix.x, viaMatrix.y, viaMatrix.z);
}

} // namespace
