// Cell headers (type 2), shared cell definitions (type 34) and instances (type 35).
#pragma once

#include "dgn/draw_device.h"
#include "dgn/element.h"

namespace dgn {

class IDgnFile;
class IStg;

struct CellData2 {
    quint16 cellClass = 0;
    quint16 cellWord = 0;
    GEXTENTS box{0, 0, 0, 0, 0, 0, false};
    double matrix[2][2] = {{1, 0}, {0, 1}};
    GPOINT2 origin{0, 0};
};

struct CellData3 {
    quint16 cellClass = 0;
    quint16 cellWord = 0;
    GEXTENTS box{0, 0, 0, 0, 0, 0, false};
    double matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    GPOINT3 origin{0, 0, 0};
};

class ICellHdr2 : public IEntity {
public:
    using IEntity::IEntity;
    static ICellHdr2 *Make(IDgnFile *file, unsigned list, unsigned model);
    CellData2 *GetGeometry();
    IStg *GetName();
    void GetOrigin(GPOINT2 *out);
};

class ICellHdr3 : public IEntity {
public:
    using IEntity::IEntity;
    static ICellHdr3 *Make(IDgnFile *file, unsigned list, unsigned model);
    CellData3 *GetGeometry();
    IStg *GetName();
    void GetOrigin(GPOINT3 *out);
};

class ISymDef : public IEntity {
public:
    using IEntity::IEntity;
    static ISymDef *Make(IDgnFile *file, unsigned list, unsigned model);
    TMAT *GetTransform();
    IStg *GetName();
    IStg *GetDescription();
    void GetOrigin(GPOINT3 *out);
    GEXTENTS *ComputeBox();
};

class ISymRef : public IEntity {
public:
    using IEntity::IEntity;
    static ISymRef *Make(IDgnFile *file, unsigned list, unsigned model);
    TMAT *GetTransform();
    IStg *GetName();
    ISymDef *GetDefinition();
    void GetOrigin(GPOINT3 *out);
    GEXTENTS *ComputeBox();
};

// The first shared cell definition among all the file's records whose name equals `name`
// ignoring case; null when there is none.
ISymDef *FindSharedCellDef(IDgnFile *file, const char *name);

} // namespace dgn
