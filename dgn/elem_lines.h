// Straight-edged and point elements: lines, line strings, shapes, curves, point strings, conics,
// complex chains and shapes, cones.
#pragma once

#include "dgn/element.h"
#include "dgn/geom_nlist.h"
#include "dgn/geom_records.h"

#include <QtGlobal>

namespace dgn {

class IByteArray;
class IDgnFile;

class ILine2 : public IEntity {
public:
    using IEntity::IEntity;
    static ILine2 *Make(IDgnFile *file, unsigned list, unsigned model);
    GLINE2 *GetGeometry();
};

class ILine3 : public IEntity {
public:
    using IEntity::IEntity;
    static ILine3 *Make(IDgnFile *file, unsigned list, unsigned model);
    GLINE3 *GetGeometry();
};

// Line strings (type 4), shapes (type 6) and curves (type 11) hold a vertex list.
template <typename List> class IVertexElement : public IEntity {
public:
    using IEntity::IEntity;
    List *GetPoints();
};
template <> INList2 *IVertexElement<INList2>::GetPoints();
template <> INList3 *IVertexElement<INList3>::GetPoints();

class IPath2 : public IVertexElement<INList2> {
public:
    using IVertexElement::IVertexElement;
    static IPath2 *Make(IDgnFile *file, unsigned list, unsigned model);
};
class IPath3 : public IVertexElement<INList3> {
public:
    using IVertexElement::IVertexElement;
    static IPath3 *Make(IDgnFile *file, unsigned list, unsigned model);
};
class IPoly2 : public IVertexElement<INList2> {
public:
    using IVertexElement::IVertexElement;
    static IPoly2 *Make(IDgnFile *file, unsigned list, unsigned model);
};
class IPoly3 : public IVertexElement<INList3> {
public:
    using IVertexElement::IVertexElement;
    static IPoly3 *Make(IDgnFile *file, unsigned list, unsigned model);
};
class ICurve2 : public IVertexElement<INList2> {
public:
    using IVertexElement::IVertexElement;
    static ICurve2 *Make(IDgnFile *file, unsigned list, unsigned model);
};
class ICurve3 : public IVertexElement<INList3> {
public:
    using IVertexElement::IVertexElement;
    static ICurve3 *Make(IDgnFile *file, unsigned list, unsigned model);
};

class IPointString2 : public IVertexElement<INList2> {
public:
    using IVertexElement::IVertexElement;
    static IPointString2 *Make(IDgnFile *file, unsigned list, unsigned model);
    // The four orientation values of point i, or null past the end.
    double *GetOrientation(unsigned i);
    bool IsDisjoint() const;
};
class IPointString3 : public IVertexElement<INList3> {
public:
    using IVertexElement::IVertexElement;
    static IPointString3 *Make(IDgnFile *file, unsigned list, unsigned model);
    double *GetOrientation(unsigned i);
    bool IsDisjoint() const;
};

// Carried through version 8 files as its bytes; never drawn.
class IConic : public IEntity {
public:
    using IEntity::IEntity;
    static IConic *Make(IDgnFile *file, unsigned list, unsigned model);
    IByteArray *GetRawData();
};

// Complex chain (type 12) and complex shape (type 14): outlines made of their components.
class ICPath : public IEntity {
public:
    using IEntity::IEntity;
    static ICPath *Make(IDgnFile *file, unsigned list, unsigned model);
};
class ICPoly : public IEntity {
public:
    using IEntity::IEntity;
    static ICPoly *Make(IDgnFile *file, unsigned list, unsigned model);
};

struct ConeData {
    quint16 words[4];
    QROT rotation;
    GPOINT3 center1;
    double radius1;
    GPOINT3 center2;
    double radius2;
};

class ICone3 : public IEntity {
public:
    using IEntity::IEntity;
    static ICone3 *Make(IDgnFile *file, unsigned list, unsigned model);
    ConeData *GetGeometry();
};

} // namespace dgn
