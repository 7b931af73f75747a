// Implementation classes of dimensions, multilines, B-splines and surface headers.
#pragma once

#include "dgn/cplx_elements.h"
#include "dgn/internal/elem_impl.h"
#include "dgn/raw_fields.h"

#include <array>

namespace dgn {

class IDblArray;

// What a cache built from an element's components was built from: the live components in order, each by
// address and content. A cache whose sources' stamp has changed (a component deleted, undone, purged,
// moved or edited) is built again.
class SourceStamp {
public:
    // An FNV-1a hash. Each byte is mixed in before the multiplication, so the order of the bytes
    // counts and the same components in another order give another stamp.
    void Add(const void *bytes, std::size_t n) {
        const auto *p = static_cast<const unsigned char *>(bytes);
        for (std::size_t i = 0; i < n; ++i)
            m_value = (m_value ^ p[i]) * 1099511628211ull;
    }
    // Takes the bytes of v as they lie in memory. A pointer is therefore stamped by its address,
    // not by what it points to, and a struct with padding would bring its undefined padding bytes
    // into the stamp.
    template <typename T> void AddValue(const T &v) { Add(&v, sizeof v); }
    quint64 Value() const { return m_value; }

private:
    quint64 m_value = 14695981039346656037ull;
};

// The class of a record type handled here, or null when the type is not one of them.
CElement *MakeComplexElementV7(int type, bool is3D);
// Kept apart from the version 7 function because the sets of types differ in what they can read:
// the matrix and mesh classes below override ReadV8 but not ReadV7.
CElement *MakeComplexElementV8(int type, bool is3D);

// ---- B-spline curves

// Knot (26) and weight (28) elements: values without graphic header.
template <int Type> class CBSplineValues : public CElement {
public:
    CBSplineValues();
    ~CBSplineValues() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;

    // The class is only declared above, so code that reaches the values through this pointer has
    // to include its definition.
    IDblArray *m_values;
};
using CBSplineKnots = CBSplineValues<26>;
using CBSplineWeights = CBSplineValues<28>;

// The control points of a curve, with the storage inherited from CPointsBase for dimension D.
// CBSpline keeps one pointer for each of the two dimensions.
template <int D> class CBSplinePoles : public CPointsBase<D> {
public:
    CBSplinePoles();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
};

// The header of a curve whose poles, weights and knots are separate component elements. It gathers
// them, builds a 2D or 3D curve from them and keeps that curve with the stamp of its sources. Code
// that changes a component need not touch the curve, but code that uses the curve must go through
// RefreshCurve first.
class CBSpline : public CGraphicElement {
public:
    CBSpline();
    ~CBSpline() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    // Moves the components and leaves the built curve alone. The moved poles change the stamp, so
    // the curve no longer matches it and is built again by the next RefreshCurve.
    bool Transform(TMAT *matrix) override {
        TransformComponents(matrix);
        return true;
    }
    // The live components, and the stamp of what a curve built from them is built from.
    quint64 GatherComponents();
    // The curve again when its components changed since it was built.
    void RefreshCurve();
    IGNurb2 *MakeNurb2();
    IGNurb3 *MakeNurb3();

    BSplineParams m_params = 0x20;
    qint32 m_poleCount = 0;
    qint32 m_knotCount = 0;
    // Null until found. A component can be deleted or undone after it was gathered, so these are
    // good only as of the last GatherComponents.
    CBSplinePoles<2> *m_poles2 = nullptr;
    CBSplinePoles<3> *m_poles3 = nullptr;
    CBSplineWeights *m_weights = nullptr;
    CBSplineKnots *m_knots = nullptr;
    IGNurb2 *m_nurb2 = nullptr;
    IGNurb3 *m_nurb3 = nullptr;
    // The stamp of the components that m_nurb2 or m_nurb3 was built from; it means something only
    // while m_curveBuilt is true.
    quint64 m_curveStamp = 0;
    // A flag of its own, since the hash can come out as any 64-bit value and so no stamp can stand
    // for a curve not yet built.
    bool m_curveBuilt = false;

private:
    // The knot vector the curve takes, or empty to let the curve generate it.
    std::vector<double> KnotVector(int degree, int points) const;
};

// ---- B-spline surfaces

class CBSplineSBoundary : public CElement {
public:
    CBSplineSBoundary();
    ~CBSplineSBoundary() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;

    quint32 m_number = 0;
    // Held through the interface of the 2D point list, whose GetPoint returns null past the end.
    INList2 *m_points;
};

// The header of a surface built from component elements. Unlike CBSpline it keeps no stamp beside
// the built surface, so m_surface alone does not tell whether the components have changed since.
class CBSplineSurf : public CGraphicElement {
public:
    CBSplineSurf();
    ~CBSplineSurf() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    // Only the components are moved here; m_surface is not touched.
    bool Transform(TMAT *matrix) override {
        TransformComponents(matrix);
        return true;
    }
    IGNurbSurf *MakeNurbSurf();
    void DrawFacets(CRecordWalker *walker, IGDevice *device);

    BSplineSurfParams m_params{0, 0, 0, 10, 0, 0, 0, 10};
    IGNurbSurf *m_surface = nullptr;
    int m_usedU = 0;
    int m_usedV = 0;
    CBSplineSBoundary *m_boundary = nullptr;
};

// ---- complex surface (18) and solid (19) headers

template <int Type> class CSurfaceHdr : public CGraphicElement {
public:
    // One body for both header types, told apart by the template argument. The header has no
    // geometry of its own: drawing and transforming are passed on to the components, and m_data
    // holds just the values of the header record.
    CSurfaceHdr();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override { DrawComponents(walker, device); }
    bool Transform(TMAT *matrix) override {
        TransformComponents(matrix);
        return true;
    }

    SurfaceHeaderData m_data{0, {0, 0, 0, 0}};
};

// ---- dimensions

struct DimFields {
    quint32 header[4] = {0, 0, 0, 0};
    double leading = 0;
    quint32 word1 = 0;
    quint8 byte1 = 0;
    qint8 kind = 0;
    quint8 byte2 = 0;
    // Signed and one byte wide, so it reaches 127 at most. The points themselves are kept in
    // CDim::m_points, and the two must agree.
    qint8 pointCount = 0;
    quint32 word2 = 0;
    quint32 field3 = 0;
    quint32 field4 = 0;
    quint32 word5 = 0;
    double textWidth = 0;
    double textHeight = 0;
    quint32 word6 = 0, word7 = 0, word8 = 0, word9 = 0;
    quint8 byte3 = 0, byte4 = 0;
    quint16 dataShort = 0;
    quint32 word10 = 0;
    // Extension offset, extension overshoot, parameters 3 to 5, terminator length and height,
    // stack step, centre mark size.
    double params[9] = {};
    quint32 dimFlags = 0;
    quint32 word11 = 0;
    // The default is the identity of a 2 by 2 matrix. Read as a quaternion with the scalar part
    // first it would not be the identity, which is 1, 0, 0, 0.
    double rotation[4] = {1, 0, 0, 1};
};

// One class for 2D and 3D dimensions. The fixed fields are held in m_dim and the points in an
// array of their own, so reading, writing and transforming have to keep the two in step.
template <int D> class CDim : public CGraphicElement {
public:
    CDim();
    ~CDim() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override;
    // Turns down every query and leaves the output point as it was, so callers must look at the
    // result before using the point.
    bool QueryPoint(int, int, GPOINT3 *) override { return false; }

    unsigned PointCount() const;
    DimPoint *Point(unsigned i) const;
    GPOINT3 EffectivePoint(unsigned i) const;
    void DecodeV7Point(RawCursor *c, DimPoint *out, int index);
    // Zero bytes a version 8 record puts before the text of a note held in its version 7 form.
    unsigned NoteTextShiftV8() const;

    DimFields m_dim;
    IArray *m_points;
    IArray *m_extra;
};

// ---- multilines

class CMLine : public CGraphicElement {
public:
    CMLine();
    ~CMLine() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    // Changes nothing and returns false, while the B-spline and surface headers move their
    // components and return true.
    bool Transform(TMAT *) override { return false; }
    bool QueryPoint(int kind, int argument, GPOINT3 *out) override;

    double m_startAngle = 0, m_endAngle = 0;
    quint32 m_word1 = 0;
    // The counts are as narrow as their fields: 65535 nodes at most, and 255 each for lines and
    // breaks. The arrays at the end of the class must stay within these limits for count and array
    // to agree.
    quint16 m_nodeCount = 0;
    quint8 m_byte1 = 0;
    quint8 m_lineCount = 0;
    quint8 m_byte2 = 0;
    quint8 m_breakCount = 0;
    quint16 m_mlFlags = 0;
    quint8 m_bytes[4] = {0, 0, 0, 0};
    quint8 m_block[24] = {};
    MLineSymbology m_startCap{}, m_endCap{}, m_joint{};
    qint32 m_word2 = 0, m_word3 = 0;
    quint32 m_word4 = 0;
    // Starts as the z axis, which fits a multiline lying in the XY plane.
    GPOINT3 m_normal{0, 0, 1};
    IArray *m_nodes;
    IArray *m_lines;
    IArray *m_breaks;
};

// ---- matrix and mesh elements

class CMatrixHeader : public CElement {
public:
    CMatrixHeader();
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;

    MatrixParams m_params{};
    quint32 m_words[5] = {0, 0, 0, 0, 0}; // numPerStruct, numPerRow, tag, ixtype, ixby
};

// Integer (102, 4-byte items) and double (103, 24-byte points) matrix data.
template <int Type> class CMatrixData : public CElement {
public:
    // The size of one item in bytes: 4 for an integer, 24 for a point of three doubles. A block of
    // 100 points thus takes 2400 bytes.
    static constexpr unsigned kItem = Type == 102 ? 4 : 24;
    CMatrixData();
    ~CMatrixData() override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;

    MatrixParams m_params{};
    quint32 m_words[4] = {0, 0, 0, 0}; // alloc, used, packed, fourth
    IArray *m_data;
};
using CMatrixInt = CMatrixData<102>;
using CMatrixDbl = CMatrixData<103>;

// Keeps a built mesh together with the stamp of its sources, in the same way as CBSpline keeps its
// curve.
class CMeshHeader : public CGraphicElement {
public:
    CMeshHeader();
    ~CMeshHeader() override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *) override { return true; }
    bool BuildMesh();

    qint32 m_meshType = 1;
    IGMesh *m_mesh = nullptr;
    quint64 m_meshStamp = 0;
    // Separate from the pointer and the stamp, because neither a null mesh nor a stamp of 0 can
    // tell a mesh not yet tried from one that could not be built.
    bool m_meshBuilt = false;
};

// ---- raster header (87) and raster data (88)

class CRasterHdr : public CGraphicElement {
public:
    CRasterHdr();
    ~CRasterHdr() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    IBitmap *GetBitmap();

    RasterHdrFields m_raster{};
    // One boundary pointer for each dimension, both null at first, so code that uses the boundary
    // must test which one is set.
    INList2 *m_boundary2 = nullptr;
    INList3 *m_boundary3 = nullptr;
    IBitmap *m_bitmap = nullptr;
    // A null m_bitmap alone cannot tell a bitmap not yet asked for from one that failed; this flag
    // makes the difference.
    bool m_bitmapFailed = false;
    quint64 m_bitmapStamp = 0;
};

class CRasterData : public CGraphicElement {
public:
    CRasterData();
    ~CRasterData() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    // Draws nothing. This element only holds pixels, and the bitmap belongs to the raster header,
    // which has the drawing code.
    void Draw(CRecordWalker *, IGDevice *) override {}

    RasterDataFields m_raster{};
    IArray *m_pixels;
};

// ---- raster reference (90) and its components (91)

class CRasterRef : public CElement {
public:
    CRasterRef();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    const QByteArray *FindKind(int kind);

    RasterRefFields m_fields{};
    // Version 7 only, never written: own bytes from offset 30 on, and the following
    // element's bytes from offset 28 on.
    QByteArray m_v7Own;
    QByteArray m_v7Next;
};

// Keeps what it read as plain bytes in m_data, without splitting them into fields as the raster
// classes above do.
class CRasterRefData : public CElement {
public:
    CRasterRefData();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    int Kind() const;

    QByteArray m_data;
};

} // namespace dgn
