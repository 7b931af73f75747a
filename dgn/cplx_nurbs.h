// B-spline curve and surface geometry: poles, knots and weights turned into points.
#pragma once

#include "dgn/geom_nlist.h"
#include "dgn/geom_records.h"
#include "dgn/record.h"

namespace dgn {

class IArray;
class IDblArray;

// Degrees the basis buffers hold; a larger degree builds no geometry.
constexpr int kMaxNurbDegree = 33;

template <typename Point> struct NurbCurveInfoT {
    int degree;
    bool closed;
    int pointCount;
    int knotCount;
    bool rational;
    const Point *poles;
    const double *weights;
    const double *knots;
};
using NurbCurveInfo2 = NurbCurveInfoT<GPOINT2>;
using NurbCurveInfo3 = NurbCurveInfoT<GPOINT3>;

class IGNurb2 {
public:
    // Null when the degree is outside 1 to 33 or there are fewer poles than the order.
    static IGNurb2 *Make(int degree, bool closed, int poleCount, const GPOINT2 *poles, const double *knots,
                         const double *weights);
    virtual ~IGNurb2() = default;
    virtual IGNurb2 *Clone() const = 0;
    virtual INList2 *Stroke(double first, double last, int segments) = 0;
    virtual void Evaluate(double u, GPOINT2 *out) = 0;
    virtual NurbCurveInfo2 GetInfo() const = 0;
    virtual void Dump(const DumpCallback &callback) const = 0;
};

class IGNurb3 {
public:
    static IGNurb3 *Make(int degree, bool closed, int poleCount, const GPOINT3 *poles, const double *knots,
                         const double *weights);
    virtual ~IGNurb3() = default;
    virtual IGNurb3 *Clone() const = 0;
    virtual INList3 *Stroke(double first, double last, int segments) = 0;
    virtual void Evaluate(double u, GPOINT3 *out) = 0;
    virtual NurbCurveInfo3 GetInfo() const = 0;
    virtual void Dump(const DumpCallback &callback) const = 0;
};

// Pole record of a surface: x, y, z and the weight w.
struct NurbSurfPole {
    double x, y, z, w;
};

struct NurbSurfaceInfo {
    int degreeU;
    bool closedU;
    int pointCountU;
    int knotCountU;
    int degreeV;
    bool closedV;
    int pointCountV;
    int knotCountV;
    bool rational;
    const NurbSurfPole *poles;
    const double *knotsU;
    const double *knotsV;
};

class IGNurbSurf {
public:
    // Takes the arrays (also on failure); a null knot array is generated. Null when a degree is
    // outside 1 to 33, a direction has fewer poles than its order, the pole array is not
    // countU x countV records of 32 bytes, or a knot array is shorter than degree + count + 1.
    static IGNurbSurf *Make(int degreeU, bool closedU, int poleCountU, IDblArray *knotsU, int degreeV,
                            bool closedV, int poleCountV, IDblArray *knotsV, IArray *poles, bool rational);
    virtual ~IGNurbSurf() = default;
    virtual IGNurbSurf *Clone() const = 0;
    virtual void Evaluate(double u, double v, GPOINT3 *out) const = 0;
    virtual NurbSurfaceInfo GetInfo() const = 0;
    virtual IArray *GetPoles() const = 0;
    virtual IDblArray *GetKnotsU() const = 0;
    virtual IDblArray *GetKnotsV() const = 0;
    virtual void Dump(const DumpCallback &callback) const = 0;
};

} // namespace dgn
