// Lines, line strings, shapes, curves, point strings, conics, complex chains and shapes, cones.
#include "dgn/internal/elem_impl.h"

#include "dgn/byte_array.h"
#include "dgn/design_file.h"
#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"
#include "dgn/misc_dblarray.h"

#include <cmath>
#include <cstring>

namespace dgn {

using namespace elem;

namespace {

// Fields of the association point record a dimension hands to the element it names.
struct Association {
    int kind = 0;
    int vertex = 0;
    int numerator = 0;
    int denominator = 0;
    ElementId id = 0;
    quint32 secondId = 0;
    double angle = 0;
};

// The record must have 32 readable bytes, as no length is passed. The 16-bit fields are put
// together low byte first, so bytes 05 01 at offset 2 give vertex 261; numerator and denominator
// are signed, so FF FF gives -1. The wide fields go through memcpy because the record may not be
// aligned for them.
Association ReadAssociation(const void *record) {
    const auto *b = static_cast<const quint8 *>(record);
    Association a;
    a.kind = b[0];
    a.vertex = quint16(b[2] | (b[3] << 8));
    a.numerator = qint16(b[4] | (b[5] << 8));
    a.denominator = qint16(b[6] | (b[7] << 8));
    std::memcpy(&a.id, b + 8, 8);
    std::memcpy(&a.secondId, b + 16, 4);
    std::memcpy(&a.angle, b + 24, 8);
    return a;
}

// f is not clamped: 0 gives a, 1 gives b, and values outside that range lie on the line beyond
// them. From (0, 0) to (10, 20), f = 0.25 gives (2.5, 5, 0).
void Lerp(const GPOINT2 &a, const GPOINT2 &b, double f, GPOINT3 *out) {
    *out = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0.0};
}
void Lerp(const GPOINT3 &a, const GPOINT3 &b, double f, GPOINT3 *out) {
    *out = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}
void To3(const GPOINT2 &p, GPOINT3 *out) {
    *out = {p.x, p.y, 0.0};
}
void To3(const GPOINT3 &p, GPOINT3 *out) {
    *out = p;
}

} // namespace

// ---- CLine

template <int D> CLine<D>::CLine() : CGraphicElement(NoFaceTag{}) {
    if constexpr (D == 2)
        InstallFace(new ILine2(this));
    else
        InstallFace(new ILine3(this));
    m_type = 3;
    m_properties = D == 2 ? 0x1000 : 0x1800;
}

// The base reads first because the points follow its fields. Overrun is tested once at the end, so
// after a false result the end points may hold partial values.
template <int D> bool CLine<D>::ReadV7(RawCursor *cursor) {
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    ReadV7Point(cursor, &m_geom.p1);
    ReadV7Point(cursor, &m_geom.p2);
    return !cursor->overrun;
}

template <int D> bool CLine<D>::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    ReadV8Point(cursor, &m_geom.p1);
    ReadV8Point(cursor, &m_geom.p2);
    return !cursor->overrun;
}

template <int D> void CLine<D>::Update() {
    // The data ends at byte 4 + 2 * 68 = 140 in 2D and 4 + 2 * 76 = 156 in 3D. Taking off two
    // points of 16 or 24 bytes leaves 108 bytes before them in both cases.
    SetSizes(this, D == 2 ? 68 : 76);
    CGraphicElement::Update();
}

template <int D> bool CLine<D>::WriteV8(RawWriter *cursor) {
    // Sizes must be current before writing starts, because WriteTail reads m_attrOffset. The start
    // is taken before the header since offsets count from the record's first byte.
    Update();
    const quint8 *start = cursor->pos;
    return WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && WritePoint(cursor, m_geom.p1) &&
           WritePoint(cursor, m_geom.p2) && WriteTail(this, cursor, start);
}

// The formatted texts are temporaries, so the callback must copy what it wants to keep. The
// closing null marks the end of the element's lines.
template <int D> void CLine<D>::Dump(const DumpCallback &callback) {
    callback(D == 2 ? "2d Line" : "3d Line");
    DumpGraphicLines(callback);
    callback(FormatP(this, m_geom.p1, "from:").c_str());
    callback(FormatP(this, m_geom.p2, "to:").c_str());
    callback(nullptr);
}

template <int D> CElement *CLine<D>::Clone(bool markSource) {
    auto *copy = new CLine<D>;
    FinishClone(copy, markSource);
    copy->m_geom = m_geom;
    return copy;
}

template <int D> void CLine<D>::Draw(CRecordWalker *, IGDevice *device) {
    SetSymbology(this, device);
    if constexpr (D == 2)
        device->DrawLine2D(&m_geom);
    else
        device->DrawLine3D(&m_geom);
}

template <int D> bool CLine<D>::Transform(TMAT *matrix) {
    TForm(matrix, &m_geom.p1);
    TForm(matrix, &m_geom.p2);
    return true;
}

// Kind 0 yields the first end point, and out may be null to ask only whether it is available.
// Kinds 1 to 3 return true without writing to out, so the caller can't take a point from it.
template <int D> bool CLine<D>::QueryPoint(int kind, int, GPOINT3 *out) {
    if (kind == 0) {
        if (out)
            To3(m_geom.p1, out);
        return true;
    }
    return kind >= 1 && kind <= 3;
}

// Kind 1 gives a fraction along this line and kind 8 its intersection with a second line named by
// secondId; other kinds fail.
template <int D> bool CLine<D>::GetAssociationPoint(const void *association, GPOINT3 *out) {
    if (!association || !out)
        return false;
    const Association a = ReadAssociation(association);
    if (a.kind == 1) {
        if (a.denominator == 0)
            return false;
        // The cast keeps this from being an integer division: 1 over 4 on a line from (0, 0) to
        // (8, 4) gives (2, 1), not the start point.
        Lerp(m_geom.p1, m_geom.p2, double(a.numerator) / a.denominator, out);
        return true;
    }
    if (a.kind != 8)
        return false;
    // Intersection with another line; a 3D partner of a 2D line is taken in its x-y plane.
    CElement *other = FindInFile(this, ElementId(a.secondId));
    if (!other || other->GetType() != 3)
        return false;
    // Both lines are raised to 3D so that one pair of variables serves all pairings of dimensions.
    // A 2D line gets z = 0, hence a 3D line can meet a 2D partner only at height 0.
    GLINE3 mine, theirs;
    To3(m_geom.p1, &mine.p1);
    To3(m_geom.p2, &mine.p2);
    // GetType tells a line from other elements but not its dimension, so the casts find out which
    // layout the partner has.
    if (auto *l2 = dynamic_cast<CLine<2> *>(other)) {
        To3(l2->m_geom.p1, &theirs.p1);
        To3(l2->m_geom.p2, &theirs.p2);
    } else if (auto *l3 = dynamic_cast<CLine<3> *>(other)) {
        theirs = l3->m_geom;
    } else {
        return false;
    }
    if constexpr (D == 2) {
        const GLINE2 a2{{mine.p1.x, mine.p1.y}, {mine.p2.x, mine.p2.y}};
        const GLINE2 b2{{theirs.p1.x, theirs.p1.y}, {theirs.p2.x, theirs.p2.y}};
        GPOINT2 p{};
        if (IntL2(&a2, &b2, &p) <= 0)
            return false;
        *out = {p.x, p.y, 0.0};
        return true;
    } else {
        return IntL3(&mine, &theirs, out) > 0;
    }
}

// ---- CPointsBase

template <int D> CPointsBase<D>::CPointsBase() : CGraphicElement(NoFaceTag{}), m_points(List::Make()) {}

// The list is owned here, so what a facade's GetPoints returned dies with the element.
template <int D> CPointsBase<D>::~CPointsBase() {
    delete m_points;
}

template <int D> bool CPointsBase<D>::ReadPointsV7(RawCursor *c, unsigned n) {
    // Each point needs 4 bytes a coordinate; a count the record cannot hold is cut to what is there.
    const unsigned fit = unsigned(c->Remaining() / (4 * D));
    // With 40 bytes left there is room for 5 points in 2D; a count of 7 then reads 5 and returns
    // false. Cutting before the allocation keeps an oversized count from asking for a huge list.
    const bool whole = n <= fit;
    n = qMin(n, fit);
    List *list = MakeList(n, static_cast<Point *>(nullptr));
    if (!list)
        return false;
    for (unsigned i = 0; i < n; ++i)
        ReadV7Point(c, list->GetPoint(i));
    // The old list is freed only once the new one is filled, so a failed allocation leaves the
    // element with the points it had. List pointers fetched before a read are stale after it.
    delete m_points;
    m_points = list;
    return whole;
}

template <int D> bool CPointsBase<D>::ReadPointsV8(RawCursor *c, unsigned n) {
    // Eight bytes a coordinate here: 100 bytes hold 4 points in 3D, with 4 bytes left over.
    const unsigned fit = unsigned(c->Remaining() / (8 * D));
    const bool whole = n <= fit;
    n = qMin(n, fit);
    List *list = MakeList(n, static_cast<Point *>(nullptr));
    if (!list)
        return false;
    for (unsigned i = 0; i < n; ++i)
        ReadV8Point(c, list->GetPoint(i));
    delete m_points;
    m_points = list;
    return whole;
}

template <int D> bool CPointsBase<D>::WritePoints(RawWriter *w) const {
    const unsigned n = Count();
    for (unsigned i = 0; i < n; ++i)
        if (!WritePoint(w, *m_points->GetPoint(i)))
            return false;
    return true;
}

template <int D> void CPointsBase<D>::DumpNodes(const DumpCallback &callback) const {
    const unsigned n = Count();
    for (unsigned i = 0; i < n; ++i)
        callback(FormatLine("node: %i, at: %s", int(i + 1), FormatP(this, *m_points->GetPoint(i), "").c_str())
                     .c_str());
}

template <int D> bool CPointsBase<D>::Transform(TMAT *matrix) {
    if (m_points)
        m_points->Transform(matrix);
    return true;
}

template <int D> void CPointsBase<D>::CopyPointsTo(CPointsBase *copy) const {
    copy->m_pointTag = m_pointTag;
    // The copy already has a list from its constructor, which is freed before being replaced. When
    // Clone gives null the copy keeps that list.
    if (List *list = m_points ? m_points->Clone() : nullptr) {
        delete copy->m_points;
        copy->m_points = list;
    }
}

// ---- CVertexElement: line strings, shapes, curves

template <int D, int Type> CVertexElement<D, Type>::CVertexElement() {
    if constexpr (Type == 4)
        this->InstallFace(D == 2 ? static_cast<IEntity *>(new IPath2(this)) : new IPath3(this));
    else if constexpr (Type == 6)
        this->InstallFace(D == 2 ? static_cast<IEntity *>(new IPoly2(this)) : new IPoly3(this));
    else
        this->InstallFace(D == 2 ? static_cast<IEntity *>(new ICurve2(this)) : new ICurve3(this));
    this->m_type = Type;
    this->m_properties = D == 3 ? 0x1800 : (Type == 6 ? 0x0200 : 0x1000);
}

template <int D, int Type> bool CVertexElement<D, Type>::ReadV7(RawCursor *cursor) {
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    const unsigned n = ReadDgnWord(cursor);
    // This format has no tag after the count, so a value from an earlier read is cleared.
    this->m_pointTag = 0;
    const bool ok = this->ReadPointsV7(cursor, n);
    // The fill is loaded even when the list was cut short; the return value tells of the cut.
    if (Type != 4)
        this->LoadFillInfo();
    return ok;
}

template <int D, int Type> bool CVertexElement<D, Type>::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const unsigned n = ReadLE32(cursor);
    this->m_pointTag = ReadLE32(cursor);
    // The overrun test comes first, so a count read past the end is not used.
    const bool ok = !cursor->overrun && this->ReadPointsV8(cursor, n);
    if (Type != 4)
        this->LoadFillInfo();
    return ok;
}

template <int D, int Type> void CVertexElement<D, Type>::Update() {
    // Store runs before SetSizes so that any change it makes to the linkages is included in the
    // measured size.
    if (this->m_fill)
        this->m_fill->Store();
    // 56 words end at byte 116, after the count and tag, and a coordinate takes 4 words. Three 2D
    // points give 56 + 24 = 80 words, so the data ends at byte 164.
    SetSizes(this, qint32(56 + 4 * D * this->Count()));
    CGraphicElement::Update();
}

template <int D, int Type> bool CVertexElement<D, Type>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    return this->WriteHeaderV8(cursor) && this->WriteV8Graphic(cursor) && cursor->PutLE32(this->Count()) &&
           cursor->PutLE32(this->m_pointTag) && this->WritePoints(cursor) && WriteTail(this, cursor, start);
}

template <int D, int Type> void CVertexElement<D, Type>::Dump(const DumpCallback &callback) {
    static const char *const titles[2][3] = {{"2d Path (line string)", "2d Polygon (shape)", "2d Curve"},
                                             {"3d Path (line string)", "3d Polygon (shape)", "3d Curve"}};
    callback(titles[D - 2][Type == 4 ? 0 : Type == 6 ? 1 : 2]);
    this->DumpGraphicLines(callback);
    callback(FormatLine("nodes: %i", int(this->Count())).c_str());
    this->DumpNodes(callback);
    callback(nullptr);
}

template <int D, int Type> CElement *CVertexElement<D, Type>::Clone(bool markSource) {
    auto *copy = new CVertexElement<D, Type>;
    this->FinishClone(copy, markSource);
    this->CopyPointsTo(copy);
    return copy;
}

template <int D, int Type> void CVertexElement<D, Type>::Draw(CRecordWalker *, IGDevice *device) {
    SetSymbology(this, device);
    const unsigned n = this->Count();
    // Seven curve vertices are drawn as a line string through the three at indexes 2 to 4; four or
    // fewer draw nothing. The device gets a pointer to the first point and a count, so the list
    // must hold its points side by side.
    if constexpr (Type == 11) {
        // The first two and last two vertices only steer the ends.
        if (n > 4)
            DrawLineString(device, n - 4, this->m_points->GetPoint(2));
    } else if constexpr (Type == 4) {
        if (n)
            DrawLineString(device, n, this->Points());
    } else {
        // Returning before BeginFill keeps its call paired with EndFill.
        if (!n)
            return;
        if (this->m_fill)
            device->BeginFill(this->m_fill);
        if constexpr (D == 2)
            device->DrawShape2D(n, this->Points());
        else
            device->DrawShape3D(n, this->Points());
        if (this->m_fill)
            device->EndFill(this->m_fill);
    }
}

template <int D, int Type>
bool CVertexElement<D, Type>::GetAssociationPoint(const void *association, GPOINT3 *out) {
    if (Type == 11 || !association || !out)
        return false;
    const Association a = ReadAssociation(association);
    // The segment runs from vertex to vertex + 1, so both must exist: with 5 points the last valid
    // vertex is 3. The segment closing a shape can be named only if its end point is stored in the
    // list.
    if (unsigned(a.vertex) + 2 > this->Count() || a.denominator == 0)
        return false;
    Lerp(*this->m_points->GetPoint(unsigned(a.vertex)), *this->m_points->GetPoint(unsigned(a.vertex) + 1),
         double(a.numerator) / a.denominator, out);
    return true;
}

// ---- CPointString

template <int D> CPointString<D>::CPointString() : m_orientations(IDblArray::Make(0)) {
    if constexpr (D == 2)
        this->InstallFace(new IPointString2(this));
    else
        this->InstallFace(new IPointString3(this));
    this->m_type = 22;
    this->m_properties = D == 2 ? 0x1000 : 0x1800;
}

template <int D> CPointString<D>::~CPointString() {
    delete m_orientations;
}

template <int D> bool CPointString<D>::ReadV7(RawCursor *cursor) {
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    // A 2D point needs 8 + 16 = 24 bytes, so 60 bytes left limit the count to 2. ReadPointsV7
    // alone would allow 7, as it reckons with coordinates only.
    unsigned n = ReadDgnWord(cursor);
    // Each point takes its coordinates and a quaternion of four integers.
    n = qMin<unsigned>(n, unsigned(cursor->Remaining() / (4 * D + 16)));
    bool ok = this->ReadPointsV7(cursor, n);
    // Rotations follow all the coordinates instead of alternating with them. They land in one flat
    // array, those of point i at 4 * i to 4 * i + 3.
    m_orientations->Clear();
    for (unsigned i = 0; i < n; ++i) {
        double q[4];
        ReadDgnQuat(cursor, q);
        m_orientations->Append(q, 4);
    }
    return ok && !cursor->overrun;
}

template <int D> bool CPointString<D>::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    unsigned n = ReadLE32(cursor);
    this->m_pointTag = ReadLE32(cursor);
    // Here a point takes 48 bytes in 2D and 56 in 3D. The same n governs both reads, so
    // coordinates and rotations stay in step.
    n = qMin<unsigned>(n, unsigned(cursor->Remaining() / (8 * D + 32)));
    bool ok = this->ReadPointsV8(cursor, n);
    m_orientations->Clear();
    for (unsigned i = 0; i < 4 * n; ++i) {
        const double v = ReadLEDouble(cursor);
        m_orientations->Append(&v, 1);
    }
    return ok && !cursor->overrun;
}

template <int D> void CPointString<D>::Update() {
    // Coordinates and four rotation values make 6 doubles a point in 2D and 7 in 3D, at 4 words
    // each.
    SetSizes(this, qint32(56 + (D == 2 ? 24 : 28) * this->Count()));
    CGraphicElement::Update();
}

template <int D> bool CPointString<D>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    bool ok = this->WriteHeaderV8(cursor) && this->WriteV8Graphic(cursor) && cursor->PutLE32(this->Count()) &&
              cursor->PutLE32(this->m_pointTag) && this->WritePoints(cursor);
    const unsigned values = 4 * this->Count();
    // Missing rotation values are written as zeros and surplus ones left out, so the length
    // matches what Update computed.
    for (unsigned i = 0; ok && i < values; ++i)
        ok = cursor->PutDouble(i < m_orientations->GetCount() ? m_orientations->Get(i) : 0.0);
    return ok && WriteTail(this, cursor, start);
}

template <int D> void CPointString<D>::Dump(const DumpCallback &callback) {
    callback(
        FormatLine(D == 2 ? "2d PointString - %i nodes" : "3d PointString - %i nodes", int(this->Count()))
            .c_str());
    this->DumpGraphicLines(callback);
    this->DumpNodes(callback);
    callback(nullptr);
}

template <int D> CElement *CPointString<D>::Clone(bool markSource) {
    auto *copy = new CPointString<D>;
    this->FinishClone(copy, markSource);
    this->CopyPointsTo(copy);
    copy->m_orientations->Assign(*m_orientations);
    return copy;
}

template <int D> void CPointString<D>::Draw(CRecordWalker *, IGDevice *device) {
    SetSymbology(this, device);
    const unsigned n = this->Count();
    if (!n)
        return;
    // A joined string is one line through the points; a disjoint one is a separate point for each.
    if (!IsDisjoint()) {
        DrawLineString(device, n, this->Points());
        return;
    }
    for (unsigned i = 0; i < n; ++i) {
        if constexpr (D == 2)
            device->DrawPoint2D(this->m_points->GetPoint(i));
        else
            device->DrawPoint3D(this->m_points->GetPoint(i));
    }
}

// ---- CConic

CConic::CConic() : CGraphicElement(NoFaceTag{}), m_raw(IByteArray::Make(0u)) {
    InstallFace(new IConic(this));
    m_type = 13;
    m_properties = 0x1000;
}

CConic::~CConic() {
    delete m_raw;
}

// Bypasses CGraphicElement's reader and keeps the bytes from offset 36 to the data end unparsed,
// so WriteV8 can put them back as they were.
bool CConic::ReadV8(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CElement::ReadV8(cursor))
        return false;
    m_raw->Clear();
    // An m_attrOffset of 40 ends the data at byte 84, giving 48 raw bytes. The cursor's end caps
    // this, and a data end at 36 or less leaves the array empty.
    const qint64 to = qMin<qint64>(4 + 2 * qint64(m_attrOffset), qint64(cursor->end - start));
    if (to > 36)
        m_raw->Append(start + 36, unsigned(to - 36));
    m_raw->Compact();
    return true;
}

void CConic::Update() {
    // Inverts the reading: 48 raw bytes give (48 + 33) / 2 = 40 words. With 47 bytes the result is
    // 40 too, and WriteTail fills the odd byte with zero.
    SetSizes(this, qint32((m_raw->GetSize() + 33) / 2));
}

bool CConic::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    return WriteHeaderV8(cursor) && cursor->Put(m_raw->GetData(), m_raw->GetSize()) &&
           WriteTail(this, cursor, start);
}

void CConic::Dump(const DumpCallback &callback) {
    callback("Conic");
    callback(nullptr);
}

CElement *CConic::Clone(bool markSource) {
    auto *copy = new CConic;
    FinishClone(copy, markSource);
    copy->m_raw->Append(m_raw->GetData(), m_raw->GetSize());
    return copy;
}

// ---- CComplex: chains and shapes

template <int Type> CComplex<Type>::CComplex() : CGraphicElement(NoFaceTag{}) {
    if constexpr (Type == 12)
        InstallFace(new ICPath(this));
    else
        InstallFace(new ICPoly(this));
    m_type = Type;
    m_properties = 0x1000;
}

template <int Type> bool CComplex<Type>::ReadV7(RawCursor *cursor) {
    // CountDgnComponents16 needs the record's start, which is lost once the base reader moves the
    // cursor.
    const quint8 *start = cursor->pos;
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    m_componentCount = CountDgnComponents16(cursor, start);
    if (Type == 14)
        LoadFillInfo();
    return true;
}

template <int Type> bool CComplex<Type>::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    m_headerValue = ReadLE32(cursor);
    // The count is held signed, so one above 0x7FFFFFFF, or one read past the end, becomes 0
    // rather than negative.
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    if (Type == 14)
        LoadFillInfo();
    return !cursor->overrun;
}

template <int Type> void CComplex<Type>::Update() {
    if (m_fill)
        m_fill->Store();
    // The size before the linkages is fixed, since the components are not written here: count and
    // header value end at byte 4 + 2 * 56 = 116.
    SetSizes(this, 56);
    CGraphicElement::Update();
}

template <int Type> bool CComplex<Type>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    return WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(quint32(m_componentCount)) &&
           cursor->PutLE32(m_headerValue) && WriteTail(this, cursor, start);
}

template <int Type> void CComplex<Type>::Dump(const DumpCallback &callback) {
    callback(Type == 14 ? "Complex Polygon" : "Complex Path (String)");
    DumpGraphicLines(callback);
    callback(
        FormatLine(Type == 14 ? "Nr. elements: %i" : "Number of elements: %i", m_componentCount).c_str());
    callback(nullptr);
}

template <int Type> CElement *CComplex<Type>::Clone(bool markSource) {
    auto *copy = new CComplex<Type>;
    FinishClone(copy, markSource);
    copy->m_headerValue = m_headerValue;
    // Only the header is cloned, so the count restarts at 0 instead of claiming the source's
    // components.
    copy->m_componentCount = 0;
    return copy;
}

// A chain sets no symbology of its own before its components draw. A shape does, and wraps all the
// components in one BeginFill and EndFill pair, so that together they bound a single area.
template <int Type> void CComplex<Type>::Draw(CRecordWalker *walker, IGDevice *device) {
    if constexpr (Type == 12) {
        DrawComponents(walker, device);
    } else {
        SetSymbology(this, device);
        if (m_fill)
            device->BeginFill(m_fill);
        DrawComponents(walker, device);
        if (m_fill)
            device->EndFill(m_fill);
    }
}

// ---- CCone3

CCone3::CCone3() : CGraphicElement(NoFaceTag{}) {
    InstallFace(new ICone3(this));
    m_type = 23;
    m_properties = Prop_3D;
}

bool CCone3::ReadV7(RawCursor *cursor) {
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    m_cone.words[0] = ReadDgnWord(cursor);
    // This format stores one word where V8 stores four; the rest are zeroed so a reused object
    // keeps no old values.
    m_cone.words[1] = m_cone.words[2] = m_cone.words[3] = 0;
    ReadV7Quat(cursor, &m_cone.rotation);
    // Cone coordinates are doubles in this format, so ReadV7Point, which takes integers, can't be
    // used.
    auto point = [cursor](GPOINT3 *p) {
        p->x = ReadDgnDouble(cursor);
        p->y = ReadDgnDouble(cursor);
        p->z = ReadDgnDouble(cursor);
    };
    point(&m_cone.center1);
    m_cone.radius1 = ReadDgnDouble(cursor);
    point(&m_cone.center2);
    m_cone.radius2 = ReadDgnDouble(cursor);
    return !cursor->overrun;
}

bool CCone3::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    for (quint16 &w : m_cone.words)
        w = ReadLE16(cursor);
    ReadV8Quat(cursor, &m_cone.rotation);
    ReadV8Point(cursor, &m_cone.center1);
    m_cone.radius1 = ReadLEDouble(cursor);
    ReadV8Point(cursor, &m_cone.center2);
    m_cone.radius2 = ReadLEDouble(cursor);
    return !cursor->overrun;
}

void CCone3::Update() {
    // After 108 leading bytes come 8 of words, 32 of rotation and 64 of centers and radii, 212 in
    // all, which is 4 + 2 * 104.
    SetSizes(this, 104);
    CGraphicElement::Update();
}

bool CCone3::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor);
    // Testing ok first stops further puts after a failed one. The order of words, rotation, first
    // end and second end must match ReadV8.
    for (quint16 w : m_cone.words)
        ok = ok && cursor->PutLE16(w);
    return ok && WriteQuat(cursor, m_cone.rotation) && WritePoint(cursor, m_cone.center1) &&
           cursor->PutDouble(m_cone.radius1) && WritePoint(cursor, m_cone.center2) &&
           cursor->PutDouble(m_cone.radius2) && WriteTail(this, cursor, start);
}

void CCone3::Dump(const DumpCallback &callback) {
    callback("3d Cone");
    DumpGraphicLines(callback);
    callback(FormatLine("%s, %s", FormatDistance(m_cone.radius1, "radius 1: ").c_str(),
                        FormatP(this, m_cone.center1, "center 1: ").c_str())
                 .c_str());
    callback(FormatLine("%s, %s", FormatDistance(m_cone.radius2, "radius 2: ").c_str(),
                        FormatP(this, m_cone.center2, "center 2: ").c_str())
                 .c_str());
    const QROT &q = m_cone.rotation;
    callback(FormatLine("rotation: %g, %g, %g, %g", q.w, q.x, q.y, q.z).c_str());
    callback(nullptr);
}

CElement *CCone3::Clone(bool markSource) {
    auto *copy = new CCone3;
    FinishClone(copy, markSource);
    copy->m_cone = m_cone;
    return copy;
}

void CCone3::Draw(CRecordWalker *, IGDevice *device) {
    SetSymbology(this, device);
    // Equal axes make each end a circle, and both share the one rotation.
    GELIP3 end1{m_cone.radius1, m_cone.radius1, m_cone.rotation, m_cone.center1};
    GELIP3 end2{m_cone.radius2, m_cone.radius2, m_cone.rotation, m_cone.center2};
    device->DrawEllipse3D(&end1);
    device->DrawEllipse3D(&end2);
    // The outline lines lie across the axis as the view shows it.
    GPOINT3 c1 = m_cone.center1, c2 = m_cone.center2;
    // Copies are converted, because the side lines still need the centers in world coordinates.
    device->WorldToView(&c1);
    device->WorldToView(&c2);
    const GPOINT2 v1{c1.x, c1.y}, v2{c2.x, c2.y};
    // The axis angle in the view less a quarter turn gives the direction across it: an axis at
    // angle 0 gives d = (0, -1, 0) in view terms, which is then turned into a world direction.
    const double a = Ang2Pts(&v1, &v2) - 1.570796327;
    GPOINT3 d{std::cos(a), std::sin(a), 0.0};
    device->RotateViewToWorld(&d);
    const GPOINT3 &p = m_cone.center1, &q = m_cone.center2;
    const double r1 = m_cone.radius1, r2 = m_cone.radius2;
    // Each side joins the rims at center plus or minus radius times d, so unequal radii make the
    // sides taper. With d = (0, -1, 0), r1 = 2 and r2 = 1, side1 runs from 2 below the first
    // center to 1 below the second.
    GLINE3 side1{{p.x + r1 * d.x, p.y + r1 * d.y, p.z + r1 * d.z},
                 {q.x + r2 * d.x, q.y + r2 * d.y, q.z + r2 * d.z}};
    GLINE3 side2{{p.x - r1 * d.x, p.y - r1 * d.y, p.z - r1 * d.z},
                 {q.x - r2 * d.x, q.y - r2 * d.y, q.z - r2 * d.z}};
    device->DrawLine3D(&side1);
    device->DrawLine3D(&side2);
}

bool CCone3::Transform(TMAT *matrix) {
    TFormP3(matrix, &m_cone.center1);
    TFormP3(matrix, &m_cone.center2);
    return true;
}

// The member templates are defined in this source file, so the combinations used elsewhere have to
// be instantiated here; a new type or dimension without its line would fail to link.
template class CLine<2>;
template class CLine<3>;
template class CPointsBase<2>;
template class CPointsBase<3>;
template class CVertexElement<2, 4>;
template class CVertexElement<3, 4>;
template class CVertexElement<2, 6>;
template class CVertexElement<3, 6>;
template class CVertexElement<2, 11>;
template class CVertexElement<3, 11>;
template class CPointString<2>;
template class CPointString<3>;
template class CComplex<12>;
template class CComplex<14>;

// ---- facades

namespace {
// The cast is unchecked. It relies on each constructor above installing the facade whose methods
// cast back to that same class.
template <typename T> T *Impl(CRecord *r) {
    return static_cast<T *>(r);
}
} // namespace

ILine2 *ILine2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ILine2, CLine<2>>(f, l, m);
}
ILine3 *ILine3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ILine3, CLine<3>>(f, l, m);
}
// Points into the element itself: edits take effect at once, and the pointer is good only while
// the element lives.
GLINE2 *ILine2::GetGeometry() {
    return &Impl<CLine<2>>(m_impl)->m_geom;
}
GLINE3 *ILine3::GetGeometry() {
    return &Impl<CLine<3>>(m_impl)->m_geom;
}

// Line strings, shapes and curves share this body, since their points sit in the common base
// CPointsBase. The list still belongs to the element and must not be deleted by the caller.
template <> INList2 *IVertexElement<INList2>::GetPoints() {
    return Impl<CPointsBase<2>>(m_impl)->m_points;
}
template <> INList3 *IVertexElement<INList3>::GetPoints() {
    return Impl<CPointsBase<3>>(m_impl)->m_points;
}

IPath2 *IPath2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IPath2, CVertexElement<2, 4>>(f, l, m);
}
IPath3 *IPath3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IPath3, CVertexElement<3, 4>>(f, l, m);
}
IPoly2 *IPoly2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IPoly2, CVertexElement<2, 6>>(f, l, m);
}
IPoly3 *IPoly3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IPoly3, CVertexElement<3, 6>>(f, l, m);
}
ICurve2 *ICurve2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ICurve2, CVertexElement<2, 11>>(f, l, m);
}
ICurve3 *ICurve3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ICurve3, CVertexElement<3, 11>>(f, l, m);
}

IPointString2 *IPointString2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IPointString2, CPointString<2>>(f, l, m);
}
IPointString3 *IPointString3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IPointString3, CPointString<3>>(f, l, m);
}
double *IPointString2::GetOrientation(unsigned i) {
    IDblArray *o = Impl<CPointString<2>>(m_impl)->m_orientations;
    // All four values have to be present: with 8 stored, point 1 ends at index 7 and is returned,
    // while point 2 gives null.
    return 4 * i + 3 < o->GetCount() ? o->GetAt(4 * i) : nullptr;
}
double *IPointString3::GetOrientation(unsigned i) {
    IDblArray *o = Impl<CPointString<3>>(m_impl)->m_orientations;
    return 4 * i + 3 < o->GetCount() ? o->GetAt(4 * i) : nullptr;
}
bool IPointString2::IsDisjoint() const {
    return Impl<CPointString<2>>(m_impl)->IsDisjoint();
}
bool IPointString3::IsDisjoint() const {
    return Impl<CPointString<3>>(m_impl)->IsDisjoint();
}

IConic *IConic::Make(IDgnFile *f, unsigned l, unsigned m) {
    IConic *c = MakeElement<IConic, CConic>(f, l, m);
    // CConic's constructor sets the same properties for both dimensions, unlike the classes
    // templated on D, so the dimension is taken from the file.
    if (f && f->Is3D())
        c->Set3D();
    return c;
}
// Hands out the live array; a changed length is picked up by the next Update.
IByteArray *IConic::GetRawData() {
    return Impl<CConic>(m_impl)->m_raw;
}

ICPath *ICPath::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ICPath, CComplex<12>>(f, l, m);
}
ICPoly *ICPoly::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ICPoly, CComplex<14>>(f, l, m);
}
ICone3 *ICone3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ICone3, CCone3>(f, l, m);
}
ConeData *ICone3::GetGeometry() {
    return &Impl<CCone3>(m_impl)->m_cone;
}

} // namespace dgn
