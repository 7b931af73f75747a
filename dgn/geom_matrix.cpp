/*
 * Builds and combines 4x4 transforms and unit quaternions, and converts rotations between matrix,
 * quaternion and three-angle form. Points are row vectors, so translation sits in row 3 and a
 * matrix multiplied on the right acts later. The TM functions append a step to the caller's matrix
 * through MatMul3. The quaternion functions keep the same turning sense: QRot and the matrix from
 * QRot2TM move a point alike. CTMStack holds up to 32 nested transforms made from the same helper
 * matrices.
 */
#include "dgn/geom_matrix.h"

#include "dgn/geom_functions.h"

#include <cmath>
#include <new>

namespace dgn {

void TMIdentity(TMAT *m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m->m[r][c] = r == c ? 1.0 : 0.0;
}

void CopyTM(TMAT *dst, const TMAT *src) {
    *dst = *src;
}

// a acts first, then b. The product is built in t because callers pass one matrix as both input
// and out, as TMRotXY does with m.
void MatMul3(const TMAT *a, const TMAT *b, TMAT *out) {
    TMAT t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                        a->m[r][3] * b->m[3][c];
    *out = t;
}

void TFormP3(const TMAT *m, GPOINT3 *p) {
    const auto &a = m->m;
    const double x = p->x * a[0][0] + p->y * a[1][0] + p->z * a[2][0] + a[3][0];
    const double y = p->x * a[0][1] + p->y * a[1][1] + p->z * a[2][1] + a[3][1];
    const double z = p->x * a[0][2] + p->y * a[1][2] + p->z * a[2][2] + a[3][2];
    if (a[2][3] != 0.0) {
        const double w = x * a[0][3] + y * a[1][3] + z * a[2][3] + a[3][3];
        p->x = x / w;
        p->y = y / w;
        p->z = z / w;
    } else {
        p->x = x;
        p->y = y;
        p->z = z;
    }
}

// Row 3 is left out, so a direction is turned and scaled but not shifted.
void TFormDV3(const TMAT *m, GPOINT3 *p) {
    const auto &a = m->m;
    const double x = p->x * a[0][0] + p->y * a[1][0] + p->z * a[2][0];
    const double y = p->x * a[0][1] + p->y * a[1][1] + p->z * a[2][1];
    const double z = p->x * a[0][2] + p->y * a[1][2] + p->z * a[2][2];
    p->x = x;
    p->y = y;
    p->z = z;
}

void TFormP2(const TMAT *m, GPOINT2 *p) {
    // A null matrix means no change.
    if (!m)
        return;
    const auto &a = m->m;
    const double x = p->x * a[0][0] + p->y * a[1][0] + a[3][0];
    const double y = p->x * a[0][1] + p->y * a[1][1] + a[3][1];
    if (a[2][3] != 0.0) {
        const double w = x * a[0][3] + y * a[1][3] + a[3][3];
        p->x = x / w;
        p->y = y / w;
    } else {
        p->x = x;
        p->y = y;
    }
}

namespace {

// Positive angles turn x toward y: (1, 0) at 90 degrees becomes (0, 1). The other two turn y
// toward z and z toward x, which is why the signs in RotZXMatrix look reversed.
void RotXYMatrix(TMAT *r, double a) {
    TMIdentity(r);
    const double c = std::cos(a), s = std::sin(a);
    r->m[0][0] = c;
    r->m[0][1] = s;
    r->m[1][0] = -s;
    r->m[1][1] = c;
}

void RotYZMatrix(TMAT *r, double a) {
    TMIdentity(r);
    const double c = std::cos(a), s = std::sin(a);
    r->m[1][1] = c;
    r->m[1][2] = s;
    r->m[2][1] = -s;
    r->m[2][2] = c;
}

void RotZXMatrix(TMAT *r, double a) {
    TMIdentity(r);
    const double c = std::cos(a), s = std::sin(a);
    r->m[0][0] = c;
    r->m[0][2] = -s;
    r->m[2][0] = s;
    r->m[2][2] = c;
}

void ScaleMatrix(TMAT *r, double sx, double sy, double sz) {
    TMIdentity(r);
    r->m[0][0] = sx;
    r->m[1][1] = sy;
    r->m[2][2] = sz;
}

void TranMatrix(TMAT *r, double tx, double ty, double tz) {
    TMIdentity(r);
    r->m[3][0] = tx;
    r->m[3][1] = ty;
    r->m[3][2] = tz;
}

} // namespace

// The turn is about the origin and follows what m already does: TMTran by (1, 0, 0), then 90
// degrees here, take the origin to (1, 0, 0) and on to (0, 1, 0).
void TMRotXY(TMAT *m, double a) {
    TMAT r;
    RotXYMatrix(&r, a);
    MatMul3(m, &r, m);
}

void TMRotYZ(TMAT *m, double a) {
    TMAT r;
    RotYZMatrix(&r, a);
    MatMul3(m, &r, m);
}

void TMRotZX(TMAT *m, double a) {
    TMAT r;
    RotZXMatrix(&r, a);
    MatMul3(m, &r, m);
}

void TMScale(TMAT *m, double sx, double sy, double sz) {
    TMAT r;
    ScaleMatrix(&r, sx, sy, sz);
    MatMul3(m, &r, m);
}

void TMTran(TMAT *m, double tx, double ty, double tz) {
    TMAT r;
    TranMatrix(&r, tx, ty, tz);
    MatMul3(m, &r, m);
}

void TMTranspose(TMAT *m) {
    // Starting c at r + 1 visits each pair once; a full loop would swap the pairs back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const double t = m->m[r][c];
            m->m[r][c] = m->m[c][r];
            m->m[c][r] = t;
        }
}

void QIdentity(QROT *q) {
    *q = {1.0, 0.0, 0.0, 0.0};
}

void QMult(const QROT *a, const QROT *b, QROT *out) {
    const QROT r{a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z,
                 a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y,
                 a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x,
                 a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w};
    *out = r;
}

// Computes conj(q) * p * q with p as a quaternion of w = 0. q must have unit length, or the point
// is scaled too. QRotI puts the conjugate last and so undoes this turn.
void QRot(const QROT *q, GPOINT3 *p) {
    const QROT conj{q->w, -q->x, -q->y, -q->z};
    const QROT v{0.0, p->x, p->y, p->z};
    QROT t;
    QMult(&conj, &v, &t);
    QMult(&t, q, &t);
    *p = {t.x, t.y, t.z};
}

void QRotI(const QROT *q, GPOINT3 *p) {
    const QROT conj{q->w, -q->x, -q->y, -q->z};
    const QROT v{0.0, p->x, p->y, p->z};
    QROT t;
    QMult(q, &v, &t);
    QMult(&t, &conj, &t);
    *p = {t.x, t.y, t.z};
}

void QRot2TM(const QROT *q, TMAT *out) {
    const double w = q->w, x = q->x, y = q->y, z = q->z;
    TMIdentity(out);
    auto &m = out->m;
    m[0][0] = 1 - 2 * y * y - 2 * z * z;
    m[0][1] = 2 * x * y - 2 * w * z;
    m[0][2] = 2 * x * z + 2 * w * y;
    m[1][0] = 2 * x * y + 2 * w * z;
    m[1][1] = 1 - 2 * x * x - 2 * z * z;
    m[1][2] = 2 * y * z - 2 * w * x;
    m[2][0] = 2 * x * z - 2 * w * y;
    m[2][1] = 2 * y * z + 2 * w * x;
    m[2][2] = 1 - 2 * x * x - 2 * y * y;
}

// For a pure rotation the candidates are 4ww - 1, 4xx - 1, 4yy - 1 and 4zz - 1. Taking the largest
// keeps s at about 0.5 or more, so k has no tiny divisor. A half turn about z gives -1, -1, -1 and
// 3, so s = 1 and the result is (0, 0, 0, 1); dividing by w would fail there.
void TM2QRot(const TMAT *mat, QROT *out) {
    const auto &m = mat->m;
    const double cand[4] = {m[0][0] + m[1][1] + m[2][2], m[0][0] - m[1][1] - m[2][2],
                            m[1][1] - m[0][0] - m[2][2], m[2][2] - m[0][0] - m[1][1]};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (cand[i] > cand[best])
            best = i;
    const double s = std::sqrt(cand[best] + 1.0) / 2.0;
    const double k = 0.25 / s;
    switch (best) {
    case 0:
        *out = {s, (m[2][1] - m[1][2]) * k, (m[0][2] - m[2][0]) * k, (m[1][0] - m[0][1]) * k};
        break;
    case 1:
        *out = {(m[2][1] - m[1][2]) * k, s, (m[0][1] + m[1][0]) * k, (m[0][2] + m[2][0]) * k};
        break;
    case 2:
        *out = {(m[0][2] - m[2][0]) * k, (m[0][1] + m[1][0]) * k, s, (m[1][2] + m[2][1]) * k};
        break;
    default:
        *out = {(m[1][0] - m[0][1]) * k, (m[0][2] + m[2][0]) * k, (m[1][2] + m[2][1]) * k, s};
        break;
    }
}

// The minus signs match QRot, which puts the conjugate first: 90 degrees about z takes x to y, as
// in TMRotXY. axis must have unit length.
void QRotDV(double a, const GPOINT3 *axis, QROT *out) {
    const double s = std::sin(a / 2.0);
    *out = {std::cos(a / 2.0), -s * axis->x, -s * axis->y, -s * axis->z};
}

void QRotDV2(const GPOINT3 *u, const GPOINT3 *v, QROT *out) {
    GPOINT3 axis;
    CrossP3(u, v, &axis);
    QRotDV(std::acos(DotP3(u, v)), &axis, out);
}

// Adds m's turn after q's own. TM2QRot reads just the upper-left 3x3 part, so a translation in m
// has no effect; that part must be a pure rotation.
void QTForm(const TMAT *m, QROT *q) {
    TMAT t;
    QRot2TM(q, &t);
    MatMul3(&t, m, &t);
    TM2QRot(&t, q);
}

void OAng2QRot(const OANG *o, QROT *out) {
    TMAT m;
    TMIdentity(&m);
    TMRotXY(&m, o->xy);
    TMRotYZ(&m, o->yz);
    TMRotZX(&m, o->zx);
    TM2QRot(&m, out);
}

void QRot2OAng(const QROT *q, OANG *out) {
    GPOINT3 a{0, 0, 1}, b{1, 0, 0};
    QRot(q, &a);
    QRot(q, &b);
    DV2OAng(&a, &b, out);
}

// Undoes the steps of OAng2QRot in reverse: zx, yz, then xy. Removing zx leaves a.z at zero or
// above, so yz comes out within a quarter turn of zero; angles with a larger yz come back as
// another triple for the same rotation.
void DV2OAng(const GPOINT3 *zImage, const GPOINT3 *xImage, OANG *out) {
    GPOINT3 a = *zImage, b = *xImage;
    out->zx = ANorm(std::atan2(a.x, a.z));
    TMAT m;
    TMIdentity(&m);
    TMRotZX(&m, -out->zx);
    TFormP3(&m, &a);
    TFormP3(&m, &b);
    out->yz = ANorm(std::atan2(-a.y, a.z));
    // b already carries the first step, so m starts afresh; otherwise zx would be removed twice.
    TMIdentity(&m);
    TMRotYZ(&m, -out->yz);
    TFormP3(&m, &b);
    out->xy = ANorm(std::atan2(b.y, b.x));
}

namespace {

class CTMStack final : public ITMStack {
public:
    CTMStack() { TMIdentity(&m_[0]); }
    // Copies the current level upward, so changes made there vanish with Pop. At level 31 the
    // stack is full and Push does nothing.
    void Push() override {
        if (top_ < 31) {
            m_[top_ + 1] = m_[top_];
            ++top_;
        }
    }
    int Pop() override {
        if (top_ > 0)
            --top_;
        return top_;
    }
    void Multiply(const TMAT *m) override { MatMul3(&m_[top_], m, &m_[top_]); }
    // Here m acts before what the level already holds; in Multiply it acts after.
    void PreMultiply(const TMAT *m) override { MatMul3(m, &m_[top_], &m_[top_]); }
    void LoadIdentity() override { TMIdentity(&m_[top_]); }
    void Set(const TMAT *m) override { m_[top_] = *m; }
    void Get(TMAT *out) override { *out = m_[top_]; }
    // Points into the stack itself: writes change this level, and after a Push or Pop the pointer
    // still refers to the old one.
    TMAT *GetTop() override { return &m_[top_]; }
    void Translate(double x, double y, double z) override {
        TMAT t;
        TranMatrix(&t, x, y, z);
        Multiply(&t);
    }
    void PreTranslate(double x, double y, double z) override {
        TMAT t;
        TranMatrix(&t, x, y, z);
        PreMultiply(&t);
    }
    void Scale(double x, double y, double z) override {
        TMAT t;
        ScaleMatrix(&t, x, y, z);
        Multiply(&t);
    }
    void PreScale(double x, double y, double z) override {
        TMAT t;
        ScaleMatrix(&t, x, y, z);
        PreMultiply(&t);
    }
    void RotateXY(double a) override {
        TMAT t;
        RotXYMatrix(&t, a);
        Multiply(&t);
    }
    void PreRotateXY(double a) override {
        TMAT t;
        RotXYMatrix(&t, a);
        PreMultiply(&t);
    }
    void RotateYZ(double a) override {
        TMAT t;
        RotYZMatrix(&t, a);
        Multiply(&t);
    }
    void PreRotateYZ(double a) override {
        TMAT t;
        RotYZMatrix(&t, a);
        PreMultiply(&t);
    }
    void RotateZX(double a) override {
        TMAT t;
        RotZXMatrix(&t, a);
        Multiply(&t);
    }
    void PreRotateZX(double a) override {
        TMAT t;
        RotZXMatrix(&t, a);
        PreMultiply(&t);
    }
    // Level 0 is not applied to points, whatever it holds. After Translate(5, 0, 0) there, points
    // stay put until a Push copies the shift to level 1.
    void TransformPoint3(GPOINT3 *p) override {
        if (top_ != 0)
            TFormP3(&m_[top_], p);
    }
    void TransformPoint2(GPOINT2 *p) override {
        if (top_ != 0)
            TFormP2(&m_[top_], p);
    }

private:
    TMAT m_[32];
    int top_ = 0;
};

} // namespace

// Gives null instead of throwing when memory runs out, so test the result. The pointer is not kept
// here; the caller owns the stack.
ITMStack *ITMStack::Make() {
    return new (std::nothrow) CTMStack;
}

} // namespace dgn
