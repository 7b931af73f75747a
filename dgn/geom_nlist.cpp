/*
 * Keeps 2D and 3D points in growable blocks and turns ellipses and arcs into runs of points in
 * them. One list body, CNList, serves both dimensions, and its memory comes from PointBlock, whose
 * Resize refuses too many points. The strokers set the count of the list first, check that it
 * took, and only then write through a pointer to the first point. The curve itself is a circle
 * walked by StrokeCircle, squashed by AxisRatio, then turned and moved to its centre. Lack of
 * memory is reported as null or false.
 */
#include "dgn/geom_nlist.h"

#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace dgn {

namespace {

// Counts beyond this come only from damaged geometry; they are refused instead of allocated.
constexpr unsigned MaxPoints = 1u << 24;
constexpr unsigned MaxStrokeSegments = 65536;

template <typename P> class PointBlock {
public:
    ~PointBlock() { std::free(points_); }
    // On failure the old block, capacity and count all stay as they were, because the member is
    // replaced only after realloc has succeeded. Points gained by growing hold no set values until
    // someone writes them.
    bool Resize(unsigned n) {
        if (n > MaxPoints)
            return false;
        // Asks for at least one point, since a realloc to size 0 may free the block and return
        // null, which would look like a failure here.
        void *p = std::realloc(points_, sizeof(P) * (n ? n : 1));
        if (!p)
            return false;
        points_ = static_cast<P *>(p);
        capacity_ = n;
        return true;
    }
    P *points_ = nullptr;
    unsigned capacity_ = 0;
    unsigned count_ = 0;
};

// Shared body of both lists; Base is the interface, P its point type.
template <typename Base, typename P, typename Derived> class CNList : public Base {
public:
    bool Init(unsigned capacity, unsigned count) {
        if (!block_.Resize(capacity))
            return false;
        block_.count_ = count;
        return true;
    }
    P *Points() { return block_.points_; }

    // The copy gets a block just as large as the count, so spare capacity of the source is not
    // carried over.
    Base *Clone() override {
        auto *c = new (std::nothrow) Derived;
        if (!c)
            return nullptr;
        if (!c->Init(block_.count_, block_.count_)) {
            delete c;
            return nullptr;
        }
        if (block_.count_)
            std::memcpy(c->block_.points_, block_.points_, sizeof(P) * block_.count_);
        return c;
    }
    unsigned GetCount() override { return block_.count_; }
    // Grows the block when it must; a smaller count keeps the block for the next use.
    void SetCount(unsigned n) override {
        if (n <= block_.capacity_ || block_.Resize(n))
            block_.count_ = n;
    }
    // Opens a gap of n points before index i and returns its first point for the caller to fill.
    // An index past the end appends: with 5 points, Insert(9, 2) gives points 5 and 6. Growing may
    // move the block, so pointers taken from the list earlier must not be used afterwards.
    P *Insert(unsigned i, unsigned n) override {
        const unsigned c = block_.count_;
        if (i > c)
            i = c;
        if (n == 0)
            return i < c ? &block_.points_[i] : nullptr;
        // Written as a subtraction because c + n could wrap around for a huge n; c itself cannot
        // exceed MaxPoints.
        if (n > MaxPoints - c)
            return nullptr;
        SetCount(c + n);
        // SetCount returns nothing, so an unchanged count is the sign that the block could not
        // grow.
        if (block_.count_ != c + n)
            return nullptr;
        std::memmove(&block_.points_[i + n], &block_.points_[i], sizeof(P) * (c - i));
        return &block_.points_[i];
    }
    unsigned Delete(unsigned i, unsigned n) override {
        const unsigned c = block_.count_;
        if (i >= c)
            return 0;
        // Compares with the points left after i, as i + n could wrap around. A longer run than
        // that cuts the list off at i.
        if (n > c - i) {
            block_.count_ = i;
            return c;
        }
        std::memmove(&block_.points_[i], &block_.points_[i + n], sizeof(P) * (c - i - n));
        block_.count_ = c - n;
        return block_.count_;
    }
    P *GetPoint(unsigned i) override { return i < block_.count_ ? &block_.points_[i] : nullptr; }
    unsigned Transform(const TMAT *m) override {
        for (unsigned i = 0; i < block_.count_; ++i)
            TransformOne(m, &block_.points_[i]);
        return block_.count_;
    }

protected:
    static void TransformOne(const TMAT *m, GPOINT2 *p) { TFormP2(m, p); }
    static void TransformOne(const TMAT *m, GPOINT3 *p) { TFormP3(m, p); }
    PointBlock<P> block_;
};

class CNList2 final : public CNList<INList2, GPOINT2, CNList2> {
public:
    GPOINT2 *SetPoint(unsigned i, double x, double y) override {
        if (i >= block_.count_)
            return nullptr;
        block_.points_[i] = {x, y};
        return &block_.points_[i];
    }
};

class CNList3 final : public CNList<INList3, GPOINT3, CNList3> {
public:
    GPOINT3 *SetPoint(unsigned i, double x, double y, double z) override {
        if (i >= block_.count_)
            return nullptr;
        block_.points_[i] = {x, y, z};
        return &block_.points_[i];
    }
};

template <typename L> L *MakeList(unsigned capacity, unsigned count) {
    auto *l = new (std::nothrow) L;
    if (!l)
        return nullptr;
    if (!l->Init(capacity, count)) {
        delete l;
        return nullptr;
    }
    return l;
}

// Points of a circle of radius a from angle start in n steps of step, by repeated rotation.
template <typename Emit> void StrokeCircle(double a, double start, double step, unsigned n, Emit emit) {
    // Sine and cosine are taken once for the step, and each point is the one before it turned by
    // that angle. Both ends are emitted, so n steps give n + 1 points: radius 1, start 0 and four
    // quarter-turn steps give (1,0), (0,1), (-1,0), (0,-1) and (1,0) again, up to rounding.
    const double cs = std::cos(step), sn = std::sin(step);
    double ux = a * std::cos(start), uy = a * std::sin(start);
    for (unsigned i = 0; i <= n; ++i) {
        emit(i, ux, uy);
        // Held aside because the next line still needs the old ux.
        const double nx = cs * ux - sn * uy;
        uy = cs * uy + sn * ux;
        ux = nx;
    }
}

// Maps 0 to the default of 64, 5 to 16, 100 to itself and 70000 to 65536.
unsigned EllipseSegments(unsigned n) {
    if (n == 0)
        return 64;
    if (n < 16)
        return 16;
    return n > MaxStrokeSegments ? MaxStrokeSegments : n;
}

// A sweep of more than a turn draws the turn again over itself: it is stroked as one turn, so a
// damaged or hostile sweep costs no more than a whole ellipse.
double StrokedSweep(double sweep) {
    return std::isnan(sweep) ? sweep : std::clamp(sweep, -FullTurn, FullTurn);
}

// Scales the count with the size of the sweep, in radians and without its sign: a half turn gives
// 32 segments, while an eighth of a turn gives 8 and is raised to 16.
unsigned ArcSegments(double sweep) {
    const double n = std::fabs(sweep) * 64 * 0.15915494309644432;
    if (!(n >= 16.0))
        return 16; // also a NaN sweep
    if (n > MaxStrokeSegments)
        return MaxStrokeSegments;
    return static_cast<unsigned>(n);
}

// The factor that squashes the circle of radius a into the ellipse: a = 4 and b = 2 give 0.5. When
// either radius counts as zero the ratio is 1, which avoids the division and strokes a circle of
// radius a.
double AxisRatio(double a, double b) {
    return DNZero(a) || DNZero(b) ? 1.0 : b / a;
}

} // namespace

INList2 *INList2::Make() {
    return MakeList<CNList2>(16, 0);
}
INList2 *INList2::Make(unsigned n) {
    return MakeList<CNList2>(n, n);
}
INList2 *INList2::Make(unsigned n, const GPOINT2 *points) {
    auto *l = MakeList<CNList2>(n, n);
    if (l && n)
        std::memcpy(l->Points(), points, sizeof(GPOINT2) * n);
    return l;
}

// The list is made with room for the closing point and count 0, so the SetCount in StrokeInto
// finds the capacity it needs and does not reallocate.
INList2 *INList2::Make(const GELIP2 *e, unsigned n) {
    auto *l = MakeList<CNList2>(EllipseSegments(n) + 1, 0);
    if (l && !StrokeInto(e, n, l)) {
        delete l;
        return nullptr;
    }
    return l;
}

INList2 *INList2::Make(const GELA2 *arc, unsigned) {
    auto *l = MakeList<CNList2>(ArcSegments(StrokedSweep(arc->sweep)) + 1, 0);
    if (l && !StrokeInto(arc, l)) {
        delete l;
        return nullptr;
    }
    return l;
}

bool StrokeInto(const GELIP2 *e, unsigned n, INList2 *list) {
    n = EllipseSegments(n);
    list->SetCount(n + 1);
    if (list->GetCount() != n + 1)
        return false;
    const double k = AxisRatio(e->a, e->b), cr = std::cos(e->rot), sr = std::sin(e->rot);
    // Taken only after SetCount, which may have moved the block.
    GPOINT2 *pts = list->GetPoint(0);
    StrokeCircle(e->a, 0.0, FullTurn / n, n, [&](unsigned i, double ux, double uy) {
        pts[i] = {e->center.x + cr * ux - sr * k * uy, e->center.y + sr * ux + cr * k * uy};
    });
    return true;
}

bool StrokeInto(const GELA2 *arc, INList2 *list) {
    const double sweep = StrokedSweep(arc->sweep);
    const unsigned n = ArcSegments(sweep);
    list->SetCount(n + 1);
    if (list->GetCount() != n + 1)
        return false;
    const double k = AxisRatio(arc->a, arc->b), cr = std::cos(arc->rot), sr = std::sin(arc->rot);
    GPOINT2 *pts = list->GetPoint(0);
    // The start angle is applied on the circle, before the squash. With a = 4, b = 2 and a start
    // of 45 degrees the first point is about (2.83, 1.41), which lies at some 27 degrees. A
    // negative sweep gives a negative step and runs the other way.
    StrokeCircle(arc->a, arc->start, sweep / n, n, [&](unsigned i, double ux, double uy) {
        pts[i] = {arc->center.x + cr * ux - sr * k * uy, arc->center.y + sr * ux + cr * k * uy};
    });
    return true;
}

INList3 *INList3::Make() {
    return MakeList<CNList3>(16, 0);
}
INList3 *INList3::Make(unsigned n) {
    return MakeList<CNList3>(n, n);
}
INList3 *INList3::Make(unsigned n, const GPOINT3 *points) {
    auto *l = MakeList<CNList3>(n, n);
    if (l && n)
        std::memcpy(l->Points(), points, sizeof(GPOINT3) * n);
    return l;
}

INList3 *INList3::Make(const GELIP3 *e, unsigned n) {
    auto *l = MakeList<CNList3>(EllipseSegments(n) + 1, 0);
    if (l && !StrokeInto(e, n, l)) {
        delete l;
        return nullptr;
    }
    return l;
}

INList3 *INList3::Make(const GELA3 *arc, unsigned) {
    auto *l = MakeList<CNList3>(ArcSegments(StrokedSweep(arc->sweep)) + 1, 0);
    if (l && !StrokeInto(arc, l)) {
        delete l;
        return nullptr;
    }
    return l;
}

bool StrokeInto(const GELIP3 *e, unsigned n, INList3 *list) {
    n = EllipseSegments(n);
    list->SetCount(n + 1);
    if (list->GetCount() != n + 1)
        return false;
    const double k = AxisRatio(e->a, e->b);
    GPOINT3 *pts = list->GetPoint(0);
    StrokeCircle(e->a, 0.0, FullTurn / n, n, [&](unsigned i, double ux, double uy) {
        // The curve is laid out flat around the origin, so the rotation must come before the
        // centre is added.
        GPOINT3 p{ux, k * uy, 0.0};
        QRot(&e->rot, &p);
        pts[i] = {p.x + e->center.x, p.y + e->center.y, p.z + e->center.z};
    });
    return true;
}

bool StrokeInto(const GELA3 *arc, INList3 *list) {
    const double sweep = StrokedSweep(arc->sweep);
    const unsigned n = ArcSegments(sweep);
    list->SetCount(n + 1);
    if (list->GetCount() != n + 1)
        return false;
    const double k = AxisRatio(arc->a, arc->b);
    GPOINT3 *pts = list->GetPoint(0);
    StrokeCircle(arc->a, arc->start, sweep / n, n, [&](unsigned i, double ux, double uy) {
        GPOINT3 p{ux, k * uy, 0.0};
        QRot(&arc->rot, &p);
        pts[i] = {p.x + arc->center.x, p.y + arc->center.y, p.z + arc->center.z};
    });
    return true;
}

} // namespace dgn
