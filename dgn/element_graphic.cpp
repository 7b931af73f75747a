/*
 * Adds what a drawable element needs on top of the header: symbology, properties, range and fill,
 * read from fixed-size parts of the record. Extents are found by drawing: GetExtents runs the
 * virtual Draw against a measuring device and ComputeRange stores the result, so a class that
 * overrides Draw gets both. DrawComponents and TransformComponents pass an operation on to a
 * header's components, and FinishClone completes a copy. The IEntity methods at the end forward to
 * the implementation object behind the face.
 */
#include "dgn/internal/element_impl.h"

#include "dgn/draw_extents.h"
#include "dgn/internal/enumerator_impl.h"

#include <cmath>
#include <memory>

namespace dgn {

CGraphicElement::CGraphicElement() : CGraphicElement(NoFaceTag{}) {
    InstallFace(new IEntity(this));
}

CGraphicElement::CGraphicElement(NoFaceTag) : CElement(NoFaceTag{}) {
    m_flags = 0x1100;
    m_words = 56;
    m_attrOffset = 56;
}

CGraphicElement::~CGraphicElement() {
    delete m_fill;
}

void CGraphicElement::SetFillInfo(IFillInfo *fill) {
    // The element owns its fill. Setting the same pointer again must not delete it and then keep
    // it.
    if (fill == m_fill)
        return;
    delete m_fill;
    m_fill = fill;
}

// These 72 bytes follow the 36-byte header: 24 for group, properties and symbology, then six
// 8-byte range values. The length is checked once here for all the reads below.
bool CGraphicElement::ReadV8Graphic(RawCursor *cursor) {
    if (cursor->Remaining() < 72) {
        cursor->Take(72);
        return false;
    }
    m_graphicGroup = ReadLE32(cursor);
    m_graphicAttr = ReadLE32(cursor);
    m_properties = ReadLE16(cursor);
    m_propExtra = ReadLE16(cursor);
    m_style = qint32(ReadLE32(cursor));
    m_weight = qint32(ReadLE32(cursor));
    m_color = qint32(ReadLE32(cursor));
    m_range.lowX = qint64(ReadLE64(cursor));
    m_range.lowY = qint64(ReadLE64(cursor));
    m_range.lowZ = qint64(ReadLE64(cursor));
    m_range.sizeX = qint64(ReadLE64(cursor));
    m_range.sizeY = qint64(ReadLE64(cursor));
    m_range.sizeZ = qint64(ReadLE64(cursor));
    return true;
}

bool CGraphicElement::ReadV8(RawCursor *cursor) {
    return CElement::ReadV8(cursor) && ReadV8Graphic(cursor);
}

bool CGraphicElement::WriteV8Graphic(RawWriter *cursor) const {
    return cursor->PutLE32(m_graphicGroup) && cursor->PutLE32(m_graphicAttr) &&
           cursor->PutLE16(m_properties) && cursor->PutLE16(m_propExtra) &&
           cursor->PutLE32(quint32(m_style)) && cursor->PutLE32(quint32(m_weight)) &&
           cursor->PutLE32(quint32(m_color)) && cursor->PutLE64(quint64(m_range.lowX)) &&
           cursor->PutLE64(quint64(m_range.lowY)) && cursor->PutLE64(quint64(m_range.lowZ)) &&
           cursor->PutLE64(quint64(m_range.sizeX)) && cursor->PutLE64(quint64(m_range.sizeY)) &&
           cursor->PutLE64(quint64(m_range.sizeZ));
}

bool CGraphicElement::WriteV8(RawWriter *cursor) {
    return WriteHeaderV8(cursor) && WriteV8Graphic(cursor);
}

namespace {
quint16 WordAt(const quint8 *p) {
    return quint16(p[0] | (p[1] << 8));
}
// High word first, though the bytes within each word are low first: 01 00 02 00 is 0x00010002, or
// 65538.
quint32 Int32At(const quint8 *p) {
    return (quint32(WordAt(p)) << 16) | WordAt(p + 2);
}
} // namespace

// Must run while the cursor stands at the start of the record, and leaves it there. It reads the
// lengths itself because m_words is not set yet. An early return leaves id and linkages as they
// were.
void CGraphicElement::ReadV7Linkages(const RawCursor &record) {
    const quint8 *start = record.pos;
    const qint64 available = record.Remaining();
    if (available < 36)
        return;
    const quint16 props = WordAt(start + 32);
    if (!(props & 0x0800))
        return;
    // The size word counts from byte 4, the offset word from byte 32. A size of 40 and an offset
    // of 20 give bytes 72 to 84, so 12 bytes of linkages.
    const qint64 length = qMin<qint64>(4 + 2 * qint64(WordAt(start + 2)), available);
    const qint64 from = 32 + 2 * qint64(WordAt(start + 30));
    if (from < length)
        m_linkages->SetRaw(start + from, int(length - from));
    else
        m_linkages->SetRaw(nullptr, 0);
    m_id = m_linkages->GetElementId();
}

bool CGraphicElement::ReadV7Graphic(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (cursor->Remaining() < 36) {
        CElement::ReadV7(cursor);
        cursor->Take(36);
        return false;
    }
    CElement::ReadV7(cursor);
    m_graphicGroup = WordAt(start + 28);
    const quint16 stored = WordAt(start + 32);
    // Bit 0x0800 says in the stored word that linkages are present, but is Prop_3D in
    // m_properties. It is masked off here, and 3D is taken from the file below.
    m_properties = quint16((stored & 0x000F) | (stored & 0xF000));
    const quint16 symbology = WordAt(start + 34);
    // Style is in bits 0 to 2, weight in bits 3 to 7, colour above them: 0x0512 is style 2, weight
    // 2, colour 5.
    m_style = symbology & 0x7;
    m_weight = (symbology >> 3) & 0x1F;
    m_color = symbology >> 8;
    if (stored & 0x0100)
        m_flags |= ElementFlag_Locked;
    m_flags |= ElementFlag_Graphics;
    if (m_file && m_file->Is3D())
        m_properties |= Prop_3D;
    // Stored values are biased by 2^31; sizes wrap modulo 2^32 before widening.
    quint32 v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = Int32At(start + 4 + 4 * i);
    // A low of 0x80000064 becomes 100. With a high of 0x800000C8 the size is 100 too, since the
    // bias cancels in the subtraction.
    m_range.lowX = qint32(v[0] - 0x80000000u);
    m_range.lowY = qint32(v[1] - 0x80000000u);
    m_range.lowZ = qint32(v[2] - 0x80000000u);
    m_range.sizeX = qint32(v[3] - v[0]);
    m_range.sizeY = qint32(v[4] - v[1]);
    m_range.sizeZ = qint32(v[5] - v[2]);
    cursor->pos = start + 36;
    return true;
}

bool CGraphicElement::ReadV7(RawCursor *cursor) {
    ReadV7Linkages(*cursor);
    return ReadV7Graphic(cursor);
}

// Without a file or a level entry the element counts as visible, and whatever ByLevelSymbology
// held before stays in force. A hidden element does not change it either.
bool CGraphicElement::IsHidden() {
    if (m_properties & Prop_INVISIBLE)
        return true;
    if (!m_file)
        return false;
    quint16 attributes = 0;
    const DgnSymbology *symbology = m_file->LevelEntry(m_level, &attributes);
    if (!symbology)
        return false;
    if ((attributes & 0x4000) || !(attributes & 0x0020))
        return true;
    ByLevelSymbology = *symbology;
    return false;
}

quint16 CGraphicElement::GetLevelFlags() const {
    quint16 attributes = 0;
    if (!m_file || !m_file->LevelEntry(m_level, &attributes))
        return 0;
    return attributes;
}

const DgnSymbology *CGraphicElement::GetLevelSymbology() const {
    quint16 attributes = 0;
    return m_file ? m_file->LevelEntry(m_level, &attributes) : nullptr;
}

// Defaults for a class without geometry of its own: nothing is drawn, so the extents are invalid
// and ComputeRange leaves the stored range alone.
void CGraphicElement::Draw(CRecordWalker *, IGDevice *) {}
bool CGraphicElement::Transform(TMAT *) {
    return false;
}
bool CGraphicElement::QueryPoint(int, int, GPOINT3 *) {
    return false;
}
bool CGraphicElement::GetAssociationPoint(const void *, GPOINT3 *) {
    return false;
}

// Draw gets no walker here, so an override has to accept null. The extents belong to the device
// and are copied out before it is freed; out may be null when the result alone is wanted.
bool CGraphicElement::GetExtents(GEXTENTS *out) {
    std::unique_ptr<IGExtents> device(IGExtents::Make());
    if (!device) {
        if (out)
            out->valid = false;
        return false;
    }
    // Measured within the budget of one measure: shared cells nested wide and deep stop there.
    drawbudget::WorkMeter meter;
    device->SetMeter(&meter);
    Draw(nullptr, device.get());
    const GEXTENTS *e = device->GetExtents();
    if (out)
        *out = *e;
    return e->valid;
}

namespace {
// Truncated toward zero into 32 bits; values out of that range are held at its ends.
qint64 ToUor(double v) {
    // NaN is the one value unequal to itself. The limits are tested before the cast, which is
    // undefined for a double outside the integer's range: -7.9 gives -7 and 3e9 gives 2147483647.
    if (!(v == v))
        return 0;
    v = std::trunc(v);
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483648LL;
    return qint64(qint32(v));
}
} // namespace

// Sizes are cut from the full difference, not from the cut corners: 0.6 to 10.4 gives low 0 and
// size 9. Without Prop_3D the stored z values stay untouched.
void CGraphicElement::ComputeRange() {
    GEXTENTS e{};
    if (!GetExtents(&e))
        return;
    m_range.sizeX = ToUor(e.highX - e.lowX);
    m_range.sizeY = ToUor(e.highY - e.lowY);
    m_range.lowX = ToUor(e.lowX);
    m_range.lowY = ToUor(e.lowY);
    if (m_properties & Prop_3D) {
        m_range.sizeZ = ToUor(e.highZ - e.lowZ);
        m_range.lowZ = ToUor(e.lowZ);
    }
}

void CGraphicElement::Update() {
    ComputeRange();
    CountComponents();
}

void CGraphicElement::DumpGraphicLines(const DumpCallback &callback) const {
    DumpElementLines(callback);
    callback(FormatLine("color: %i, lweight: %i, lstyle: %i, props: 0x%04x", m_color, m_weight, m_style,
                        unsigned(m_properties))
                 .c_str());
    std::string special;
    if (quint32(m_color) == quint32(Color_BYLEVEL))
        special += "Color_BYLEVEL  ";
    if (quint32(m_color) == quint32(Color_BYCELL))
        special += "Color_BYCELL  ";
    if (quint32(m_weight) == quint32(Weight_BYLEVEL))
        special += "Weight_BYLEVEL  ";
    if (quint32(m_weight) == quint32(Weight_BYCELL))
        special += "Weight_BYCELL  ";
    if (quint32(m_style) == quint32(LStyle_BYLEVEL))
        special += "LStyle_BYLEVEL  ";
    if (quint32(m_style) == quint32(LStyle_BYCELL))
        special += "LStyle_BYCELL  ";
    if (!special.empty())
        callback(special.c_str());
    if (m_fill)
        callback("Fill Info present");
    static const struct {
        quint16 bit;
        const char *name;
    } props[] = {{Prop_3D, "3D "},     {Prop_PLANAR, "PLANAR "},    {Prop_SCREEN, "SCREEN "},
                 {Prop_HOLE, "HOLE "}, {Prop_NSNAP, "NSNAP "},      {Prop_INVISIBLE, "INVISIBLE "},
                 {Prop_NEW, "NEW "},   {Prop_MODIFIED, "MODIFIED "}};
    static const char *const classes[] = {"PRIMARY",      "COMPONENT",        "CONSTRUCTION",     "DIMENSION",
                                          "PRIMARY_RULE", "LINEAR_PATTERNED", "CONSTRUCTION_RULE"};
    std::string line;
    for (const auto &p : props)
        if (m_properties & p.bit)
            line += p.name;
    const int cls = GetClass();
    line += cls < 7 ? std::string("Class ") + classes[cls] : std::string("Class ?");
    callback(line.c_str());
}

void CGraphicElement::Dump(const DumpCallback &callback) {
    DumpGraphicLines(callback);
    callback(nullptr);
}

void CGraphicElement::LoadFillInfo() {
    if (m_fill)
        return;
    // The result is not stored here: the method relies on MakeFor attaching the fill to the
    // element, so that SetFillInfo(nullptr) can delete one of kind none.
    IFillInfo *fill = IFillInfo::MakeFor(this);
    if (fill && fill->GetKind() == FillKind_None)
        SetFillInfo(nullptr);
}

// Each component is drawn with the caller's walker, not the one made here. Once the device refuses
// more work the rest are left undrawn, and the break still reaches the delete below.
void CGraphicElement::DrawComponents(CRecordWalker *walker, IGDevice *device) {
    if (device->WorkCut())
        return;
    CRecordWalker *components = MakeLiveWalker(walker);
    if (!components)
        return;
    components->m_graphicsOnly = true;
    // Counted on the device's meter: a cell of many components drawn through many shared cells.
    while (CRecord *r = components->Next())
        if (auto *g = dynamic_cast<CGraphicElement *>(r)) {
            if (!device->TakeWork(ElementWork))
                break;
            g->Draw(walker, device);
        }
    delete components;
}

void CGraphicElement::TransformComponents(TMAT *matrix) {
    CRecordWalker *components = MakeWalker(nullptr);
    if (!components)
        return;
    while (CRecord *r = components->Next()) {
        auto *g = dynamic_cast<CGraphicElement *>(r);
        if (g && (g->m_flags & ElementFlag_Graphics))
            g->Transform(matrix);
    }
    delete components;
}

// Leaves out m_fill, since both elements would delete the same object. FinishClone has a separate
// fill made for the copy.
void CGraphicElement::CopyGraphicTo(CGraphicElement *target) const {
    target->m_graphicGroup = m_graphicGroup;
    target->m_graphicAttr = m_graphicAttr;
    target->m_properties = m_properties;
    target->m_propExtra = m_propExtra;
    target->m_style = m_style;
    target->m_weight = m_weight;
    target->m_color = m_color;
    target->m_range = m_range;
}

void CGraphicElement::FinishClone(CGraphicElement *copy, bool markSource) {
    CopyTo(copy, false);
    // CopyTo has put the copy in front of the source. Directly behind a source header it would
    // fall inside the source's own range.
    copy->InsertAfter(m_end ? m_end : this); // after the source's components, if it has any
    if (markSource)
        SetModified();
    CopyGraphicTo(copy);
    if (m_fill)
        IFillInfo::MakeFor(copy);
}

// IEntity forwarders

namespace {
// The cast is unchecked, so an IEntity face belongs on a CGraphicElement or a class derived from
// it, and on nothing else.
CGraphicElement *G(CRecord *impl) {
    return static_cast<CGraphicElement *>(impl);
}
} // namespace

void IEntity::Draw(CRecordWalker *walker, IGDevice *device) {
    G(m_impl)->Draw(walker, device);
}
bool IEntity::Transform(TMAT *matrix) {
    return G(m_impl)->Transform(matrix);
}
bool IEntity::GetAssociationPoint(const void *association, GPOINT3 *out) {
    return G(m_impl)->GetAssociationPoint(association, out);
}
bool IEntity::QueryPoint(int kind, int argument, GPOINT3 *out) {
    return G(m_impl)->QueryPoint(kind, argument, out);
}
bool IEntity::Is3D() const {
    return G(m_impl)->Is3D();
}
void IEntity::Clear3D() {
    G(m_impl)->Clear3D();
}
void IEntity::Set3D() {
    G(m_impl)->Set3D();
}
int IEntity::GetColor() const {
    return G(m_impl)->m_color;
}
// Stores the field and no more, as do the setters for style, weight, graphic group and properties;
// marking the element modified is up to the caller.
void IEntity::SetColor(int color) {
    G(m_impl)->m_color = color;
}
int IEntity::GetStyle() const {
    return G(m_impl)->m_style;
}
void IEntity::SetStyle(int style) {
    G(m_impl)->m_style = style;
}
int IEntity::GetWeight() const {
    return G(m_impl)->m_weight;
}
void IEntity::SetWeight(int weight) {
    G(m_impl)->m_weight = weight;
}
unsigned IEntity::GetGraphicGroup() const {
    return G(m_impl)->m_graphicGroup;
}
void IEntity::SetGraphicGroup(unsigned group) {
    G(m_impl)->m_graphicGroup = group;
}
quint16 IEntity::GetProperties() const {
    return G(m_impl)->m_properties;
}
void IEntity::SetProperties(quint16 properties) {
    G(m_impl)->m_properties = properties;
}
int IEntity::GetClass() const {
    return G(m_impl)->GetClass();
}
void IEntity::SetClass(int elementClass) {
    G(m_impl)->SetClass(elementClass);
}
IFillInfo *IEntity::GetFillInfo() const {
    return G(m_impl)->FillInfo();
}
const DgnSymbology *IEntity::GetLevelSymbology() const {
    return G(m_impl)->GetLevelSymbology();
}
// Hands out the stored range itself, so writes through the pointer change the element. It can lag
// behind the geometry until Update runs, while GetExtents measures afresh.
DgnRange *IEntity::GetRange() {
    return &G(m_impl)->m_range;
}
void IEntity::GetExtents(GEXTENTS *out) {
    G(m_impl)->GetExtents(out);
}

} // namespace dgn
