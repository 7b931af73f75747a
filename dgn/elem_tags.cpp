// Attribute tags.
#include "dgn/internal/elem_impl.h"

#include "dgn/byte_array.h"
#include "dgn/draw_display.h"
#include "dgn/font_object.h"
#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"
#include "dgn/misc_stg.h"
#include "dgn/struct_elements.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace dgn {

using namespace elem;

namespace {

// Scales the stored length and height multipliers to text size in MakeText: a heightMultiplier of
// 1000 gives a height of 6.
constexpr double MultiplierToUor = 0.006;

// A record that ends early yields 0 here rather than an error, so ReadV7 can read its fixed fields
// in one run and test the cursor's overrun flag once afterwards.
qint32 NativeI32(RawCursor *c) {
    const quint8 *b = c->Take(4);
    return b ? qFromLittleEndian<qint32>(b) : 0;
}
quint16 NativeU16(RawCursor *c) {
    const quint8 *b = c->Take(2);
    return b ? qFromLittleEndian<quint16>(b) : 0;
}

} // namespace

// The base is built without a face because the tag installs its own ITag, which points back to
// this object. The text buffer is created here and lives as long as the tag, so the other methods
// use m_text without a null check; the 3D form differs in its properties by the extra 0x0800 bit.
template <int D> CTag<D>::CTag() : CGraphicElement(NoFaceTag{}), m_text(IStg::Make()) {
    InstallFace(new ITag<D>(this));
    m_type = 37;
    m_properties = D == 2 ? 0x1000 : 0x1800;
}

// The tag owns both value buffers. m_binary is made only when a binary value is read or cloned, so
// it may still be null here.
template <int D> CTag<D>::~CTag() {
    delete m_text;
    delete m_binary;
}

namespace {
// Reads the value of a tag by its type; a length beyond the record takes what is there.
template <int D> bool ReadValue(CTag<D> *t, RawCursor *c, bool v7) {
    // Text and numbers are reset first, so a tag read again with another value type does not keep
    // the earlier value.
    t->m_text->Clear();
    t->m_short = 0;
    t->m_long = 0;
    t->m_double = 0;
    const unsigned L = t->m_tag.valueLength;
    switch (t->m_tag.valueType) {
    case TagValue_Text: {
        // With a length of 10 and 6 bytes left, n is 6: those 6 bytes are kept, and the result is
        // false because 6 differs from 10.
        const unsigned n = qMin<unsigned>(L, unsigned(c->Remaining()));
        const quint8 *b = c->Take(n);
        elem::AssignBytes(t->m_text, b, n);
        return n == L;
    }
    case TagValue_Short:
        t->m_short = qint16(ReadLE16(c));
        break;
    case TagValue_Long:
        t->m_long = qint32(ReadLE32(c));
        break;
    case TagValue_Double:
        // The two versions encode doubles differently, so the flag picks the decoder; the integer
        // cases are the same for both.
        t->m_double = v7 ? ReadDgnDouble(c) : ReadLEDouble(c);
        break;
    case TagValue_Binary: {
        const unsigned n = qMin<unsigned>(L, unsigned(c->Remaining()));
        const quint8 *b = c->Take(n);
        // The tag owns this buffer, so the old one is freed before a new one takes its place. The
        // new one exists even when no bytes could be taken, and is then empty.
        delete t->m_binary;
        t->m_binary = IByteArray::Make(0u);
        if (b)
            t->m_binary->Append(b, n);
        return n == L;
    }
    // An unknown value type consumes nothing and is not an error in itself.
    default:
        break;
    }
    return !c->overrun;
}
} // namespace

// Reads the fields in exactly the order in which WriteV8 puts them; a change to one needs the same
// change in the other. The start of the record is kept because TailBytes needs it, along with the
// final cursor position, to find what follows the value.
template <int D> bool CTag<D>::ReadV8(RawCursor *cursor) {
    const quint8 *record = cursor->pos;
    m_tail.clear();
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    TagData &t = m_tag;
    for (double &v : t.carried1)
        v = ReadLEDouble(cursor);
    t.leadingWord = ReadLE16(cursor);
    t.flags = ReadLE16(cursor);
    t.leadingValue = qint32(ReadLE32(cursor));
    ReadV8Point(cursor, &t.origin);
    ReadV8Point(cursor, &t.offset);
    t.tagId = ReadLE16(cursor);
    t.valueType = ReadLE16(cursor);
    t.words[0] = ReadLE16(cursor);
    t.words[1] = ReadLE16(cursor);
    for (double &v : t.carried2)
        v = ReadLEDouble(cursor);
    t.lengthMultiplier = ReadLEDouble(cursor);
    t.heightMultiplier = ReadLEDouble(cursor);
    for (double &v : t.rotation)
        v = ReadLEDouble(cursor);
    for (quint32 &v : t.values)
        v = ReadLE32(cursor);
    t.font = qint32(ReadLE32(cursor));
    t.justification = qint16(ReadLE16(cursor));
    const quint8 *b = cursor->Take(2);
    t.bytes[0] = b ? b[0] : 0;
    t.bytes[1] = b ? b[1] : 0;
    t.value1 = ReadLE32(cursor);
    t.valueLength = ReadLE16(cursor);
    t.word2 = ReadLE16(cursor);
    t.value2 = ReadLE32(cursor);
    // Checked before the value is read, since the value type and length come from the fields above
    // and would mean nothing if the record had ended within them.
    if (cursor->overrun)
        return false;
    const bool ok = ReadValue(this, cursor, false);
    m_tail = TailBytes(this, *cursor, record);
    // Runs even when the value was cut short, so the set and target ids are filled in either way.
    ResolveLinks();
    return ok;
}

// Fills the same TagData as ReadV8 from the narrower version 7 fields: integers become doubles,
// and the set id comes straight from the record instead of from a linkage.
template <int D> bool CTag<D>::ReadV7(RawCursor *cursor) {
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    TagData &t = m_tag;
    m_id = quint32(NativeI32(cursor));
    t.leadingValue = qint16(NativeU16(cursor));
    t.flags = NativeU16(cursor);
    // The raw integer is kept apart from the origin because in an associative tag it is an element
    // id, not a coordinate. The braces below evaluate from left to right, so y is read before z.
    const qint32 originX = NativeI32(cursor);
    t.origin = {double(originX), double(NativeI32(cursor)), double(NativeI32(cursor))};
    t.offset.x = NativeI32(cursor);
    t.offset.y = NativeI32(cursor);
    t.offset.z = NativeI32(cursor);
    m_setId = quint32(NativeI32(cursor));
    t.tagId = NativeU16(cursor);
    t.valueType = NativeU16(cursor);
    cursor->Skip(32);
    t.lengthMultiplier = NativeI32(cursor);
    t.heightMultiplier = NativeI32(cursor);
    if constexpr (D == 3) {
        ReadNativeQuat(cursor, t.rotation);
        cursor->Skip(12);
    } else {
        // The 2D angle is stored in steps of 1/360000 degree and kept in radians: 32400000 is 90
        // degrees. Only the first rotation value is used in 2D, while 3D fills all four.
        t.rotation[0] = RAD(NativeI32(cursor) / 360000.0);
        cursor->Skip(24);
    }
    // Font and justification are one byte each here, unlike the wider version 8 fields, so both
    // lie in the range 0 to 255.
    const quint8 *fj = cursor->Take(2);
    t.font = fj ? fj[0] : 0;
    t.justification = fj ? fj[1] : 0;
    cursor->Skip(4);
    t.valueLength = NativeU16(cursor);
    cursor->Skip(2);
    if (cursor->overrun)
        return false;
    const bool ok = ReadValue(this, cursor, true);
    // Entering the tag in the file's index under its id lets later lookups by id find it; a tag
    // without a file skips this.
    if (m_file)
        m_file->IndexElement(quint32(m_id), this);
    m_targetId = quint32(originX);
    // An associative tag stands where its element's point is; without that point its stored x is
    // the element's id, so it is not drawn. Only elements read before the tag are found here.
    if (t.flags & 1) {
        GPOINT3 p;
        auto *target = dynamic_cast<CGraphicElement *>(Target());
        if (target && target->QueryPoint(0, 0, &p))
            t.origin = p;
        else
            m_displayable = false;
    }
    return ok;
}

// Walks the dependency linkages and takes the tag set from kind 0 and the target element from kind
// 1. Results gather in locals, so an id that no linkage supplies keeps its earlier value, and if
// several linkages supply the same one, the last wins. It can be called repeatedly, and callers do
// so before using the ids, because SetLinks changes only the linkages.
template <int D> void CTag<D>::ResolveLinks() {
    int cursor = 0;
    ElementId setId = 0, targetId = 0;
    while (const quint8 *l = m_linkages->Next(&cursor)) {
        if (ILinkageList::IsShort(l) || qFromLittleEndian<quint16>(l + 2) != LinkageId_Dependency)
            continue;
        const int available = m_linkages->Available(l);
        if (available < 8)
            continue;
        // The kind decides where the id lies. A set id takes 8 bytes at offset 12, so 20 bytes
        // must be available; a target id starts at offset 20 and is read as 64 bits if 28 bytes
        // are there, or as 32 bits if only 24 are. Shorter linkages are passed over.
        const quint16 kind = qFromLittleEndian<quint16>(l + 6);
        if (kind == 0 && available >= 20)
            setId = qFromLittleEndian<quint64>(l + 12);
        else if (kind == 1 && available >= 24)
            targetId =
                available >= 28 ? qFromLittleEndian<quint64>(l + 20) : qFromLittleEndian<quint32>(l + 20);
    }
    // Without linkages, the ids a version 7 record held.
    if (!setId)
        setId = m_setId;
    if (!targetId)
        targetId = m_targetId;
    m_setId = setId;
    m_targetId = targetId;
}

// Returns null unless the id leads to an element of type 39. Dump and GetTagSet rely on that check
// when they cast the face to ITagSet without testing it.
template <int D> CElement *CTag<D>::TagSet() {
    CElement *set = m_setId ? FindInFile(this, m_setId) : nullptr;
    return set && set->GetType() == 39 ? set : nullptr;
}

// The target may be of any type, so callers that need its geometry must test it with a
// dynamic_cast.
template <int D> CElement *CTag<D>::Target() {
    return m_targetId ? FindInFile(this, m_targetId) : nullptr;
}

// Second attempt at placing an associative tag whose element was not found by ReadV7, for use once
// more elements have been read. Tags that are already displayable, or not associative, are left
// alone.
template <int D> void CTag<D>::PlaceOnTarget() {
    if (m_displayable || !(m_tag.flags & 1))
        return;
    GPOINT3 p;
    auto *target = dynamic_cast<CGraphicElement *>(Target());
    if (target && target->QueryPoint(0, 0, &p)) {
        m_tag.origin = p;
        m_displayable = true;
    } else {
        // Invisible, so that a version 8 copy, which holds no such state, is not drawn either.
        m_properties |= Prop_INVISIBLE;
    }
}

// Each 64-bit id is passed as its low half, then its high half: 0x100000002 becomes 2 and 1. The
// members m_setId and m_targetId are not touched; they follow at the next ResolveLinks.
template <int D> void CTag<D>::SetLinks(ElementId setId, ElementId targetId) {
    m_linkages->AddDependency(0x2717, 0, quint32(setId), quint32(setId >> 32));
    m_linkages->AddDependency2(0x2710, 1, quint32(targetId), quint32(targetId >> 32));
}

template <int D> const char *CTag<D>::GetValueText() {
    // Numeric and binary descriptions share this one buffer, so the returned pointer holds its
    // text only until the next call; copy it to keep it. A text value is returned straight from
    // m_text instead.
    static char buffer[64];
    switch (m_tag.valueType) {
    case TagValue_Text:
        return m_text->GetText();
    case TagValue_Short:
        std::snprintf(buffer, sizeof buffer, "%i", int(m_short));
        break;
    case TagValue_Long:
        std::snprintf(buffer, sizeof buffer, "%i", int(m_long));
        break;
    case TagValue_Double:
        // Six significant digits are shown, so 1234567 appears as 1.23457e+06.
        std::snprintf(buffer, sizeof buffer, "%g", m_double);
        break;
    case TagValue_Binary:
        std::snprintf(buffer, sizeof buffer, "%i bytes of binary data", int(m_tag.valueLength));
        break;
    default:
        break;
    }
    return buffer;
}

template <int D> void CTag<D>::Update() {
    // A tag read from version 7 names its set and element in its record; version 8 records carry
    // them as dependency linkages, which are added when missing so that a write keeps the links.
    int cursor = 0;
    // The links added by one Update are found by the next, so repeated writes do not add them
    // again. At least 4 bytes must be available because the linkage id sits at offset 2.
    bool linked = false;
    while (const quint8 *l = m_linkages->Next(&cursor))
        if (!ILinkageList::IsShort(l) && m_linkages->Available(l) >= 4 &&
            qFromLittleEndian<quint16>(l + 2) == LinkageId_Dependency)
            linked = true;
    if (!linked && (m_setId || m_targetId))
        SetLinks(m_setId, m_targetId);

    // The setters change the value and its type but not its length, so the length is derived again
    // here before the sizes are computed and the record is written.
    switch (m_tag.valueType) {
    case TagValue_Text:
        m_tag.valueLength = quint16(m_text->GetLength());
        break;
    case TagValue_Short:
        m_tag.valueLength = 2;
        break;
    case TagValue_Long:
        m_tag.valueLength = 4;
        break;
    case TagValue_Double:
        m_tag.valueLength = 8;
        break;
    case TagValue_Binary:
        m_tag.valueLength = quint16(m_binary ? m_binary->GetSize() : 0);
        break;
    default:
        break;
    }
    // Sizes are halved with rounding up. For a 5-byte value and a 4-byte tail, the first is 326 /
    // 2 = 163 and the second 330 / 2 = 165, so the larger one leaves room for the tail.
    SetSizes(this, qMax(qint32((m_tag.valueLength + 321) / 2),
                        qint32((320 + m_tag.valueLength + m_tail.size() + 1) / 2)));
    CGraphicElement::Update();
}

// Update must come first, since the header and linkages written next depend on the lengths and
// links it sets. Every write is chained through ok, so nothing more is put after the first
// failure.
template <int D> bool CTag<D>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    const TagData &t = m_tag;
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor);
    for (double v : t.carried1)
        ok = ok && cursor->PutDouble(v);
    ok = ok && cursor->PutLE16(t.leadingWord) && cursor->PutLE16(t.flags) &&
         cursor->PutLE32(quint32(t.leadingValue)) && WritePoint(cursor, t.origin) &&
         WritePoint(cursor, t.offset) && cursor->PutLE16(t.tagId) && cursor->PutLE16(t.valueType) &&
         cursor->PutLE16(t.words[0]) && cursor->PutLE16(t.words[1]);
    for (double v : t.carried2)
        ok = ok && cursor->PutDouble(v);
    ok = ok && cursor->PutDouble(t.lengthMultiplier) && cursor->PutDouble(t.heightMultiplier);
    for (double v : t.rotation)
        ok = ok && cursor->PutDouble(v);
    for (quint32 v : t.values)
        ok = ok && cursor->PutLE32(v);
    ok = ok && cursor->PutLE32(quint32(t.font)) && cursor->PutLE16(quint16(t.justification)) &&
         cursor->Put(t.bytes, 2) && cursor->PutLE32(t.value1) && cursor->PutLE16(t.valueLength) &&
         cursor->PutLE16(t.word2) && cursor->PutLE32(t.value2);
    switch (t.valueType) {
    case TagValue_Text:
        ok = ok && cursor->Put(m_text->GetText(), m_text->GetLength());
        break;
    case TagValue_Short:
        ok = ok && cursor->PutLE16(quint16(m_short));
        break;
    case TagValue_Long:
        ok = ok && cursor->PutLE32(quint32(m_long));
        break;
    case TagValue_Double:
        ok = ok && cursor->PutDouble(m_double);
        break;
    case TagValue_Binary:
        if (m_binary)
            ok = ok && cursor->Put(m_binary->GetData(), m_binary->GetSize());
        break;
    default:
        break;
    }
    return ok && WriteTail(this, cursor, start, m_tail);
}

// Builds a temporary text element from the tag, so that drawing and transforming can reuse the
// text code. The string itself is not stored, only its length; Transform therefore passes an empty
// one.
template <int D> void CTag<D>::MakeText(typename Dim<D>::Text *g, const char *value) {
    *g = {};
    g->font = m_tag.font;
    g->justification = m_tag.justification;
    g->byteCount = quint16(std::strlen(value));
    g->lengthMultiplier = m_tag.lengthMultiplier;
    g->heightMultiplier = m_tag.heightMultiplier;
    g->length = m_tag.lengthMultiplier * MultiplierToUor;
    g->height = m_tag.heightMultiplier * MultiplierToUor;
    if constexpr (D == 2) {
        g->rotation = m_tag.rotation[0];
        g->origin = {m_tag.origin.x, m_tag.origin.y};
    } else {
        g->rotation = {m_tag.rotation[0], m_tag.rotation[1], m_tag.rotation[2], m_tag.rotation[3]};
        g->origin = m_tag.origin;
    }
    g->justification2 = qint16(CvtJust(m_tag.justification));
}

// Binary values are never drawn, nor are tags with a zero valueLength. A value given through a
// setter on a new tag thus appears only after Update has set the length.
template <int D> void CTag<D>::Draw(CRecordWalker *, IGDevice *device) {
    if (!m_displayable || m_tag.valueType == TagValue_Binary || m_tag.valueLength == 0)
        return;
    const char *value = GetValueText();
    if (!value || !*value)
        return;
    typename Dim<D>::Text g;
    MakeText(&g, value);
    // The offset moves the text only when this flag bit is set; otherwise it stands at the origin
    // itself.
    if (m_tag.flags & 2) {
        g.origin.x += m_tag.offset.x;
        g.origin.y += m_tag.offset.y;
        if constexpr (D == 3)
            g.origin.z += m_tag.offset.z;
    }
    device->SetColor(quint32(m_color));
    device->SetTextColor(quint32(m_color));
    device->AttachFile(GetFileFace());
    device->SetWeight(quint32(m_weight));
    device->SetStyle(0);
    // Only a 3D tag on a device of type 1 can use the flat view; display is null in all other
    // cases. The view is switched back after drawing so that later elements are not affected.
    auto *display = D == 3 && device->GetDeviceType() == 1 ? dynamic_cast<IGDraw *>(device) : nullptr;
    if (display && (m_properties & Prop_SCREEN))
        display->SetFlatView(true);
    if constexpr (D == 2)
        device->DrawText2D(&g, value, 0);
    else
        device->DrawText3D(&g, value, 0);
    if (display)
        display->SetFlatView(false);
}

// Applies the matrix to a temporary text placed at origin plus offset, then subtracts the
// unchanged offset to get the new origin. With origin 10 and offset 3, doubling moves the text
// from 13 to 26, and the origin becomes 23. In 2D the origin's z is kept.
template <int D> bool CTag<D>::Transform(TMAT *matrix) {
    typename Dim<D>::Text g;
    MakeText(&g, "");
    g.origin.x += m_tag.offset.x;
    g.origin.y += m_tag.offset.y;
    if constexpr (D == 3)
        g.origin.z += m_tag.offset.z;
    const double before = g.height;
    if constexpr (D == 2) {
        TFormGText2(matrix, &g);
        m_tag.rotation[0] = g.rotation;
        m_tag.origin = {g.origin.x - m_tag.offset.x, g.origin.y - m_tag.offset.y, m_tag.origin.z};
    } else {
        TFormGText3(matrix, &g);
        // The four values are kept in the order w, x, y, z.
        m_tag.rotation[0] = g.rotation.w;
        m_tag.rotation[1] = g.rotation.x;
        m_tag.rotation[2] = g.rotation.y;
        m_tag.rotation[3] = g.rotation.z;
        m_tag.origin = {g.origin.x - m_tag.offset.x, g.origin.y - m_tag.offset.y,
                        g.origin.z - m_tag.offset.z};
    }
    // Both multipliers follow the change in height: a height going from 6 to 12 gives a ratio of 2
    // and doubles each. A height of zero has no ratio, so the multipliers then stay as they are.
    if (!DNZero(before)) {
        const double ratio = g.height / before;
        m_tag.lengthMultiplier *= ratio;
        m_tag.heightMultiplier *= ratio;
    }
    return true;
}

template <int D> CElement *CTag<D>::Clone(bool markSource) {
    auto *copy = new CTag<D>;
    FinishClone(copy, markSource);
    copy->m_tag = m_tag;
    copy->m_setId = m_setId;
    copy->m_targetId = m_targetId;
    copy->m_displayable = true;
    copy->m_short = m_short;
    copy->m_long = m_long;
    copy->m_double = m_double;
    // The copy's constructor already made its text buffer, so only the contents are assigned. A
    // binary value is cloned, because each tag deletes its own buffer.
    copy->m_text->AssignStg(m_text);
    if (m_binary)
        copy->m_binary = m_binary->Clone();
    copy->m_tail = m_tail;
    return copy;
}

template <int D> void CTag<D>::Dump(const DumpCallback &callback) {
    QByteArray setName, definitionName;
    // Must precede TagSet, which looks up the id that this call refreshes. If the set or
    // definition is not found, the names stay empty and the line is still printed.
    ResolveLinks();
    if (CElement *set = TagSet()) {
        auto *face = static_cast<ITagSet *>(set->Face());
        setName = face->GetName();
        if (const TagDefinition *d = face->FindDefinition(qint16(m_tag.tagId)))
            definitionName = d->name;
    }
    callback(D == 2 ? "2d Attribute Tag" : "3d Attribute Tag");
    DumpGraphicLines(callback);
    callback(FormatP(this, m_tag.origin, "origin: ").c_str());
    callback(FormatP(this, m_tag.offset, "offset: ").c_str());
    callback(
        FormatLine("set: %s, id: %i, %s", setName.constData(), int(m_tag.tagId), definitionName.constData())
            .c_str());
    // At most 255 characters of the value are passed on, and the closing null call comes after all
    // lines.
    callback(std::string(GetValueText()).substr(0, 255).c_str());
    callback(nullptr);
}

// The member templates are defined in this source file, so both dimensions are instantiated here
// for use elsewhere.
template class CTag<2>;
template class CTag<3>;

namespace {
// The cast is unchecked: it holds because each CTag installs an ITag of its own dimension as its
// face.
template <int D> CTag<D> *T(CRecord *r) {
    return static_cast<CTag<D> *>(r);
}
} // namespace

template <int D> ITag<D> *ITag<D>::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ITag<D>, CTag<D>>(f, l, m);
}
// Gives direct access to the tag's own data, not a copy. A valueLength set through it is replaced
// at the next Update for the known value types.
template <int D> TagData *ITag<D>::GetGeometry() {
    return &T<D>(m_impl)->m_tag;
}
// Asking for the text buffer also turns the tag into a text tag, even if the caller only reads it.
// Use GetValueText to look at a value without changing its type.
template <int D> IStg *ITag<D>::TextValue() {
    T<D>(m_impl)->m_tag.valueType = TagValue_Text;
    return T<D>(m_impl)->m_text;
}
// Returns the 32-bit field alone, without converting a value held as another type.
template <int D> qint32 ITag<D>::GetIntValue() const {
    return T<D>(m_impl)->m_long;
}
template <int D> void ITag<D>::SetIntValue(qint32 value) {
    T<D>(m_impl)->m_long = value;
    T<D>(m_impl)->m_tag.valueType = TagValue_Long;
}
template <int D> double ITag<D>::GetDoubleValue() const {
    return T<D>(m_impl)->m_double;
}
template <int D> void ITag<D>::SetDoubleValue(double value) {
    T<D>(m_impl)->m_double = value;
    T<D>(m_impl)->m_tag.valueType = TagValue_Double;
}
// Links are resolved first, so a set just given through SetLinks is found. The result is null if
// the id leads to no element or to one that is not a tag set.
template <int D> ITagSet *ITag<D>::GetTagSet() {
    T<D>(m_impl)->ResolveLinks();
    CElement *set = T<D>(m_impl)->TagSet();
    return set ? static_cast<ITagSet *>(set->Face()) : nullptr;
}
template <int D> IRecord *ITag<D>::GetTarget() {
    T<D>(m_impl)->ResolveLinks();
    CElement *target = T<D>(m_impl)->Target();
    return target ? target->Face() : nullptr;
}
template <int D> void ITag<D>::SetLinks(ElementId setId, ElementId targetId) {
    T<D>(m_impl)->SetLinks(setId, targetId);
}
template <int D> const char *ITag<D>::GetValueText() {
    return T<D>(m_impl)->GetValueText();
}

template class ITag<2>;
template class ITag<3>;

} // namespace dgn
