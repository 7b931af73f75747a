// Scalar, angle, point, line, vector and circle functions of the DGN library.
#pragma once

#include "dgn/geom_records.h"

namespace dgn {

// The factors in DEG and RAD are built on this same value, so FullTurn and 360 degrees convert
// into each other; a change here must be made there too.
constexpr double FullTurn = 6.283185307; // the library's full turn, not the exact 2 pi

bool DNZero(double v);
bool DNSame(double a, double b);
// Each pointer must lead to two doubles in a row, three for DNSame3.
bool DNSame2(const double *p, const double *q);
bool DNSame3(const double *p, const double *q);
double DEG(double radians);
double RAD(double degrees);
double ANorm(double angle);
double SignedRound(double v, double step);
int Truncate(double v);
double RoundDown(double v, double step);
// 0 means the radius is too small for the tolerance, so test the count before dividing by it.
int OptSegs(double radius, double tolerance);

double Dist2Pts(const GPOINT2 *p, const GPOINT2 *q);
double Dist2Pts3(const GPOINT3 *p, const GPOINT3 *q);
double Ang2Pts(const GPOINT2 *p, const GPOINT2 *q);
double Angle(double x1, double y1, double x2, double y2);
void AngCS2Pts(const GPOINT2 *p, const GPOINT2 *q, double *cosOut, double *sinOut);
void PConv2(double x, double y, double angle, double distance, GPOINT2 *out);
void PConvCS2(double x, double y, double cosA, double sinA, double distance, GPOINT2 *out);
void Rotate2(double angle, double *x, double *y);
void Point3(const GPOINT2 *p, GPOINT3 *out);
void Point2(const GPOINT3 *p, GPOINT2 *out);
void T2PL2(const GLINE2 *l, double t, GPOINT2 *out);
void T2PL3(const GLINE3 *l, double t, GPOINT3 *out);
double P2TL2(const GLINE2 *l, const GPOINT2 *p);
double P2TL3(const GLINE3 *l, const GPOINT3 *p);
// side may be null. It stays unwritten when l has zero length, so give it a value beforehand.
double DistPt2Ln2(const GLINE2 *l, const GPOINT2 *p, double *side);
void NPOnL2(const GLINE2 *l, const GPOINT2 *p, GPOINT2 *out);
// On 0 out keeps its old value, as in IntL3.
int IntL2(const GLINE2 *l1, const GLINE2 *l2, GPOINT2 *out);
double NearP2L3(const GLINE3 *l1, const GLINE3 *l2);
int IntL3(const GLINE3 *l1, const GLINE3 *l2, GPOINT3 *out);

double LenV3(const GPOINT3 *v);
// False for a near-zero vector, which is left as it was.
bool NormV3(GPOINT3 *v);
double DotP3(const GPOINT3 *u, const GPOINT3 *v);
void CrossP3(const GPOINT3 *u, const GPOINT3 *v, GPOINT3 *out);

// False when the points are collinear or coincide; out then stays unwritten, as in the two arc
// functions.
bool Calc3PtCir2(const GPOINT2 *p1, const GPOINT2 *p2, const GPOINT2 *p3, GELIP2 *out);
bool Calc3PtArc2(const GPOINT2 *p1, const GPOINT2 *p2, const GPOINT2 *p3, GELA2 *out);
bool CalcBulgeArc2(const GPOINT2 *p, const GPOINT2 *q, double bulge, GELA2 *out);

} // namespace dgn
