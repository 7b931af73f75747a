// Cell headers, shared cell definitions and instances.
#include "dgn/internal/elem_impl.h"

#include "dgn/design_file.h"
#include "dgn/draw_extents.h"
#include "dgn/geom_matrix.h"
#include "dgn/misc_stg.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <memory>
#include <vector>

namespace dgn {

using namespace elem;

namespace {

// Factor from the stored 32-bit integers of a version 7 cell matrix to real entries: a stored
// 214748 gives 1.0. Version 8 stores doubles and needs no factor.
constexpr double V7CellScale = 4.65662078342988e-06;

QByteArray StringLinkage(const CElement *e, int key) {
    return LinkageText(e, key);
}

// A name read from the linkage and not changed keeps its stored form.
void StoreString(CElement *e, int key, IStg *text) {
    e->Linkages()->StoreText(key, text->GetText(), int(text->GetLength()));
}

// Clearing first makes an empty or missing text leave an empty string, not the previous value.
void Assign(IStg *s, const QByteArray &text) {
    s->Clear();
    if (!text.isEmpty())
        s->Append(text.constData(), unsigned(text.size()));
}

// Reads plain little-endian bytes, unlike the ReadDgn functions used for other version 7 fields.
// At the end of the data it gives 0, and the caller has to look at the cursor's overrun flag to
// tell that from a stored zero.
quint32 NativeU32(RawCursor *c) {
    const quint8 *b = c->Take(4);
    return b ? qFromLittleEndian<quint32>(b) : 0;
}

// Definitions being drawn through instances, outermost first; a definition met again is not
// drawn, so a definition that refers to itself draws once.
std::vector<const CSymDef *> &DefinitionsInDraw() {
    // One list for the whole process, without a lock, so shared cells must not be drawn on two
    // threads at once.
    static std::vector<const CSymDef *> stack;
    return stack;
}
constexpr std::size_t MaxSharedCellDepth = 24; // below the device's matrix stack

} // namespace

// ---- CCellHdr

template <int D> CCellHdr<D>::CCellHdr() : CGraphicElement(NoFaceTag{}), m_name(IStg::Make()) {
    // As with the arcs, the face has to match D, because the facades cast back to CCellHdr<D>
    // unchecked.
    if constexpr (D == 2)
        InstallFace(new ICellHdr2(this));
    else
        InstallFace(new ICellHdr3(this));
    m_type = 2;
    m_properties = D == 2 ? 0x1000 : 0x1800;
}

// The name string belongs to the header; GetName only lends it.
template <int D> CCellHdr<D>::~CCellHdr() {
    delete m_name;
}

template <int D> bool CCellHdr<D>::ReadV7(RawCursor *cursor) {
    // Kept from before the base class reads, because the component count is worked out from the
    // start of the record.
    const quint8 *start = cursor->pos;
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    m_componentCount = CountDgnComponents16(cursor, start);
    cursor->Skip(4); // the name in its stored form
    m_cell.cellClass = ReadDgnWord(cursor);
    cursor->Skip(8);
    GEXTENTS &b = m_cell.box;
    b.lowX = ReadDgnInt32(cursor);
    b.lowY = ReadDgnInt32(cursor);
    // A 2D record has no z values, so nothing is read for them and the box is flat at 0.
    b.lowZ = D == 3 ? ReadDgnInt32(cursor) : 0;
    b.highX = ReadDgnInt32(cursor);
    b.highY = ReadDgnInt32(cursor);
    b.highZ = D == 3 ? ReadDgnInt32(cursor) : 0;
    b.valid = true;
    // Stored down the columns.
    for (int c = 0; c < D; ++c)
        for (int r = 0; r < D; ++r)
            m_cell.matrix[r][c] = ReadDgnInt32(cursor) * V7CellScale;
    ReadV7Point(cursor, &m_cell.origin);
    // Entered after the base class has read the id, so that other elements can find this header by
    // it.
    if (m_file)
        m_file->IndexElement(quint32(m_id), this);
    return !cursor->overrun;
}

template <int D> bool CCellHdr<D>::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    m_cell.cellClass = ReadLE16(cursor);
    m_cell.cellWord = ReadLE16(cursor);
    GEXTENTS &b = m_cell.box;
    b.lowX = ReadLEDouble(cursor);
    b.lowY = ReadLEDouble(cursor);
    b.lowZ = D == 3 ? ReadLEDouble(cursor) : 0;
    b.highX = ReadLEDouble(cursor);
    b.highY = ReadLEDouble(cursor);
    b.highZ = D == 3 ? ReadLEDouble(cursor) : 0;
    b.valid = true;
    for (int c = 0; c < D; ++c)
        for (int r = 0; r < D; ++r)
            m_cell.matrix[r][c] = ReadLEDouble(cursor);
    ReadV8Point(cursor, &m_cell.origin);
    // A count that was cut off or does not fit a signed 32-bit integer becomes 0 rather than
    // negative.
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    // The name is not among the fixed fields: it comes from string linkage 1, which Update writes
    // back through StoreString.
    Assign(m_name, StringLinkage(this, 1));
    return !cursor->overrun;
}

// The box is taken from the cell's present content, not from the stored values; for a 2D cell z is
// forced to 0.
template <int D> void CCellHdr<D>::ComputeBox() {
    m_cell.box = MeasureExtents(this);
    if (D == 2)
        m_cell.box.lowZ = m_cell.box.highZ = 0;
}

// The name goes into its linkage before the base class finishes the update. The 96 and 128 count
// 16-bit units: 3D adds two box values, five matrix entries and one origin value, eight doubles or
// 64 bytes, which makes 32 units.
template <int D> void CCellHdr<D>::Update() {
    StoreString(this, 1, m_name);
    SetSizes(this, D == 2 ? 96 : 128);
    ComputeBox();
    CGraphicElement::Update();
}

// Update must come first, since it refreshes the box and name written here. Field order and the
// column-wise matrix mirror ReadV8, and 2D leaves out the z values that ReadV8 does not expect.
template <int D> bool CCellHdr<D>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    const GEXTENTS &b = m_cell.box;
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(quint32(m_componentCount)) &&
              cursor->PutLE16(m_cell.cellClass) && cursor->PutLE16(m_cell.cellWord) &&
              cursor->PutDouble(b.lowX) && cursor->PutDouble(b.lowY) &&
              (D == 2 || cursor->PutDouble(b.lowZ)) && cursor->PutDouble(b.highX) &&
              cursor->PutDouble(b.highY) && (D == 2 || cursor->PutDouble(b.highZ));
    for (int c = 0; c < D; ++c)
        for (int r = 0; r < D; ++r)
            ok = ok && cursor->PutDouble(m_cell.matrix[r][c]);
    return ok && WritePoint(cursor, m_cell.origin) && WriteTail(this, cursor, start);
}

template <int D> void CCellHdr<D>::Dump(const DumpCallback &callback) {
    callback(D == 2 ? "2d Cell Header (non-shared)" : "3d Cell Header (non-shared)");
    DumpGraphicLines(callback);
    callback(FormatLine("Nr. elements: %i, Class:%i", m_componentCount, int(m_cell.cellClass)).c_str());
    callback(FormatLine("Name: %s", m_name->GetText()).c_str());
    callback(nullptr);
}

template <int D> CElement *CCellHdr<D>::Clone(bool markSource) {
    auto *copy = new CCellHdr<D>;
    FinishClone(copy, markSource);
    copy->m_cell = m_cell;
    copy->m_name->AssignStg(m_name);
    // The components are not copied here, so the count starts at 0; it would otherwise claim
    // elements the copy does not have.
    copy->m_componentCount = 0;
    copy->Update();
    return copy;
}

// Makes two passes over the components. The first only looks for a hole and a fill; the second
// draws them, inside a fill group if both were found. Without an end record, or with the work
// budget used up, nothing is drawn.
template <int D> void CCellHdr<D>::Draw(CRecordWalker *walker, IGDevice *device) {
    SetSymbology(this, device);
    if (!m_end || device->WorkCut())
        return;
    // A hole among the components makes them one fill group with a component's fill.
    bool hole = false;
    IFillInfo *fill = nullptr;
    if (CRecordWalker *scan = MakeLiveWalker(nullptr)) {
        while (CRecord *r = scan->Next()) {
            auto *g = dynamic_cast<CGraphicElement *>(r);
            if (!g || !(g->m_flags & ElementFlag_Graphics))
                continue;
            if (g->m_properties & Prop_HOLE)
                hole = true;
            // The last filled component wins. If the header has a fill of its own, none is picked
            // up and no group is opened here.
            if (g->FillInfo() && !m_fill)
                fill = g->FillInfo();
        }
        delete scan;
    }
    // Both are needed: a hole without a fill has nothing to cut, and a fill without a hole is left
    // to its component.
    const bool group = hole && fill;
    if (group)
        device->BeginFill(fill);
    DrawComponents(walker, device);
    if (group)
        device->EndFill(fill);
}

// Only kind 0, the origin, is known. A null output is allowed and just asks whether there is such
// a point.
template <int D> bool CCellHdr<D>::QueryPoint(int kind, int, GPOINT3 *out) {
    if (kind != 0)
        return false;
    if (out) {
        if constexpr (D == 2)
            *out = {m_cell.origin.x, m_cell.origin.y, 0.0};
        else
            *out = m_cell.origin;
    }
    return true;
}

template class CCellHdr<2>;
template class CCellHdr<3>;

// ---- CSharedCell

CSharedCell::CSharedCell() : CGraphicElement(NoFaceTag{}), m_name(IStg::Make()) {}

CSharedCell::~CSharedCell() {
    delete m_name;
}

// Common part of version 7 definitions and instances. Unlike the version 8 form, the name follows
// the fixed fields directly in the record.
bool CSharedCell::ReadSharedV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    m_componentCount = CountDgnComponents16(cursor, start);
    cursor->Skip(14);
    GEXTENTS &b = m_shared.box;
    // The pointers are listed in record order, so one loop fills the box. All six values are
    // present in 2D as well.
    double *corners[6] = {&b.lowX, &b.lowY, &b.lowZ, &b.highX, &b.highY, &b.highZ};
    for (double *v : corners)
        *v = qint32(NativeU32(cursor));
    b.valid = true;
    TMAT &m = m_shared.placement;
    // Needed for 2D, where only four of the nine matrix entries are read: z keeps a factor of 1
    // and the rest stays 0.
    TMIdentity(&m);
    if (Is3D()) {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                m.m[r][c] = ReadDgnDouble(cursor);
    } else {
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r)
                m.m[r][c] = ReadDgnDouble(cursor);
        // Passes over five unused doubles. The 2D branch has read 4 x 8 = 32 bytes, and 32 + 40 =
        // 72 is what the nine doubles of 3D take, so the translation is met at the same place.
        cursor->Skip(40);
    }
    for (int i = 0; i < 3; ++i)
        m.m[3][i] = qint32(NativeU32(cursor));
    // Kept aside because only an instance uses it, as its id when the header has none.
    m_v7Value = NativeU32(cursor);
    if (cursor->overrun)
        return false;
    // The name runs to a zero byte or the record's end.
    const quint8 *name = cursor->pos;
    // The remaining length is tested before the byte, so a name without a closing zero ends with
    // the record.
    std::size_t n = 0;
    while (n < cursor->Remaining() && name[n])
        ++n;
    Assign(m_name, QByteArray(reinterpret_cast<const char *>(name), qsizetype(n)));
    cursor->Skip(n);
    // Puts the name into linkage 1 as well, which is where version 8 records keep it.
    StoreString(this, 1, m_name);
    return true;
}

// Reads what WriteShared writes: box and matrix are always three-dimensional here, with no shorter
// 2D form.
bool CSharedCell::ReadSharedV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    m_shared.cellClass = ReadLE16(cursor);
    m_shared.cellWord = ReadLE16(cursor);
    GEXTENTS &b = m_shared.box;
    double *corners[6] = {&b.lowX, &b.lowY, &b.lowZ, &b.highX, &b.highY, &b.highZ};
    for (double *v : corners)
        *v = ReadLEDouble(cursor);
    b.valid = true;
    TMAT &m = m_shared.placement;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.m[r][c] = ReadLEDouble(cursor);
    for (int i = 0; i < 3; ++i)
        m.m[3][i] = ReadLEDouble(cursor);
    // The record holds twelve matrix values; the last column is constant and has to be filled in
    // to complete the 4 x 4 matrix. The translation sits in row 3.
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
    m.m[3][3] = 1;
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    Assign(m_name, StringLinkage(this, 1));
    return !cursor->overrun;
}

// Does not refresh anything itself, so the WriteV8 of both subclasses calls Update before it.
bool CSharedCell::WriteShared(RawWriter *cursor) {
    const quint8 *start = cursor->pos;
    const GEXTENTS &b = m_shared.box;
    const TMAT &m = m_shared.placement;
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(quint32(m_componentCount)) &&
              cursor->PutLE16(m_shared.cellClass) && cursor->PutLE16(m_shared.cellWord);
    for (double v : {b.lowX, b.lowY, b.lowZ, b.highX, b.highY, b.highZ})
        ok = ok && cursor->PutDouble(v);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            ok = ok && cursor->PutDouble(m.m[r][c]);
    for (int i = 0; i < 3; ++i)
        ok = ok && cursor->PutDouble(m.m[3][i]);
    return ok && WriteTail(this, cursor, start);
}

bool CSharedCell::QueryPoint(int kind, int, GPOINT3 *out) {
    if (kind != 0)
        return false;
    if (out)
        GetOrigin(out);
    return true;
}

// The origin is the translation row of the placement, so moving the placement moves it too.
void CSharedCell::GetOrigin(GPOINT3 *out) const {
    const TMAT &m = m_shared.placement;
    *out = {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// Copies box, placement and name, but not the components, hence the count of 0.
void CSharedCell::CopySharedTo(CSharedCell *copy) const {
    copy->m_shared = m_shared;
    copy->m_name->AssignStg(m_name);
    copy->m_componentCount = 0;
}

// ---- CSymDef

CSymDef::CSymDef() : m_description(IStg::Make()) {
    InstallFace(new ISymDef(this));
    m_type = 34;
    // Marked as outside the model: a definition shows up in a drawing through its instances.
    m_flags |= ElementFlag_Graphics | ElementFlag_ComplexHeader | ElementFlag_NonModel;
    m_properties = 0x1000;
}

CSymDef::~CSymDef() {
    delete m_description;
}

bool CSymDef::ReadV7(RawCursor *cursor) {
    // A version 7 record supplies no description, so an earlier one is cleared.
    m_description->Clear();
    return ReadSharedV7(cursor);
}

bool CSymDef::ReadV8(RawCursor *cursor) {
    const bool ok = ReadSharedV8(cursor);
    // The description has its own linkage, 2, next to the name in 1.
    Assign(m_description, StringLinkage(this, 2));
    return ok;
}

// Draws the components into a fresh measuring device. The definition's placement is not applied,
// so the box is in the definition's own coordinates. If no device can be made, the stored box is
// returned unchanged.
GEXTENTS *CSymDef::ComputeBox() {
    std::unique_ptr<IGExtents> device(IGExtents::Make());
    if (!device)
        return &m_shared.box;
    // Without the file the device finds no fonts and text would not count towards the box.
    device->AttachFile(GetFileFace());
    // Nested cells can multiply the work, so the measure has a budget of its own, and the device
    // is given the same meter for what is drawn deeper down.
    drawbudget::WorkMeter meter;
    device->SetMeter(&meter);
    if (CRecordWalker *walker = MakeLiveWalker(nullptr)) {
        while (CRecord *r = walker->Next()) {
            auto *g = dynamic_cast<CGraphicElement *>(r);
            // The meter comes last in the condition, so skipped records cost nothing. When the
            // budget ends, the rest is walked over without being drawn, and the box covers what
            // was reached.
            if (g && (g->GetType() == 100 || (g->m_flags & ElementFlag_Graphics)) && meter.Take(ElementWork))
                g->Draw(nullptr, device.get());
        }
        delete walker;
    }
    // Copied, because the device and its box end with this method. An empty definition gets a box
    // marked invalid.
    m_shared.box = *device->GetExtents();
    return &m_shared.box;
}

void CSymDef::Update() {
    // Instances copy this box in their own Update, so a definition should be updated before the
    // instances that refer to it.
    ComputeBox();
    StoreString(this, 1, m_name);
    StoreString(this, 2, m_description);
    SetSizes(this, 128);
    CGraphicElement::Update();
}

bool CSymDef::WriteV8(RawWriter *cursor) {
    Update();
    return WriteShared(cursor);
}

void CSymDef::Dump(const DumpCallback &callback) {
    callback("Shared cell definition");
    DumpGraphicLines(callback);
    callback(FormatLine("Nr. elements: %i", m_componentCount).c_str());
    callback(FormatLine("Name: %s", m_name->GetText()).c_str());
    callback(FormatLine("Description: %s", m_description->GetText()).c_str());
    callback(nullptr);
}

CElement *CSymDef::Clone(bool markSource) {
    auto *copy = new CSymDef;
    FinishClone(copy, markSource);
    CopySharedTo(copy);
    copy->m_description->AssignStg(m_description);
    copy->Update();
    return copy;
}

// Draws with whatever matrix is on the device's stack; CSymRef::Draw puts the instance's placement
// there first. The walker made here is handed to each component and deleted on the way out,
// including after an early stop.
void CSymDef::Draw(CRecordWalker *walker, IGDevice *device) {
    if (device->WorkCut())
        return;
    CRecordWalker *components = MakeLiveWalker(walker);
    if (!components)
        return;
    components->m_graphicsOnly = true;
    components->m_skipList0 = false;
    components->m_model = 0x7FFFFFFF;
    // Each visit counts on the device's meter: definitions nested wide and deep multiply their
    // components, and the expansion stops where the budget ends.
    while (CRecord *r = components->Next())
        if (auto *g = dynamic_cast<CGraphicElement *>(r)) {
            if (!device->TakeWork(ElementWork))
                break;
            g->Draw(components, device);
        }
    delete components;
}

// ---- CSymRef

CSymRef::CSymRef() {
    InstallFace(new ISymRef(this));
    m_type = 35;
    m_flags |= ElementFlag_Graphics | ElementFlag_ComplexHeader;
    m_properties = 0x1000;
}

bool CSymRef::ReadV7(RawCursor *cursor) {
    const bool ok = ReadSharedV7(cursor);
    // The fallback id has to be set before the index entry is made, or the instance would be filed
    // under 0.
    if (m_id == 0)
        m_id = m_v7Value;
    if (m_file)
        m_file->IndexElement(quint32(m_id), this);
    return ok;
}

bool CSymRef::ReadV8(RawCursor *cursor) {
    return ReadSharedV8(cursor);
}

// Tries the remembered id first and accepts it only if the name still matches, ignoring case, so a
// renamed instance does not keep its old definition. Otherwise the file is searched by name and
// the id remembered; a failed search stores 0, and the next call searches again.
CSymDef *CSymRef::Resolve() {
    if (!m_file)
        return nullptr;
    if (m_definitionId)
        if (auto *def = dynamic_cast<CSymDef *>(FindInFile(this, m_definitionId));
            def && qstricmp(def->m_name->GetText(), m_name->GetText()) == 0)
            return def;
    ISymDef *face = FindSharedCellDef(GetFileFace(), m_name->GetText());
    auto *def = face ? static_cast<CSymDef *>(face->GetImpl()) : nullptr;
    m_definitionId = def ? def->m_id : 0;
    return def;
}

GEXTENTS *CSymRef::ComputeBox() {
    m_shared.box = MeasureExtents(this);
    return &m_shared.box;
}

void CSymRef::Update() {
    CSymDef *def = Resolve();
    ComputeBox();
    StoreString(this, 1, m_name);
    SetSizes(this, 128);
    CGraphicElement::Update();
    // A copy, since the stored box is replaced at the end of this method while the range must come
    // from the instance's own measured box.
    const GEXTENTS b = m_shared.box;
    if (b.valid) {
        // Cuts towards zero and clamps to 32 bits: 12.9 gives 12, -12.9 gives -12, and 3e9 gives
        // 2147483647. Testing first matters, because converting a double that does not fit is
        // undefined.
        auto trunc = [](double v) -> qint64 {
            return v > -2147483648.0 && v < 2147483647.0 ? qint64(qint32(v))
                                                         : (v > 0 ? 2147483647 : -2147483647 - 1);
        };
        // Holds the low corner and the size, not two corners: x from 10.2 to 25.9 is stored as 10
        // and 15. It is set after the base class update, so these values are the ones that remain.
        m_range = {trunc(b.lowX),           trunc(b.lowY),           trunc(b.lowZ),
                   trunc(b.highX - b.lowX), trunc(b.highY - b.lowY), trunc(b.highZ - b.lowZ)};
    }
    // The record carries the definition's box. Without a definition the measured one stays.
    if (def)
        m_shared.box = def->m_shared.box;
}

bool CSymRef::WriteV8(RawWriter *cursor) {
    Update();
    return WriteShared(cursor);
}

void CSymRef::Dump(const DumpCallback &callback) {
    callback("Shared cell instance");
    DumpGraphicLines(callback);
    callback(FormatLine("Name: %s", m_name->GetText()).c_str());
    GPOINT3 origin;
    GetOrigin(&origin);
    callback(FormatP(this, origin, "at: ").c_str());
    callback(nullptr);
}

CElement *CSymRef::Clone(bool markSource) {
    auto *copy = new CSymRef;
    FinishClone(copy, markSource);
    CopySharedTo(copy);
    // With the id copied, the Update below can find the definition without searching the whole
    // file.
    copy->m_definitionId = m_definitionId;
    copy->Update();
    return copy;
}

// Draws the definition through this instance's placement. Nothing is drawn without a definition,
// after the work budget has ended, at 24 nested instances, or when the same definition is already
// being drawn further out.
void CSymRef::Draw(CRecordWalker *walker, IGDevice *device) {
    CSymDef *def = Resolve();
    auto &drawing = DefinitionsInDraw();
    if (!def || device->WorkCut() || drawing.size() >= MaxSharedCellDepth ||
        std::find(drawing.begin(), drawing.end(), def) != drawing.end())
        return;
    // Only the outermost instance sets the by-cell values, so by-cell parts of nested cells take
    // their look from it.
    if (drawing.empty())
        ByCellSymbology = {quint32(m_color), quint32(m_style), quint32(m_weight)};
    drawing.push_back(def);
    ITMStack *stack = device->GetTMStack();
    // The matrix push and the entry in the list must both be undone after the draw. A return added
    // in between would leave later elements misplaced and this definition barred from drawing.
    stack->Push();
    stack->PreMultiply(&m_shared.placement);
    def->Draw(walker, device);
    stack->Pop();
    drawing.pop_back();
}

// Moves this instance only: the definition and its other instances are untouched.
bool CSymRef::Transform(TMAT *matrix) {
    MatMul3(&m_shared.placement, matrix, &m_shared.placement);
    GPOINT3 low{m_shared.box.lowX, m_shared.box.lowY, m_shared.box.lowZ};
    GPOINT3 high{m_shared.box.highX, m_shared.box.highY, m_shared.box.highZ};
    TFormP3(matrix, &low);
    TFormP3(matrix, &high);
    m_shared.box = {low.x, low.y, low.z, high.x, high.y, high.z, m_shared.box.valid};
    return true;
}

// ---- lookup and facades

ISymDef *FindSharedCellDef(IDgnFile *file, const char *name) {
    CDgnFileBase *f = CDgnFileBase::FromRecord(file);
    if (!f || !name)
        return nullptr;
    for (CRecord *r = f->NextRecord(); r && r != f->EndMarker(); r = r->NextRecord())
        if (r->GetType() == 34 && r->IsLive())
            if (auto *def = dynamic_cast<CSymDef *>(r); def && qstricmp(def->m_name->GetText(), name) == 0)
                return static_cast<ISymDef *>(def->Face());
    return nullptr;
}

namespace {
template <typename T> T *Impl(CRecord *r) {
    return static_cast<T *>(r);
}
} // namespace

ICellHdr2 *ICellHdr2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ICellHdr2, CCellHdr<2>>(f, l, m);
}
ICellHdr3 *ICellHdr3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ICellHdr3, CCellHdr<3>>(f, l, m);
}
// Gives the live record. Its box is only a result: Update measures it anew, so a change made to it
// here does not last.
CellData2 *ICellHdr2::GetGeometry() {
    return &Impl<CCellHdr<2>>(m_impl)->m_cell;
}
CellData3 *ICellHdr3::GetGeometry() {
    return &Impl<CCellHdr<3>>(m_impl)->m_cell;
}
// The string stays owned by the element. A change reaches the linkage with the next Update.
IStg *ICellHdr2::GetName() {
    return Impl<CCellHdr<2>>(m_impl)->m_name;
}
IStg *ICellHdr3::GetName() {
    return Impl<CCellHdr<3>>(m_impl)->m_name;
}
void ICellHdr2::GetOrigin(GPOINT2 *out) {
    *out = Impl<CCellHdr<2>>(m_impl)->m_cell.origin;
}
void ICellHdr3::GetOrigin(GPOINT3 *out) {
    *out = Impl<CCellHdr<3>>(m_impl)->m_cell.origin;
}

ISymDef *ISymDef::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ISymDef, CSymDef>(f, l, m);
}
// Placement of the definition itself; drawing an instance uses the instance's matrix and not this
// one.
TMAT *ISymDef::GetTransform() {
    return &Impl<CSymDef>(m_impl)->m_shared.placement;
}
IStg *ISymDef::GetName() {
    return Impl<CSymDef>(m_impl)->m_name;
}
IStg *ISymDef::GetDescription() {
    return Impl<CSymDef>(m_impl)->m_description;
}
void ISymDef::GetOrigin(GPOINT3 *out) {
    Impl<CSymDef>(m_impl)->GetOrigin(out);
}
// Also replaces the stored box, and returns a pointer to it, not a separate result.
GEXTENTS *ISymDef::ComputeBox() {
    return Impl<CSymDef>(m_impl)->ComputeBox();
}

ISymRef *ISymRef::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ISymRef, CSymRef>(f, l, m);
}
TMAT *ISymRef::GetTransform() {
    return &Impl<CSymRef>(m_impl)->m_shared.placement;
}
IStg *ISymRef::GetName() {
    return Impl<CSymRef>(m_impl)->m_name;
}
// May search the whole file, and gives null if no definition has the instance's name.
ISymDef *ISymRef::GetDefinition() {
    CSymDef *def = Impl<CSymRef>(m_impl)->Resolve();
    return def ? static_cast<ISymDef *>(def->Face()) : nullptr;
}
void ISymRef::GetOrigin(GPOINT3 *out) {
    Impl<CSymRef>(m_impl)->GetOrigin(out);
}
GEXTENTS *ISymRef::ComputeBox() {
    return Impl<CSymRef>(m_impl)->ComputeBox();
}

} // namespace dgn
