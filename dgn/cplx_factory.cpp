// Classes of the dimension, multiline, B-spline, surface, mesh, raster and raster reference record types.
#include "dgn/internal/cplx_impl.h"

namespace dgn {

// Turns a record type number into a new, empty element object, one function for version 7 records
// and one for version 8. Both return null for a type they don't list, so a caller must test the
// result before reading a record into it. Neither function keeps the object it makes. Where the
// poles and dimension classes are templates, is3D picks the instance with two or three
// coordinates.
CElement *MakeComplexElementV7(int type, bool is3D) {
    switch (type) {
    case 18:
        return new CSurfaceHdr<18>;
    case 19:
        return new CSurfaceHdr<19>;
    case 21:
        // The two instances are unrelated types, so one branch is cast to the common base to give
        // the conditional a single type.
        return is3D ? static_cast<CElement *>(new CBSplinePoles<3>) : new CBSplinePoles<2>;
    case 24:
        return new CBSplineSurf;
    case 25:
        return new CBSplineSBoundary;
    case 26:
        return new CBSplineKnots;
    case 27:
        return new CBSpline;
    case 28:
        return new CBSplineWeights;
    case 33:
        return is3D ? static_cast<CElement *>(new CDim<3>) : new CDim<2>;
    case 36:
        return new CMLine;
    case 87:
        return new CRasterHdr;
    case 88:
        return new CRasterData;
    case 90:
        return new CRasterRef;
    case 91:
        return new CRasterRefData;
    default:
        return nullptr;
    }
}

CElement *MakeComplexElementV8(int type, bool is3D) {
    switch (type) {
    case 18:
        // Unlike version 7, a surface, solid, B-spline surface or boundary in a two-dimensional
        // version 8 model gives null here, just like an unknown type.
        return is3D ? new CSurfaceHdr<18> : nullptr;
    case 19:
        return is3D ? new CSurfaceHdr<19> : nullptr;
    case 21:
        return is3D ? static_cast<CElement *>(new CBSplinePoles<3>) : new CBSplinePoles<2>;
    case 24:
        return is3D ? new CBSplineSurf : nullptr;
    case 25:
        return is3D ? new CBSplineSBoundary : nullptr;
    case 26:
        return new CBSplineKnots;
    case 27:
        return new CBSpline;
    case 28:
        return new CBSplineWeights;
    case 33:
        return is3D ? static_cast<CElement *>(new CDim<3>) : new CDim<2>;
    case 36:
        return new CMLine;
    case 87:
        return new CRasterHdr;
    case 88:
        return new CRasterData;
    case 90:
        return new CRasterRef;
    case 91:
        return new CRasterRefData;
    // Matrix and mesh elements exist only as three-dimensional version 8 records.
    case 101:
        return is3D ? new CMatrixHeader : nullptr;
    case 102:
        return is3D ? new CMatrixInt : nullptr;
    case 103:
        return is3D ? new CMatrixDbl : nullptr;
    case 105:
        return is3D ? new CMeshHeader : nullptr;
    default:
        return nullptr;
    }
}

} // namespace dgn
