// Ellipses (type 15) and elliptical arcs (type 16), and the transforms of their geometry records.
#pragma once

#include "dgn/element.h"
#include "dgn/geom_records.h"

namespace dgn {

class IDgnFile;

class IElip2 : public IEntity {
public:
    using IEntity::IEntity;
    static IElip2 *Make(IDgnFile *file, unsigned list, unsigned model);
    // The pointer leads into the element itself: it must not be freed, and it is good only as long
    // as the element exists.
    GELIP2 *GetGeometry();
};
class IElip3 : public IEntity {
public:
    using IEntity::IEntity;
    static IElip3 *Make(IDgnFile *file, unsigned list, unsigned model);
    GELIP3 *GetGeometry();
};
class IElA2 : public IEntity {
public:
    using IEntity::IEntity;
    static IElA2 *Make(IDgnFile *file, unsigned list, unsigned model);
    GELA2 *GetGeometry();
};
class IElA3 : public IEntity {
public:
    using IEntity::IEntity;
    static IElA3 *Make(IDgnFile *file, unsigned list, unsigned model);
    GELA3 *GetGeometry();
};

// These transforms rewrite the geometry record in place, so a caller that needs the old shape has
// to copy it first.
void TFormGElip2(const TMAT *matrix, GELIP2 *geometry);
void TFormGElip3(const TMAT *matrix, GELIP3 *geometry);
// Also recomputes start and sweep and turns the sweep's sign under a mirroring matrix; the 3D
// version leaves both as they are.
void TFormGElA2(const TMAT *matrix, GELA2 *geometry);
void TFormGElA3(const TMAT *matrix, GELA3 *geometry);

} // namespace dgn
