/*
 * Provides the basic number work of the library: tolerance tests, angle and rounding helpers, and
 * point, line, vector and circle calculations. No state is kept; results come back by value or
 * through an out pointer, and the intersection and circle functions report failure as 0 or false.
 * The larger functions build on the smaller ones: 3D intersection goes through NearP2L3 and its
 * matrices, and a bulge arc goes through Calc3PtArc2 to Calc3PtCir2. Lines count as endless, so
 * parameters outside 0 to 1 are valid.
 */
#include "dgn/geom_functions.h"

#include "dgn/geom_matrix.h"

#include <cmath>

namespace dgn {

bool DNZero(double v) {
    return std::fabs(v) < 1e-11;
}
// The tolerance is absolute: from 65536 up, neighbouring doubles lie more than 1e-11 apart, so
// there only equal values pass.
bool DNSame(double a, double b) {
    return DNZero(a - b);
}
bool DNSame2(const double *p, const double *q) {
    return DNSame(p[0], q[0]) && DNSame(p[1], q[1]);
}
bool DNSame3(const double *p, const double *q) {
    return DNSame2(p, q) && DNSame(p[2], q[2]);
}
double DEG(double radians) {
    return radians * 57.29577951471995;
}
double RAD(double degrees) {
    return degrees * 0.017453292519444445;
}

// The result lies in 0 to FullTurn with both ends kept, so FullTurn itself is not folded to 0.
double ANorm(double angle) {
    if (!std::isfinite(angle))
        return 0.0; // a loop on infinity would never end
    if (angle < 0.0 || angle > FullTurn) {
        // Far-off angles are brought near the range first; the loops then settle it as usual.
        if (std::fabs(angle) > 1e3 * FullTurn)
            angle = std::fmod(angle, FullTurn);
    }
    while (angle < 0.0)
        angle += FullTurn;
    while (angle > FullTurn)
        angle -= FullTurn;
    return angle;
}

// Halves round away from zero: -7.5 with step 5 gives 1.5 + 0.5 = 2 steps, so -10.
double SignedRound(double v, double step) {
    const double sign = v < 0.0 ? -1.0 : 1.0;
    return sign * std::trunc(std::fabs(v) / step + 0.5) * step;
}

// Rounds toward minus infinity: -2.5 casts to -2, which is above v, so -3 is returned. v must fit
// an int.
int Truncate(double v) {
    const int t = static_cast<int>(v);
    return static_cast<double>(t) > v ? t - 1 : t;
}

double RoundDown(double v, double step) {
    return Truncate(v / step) * step;
}

// Gives 0 or a count from 8 to 256. Radius 100 and tolerance 2 give h = 1, c = 0.1 and n = 22.19,
// so 22.
int OptSegs(double radius, double tolerance) {
    const double h = tolerance / 2.0;
    if (!(radius >= h) || DNZero(radius))
        return 0;
    const double c = std::sqrt(h / radius);
    const double n = 2.2214 / c - 0.1851 * c;
    // The negated test also catches an infinite or NaN n, as from a zero or negative tolerance,
    // before the cast to int.
    if (!(n < 256.0))
        return 256;
    const int segs = static_cast<int>(n);
    return segs < 8 ? 8 : segs;
}

double Dist2Pts(const GPOINT2 *p, const GPOINT2 *q) {
    return std::hypot(q->x - p->x, q->y - p->y);
}

double Dist2Pts3(const GPOINT3 *p, const GPOINT3 *q) {
    const double dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Ang2Pts(const GPOINT2 *p, const GPOINT2 *q) {
    return ANorm(std::atan2(q->y - p->y, q->x - p->x));
}

double Angle(double x1, double y1, double x2, double y2) {
    return ANorm(std::atan2(y2 - y1, x2 - x1));
}

void AngCS2Pts(const GPOINT2 *p, const GPOINT2 *q, double *cosOut, double *sinOut) {
    const double d = Dist2Pts(p, q);
    *cosOut = (q->x - p->x) / d;
    *sinOut = (q->y - p->y) / d;
}

void PConv2(double x, double y, double angle, double distance, GPOINT2 *out) {
    *out = {x + distance * std::cos(angle), y + distance * std::sin(angle)};
}

void PConvCS2(double x, double y, double cosA, double sinA, double distance, GPOINT2 *out) {
    *out = {x + cosA * distance, y + sinA * distance};
}

void Rotate2(double angle, double *x, double *y) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double nx = *x * c - *y * s;
    *y = *x * s + *y * c;
    *x = nx;
}

void Point3(const GPOINT2 *p, GPOINT3 *out) {
    *out = {p->x, p->y, 0.0};
}
void Point2(const GPOINT3 *p, GPOINT2 *out) {
    *out = {p->x, p->y};
}

void T2PL2(const GLINE2 *l, double t, GPOINT2 *out) {
    *out = {l->p1.x + t * (l->p2.x - l->p1.x), l->p1.y + t * (l->p2.y - l->p1.y)};
}

void T2PL3(const GLINE3 *l, double t, GPOINT3 *out) {
    *out = {l->p1.x + t * (l->p2.x - l->p1.x), l->p1.y + t * (l->p2.y - l->p1.y),
            l->p1.z + t * (l->p2.z - l->p1.z)};
}

// Divides by the longer component, so a vertical or horizontal line gives no zero divisor. The
// point is taken to lie on the line; its other coordinate is not looked at.
double P2TL2(const GLINE2 *l, const GPOINT2 *p) {
    const double dx = l->p2.x - l->p1.x, dy = l->p2.y - l->p1.y;
    if (std::fabs(dx) > std::fabs(dy))
        return (p->x - l->p1.x) / dx;
    return (p->y - l->p1.y) / dy;
}

double P2TL3(const GLINE3 *l, const GPOINT3 *p) {
    const double dx = l->p2.x - l->p1.x, dy = l->p2.y - l->p1.y, dz = l->p2.z - l->p1.z;
    const double ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
    if (az >= ay) {
        if (az >= ax)
            return (p->z - l->p1.z) / dz;
        return (p->x - l->p1.x) / dx;
    }
    if (ax > ay)
        return (p->x - l->p1.x) / dx;
    return (p->y - l->p1.y) / dy;
}

double DistPt2Ln2(const GLINE2 *l, const GPOINT2 *p, double *side) {
    const double dx = l->p2.x - l->p1.x, dy = l->p2.y - l->p1.y;
    if (dx == 0.0 && dy == 0.0)
        return Dist2Pts(&l->p1, p);
    // Positive when p lies left of p1->p2, reported as side -1; a point on the line gets 1.
    const double cross = dx * (p->y - l->p1.y) - dy * (p->x - l->p1.x);
    if (side)
        *side = cross > 0.0 ? -1.0 : 1.0;
    return std::fabs(cross) / std::hypot(dx, dy);
}

void NPOnL2(const GLINE2 *l, const GPOINT2 *p, GPOINT2 *out) {
    if (DNSame(l->p1.x, l->p2.x)) {
        *out = {l->p1.x, p->y};
    } else if (DNSame(l->p1.y, l->p2.y)) {
        *out = {p->x, l->p1.y};
    } else {
        const double dx = l->p2.x - l->p1.x, dy = l->p2.y - l->p1.y;
        const double t = ((p->x - l->p1.x) * dx + (p->y - l->p1.y) * dy) / (dx * dx + dy * dy);
        *out = {l->p1.x + t * dx, l->p1.y + t * dy};
    }
}

int IntL2(const GLINE2 *l1, const GLINE2 *l2, GPOINT2 *out) {
    const double ax = l1->p2.x - l1->p1.x, ay = l1->p2.y - l1->p1.y;
    const double bx = l2->p2.x - l2->p1.x, by = l2->p2.y - l2->p1.y;
    const double cross = ax * by - ay * bx;
    if (DNZero(cross))
        return 0;
    // For (0,0)-(4,0) and (1,-1)-(1,1), cross is 8 and t is 2 / 8 = 0.25, which gives the point
    // (1, 0).
    const double t = ((l2->p1.x - l1->p1.x) * by - (l2->p1.y - l1->p1.y) * bx) / cross;
    *out = {l1->p1.x + t * ax, l1->p1.y + t * ay};
    return 1;
}

// Moves l2's p1 to the origin and turns l2 onto the z axis. Seen along z, l2 is then the single
// point (0, 0), and the foot of the perpendicular from there marks the nearest point of l1. These
// moves keep parameters along l1 unchanged, so the result fits the original line.
double NearP2L3(const GLINE3 *l1, const GLINE3 *l2) {
    TMAT m;
    TMIdentity(&m);
    TMTran(&m, -l2->p1.x, -l2->p1.y, -l2->p1.z);
    GPOINT3 dir{l2->p2.x - l2->p1.x, l2->p2.y - l2->p1.y, l2->p2.z - l2->p1.z};
    const double azimuth = std::atan2(dir.y, dir.x);
    TMAT r;
    TMIdentity(&r);
    TMRotXY(&r, -azimuth);
    // The second angle can be measured only after this turn, which brings dir into the plane y =
    // 0.
    TFormDV3(&r, &dir);
    TMRotXY(&m, -azimuth);
    TMRotZX(&m, -std::atan2(dir.x, dir.z));
    GPOINT3 a = l1->p1, b = l1->p2;
    TFormP3(&m, &a);
    TFormP3(&m, &b);
    const GLINE2 flat{{a.x, a.y}, {b.x, b.y}};
    const GPOINT2 origin{0.0, 0.0};
    GPOINT2 foot;
    NPOnL2(&flat, &origin, &foot);
    const double dx = flat.p2.x - flat.p1.x, dy = flat.p2.y - flat.p1.y;
    if (std::fabs(dx) >= std::fabs(dy))
        return DNZero(dx) ? 0.0 : (foot.x - flat.p1.x) / dx;
    return (foot.y - flat.p1.y) / dy;
}

int IntL3(const GLINE3 *l1, const GLINE3 *l2, GPOINT3 *out) {
    GPOINT3 q1, q2;
    T2PL3(l1, NearP2L3(l1, l2), &q1);
    // If the lines meet, q1 lies on l2 as well, and its parameter there leads back to the same
    // point; otherwise q2 ends up elsewhere.
    T2PL3(l2, P2TL3(l2, &q1), &q2);
    if (Dist2Pts3(&q1, &q2) < 1e-6) {
        *out = q1;
        return 1;
    }
    return 0;
}

double LenV3(const GPOINT3 *v) {
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

bool NormV3(GPOINT3 *v) {
    const double len = LenV3(v);
    if (DNZero(len))
        return false;
    v->x /= len;
    v->y /= len;
    v->z /= len;
    return true;
}

double DotP3(const GPOINT3 *u, const GPOINT3 *v) {
    return u->x * v->x + u->y * v->y + u->z * v->z;
}

void CrossP3(const GPOINT3 *u, const GPOINT3 *v, GPOINT3 *out) {
    *out = {u->y * v->z - u->z * v->y, u->z * v->x - u->x * v->z, u->x * v->y - u->y * v->x};
}

bool Calc3PtCir2(const GPOINT2 *p1, const GPOINT2 *p2, const GPOINT2 *p3, GELIP2 *out) {
    GPOINT2 u = *p1, v = *p2, w = *p3;
    // The slopes below need u to differ in x from both other points, so the points are reordered
    // first. For (0,0), (0,2), (2,0), u becomes (2,0); then mv = -1, mw = 0, cv = 0 and cw = 1,
    // which puts the center at (1, 1).
    if (DNSame(u.x, w.x)) {
        u = *p2;
        v = *p1;
    }
    if (DNSame(u.x, v.x)) {
        const GPOINT2 t = u;
        u = w;
        w = t;
    }
    if (DNSame(u.x, v.x) || DNSame(u.x, w.x))
        return false;
    const double mv = (v.y - u.y) / (v.x - u.x);
    const double mw = (w.y - u.y) / (w.x - u.x);
    if (DNSame(mv, mw))
        return false;
    // Perpendicular bisectors: x + m y = c.
    const double cv = (u.x + v.x) / 2.0 + mv * (u.y + v.y) / 2.0;
    const double cw = (u.x + w.x) / 2.0 + mw * (u.y + w.y) / 2.0;
    const double cy = (cv - cw) / (mv - mw);
    const double cx = cv - mv * cy;
    out->center = {cx, cy};
    out->a = out->b = std::hypot(u.x - cx, u.y - cy);
    out->rot = 0.0;
    return true;
}

// p2 only fixes the circle. The sweep runs counter-clockwise from p1 to p3, so a start of 270 and
// an end of 90 degrees give -180 + 360 = 180.
bool Calc3PtArc2(const GPOINT2 *p1, const GPOINT2 *p2, const GPOINT2 *p3, GELA2 *out) {
    GELIP2 c;
    if (!Calc3PtCir2(p1, p2, p3, &c))
        return false;
    const double start = Ang2Pts(&c.center, p1);
    double sweep = Ang2Pts(&c.center, p3) - start;
    if (!(sweep > 0.0))
        sweep += FullTurn;
    *out = {start, sweep, c.a, c.b, c.rot, c.center};
    return true;
}

// Bulge 1 from (0,0) to (2,0) gives h = 1 and the third point (1,-1), hence a half circle below
// the chord. Bulge 0 leaves the three points collinear and returns false.
bool CalcBulgeArc2(const GPOINT2 *p, const GPOINT2 *q, double bulge, GELA2 *out) {
    // The third point sits on the chord's perpendicular bisector, to the right of p->q,
    // at the sagitta's distance from the chord.
    const double h = Dist2Pts(p, q) * bulge / 2.0;
    const double ang = Ang2Pts(p, q);
    const GPOINT2 mid{(p->x + q->x) / 2.0, (p->y + q->y) / 2.0};
    const GPOINT2 third{mid.x + h * std::sin(ang), mid.y - h * std::cos(ang)};
    return Calc3PtArc2(p, &third, q, out);
}

} // namespace dgn
