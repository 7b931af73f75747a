// B-spline curves and surfaces: knot generation, span search, Cox-de Boor basis.
#include "dgn/cplx_nurbs.h"

#include "dgn/geom_functions.h"
#include "dgn/internal/element_impl.h"
#include "dgn/misc_dblarray.h"
#include "dgn/raw_fields.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace dgn {

namespace {

// Turns poles, knots and optional weights into points on B-spline curves and surfaces. The two
// knot generators fill a vector when the caller gives none. To evaluate, FindSpan picks the knot
// interval that holds the parameter, Basis computes the degree + 1 weights that are non-zero
// there, and the matching poles are summed, then divided by the summed weight when the shape is
// rational. CGNurb does this for 2D and 3D curves and keeps its own copy of the input, while
// CGNurbSurf does it in two directions over arrays it takes ownership of. The Make functions at
// the end check the input, so evaluation does not check it again.
void ClampedKnots(int p, int count, double *knots) {
    const int k = p + 1;
    // Interior knots left once p + 1 knots are clamped at each end. Degree 3 with 9 knots leaves m
    // = 1 and gives 0 0 0 0 0.5 1 1 1 1.
    const int m = count - 2 * k;
    int i = 0;
    // The test against count keeps the write inside the array when it is shorter than p + 1.
    for (; i < k && i < count; ++i)
        knots[i] = 0.0;
    const double d = m > 0 ? 1.0 / (m + 1) : 0.0;
    double v = 0.0;
    for (int j = 0; j < m; ++j) {
        v += d;
        knots[i++] = v;
    }
    for (; i < count; ++i)
        knots[i] = 1.0;
}

// Uniform knots with 0 at index p, continuing past both ends of the range so that wrapped poles
// join smoothly. Degree 3 with 11 knots has divisor 4 and step 0.25: index 3 holds 0, index 7
// holds 1, index 10 holds 1.75 and index 0 holds -0.75.
void PeriodicKnots(int p, int count, double *knots) {
    const int divisor = count - p - 4;
    const double d = divisor != 0 ? 1.0 / divisor : 0.0;
    double v = 0.0;
    for (int i = p; i < count; ++i, v += d)
        knots[i] = v;
    // The knots before index p are filled downwards from -d, so the spacing does not change across
    // index p.
    v = -d;
    for (int i = p - 1; i >= 0; --i, v -= d)
        knots[i] = v;
}

// n is the index of the last pole; the result lies in p..n. A parameter that compares with
// nothing (NaN) ends the search where it stands.
int FindSpan(int p, int n, const double *U, double u) {
    // The search below uses half-open intervals, which would never accept the end of the range.
    // Sending it to span n makes the last point of the curve computable.
    if (u >= U[n + 1])
        return n;
    // Bisection over spans p to n. With knots 0 0 0 0 0.5 1 1 1 1, p = 3 and n = 4, u = 0.2 tries
    // mid 4, lowers high to 4, then finds span 3.
    int low = p;
    int high = n + 1;
    for (;;) {
        const int mid = (low + high) / 2;
        if (U[mid] <= u && u < U[mid + 1])
            return mid;
        if (u < U[mid]) {
            // A parameter below U[p] ends here with span p, so the first polynomial piece is
            // extended to it.
            if (high == mid || mid <= p)
                return mid;
            high = mid;
        } else if (u >= U[mid + 1]) {
            if (low == mid)
                return mid;
            low = mid;
        } else {
            return mid;
        }
    }
}

// Cox-de Boor recurrence done in place: after pass j, N[0..j] holds the values of degree j, and
// N[k] belongs to pole span - p + k. It reads U[span + 1 - p] to U[span + p], which exist for a
// span in p..n. For p = 1, knots 0 0 1 1, span 1 and u = 0.25, it yields N = 0.75, 0.25. The
// buffers rely on p not exceeding kMaxNurbDegree.
void Basis(int span, double u, int p, const double *U, double *N, bool guard) {
    double left[kMaxNurbDegree + 1];
    double right[kMaxNurbDegree + 1];
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // This sum is the distance between two knots and does not depend on u. It is zero when
            // those knots coincide; with guard set the division is then skipped and N[r] is used
            // as it is.
            const double denominator = right[r + 1] + left[j - r];
            const double temp = guard && DNZero(denominator) ? N[r] : N[r] / denominator;
            N[r] = saved + right[r + 1] * temp;
            // The part carried into N[r + 1]. N[r] has already been overwritten, so the left share
            // has to travel in saved.
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

// Only the address of x is passed, so the comparison depends on the coordinates lying next to each
// other in the point type.
bool Same(const GPOINT2 &a, const GPOINT2 &b) {
    return DNSame2(&a.x, &b.x);
}
bool Same(const GPOINT3 &a, const GPOINT3 &b) {
    return DNSame3(&a.x, &b.x);
}

// Overloaded for both point types, as are Divide and PoleLine, so that CGNurb needs one body for
// 2D and 3D.
void AddScaled(GPOINT2 *sum, const GPOINT2 &p, double f) {
    sum->x += f * p.x;
    sum->y += f * p.y;
}
void AddScaled(GPOINT3 *sum, const GPOINT3 &p, double f) {
    sum->x += f * p.x;
    sum->y += f * p.y;
    sum->z += f * p.z;
}
void Divide(GPOINT2 *p, double d) {
    p->x /= d;
    p->y /= d;
}
void Divide(GPOINT3 *p, double d) {
    p->x /= d;
    p->y /= d;
    p->z /= d;
}

// A null w marks a non-rational curve and leaves the weight out of the line.
std::string PoleLine(int i, const GPOINT2 &p, const double *w) {
    return w ? FormatLine("point %i: x=%f, y=%f, w=%f", i, p.x, p.y, *w)
             : FormatLine("point %i: x=%f, y=%f", i, p.x, p.y);
}
std::string PoleLine(int i, const GPOINT3 &p, const double *w) {
    return w ? FormatLine("point %i: x=%f, y=%f, z=%f, w=%f", i, p.x, p.y, p.z, *w)
             : FormatLine("point %i: x=%f, y=%f, z=%f", i, p.x, p.y, p.z);
}

// Maps the dimension to its point, interface, list and info types; a dimension other than 2 or 3
// does not compile.
template <int D> struct CurveTypes;
template <> struct CurveTypes<2> {
    using Point = GPOINT2;
    using Face = IGNurb2;
    using List = INList2;
    using Info = NurbCurveInfo2;
    static constexpr const char *kName = "CGNurb2";
};
template <> struct CurveTypes<3> {
    using Point = GPOINT3;
    using Face = IGNurb3;
    using List = INList3;
    using Info = NurbCurveInfo3;
    static constexpr const char *kName = "CGNurb3";
};

// One curve of dimension D. The poles include those repeated for a closed curve, the knot count
// equals degree + pole count + 1, and the weights are either empty or as many as the poles.
template <int D> class CGNurb : public CurveTypes<D>::Face {
public:
    using Point = typename CurveTypes<D>::Point;
    using List = typename CurveTypes<D>::List;

    // Fills a fresh object; after a false return it is half filled and must be discarded, as Make
    // does. Given knots must number degree + 1 plus the pole count after wrapping, and given
    // weights must number g, since neither length can be checked here.
    bool Build(int degree, bool closed, int g, const Point *poles, const double *knots,
               const double *weights) {
        if (degree < 1 || degree > kMaxNurbDegree || g < 1 || !poles)
            return false;
        m_degree = degree;
        m_closed = closed;
        m_poles.assign(poles, poles + g);
        int s = 0;
        if (closed) {
            // A closed curve whose last pole repeats the first already holds one wrapped pole. For
            // degree 3, A B C D A gets B C appended and A B C D gets A B C, so both end as A B C D
            // A B C.
            s = Same(poles[0], poles[g - 1]) ? 1 : 0;
            // The wrap takes p - s poles from index s; fewer given poles cannot wrap.
            if (degree - s > g - s)
                return false;
            for (int i = 0; i < degree - s; ++i)
                m_poles.push_back(poles[s + i]);
        }
        const int nPts = int(m_poles.size());
        // A span needs degree + 1 poles; with fewer, FindSpan would have no valid range.
        if (nPts < degree + 1)
            return false;
        const int count = degree + nPts + 1;
        m_knots.resize(std::size_t(count));
        if (knots)
            std::copy(knots, knots + count, m_knots.begin());
        else if (closed)
            PeriodicKnots(degree, count, m_knots.data());
        else
            ClampedKnots(degree, count, m_knots.data());
        if (weights) {
            m_weights.assign(weights, weights + g);
            // Weights wrap exactly like the poles, because Evaluate uses one index for both.
            if (closed)
                for (int i = 0; i < degree - s; ++i)
                    m_weights.push_back(weights[s + i]);
        }
        return true;
    }

    // The members are vectors and plain values, so the copy constructor gives an independent
    // curve.
    typename CurveTypes<D>::Face *Clone() const override { return new CGNurb(*this); }

    // Samples segments + 1 points at equal parameter steps starting from 0; 4 segments give 0,
    // 0.25, 0.5, 0.75 and 1. Zero or negative segments give the single point at 0.
    List *Stroke(double, double, int segments) override {
        if (segments < 0)
            segments = 0;
        List *list = List::Make(unsigned(segments) + 1);
        if (!list)
            return nullptr;
        double u = 0.0;
        const double step = segments > 0 ? 1.0 / segments : 0.0;
        for (int i = 0; i <= segments; ++i, u += step)
            Evaluate(u, list->GetPoint(unsigned(i)));
        return list;
    }

    // Writes to m_basis, which is why it is not const: one curve must not be evaluated from two
    // threads at once.
    void Evaluate(double u, Point *out) override {
        const int p = m_degree;
        // Index of the last pole, taken from the knot count: 11 knots of degree 3 give 6, the last
        // of 7 poles.
        const int n = int(m_knots.size()) - p - 2;
        const int span = FindSpan(p, n, m_knots.data(), u);
        Basis(span, u, p, m_knots.data(), m_basis, false);
        Point sum{};
        double weight = 0.0;
        for (int j = 0; j <= p; ++j) {
            const int k = span - p + j;
            if (m_weights.empty()) {
                AddScaled(&sum, m_poles[std::size_t(k)], m_basis[j]);
            } else {
                // For a rational curve, poles are summed with basis times weight and the factors
                // are totalled, so the division below projects the sum back to ordinary
                // coordinates.
                const double f = m_basis[j] * m_weights[std::size_t(k)];
                AddScaled(&sum, m_poles[std::size_t(k)], f);
                weight += f;
            }
        }
        if (!m_weights.empty())
            Divide(&sum, weight);
        *out = sum;
    }

    // The pointers lead into the curve's own vectors and end with it. The point count includes the
    // wrapped poles.
    typename CurveTypes<D>::Info GetInfo() const override {
        return {m_degree,
                m_closed,
                int(m_poles.size()),
                int(m_knots.size()),
                !m_weights.empty(),
                m_poles.data(),
                m_weights.empty() ? nullptr : m_weights.data(),
                m_knots.data()};
    }

    void Dump(const DumpCallback &callback) const override {
        const bool rational = !m_weights.empty();
        callback(FormatLine("\n%s object: Rational = %i\n", CurveTypes<D>::kName, int(rational)).c_str());
        callback(FormatLine(" degree: %i\n closed: %i\n nPts: %i\n nKnots: %i\n", m_degree, int(m_closed),
                            int(m_poles.size()), int(m_knots.size()))
                     .c_str());
        if (rational && m_weights.size() != m_poles.size())
            callback(FormatLine("  ** # ctrlpts (%i) != # weights (%i)", int(m_poles.size()),
                                int(m_weights.size()))
                         .c_str());
        for (std::size_t i = 0; i < m_poles.size(); ++i) {
            // Poles without a weight are not listed, since the line would read past the end of
            // m_weights.
            if (rational && i >= m_weights.size())
                break;
            callback(PoleLine(int(i), m_poles[i], rational ? &m_weights[i] : nullptr).c_str());
        }
        // A null line closes a section, here the poles and below the knots.
        callback(nullptr);
        for (std::size_t i = 0; i < m_knots.size(); ++i)
            callback(FormatLine("  knot %i: %g", int(i), m_knots[i]).c_str());
        callback(nullptr);
    }

private:
    int m_degree = 1;
    bool m_closed = false;
    std::vector<Point> m_poles;
    std::vector<double> m_knots;
    // Empty means non-rational; no separate flag is kept.
    std::vector<double> m_weights;
    // Scratch for Evaluate, with room for the degree + 1 values of the highest degree.
    double m_basis[kMaxNurbDegree + 1] = {};
};

// A surface over a grid of NurbSurfPole records stored row by row, with U running fastest. It owns
// its three arrays, and once Make has returned it none of them is null.
class CGNurbSurf : public IGNurbSurf {
public:
    // Also runs when Make rejects its input, where some arrays may still be null.
    ~CGNurbSurf() override {
        delete m_poles;
        delete m_knotsU;
        delete m_knotsV;
    }
    CGNurbSurf() = default;
    // A member-wise copy would share the arrays and delete them twice; Clone is the way to copy.
    CGNurbSurf(const CGNurbSurf &) = delete;
    CGNurbSurf &operator=(const CGNurbSurf &) = delete;

    IGNurbSurf *Clone() const override {
        auto *copy = new CGNurbSurf;
        copy->m_degreeU = m_degreeU;
        copy->m_closedU = m_closedU;
        copy->m_countU = m_countU;
        copy->m_degreeV = m_degreeV;
        copy->m_closedV = m_closedV;
        copy->m_countV = m_countV;
        copy->m_rational = m_rational;
        copy->m_poles = m_poles->Clone();
        copy->m_knotsU = m_knotsU->Clone();
        copy->m_knotsV = m_knotsV->Clone();
        return copy;
    }

    // Unlike the curve, it keeps both basis buffers on the stack and can therefore be const.
    void Evaluate(double u, double v, GPOINT3 *out) const override {
        double NU[kMaxNurbDegree + 1], NV[kMaxNurbDegree + 1];
        const double *KU = m_knotsU->GetAt(0);
        const double *KV = m_knotsV->GetAt(0);
        const int iu = FindSpan(m_degreeU, m_countU - 1, KU, u);
        const int iv = FindSpan(m_degreeV, m_countV - 1, KV, v);
        Basis(iu, u, m_degreeU, KU, NU, true);
        Basis(iv, v, m_degreeV, KV, NV, true);
        const auto *P = static_cast<const NurbSurfPole *>(m_poles->GetData());
        GPOINT3 sum{0, 0, 0};
        double weight = 0.0;
        for (int l = 0; l <= m_degreeV; ++l) {
            for (int k = 0; k <= m_degreeU; ++k) {
                // Row times m_countU plus column: with 4 poles in U, row 2 and column 1 is record
                // 9.
                const NurbSurfPole &q = P[(iv - m_degreeV + l) * m_countU + (iu - m_degreeU + k)];
                // The stored w is ignored unless the surface is rational.
                const double f = NV[l] * NU[k] * (m_rational ? q.w : 1.0);
                sum.x += f * q.x;
                sum.y += f * q.y;
                sum.z += f * q.z;
                weight += f;
            }
        }
        if (m_rational)
            Divide(&sum, weight);
        *out = sum;
    }

    // Knot counts are those of the arrays, which may be longer than the degree + count + 1 entries
    // evaluation needs.
    NurbSurfaceInfo GetInfo() const override {
        return {m_degreeU,          m_closedU,
                m_countU,           int(m_knotsU->GetCount()),
                m_degreeV,          m_closedV,
                m_countV,           int(m_knotsV->GetCount()),
                m_rational,         static_cast<const NurbSurfPole *>(m_poles->GetData()),
                m_knotsU->GetAt(0), m_knotsV->GetAt(0)};
    }
    // The three getters lend arrays the surface still owns; callers must not delete them.
    IArray *GetPoles() const override { return m_poles; }
    IDblArray *GetKnotsU() const override { return m_knotsU; }
    IDblArray *GetKnotsV() const override { return m_knotsV; }

    void Dump(const DumpCallback &callback) const override {
        callback(FormatLine("\nCGNurbSurf object: Rational = %i\n", int(m_rational)).c_str());
        callback(FormatLine(" degree U: %i\n closed U: %i\n nPts U: %i\n nKnots U: %i\n", m_degreeU,
                            int(m_closedU), m_countU, int(m_knotsU->GetCount()))
                     .c_str());
        callback(FormatLine(" degree V: %i\n closed V: %i\n nPts V: %i\n nKnots V: %i\n", m_degreeV,
                            int(m_closedV), m_countV, int(m_knotsV->GetCount()))
                     .c_str());
        const auto *P = static_cast<const NurbSurfPole *>(m_poles->GetData());
        for (unsigned i = 0; i < m_poles->GetCount(); ++i)
            callback((m_rational ? FormatLine("point %i: x=%g, y=%g, z=%g, w=%g", int(i), P[i].x, P[i].y,
                                              P[i].z, P[i].w)
                                 : FormatLine("point %i: x=%g, y=%g, z=%g", int(i), P[i].x, P[i].y, P[i].z))
                         .c_str());
        callback(nullptr);
        for (unsigned i = 0; i < m_knotsU->GetCount(); ++i)
            callback(FormatLine("  U knot %i: %g", int(i), m_knotsU->Get(i)).c_str());
        callback(nullptr);
        for (unsigned i = 0; i < m_knotsV->GetCount(); ++i)
            callback(FormatLine("  V knot %i: %g", int(i), m_knotsV->Get(i)).c_str());
        callback(nullptr);
    }

    int m_degreeU = 1, m_countU = 0, m_degreeV = 1, m_countV = 0;
    bool m_closedU = false, m_closedV = false, m_rational = false;
    IArray *m_poles = nullptr;
    IDblArray *m_knotsU = nullptr;
    IDblArray *m_knotsV = nullptr;
};

// Count is the number of poles, so the vector has count + degree + 1 knots. The generators write
// straight through the pointer, hence the array is grown first.
IDblArray *GeneratedKnots(int degree, bool closed, int count) {
    IDblArray *knots = IDblArray::Make();
    const int n = count + degree + 1;
    knots->Grow(unsigned(n));
    if (closed)
        PeriodicKnots(degree, n, knots->GetAt(0));
    else
        ClampedKnots(degree, n, knots->GetAt(0));
    return knots;
}

} // namespace

IGNurb2 *IGNurb2::Make(int degree, bool closed, int poleCount, const GPOINT2 *poles, const double *knots,
                       const double *weights) {
    auto curve = std::make_unique<CGNurb<2>>();
    // The unique_ptr frees a half-built curve when Build refuses the input.
    return curve->Build(degree, closed, poleCount, poles, knots, weights) ? curve.release() : nullptr;
}

IGNurb3 *IGNurb3::Make(int degree, bool closed, int poleCount, const GPOINT3 *poles, const double *knots,
                       const double *weights) {
    auto curve = std::make_unique<CGNurb<3>>();
    return curve->Build(degree, closed, poleCount, poles, knots, weights) ? curve.release() : nullptr;
}

// Closed directions affect the generated knots only; poles are not wrapped here as CGNurb::Build
// does, so the grid must already contain any repeated ones.
IGNurbSurf *IGNurbSurf::Make(int degreeU, bool closedU, int poleCountU, IDblArray *knotsU, int degreeV,
                             bool closedV, int poleCountV, IDblArray *knotsV, IArray *poles, bool rational) {
    auto surface = std::make_unique<CGNurbSurf>();
    // The arrays are handed over before the first check, so each failing return frees them through
    // the destructor.
    surface->m_poles = poles;
    surface->m_knotsU = knotsU;
    surface->m_knotsV = knotsV;
    // Poles is tested for null before it is used. Limiting both counts to 0xFFFF keeps their
    // product within 32 bits, so a wrapped product cannot match GetCount by accident.
    const bool valid = degreeU >= 1 && degreeU <= kMaxNurbDegree && degreeV >= 1 &&
                       degreeV <= kMaxNurbDegree && poleCountU > degreeU && poleCountV > degreeV &&
                       poleCountU <= 0xFFFF && poleCountV <= 0xFFFF && poles &&
                       poles->GetItemSize() == sizeof(NurbSurfPole) &&
                       poles->GetCount() == unsigned(poleCountU) * unsigned(poleCountV);
    if (!valid)
        return nullptr;
    surface->m_degreeU = degreeU;
    surface->m_closedU = closedU;
    surface->m_countU = poleCountU;
    surface->m_degreeV = degreeV;
    surface->m_closedV = closedV;
    surface->m_countV = poleCountV;
    surface->m_rational = rational;
    // Generation waits until the degrees and counts have passed the check, as they set the array
    // size.
    if (!surface->m_knotsU)
        surface->m_knotsU = GeneratedKnots(degreeU, closedU, poleCountU);
    if (!surface->m_knotsV)
        surface->m_knotsV = GeneratedKnots(degreeV, closedV, poleCountV);
    // FindSpan and Basis index the knots without bounds checks, so a short array has to be refused
    // here.
    if (surface->m_knotsU->GetCount() < unsigned(degreeU + poleCountU + 1) ||
        surface->m_knotsV->GetCount() < unsigned(degreeV + poleCountV + 1))
        return nullptr;
    return surface.release();
}

} // namespace dgn
