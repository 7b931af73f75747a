// Growable point lists; also the strokers that turn ellipses and arcs into polygons.
#pragma once

#include "dgn/geom_records.h"

namespace dgn {

class INList2 {
public:
    static INList2 *Make();
    static INList2 *Make(unsigned n);
    static INList2 *Make(unsigned n, const GPOINT2 *points);
    static INList2 *Make(const GELIP2 *ellipse, unsigned n);
    static INList2 *Make(const GELA2 *arc, unsigned n); // n is ignored: the sweep sets the count
    virtual ~INList2() = default;
    virtual INList2 *Clone() = 0;
    virtual unsigned GetCount() = 0;
    virtual void SetCount(unsigned n) = 0;
    virtual GPOINT2 *SetPoint(unsigned i, double x, double y) = 0;
    virtual GPOINT2 *Insert(unsigned i, unsigned n) = 0;
    virtual unsigned Delete(unsigned i, unsigned n) = 0;
    virtual GPOINT2 *GetPoint(unsigned i) = 0;
    virtual unsigned Transform(const TMAT *m) = 0;
};

class INList3 {
public:
    static INList3 *Make();
    static INList3 *Make(unsigned n);
    static INList3 *Make(unsigned n, const GPOINT3 *points);
    static INList3 *Make(const GELIP3 *ellipse, unsigned n);
    static INList3 *Make(const GELA3 *arc, unsigned n);
    virtual ~INList3() = default;
    virtual INList3 *Clone() = 0;
    virtual unsigned GetCount() = 0;
    virtual void SetCount(unsigned n) = 0;
    virtual GPOINT3 *SetPoint(unsigned i, double x, double y, double z) = 0;
    virtual GPOINT3 *Insert(unsigned i, unsigned n) = 0;
    virtual unsigned Delete(unsigned i, unsigned n) = 0;
    virtual GPOINT3 *GetPoint(unsigned i) = 0;
    virtual unsigned Transform(const TMAT *m) = 0;
};

// The points of an ellipse stroked in `n` segments (as INList2::Make) or of an arc, written over
// `list`, whose count becomes theirs: a device that strokes many reuses one list instead of making
// one for each. False when the points cannot be had.
bool StrokeInto(const GELIP2 *ellipse, unsigned n, INList2 *list);
bool StrokeInto(const GELA2 *arc, INList2 *list);
bool StrokeInto(const GELIP3 *ellipse, unsigned n, INList3 *list);
bool StrokeInto(const GELA3 *arc, INList3 *list);

} // namespace dgn
