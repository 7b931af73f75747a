// The displayable element interface and the symbology values shared with the devices.
#pragma once

#include "dgn/draw_palette.h"
#include "dgn/record.h"

#include <QByteArray>

namespace dgn {

class CRecordWalker;
class IFillInfo;
class IGDevice;
struct GEXTENTS;
struct TMAT;

enum ElementClass {
    Class_PRIMARY = 0,
    Class_COMPONENT = 1,
    Class_CONSTRUCTION = 2,
    Class_DIMENSION = 3,
    Class_PRIMARY_RULE = 4,
    Class_LINEAR_PATTERNED = 5,
    Class_CONSTRUCTION_RULE = 6,
};

enum PropertyBit : quint16 {
    Prop_INVISIBLE = 0x0080,
    Prop_NEW = 0x0200,
    Prop_MODIFIED = 0x0400,
    Prop_3D = 0x0800,
    Prop_SCREEN = 0x1000,
    Prop_PLANAR = 0x2000,
    Prop_NSNAP = 0x4000,
    Prop_HOLE = 0x8000,
};

// Colour index, line style code, line weight. The process-wide ByLevelSymbology is latched by
// IsHidden of the element about to be drawn, ByCellSymbology by the outermost shared cell instance.
using DgnSymbology = SYMBOLOGY;

// Range in units of resolution: low corner, then the size along each axis.
struct DgnRange {
    qint64 lowX = 0, lowY = 0, lowZ = 0;
    qint64 sizeX = 0, sizeY = 0, sizeZ = 0;
};

// Every displayable element; the element classes add their own geometry access.
class IEntity : public IRecord {
public:
    using IRecord::IRecord;

    void Draw(CRecordWalker *walker, IGDevice *device);
    bool Transform(TMAT *matrix);
    bool GetAssociationPoint(const void *association, GPOINT3 *out);
    bool QueryPoint(int kind, int argument, GPOINT3 *out);
    bool Is3D() const;
    void Clear3D();
    void Set3D();
    int GetColor() const;
    void SetColor(int color);
    int GetStyle() const;
    void SetStyle(int style);
    int GetWeight() const;
    void SetWeight(int weight);
    unsigned GetGraphicGroup() const;
    void SetGraphicGroup(unsigned group);
    quint16 GetProperties() const;
    void SetProperties(quint16 properties);
    int GetClass() const;
    void SetClass(int elementClass);
    IFillInfo *GetFillInfo() const;
    const DgnSymbology *GetLevelSymbology() const;
    DgnRange *GetRange();
    // What the element covers when drawn; `valid` false when it draws nothing.
    void GetExtents(GEXTENTS *out);
};

// An element of a type without a class of its own: keeps its bytes.
class IUnknownElement : public IEntity {
public:
    using IEntity::IEntity;
    // Version 7: the whole record. Version 8: the body after the header, the graphic part and
    // a complex header's component count, up to the first linkage.
    const QByteArray &GetBytes() const;
};

} // namespace dgn
