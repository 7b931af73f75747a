// Dimension elements: the record in both file versions and the drawing of each kind.
#include "dgn/internal/cplx_impl.h"

#include "dgn/design_file.h"
#include "dgn/font_object.h"
#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace dgn {

using namespace elem;

namespace {

// The angle constants are rounded to nine decimals, so kPi lies slightly above the true value.
// Compare angles with these same constants, as Upright does, and don't mix in a more exact pi.
constexpr double kPi = 3.141592654;
constexpr double kHalfPi = 1.570796327;
constexpr double kTwoPi = 6.283185307;
// This is 1 / (2^31 - 1). ReadV7 multiplies the 32-bit integers of the stored rotation by it, so
// 2147483647 becomes 1.0 and -2147483647 becomes -1.0.
constexpr double kFraction = 4.656612875245797e-10;

// A note's text starts this far into the extra bytes, in a version 7 and a version 8 design.
constexpr int kNoteKind = 53;
// The two offsets must stay in step between Note, which reads the text, and NoteTextShiftV8 and
// WriteV8, which move it. The difference of 12 bytes is the gap inserted when a version 7 note is
// written as version 8.
constexpr unsigned kNoteTextV7 = 8, kNoteTextV8 = 20;

// Returns null for a number without a name. Dump relies on that to print the bare number instead.
const char *KindName(int kind) {
    switch (kind) {
    case 1:
        return "Linear Size Arrow";
    case 2:
        return "Linear Size Stroked";
    case 3:
        return "Linear Locate Single";
    case 4:
        return "Linear Locate Stacked";
    case 5:
        return "Angle Size";
    case 6:
        return "Arc Size";
    case 7:
        return "Angle Location";
    case 8:
        return "Arc Location";
    case 9:
        return "Angle Lines";
    case 10:
        return "Angle Axis";
    case 11:
        return "Radius";
    case 12:
        return "Diameter";
    case 13:
        return "Diameter Parallel";
    case 14:
        return "Diameter Perpendicular";
    case 15:
        return "Custom Linear";
    case 16:
        return "Ordinate";
    case 17:
        return "Radius Extended";
    case 18:
        return "Diameter Extended";
    case 19:
        return "Center";
    case 50:
        return "Angle Axis X";
    case 51:
        return "Angle Axis Y";
    case 52:
        return "Label Line";
    case 53:
        return "Note";
    default:
        return nullptr;
    }
}

// Indexes into DimFields::params. The readers and the writer loop over that array in order, so the
// order here is the order in the file and must not be changed.
enum Param { EO, EX, P3, P4, P5, TL, TH, STACK, CENTER };

GPOINT2 P2(const GPOINT3 &p) {
    return {p.x, p.y};
}
GPOINT3 Add(const GPOINT3 &a, const GPOINT3 &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
GPOINT3 Sub(const GPOINT3 &a, const GPOINT3 &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
GPOINT3 Mul(const GPOINT3 &a, double f) {
    return {a.x * f, a.y * f, a.z * f};
}
// Takes its argument by value because NormV3 works in place; the caller's vector stays as it was.
GPOINT3 Unit(GPOINT3 v) {
    NormV3(&v);
    return v;
}

// The drawing context shared by the kinds: the device, the text record and the frame.
template <int D> struct DimPainter {
    // The painter lives only for one Draw call. It keeps f as a reference into the dimension, so
    // the dimension must outlive it and changes to m_dim show through at once.
    CDim<D> *dim;
    IGDevice *device;
    const DimFields &f;
    QROT q{1, 0, 0, 0}; // IDim3: local to design
    double unit = 1.0;

    // For IDim2 the four rotation values are a 2x2 matrix and not a quaternion, so q stays the
    // identity there and U and Across read the matrix instead.
    DimPainter(CDim<D> *d, IGDevice *dev) : dim(d), device(dev), f(d->m_dim) {
        if constexpr (D == 3) {
            q = {f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3]};
        }
        unit = d->GetUorPerMaster();
        // Value and the radius and diameter labels divide by unit. The negated comparison also
        // catches NaN, and the second test catches infinity, so the divisor is a positive finite
        // number whatever the file supplies.
        if (!(unit > 0) || !std::isfinite(unit))
            unit = 1.0;
    }

    // Turns a design point into the dimension's own frame, where x is the measuring direction and
    // y runs across it. The turn is about the design origin and not about a point of the
    // dimension, so all points passed through it remain comparable. For IDim2 it returns the point
    // unchanged.
    GPOINT3 Local(GPOINT3 p) const {
        if constexpr (D == 3)
            QRotI(&q, &p);
        return p;
    }
    // The inverse of Local. The device takes design coordinates, so whatever is worked out in the
    // local frame has to pass through here exactly once before it is drawn.
    GPOINT3 Back(GPOINT3 p) const {
        if constexpr (D == 3)
            QRot(&q, &p);
        return p;
    }
    // Reads the coordinates as they stand in the record, without adding the first point to a
    // relative one. Use EffectivePoint where that matters. The index must be below PointCount,
    // because the pointer is used unchecked.
    GPOINT3 Stored(unsigned i) const {
        const DimPoint *p = dim->Point(i);
        return {p->x, p->y, p->z};
    }

    void Line(const GPOINT3 &a, const GPOINT3 &b) const {
        if constexpr (D == 2) {
            GLINE2 l{P2(a), P2(b)};
            device->DrawLine2D(&l);
        } else {
            GLINE3 l{a, b};
            device->DrawLine3D(&l);
        }
    }

    // Text rotation: an angle for IDim2, a quaternion for IDim3.
    using Rotation = typename Dim<D>::Rotation;

    // Builds the record that both Text and Measure use, so the measured width belongs to the same
    // font, size and multipliers as the text drawn later.
    typename Dim<D>::Text MakeText(const GPOINT3 &origin, const Rotation &rotation, int justification,
                                   const std::string &text) const {
        typename Dim<D>::Text t{};
        t.font = 0;
        t.justification = qint16(justification);
        // The count field has 16 bits. Clamping to 65535 keeps a longer string from wrapping round
        // to a small count.
        t.byteCount = quint16(std::min<std::size_t>(text.size(), 0xFFFF));
        t.lengthMultiplier = 1.0;
        t.heightMultiplier = 1.0;
        t.length = f.textWidth;
        t.height = f.textHeight;
        t.rotation = rotation;
        if constexpr (D == 2)
            t.origin = P2(origin);
        else
            t.origin = origin;
        return t;
    }

    void Text(const GPOINT3 &origin, const Rotation &rotation, int justification,
              const std::string &text) const {
        auto t = MakeText(origin, rotation, justification, text);
        if constexpr (D == 2)
            device->DrawText2D(&t, text.c_str(), 1);
        else
            device->DrawText3D(&t, text.c_str(), 1);
    }

    // Without a file or a font the width is 0, and so is a width that isn't finite. The linear
    // kinds then treat the label as having no width and decide by the arrow size alone.
    double Measure(const std::string &text) const {
        IDgnFile *file = dim->GetFileFace();
        CDgnFont *font = file ? file->GetFont(0) : nullptr;
        if (!font)
            return 0.0;
        auto t = MakeText({0, 0, 0}, Rotation{}, 1, text);
        double w;
        if constexpr (D == 2)
            w = font->GetWidth2D(device, &t, text.c_str());
        else
            w = font->GetWidth3D(device, &t, text.c_str());
        // The font was obtained for this call and is given back here, on the one path where it
        // isn't null.
        font->Release();
        return std::isfinite(w) ? w : 0.0;
    }

    // IDim3: the dimension's rotation turned by an angle about local z.
    QROT Turned(double angle) const {
        const GPOINT3 z{0, 0, 1};
        QROT turn, out;
        QRotDV(angle, &z, &turn);
        QMult(&turn, &q, &out);
        return out;
    }

    // The return value tells the caller that the text now runs the opposite way along its line.
    // Callers that hang text on the end of a line use it to swap the justification, so that the
    // text stays on the same side of its origin.
    bool Upright(Rotation *r) const {
        if constexpr (D == 2) {
            // Angles from -90 to 90 degrees are kept, both ends included. An angle of 3.0 gives
            // 4.57 after the addition, which exceeds kPi, so it becomes 6.14, the same direction
            // as about -0.14.
            if (*r + kHalfPi >= 0 && *r + kHalfPi <= kPi)
                return false;
            *r += kPi;
            return true;
        } else {
            GPOINT3 y{0, 1, 0};
            QRot(r, &y);
            // The test is made in view coordinates, so the outcome depends on the view being drawn
            // and can't be stored with the dimension.
            device->RotateWorldToView(&y);
            if ((y.y == 0 && y.x > 0) || y.y < 0) {
                const GPOINT3 axis{1, 0, 0};
                QROT half, out;
                QRotDV(kPi, &axis, &half);
                QMult(&half, r, &out);
                *r = out;
            }
            // Only this second turn is reported to the caller. The one about the x axis leaves the
            // direction of the text's own x axis as it was, so it needs no change of
            // justification.
            GPOINT3 x{1, 0, 0};
            QRot(r, &x);
            device->RotateWorldToView(&x);
            if ((x.x == 0 && x.y < 0) || x.x < 0) {
                const GPOINT3 axis{0, 0, 1};
                QROT half, out;
                QRotDV(kPi, &axis, &half);
                QMult(&half, r, &out);
                *r = out;
                return true;
            }
            return false;
        }
    }

    Rotation BaseRotation() const {
        if constexpr (D == 2)
            return 0.0;
        else
            return q;
    }
    // Takes an angle from the local x axis. For IDim3 it has to be combined with the dimension's
    // rotation, while for IDim2 the local and design axes are the same and the angle can be used
    // directly.
    Rotation AngleRotation(double a) const {
        if constexpr (D == 2)
            return a;
        else
            return Turned(a);
    }

    // Terminator at P (design), pointing along the local angle a.
    void Terminator(const GPOINT3 &P, double a) const {
        // The angle is the direction in which the tip points, so the tail lies at negative x
        // before the turn. Terminator2 takes the opposite direction, so arguments can't be carried
        // over from one to the other without a half turn.
        const double TL = f.params[Param::TL], TH = f.params[Param::TH];
        auto off = [&](double x, double y) {
            double rx = x, ry = y;
            Rotate2(a, &rx, &ry);
            GPOINT3 v{rx, ry, 0};
            if constexpr (D == 3)
                QRot(&q, &v);
            return Add(P, v);
        };
        // Kind 2 gets one slanted stroke through P. The others get an open arrowhead: with a = 0,
        // TL = 10 and TH = 4 its two lines run from P to (-10, 2) and (-10, -2).
        if (f.kind == 2) {
            Line(off(TH, -TH / 2), off(-TH, TH / 2));
        } else {
            Line(P, off(-TL, TH / 2));
            Line(P, off(-TL, -TH / 2));
        }
    }

    // Converts design units to master units: a length of 2500 with 1000 units per master reads
    // 2.5. The %g format keeps six significant digits and drops trailing zeros.
    std::string Value(double length) const { return FormatLine("%g", length / unit); }

    // Draws the linear kinds of IDim3 in the local frame: the dimension line runs along x at
    // height y0 + h, and the extension lines run along y. Each point after the first adds one
    // dimension line with its label.
    void Linear() {
        const unsigned n = dim->PointCount();
        if (n < 2)
            return;
        const int kind = f.kind;
        const double EOv = f.params[Param::EO], EXv = f.params[Param::EX], TH = f.params[Param::TH];
        // Only the offset of the first point sets the height of the dimension line; the offsets of
        // later points aren't used here.
        double h = dim->Point(0)->offset;
        double S = 0;
        if (kind == 4) {
            // Stacked lines move away from the points by the stored step, or by 2.5 text heights
            // if that is zero. The step takes the sign of h: with h = -500 and a text height of
            // 100 the lines lie at -500, -750, -1000.
            S = DNZero(f.params[Param::STACK]) ? 2.5 * f.textHeight : f.params[Param::STACK];
            if (h < 0)
                S = -S;
        }
        const double y0 = Local(dim->EffectivePoint(0)).y;
        for (unsigned i = 1; i < n; ++i) {
            // Kinds 3 and 4 take their first extension line from the first point, the others from
            // the previous one.
            const unsigned a = (kind == 3 || kind == 4) ? 0 : i - 1;
            GPOINT3 A = Local(dim->EffectivePoint(a));
            GPOINT3 B = Local(dim->EffectivePoint(i));
            A.y += EOv;
            B.y += EOv;
            // With y0 = 0, h = 500, EX = 50 and EO = 20, an extension line from a point at height
            // 0 runs from 20 to 530.
            const double y1 = y0 + h + EXv - EOv;
            GPOINT3 Ae{A.x, y1, A.z}, Be{B.x, y1, B.z};
            // The start of the dimension line is chosen apart from the start of the extension
            // line: only kind 4 begins it at the first point, the others at the previous one.
            const unsigned e = kind == 4 ? a : i - 1;
            GPOINT3 E = Local(dim->EffectivePoint(e));
            E.y = y0 + h;
            GPOINT3 G{B.x, y0 + h, B.z};
            // Only the x distance counts. Points at local (0, 0) and (300, 400) measure 300, not
            // 500.
            const double length = std::fabs(B.x - E.x);
            GPOINT3 M{E.x + (B.x - E.x) / 2, y0 + h, E.z};
            const std::string text = Value(length);
            // At first both arrows point outward, with their tails on the dimension line. The swap
            // covers a line that runs toward negative x.
            double startAngle = kPi, endAngle = 0;
            if (G.x < E.x)
                std::swap(startAngle, endAngle);
            // From here on everything is in design coordinates. The decisions above that compare x
            // or y have to stay ahead of this step.
            A = Back(A), Ae = Back(Ae), B = Back(B), Be = Back(Be);
            E = Back(E), G = Back(G), M = Back(M);
            // This compiles because Draw calls Linear for IDim3 only. For IDim2 Rotation is an
            // angle, and a quaternion couldn't be assigned to it.
            Rotation rotation = q;
            Upright(&rotation);
            int justification = 13;
            const double TW = Measure(text);
            // The label goes between the arrows only if its width fits after taking off four times
            // TH. With a gap of 1000 and TH = 50 there is room for 800: a label of 700 goes
            // inside, one of 850 outside.
            if (Dist2Pts3(&E, &G) - 4 * TH >= TW) {
                Line(E, G);
            } else {
                // Outside layout: the line is carried back past E far enough to hold the label,
                // and a short stub continues beyond G. The label moves to the far end, the
                // extension lines grow by another EX, and the arrows turn round to point inward.
                const GPOINT3 v = Unit(Sub(G, E));
                const GPOINT3 far = Sub(E, Mul(v, 2 * TH + TW));
                Line(E, far);
                M = far;
                justification = 12;
                Line(G, Add(G, Mul(v, 4 * TH)));
                Ae = Add(Ae, Mul(Unit(Sub(Be, B)), EXv));
                Be = Add(Be, Mul(Unit(Sub(Be, B)), EXv));
                std::swap(startAngle, endAngle);
            }
            Line(A, Ae);
            Line(B, Be);
            Text(M, rotation, justification, text);
            // Kind 3 has an arrow at G only.
            if (kind != 3)
                Terminator(E, startAngle);
            Terminator(G, endAngle);
            // S is zero except for kind 4, so the other kinds keep all their lines at one height.
            h += S;
        }
    }

    // ---- IDim2: design coordinates, u = (m00, m10) the dimension direction, p = (m01, m11) across it.

    GPOINT3 U() const { return {f.rotation[0], f.rotation[2], 0}; }
    GPOINT3 Across() const { return {f.rotation[1], f.rotation[3], 0}; }

    // Terminator at P; (c, s) points from the tip toward the tail.
    void Terminator2(const GPOINT3 &P, double c, double s) const {
        // The direction runs from the tip to the tail, the reverse of what Terminator expects. It
        // must have unit length, because TL and TH are scaled by it.
        const double TL = f.params[Param::TL], TH = f.params[Param::TH];
        const GPOINT3 d{c, s, 0}, n{-s, c, 0};
        if (f.kind == 2) {
            Line(Add(Add(P, Mul(d, TH)), Mul(n, TH)), Sub(Sub(P, Mul(d, TH)), Mul(n, TH)));
        } else {
            Line(P, Sub(Add(P, Mul(d, TL)), Mul(n, TH / 2)));
            Line(P, Add(Add(P, Mul(d, TL)), Mul(n, TH / 2)));
        }
    }
    void Terminator2(const GPOINT3 &P, const GPOINT3 &d) const { Terminator2(P, d.x, d.y); }

    // The IDim2 counterpart of Linear. It works in design coordinates with the direction vectors u
    // and p instead of turning points into a local frame.
    void Linear2() {
        const unsigned n = dim->PointCount();
        if (n < 2)
            return;
        const int kind = f.kind;
        const double EOv = f.params[Param::EO], EXv = f.params[Param::EX], TH = f.params[Param::TH];
        const double m00 = f.rotation[0], m10 = f.rotation[2];
        const GPOINT3 u = U(), p = Across();
        // This two-bit field of the flags decides how length is taken. Values 0 and 1 measure
        // along x or y only, while 2 and 3 use the true distance: from (0, 0) to (300, 400) that
        // is 300 along x, but 500 as a distance.
        const bool squared = ((f.dimFlags >> 12) & 3) < 2;
        const bool alongX = std::fabs(m00) > 0.5;
        double h = dim->Point(0)->offset;
        double S = 0;
        if (kind == 4) {
            S = DNZero(f.params[Param::STACK]) ? 2.5 * f.textHeight : f.params[Param::STACK];
            if (h < 0)
                S = -S;
        }
        // A direction that points left or straight down is reversed before its angle is taken, so
        // the label never needs Upright. A u of (-0.6, 0.8) gives the angle of (0.6, -0.8), about
        // -0.93.
        const double angle =
            (m00 < 0 || (m00 == 0 && m10 < 0)) ? std::atan2(-m10, -m00) : std::atan2(m10, m00);
        const GPOINT3 P0 = dim->EffectivePoint(0);
        for (unsigned i = 1; i < n; ++i) {
            const bool fromFirst = kind == 3 || kind == 4;
            const GPOINT3 base = dim->EffectivePoint(fromFirst ? 0 : i - 1);
            const GPOINT3 Pi = dim->EffectivePoint(i);
            double length;
            if (!squared) {
                const GPOINT2 a = P2(base), b = P2(Pi);
                length = Dist2Pts(&a, &b);
            } else {
                length = alongX ? std::fabs(Pi.x - base.x) : std::fabs(Pi.y - base.y);
            }
            const GPOINT3 L0 = Add(P0, Mul(p, h));
            GPOINT3 L1 = Add(dim->EffectivePoint(i - 1), Mul(p, h));
            // K is where the measured length begins, L1 is the previous point moved up to the
            // dimension line. They differ for kinds 3 and 4, which measure from the first point.
            GPOINT3 K = fromFirst ? L0 : L1;
            GPOINT3 end = Add(K, Mul(u, length));
            if (squared) {
                // In the axis-aligned case the points may lie at different heights, so their
                // shifted copies are pulled onto the line through L0. Without this the dimension
                // line would slant or jump between segments. The loop variable hides the member q.
                for (GPOINT3 *q : {&K, &end, &L1}) {
                    if (alongX)
                        q->y = L0.y;
                    else
                        q->x = L0.x;
                }
            }
            // Kind 3 draws from the previous point but labels the distance from the first. With
            // points at x = 0, 100 and 250 and u along x, the pieces run from 0 to 100 and from
            // 100 to 250, labelled 100 and 250.
            const GPOINT3 E = kind == 4 ? K : L1, G = end;
            const GPOINT3 A = Add(base, Mul(p, EOv)), B = Add(Pi, Mul(p, EOv));
            GPOINT3 Ae = Add(K, Mul(p, EXv)), Be = Add(end, Mul(p, EXv));
            GPOINT3 M = Mul(Add(E, G), 0.5);
            const std::string text = Value(length);
            const double TW = Measure(text);
            int justification = 13;
            bool inside = true;
            if (Dist2Pts3(&E, &G) - 4 * TH >= TW) {
                Line(E, G);
            } else {
                inside = false;
                const GPOINT3 v = Unit(Sub(G, E));
                const GPOINT3 far = Sub(E, Mul(v, 2 * TH + TW));
                Line(E, far);
                M = far;
                justification = 12;
                Line(G, Add(G, Mul(v, 4 * TH)));
                // Computed once, before Ae and Be change, so both extension lines grow by the same
                // vector.
                const GPOINT3 out = Mul(Unit(Sub(Be, B)), EXv);
                Ae = Add(Ae, out);
                Be = Add(Be, out);
            }
            Line(A, Ae);
            Line(B, Be);
            Text(M, angle, justification, text);
            const GPOINT3 minusU = Mul(u, -1);
            // Inside, the tails lie between the two ends. Outside, both directions are reversed,
            // so the arrows sit on the outer lines and point inward.
            if (kind != 3)
                Terminator2(E, inside ? u : minusU);
            Terminator2(G, inside ? minusU : u);
            h += S;
        }
    }

    // Expects the centre, a point on the circle and the text position, in that order. The second
    // point supplies only the radius; the third sets the direction of the line.
    void Radius2() {
        if (dim->PointCount() < 3)
            return;
        const GPOINT3 A = Stored(0), B = dim->EffectivePoint(1), T = dim->EffectivePoint(2);
        const double r = Dist2Pts3(&A, &B);
        const bool outside = Dist2Pts3(&A, &T) > r;
        const GPOINT2 a2 = P2(A), t2 = P2(T);
        double c = 1, s = 0;
        AngCS2Pts(&a2, &t2, &c, &s);
        // The circle is met on the ray from the centre toward the text, not at the stored point.
        // With centre (0, 0), circle point (0, 50) and text at (100, 0), Bp is (50, 0).
        const GPOINT3 Bp{A.x + r * c, A.y + r * s, A.z};
        if (f.kind == 17)
            Line(A, outside ? T : Bp);
        else
            Line(Bp, T);
        // The arrow at the circle points at it from the side the text is on.
        if (outside)
            Terminator2(Bp, c, s);
        else
            Terminator2(Bp, -c, -s);
        double angle = std::atan2(s, c);
        // Outside and inside use opposite justifications because the line reaches the text from
        // opposite sides. A half turn of the text exchanges the two once more.
        int justification = outside ? 15 : 11;
        if (Upright(&angle))
            justification = outside ? 11 : 15;
        Text(T, angle, justification, FormatLine("R %g", r / unit));
    }

    // Uses the same three points as Radius2. With the text position inside or on the circle, the
    // line spans the whole diameter and the label goes to the centre, so the third point then sets
    // only the direction.
    void Diameter2() {
        if (dim->PointCount() < 3)
            return;
        const GPOINT3 A = Stored(0), B = dim->EffectivePoint(1), T = dim->EffectivePoint(2);
        const double r = Dist2Pts3(&A, &B);
        const bool inside = Dist2Pts3(&A, &T) <= r;
        const GPOINT2 a2 = P2(A), t2 = P2(T);
        double c = 1, s = 0;
        AngCS2Pts(&a2, &t2, &c, &s);
        const GPOINT3 Bp{A.x + r * c, A.y + r * s, A.z};
        const GPOINT3 opposite = Sub(Mul(A, 2), Bp);
        GPOINT3 P1 = Bp, P2p = T;
        if (inside)
            P2p = opposite;
        else if (f.kind == 18)
            P1 = opposite;
        Line(P1, P2p);
        if (inside || f.kind == 18) {
            Terminator2(Bp, -c, -s);
            Terminator2(opposite, c, s);
        } else {
            Terminator2(Bp, c, s);
        }
        // The escape is one byte, the slashed O of Latin-1, and not a UTF-8 sequence. The space
        // after it is needed to end the hexadecimal escape as well as to part the sign from the
        // number.
        const std::string text = FormatLine("\xD8 %g", 2 * r / unit);
        const double angle = std::atan2(s, c);
        if (inside)
            Text(A, c <= 0 ? angle + kPi : angle, 13, text);
        else if (c > 0)
            Text(T, angle, 15, text);
        else
            Text(T, angle + kPi, 11, text);
    }

    // Kind 13 across a diameter lying along x or y.
    void DiameterAcross2() {
        if (dim->PointCount() < 3)
            return;
        const double EXv = f.params[Param::EX];
        const GPOINT3 A = dim->EffectivePoint(0), T = dim->EffectivePoint(2);
        GPOINT3 B = dim->EffectivePoint(1);
        // The far end of the diameter isn't stored; it is the mirror image of the second point
        // through the centre.
        GPOINT3 Bp = Sub(Mul(A, 2), B);
        const double Dm = 2 * Dist2Pts3(&A, &B);
        const bool horizontal = DNSame(B.y, A.y);
        GPOINT3 Q1, Q2, over;
        double angle;
        if (horizontal) {
            // After the swap B is the left or the lower end, which the fixed arrow directions
            // further down rely on. For centre (0, 0), B at (50, 0) and text at (10, 80), the line
            // then runs from (-50, 80) to (50, 80).
            if (Bp.x < B.x)
                std::swap(B, Bp);
            Q1 = {B.x, T.y, A.z};
            Q2 = {Bp.x, T.y, A.z};
            // The extension lines run past the dimension line by EX, on the side away from the
            // circle.
            over = {0, B.y > T.y ? -EXv : EXv, 0};
            angle = 0;
        } else {
            if (Bp.y < B.y)
                std::swap(B, Bp);
            Q1 = {T.x, B.y, A.z};
            Q2 = {T.x, Bp.y, A.z};
            over = {B.x > T.x ? -EXv : EXv, 0, 0};
            angle = kHalfPi;
        }
        Line(B, Add(Q1, over));
        Line(Bp, Add(Q2, over));
        Terminator2(Q1, horizontal ? 1 : 0, horizontal ? 0 : 1);
        Terminator2(Q2, horizontal ? -1 : 0, horizontal ? 0 : -1);
        Line(Q1, Q2);
        Text(Mul(Add(Q1, Q2), 0.5), angle, 13, FormatLine("\xD8 %g", Dm / unit));
    }

    // Unlike the linear kinds, each point uses its own offset as the length of its line.
    void Ordinate2() {
        const unsigned n = dim->PointCount();
        const GPOINT3 u = U();
        const bool vertical = f.rotation[0] == 0;
        GPOINT3 datum{0, 0, 0};
        for (unsigned i = 0; i < n; ++i) {
            const GPOINT3 P = Stored(i);
            const GPOINT3 end = Add(P, Mul(u, dim->Point(i)->offset));
            Line(P, end);
            if (i == 0)
                datum = end;
            // The value is the distance between line ends, taken from the end of the first line,
            // so the first label reads 0. It equals the distance between the points themselves
            // when their offsets are equal.
            const GPOINT2 d2 = P2(datum), e2 = P2(end);
            Text(end, vertical ? kHalfPi : 0.0, vertical ? 10 : 0, Value(Dist2Pts(&d2, &e2)));
        }
    }

    // Kind 50's line along x through the ray point that shares the vertex's y: the current ray's
    // (IDim3) or the stored point 1 or 2 (IDim2).
    void XAxisLine(const GPOINT3 &A, const GPOINT3 &F, const GPOINT3 &Pi, double R) const {
        const double EOv = f.params[Param::EO], EXv = f.params[Param::EX];
        GPOINT3 ray = Pi;
        if constexpr (D == 2)
            ray = dim->PointCount() > 2 && !DNSame(Stored(0).y, Stored(1).y) ? Stored(2) : Stored(1);
        else
            ray = DNSame(A.y, F.y) ? F : Pi;
        const double m = ray.x, y = ray.y;
        // o lies at distance R from the vertex, on the side where the ray point is. With the
        // vertex at x = 0, m = 100 and R = 150, the line runs from 100 + EO to 150 + EX; with R =
        // 60 it runs back from 100 - EO to 60 - EX.
        const double o = A.x > m ? A.x - R : A.x + R;
        const double t = m < o ? 1 : -1;
        Line(Back({m + t * EOv, y, D == 2 ? A.z : 0}), Back({o + t * EXv, y, D == 2 ? A.z : 0}));
    }

    // IDim2 kind 51: the mirror line along y through the stored point that shares the vertex's x.
    void MirrorLine(double R) const {
        const double EOv = f.params[Param::EO], EXv = f.params[Param::EX];
        const GPOINT3 A = Stored(0);
        const GPOINT3 ray = DNSame(A.x, Stored(1).x) ? Stored(1) : Stored(2);
        // The same construction as in XAxisLine with x and y exchanged.
        const double m = ray.y, v = ray.x;
        const double o = A.y > m ? A.y - R : A.y + R;
        const double t = m < o ? 1 : -1;
        Line({v, m + t * EOv, A.z}, {v, o + t * EXv, A.z});
    }

    // Point 0 is the vertex and point 1 the first ray; each further point closes one arc, counted
    // counterclockwise from its start ray. It serves both dimensions, since Local and Back change
    // nothing for IDim2.
    void Angular() {
        const unsigned n = dim->PointCount();
        if (n < 3)
            return;
        const int kind = f.kind;
        const double EOv = f.params[Param::EO], EXv = f.params[Param::EX];
        const GPOINT3 A = Local(Stored(0));
        const GPOINT3 F = Local(Stored(1));
        const GPOINT2 a2 = P2(A);
        // The arc passes at the first ray point's distance from the vertex, moved by the offset
        // stored with that point and not with point 0.
        double R = Dist2Pts3(&A, &F) + dim->Point(1)->offset;
        double S = 0;
        if (kind == 7 || kind == 8)
            S = DNZero(f.params[Param::STACK]) ? 2.5 * f.textHeight : f.params[Param::STACK];
        GPOINT3 previous = F;
        auto along = [&](double angle, double r) {
            return Back(GPOINT3{A.x + r * std::cos(angle), A.y + r * std::sin(angle), A.z});
        };
        for (unsigned i = 2; i < n; ++i) {
            const GPOINT3 Pi = Local(Stored(i));
            const GPOINT2 prev2 = P2(previous), pi2 = P2(Pi);
            const double start = Ang2Pts(&a2, &prev2);
            double sweep = Ang2Pts(&a2, &pi2) - start;
            // Keeps the sweep counterclockwise when the rays lie on both sides of angle zero: from
            // 350 to 20 degrees the difference of -330 becomes 30.
            if (sweep < 0)
                sweep += kTwoPi;
            if constexpr (D == 2) {
                GELA2 arc{start, sweep, R, R, 0.0, a2};
                device->DrawArc2D(&arc);
            } else {
                // The angles are measured in the local frame and q carries them into the design,
                // while the centre has to be passed in design coordinates already.
                GELA3 arc{start, sweep, R, R, q, Back(A)};
                device->DrawArc3D(&arc);
            }
            const double end = start + sweep;
            // The two branches give the same arrow: one call takes the direction to the tail,
            // which lies along the arc, and the other the direction of the tip, half a turn away.
            if constexpr (D == 2)
                Terminator2(along(start, R), std::cos(start + kHalfPi), std::sin(start + kHalfPi));
            else
                Terminator(along(start, R), start - kHalfPi);
            // Kinds 50 and 51 replace the radial extension line with one along an axis. Kind 9
            // gets none, nor does kind 51 in IDim3. The other kinds draw from just beyond the arc
            // to EO from the ray point's distance.
            if (kind == 50)
                XAxisLine(A, F, Pi, R);
            else if (kind == 51 && D == 2)
                MirrorLine(R);
            else if (kind != 9 && kind != 51)
                Line(along(start, R + EXv), along(start, Dist2Pts(&a2, &prev2) + EOv));
            if constexpr (D == 2)
                Terminator2(along(end, R), std::cos(end - kHalfPi), std::sin(end - kHalfPi));
            else
                Terminator(along(end, R), end + kHalfPi);
            if (kind != 9 && kind != 50 && kind != 51)
                Line(along(end, R + EXv), along(end, Dist2Pts(&a2, &pi2) + EOv));
            const double mid = start + sweep / 2;
            Rotation rotation;
            if constexpr (D == 2) {
                // The label follows the tangent at the middle of the arc: at 90 degrees, the top,
                // it lies level. Its origin is on the arc's middle, so the result of Upright isn't
                // needed to pick a justification.
                rotation = mid - kHalfPi;
                Upright(&rotation);
            } else {
                rotation = Turned(mid - kHalfPi);
                Upright(&rotation);
            }
            const std::string text = D == 2 ? FormatLine("%g\xB0", DEG(sweep)) : FormatLine("%g", DEG(sweep));
            GPOINT3 origin = along(mid, R);
            Text(origin, rotation, 13, text);
            // Kinds 7 and 8 measure every angle from the first ray, so previous stays put and the
            // radius grows instead. The others keep the radius and go on from the ray just used.
            if (kind == 7 || kind == 8)
                R += S;
            else
                previous = Pi;
        }
    }

    // The IDim3 counterpart of Radius2. It works with angles in the local frame and turns each
    // result back with Back before drawing.
    void Radius() {
        if (dim->PointCount() < 3)
            return;
        const GPOINT3 A = Local(Stored(0));
        const GPOINT3 B = Local(dim->EffectivePoint(1));
        const GPOINT3 T = Local(dim->EffectivePoint(2));
        const double r = Dist2Pts3(&A, &B);
        const bool inside = Dist2Pts3(&A, &T) <= r;
        const GPOINT2 a2 = P2(A), t2 = P2(T);
        const double alpha = Ang2Pts(&a2, &t2);
        const GPOINT3 Bp{A.x + r * std::cos(alpha), A.y + r * std::sin(alpha), A.z};
        GPOINT3 P1 = Bp, P2p = T;
        if (f.kind == 17) {
            P1 = A;
            P2p = inside ? Bp : T;
        }
        // beta is the direction of the line as drawn. It differs from alpha by half a turn when
        // the line runs from the circle inward to the text, so arrows and text must use beta.
        const GPOINT2 p12 = P2(P1), p22 = P2(P2p);
        const double beta = Ang2Pts(&p12, &p22);
        Line(Back(P1), Back(P2p));
        if (f.kind == 17)
            Terminator(Back(P2p), beta);
        else
            Terminator(Back(P1), beta + kPi);
        // The text is first laid against the direction of the line, and the result of Upright then
        // selects the justification for that end.
        Rotation rotation = AngleRotation(beta + kPi);
        const int justification = Upright(&rotation) ? 15 : 11;
        Text(Back(T), rotation, justification, FormatLine("R %g", r / unit));
    }

    void Diameter() {
        if (dim->PointCount() < 3)
            return;
        const GPOINT3 A = Local(Stored(0));
        const GPOINT3 B = Local(dim->EffectivePoint(1));
        const GPOINT3 T = Local(dim->EffectivePoint(2));
        const double r = Dist2Pts3(&A, &B);
        const bool inside = Dist2Pts3(&A, &T) <= r;
        const GPOINT2 a2 = P2(A), t2 = P2(T);
        const double alpha = Ang2Pts(&a2, &t2);
        const GPOINT3 Bp{A.x + r * std::cos(alpha), A.y + r * std::sin(alpha), A.z};
        const GPOINT3 opposite = Sub(Mul(A, 2), Bp);
        GPOINT3 P1 = Bp, P2p = T;
        // As in Diameter2, a text point inside the circle gives a line across the whole diameter,
        // and kind 18 outside begins at the opposite side.
        if (inside)
            P2p = opposite;
        else if (f.kind == 18)
            P1 = opposite;
        const GPOINT2 p12 = P2(P1), p22 = P2(P2p);
        const double beta = Ang2Pts(&p12, &p22);
        Line(Back(P1), Back(P2p));
        // An inside line gets an arrow at each end. An outside line of kind 18 gets its second
        // arrow where it leaves the circle, since its far end is the text.
        if (inside)
            Terminator(Back(P2p), beta);
        if (f.kind == 18 && !inside)
            Terminator(Back(Bp), beta);
        Terminator(Back(P1), beta + kPi);
        Rotation rotation = AngleRotation(beta + kPi);
        const std::string text = FormatLine("\xD8 %g", 2 * r / unit);
        if (inside) {
            Upright(&rotation);
            Text(Back(A), rotation, 13, text);
        } else {
            const int justification = Upright(&rotation) ? 15 : 11;
            Text(Back(T), rotation, justification, text);
        }
    }

    void DiameterAcross() {
        if (dim->PointCount() < 3)
            return;
        const double EXv = f.params[Param::EX];
        const GPOINT3 A = Local(dim->EffectivePoint(0));
        const GPOINT3 B = Local(dim->EffectivePoint(1));
        const GPOINT3 T = Local(dim->EffectivePoint(2));
        const double Dm = 2 * Dist2Pts3(&A, &B);
        const GPOINT2 a2 = P2(A), b2 = P2(B);
        // Sets up a frame with its origin at B and x toward the centre, so the diameter lies on x
        // from 0 to Dm at any slope. DiameterAcross2 handles only lines along x or y.
        const double gamma = Ang2Pts(&b2, &a2);
        double tx = T.x - B.x, ty = T.y - B.y;
        Rotate2(-gamma, &tx, &ty);
        // Only the text point's distance from the diameter is used. Its position along the
        // diameter is dropped, and the label is put at the middle.
        const double y = ty;
        // Maps a point of the B frame through the local frame to the design, so its results can go
        // straight to the device.
        auto place = [&](double x, double yy) {
            double px = x, py = yy;
            Rotate2(gamma, &px, &py);
            return Back(GPOINT3{B.x + px, B.y + py, B.z});
        };
        Terminator(place(0, y), gamma + kPi);
        Terminator(place(Dm, y), gamma);
        Line(place(0, 0), place(0, y + EXv));
        Line(place(Dm, 0), place(Dm, y + EXv));
        Line(place(0, y), place(Dm, y));
        Rotation rotation = AngleRotation(gamma);
        Upright(&rotation);
        Text(place(Dm / 2, y), rotation, 13, FormatLine("\xD8 %g", Dm / unit));
    }

    void Ordinate() {
        const unsigned n = dim->PointCount();
        const double EOv = f.params[Param::EO], EXv = f.params[Param::EX];
        double y0 = 0;
        for (unsigned i = 0; i < n; ++i) {
            const GPOINT3 P = Local(Stored(i));
            if (i == 0)
                y0 = P.y;
            // The line runs along local x from EO beyond the point to EX beyond its own offset.
            const GPOINT3 start{P.x + EOv, P.y, P.z};
            const GPOINT3 end{P.x + dim->Point(i)->offset + EXv, P.y, P.z};
            Line(Back(start), Back(end));
            Rotation rotation = BaseRotation();
            const int justification = Upright(&rotation) ? 10 : 9;
            // The value is the difference in local y from the first point. With 1000 units per
            // master, points at 1000 and 3500 read 0 and 2.5.
            Text(Back(end), rotation, justification, Value(std::fabs(P.y - y0)));
        }
    }

    void CenterMark() {
        if (dim->PointCount() < 1)
            return;
        // This is half the length of each arm: the mark extends by this much on both sides of the
        // point.
        const double size = f.params[Param::CENTER];
        const GPOINT3 K = Local(Stored(0));
        GPOINT3 vx{1, 0, 0}, vy{0, 1, 0};
        if constexpr (D == 3) {
            // The arms follow the axes of the view, so the cross stays level on the screen however
            // the dimension is turned. The directions are brought into the local frame because
            // Back is applied to the sums below.
            device->RotateViewToWorld(&vx);
            device->RotateViewToWorld(&vy);
            vx = Local(vx);
            vy = Local(vy);
        } else {
            // Across the dimension first, then along it.
            vx = Across();
            vy = U();
        }
        Line(Back(Sub(K, Mul(vx, size))), Back(Add(K, Mul(vx, size))));
        Line(Back(Sub(K, Mul(vy, size))), Back(Add(K, Mul(vy, size))));
    }

    void LabelLine() {
        if (dim->PointCount() < 2)
            return;
        const GPOINT3 A = Local(Stored(0)), B = Local(Stored(1));
        const GPOINT2 a2 = P2(A), b2 = P2(B);
        const double length = Dist2Pts(&a2, &b2);
        const double angle = Ang2Pts(&a2, &b2);
        const GPOINT3 s0 = Stored(0), s1 = Stored(1);
        // The midpoint is taken from the stored points because Text expects design coordinates,
        // whereas length and angle come from the local frame.
        const GPOINT3 origin{(s0.x + s1.x) / 2, (s0.y + s1.y) / 2, (s0.z + s1.z) / 2};
        Rotation rotation = AngleRotation(angle);
        // Upright turns only the text. The second label still shows the angle from the first point
        // to the second, even if the text was turned round to be read.
        Upright(&rotation);
        Text(origin, rotation, 13, Value(length));
        Text(origin, rotation, 18, FormatLine("%g\xB0", DEG(angle)));
    }

    // Draws a leader through all the points with an arrow at the first one and the text at the
    // last. With a single point there is no leader or arrow, and the text is placed at angle 0.
    void Note() {
        const unsigned n = dim->PointCount();
        double a = 0;
        for (unsigned i = 1; i < n; ++i) {
            const GPOINT3 p = Stored(i - 1), c = Stored(i);
            Line(p, c);
            const GPOINT2 p2 = P2(p), c2 = P2(c);
            // The half turn for IDim3 is needed because Terminator takes the direction of the tip
            // and Terminator2 that of the tail. After the loop a holds the angle of the last
            // segment, which then places the text.
            a = D == 3 ? ANorm(Ang2Pts(&p2, &c2) + kPi) : ANorm(Ang2Pts(&p2, &c2));
            if (i == 1) {
                if constexpr (D == 2)
                    Terminator2(Stored(0), std::cos(a), std::sin(a));
                else
                    Terminator(Stored(0), a);
            }
        }
        if (n == 0)
            return;
        int justification = 10;
        // Text that would read backward is turned by half a turn and gets the other justification:
        // 200 degrees becomes 380, the same direction as 20.
        if (a >= kHalfPi && a < 3 * kHalfPi) {
            justification = 9;
            a = ANorm(a + kPi);
        }
        // The text after a fixed prefix of the extra bytes, up to its zero byte or their end.
        const unsigned from = dim->File() && dim->File()->IsV8() ? kNoteTextV8 : kNoteTextV7;
        const unsigned size = dim->m_extra->GetCount();
        // Nothing follows the prefix, so the note is only a leader. The check also keeps the
        // subtraction below from wrapping round, as both values are unsigned.
        if (size <= from)
            return;
        const char *bytes = static_cast<const char *>(dim->m_extra->GetData()) + from;
        const std::string text(bytes, strnlen(bytes, size - from));
        Text(Stored(n - 1), AngleRotation(a), justification, text);
    }
};

} // namespace

// The point array holds elements of 48 bytes, the size of a version 8 point record, and the extra
// array holds single bytes. Both belong to the element and are freed by its destructor.
template <int D>
CDim<D>::CDim()
    : CGraphicElement(NoFaceTag{}), m_points(IArray::Make(48, 1, 8)), m_extra(IArray::Make(1, 64, 1)) {
    if constexpr (D == 2)
        InstallFace(new IDim2(this));
    else
        InstallFace(new IDim3(this));
    m_type = 33;
    m_properties = D == 2 ? Prop_SCREEN : Prop_SCREEN | Prop_3D;
    // For IDim3 the rotation is a quaternion, and the identity is 1, 0, 0, 0. The last value is a
    // matrix entry in IDim2, so it has to be cleared here.
    if constexpr (D == 3) {
        m_dim.rotation[0] = 1;
        m_dim.rotation[3] = 0;
    }
}

template <int D> CDim<D>::~CDim() {
    delete m_points;
    delete m_extra;
}

template <int D> unsigned CDim<D>::PointCount() const {
    return m_points->GetCount();
}
template <int D> DimPoint *CDim<D>::Point(unsigned i) const {
    return static_cast<DimPoint *>(m_points->GetAt(i));
}

// A point whose two low flag bits equal 2 is stored relative to the first point: (50, 0, 0) after
// a first point of (1000, 1000, 0) gives (1050, 1000, 0). The first point is taken as it stands,
// whatever its flags. The index must be below PointCount.
template <int D> GPOINT3 CDim<D>::EffectivePoint(unsigned i) const {
    const DimPoint *p = Point(i);
    GPOINT3 out{p->x, p->y, p->z};
    if ((p->flags & 3) == 2 && i != 0) {
        const DimPoint *o = Point(0);
        out = {out.x + o->x, out.y + o->y, out.z + o->z};
    }
    return out;
}

// Consumes 20 bytes and turns them into the wider point form used in memory. If fewer remain, the
// point is left at its defaults.
template <int D> void CDim<D>::DecodeV7Point(RawCursor *c, DimPoint *out, int index) {
    const quint8 *raw = c->Take(20);
    *out = DimPoint{};
    if (!raw)
        return;
    auto le32 = [raw](int at) {
        return quint32(raw[at] | (raw[at + 1] << 8) | (raw[at + 2] << 16)) | (quint32(raw[at + 3]) << 24);
    };
    auto le16 = [raw](int at) { return quint16(raw[at] | (raw[at + 1] << 8)); };
    out->offset = qint32(le32(12));
    out->word = le16(16);
    out->flags = le16(18);
    // This byte is also the top byte of z, so it means something only when the flag bits mark the
    // point as associated.
    const int associationKind = raw[11];
    const bool associated = (out->flags & 3) == 1 && (associationKind == 1 || associationKind == 3 ||
                                                      (associationKind == 8 && D == 2));
    // Plain points, relative ones and associations of a kind not handled here all take the 12
    // bytes as three signed coordinates.
    if (!associated) {
        out->x = qint32(le32(0));
        out->y = qint32(le32(4));
        out->z = qint32(le32(8));
        return;
    }
    // Rebuilds the compact association in the 48-byte form that GetAssociationPoint takes: the
    // kind at 0, the target's id at 8, the point's index at 40 and the values of each kind in
    // between.
    quint8 record[48] = {};
    record[0] = quint8(associationKind);
    auto put16 = [&record](int at, quint16 v) { record[at] = quint8(v), record[at + 1] = quint8(v >> 8); };
    if (associationKind == 1) {
        put16(2, le16(4));
        put16(4, le16(6));
        put16(6, le16(8));
    } else if (associationKind == 3) {
        put16(2, le16(8));
        // The angle is stored as sign and magnitude, not as two's complement, in steps of
        // 1/360000. 0x00057E40 is 360000 and gives 1.0; 0x80057E40 gives -1.0.
        const quint32 stored = le32(4);
        double angle = double(stored & 0x7FFFFFFFu) / 360000.0;
        if (stored & 0x80000000u)
            angle = -angle;
        std::memcpy(record + 24, &angle, 8);
    } else {
        // The single byte is signed, so it is widened with its sign: 0xFF becomes 0xFFFF, which is
        // -1, and not 255.
        put16(4, quint16(qint16(qint8(raw[10]))));
        const quint32 second = le32(4);
        std::memcpy(record + 16, &second, 4);
    }
    const quint64 id = le32(0);
    std::memcpy(record + 8, &id, 8);
    const qint32 at = index;
    std::memcpy(record + 40, &at, 4);
    // The point falls back to the origin if the target isn't found, isn't a graphic element, is
    // this dimension itself or can't supply a point. The flags stay at 1, so EffectivePoint takes
    // the resolved position as absolute.
    GPOINT3 p{0, 0, 0};
    if (auto *target = dynamic_cast<CGraphicElement *>(FindInFile(this, id)))
        if (target != this && !target->GetAssociationPoint(record, &p))
            p = {0, 0, 0};
    // Cuts toward zero, so -2.7 becomes -2.
    if constexpr (D == 3)
        p = {std::trunc(p.x), std::trunc(p.y), std::trunc(p.z)};
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
}

template <int D> bool CDim<D>::ReadV7(RawCursor *cursor) {
    // A copy of the cursor at the start of the record. The linkages and the offsets further down
    // are counted from here, after the cursor itself has moved on.
    const RawCursor record = *cursor;
    ReadV7Linkages(record);
    if (!ReadV7Graphic(cursor))
        return false;
    DimFields &d = m_dim;
    // Clears what an earlier read left behind, including the fields that only version 8 supplies,
    // such as header and word10.
    d = DimFields{};
    d.leading = ReadDgnDouble(cursor);
    d.word1 = ReadLE16(cursor);
    // Take returns a pointer into the record and may return null. These pointers aren't used until
    // the check after the last fixed field, so the reads can run in one uninterrupted sequence.
    const quint8 *b = cursor->Take(4);
    d.word2 = ReadLE16(cursor);
    const quint8 *packed = cursor->Take(2);
    d.word8 = ReadLE16(cursor);
    d.textWidth = qint32(ReadLE32(cursor));
    d.textHeight = qint32(ReadLE32(cursor));
    const quint8 *w67 = cursor->Take(2);
    d.word9 = ReadLE16(cursor);
    const quint8 *b34 = cursor->Take(2);
    d.dataShort = ReadLE16(cursor);
    // Version 7 stores sizes and parameters as 32-bit integers, whereas version 8 stores them as
    // doubles. In memory they are doubles for both.
    for (double &p : d.params)
        p = qint32(ReadLE32(cursor));
    d.dimFlags = ReadLE32(cursor);
    d.word11 = ReadLE32(cursor);
    const quint32 id = ReadLE32(cursor);
    for (double &r : d.rotation)
        r = qint32(ReadLE32(cursor)) * kFraction;
    if (cursor->overrun || !b || !packed || !w67 || !b34)
        return false;
    d.byte1 = b[0];
    d.kind = qint8(b[1]);
    d.byte2 = b[2];
    d.pointCount = qint8(b[3]);
    // One byte holds two fields, three low bits and five high ones: 0x2B splits into 3 and 5.
    d.field3 = packed[0] & 7u;
    d.field4 = packed[0] >> 3;
    d.word5 = packed[1];
    d.word6 = w67[0];
    d.word7 = w67[1];
    d.byte3 = b34[0];
    d.byte4 = b34[1];
    m_id = id;

    // Points and extra bytes end where the attribute data begins.
    const qint64 length = std::min<qint64>(4 + 2 * qint64(m_words), record.Remaining());
    qint64 dataEnd = length;
    // If the flag bit is set, the word at offset 30 gives the start of the attribute data in
    // 16-bit words counted from byte 32: a value of 100 puts it at byte 232.
    if (record.Remaining() >= 36 && (record.pos[32] | (record.pos[33] << 8)) & 0x0800)
        dataEnd = std::min<qint64>(length, 32 + 2 * qint64(record.pos[30] | (record.pos[31] << 8)));
    m_points->Clear();
    const qint64 at = cursor->pos - record.pos;
    const int count = std::max<int>(d.pointCount, 0);
    // The declared count isn't relied on alone. The points that fit before the attribute data are
    // kept, and a count above that makes the read return false at the end.
    const qint64 fit = dataEnd > at ? (dataEnd - at) / 20 : 0;
    for (int i = 0; i < std::min<qint64>(count, fit); ++i) {
        DimPoint p;
        DecodeV7Point(cursor, &p, i);
        m_points->Append(&p, 1);
    }
    m_extra->Clear();
    // Everything between the last point read and the attribute data is kept byte for byte, which
    // is where a note has its text.
    const qint64 after = cursor->pos - record.pos;
    if (dataEnd > after)
        m_extra->Append(record.pos + after, unsigned(dataEnd - after));
    // The element is registered only after its points are decoded. This happens even when fewer
    // points fit than were declared.
    if (m_file)
        m_file->IndexElement(id, this);
    return count <= fit;
}

// Reads the same fields as ReadV7 in the wider version 8 form. The sequence has to match WriteV8
// exactly, since both go through the record field by field.
template <int D> bool CDim<D>::ReadV8(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    DimFields &d = m_dim;
    for (quint32 &h : d.header)
        h = ReadLE32(cursor);
    d.leading = ReadLEDouble(cursor);
    d.word1 = ReadLE32(cursor);
    const quint8 *b = cursor->Take(4);
    d.word2 = ReadLE32(cursor);
    d.field3 = ReadLE32(cursor);
    d.field4 = ReadLE32(cursor);
    d.word5 = ReadLE32(cursor);
    d.textWidth = ReadLEDouble(cursor);
    d.textHeight = ReadLEDouble(cursor);
    d.word6 = ReadLE32(cursor);
    d.word7 = ReadLE32(cursor);
    d.word8 = ReadLE32(cursor);
    d.word9 = ReadLE32(cursor);
    const quint8 *b34 = cursor->Take(2);
    d.dataShort = ReadLE16(cursor);
    d.word10 = ReadLE32(cursor);
    for (double &p : d.params)
        p = ReadLEDouble(cursor);
    d.dimFlags = ReadLE32(cursor);
    d.word11 = ReadLE32(cursor);
    for (double &r : d.rotation)
        r = ReadLEDouble(cursor);
    if (cursor->overrun || !b || !b34)
        return false;
    d.byte1 = b[0];
    d.kind = qint8(b[1]);
    d.byte2 = b[2];
    d.pointCount = qint8(b[3]);
    d.byte3 = b34[0];
    d.byte4 = b34[1];

    const qint64 available = cursor->end - start;
    // The attribute offset counts 16-bit words after the first four bytes. The result is capped by
    // the bytes at hand, so a wrong offset can't lead past the buffer.
    const qint64 dataEnd = std::min<qint64>(4 + 2 * qint64(m_attrOffset), available);
    const qint64 at = cursor->pos - start;
    const int count = std::max<int>(d.pointCount, 0);
    const qint64 fit = dataEnd > at ? (dataEnd - at) / 48 : 0;
    m_points->Clear();
    for (int i = 0; i < std::min<qint64>(count, fit); ++i) {
        const quint8 *p = cursor->Take(48);
        DimPoint point;
        // The version 8 point has the same layout as DimPoint, so it is copied whole. Changing
        // that struct would change the file format.
        std::memcpy(&point, p, 48);
        m_points->Append(&point, 1);
    }
    m_extra->Clear();
    const qint64 after = cursor->pos - start;
    if (dataEnd > after)
        m_extra->Append(start + after, unsigned(dataEnd - after));
    return count <= fit;
}

// A note of a version 7 design holds its text after the shorter prefix of that version, and a version 8
// record after the longer one: written as version 8, the text moves to where a version 8 reader finds it.
template <int D> unsigned CDim<D>::NoteTextShiftV8() const {
    // The shift is zero for other kinds, for version 8 designs, for an element without a file and
    // for a note with nothing after its prefix. Otherwise it is 20 - 8 = 12 bytes.
    const bool v7 = m_file && !m_file->IsV8();
    return v7 && m_dim.kind == kNoteKind && m_extra->GetCount() > kNoteTextV7 ? kNoteTextV8 - kNoteTextV7 : 0;
}

template <int D> void CDim<D>::Update() {
    // The count is taken from the array, so points added or removed through the facade are picked
    // up here. The field is a signed byte, so the array must not hold more than 127 points.
    m_dim.pointCount = qint8(m_points->GetCount());
    const qint64 extra = qint64(m_extra->GetCount()) + NoteTextShiftV8();
    // Sizes are counted in 16-bit words, and the odd constant makes the division round up. Three
    // points and 10 extra bytes give 459 / 2 = 229; with 11 extra bytes it is 230. The shift must
    // be included, because WriteV8 writes those bytes too.
    SetSizes(this, qint32((305 + 48 * qint64(m_points->GetCount()) + extra) / 2));
    CGraphicElement::Update();
}

template <int D> bool CDim<D>::WriteV8(RawWriter *cursor) {
    // Must come first: the header written next contains the sizes, and the point count goes out
    // with the fixed fields.
    Update();
    const quint8 *start = cursor->pos;
    const DimFields &d = m_dim;
    // Once a write fails, ok stays false and the remaining writes are skipped, so the chain needs
    // no early return.
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor);
    for (quint32 h : d.header)
        ok = ok && cursor->PutLE32(h);
    const quint8 bytes[4] = {d.byte1, quint8(d.kind), d.byte2, quint8(d.pointCount)};
    ok = ok && cursor->PutDouble(d.leading) && cursor->PutLE32(d.word1) && cursor->Put(bytes, 4) &&
         cursor->PutLE32(d.word2) && cursor->PutLE32(d.field3) && cursor->PutLE32(d.field4) &&
         cursor->PutLE32(d.word5) && cursor->PutDouble(d.textWidth) && cursor->PutDouble(d.textHeight) &&
         cursor->PutLE32(d.word6) && cursor->PutLE32(d.word7) && cursor->PutLE32(d.word8) &&
         cursor->PutLE32(d.word9);
    const quint8 b34[2] = {d.byte3, d.byte4};
    ok = ok && cursor->Put(b34, 2) && cursor->PutLE16(d.dataShort) && cursor->PutLE32(d.word10);
    for (double p : d.params)
        ok = ok && cursor->PutDouble(p);
    ok = ok && cursor->PutLE32(d.dimFlags) && cursor->PutLE32(d.word11);
    for (double r : d.rotation)
        ok = ok && cursor->PutDouble(r);
    if (ok && m_points->GetCount())
        ok = cursor->Put(m_points->GetData(), 48 * std::size_t(m_points->GetCount()));
    const auto *extra = static_cast<const quint8 *>(m_extra->GetData());
    const unsigned extraCount = m_extra->GetCount();
    if (const unsigned shift = NoteTextShiftV8()) {
        // Writes the 8 prefix bytes, 12 zero bytes and then the rest, so the text begins at byte
        // 20. The array in memory isn't changed and the dimension can still be drawn as version 7.
        ok = ok && cursor->Put(extra, kNoteTextV7) && cursor->PutZeros(shift) &&
             cursor->Put(extra + kNoteTextV7, extraCount - kNoteTextV7);
    } else if (ok && extraCount) {
        ok = cursor->Put(extra, extraCount);
    }
    return ok && WriteTail(this, cursor, start);
}

template <int D> void CDim<D>::Dump(const DumpCallback &callback) {
    const char *name = KindName(m_dim.kind);
    const char *prefix = D == 2 ? "2d Dimension" : "3d Dimension";
    // The string is a temporary that lives only until the callback returns, so a callback that
    // wants to keep the line has to copy it.
    callback(
        (name ? FormatLine("%s - %s", prefix, name) : FormatLine("%s (type %i)", prefix, int(m_dim.kind)))
            .c_str());
    DumpGraphicLines(callback);
    // The last call passes null after the final line, so a callback must accept a null pointer.
    callback(nullptr);
}

template <int D> CElement *CDim<D>::Clone(bool markSource) {
    auto *copy = new CDim<D>;
    FinishClone(copy, markSource);
    copy->m_dim = m_dim;
    // The constructor has already given the copy two empty arrays. They are freed before the
    // pointers are replaced; otherwise they would leak.
    delete copy->m_points;
    delete copy->m_extra;
    copy->m_points = m_points->Clone();
    copy->m_extra = m_extra->Clone();
    return copy;
}

template <int D> bool CDim<D>::Transform(TMAT *matrix) {
    const unsigned n = m_points->GetCount();
    const int kind = m_dim.kind;
    const unsigned last = (kind == 9 || kind == 11 || kind == 12) ? 3 : 2;
    for (unsigned i = 0; i < std::min(n, last); ++i) {
        DimPoint *p = Point(i);
        GPOINT3 q{p->x, p->y, p->z};
        TFormP3(matrix, &q);
        p->x = q.x;
        p->y = q.y;
        p->z = q.z;
    }
    return true;
}

template <int D> void CDim<D>::Draw(CRecordWalker *, IGDevice *device) {
    // Symbology and file are set on the device before the painter draws, because its lines and
    // texts carry neither themselves.
    SetSymbology(this, device);
    device->AttachFile(GetFileFace());
    DimPainter<D> painter(this, device);
    switch (m_dim.kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    // Kind 15 has no drawing of its own and follows the chained layout, each piece starting at the
    // previous point.
    case 15:
        if constexpr (D == 2)
            painter.Linear2();
        else
            painter.Linear();
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 50:
    case 51:
        painter.Angular();
        break;
    case 11:
    case 17:
        if constexpr (D == 2)
            painter.Radius2();
        else
            painter.Radius();
        break;
    case 12:
    case 18:
        if constexpr (D == 2)
            painter.Diameter2();
        else
            painter.Diameter();
        break;
    case 13:
        if constexpr (D == 2)
            painter.DiameterAcross2();
        else
            painter.DiameterAcross();
        break;
    // Kind 14 is drawn differently in the two dimensions: along the diameter for IDim2, and beside
    // it with extension lines for IDim3.
    case 14:
        if constexpr (D == 2)
            painter.Diameter2();
        else
            painter.DiameterAcross();
        break;
    case 16:
        if constexpr (D == 2)
            painter.Ordinate2();
        else
            painter.Ordinate();
        break;
    case 19:
        painter.CenterMark();
        break;
    case 52:
        painter.LabelLine();
        break;
    case 53:
        painter.Note();
        break;
    // Kinds without a case draw nothing. That includes kind 10, although KindName has a name for
    // it.
    default:
        break;
    }
}

// The member templates are defined in this source file, so both forms are instantiated here for
// the other sources to link against.
template class CDim<2>;
template class CDim<3>;

// ---- facades

namespace {
// An unchecked cast. It holds because each facade is installed by the CDim constructor of the
// matching dimension.
template <typename T> T *Impl(CRecord *r) {
    return static_cast<T *>(r);
}
} // namespace

IDim2 *IDim2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IDim2, CDim<2>>(f, l, m);
}
IDim3 *IDim3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IDim3, CDim<3>>(f, l, m);
}
// Returns the stored point and not a copy, so writing through the pointer changes the dimension.
// Relative points are returned as stored, without the first point added.
DimPoint *IDim2::GetPoint(int i) {
    return static_cast<DimPoint *>(Impl<CDim<2>>(m_impl)->m_points->GetAt(unsigned(i)));
}
DimPoint *IDim3::GetPoint(int i) {
    return static_cast<DimPoint *>(Impl<CDim<3>>(m_impl)->m_points->GetAt(unsigned(i)));
}
// The dimension keeps ownership and deletes the array with itself, so callers must not free it.
// After adding or removing points, pointCount is out of date until the next Update.
IArray *IDim2::GetPointArray() {
    return Impl<CDim<2>>(m_impl)->m_points;
}
IArray *IDim3::GetPointArray() {
    return Impl<CDim<3>>(m_impl)->m_points;
}
// For a note these bytes include the prefix ahead of the text, whose length depends on the version
// of the design. The array stays the property of the dimension.
IArray *IDim2::GetExtraBytes() {
    return Impl<CDim<2>>(m_impl)->m_extra;
}
IArray *IDim3::GetExtraBytes() {
    return Impl<CDim<3>>(m_impl)->m_extra;
}

} // namespace dgn
