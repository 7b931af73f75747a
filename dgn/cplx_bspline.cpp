// B-spline curve and surface elements: poles, knots, weights, boundaries and their headers.
#include "dgn/internal/cplx_impl.h"

#include "dgn/geom_functions.h"
#include "dgn/misc_dblarray.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace dgn {

using namespace elem;

namespace {

// Version 7 knots, weights and boundary coordinates are 32-bit integers scaled by this: 2147483647
// reads as 1.0, 1073741824 as about 0.5.
constexpr double kFraction = 4.656612875245797e-10; // 1 / 2147483647

// Rule counts beyond this draw no finer: a net of 8 x 256 samples a line is already smooth.
constexpr quint32 kMaxRules = 256;

// Bits of a version 7 flag byte in their parameter word places: 0-3, 4 -> 5, 5 -> 6, 6 -> 7, 7 -> 8.
quint32 MapV7Flags(quint8 b) {
    // For example 0x91 becomes 0x121: the low 1 stays, bit 4 moves to 0x20 and bit 7 to 0x100. Bit
    // 4 of the result is left clear, although the degree is later read with the mask 0x1F.
    return (b & 0x0Fu) | (quint32(b & 0xF0u) << 1);
}

} // namespace

// ---- knots and weights

template <int Type>
CBSplineValues<Type>::CBSplineValues() : CElement(NoFaceTag{}), m_values(IDblArray::Make(64)) {
    // Knots and weights share one class because both are a plain list of numbers; only the element
    // type and the facade differ.
    if constexpr (Type == 26)
        InstallFace(new IBSplineKnots(this));
    else
        InstallFace(new IBSplineWeights(this));
    m_type = Type;
}

template <int Type> CBSplineValues<Type>::~CBSplineValues() {
    delete m_values;
}

template <int Type> bool CBSplineValues<Type>::ReadV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CElement::ReadV7(cursor))
        return false;
    // The values start at byte 36 wherever the header read stopped: the position goes back to byte
    // 28 and then past 8 more.
    cursor->pos = start + 28;
    if (!cursor->Skip(8))
        return false;
    // Every 32-bit value to the element's end, linkages included, within the bytes there are.
    const qint64 count = (2 * qint64(m_words) + 4 - 36) / 4;
    // The element's length may promise more than the buffer holds. With 116 bytes of length, 80
    // follow byte 36 and make 20 values; if only 40 bytes remain, 10 are read and the result is
    // false, with those 10 kept.
    const qint64 fit = qint64(cursor->Remaining() / 4);
    m_values->Clear();
    for (qint64 i = 0; i < std::min(count, fit); ++i) {
        const double v = ReadDgnInt32(cursor) * kFraction;
        m_values->Append(&v, 1);
    }
    m_values->Compact();
    return count <= fit;
}

template <int Type> bool CBSplineValues<Type>::ReadV8(RawCursor *cursor) {
    if (!CElement::ReadV8(cursor))
        return false;
    // The attribute offset counts 16-bit words and marks the end of the values. An offset of 36 is
    // 72 bytes, less the 32 of the header leaves 40, so 5 doubles.
    const qint64 bytes = 2 * qint64(m_attrOffset) - 32;
    const qint64 count = bytes > 0 ? bytes / 8 : 0;
    const qint64 fit = qint64(cursor->Remaining() / 8);
    m_values->Clear();
    for (qint64 i = 0; i < std::min(count, fit); ++i) {
        const double v = ReadLEDouble(cursor);
        m_values->Append(&v, 1);
    }
    m_values->Compact();
    return count <= fit;
}

template <int Type> void CBSplineValues<Type>::Update() {
    // Sizes are in 16-bit words, rounded up: 5 values take 32 + 40 = 72 bytes, 36 words. ReadV8
    // gets its count back from this size, since no count is stored with the values.
    SetSizes(this, qint32((32 + 8 * qint64(m_values->GetCount()) + 1) / 2));
    CountComponents();
}

template <int Type> bool CBSplineValues<Type>::WriteV8(RawWriter *cursor) {
    // The sizes must be brought up to date before the header goes out, because the list may have
    // been changed through its facade since the element was read.
    Update();
    const quint8 *start = cursor->pos;
    if (!WriteHeaderV8(cursor))
        return false;
    for (unsigned i = 0; i < m_values->GetCount(); ++i)
        if (!cursor->PutDouble(m_values->Get(i)))
            return false;
    return WriteTail(this, cursor, start);
}

template <int Type> void CBSplineValues<Type>::Dump(const DumpCallback &callback) {
    callback(Type == 26 ? "B-Spline Knots" : "B-Spline Weights");
    DumpElementLines(callback);
    for (unsigned i = 0; i < m_values->GetCount(); ++i)
        callback(FormatLine("index:%i  weight:%g", int(i), m_values->Get(i)).c_str());
    // As in the other dumps here, a null line follows the last line of text.
    callback(nullptr);
}

template <int Type> CElement *CBSplineValues<Type>::Clone(bool markSource) {
    auto *copy = new CBSplineValues<Type>;
    // The copy goes in right after its source and fills a value list of its own, so that each
    // destructor deletes a different list. The source is marked as modified only on request.
    CopyTo(copy, false);
    copy->InsertAfter(this);
    if (markSource)
        SetModified();
    copy->m_values->Assign(*m_values);
    return copy;
}

// The member templates are defined in this source file, so the two types in use are instantiated
// here for the rest of the program to link against.
template class CBSplineValues<26>;
template class CBSplineValues<28>;

// ---- poles

template <int D> CBSplinePoles<D>::CBSplinePoles() {
    // Poles are type 21 in both dimensions; the facade and Prop_3D tell a 3D element from a 2D
    // one.
    if constexpr (D == 2)
        this->InstallFace(new IBSplinePoles(this));
    else
        this->InstallFace(new IBSplinePoles3(this));
    this->m_type = 21;
    this->m_properties = D == 2 ? Prop_SCREEN : Prop_SCREEN | Prop_3D;
}

template <int D> bool CBSplinePoles<D>::ReadV7(RawCursor *cursor) {
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    const unsigned n = ReadDgnWord(cursor);
    // Version 7 has no tag before its points. It is set to 0 so that a later WriteV8, which stores
    // the tag, does not write one left from an earlier read.
    this->m_pointTag = 0;
    return this->ReadPointsV7(cursor, n);
}

template <int D> bool CBSplinePoles<D>::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    this->m_pointTag = ReadLE32(cursor);
    // A count above 0x7FFFFFFF is taken as no points at all, not as a huge list.
    return !cursor->overrun && this->ReadPointsV8(cursor, n > 0x7FFFFFFFu ? 0 : n);
}

template <int D> void CBSplinePoles<D>::Update() {
    // 112 bytes come before the points, the last 8 of them the count and the tag, then 8 bytes for
    // each coordinate. Four 3D poles give 112 + 96 = 208 bytes, 104 words; four 2D poles give 176
    // bytes, 88 words.
    SetSizes(this, qint32((112 + 8 * D * qint64(this->Count()) + 1) / 2));
    CGraphicElement::Update();
}

template <int D> bool CBSplinePoles<D>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    // The chain follows the order in which ReadV8 takes the fields and stops at the first part
    // that does not fit.
    return this->WriteHeaderV8(cursor) && this->WriteV8Graphic(cursor) && cursor->PutLE32(this->Count()) &&
           cursor->PutLE32(this->m_pointTag) && this->WritePoints(cursor) && WriteTail(this, cursor, start);
}

template <int D> void CBSplinePoles<D>::Dump(const DumpCallback &callback) {
    callback(D == 2 ? "2d B-Spline poles" : "3d B-Spline poles");
    this->DumpGraphicLines(callback);
    callback(FormatLine(" Number of poles: %i", int(this->Count())).c_str());
    for (unsigned i = 0; i < this->Count(); ++i)
        callback(FormatLine("pole: %i, at: %s", int(i + 1),
                            FormatP(this, *this->m_points->GetPoint(i), "").c_str())
                     .c_str());
    callback(nullptr);
}

template <int D> CElement *CBSplinePoles<D>::Clone(bool markSource) {
    auto *copy = new CBSplinePoles<D>;
    this->FinishClone(copy, markSource);
    this->CopyPointsTo(copy);
    return copy;
}

// Draws the poles joined by straight lines, that is the control polygon; the curve itself is drawn
// by the header element, CBSpline.
template <int D> void CBSplinePoles<D>::Draw(CRecordWalker *, IGDevice *device) {
    SetSymbology(this, device);
    if (this->Count())
        DrawLineString(device, this->Count(), this->Points());
}

template class CBSplinePoles<2>;
template class CBSplinePoles<3>;

// ---- curve header

CBSpline::CBSpline() : CGraphicElement(NoFaceTag{}) {
    InstallFace(new IBSpline(this));
    m_type = 27;
    // A new header is 2D; IBSpline::Make turns it into a 3D one when its file is 3D.
    m_properties = Prop_SCREEN;
}

CBSpline::~CBSpline() {
    delete m_nurb2;
    delete m_nurb3;
}

bool CBSpline::ReadV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    m_componentCount = CountDgnComponents32(cursor, start);
    const quint8 *b = cursor->Take(2);
    // The counts are signed 16-bit values here, so 0xFFFF reads as -1. GatherComponents replaces
    // them with the counts of the components it finds.
    m_poleCount = qint16(ReadDgnWord(cursor));
    m_knotCount = qint16(ReadDgnWord(cursor));
    if (!b)
        return false;
    // The low four bits are stored twice, in bits 0-3 and again in bits 10-13. For example 0x42
    // maps to 0x82 and gains 0x800, giving 0x882: degree 2 + 1 = 3, with the weight bit 0x80 set.
    m_params = MapV7Flags(b[0]) | (quint32(b[0] & 0x0F) << 10);
    return !cursor->overrun;
}

bool CBSpline::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    m_params = ReadLE32(cursor);
    m_poleCount = qint32(ReadLE32(cursor));
    m_knotCount = qint32(ReadLE32(cursor));
    // A component count that was cut off or does not fit a qint32 becomes 0. Only the cut-off data
    // makes the read fail.
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    return !cursor->overrun;
}

void CBSpline::Update() {
    // A fixed 120 bytes: the 104 that poles also have before their count, and four 32-bit words
    // for components, flags, poles and knots.
    SetSizes(this, 60);
    CGraphicElement::Update();
}

bool CBSpline::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    return WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(quint32(m_componentCount)) &&
           cursor->PutLE32(m_params) && cursor->PutLE32(quint32(m_poleCount)) &&
           cursor->PutLE32(quint32(m_knotCount)) && WriteTail(this, cursor, start);
}

void CBSpline::Dump(const DumpCallback &callback) {
    // The curve is built as drawing builds it, so a dump shows the same before and after a draw.
    RefreshCurve();
    callback("B-Spline curve Header");
    DumpGraphicLines(callback);
    // Flags and counts are printed after RefreshCurve, so the weight bit and the pole and knot
    // counts are those of the components found, not those last read from the header.
    callback(FormatLine("elements: %i, flags: %04x", m_componentCount, m_params).c_str());
    callback(FormatLine("nr. poles: %i, nr. knots: %i", m_poleCount, m_knotCount).c_str());
    if (Is3D() && m_nurb3)
        m_nurb3->Dump(callback);
    else if (!Is3D() && m_nurb2)
        m_nurb2->Dump(callback);
    callback(nullptr);
}

CElement *CBSpline::Clone(bool markSource) {
    auto *copy = new CBSpline;
    FinishClone(copy, markSource);
    // Only header values are copied. The curves and the component pointers belong to the source;
    // copying a curve pointer would have it deleted twice.
    copy->m_params = m_params;
    copy->m_poleCount = m_poleCount;
    copy->m_knotCount = m_knotCount;
    return copy;
}

// Rebuilds the curve only when the stamp over components, their values, the flags and the
// dimension has changed. A build that gave no curve counts as built too, so it is not tried again
// until something in the stamp changes.
void CBSpline::RefreshCurve() {
    const quint64 stamp = GatherComponents();
    if (m_curveBuilt && stamp == m_curveStamp)
        return;
    delete m_nurb2;
    delete m_nurb3;
    // MakeNurb2 and MakeNurb3 delete the old curve themselves, so both pointers must be null
    // before either is called. Dropping both also leaves no 2D curve behind when the element has
    // become 3D.
    m_nurb2 = nullptr;
    m_nurb3 = nullptr;
    if (Is3D())
        MakeNurb3();
    else
        MakeNurb2();
    m_curveStamp = stamp;
    m_curveBuilt = true;
}

// Looks up the component elements afresh and returns a hash-like stamp of what a curve is made
// from. If a kind occurs more than once, the last one counts. The pointers found are not owned,
// and they hold only as long as the components stay in place, so each user here gathers again
// first.
quint64 CBSpline::GatherComponents() {
    SourceStamp stamp;
    m_poles2 = nullptr;
    m_poles3 = nullptr;
    m_weights = nullptr;
    m_knots = nullptr;
    // The weight bit follows the components: it is cleared here and set again only when a weight
    // element turns up, whatever the header said.
    m_params &= ~0x80u;
    CRecordWalker *walker = MakeLiveWalker(nullptr);
    if (!walker) {
        stamp.AddValue(m_params);
        stamp.AddValue(Is3D());
        return stamp.Value();
    }
    while (CRecord *r = walker->Next()) {
        // Stamping the record's address as well notices a component replaced by another one with
        // equal values.
        stamp.AddValue(r);
        if (auto *p3 = dynamic_cast<CBSplinePoles<3> *>(r)) {
            m_poles3 = p3;
            m_poleCount = qint32(p3->Count());
            for (unsigned i = 0; i < p3->m_points->GetCount(); ++i)
                stamp.AddValue(*p3->m_points->GetPoint(i));
        } else if (auto *p2 = dynamic_cast<CBSplinePoles<2> *>(r)) {
            m_poles2 = p2;
            m_poleCount = qint32(p2->Count());
            for (unsigned i = 0; i < p2->m_points->GetCount(); ++i)
                stamp.AddValue(*p2->m_points->GetPoint(i));
        } else if (auto *k = dynamic_cast<CBSplineKnots *>(r)) {
            m_knots = k;
            // The header counts interior knots; a complete stored vector holds the end knots too.
            const qint64 values = k->m_values->GetCount();
            // A complete vector has degree + 1 knots at each end, and the degree is the low bits
            // plus 1, hence the 2. A cubic has low bits 2, so 2 * (2 + 2) = 8 end knots; 12 stored
            // values with bit 27 set count as 4 interior ones.
            const qint64 ends = 2 * (qint64(m_params & 0x1Fu) + 2);
            m_knotCount = qint32((m_params & (1u << 27)) && values >= ends ? values - ends : values);
            for (unsigned i = 0; i < k->m_values->GetCount(); ++i)
                stamp.AddValue(k->m_values->Get(i));
        } else if (auto *w = dynamic_cast<CBSplineWeights *>(r)) {
            m_weights = w;
            m_params |= 0x80u;
            for (unsigned i = 0; i < w->m_values->GetCount(); ++i)
                stamp.AddValue(w->m_values->Get(i));
        }
    }
    delete walker;
    // The flags go in after the walk, when the weight bit has its final value; stamped before it,
    // a change in that bit would be missed.
    stamp.AddValue(m_params);
    stamp.AddValue(Is3D());
    return stamp.Value();
}

// Builds the full knot vector for a curve of degree p, or an empty one when there is no knot
// element or too few knots. A curve needs p + points + 1 knots: an open cubic with 6 points needs
// 10, made of 4 zeros, 2 stored interior knots and 4 ones.
std::vector<double> CBSpline::KnotVector(int p, int points) const {
    std::vector<double> knots;
    if (!m_knots)
        return knots;
    const bool closed = m_params & 0x100u;
    IDblArray *stored = m_knots->m_values;
    const unsigned m = stored->GetCount();
    // A closed curve gets only p zeros in front but p + 1 ones behind. A closed cubic with 5 poles
    // counts 8 points and needs 12 knots: 3 + 5 stored + 4. An open one with bit 27 set is stored
    // complete and gets no end knots.
    if (closed)
        knots.assign(std::size_t(p), 0.0);
    else if (!(m_params & (1u << 27)))
        knots.assign(std::size_t(p + 1), 0.0);
    for (unsigned i = 0; i < m; ++i)
        knots.push_back(stored->Get(i));
    if (closed || !(m_params & (1u << 27)))
        knots.insert(knots.end(), std::size_t(p + 1), 1.0);
    // Too short for the curve: the curve's own uniform knots instead.
    if (knots.size() < std::size_t(p + points + 1))
        knots.clear();
    return knots;
}

namespace {

// Shared by the 2D and 3D curves, which differ only in their types. The flags give the degree
// minus 1 in bits 0-4 and closed in 0x100. The knots are in a temporary vector of the caller that
// is gone once the curve has been made, and an empty one is passed on as null.
template <typename Nurb, typename Poles>
Nurb *BuildCurve(BSplineParams params, Poles *poles, CBSplineWeights *weights,
                 const std::vector<double> &knots) {
    const int p = int(params & 0x1Fu) + 1;
    const bool closed = params & 0x100u;
    const int g = int(poles->Count());
    // One weight a pole or none: a short weight list would be read past its end.
    const double *w = weights && weights->m_values->GetCount() >= unsigned(g) && g > 0
                          ? weights->m_values->GetAt(0)
                          : nullptr;
    return Nurb::Make(p, closed, g, poles->Points(), knots.empty() ? nullptr : knots.data(), w);
}

} // namespace

// Builds the 2D curve from the components as they are now, or returns null when no 2D poles are
// present. The result stays owned by this element: the caller must not delete it, and it is gone
// after the next build.
IGNurb2 *CBSpline::MakeNurb2() {
    GatherComponents();
    if (!m_poles2)
        return nullptr;
    const int p = int(m_params & 0x1Fu) + 1;
    const int g = int(m_poles2->Count());
    // A closed curve counts p more points than it has poles, for the part that overlaps at the
    // seam: 5 poles of a closed cubic give 8. The poles themselves are passed on unrepeated.
    const int points = (m_params & 0x100u) ? g + p : g;
    IGNurb2 *nurb = BuildCurve<IGNurb2>(m_params, m_poles2, m_weights, KnotVector(p, points));
    delete m_nurb2;
    m_nurb2 = nurb;
    return m_nurb2;
}

// The 3D counterpart of MakeNurb2, with the same ownership. Which of the two is called is up to
// the caller; each looks only for poles of its own dimension, not at Is3D.
IGNurb3 *CBSpline::MakeNurb3() {
    GatherComponents();
    if (!m_poles3)
        return nullptr;
    const int p = int(m_params & 0x1Fu) + 1;
    const int g = int(m_poles3->Count());
    const int points = (m_params & 0x100u) ? g + p : g;
    IGNurb3 *nurb = BuildCurve<IGNurb3>(m_params, m_poles3, m_weights, KnotVector(p, points));
    delete m_nurb3;
    m_nurb3 = nurb;
    return m_nurb3;
}

// Strokes the curve with 16 segments for each step from pole to pole: 5 poles give 64 segments,
// one pole or none gives 0. The product is computed in 64 bits and capped at 1048576, so a wild
// pole count cannot overflow the int.
void CBSpline::Draw(CRecordWalker *, IGDevice *device) {
    SetSymbology(this, device);
    RefreshCurve();
    // The pole count is the component's once a curve is built; a header's own value may be anything.
    const int segments = int(std::min<qint64>(16 * std::max<qint64>(qint64(m_poleCount) - 1, 0), 1 << 20));
    if (m_nurb2) {
        // Stroke returns a list that has to be deleted here, and it may be null or empty;
        // GetPoint(0) is asked for only when there is a point.
        std::unique_ptr<INList2> points(m_nurb2->Stroke(0, 1, segments));
        if (points && points->GetCount())
            device->DrawLineString2D(points->GetCount(), points->GetPoint(0));
    }
    if (m_nurb3) {
        std::unique_ptr<INList3> points(m_nurb3->Stroke(0, 1, segments));
        if (points && points->GetCount())
            device->DrawLineString3D(points->GetCount(), points->GetPoint(0));
    }
}

// ---- surface boundary

CBSplineSBoundary::CBSplineSBoundary() : CElement(NoFaceTag{}), m_points(INList2::Make()) {
    InstallFace(new IBSplineSBoundary(this));
    m_type = 25;
}

CBSplineSBoundary::~CBSplineSBoundary() {
    delete m_points;
}

namespace {
// Reads as many of the n points as the remaining bytes hold, so a wrong count cannot cause a huge
// allocation. A point takes 8 bytes in version 7 and 16 in version 8: with 40 bytes left and n =
// 10, version 7 gives 5 points. The caller owns the list and sees from its count that points are
// missing.
INList2 *ReadBoundaryPoints(RawCursor *c, quint32 n, bool v7) {
    const unsigned fit = unsigned(c->Remaining() / (v7 ? 8 : 16));
    const unsigned count = unsigned(std::min<quint64>(n, fit));
    INList2 *list = INList2::Make(count);
    if (!list)
        return nullptr;
    for (unsigned i = 0; i < count; ++i) {
        GPOINT2 *p = list->GetPoint(i);
        if (v7) {
            p->x = ReadDgnInt32(c) * kFraction;
            p->y = ReadDgnInt32(c) * kFraction;
        } else {
            ReadV8Point(c, p);
        }
    }
    return list;
}
} // namespace

bool CBSplineSBoundary::ReadV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CElement::ReadV7(cursor))
        return false;
    // As with the knots, the data starts at byte 36, here with the 16-bit boundary number and
    // point count.
    cursor->pos = start + 28;
    if (!cursor->Skip(8))
        return false;
    m_number = ReadDgnWord(cursor);
    const quint32 n = ReadDgnWord(cursor);
    // The old list is given up only when a new one exists, so m_points is not set to null. Points
    // read from a shortened element are kept although the result is then false.
    if (INList2 *list = ReadBoundaryPoints(cursor, n, true)) {
        delete m_points;
        m_points = list;
    }
    return !cursor->overrun && m_points->GetCount() == n;
}

bool CBSplineSBoundary::ReadV8(RawCursor *cursor) {
    if (!CElement::ReadV8(cursor))
        return false;
    // Version 8 has 32-bit words for number and count where version 7 has 16-bit ones.
    m_number = ReadLE32(cursor);
    const quint32 n = ReadLE32(cursor);
    if (INList2 *list = ReadBoundaryPoints(cursor, n, false)) {
        delete m_points;
        m_points = list;
    }
    return !cursor->overrun && m_points->GetCount() == n;
}

void CBSplineSBoundary::Update() {
    // 40 bytes stand before the points, 32 of header and 4 each for number and count. Four points
    // give 40 + 64 = 104 bytes, 52 words.
    SetSizes(this, qint32((40 + 16 * qint64(m_points->GetCount()) + 1) / 2));
    CountComponents();
}

bool CBSplineSBoundary::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    if (!WriteHeaderV8(cursor) || !cursor->PutLE32(m_number) || !cursor->PutLE32(m_points->GetCount()))
        return false;
    for (unsigned i = 0; i < m_points->GetCount(); ++i)
        if (!WritePoint(cursor, *m_points->GetPoint(i)))
            return false;
    return WriteTail(this, cursor, start);
}

void CBSplineSBoundary::Dump(const DumpCallback &callback) {
    callback(FormatLine("BSpline Surface Boundary %i - %i points", int(m_number), int(m_points->GetCount()))
                 .c_str());
    callback(nullptr);
}

CElement *CBSplineSBoundary::Clone(bool markSource) {
    auto *copy = new CBSplineSBoundary;
    CopyTo(copy, false);
    copy->InsertAfter(this);
    if (markSource)
        SetModified();
    copy->m_number = m_number;
    // If the list cannot be cloned, the copy keeps the one its constructor made.
    if (INList2 *list = m_points->Clone()) {
        delete copy->m_points;
        copy->m_points = list;
    }
    return copy;
}

// ---- surface header

CBSplineSurf::CBSplineSurf() : CGraphicElement(NoFaceTag{}) {
    InstallFace(new IBSplineSurf(this));
    m_type = 24;
    m_properties = Prop_SCREEN;
}

CBSplineSurf::~CBSplineSurf() {
    delete m_surface;
}

bool CBSplineSurf::ReadV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    m_componentCount = CountDgnComponents32(cursor, start);
    const quint8 *u = cursor->Take(2);
    m_params.polesU = ReadDgnWord(cursor);
    m_params.knotsU = ReadDgnWord(cursor);
    m_params.rulesU = ReadDgnWord(cursor);
    // The V block repeats the layout of the U block: two flag bytes, then poles, knots and rules.
    // Both flag pointers are tested before they are used below.
    const quint8 *v = cursor->Take(2);
    m_params.polesV = ReadDgnWord(cursor);
    m_params.knotsV = ReadDgnWord(cursor);
    m_params.rulesV = ReadDgnWord(cursor);
    if (!u || !v)
        return false;
    // The first byte is mapped as for curves and the second goes to bits 9-16. A first byte of
    // 0xC2 gives 0x182: degree 3, rational (0x80) and closed in U (0x100).
    m_params.flagsU = MapV7Flags(u[0]) | (quint32(u[1]) << 9);
    // The V flags have a layout of their own: bit 6 of the first byte goes to 0x20 and bit 0 of
    // the second to 0x40, which means closed in V. Bytes 0x43 and 0x01 give 0x63, that is degree 4
    // and closed.
    m_params.flagsV = (v[0] & 0x0Fu) | (quint32(v[0] & 0x40u) >> 1) | (quint32(v[1] & 0x01u) << 6);
    return !cursor->overrun;
}

bool CBSplineSurf::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    // The parameters are filled as eight 32-bit words in a row, so flagsU must stay the first
    // field and the order of the fields is the order in the file. WriteV8 relies on the same
    // layout.
    quint32 *words = &m_params.flagsU;
    for (int i = 0; i < 8; ++i)
        words[i] = ReadLE32(cursor);
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    return !cursor->overrun;
}

void CBSplineSurf::Update() {
    // A fixed 140 bytes: 104 before the component count, 4 for the count and 32 for the eight
    // parameter words.
    SetSizes(this, 70);
}

bool CBSplineSurf::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    if (!WriteHeaderV8(cursor) || !WriteV8Graphic(cursor) || !cursor->PutLE32(quint32(m_componentCount)))
        return false;
    const quint32 *words = &m_params.flagsU;
    for (int i = 0; i < 8; ++i)
        if (!cursor->PutLE32(words[i]))
            return false;
    return WriteTail(this, cursor, start);
}

void CBSplineSurf::Dump(const DumpCallback &callback) {
    const BSplineSurfParams &p = m_params;
    callback(FormatLine("Complex BSpline Surface Header - #elements: %i", m_componentCount).c_str());
    callback(FormatLine("U flags: %04x, U poles:%i, U knots: %i, U rules:%i", p.flagsU, int(p.polesU),
                        int(p.knotsU), int(p.rulesU))
                 .c_str());
    callback(FormatLine("V flags: %04x, V poles:%i, V knots: %i, V rules:%i", p.flagsV, int(p.polesV),
                        int(p.knotsV), int(p.rulesV))
                 .c_str());
    // Unlike the curve's dump, this one builds nothing: the surface appears only if a draw or
    // MakeNurbSurf has made it before.
    if (m_surface)
        m_surface->Dump(callback);
    callback(nullptr);
}

CElement *CBSplineSurf::Clone(bool markSource) {
    auto *copy = new CBSplineSurf;
    FinishClone(copy, markSource);
    copy->m_params = m_params;
    // The counts in use are taken over, but not the surface, which the source owns; the copy makes
    // its own when it is drawn.
    copy->m_usedU = m_usedU;
    copy->m_usedV = m_usedV;
    return copy;
}

// Builds the surface anew at each call from the live components and deletes the previous one, so
// pointers returned earlier become invalid. Each 3D pole element is one row in U, a weight element
// belongs to the row before it, and one knot element holds the U knots followed by the V knots.
// Null is returned when a row, a weight list or the knots fall short of the header's counts.
IGNurbSurf *CBSplineSurf::MakeNurbSurf() {
    delete m_surface;
    m_surface = nullptr;
    m_boundary = nullptr;
    const bool rational = m_params.flagsU & 0x80u;
    const int degreeU = int(m_params.flagsU & 0x1Fu) + 1;
    const bool closedU = m_params.flagsU & 0x100u;
    const int degreeV = int(m_params.flagsV & 0x1Fu) + 1;
    const bool closedV = m_params.flagsV & 0x40u;
    // These counts are taken before the checks, so GetPoleCountU and GetPoleCountV report the
    // header's values even when no surface results. The clamp only keeps them within an int.
    m_usedU = int(std::min<quint32>(m_params.polesU, 0x7FFFFFFF));
    m_usedV = int(std::min<quint32>(m_params.polesV, 0x7FFFFFFF));
    // Counts are believed only as far as the components hold the rows and knots they promise.
    if (m_params.polesU == 0 || m_params.polesV == 0 || m_params.polesU > 0xFFFF || m_params.polesV > 0xFFFF)
        return nullptr;
    const int polesU = int(m_params.polesU);
    // A row closed in U is lengthened by degree - 1 repeated poles: 6 poles of a closed cubic make
    // rows of 8.
    const int nU = polesU + (closedU ? degreeU - 1 : 0);
    std::vector<NurbSurfPole> grid;
    std::unique_ptr<IDblArray> knotsU, knotsV;
    int rows = 0;
    bool complete = true;
    CRecordWalker *walker = MakeLiveWalker(nullptr);
    while (CRecord *r = walker ? walker->Next() : nullptr) {
        if (auto *poles = dynamic_cast<CBSplinePoles<3> *>(r)) {
            // A row that is too short, or one row too many, spoils the surface, but the walk goes
            // on so that the walker is still deleted below and a boundary is still found. Surplus
            // poles in a row are ignored.
            if (poles->Count() < unsigned(polesU) || unsigned(rows) >= m_params.polesV) {
                complete = false;
                continue;
            }
            for (int i = 0; i < polesU; ++i) {
                const GPOINT3 &p = *poles->m_points->GetPoint(unsigned(i));
                // The weight stays 1.0 unless a weight element follows this row.
                grid.push_back({p.x, p.y, p.z, 1.0});
            }
            const std::size_t rowStart = grid.size() - std::size_t(polesU);
            // The repeated poles start at the row's second one: with 6 poles and a length of 8,
            // poles 1 and 2 (counted from 0) are appended.
            for (int i = 1; i <= nU - polesU; ++i) {
                const NurbSurfPole wrapped = grid[rowStart + std::size_t(i)];
                grid.push_back(wrapped);
            }
            ++rows;
        } else if (auto *weights = dynamic_cast<CBSplineWeights *>(r)) {
            // Weights before the first row have no poles to apply to and are passed over.
            if (rows == 0)
                continue;
            if (weights->m_values->GetCount() < unsigned(polesU)) {
                complete = false;
                continue;
            }
            // Points at the row added last. The pointer is good only in this branch, where the
            // grid does not grow.
            NurbSurfPole *row = grid.data() + std::size_t(rows - 1) * std::size_t(nU);
            for (int i = 0; i < polesU; ++i)
                row[i].w = weights->m_values->Get(unsigned(i));
            // The repeated poles take the weights of the poles they copy, by the same shift: with
            // 6 poles, entry 6 takes the weight of 1 and entry 7 that of 2.
            for (int i = polesU; i < nU; ++i)
                row[i].w = row[i - polesU + 1].w;
        } else if (auto *knots = dynamic_cast<CBSplineKnots *>(r)) {
            IDblArray *values = knots->m_values;
            // The counts are added in 64 bits, since the sum of two 32-bit counts could wrap to a
            // small number and pass the test.
            if (quint64(m_params.knotsU) + m_params.knotsV > values->GetCount()) {
                complete = false;
                continue;
            }
            knotsU.reset();
            knotsV.reset();
            if (m_params.knotsU) {
                knotsU.reset(IDblArray::Make());
                // With 4 U and 3 V knots, values 0-3 go to U and the V list below starts at value
                // 4. A count of 0 leaves that direction's list null.
                knotsU->Append(values->GetAt(0), m_params.knotsU);
            }
            if (m_params.knotsV) {
                knotsV.reset(IDblArray::Make());
                knotsV->Append(values->GetAt(m_params.knotsU), m_params.knotsV);
            }
        } else if (auto *boundary = dynamic_cast<CBSplineSBoundary *>(r)) {
            // Only remembered, not owned, and not used in making the surface.
            m_boundary = boundary;
        }
    }
    delete walker;
    // From here on the grid holds exactly polesV full rows of nU poles, which the row arithmetic
    // below depends on.
    if (!complete || rows != int(m_params.polesV))
        return nullptr;
    // Closing in V repeats whole rows as U repeats poles, from the second row on: 5 rows of a
    // closed cubic become 7. Rows already there set the limit when the degree is higher than their
    // number.
    if (closedV)
        for (int j = 1; j < degreeV && j < rows; ++j)
            for (int i = 0; i < nU; ++i) {
                const NurbSurfPole wrapped = grid[std::size_t(j) * std::size_t(nU) + std::size_t(i)];
                grid.push_back(wrapped);
            }
    const int nV = int(grid.size()) / nU;

    // Puts the same value several times before and after the stored knots; an empty side is left
    // out.
    auto pad = [](IDblArray *k, int front, double frontValue, int back, double backValue) {
        std::vector<double> f(std::size_t(front), frontValue), b(std::size_t(back), backValue);
        if (front)
            k->Insert(f.data(), unsigned(front), 0);
        if (back)
            k->Append(b.data(), unsigned(back));
    };
    if (knotsU) {
        // The same end knots as in CBSpline::KnotVector: degree zeros in front when closed, degree
        // + 1 when open, and degree + 1 ones behind. Open U knots with bit 27 set are already
        // complete.
        if (closedU)
            pad(knotsU.get(), degreeU, 0.0, degreeU + 1, 1.0);
        else if (!(m_params.flagsU & (1u << 27)))
            pad(knotsU.get(), degreeU + 1, 0.0, degreeU + 1, 1.0);
    }
    if (knotsV) {
        if (closedV) {
            // A closed V direction continues its knots periodically: the last ones less 1 go in
            // front, the first ones plus 1 go behind. Degree 2 with knots 0, 0.25, 0.5, 0.75 gets
            // -0.5, -0.25 in front and 1, 1.25, 1.5 behind. Where there are too few knots, -1 and
            // 1 stand in.
            const unsigned m = knotsV->GetCount();
            std::vector<double> front, back;
            for (int i = degreeV; i > 0; --i)
                front.push_back(m >= unsigned(i) ? knotsV->Get(m - unsigned(i)) - 1.0 : -1.0);
            for (int i = 0; i <= degreeV; ++i)
                back.push_back(unsigned(i) < m ? knotsV->Get(unsigned(i)) + 1.0 : 1.0);
            // Both ends were computed beforehand, because this insertion shifts the positions of
            // the stored knots.
            knotsV->Insert(front.data(), unsigned(front.size()), 0);
            knotsV->Append(back.data(), unsigned(back.size()));
        } else if (!(m_params.flagsV & 0x80u)) {
            // In V it is 0x80 that marks a complete vector; in the U flags that bit means
            // rational, and bit 27 has this part.
            pad(knotsV.get(), degreeV + 1, 0.0, degreeV + 1, 1.0);
        }
    }
    IArray *poles = IArray::Make(sizeof(NurbSurfPole), 1, 32);
    if (!grid.empty())
        poles->Append(grid.data(), unsigned(grid.size()));
    // The knot lists are released to the surface and the pole array goes in as a plain pointer, so
    // nothing here deletes them after the call.
    m_surface = IGNurbSurf::Make(degreeU, closedU, nU, knotsU.release(), degreeV, closedV, nV,
                                 knotsV.release(), poles, rational);
    return m_surface;
}

// Draws the surface as a net of lines, first those of constant v, then those of constant u. The
// surface is built again for each draw, so changed parameters or components show at once.
void CBSplineSurf::Draw(CRecordWalker *, IGDevice *device) {
    MakeNurbSurf();
    SetSymbology(this, device);
    if (!m_surface)
        return;
    const quint32 rulesU = std::min(m_params.rulesU, kMaxRules);
    const quint32 rulesV = std::min(m_params.rulesV, kMaxRules);
    const bool closedU = m_params.flagsU & 0x100u;
    const bool closedV = m_params.flagsV & 0x40u;
    // One buffer serves both directions and must hold the longer line: 3 and 5 rules need 8 * 5 +
    // 1 = 41 points. With the cap of 256 rules it stays at 2049 points or fewer.
    std::vector<GPOINT3> line(std::max(8 * rulesU, 8 * rulesV) + 1);
    // The loops run from 0 to a inclusive, so 4 rules draw 5 lines, and 4 lines when closed in U.
    // The minimum of 1 keeps 1.0 / a defined when the rule count is 0 or 1.
    const int a = std::max(int(rulesU) - (closedU ? 1 : 0), 1);
    const int b = std::max(int(rulesV) - (closedV ? 1 : 0), 1);
    // A line crosses the rules of the other direction, so its samples follow that count: a line of
    // constant v has 8 for each V rule, plus the end point.
    const int samplesU = int(8 * rulesV) + 1;
    const int samplesV = int(8 * rulesU) + 1;
    double v = 0.0;
    // The loop counts k and not v, since the summed steps of v may miss 1.0 by a rounding error
    // and the last line would be lost.
    for (int k = 0; k <= a; ++k, v += 1.0 / a) {
        double u = 0.0;
        for (int i = 0; i < samplesU; ++i, u += 1.0 / double(std::max(8 * rulesV, 1u)))
            m_surface->Evaluate(u, v, &line[std::size_t(i)]);
        device->DrawLineString3D(unsigned(samplesU), line.data());
    }
    double u = 0.0;
    for (int k = 0; k <= b; ++k, u += 1.0 / b) {
        double w = 0.0;
        for (int i = 0; i < samplesV; ++i, w += 1.0 / double(std::max(8 * rulesU, 1u)))
            m_surface->Evaluate(u, w, &line[std::size_t(i)]);
        device->DrawLineString3D(unsigned(samplesV), line.data());
    }
}

// Covers the surface with four-sided facets, 8 for each rule in a direction: 2 U rules and 4 V
// rules give steps of 1/32 in u and 1/16 in v, 512 facets. A rule count of 0 is treated as 1.
void CBSplineSurf::DrawFacets(CRecordWalker *, IGDevice *device) {
    MakeNurbSurf();
    SetSymbology(this, device);
    if (!m_surface)
        return;
    const double du = 1.0 / (8.0 * std::max<quint32>(std::min(m_params.rulesV, kMaxRules), 1));
    const double dv = 1.0 / (8.0 * std::max<quint32>(std::min(m_params.rulesU, kMaxRules), 1));
    const bool closedU = m_params.flagsU & 0x100u;
    const bool closedV = m_params.flagsV & 0x40u;
    if (m_fill)
        device->BeginFill(m_fill);
    // The limit lies just under 1 because the summed steps may stop slightly short of 1.0, which
    // would add a row of facets beyond the edge.
    for (double v = 0.0; v < 0.9999999999; v += dv) {
        for (double u = 0.0; u < 0.9999999999; u += du) {
            double u1 = u + du, v1 = v + dv;
            // On a closed surface the last facet ends at the parameter where the first one starts,
            // so the seam uses the same points on both sides.
            if (closedU && u1 >= 1.0)
                u1 -= 1.0;
            if (closedV && v1 >= 1.0)
                v1 -= 1.0;
            GPOINT3 q[5];
            m_surface->Evaluate(u, v, &q[0]);
            m_surface->Evaluate(u1, v, &q[1]);
            m_surface->Evaluate(u1, v1, &q[2]);
            m_surface->Evaluate(u, v1, &q[3]);
            // The first corner is repeated because the shape is passed as a closed outline of 5
            // points.
            q[4] = q[0];
            device->DrawShape3D(5, q);
        }
    }
    if (m_fill)
        device->EndFill(m_fill);
}

// ---- complex surface and solid headers

template <int Type> CSurfaceHdr<Type>::CSurfaceHdr() : CGraphicElement(NoFaceTag{}) {
    // Type 18 is a surface and type 19 a solid; their headers have the same layout and share all
    // code but the facade and the dump title.
    if constexpr (Type == 18)
        InstallFace(new ISurface(this));
    else
        InstallFace(new ISolid(this));
    m_type = Type;
    m_properties = Prop_3D | Prop_SCREEN;
}

template <int Type> bool CSurfaceHdr<Type>::ReadV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    m_componentCount = CountDgnComponents16(cursor, start);
    m_data.word = ReadDgnWord(cursor);
    const quint8 *b = cursor->Take(1);
    // In version 7 the first of the four values is a single byte and the other three are words. A
    // missing byte is stored as 0.
    m_data.shorts[0] = b ? *b : 0;
    for (int i = 1; i < 4; ++i)
        m_data.shorts[i] = ReadDgnWord(cursor);
    return !cursor->overrun;
}

template <int Type> bool CSurfaceHdr<Type>::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    m_data.word = ReadLE32(cursor);
    for (quint16 &s : m_data.shorts)
        s = ReadLE16(cursor);
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    return !cursor->overrun;
}

template <int Type> void CSurfaceHdr<Type>::Update() {
    // A fixed 120 bytes: 104 before the component count, 4 for the count, 4 for the word and 8 for
    // the four 16-bit values.
    SetSizes(this, 60);
}

template <int Type> bool CSurfaceHdr<Type>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(quint32(m_componentCount)) &&
              cursor->PutLE32(m_data.word);
    // Once a write has failed, ok stops the remaining values and the tail from being written.
    for (quint16 s : m_data.shorts)
        ok = ok && cursor->PutLE16(s);
    return ok && WriteTail(this, cursor, start);
}

template <int Type> void CSurfaceHdr<Type>::Dump(const DumpCallback &callback) {
    callback(FormatLine(Type == 18 ? "Complex Surface Header - Nr elements: %i"
                                   : "Complex Solid Header - Nr elements: %i",
                        m_componentCount)
                 .c_str());
    callback(nullptr);
}

template <int Type> CElement *CSurfaceHdr<Type>::Clone(bool markSource) {
    auto *copy = new CSurfaceHdr<Type>;
    FinishClone(copy, markSource);
    copy->m_data = m_data;
    return copy;
}

template class CSurfaceHdr<18>;
template class CSurfaceHdr<19>;

// ---- facades

namespace {
// The cast is unchecked. It holds because each facade is installed by the constructor of the very
// class it is cast to here.
template <typename T> T *Impl(CRecord *r) {
    return static_cast<T *>(r);
}
} // namespace

IBSplineKnots *IBSplineKnots::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IBSplineKnots, CBSplineKnots>(f, l, m);
}
// Hands out the element's own list, not a copy: changes to it are changes to the element and are
// counted at the next write, and the caller must not delete it.
IDblArray *IBSplineKnots::GetKnots() {
    return Impl<CBSplineKnots>(m_impl)->m_values;
}
IBSplineWeights *IBSplineWeights::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IBSplineWeights, CBSplineWeights>(f, l, m);
}
IDblArray *IBSplineWeights::GetWeights() {
    return Impl<CBSplineWeights>(m_impl)->m_values;
}
IBSplinePoles *IBSplinePoles::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IBSplinePoles, CBSplinePoles<2>>(f, l, m);
}
// The element's own list again; the pole count in the file is taken from it when writing.
INList2 *IBSplinePoles::GetPoints() {
    return Impl<CBSplinePoles<2>>(m_impl)->m_points;
}
IBSplinePoles3 *IBSplinePoles3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IBSplinePoles3, CBSplinePoles<3>>(f, l, m);
}
INList3 *IBSplinePoles3::GetPoints() {
    return Impl<CBSplinePoles<3>>(m_impl)->m_points;
}

IBSpline *IBSpline::Make(IDgnFile *f, unsigned l, unsigned m) {
    IBSpline *face = MakeElement<IBSpline, CBSpline>(f, l, m);
    auto *impl = Impl<CBSpline>(face->m_impl);
    // Without a file the header stays 2D, as the constructor left it.
    if (impl->File() && impl->File()->Is3D())
        impl->Set3D();
    return face;
}
// Gathers first, so that components added or removed since the last call are seen. The list
// belongs to the pole element and is null when there is no 2D one.
INList2 *IBSpline::GetPoles2() {
    auto *e = Impl<CBSpline>(m_impl);
    e->GatherComponents();
    return e->m_poles2 ? e->m_poles2->m_points : nullptr;
}
INList3 *IBSpline::GetPoles3() {
    auto *e = Impl<CBSpline>(m_impl);
    e->GatherComponents();
    return e->m_poles3 ? e->m_poles3->m_points : nullptr;
}
IDblArray *IBSpline::GetWeights() {
    auto *e = Impl<CBSpline>(m_impl);
    e->GatherComponents();
    return e->m_weights ? e->m_weights->m_values : nullptr;
}
// Returns the knots as stored, without the end knots that KnotVector adds for building the curve.
IDblArray *IBSpline::GetKnots() {
    auto *e = Impl<CBSpline>(m_impl);
    e->GatherComponents();
    return e->m_knots ? e->m_knots->m_values : nullptr;
}
// The weight bit 0x80 is as of the last gathering; call GatherComponents first when components may
// have changed.
BSplineParams IBSpline::GetParams() {
    return Impl<CBSpline>(m_impl)->m_params;
}
// The new flags are part of the stamp, so the next draw rebuilds the curve. The weight bit given
// here does not last: the next gathering sets it by the components.
void IBSpline::SetParams(BSplineParams params) {
    Impl<CBSpline>(m_impl)->m_params = params;
}
IGNurb2 *IBSpline::MakeNurb2() {
    return Impl<CBSpline>(m_impl)->MakeNurb2();
}
IGNurb3 *IBSpline::MakeNurb3() {
    return Impl<CBSpline>(m_impl)->MakeNurb3();
}
void IBSpline::GatherComponents() {
    Impl<CBSpline>(m_impl)->GatherComponents();
}

IBSplineSBoundary *IBSplineSBoundary::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IBSplineSBoundary, CBSplineSBoundary>(f, l, m);
}
unsigned IBSplineSBoundary::GetBoundaryNumber() {
    return Impl<CBSplineSBoundary>(m_impl)->m_number;
}
void IBSplineSBoundary::SetBoundaryNumber(unsigned n) {
    Impl<CBSplineSBoundary>(m_impl)->m_number = n;
}
INList2 *IBSplineSBoundary::GetBoundaryPoints() {
    return Impl<CBSplineSBoundary>(m_impl)->m_points;
}

IBSplineSurf *IBSplineSurf::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IBSplineSurf, CBSplineSurf>(f, l, m);
}
// Points into the element, so values changed through it take effect at the next MakeNurbSurf,
// which both Draw and DrawFacets call.
BSplineSurfParams *IBSplineSurf::GetSurfaceParams() {
    return &Impl<CBSplineSurf>(m_impl)->m_params;
}
IGNurbSurf *IBSplineSurf::MakeNurbSurf() {
    return Impl<CBSplineSurf>(m_impl)->MakeNurbSurf();
}
// The header's count as of the last MakeNurbSurf, without the poles repeated for a closed surface.
int IBSplineSurf::GetPoleCountU() {
    return Impl<CBSplineSurf>(m_impl)->m_usedU;
}
int IBSplineSurf::GetPoleCountV() {
    return Impl<CBSplineSurf>(m_impl)->m_usedV;
}
void IBSplineSurf::DrawFacets(CRecordWalker *walker, IGDevice *device) {
    Impl<CBSplineSurf>(m_impl)->DrawFacets(walker, device);
}

ISurface *ISurface::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ISurface, CSurfaceHdr<18>>(f, l, m);
}
SurfaceHeaderData *ISurface::GetHeaderData() {
    return &Impl<CSurfaceHdr<18>>(m_impl)->m_data;
}
ISolid *ISolid::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ISolid, CSurfaceHdr<19>>(f, l, m);
}
SurfaceHeaderData *ISolid::GetHeaderData() {
    return &Impl<CSurfaceHdr<19>>(m_impl)->m_data;
}

} // namespace dgn
