// Geometry records of the DGN library: points, lines, ellipses and arcs, matrices and quaternions.
#pragma once

namespace dgn {

struct GPOINT2 {
    double x, y;
};

struct GPOINT3 {
    double x, y, z;
};

struct GLINE2 {
    GPOINT2 p1, p2;
};

struct GLINE3 {
    GPOINT3 p1, p2;
};

// 4x4 matrix used with row vectors: the translation is row 3, A*B applies A first.
struct TMAT {
    double m[4][4];
};

// Rotation quaternion, scalar part first.
struct QROT {
    double w, x, y, z;
};

// Orientation angles: about z (XY plane), about x (YZ plane), about y (ZX plane).
struct OANG {
    double xy, yz, zx;
};

struct GELIP2 {
    double a, b; // primary and secondary radius
    double rot;  // primary axis from the x axis
    GPOINT2 center;
};

struct GELIP3 {
    double a, b;
    QROT rot;
    GPOINT3 center;
};

struct GELA2 {
    double start, sweep;
    double a, b;
    double rot;
    GPOINT2 center;
};

struct GELA3 {
    double start, sweep;
    double a, b;
    QROT rot;
    GPOINT3 center;
};

} // namespace dgn
