// Ellipses and elliptical arcs.
#include "dgn/internal/elem_impl.h"

#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"

#include <cmath>
#include <cstring>

namespace dgn {

using namespace elem;

namespace {
// Angle from the primary to the secondary axis, in radians.
constexpr double QuarterTurn = 1.570796327;

// Polar step from c; the 2D transforms use it to turn axes and angles into points that a matrix
// can move.
GPOINT2 Along(const GPOINT2 &c, double angle, double distance) {
    GPOINT2 p{};
    PConv2(c.x, c.y, angle, distance, &p);
    return p;
}

// Ends of the two axes of a 3D ellipse in world coordinates.
void AxisEnds(const QROT &q, const GPOINT3 &c, double a, double b, GPOINT3 *pa, GPOINT3 *pb) {
    // The centre is turned back into the ellipse's own axes, where the axis ends are plain offsets
    // along x and y, and the ends are then turned forward again. The rotation must be the one that
    // belongs to this centre, before any transform.
    GPOINT3 local = c;
    QRotI(&q, &local);
    *pa = {local.x + a, local.y, local.z};
    *pb = {local.x, local.y + b, local.z};
    QRot(&q, pa);
    QRot(&q, pb);
}

// Moves centre and axis ends as points and measures the new lengths between them: a scale of 2
// turns an axis of 3 into 6. The ends have to be found before the centre is moved, and the
// rotation is updated last because AxisEnds needs the old one.
void TFormAxes3(const TMAT *m, double *a, double *b, QROT *q, GPOINT3 *c) {
    GPOINT3 pa, pb;
    AxisEnds(*q, *c, *a, *b, &pa, &pb);
    TFormP3(m, c);
    TFormP3(m, &pa);
    TFormP3(m, &pb);
    *a = Dist2Pts3(c, &pa);
    *b = Dist2Pts3(c, &pb);
    QTForm(m, q);
}
} // namespace

// The ellipse is carried through the matrix as three points: centre and both axis ends. With
// centre (1, 0), a = 2 and no rotation, a scale of 2 moves the centre to (2, 0) and the end (3, 0)
// to (6, 0), so a becomes 4. The new rotation comes from the primary axis alone.
void TFormGElip2(const TMAT *m, GELIP2 *e) {
    GPOINT2 c = e->center;
    GPOINT2 p1 = Along(c, e->rot, e->a);
    GPOINT2 p2 = Along(c, e->rot + QuarterTurn, e->b);
    TFormP2(m, &c);
    TFormP2(m, &p1);
    TFormP2(m, &p2);
    e->rot = Ang2Pts(&c, &p1);
    e->a = Dist2Pts(&c, &p1);
    e->b = Dist2Pts(&c, &p2);
    e->center = c;
}

void TFormGElA2(const TMAT *m, GELA2 *e) {
    // All five points are taken from the old record before any field is overwritten. The two for
    // the arc's ends serve only to give directions, so they lie at distance a whatever the true
    // radius there.
    GPOINT2 c = e->center;
    GPOINT2 p1 = Along(c, e->rot, e->a);
    GPOINT2 p2 = Along(c, e->rot + QuarterTurn, e->b);
    GPOINT2 ps = Along(c, e->rot + e->start, e->a);
    GPOINT2 pe = Along(c, e->rot + e->start + e->sweep, e->a);
    for (GPOINT2 *p : {&c, &p1, &p2, &ps, &pe})
        TFormP2(m, p);
    e->rot = Ang2Pts(&c, &p1);
    e->a = Dist2Pts(&c, &p1);
    e->b = Dist2Pts(&c, &p2);
    e->center = c;
    const double sweep = e->sweep;
    // The start is measured from the primary axis, so the new rotation has to be in place first.
    e->start = Ang2Pts(&c, &ps) - e->rot;
    // The arc keeps its turning sense unless the matrix mirrors it; a full turn stays whole.
    const bool mirrored = m->m[0][0] * m->m[1][1] - m->m[0][1] * m->m[1][0] < 0;
    // Both ends of a full turn point the same way, and the difference of their angles would
    // collapse to nothing; the old sweep is kept, with its sign turned by a mirror.
    if (std::fabs(sweep) >= FullTurn) {
        e->sweep = mirrored ? -sweep : sweep;
        return;
    }
    // The angles give the size of the sweep but not its sense. An unmirrored sweep of -90 degrees
    // that ANorm returns as 270 is brought back to -90 by taking off a full turn; when mirrored it
    // stays positive.
    e->sweep = ANorm(Ang2Pts(&c, &pe) - e->rot - e->start);
    if ((sweep < 0) != mirrored && e->sweep > 0)
        e->sweep -= FullTurn;
}

void TFormGElip3(const TMAT *m, GELIP3 *e) {
    TFormAxes3(m, &e->a, &e->b, &e->rot, &e->center);
}
// Changes axes, rotation and centre only; start and sweep keep their stored values.
void TFormGElA3(const TMAT *m, GELA3 *e) {
    TFormAxes3(m, &e->a, &e->b, &e->rot, &e->center);
}

// The base is built without a face, and the one installed here must match D and IsArc: the facades
// cast their m_impl to exactly this class without a check.
template <int D, bool IsArc> CConicArc<D, IsArc>::CConicArc() : CGraphicElement(NoFaceTag{}) {
    if constexpr (IsArc)
        InstallFace(D == 2 ? static_cast<IEntity *>(new IElA2(this)) : new IElA3(this));
    else
        InstallFace(D == 2 ? static_cast<IEntity *>(new IElip2(this)) : new IElip3(this));
    m_type = IsArc ? 16 : 15;
    m_properties = D == 2 ? 0x1000 : 0x1800;
    // Starts a 3D element unrotated, since the rotation is used as a quaternion even if no record
    // is read.
    if constexpr (D == 3)
        m_geom.rot = {1, 0, 0, 0};
}

// The fields are read strictly in record order, with the angles of an arc ahead of its axes.
// Running past the end is noted in the cursor and tested once at the end, so after a false result
// the geometry may be partly filled.
template <int D, bool IsArc> bool CConicArc<D, IsArc>::ReadV7(RawCursor *cursor) {
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    if constexpr (IsArc) {
        m_geom.start = ReadDgnAngle(cursor);
        m_geom.sweep = ReadDgnAngle(cursor);
    }
    m_geom.a = ReadDgnDouble(cursor);
    m_geom.b = ReadDgnDouble(cursor);
    if constexpr (D == 2) {
        m_geom.rot = ReadDgnAngle(cursor);
        m_geom.center.x = ReadDgnDouble(cursor);
        m_geom.center.y = ReadDgnDouble(cursor);
    } else {
        ReadV7Quat(cursor, &m_geom.rot);
        m_geom.center.x = ReadDgnDouble(cursor);
        m_geom.center.y = ReadDgnDouble(cursor);
        m_geom.center.z = ReadDgnDouble(cursor);
    }
    // Only the closed ellipse carries a fill; an arc has none to load.
    if (!IsArc)
        LoadFillInfo();
    return !cursor->overrun;
}

// Reads the same field order that WriteV8 writes, so the two must be changed together. Angles are
// taken as stored, in radians, as the conversion to degrees in Dump shows.
template <int D, bool IsArc> bool CConicArc<D, IsArc>::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    if constexpr (IsArc) {
        m_geom.start = ReadLEDouble(cursor);
        m_geom.sweep = ReadLEDouble(cursor);
    }
    m_geom.a = ReadLEDouble(cursor);
    m_geom.b = ReadLEDouble(cursor);
    if constexpr (D == 2)
        m_geom.rot = ReadLEDouble(cursor);
    else
        ReadV8Quat(cursor, &m_geom.rot);
    ReadV8Point(cursor, &m_geom.center);
    if (!IsArc)
        LoadFillInfo();
    return !cursor->overrun;
}

template <int D, bool IsArc> void CConicArc<D, IsArc>::Update() {
    if (m_fill)
        m_fill->Store();
    // The sizes count 16-bit units: start and sweep add two doubles, 16 bytes, hence 80 instead of
    // 72. A new field in WriteV8 has to be added here as well.
    SetSizes(this, IsArc ? (D == 2 ? 80 : 96) : (D == 2 ? 72 : 88));
    CGraphicElement::Update();
}

// Update runs first, so that the header goes out with current sizes and fill data. The start
// position is taken before the header because WriteTail needs the beginning of the record. Once
// one write fails, the rest are skipped.
template <int D, bool IsArc> bool CConicArc<D, IsArc>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor);
    if constexpr (IsArc)
        ok = ok && cursor->PutDouble(m_geom.start) && cursor->PutDouble(m_geom.sweep);
    ok = ok && cursor->PutDouble(m_geom.a) && cursor->PutDouble(m_geom.b);
    if constexpr (D == 2)
        ok = ok && cursor->PutDouble(m_geom.rot);
    else
        ok = ok && WriteQuat(cursor, m_geom.rot);
    return ok && WritePoint(cursor, m_geom.center) && WriteTail(this, cursor, start);
}

// Sends one line per call and a final null to mark the end; angles are shown in degrees.
template <int D, bool IsArc> void CConicArc<D, IsArc>::Dump(const DumpCallback &callback) {
    static const char *const titles[2][2] = {{"2d Ellipse", "2d Elliptical Arc"},
                                             {"3d Ellipse", "3d Elliptical Arc"}};
    callback(titles[D - 2][IsArc ? 1 : 0]);
    DumpGraphicLines(callback);
    callback(FormatP(this, m_geom.center, "center: ").c_str());
    callback(FormatDistance(m_geom.a, "primary axis: ").c_str());
    callback(FormatDistance(m_geom.b, "secondary axis: ").c_str());
    if constexpr (IsArc)
        callback(
            FormatLine("starting angle: %g, arc width: %g", DEG(m_geom.start), DEG(m_geom.sweep)).c_str());
    if constexpr (D == 2)
        callback(FormatLine("rotation angle: %g", DEG(m_geom.rot)).c_str());
    else
        callback(
            FormatLine("rotation: %g, %g, %g, %g", m_geom.rot.w, m_geom.rot.x, m_geom.rot.y, m_geom.rot.z)
                .c_str());
    callback(nullptr);
}

template <int D, bool IsArc> CElement *CConicArc<D, IsArc>::Clone(bool markSource) {
    auto *copy = new CConicArc<D, IsArc>;
    FinishClone(copy, markSource);
    copy->m_geom = m_geom;
    return copy;
}

template <int D, bool IsArc> void CConicArc<D, IsArc>::Draw(CRecordWalker *, IGDevice *device) {
    SetSymbology(this, device);
    // With an axis of zero there is no curve to stroke. An ellipse still opens and closes its
    // fill, so the two calls stay paired on the device.
    const bool flat = DNZero(m_geom.a) || DNZero(m_geom.b);
    if constexpr (IsArc) {
        if (flat)
            return;
        if constexpr (D == 2)
            device->DrawArc2D(&m_geom);
        else
            device->DrawArc3D(&m_geom);
    } else {
        if (m_fill)
            device->BeginFill(m_fill);
        if (!flat) {
            if constexpr (D == 2)
                device->DrawEllipse2D(&m_geom);
            else
                device->DrawEllipse3D(&m_geom);
        }
        if (m_fill)
            device->EndFill(m_fill);
    }
}

template <int D, bool IsArc> bool CConicArc<D, IsArc>::Transform(TMAT *matrix) {
    if constexpr (IsArc) {
        if constexpr (D == 2)
            TFormGElA2(matrix, &m_geom);
        else
            TFormGElA3(matrix, &m_geom);
    } else {
        if constexpr (D == 2)
            TFormGElip2(matrix, &m_geom);
        else
            TFormGElip3(matrix, &m_geom);
    }
    return true;
}

// Bytes 2 and 3 hold the kind, low byte first: 1 is the centre, 0 the end of the primary axis, and
// 3 a point at the angle in degrees stored as a double at byte 24, so that kind needs 32 readable
// bytes. Other kinds return false and leave the output alone.
template <int D, bool IsArc>
bool CConicArc<D, IsArc>::GetAssociationPoint(const void *association, GPOINT3 *out) {
    if (!association || !out)
        return false;
    const auto *b = static_cast<const quint8 *>(association);
    const int kind = quint16(b[2] | (b[3] << 8));
    double angle = 0;
    if (kind == 1) {
        if constexpr (D == 2)
            *out = {m_geom.center.x, m_geom.center.y, 0.0};
        else
            *out = m_geom.center;
        return true;
    }
    if (kind == 3) {
        std::memcpy(&angle, b + 24, 8);
        angle = RAD(angle);
    } else if (kind != 0) {
        return false;
    }
    // The angle is the ellipse's parameter, taken in its own axes: a = 4, b = 2 and 90 degrees
    // give (0, 2), which is then rotated and moved to the centre.
    GPOINT3 p{m_geom.a * std::cos(angle), m_geom.b * std::sin(angle), 0.0};
    if constexpr (D == 2) {
        Rotate2(m_geom.rot, &p.x, &p.y);
        *out = {m_geom.center.x + p.x, m_geom.center.y + p.y, 0.0};
    } else {
        QRot(&m_geom.rot, &p);
        *out = {m_geom.center.x + p.x, m_geom.center.y + p.y, m_geom.center.z + p.z};
    }
    return true;
}

// The member templates are defined only in this source file, so each combination used elsewhere
// must be instantiated here.
template class CConicArc<2, false>;
template class CConicArc<3, false>;
template class CConicArc<2, true>;
template class CConicArc<3, true>;

namespace {
// An unchecked cast; it relies on each face being installed by the constructor of the matching
// class.
template <typename T> T *Impl(CRecord *r) {
    return static_cast<T *>(r);
}
} // namespace

IElip2 *IElip2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IElip2, CConicArc<2, false>>(f, l, m);
}
IElip3 *IElip3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IElip3, CConicArc<3, false>>(f, l, m);
}
IElA2 *IElA2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IElA2, CConicArc<2, true>>(f, l, m);
}
IElA3 *IElA3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IElA3, CConicArc<3, true>>(f, l, m);
}
// Gives the element's own record, so a change through the pointer takes effect at once, without a
// setter.
GELIP2 *IElip2::GetGeometry() {
    return &Impl<CConicArc<2, false>>(m_impl)->m_geom;
}
GELIP3 *IElip3::GetGeometry() {
    return &Impl<CConicArc<3, false>>(m_impl)->m_geom;
}
GELA2 *IElA2::GetGeometry() {
    return &Impl<CConicArc<2, true>>(m_impl)->m_geom;
}
GELA3 *IElA3::GetGeometry() {
    return &Impl<CConicArc<3, true>>(m_impl)->m_geom;
}

} // namespace dgn
