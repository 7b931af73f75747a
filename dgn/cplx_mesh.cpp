// Matrix elements and the mesh header drawn from their vertex indices and coordinates.
#include "dgn/internal/cplx_impl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace dgn {

using namespace elem;

namespace {

// Reads, writes and draws matrix elements and the mesh header that ties them together. The header
// walks its components, takes the first integer matrix as vertex indices and the first double
// matrix as points, and builds a drawable mesh from copies of both. That mesh is kept with a stamp
// of its sources, and drawing, updating or asking for it goes through the same check, so edits to
// the matrix arrays show up at the next use. Record sizes are counted in 16-bit words and set
// again from the current data before each write.
class CGMesh : public IGMesh {
public:
    // Takes over both arrays and deletes them with the mesh, so a caller hands in copies it no
    // longer needs.
    CGMesh(int type, IArray *indices, IArray *points) : m_type(type), m_indices(indices), m_points(points) {}
    ~CGMesh() override {
        delete m_indices;
        delete m_points;
    }
    CGMesh(const CGMesh &) = delete;
    CGMesh &operator=(const CGMesh &) = delete;

    // The vertex of a 1-based index; null for 0 or an index past the points.
    GPOINT3 *Vertex(qint32 index) const {
        // Widened to 64 bits before the sign is dropped, because the most negative 32-bit value
        // has no positive counterpart in 32 bits.
        const qint64 i = std::llabs(qint64(index));
        return i >= 1 && i <= qint64(m_points->GetCount())
                   ? static_cast<GPOINT3 *>(m_points->GetAt(unsigned(i - 1)))
                   : nullptr;
    }

    // Outline mode draws single edges and honours the sign of an index. Fill mode passes whole
    // polygons to the device and ignores the sign.
    void Draw(IGDevice *device, bool outline) override {
        const unsigned n = m_indices->GetCount();
        const auto *ix = static_cast<const qint32 *>(m_indices->GetData());
        if (n == 0)
            return;
        // An edge with a missing vertex is skipped, so a bad index costs its own edges and not the
        // rest of the mesh.
        auto edge = [&](qint32 a, qint32 b) {
            GPOINT3 *p = Vertex(a), *q = Vertex(b);
            if (p && q) {
                GLINE3 l{*p, *q};
                device->DrawLine3D(&l);
            }
        };
        if (outline) {
            // The sign of the previous index decides whether the edge to the current one is drawn.
            // For 1, -2, 3, 0 this draws 1-2, hides 2-3 because 2 is negative, and at the 0 closes
            // the face with 1-3.
            qint32 first = ix[0], previous = ix[0];
            for (unsigned k = 1; k < n; ++k) {
                const qint32 c = ix[k];
                if (c != 0) {
                    if (previous > 0)
                        edge(previous, c);
                    previous = c;
                    continue;
                }
                if (previous > 0)
                    edge(first, previous);
                // The index after a 0 opens the next face. It is consumed here so that no edge is
                // drawn from the old face to the new one.
                if (k + 1 < n) {
                    ++k;
                    first = previous = ix[k];
                } else {
                    previous = 0;
                }
            }
            return;
        }
        std::vector<GPOINT3> face;
        for (unsigned k = 0; k < n; ++k) {
            // A polygon goes out when its 0 is reached. Vertices without a point are left out of
            // it, and a face with none left is not drawn.
            if (ix[k] == 0) {
                if (!face.empty())
                    device->DrawShape3D(unsigned(face.size()), face.data());
                face.clear();
            } else if (GPOINT3 *p = Vertex(ix[k])) {
                face.push_back(*p);
            }
        }
    }

    int m_type;
    IArray *m_indices;
    IArray *m_points;
};

// Fills the whole block even when the record is short; the result tells whether the cursor stayed
// inside the record.
bool ReadParams(RawCursor *c, MatrixParams *p) {
    for (quint16 &w : p->words)
        w = ReadLE16(c);
    return !c->overrun;
}

bool WriteParams(RawWriter *w, const MatrixParams &p) {
    for (quint16 v : p.words)
        if (!w->PutLE16(v))
            return false;
    return true;
}

} // namespace

// The item sizes are checked because drawing casts the raw array data to 32-bit indices and
// points. Both arrays are cloned, so the mesh stays valid when the matrices are edited or deleted
// later.
IGMesh *IGMesh::Make(int meshType, IArray *indices, IArray *points) {
    if (!indices || !points || indices->GetItemSize() != 4 || points->GetItemSize() != sizeof(GPOINT3))
        return nullptr;
    return new CGMesh(meshType, indices->Clone(), points->Clone());
}

// ---- matrix header

CMatrixHeader::CMatrixHeader() : CElement(NoFaceTag{}) {
    InstallFace(new IMatrixHeader(this));
    m_type = 101;
}

bool CMatrixHeader::ReadV8(RawCursor *cursor) {
    if (!CElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    ReadParams(cursor, &m_params);
    for (quint32 &w : m_words)
        w = ReadLE32(cursor);
    // The count is kept as a signed number, so a value above 0x7FFFFFFF, or one from a short
    // record, becomes 0 instead of turning negative.
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    return !cursor->overrun;
}

void CMatrixHeader::Update() {
    // Sizes are in 16-bit words: 64 words are the 128 bytes of this fixed layout.
    SetSizes(this, 64);
}

bool CMatrixHeader::WriteV8(RawWriter *cursor) {
    // The sizes must be right before the header is written, since the header goes out first.
    Update();
    const quint8 *start = cursor->pos;
    bool ok =
        WriteHeaderV8(cursor) && cursor->PutLE32(quint32(m_componentCount)) && WriteParams(cursor, m_params);
    for (quint32 w : m_words)
        ok = ok && cursor->PutLE32(w);
    return ok && WriteTail(this, cursor, start);
}

void CMatrixHeader::Dump(const DumpCallback &callback) {
    callback("Matrix Header");
    DumpElementLines(callback);
    callback(FormatLine("numPerStruct %i, numPerRow %i, tag %i, ixtype %i, ixby %i", int(m_words[0]),
                        int(m_words[1]), int(m_words[2]), int(m_words[3]), int(m_words[4]))
                 .c_str());
    callback(nullptr);
}

CElement *CMatrixHeader::Clone(bool markSource) {
    auto *copy = new CMatrixHeader;
    CopyTo(copy, false);
    copy->InsertAfter(this);
    if (markSource)
        SetModified();
    copy->m_params = m_params;
    std::memcpy(copy->m_words, m_words, sizeof m_words);
    return copy;
}

// ---- matrix data

template <int Type>
CMatrixData<Type>::CMatrixData()
    : CElement(NoFaceTag{}), m_data(IArray::Make(kItem, 16, Type == 102 ? 4 : 8)) {
    // Chosen at compile time, so each instance creates just the facade that matches its own type.
    if constexpr (Type == 102)
        InstallFace(new IMatrixInt(this));
    else
        InstallFace(new IMatrixDbl(this));
    m_type = Type;
}

template <int Type> CMatrixData<Type>::~CMatrixData() {
    delete m_data;
}

template <int Type> bool CMatrixData<Type>::ReadV8(RawCursor *cursor) {
    if (!CElement::ReadV8(cursor))
        return false;
    ReadParams(cursor, &m_params);
    for (quint32 &w : m_words)
        w = ReadLE32(cursor);
    if (cursor->overrun)
        return false;
    // The data length is not stored as such: it is what lies between the 120 fixed bytes and the
    // attributes. An attribute offset of 68 words gives 136 - 120 = 16 bytes, which is four 4-byte
    // items.
    const qint64 bytes = 2 * qint64(m_attrOffset) - 120;
    const qint64 count = bytes > 0 ? bytes / kItem : 0;
    const qint64 fit = qint64(cursor->Remaining() / kItem);
    m_data->Clear();
    // A short record keeps the items that fit, while the result still reports the shortfall.
    if (const qint64 n = std::min(count, fit); n > 0)
        m_data->Append(cursor->Take(std::size_t(n) * kItem), unsigned(n));
    m_data->Compact();
    return count <= fit;
}

template <int Type> void CMatrixData<Type>::Update() {
    // Reverses the computation in ReadV8: four 4-byte items give (16 + 121) / 2 = 68 words. The
    // 121 is the 120 fixed bytes plus 1 to round up to a whole word.
    SetSizes(this, qint32((qint64(kItem) * m_data->GetCount() + 121) / 2));
}

template <int Type> bool CMatrixData<Type>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor) && WriteParams(cursor, m_params);
    for (quint32 w : m_words)
        ok = ok && cursor->PutLE32(w);
    if (ok && m_data->GetCount())
        ok = cursor->Put(m_data->GetData(), std::size_t(m_data->GetCount()) * kItem);
    return ok && WriteTail(this, cursor, start);
}

template <int Type> void CMatrixData<Type>::Dump(const DumpCallback &callback) {
    callback("Matrix Integer Data");
    DumpElementLines(callback);
    // The third word packs several small fields. For a double matrix, 0x131 reads as coord type 1,
    // dimension 3, normalized 1.
    const quint32 p = m_words[2];
    if constexpr (Type == 103)
        callback(FormatLine("alloc:%i, used:%i, coord type:%i, dimension:%i, normalized:%i", int(m_words[0]),
                            int(m_words[1]), int(p & 0xF), int((p >> 4) & 0xF), int((p >> 8) & 1))
                     .c_str());
    else
        callback(FormatLine("alloc:%i, used:%i, blocking:%i, base:%i, pad:%i, fSigned:%i", int(m_words[0]),
                            int(m_words[1]), int(p & 0xF), int((p >> 4) & 0xF), int((p >> 8) & 0xF),
                            int((p >> 12) & 1))
                     .c_str());
    callback(nullptr);
}

template <int Type> CElement *CMatrixData<Type>::Clone(bool markSource) {
    auto *copy = new CMatrixData<Type>;
    CopyTo(copy, false);
    copy->InsertAfter(this);
    if (markSource)
        SetModified();
    copy->m_params = m_params;
    std::memcpy(copy->m_words, m_words, sizeof m_words);
    // The constructor has already given the copy an empty array, which must go before the pointer
    // is replaced.
    delete copy->m_data;
    copy->m_data = m_data->Clone();
    return copy;
}

// The member templates are defined in this source file, so both instances are created here for
// other sources to link against.
template class CMatrixData<102>;
template class CMatrixData<103>;

// ---- mesh header

CMeshHeader::CMeshHeader() : CGraphicElement(NoFaceTag{}) {
    InstallFace(new IMeshHeader(this));
    m_type = 105;
    m_properties = Prop_SCREEN;
}

CMeshHeader::~CMeshHeader() {
    delete m_mesh;
}

bool CMeshHeader::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    m_meshType = qint32(ReadLE32(cursor));
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    return !cursor->overrun;
}

// The mesh again when its matrices changed since it was built; none when they no longer make one.
bool CMeshHeader::BuildMesh() {
    CMatrixInt *indices = nullptr;
    CMatrixDbl *points = nullptr;
    // The stamp covers the mesh type, which matrices were found and the bytes they hold, so a
    // change to any of these forces a rebuild.
    SourceStamp stamp;
    stamp.AddValue(m_meshType);
    CRecordWalker *walker = MakeLiveWalker(nullptr);
    if (walker)
        walker->m_includeComponents = true;
    // Without a walker the loop ends at once and the header counts as having no matrices. The
    // first matrix of each kind wins; later ones are ignored.
    while (CRecord *r = walker ? walker->Next() : nullptr) {
        if (auto *i = dynamic_cast<CMatrixInt *>(r); i && !indices)
            indices = i;
        else if (auto *d = dynamic_cast<CMatrixDbl *>(r); d && !points)
            points = d;
    }
    delete walker;
    auto addMatrix = [&stamp](const CElement *matrix, const IArray *data) {
        // The pointer goes in even when it is null, so adding, removing or swapping a matrix
        // changes the stamp although no data may differ.
        stamp.AddValue(matrix);
        if (data && data->GetData())
            stamp.Add(data->GetData(), std::size_t(data->GetCount()) * data->GetStride());
    };
    addMatrix(indices, indices ? indices->m_data : nullptr);
    addMatrix(points, points ? points->m_data : nullptr);
    // A failed build is remembered too: with unchanged sources it returns false again without
    // another attempt.
    if (m_meshBuilt && stamp.Value() == m_meshStamp)
        return m_mesh != nullptr;
    m_meshBuilt = true;
    m_meshStamp = stamp.Value();
    delete m_mesh;
    // Cleared before the checks below, since an early return would otherwise leave a pointer to
    // the deleted mesh.
    m_mesh = nullptr;
    // Type 1 is the one type a mesh is built for; headers of other types are still read and
    // written.
    if (m_meshType != 1 || !indices || !points)
        return false;
    m_mesh = IGMesh::Make(m_meshType, indices->m_data, points->m_data);
    return m_mesh != nullptr;
}

void CMeshHeader::Update() {
    BuildMesh();
    SetSizes(this, 56);
}

bool CMeshHeader::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    return WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(quint32(m_componentCount)) &&
           cursor->PutLE32(quint32(m_meshType)) && WriteTail(this, cursor, start);
}

void CMeshHeader::Dump(const DumpCallback &callback) {
    callback(FormatLine("Mesh Header - type %s", m_meshType == 6 ? "QGRID" : "INDEXED").c_str());
    DumpGraphicLines(callback);
    callback(nullptr);
}

// The built mesh is not copied. The clone makes its own from its own components when it is first
// needed.
CElement *CMeshHeader::Clone(bool markSource) {
    auto *copy = new CMeshHeader;
    FinishClone(copy, markSource);
    copy->m_meshType = m_meshType;
    return copy;
}

void CMeshHeader::Draw(CRecordWalker *, IGDevice *device) {
    if (!BuildMesh())
        return;
    SetSymbology(this, device);
    // A filled element is drawn as polygons between a matching BeginFill and EndFill, an unfilled
    // one as edges, where negative indices take effect.
    if (m_fill) {
        device->BeginFill(m_fill);
        m_mesh->Draw(device, false);
        device->EndFill(m_fill);
    } else {
        m_mesh->Draw(device, true);
    }
}

// ---- facades

namespace {
// The cast is unchecked, so T must be the class whose constructor installs the facade in question.
template <typename T> T *Impl(CRecord *r) {
    return static_cast<T *>(r);
}
} // namespace

IMatrixHeader *IMatrixHeader::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IMatrixHeader, CMatrixHeader>(f, l, m);
}
MatrixParams *IMatrixHeader::GetMatrixParams() {
    return &Impl<CMatrixHeader>(m_impl)->m_params;
}
IMatrixInt *IMatrixInt::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IMatrixInt, CMatrixInt>(f, l, m);
}
MatrixParams *IMatrixInt::GetMatrixParams() {
    return &Impl<CMatrixInt>(m_impl)->m_params;
}
IArray *IMatrixInt::GetMatrixData() {
    // This is the element's own array, not a copy. Changes made through it are noticed by the mesh
    // header's stamp.
    return Impl<CMatrixInt>(m_impl)->m_data;
}
IMatrixDbl *IMatrixDbl::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IMatrixDbl, CMatrixDbl>(f, l, m);
}
MatrixParams *IMatrixDbl::GetMatrixParams() {
    return &Impl<CMatrixDbl>(m_impl)->m_params;
}
IArray *IMatrixDbl::GetMatrixData() {
    return Impl<CMatrixDbl>(m_impl)->m_data;
}
IMeshHeader *IMeshHeader::Make(IDgnFile *f, unsigned l, unsigned m) {
    IMeshHeader *face = MakeElement<IMeshHeader, CMeshHeader>(f, l, m);
    // A new element takes its dimension from the file it is made for.
    auto *impl = Impl<CMeshHeader>(face->m_impl);
    if (impl->File() && impl->File()->Is3D())
        impl->Set3D();
    return face;
}
IGMesh *IMeshHeader::GetMesh() {
    // Checks the sources first, so the result may be null, and a pointer from an earlier call dies
    // when the mesh is rebuilt. The header keeps ownership.
    Impl<CMeshHeader>(m_impl)->BuildMesh();
    return Impl<CMeshHeader>(m_impl)->m_mesh;
}
int IMeshHeader::GetMeshType() {
    return Impl<CMeshHeader>(m_impl)->m_meshType;
}
void IMeshHeader::SetMeshType(int type) {
    // Nothing is rebuilt here; the type is part of the stamp, so the next use of the mesh notices
    // the change.
    Impl<CMeshHeader>(m_impl)->m_meshType = type;
}

} // namespace dgn
