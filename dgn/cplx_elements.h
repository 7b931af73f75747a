// Dimensions, multilines, B-spline curves and surfaces, surface and solid headers.
#pragma once

#include "dgn/cplx_nurbs.h"
#include "dgn/element.h"
#include "dgn/geom_nlist.h"
#include "dgn/geom_records.h"

#include <QtGlobal>

namespace dgn {

class IArray;
class IDblArray;
class IDgnFile;

// One point of a dimension, 48 bytes, as a version 8 record holds it.
struct DimPoint {
    double x, y, z;
    double offset; // dimension line distance, ordinate leader length or extra arc radius
    double value;
    quint16 word;
    quint16 flags; // low two bits: 1 associated, 2 relative to point 0
    quint32 tail;
};
static_assert(sizeof(DimPoint) == 48);

class IDim2 : public IEntity {
public:
    using IEntity::IEntity;
    static IDim2 *Make(IDgnFile *file, unsigned list, unsigned model);
    DimPoint *GetPoint(int index);
    IArray *GetPointArray();
    IArray *GetExtraBytes();
};

class IDim3 : public IEntity {
public:
    using IEntity::IEntity;
    static IDim3 *Make(IDgnFile *file, unsigned list, unsigned model);
    DimPoint *GetPoint(int index);
    IArray *GetPointArray();
    IArray *GetExtraBytes();
};

// B-spline parameter word: bits 0-4 order - 2, bit 7 rational, bit 8 closed, bit 27 complete knots.
using BSplineParams = quint32;

class IBSplineKnots : public IRecord {
public:
    using IRecord::IRecord;
    static IBSplineKnots *Make(IDgnFile *file, unsigned list, unsigned model);
    IDblArray *GetKnots();
};

class IBSplineWeights : public IRecord {
public:
    using IRecord::IRecord;
    static IBSplineWeights *Make(IDgnFile *file, unsigned list, unsigned model);
    IDblArray *GetWeights();
};

class IBSplinePoles : public IEntity {
public:
    using IEntity::IEntity;
    static IBSplinePoles *Make(IDgnFile *file, unsigned list, unsigned model);
    INList2 *GetPoints();
};

class IBSplinePoles3 : public IEntity {
public:
    using IEntity::IEntity;
    static IBSplinePoles3 *Make(IDgnFile *file, unsigned list, unsigned model);
    INList3 *GetPoints();
};

class IBSpline : public IEntity {
public:
    using IEntity::IEntity;
    static IBSpline *Make(IDgnFile *file, unsigned list, unsigned model);
    INList2 *GetPoles2();
    INList3 *GetPoles3();
    IDblArray *GetWeights();
    IDblArray *GetKnots();
    BSplineParams GetParams();
    void SetParams(BSplineParams params);
    IGNurb2 *MakeNurb2();
    IGNurb3 *MakeNurb3();
    void GatherComponents();
};

// U flags, U poles, U knots, U rules, V flags, V poles, V knots, V rules.
struct BSplineSurfParams {
    quint32 flagsU, polesU, knotsU, rulesU;
    quint32 flagsV, polesV, knotsV, rulesV;
};

class IBSplineSBoundary : public IRecord {
public:
    using IRecord::IRecord;
    static IBSplineSBoundary *Make(IDgnFile *file, unsigned list, unsigned model);
    unsigned GetBoundaryNumber();
    void SetBoundaryNumber(unsigned number);
    INList2 *GetBoundaryPoints();
};

class IBSplineSurf : public IEntity {
public:
    using IEntity::IEntity;
    static IBSplineSurf *Make(IDgnFile *file, unsigned list, unsigned model);
    BSplineSurfParams *GetSurfaceParams();
    IGNurbSurf *MakeNurbSurf();
    int GetPoleCountU();
    int GetPoleCountV();
    void DrawFacets(CRecordWalker *walker, IGDevice *device);
};

struct SurfaceHeaderData {
    quint32 word;
    quint16 shorts[4];
};

// Complex surface (type 18) and solid (type 19) headers: drawn through their components.
class ISurface : public IEntity {
public:
    using IEntity::IEntity;
    static ISurface *Make(IDgnFile *file, unsigned list, unsigned model);
    SurfaceHeaderData *GetHeaderData();
};

class ISolid : public IEntity {
public:
    using IEntity::IEntity;
    static ISolid *Make(IDgnFile *file, unsigned list, unsigned model);
    SurfaceHeaderData *GetHeaderData();
};

struct MLineSymbology {
    quint32 flags, style, weight, color, value;
};
struct MLineLine {
    double offset;
    quint32 word;
    quint32 flags, style, weight, color, value;
};
struct MLineNode {
    double x, y, z;
    quint32 word;
    quint16 firstBreak;
    quint16 breakCount;
    quint32 word2, word3;
};
struct MLineBreak {
    quint32 lineMask;
    quint32 flags;
    double offset;
    double length;
    quint32 word1, word2;
};
static_assert(sizeof(MLineLine) == 32 && sizeof(MLineNode) == 40 && sizeof(MLineBreak) == 32);

class IMLine : public IEntity {
public:
    using IEntity::IEntity;
    static IMLine *Make(IDgnFile *file, unsigned list, unsigned model);
    MLineLine *GetLine(int index);
    MLineNode *GetNode(int index);
    MLineBreak *GetBreak(int index);
    IArray *GetNodeArray();
    IArray *GetLineArray();
    IArray *GetBreakArray();
};

} // namespace dgn

namespace dgn {

// Mesh geometry: 1-based vertex indices, faces ended by 0, a negative index hiding the edge
// that leaves its vertex.
class IGMesh {
public:
    static IGMesh *Make(int meshType, IArray *indices, IArray *points);
    virtual ~IGMesh() = default;
    virtual void Draw(IGDevice *device, bool outline) = 0;
};

struct MatrixParams {
    quint16 words[36];
};

class IMatrixHeader : public IRecord {
public:
    using IRecord::IRecord;
    static IMatrixHeader *Make(IDgnFile *file, unsigned list, unsigned model);
    MatrixParams *GetMatrixParams();
};

class IMatrixInt : public IRecord {
public:
    using IRecord::IRecord;
    static IMatrixInt *Make(IDgnFile *file, unsigned list, unsigned model);
    MatrixParams *GetMatrixParams();
    IArray *GetMatrixData();
};

class IMatrixDbl : public IRecord {
public:
    using IRecord::IRecord;
    static IMatrixDbl *Make(IDgnFile *file, unsigned list, unsigned model);
    MatrixParams *GetMatrixParams();
    IArray *GetMatrixData();
};

class IMeshHeader : public IEntity {
public:
    using IEntity::IEntity;
    static IMeshHeader *Make(IDgnFile *file, unsigned list, unsigned model);
    IGMesh *GetMesh();
    int GetMeshType();
    void SetMeshType(int type);
};

} // namespace dgn

namespace dgn {

class IBitmap;

// Raster header fields from the raster flags on; format in flag bits 3 to 7 (2: a colour index a pixel).
struct RasterHdrFields {
    quint32 flags;
    quint8 bytes[2];
    quint16 width, height;
    quint16 value1;
    double value2;
    double pixelSize;
    GPOINT3 origin;
    quint32 boundaryCount;
    quint32 value3;
};

struct RasterDataFields {
    quint32 value;
    quint8 bytes[2];
    quint16 x, y;
    quint16 count;
};

class IRasterHdr : public IEntity {
public:
    using IEntity::IEntity;
    static IRasterHdr *Make(IDgnFile *file, unsigned list, unsigned model);
    RasterHdrFields *GetRasterFields();
    // Built once; null when the format is not a colour index a pixel or building failed.
    IBitmap *GetBitmap();
    INList2 *GetBoundary2();
    INList3 *GetBoundary3();
};

class IRasterData : public IEntity {
public:
    using IEntity::IEntity;
    static IRasterData *Make(IDgnFile *file, unsigned list, unsigned model);
    RasterDataFields *GetRasterFields();
    IArray *GetPixels();
};

// Raster reference fields from record offset 40 on, in file order.
struct RasterRefFields {
    quint16 values16[2];
    quint32 values32[6];
    double values[5];
    double scale[2];
    quint32 value124;
    quint32 value128;
};

// Names a raster file (string linkages 31 and 3); read, kept and written, never drawn.
class IRasterRef : public IRecord {
public:
    using IRecord::IRecord;
    static IRasterRef *Make(IDgnFile *file, unsigned list, unsigned model);
    bool Draw(CRecordWalker *, IGDevice *) { return false; }
    RasterRefFields *GetData();
    // The data of the first component whose kind is 7, 8 or 10; null when there is none.
    const QByteArray *GetKind7();
    const QByteArray *GetKind8();
    const QByteArray *GetKind10();
};

// A raster reference's component: its class data; the first 16-bit value is its kind.
class IRasterRefData : public IRecord {
public:
    using IRecord::IRecord;
    static IRasterRefData *Make(IDgnFile *file, unsigned list, unsigned model);
    bool Draw(CRecordWalker *, IGDevice *) { return false; }
    QByteArray *GetData();
};

} // namespace dgn
