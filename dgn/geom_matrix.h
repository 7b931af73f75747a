// Transform matrices, the matrix stack of the drawing devices, rotation quaternions.
#pragma once

#include "dgn/geom_records.h"

namespace dgn {

void TMIdentity(TMAT *m);
void CopyTM(TMAT *dst, const TMAT *src);
// With row vectors the product applies a first and b second. With a scaling by 2 and b moving 5
// along x, a point at x = 1 goes to 2 and then to 7; with the two swapped it goes to 6 and then to
// 12.
void MatMul3(const TMAT *a, const TMAT *b, TMAT *out); // out = a b; out may alias a or b
// Changes the point in place. The 3D point list calls it once for each of its points and passes
// its own matrix argument on unchecked.
void TFormP3(const TMAT *m, GPOINT3 *p);
void TFormDV3(const TMAT *m, GPOINT3 *p);
void TFormP2(const TMAT *m, GPOINT2 *p); // nothing when m is null
void TMRotXY(TMAT *m, double a);
void TMRotYZ(TMAT *m, double a);
void TMRotZX(TMAT *m, double a);
void TMScale(TMAT *m, double sx, double sy, double sz);
void TMTran(TMAT *m, double tx, double ty, double tz);
void TMTranspose(TMAT *m);

void QIdentity(QROT *q);
void QMult(const QROT *a, const QROT *b, QROT *out);
// Turns the point about the origin, in place. The 3D strokers call it on a point of the flat curve
// and add the centre afterwards, so the order of those two steps matters.
void QRot(const QROT *q, GPOINT3 *p);
void QRotI(const QROT *q, GPOINT3 *p);
void QRot2TM(const QROT *q, TMAT *out);
void TM2QRot(const TMAT *m, QROT *out);
void QRotDV(double a, const GPOINT3 *axis, QROT *out);
void QRotDV2(const GPOINT3 *u, const GPOINT3 *v, QROT *out);
void QTForm(const TMAT *m, QROT *q);
void OAng2QRot(const OANG *o, QROT *out);
void QRot2OAng(const QROT *q, OANG *out);
void DV2OAng(const GPOINT3 *zImage, const GPOINT3 *xImage, OANG *out);

// Stack of 32 placement matrices. Points are transformed only above index 0.
class ITMStack {
public:
    static ITMStack *Make();
    // Virtual, so that a stack obtained from Make can be deleted through this interface.
    virtual ~ITMStack() = default;
    virtual void Push() = 0;
    virtual int Pop() = 0;
    virtual void Multiply(const TMAT *m) = 0;
    virtual void PreMultiply(const TMAT *m) = 0;
    virtual void LoadIdentity() = 0;
    virtual void Set(const TMAT *m) = 0;
    virtual void Get(TMAT *out) = 0;
    virtual TMAT *GetTop() = 0;
    virtual void Translate(double tx, double ty, double tz) = 0;
    virtual void PreTranslate(double tx, double ty, double tz) = 0;
    virtual void Scale(double sx, double sy, double sz) = 0;
    virtual void PreScale(double sx, double sy, double sz) = 0;
    virtual void RotateXY(double a) = 0;
    virtual void PreRotateXY(double a) = 0;
    virtual void RotateYZ(double a) = 0;
    virtual void PreRotateYZ(double a) = 0;
    virtual void RotateZX(double a) = 0;
    virtual void PreRotateZX(double a) = 0;
    virtual void TransformPoint3(GPOINT3 *p) = 0;
    virtual void TransformPoint2(GPOINT2 *p) = 0;
};

} // namespace dgn
