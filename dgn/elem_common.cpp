// Helpers shared by the element classes, and the choice of class from a record's type.
#include "dgn/internal/elem_impl.h"

#include "dgn/internal/cplx_impl.h"

#include "dgn/design_file.h"
#include "dgn/geom_matrix.h"
#include "dgn/misc_stg.h"

#include <QtCore/QString>

namespace dgn {
namespace elem {

// Gives the element classes their common steps for sizing, reading and writing a record, and turns
// a record's type number into a new element object. A class sets its sizes with SetSizes, writes
// header and body, then lets WriteTail fill up to the offset SetSizes stored and add the linkages.
// Overloads on GPOINT2 and GPOINT3 let a template over the dimension use one name for both. The
// two Make functions at the end fall back to CUnknownElement, so their callers get an object for
// any type number.
void SetSizes(CElement *e, qint32 attributeWords) {
    // Sizes count 16-bit words, and the offset leaves out the record's first 4 bytes: 68 words put
    // the end of the data at byte 4 + 2 * 68 = 140.
    e->m_attrOffset = attributeWords;
    // Linkage bytes are rounded up to whole words, so 5 bytes take 3 words; WriteTail adds the
    // matching pad byte.
    e->m_words = attributeWords + (e->Linkages()->WrittenSize() + 1) / 2;
}

// Must follow SetSizes, since the stored offset decides where the linkages begin. The gap after
// the body is filled from kept first and then with zeros: with the data end at 116, the cursor at
// 108 and 5 kept bytes, 5 are copied and 3 zeros follow. A body already at or past the data end
// gets no filler.
bool WriteTail(CElement *e, RawWriter *cursor, const quint8 *recordStart, const QByteArray &kept) {
    const qint64 dataEnd = 4 + 2 * qint64(e->m_attrOffset);
    const qint64 at = cursor->pos - recordStart;
    const qint64 keep = qBound<qint64>(0, dataEnd - at, kept.size());
    if (keep > 0 && !cursor->Put(kept.constData(), std::size_t(keep)))
        return false;
    if (at + keep < dataEnd && !cursor->PutZeros(std::size_t(dataEnd - at - keep)))
        return false;
    if (!e->Linkages()->WriteRaw(cursor, recordStart))
        return false;
    if ((cursor->pos - recordStart) & 1)
        return cursor->PutZeros(1);
    return true;
}

// Collects what a reader left between its cursor and the data end, as a copy that outlives the
// record buffer; the result suits the kept argument of WriteTail. Empty after an overrun or when
// the body was read to its end.
QByteArray TailBytes(const CElement *e, const RawCursor &cursor, const quint8 *recordStart) {
    const qint64 dataEnd = qMin<qint64>(4 + 2 * qint64(e->m_attrOffset), cursor.end - recordStart);
    const qint64 at = cursor.pos - recordStart;
    if (cursor.overrun || at < 0 || at >= dataEnd)
        return {};
    return QByteArray(reinterpret_cast<const char *>(cursor.pos), qsizetype(dataEnd - at));
}

GEXTENTS MeasureExtents(CGraphicElement *e) {
    GEXTENTS out{0, 0, 0, 0, 0, 0, false};
    e->GetExtents(&out);
    return out;
}

void SetSymbology(CGraphicElement *e, IGDevice *device) {
    device->SetColor(quint32(e->m_color));
    device->SetWeight(quint32(e->m_weight));
    device->SetStyle(quint32(e->m_style));
}

QByteArray LinkageText(const CElement *e, int key) {
    return e->Linkages()->GetText(key);
}

void AssignBytes(IStg *s, const quint8 *bytes, std::size_t n) {
    s->Clear();
    // An absent or zero-length source leaves the string empty, not at its old value.
    if (!bytes || !n)
        return;
    // QByteArray puts a zero byte after its data, which the source bytes may lack.
    const QByteArray copy(reinterpret_cast<const char *>(bytes), qsizetype(n));
    s->Append(copy.constData(), unsigned(n));
}

// Null when the element belongs to no file or the id is not found. The type is not checked, so a
// caller has to test it before casting further, as CLine does for intersections.
CElement *FindInFile(CElement *e, ElementId id) {
    IDgnFile *file = e->GetFileFace();
    IRecord *r = file ? file->FindElement(&id) : nullptr;
    return r ? static_cast<CElement *>(r->GetImpl()) : nullptr;
}

// Reports nothing itself: running past the end shows in the cursor's overrun flag, which the
// callers test after their last read.
void ReadV7Point(RawCursor *c, GPOINT2 *p) {
    p->x = ReadDgnInt32(c);
    p->y = ReadDgnInt32(c);
}
void ReadV7Point(RawCursor *c, GPOINT3 *p) {
    p->x = ReadDgnInt32(c);
    p->y = ReadDgnInt32(c);
    p->z = ReadDgnInt32(c);
}
void ReadV8Point(RawCursor *c, GPOINT2 *p) {
    p->x = ReadLEDouble(c);
    p->y = ReadLEDouble(c);
}
void ReadV8Point(RawCursor *c, GPOINT3 *p) {
    p->x = ReadLEDouble(c);
    p->y = ReadLEDouble(c);
    p->z = ReadLEDouble(c);
}
bool WritePoint(RawWriter *w, const GPOINT2 &p) {
    return w->PutDouble(p.x) && w->PutDouble(p.y);
}
bool WritePoint(RawWriter *w, const GPOINT3 &p) {
    return w->PutDouble(p.x) && w->PutDouble(p.y) && w->PutDouble(p.z);
}
bool WriteQuat(RawWriter *w, const QROT &q) {
    return w->PutDouble(q.w) && w->PutDouble(q.x) && w->PutDouble(q.y) && w->PutDouble(q.z);
}
void ReadV8Quat(RawCursor *c, QROT *q) {
    q->w = ReadLEDouble(c);
    q->x = ReadLEDouble(c);
    q->y = ReadLEDouble(c);
    q->z = ReadLEDouble(c);
}
void ReadV7Quat(RawCursor *c, QROT *q) {
    double v[4];
    ReadDgnQuat(c, v);
    *q = {v[0], v[1], v[2], v[3]};
}

std::string FormatP(const CElement *e, const GPOINT2 &p, const char *prefix) {
    const double c[2] = {p.x, p.y};
    return e->FormatPoint(c, 2, prefix);
}
std::string FormatP(const CElement *e, const GPOINT3 &p, const char *prefix) {
    const double c[3] = {p.x, p.y, p.z};
    return e->FormatPoint(c, 3, prefix);
}

void TForm(const TMAT *m, GPOINT2 *p) {
    TFormP2(m, p);
}
void TForm(const TMAT *m, GPOINT3 *p) {
    TFormP3(m, p);
}
void DrawLineString(IGDevice *d, unsigned n, GPOINT2 *p) {
    d->DrawLineString2D(n, p);
}
void DrawLineString(IGDevice *d, unsigned n, GPOINT3 *p) {
    d->DrawLineString3D(n, p);
}
// The unnamed pointer argument only picks the overload, so callers can pass null.
INList2 *MakeList(unsigned n, GPOINT2 *) {
    return INList2::Make(n);
}
INList3 *MakeList(unsigned n, GPOINT3 *) {
    return INList3::Make(n);
}

} // namespace elem

// The one place where a graphic record's class is chosen from its type.
CElement *MakeGraphicElementV7(int type, int level, bool is3D) {
    // The cast on one branch gives both sides of a conditional a common type; two different class
    // pointers would not compile.
    switch (type) {
    case 2:
        return is3D ? static_cast<CElement *>(new CCellHdr<3>) : new CCellHdr<2>;
    case 3:
        return is3D ? static_cast<CElement *>(new CLine<3>) : new CLine<2>;
    case 4:
        return is3D ? static_cast<CElement *>(new CVertexElement<3, 4>) : new CVertexElement<2, 4>;
    case 5:
        // Type 5 makes a CXRef only at level 9, and type 66 only at level 5; other levels drop to
        // CUnknownElement.
        if (level == 9)
            return new CXRef;
        break;
    case 6:
        return is3D ? static_cast<CElement *>(new CVertexElement<3, 6>) : new CVertexElement<2, 6>;
    case 11:
        return is3D ? static_cast<CElement *>(new CVertexElement<3, 11>) : new CVertexElement<2, 11>;
    case 12:
        return new CComplex<12>;
    case 14:
        return new CComplex<14>;
    case 15:
        return is3D ? static_cast<CElement *>(new CConicArc<3, false>) : new CConicArc<2, false>;
    case 16:
        return is3D ? static_cast<CElement *>(new CConicArc<3, true>) : new CConicArc<2, true>;
    case 17:
        return is3D ? static_cast<CElement *>(new CText<3>) : new CText<2>;
    case 22:
        return is3D ? static_cast<CElement *>(new CPointString<3>) : new CPointString<2>;
    case 23:
        return new CCone3;
    case 18:
    case 19:
    case 21:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 33:
    case 36:
    case 87:
    case 88:
    case 90:
    case 91:
        // A null answer means there is no class for this type and dimension, and the break leads
        // to CUnknownElement.
        if (CElement *e = MakeComplexElementV7(type, is3D))
            return e;
        break;
    case 34:
        return new CSymDef;
    case 35:
        return new CSymRef;
    case 37:
        return is3D ? static_cast<CElement *>(new CTag<3>) : new CTag<2>;
    case 66:
        if (level == 5)
            return new CXRef;
        break;
    default:
        break;
    }
    return new CUnknownElement;
}

CElement *MakeGraphicElementV8(int type, bool is3D) {
    switch (type) {
    case 2:
        return is3D ? static_cast<CElement *>(new CCellHdr<3>) : new CCellHdr<2>;
    case 3:
        return is3D ? static_cast<CElement *>(new CLine<3>) : new CLine<2>;
    case 4:
        return is3D ? static_cast<CElement *>(new CVertexElement<3, 4>) : new CVertexElement<2, 4>;
    case 6:
        return is3D ? static_cast<CElement *>(new CVertexElement<3, 6>) : new CVertexElement<2, 6>;
    case 7:
        return is3D ? static_cast<CElement *>(new CTextNode<3>) : new CTextNode<2>;
    case 11:
        return is3D ? static_cast<CElement *>(new CVertexElement<3, 11>) : new CVertexElement<2, 11>;
    case 12:
        return new CComplex<12>;
    case 13:
        return new CConic;
    case 14:
        return new CComplex<14>;
    case 15:
        return is3D ? static_cast<CElement *>(new CConicArc<3, false>) : new CConicArc<2, false>;
    case 16:
        return is3D ? static_cast<CElement *>(new CConicArc<3, true>) : new CConicArc<2, true>;
    case 17:
        return is3D ? static_cast<CElement *>(new CText<3>) : new CText<2>;
    case 22:
        return is3D ? static_cast<CElement *>(new CPointString<3>) : new CPointString<2>;
    case 23:
        // Here a cone needs is3D, while the V7 switch makes one in either case.
        if (is3D)
            return new CCone3;
        break;
    case 18:
    case 19:
    case 21:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 33:
    case 36:
    case 87:
    case 88:
    case 90:
    case 91:
    case 101:
    case 102:
    case 103:
    case 105:
        if (CElement *e = MakeComplexElementV8(type, is3D))
            return e;
        break;
    case 34:
        return new CSymDef;
    case 35:
        return new CSymRef;
    case 37:
        return is3D ? static_cast<CElement *>(new CTag<3>) : new CTag<2>;
    case 100:
        return new CXRef;
    default:
        break;
    }
    return new CUnknownElement;
}

} // namespace dgn
