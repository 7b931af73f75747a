/*
 * Paints design elements through a QPainter and tests points and segments against a pick box held
 * in view coordinates. Line and point coordinates pass through the transform stack, then the view
 * mapping, and are cut to whole pixels before the painter sees them. Patterned lines become short
 * solid strokes and curves become line strings, while an open fill diverts lines and shapes into a
 * collector that joins them into loops, to be painted and outlined when the outermost fill ends.
 * Pen, brush, clip, batch and scratch buffers are state shared by these paths, so the painter's
 * pen and brush have to match the remembered colours between calls.
 */
#include "dgn/internal/draw_display_impl.h"

#include "dgn/geom_functions.h"
#include "dgn/geom_nlist.h"
#include "dgn/linkage.h"
#include "dgn/misc_bitmap.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

namespace dgn {

namespace {

// Points of a solid line string past this count are not drawn; the scratch buffers are reserved to
// this size once, so a string needs no allocation of its own.
constexpr unsigned MaxSolidPoints = 4096;
constexpr double CoordLimit = 1 << 22; // device coordinates are clamped to this before truncation
constexpr int MaxPenWidth = 1024;
constexpr int MaxPolygonPoints = 16384;
constexpr int MaxRings = 512;
// Asks FillPolygons for the colour last given to SetFillColor. As an unsigned number it lies above
// 255, so it must be tested before the rule that sends such numbers to the by-level colour.
constexpr uint32_t CurrentFillColour = uint32_t(-9);

// Entries alternate drawn and skipped, starting with a drawn one, so count is even; StyledLine
// reads them in pairs and relies on that.
struct DashPattern {
    int count;
    int element[6];
};

// Drawn and skipped lengths of the line codes 1 to 7, in pattern units.
constexpr DashPattern DashPatterns[8] = {{0, {}},
                                         {2, {1, 5}},
                                         {2, {6, 3}},
                                         {2, {9, 3}},
                                         {4, {7, 3, 1, 3}},
                                         {2, {3, 3}},
                                         {6, {1, 3, 7, 3, 1, 3}},
                                         {4, {8, 3, 3, 3}}};

// The low three bits must hold a code from 1 to 7 and bits 3 to 30 must be clear; bit 31 is
// ignored. So 3 and 0x80000003 are patterned, while 8 and 11 draw solid.
bool HasPattern(uint32_t style) {
    return style != 0 && !(style & 0x7FFFFFF8u) && (style & 7u);
}

double PatternLength(const DashPattern &p) {
    double sum = 0;
    for (int i = 0; i < p.count; ++i)
        sum += p.element[i];
    return sum;
}

// The lowest byte is red, so 0x0000FF is pure red.
QColor ToQColor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int Trunc(double v) {
    v += 1e-6; // a whole pixel computed as 5.9999999 is still pixel 6
    // The comparisons are negated so that NaN ends at -CoordLimit instead of reaching the
    // conversion to int, which is undefined for it. Truncation goes toward zero: 6.7 gives 6 and
    // -0.4 gives 0.
    if (!(v > -CoordLimit))
        return -int(CoordLimit);
    if (!(v < CoordLimit))
        return int(CoordLimit);
    return int(v);
}

QPoint TruncPoint(const QPointF &p) {
    return QPoint(Trunc(p.x()), Trunc(p.y()));
}

// The paired overloads from here to UnitX, one for two coordinates and one for three, let the
// templates for styled lines and line strings be written once for both point types.
double Dist(const GPOINT2 &a, const GPOINT2 &b) {
    return Dist2Pts(&a, &b);
}
double Dist(const GPOINT3 &a, const GPOINT3 &b) {
    return Dist2Pts3(&a, &b);
}
GPOINT2 Lerp(const GPOINT2 &a, const GPOINT2 &b, double t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}
GPOINT3 Lerp(const GPOINT3 &a, const GPOINT3 &b, double t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}
void Xform(ITMStack *s, GPOINT2 &p) {
    s->TransformPoint2(&p);
}
void Xform(ITMStack *s, GPOINT3 &p) {
    s->TransformPoint3(&p);
}
QPointF Dev(const CGDraw &d, const GPOINT2 &p) {
    return d.DeviceF2(p);
}
QPointF Dev(const CGDraw &d, const GPOINT3 &p) {
    return d.DeviceF(p);
}
GPOINT2 UnitX(const GPOINT2 *) {
    return {1, 0};
}
GPOINT3 UnitX(const GPOINT3 *) {
    return {1, 0, 0};
}

// Scale of the transform stack: the length of the image of a unit x vector.
template <typename P> double StackScale(ITMStack *s) {
    // The origin is transformed as well, so a translation in the stack cancels out of the
    // distance. The null pointer merely selects the overload and is not read.
    P o{}, x = UnitX(static_cast<const P *>(nullptr));
    Xform(s, o);
    Xform(s, x);
    return Dist(o, x);
}

// Liang-Barsky: the parameter range of a..b inside the box; false when none of it is.
bool ClipParam(const QPointF &a, const QPointF &b, const QRectF &box, double &t0, double &t1) {
    t0 = 0;
    t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    // A negative p means the line enters across that edge, which raises t0; a positive p means it
    // leaves, which lowers t1. For x from -10 to 30 and a box from 0 to 20, the left edge gives t0
    // = -10 / -40 = 0.25 and the right edge t1 = 30 / 40 = 0.75.
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this edge, so there is no crossing to divide for; it is either
        // wholly beyond the edge or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
    }
    return t0 <= t1 && std::isfinite(t0) && std::isfinite(t1);
}

} // namespace

// ---- segment clipper

int CSegmentClipper::Outcode(const GEXTENTS *b, const GPOINT3 *p) {
    // One bit stands for each face of the box and 0 means inside, faces included. Two ends that
    // share a bit lie beyond the same face. For z the bit below is 32 and the bit above is 16,
    // which the tests in ClipSegment must match.
    int code = 0;
    if (p->x < b->lowX)
        code |= 1;
    else if (p->x > b->highX)
        code |= 2;
    if (p->y < b->lowY)
        code |= 4;
    else if (p->y > b->highY)
        code |= 8;
    if (p->z < b->lowZ)
        code |= 32;
    else if (p->z > b->highZ)
        code |= 16;
    return code;
}

// Shortens the segment in place to its part inside the box. Its ends may already have been moved
// when the result is false, so a caller that still needs them passes a copy.
bool CSegmentClipper::ClipSegment(const GEXTENTS *b, GLINE3 *s) {
    GPOINT3 *p0 = &s->p1, *p1 = &s->p2;
    int code1 = Outcode(b, p1);
    // Each pass puts one end on one face. The bound stops the loop should rounding keep an end
    // outside, and such a segment counts as not visible.
    for (int guard = 0; guard < 16; ++guard) {
        int code0 = Outcode(b, p0);
        // Both ends lie beyond the same face, so no part between them can be inside.
        if (code0 & code1)
            return false;
        if (!code0 && !code1)
            return true;
        if (!code0) {
            // The pointers are swapped, not the points, so p0 is the end that needs moving while
            // both ends keep their places in s.
            std::swap(p0, p1);
            std::swap(code0, code1);
        }
        // Moves p0 onto the boundary value v of coordinate c (0 x, 1 y, 2 z).
        auto moveTo = [&](int c, double v) {
            double *a = &p0->x, *o = &p1->x;
            // The divisor is not zero: p0 lies beyond this face and p1 does not, or the shared bit
            // would have ended the loop, so their coordinates differ.
            const double t = (v - a[c]) / (o[c] - a[c]);
            for (int k = 0; k < 3; ++k)
                if (k != c)
                    a[k] += t * (o[k] - a[k]);
            // Written as the exact boundary value, not interpolated, so rounding cannot leave this
            // coordinate just outside on the next pass.
            a[c] = v;
        };
        if (code0 & 16)
            moveTo(2, b->highZ);
        else if (code0 & 32)
            moveTo(2, b->lowZ);
        else if (code0 & 1)
            moveTo(0, b->lowX);
        else if (code0 & 2)
            moveTo(0, b->highX);
        else if (code0 & 4)
            moveTo(1, b->lowY);
        else
            moveTo(1, b->highY);
    }
    return false;
}

bool CSegmentClipper::SegmentVisible(const GEXTENTS *b, const GLINE3 *s) {
    GLINE3 copy = *s;
    return ClipSegment(b, &copy);
}

bool CSegmentClipper::PointInside(const GEXTENTS *b, const GPOINT3 *p) {
    return b->lowX <= p->x && p->x <= b->highX && b->lowY <= p->y && p->y <= b->highY && b->lowZ <= p->z &&
           p->z <= b->highZ;
}

// ---- construction and view

IGDraw *IGDraw::Make(QPainter *painter, const RECT *client, bool flag) {
    if (!painter || !client || !painter->isActive())
        return nullptr;
    std::unique_ptr<ITMStack> stack(ITMStack::Make());
    if (!stack)
        return nullptr;
    // The device takes over the stack, so the local owner lets go only after the device exists; if
    // the allocation fails, the stack is freed here.
    auto *d = new (std::nothrow) CGDraw(painter, client, flag, stack.get());
    if (d)
        stack.release();
    return d;
}

CGDraw::CGDraw(QPainter *painter, const RECT *client, bool flag, ITMStack *stack)
    : painter_(painter), rect_(*client), flag_(flag), stack_(stack) {
    // Computed in 64 bits, since the difference of two extreme int edges would overflow an int.
    const long long width = (long long)rect_.right - rect_.left, height = (long long)rect_.bottom - rect_.top;
    // A zero-size area keeps a finite mapping but draws nothing.
    empty_ = width <= 0 || height <= 0;
    w_ = empty_ ? 1.0 : double(width);
    h_ = empty_ ? 1.0 : double(height);
    const QPaintDevice *device = painter_->device();
    dpi_ = device && device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
    // Paired with the restore in the destructor. The caller's clip path is also kept separately,
    // because polygon clips replace it while the device is in use.
    painter_->save();
    hadClip_ = painter_->hasClipping();
    if (hadClip_)
        callerClip_ = painter_->clipPath();
    pen_ = painter_->pen();
    scratch_.reserve(MaxSolidPoints);
    scratchInt_.reserve(MaxSolidPoints);

    view_ = GVIEW{};
    // The starting view is 6,000,000 units wide with its lower left corner at the world origin.
    // For an area of 600 by 400 pixels deltaY is 4,000,000 and the centre is (3,000,000,
    // 2,000,000).
    view_.deltaX = 6000000.0;
    view_.deltaY = 6000000.0 * h_ / w_;
    view_.centerX = 3000000.0;
    view_.centerY = view_.deltaY / 2.0;
    view_.rot[0] = view_.rot[4] = view_.rot[8] = 1.0;
    SetView(nullptr);
}

CGDraw::~CGDraw() {
    // Pending strokes are painted first, while their pen and clip are still set. An open fill is
    // dropped unpainted, the polygon clip goes next, and the restore comes last so that it undoes
    // everything set since the constructor.
    if (batchDepth_ > 0)
        FlushBatch();
    fill_.reset();
    ClearClip();
    painter_->restore();
}

void CGDraw::SetView(const GVIEW *view) {
    // Null keeps the current view and recomputes what is derived from it; the fitting methods
    // change view_ and then call this way.
    if (view)
        view_ = *view;
    // The view grows in one direction to match the shape of the area, so a unit is as wide as it
    // is high. For 400 by 200 pixels and a view of 1000 by 800, wh starts at 500, is raised to
    // 800, and ww becomes 1600.
    double wh = h_ * view_.deltaX / w_;
    if (!(wh > view_.deltaY))
        wh = view_.deltaY;
    double ww = wh * w_ / h_;
    // A view without area would divide by zero in every mapping.
    if (!(wh > 0) || !(ww > 0) || !std::isfinite(wh) || !std::isfinite(ww)) {
        wh = 1.0;
        ww = w_ / h_;
    }
    wh_ = wh;
    ww_ = ww;
    leftEdge_ = view_.centerX - ww_ / 2.0;
    bottomEdge_ = view_.centerY - wh_ / 2.0;

    // The transpose of a rotation is its inverse. World to view therefore moves the centre to the
    // origin and applies rt_, and view to world applies r_ and adds the centre back; the two undo
    // each other as long as rot is a pure rotation.
    TMIdentity(&r_);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r_.m[i][j] = view_.rot[3 * i + j];
    rt_ = r_;
    TMTranspose(&rt_);
    TMIdentity(&w2v_);
    TMTran(&w2v_, -view_.centerX, -view_.centerY, -view_.centerZ);
    MatMul3(&w2v_, &rt_, &w2v_);
    v2w_ = r_;
    TMTran(&v2w_, view_.centerX, view_.centerY, view_.centerZ);
}

void CGDraw::FitExtents(const GEXTENTS *e) {
    // Leaves a margin of two percent on each side. For a square of 100 by 100 in an area twice as
    // wide as high, both sizes become 104 and dx is then widened to 208.
    double dx = (e->highX - e->lowX) * 1.04, dy = (e->highY - e->lowY) * 1.04;
    view_.centerX = e->lowX + (e->highX - e->lowX) / 2.0;
    view_.centerY = e->lowY + (e->highY - e->lowY) / 2.0;
    view_.centerZ = e->highZ;
    for (int i = 0; i < 9; ++i)
        view_.rot[i] = i % 4 == 0 ? 1.0 : 0.0;
    const double r = w_ / h_;
    // Extents that are practically a horizontal or vertical line take the missing size from the
    // shape of the area, which also avoids dividing by a zero dy further down.
    if (dy < dx * 1e-6) {
        dy = dx / r;
    } else if (dx < dy * 1e-6) {
        dx = dy * r;
    } else {
        // A single point gets past both tests above, because 0 < 0 is false; it is shown in a view
        // 100,000 units wide.
        if (DNZero(dx) && DNZero(dy)) {
            dx = 100000.0;
            dy = 100000.0 / r;
        }
        if (dx / dy > r)
            dy = dx / r;
        else
            dx = dy * r;
    }
    view_.deltaX = dx;
    view_.deltaY = dy;
    view_.spareZ1 = e->highZ;
    view_.spareZ2 = e->lowZ;
    view_.deltaZ = e->highZ + (e->highZ - e->lowZ);
    SetView(nullptr);
}

// Unlike FitExtents this adds no margin and keeps the current rotation. A box of zero size leaves
// both deltas at 0, and SetView then falls back to a view one unit high.
void CGDraw::SetViewBox(const GEXTENTS *e) {
    double dx = e->highX - e->lowX, dy = e->highY - e->lowY;
    view_.centerX = e->lowX + dx / 2.0;
    view_.centerY = e->lowY + dy / 2.0;
    view_.centerZ = e->highZ;
    const double r = w_ / h_;
    if (dy < dx * 1e-6)
        dy = dx / r;
    else if (dx < dy * 1e-6)
        dx = dy * r;
    else if (r < dx / dy)
        dy = dx / r;
    else
        dx = dy * r;
    view_.deltaX = dx;
    view_.deltaY = dy;
    view_.spareZ1 = e->highZ;
    view_.spareZ2 = e->lowZ;
    view_.deltaZ = e->highZ + (e->highZ - e->lowZ);
    SetView(nullptr);
}

QPointF CGDraw::DeviceF(const GPOINT3 &p) const {
    GPOINT3 v;
    // The flat mapping leaves out the rotation and measures from the view centre alone.
    if (flat_) {
        v = {p.x - view_.centerX, p.y - view_.centerY, 0.0};
    } else {
        v = p;
        TFormP3(&w2v_, &v);
    }
    // The view centre lands in the middle of the area, and y is turned over because device rows
    // count downwards. With ww_ 1600 on 400 pixels, v.x = 400 gives (0.25 + 0.5) * 400 = 300; with
    // wh_ 800 on 200 pixels, v.y = 200 gives row 50, both before the area's offset.
    return QPointF((v.x / ww_ + 0.5) * w_ + rect_.left, (1.0 - (v.y / wh_ + 0.5)) * h_ + rect_.top);
}

QPointF CGDraw::DeviceF2(const GPOINT2 &p) const {
    // Ignores the view's rotation and works from the edges that SetView computed.
    return QPointF((p.x - leftEdge_) / ww_ * w_ + rect_.left,
                   (1.0 - (p.y - bottomEdge_) / wh_) * h_ + rect_.top);
}

void CGDraw::WorldToDevice(const GPOINT3 *p, POINT *out) {
    const QPoint q = TruncPoint(DeviceF(*p));
    *out = {q.x(), q.y()};
}

void CGDraw::WorldToDevice2D(const GPOINT2 *p, POINT *out) {
    const QPoint q = TruncPoint(DeviceF2(*p));
    *out = {q.x(), q.y()};
}

// Undoes DeviceF for a point on the plane through the view centre: a pixel has no depth, so its
// view z is taken as 0.
void CGDraw::DeviceToWorld(int x, int y, GPOINT3 *out) {
    *out = {((x - rect_.left) / w_ - 0.5) * ww_, ((1.0 - (y - rect_.top) / h_) - 0.5) * wh_, 0.0};
    TFormP3(&v2w_, out);
}

void CGDraw::AttachFile(IDgnFile *file) {
    // The device stores resolved colours, not indices, so a colour set before this call keeps its
    // old value until it is set again.
    file_ = file;
    const DeviceFileAccess &access = GetDeviceFileAccess();
    BindPalette(file && access.colorTable ? access.colorTable(file) : nullptr);
}

CDgnFont *CGDraw::Font(int number) {
    // Without a design file there are no fonts, and text draws nothing.
    const DeviceFileAccess &access = GetDeviceFileAccess();
    return file_ && access.font ? access.font(file_, number) : nullptr;
}

// ---- picking

void CGDraw::SetPickPoint(const GPOINT3 *p) {
    GPOINT3 v = *p;
    TFormP3(&w2v_, &v);
    // ww_ / w_ is the world size of a pixel, so the box reaches four pixels to each side. With ww_
    // 1600 on 400 pixels a pixel is 4 units and d is 16. The depth range ends at 0, so points in
    // front of the view centre's plane are not hit.
    const double d = 4.0 * ww_ / w_;
    pick_ = {v.x - d, v.y - d, -1e32, v.x + d, v.y + d, 0.0, pick_.valid};
}

void CGDraw::SetPickBox(const GLINE3 *corners) {
    // The corners may come in any order; the smaller value of each pair becomes the low side after
    // the turn into view coordinates. The box is not recomputed by SetView, so it has to be set
    // again after a change of view.
    GPOINT3 a = corners->p1, b = corners->p2;
    TFormP3(&w2v_, &a);
    TFormP3(&w2v_, &b);
    pick_ = {std::min(a.x, b.x), std::min(a.y, b.y), view_.centerZ, std::max(a.x, b.x),
             std::max(a.y, b.y), view_.centerZ,      pick_.valid};
}

bool CGDraw::PickPoint(const GPOINT3 *p) {
    GPOINT3 v = *p;
    // The point takes the same way as when it is drawn, stack first and view second, because the
    // box is held in view coordinates.
    stack_->TransformPoint3(&v);
    TFormP3(&w2v_, &v);
    return clipper_.PointInside(&pick_, &v);
}

bool CGDraw::PickSegment(const GLINE3 *l) {
    GLINE3 s = *l;
    stack_->TransformPoint3(&s.p1);
    stack_->TransformPoint3(&s.p2);
    TFormP3(&w2v_, &s.p1);
    TFormP3(&w2v_, &s.p2);
    // Clipping, rather than testing the ends, also finds a segment that crosses the box with both
    // ends outside.
    return clipper_.ClipSegment(&pick_, &s);
}

// ---- symbology

COLORREF CGDraw::LookupColor(uint32_t index) {
    // The qualifier reaches the free function; without it the method would call itself.
    return dgn::LookupColor(index);
}

COLORREF CGDraw::Resolve(uint32_t index) {
    COLORREF c = LookupColor(index);
    // Bit 0 of mode_ turns every resolved colour black. Bit 1 changes pure white alone, so
    // 0xFFFFFE stays as it is.
    if (mode_ & 1)
        c = 0;
    if ((mode_ & 2) && c == 0xFFFFFF)
        c = 0;
    return c;
}

void CGDraw::MakePen() {
    if (batchDepth_ > 0)
        FlushBatch(); // what was collected keeps the pen it was drawn with
    // The weight counts pixels at 96 dots per inch: weight 3 at 300 gives 900 / 96 = 9 pixels.
    // Weight 0 gives width 0, which Qt draws as a line one pixel wide.
    unsigned width = uint32_t(weight_ * uint32_t(dpi_)) / 96u;
    if (width > unsigned(MaxPenWidth))
        width = MaxPenWidth; // damaged weights must not flood the page
    penWidth_ = int(width);
    // One-pixel pens end flat (the last pixel left out) and take the fast cosmetic path; every wider
    // pen ends and joins round, as a round pen tip draws.
    const bool round = penWidth_ > 1;
    pen_ = QPen(ToQColor(penColor_), penWidth_, Qt::SolidLine, round ? Qt::RoundCap : Qt::FlatCap,
                round ? Qt::RoundJoin : Qt::MiterJoin);
    painter_->setPen(pen_);
    ++pensMade_;
}

void CGDraw::SetColor(uint32_t index) {
    const COLORREF c = Resolve(index);
    // Compared after resolving, so two indices that give the same colour share a pen and do not
    // break up a batch.
    if (c == penColor_)
        return;
    penColor_ = c;
    MakePen();
}

void CGDraw::SetWeight(uint32_t w) {
    // By-cell is replaced before by-level, because the cell's own weight may in turn be by-level.
    // SetStyle depends on the same order.
    if (w == Weight_BYCELL)
        w = ByCellSymbology.weight;
    if (w == Weight_BYLEVEL)
        w = ByLevelSymbology.weight;
    if (w == weight_)
        return;
    weight_ = w;
    MakePen();
}

void CGDraw::SetStyle(uint32_t s) {
    if (s == LStyle_BYCELL)
        s = ByCellSymbology.style;
    if (s == LStyle_BYLEVEL)
        s = ByLevelSymbology.style;
    // No new pen is needed: the pen stays solid, and patterns are cut into separate strokes when a
    // line is drawn.
    style_ = s;
}

void CGDraw::SetFillColor(uint32_t index) {
    const COLORREF c = Resolve(index);
    if (c == fillColor_)
        return;
    fillColor_ = c;
    // Batched strokes and pixels use the pen's colour, so a new brush does not call for a flush.
    painter_->setBrush(QBrush(ToQColor(c)));
    ++brushesMade_;
}

void CGDraw::SetTextColor(uint32_t index) {
    textColor_ = Resolve(index);
    painter_->setBackgroundMode(Qt::TransparentMode);
}

void CGDraw::SetBackground(uint32_t index) {
    // Looked up without Resolve, so the mode_ bits do not blacken the background.
    background_ = LookupRawColor(index);
    if (!empty_)
        painter_->fillRect(QRect(rect_.left, rect_.top, int(w_), int(h_)), ToQColor(background_));
}

// ---- low-level output in device coordinates

void CGDraw::SetPixelAt(const QPointF &p) {
    if (empty_)
        return;
    const QPoint q = TruncPoint(p);
    // A batched pixel keeps no colour of its own; it takes the pen's colour at the flush, which is
    // why MakePen flushes before it changes the pen.
    if (batchDepth_ > 0 && batchingAllowed_)
        batchPixels_.push_back(QRect(q.x(), q.y(), 1, 1));
    else
        painter_->fillRect(QRect(q.x(), q.y(), 1, 1), ToQColor(penColor_));
}

void CGDraw::Segment(const QPoint &p, const QPoint &q) {
    // Its pixels are the cost of a stroke, which a design of many long lines multiplies: a stroke over
    // the paint's budget is not drawn.
    if (!TakeWork(StrokeWork(p, q)))
        return;
    // Thin strokes go together; a wide pen strokes each line on its own, as fast as in one call.
    if (batchDepth_ > 0 && batchingAllowed_ && penWidth_ <= 1)
        batchLines_.push_back(QLine(p, q));
    else
        painter_->drawLine(p, q);
}

void CGDraw::BeginBatch() {
    ++batchDepth_;
}

void CGDraw::EndBatch() {
    // Batches nest. After two BeginBatch calls the first EndBatch lowers the depth from 2 to 1 and
    // paints nothing, and the second reaches 0 and flushes. An EndBatch without a beginning is
    // ignored.
    if (batchDepth_ > 0 && --batchDepth_ == 0)
        FlushBatch();
}

// The batch's single pixels written straight into an image the painter draws on unclipped and
// untransformed, each once; false when the painter's target is any other.
bool CGDraw::PutPixels() {
    QPaintDevice *device = painter_->device();
    if (!device || device->devType() != QInternal::Image || painter_->hasClipping() ||
        !painter_->deviceTransform().isIdentity() ||
        painter_->compositionMode() != QPainter::CompositionMode_SourceOver || painter_->opacity() != 1.0)
        return false;
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    // Asking a shared image for its bits makes it copy itself, and the pixels would then go to the
    // copy. The three formats hold 32 bits per pixel, as the writes below assume.
    if (!image->isDetached() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
                                 format != QImage::Format_ARGB32_Premultiplied))
        return false;
    // The colour is opaque, so the same 32 bits are right for all three formats, premultiplied or
    // not.
    const QRgb rgb = ToQColor(penColor_).rgb();
    const int width = image->width(), height = image->height();
    uchar *bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    for (const QRect &r : batchPixels_) {
        const int x = r.x(), y = r.y();
        // Nothing clips these writes as the painter would, so pixels off the image have to be
        // dropped here.
        if (x >= 0 && y >= 0 && x < width && y < height)
            reinterpret_cast<QRgb *>(bits + y * stride)[x] = rgb;
    }
    return true;
}

void CGDraw::FlushBatch() {
    if (!batchLines_.isEmpty())
        painter_->drawLines(batchLines_.constData(), int(batchLines_.size()));
    batchLines_.clear();
    if (!batchPixels_.isEmpty() && !PutPixels()) {
        // One-pixel squares filled without a pen, whatever its width: the pixels single fills set.
        const QBrush brush = painter_->brush();
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(ToQColor(penColor_));
        painter_->drawRects(batchPixels_.constData(), int(batchPixels_.size()));
        painter_->setBrush(brush);
        painter_->setPen(pen_);
    }
    batchPixels_.clear();
}

// A stroke's pixels on the device, at most the view's width and height (the painter clips the rest).
std::int64_t CGDraw::StrokeWork(const QPoint &p, const QPoint &q) const {
    // A stroke from (0, 0) to (300, 40) counts as 340 pixels and costs 40 * 2 + 4 * 340 = 1440
    // units, provided the view's width and height add up to at least 340.
    const double pixels =
        std::min(std::abs(double(q.x()) - p.x()) + std::abs(double(q.y()) - p.y()), w_ + h_);
    return drawbudget::StrokeWork(2, std::int64_t(pixels));
}

void CGDraw::ClippedSegment(const QPointF &a, const QPointF &b) {
    // The box is larger than the area by 16 pixels and the pen width, so the places where a line
    // is cut, round caps included, stay out of sight.
    const double margin = 16.0 + penWidth_;
    const QRectF box(rect_.left - margin, rect_.top - margin, w_ + 2 * margin, h_ + 2 * margin);
    double t0, t1;
    if (!ClipParam(a, b, box, t0, t1))
        return;
    const QPointF d = b - a;
    const QPoint p = TruncPoint(a + d * t0), q = TruncPoint(a + d * t1);
    if (p != q)
        Segment(p, q);
}

void CGDraw::SolidLine(const QPointF &a, const QPointF &b) {
    if (empty_)
        return;
    const QPoint p = TruncPoint(a), q = TruncPoint(b);
    if (p == q)
        return; // a zero-length stroke puts down nothing
    // Beyond CoordLimit, Trunc clamps each coordinate by itself, which would change the slope of a
    // line. Lines that reach half that limit, 2,097,152 pixels, are therefore cut to the area in
    // floating point first.
    const double lim = CoordLimit / 2;
    if (std::fabs(a.x()) < lim && std::fabs(a.y()) < lim && std::fabs(b.x()) < lim && std::fabs(b.y()) < lim)
        Segment(p, q);
    else
        ClippedSegment(a, b);
}

void CGDraw::SolidPolyline(const QPointF *points, int n) {
    if (empty_ || n < 2)
        return;
    const double lim = CoordLimit / 2;
    bool inRange = true;
    scratchInt_.resize(n);
    for (int i = 0; i < n; ++i) {
        // Negated so that a NaN coordinate also counts as out of range.
        if (!(std::fabs(points[i].x()) < lim && std::fabs(points[i].y()) < lim))
            inRange = false;
        scratchInt_[i] = TruncPoint(points[i]);
    }
    if (inRange) {
        // The work of the whole string is taken at once, so within range it is drawn complete or
        // not at all; on the clipped path below each segment pays for itself.
        std::int64_t work = 0;
        for (int i = 0; i + 1 < n; ++i)
            work += StrokeWork(scratchInt_[i], scratchInt_[i + 1]);
        if (!TakeWork(work))
            return;
        if (batchDepth_ > 0 && batchingAllowed_ && penWidth_ <= 1) {
            for (int i = 0; i + 1 < n; ++i)
                if (scratchInt_[i] != scratchInt_[i + 1])
                    batchLines_.push_back(QLine(scratchInt_[i], scratchInt_[i + 1]));
        } else {
            painter_->drawPolyline(scratchInt_.constData(), n);
        }
        return;
    }
    // Far-off points: each segment is cut to the visible area in floating point first.
    for (int i = 0; i + 1 < n; ++i)
        ClippedSegment(points[i], points[i + 1]);
}

// ---- lines and line strings

template <typename P> bool CGDraw::StyledLine(const P &a, const P &b) {
    // False tells the caller to draw the line solid; true means the line is dealt with, even if
    // nothing of it was visible.
    if (!HasPattern(style_))
        return false;
    const DashPattern &pat = DashPatterns[style_ & 7];
    const double lenT = Dist(a, b) * StackScale<P>(stack_.get());
    // A line without length is handed back, so that the caller can put down its single pixel.
    if (DNZero(lenT))
        return false;
    if (empty_ || !std::isfinite(lenT))
        return true;
    const double u = GetPixelSize() * dpi_ / 96.0;
    const double r = u / lenT;
    P p0 = a, p1 = b;
    Xform(stack_.get(), p0);
    Xform(stack_.get(), p1);
    const double margin = 16.0 + penWidth_;
    const QRectF box(rect_.left - margin, rect_.top - margin, w_ + 2 * margin, h_ + 2 * margin);
    double tv0, tv1;
    if (!ClipParam(Dev(*this, p0), Dev(*this, p1), box, tv0, tv1))
        return true;
    // Whole pattern periods before the visible part are skipped; the phase stays the same.
    const double period = PatternLength(pat) * r;
    // With a period of 0.045 and the visible part starting at 0.5, floor(11.1) gives 11 periods
    // and t starts at 0.495.
    double t = 0;
    if (period > 0 && tv0 > period)
        t = std::floor(tv0 / period) * period;
    QPointF from = Dev(*this, Lerp(p0, p1, t));
    for (int i = 0;; i += 2) {
        if (i + 1 >= pat.count)
            i = 0;
        // Limited to 1 so that the last dash ends at the end of the line.
        t = std::min(t + pat.element[i] * r, 1.0);
        const QPointF to = Dev(*this, Lerp(p0, p1, t));
        SolidLine(from, to);
        t += pat.element[i + 1] * r;
        from = Dev(*this, Lerp(p0, p1, t));
        // Stops at the end of the line or once past the visible part; the small tolerance allows
        // for rounding in the summed steps.
        if (t >= 0.99999 || t > tv1)
            break;
    }
    return true;
}

template <typename P> bool CGDraw::StyledString(unsigned count, const P *points) {
    if (!HasPattern(style_))
        return false;
    const DashPattern &pat = DashPatterns[style_ & 7];
    double total = 0;
    for (unsigned i = 0; i + 1 < count; ++i)
        total += Dist(points[i], points[i + 1]);
    if (DNZero(total))
        return true;
    // Length after the stack's scaling. The steps below are divided by it, so progress runs from 0
    // to 1 over the whole string.
    const double totalT = total * StackScale<P>(stack_.get());
    if (empty_ || !std::isfinite(totalT) || !(totalT > 0))
        return true;
    const double u = GetPixelSize() * dpi_ / 96.0;
    const double period = PatternLength(pat) * u;
    const double margin = 16.0 + penWidth_;
    const QRectF box(rect_.left - margin, rect_.top - margin, w_ + 2 * margin, h_ + 2 * margin);

    // e is what remains of the current dash or gap, g what remains of the current segment, and
    // counter the entries left before the pattern starts again. With u = 1, code 2 and segments of
    // 4 and 10, the first dash of 6 draws 4 up to the corner and 2 beyond it, and then a gap of 3
    // follows.
    int counter = -1, index = 0;
    double e = 0, g = 0, len = 0, progress = 0;
    double visibleFrom = 0, visibleTo = -1; // visible length range of the current segment
    bool penDown = true, first = true;
    unsigned next = 0;
    P a{}, b{};
    QPointF current;
    for (;;) {
        if (counter <= 0) {
            index = 0;
            e = pat.element[0] * u;
            penDown = true;
            counter = pat.count - 1;
        }
        if (e <= 0) {
            e = pat.element[++index] * u;
            --counter;
        }
        if (g <= 0) {
            if (next + 1 >= count)
                return true;
            a = points[next];
            b = points[next + 1];
            ++next;
            Xform(stack_.get(), a);
            Xform(stack_.get(), b);
            len = Dist(a, b);
            g = len;
            if (first)
                current = Dev(*this, a);
            first = false;
            // Repeated points give no direction to draw in; leaving g at 0 makes the next pass
            // fetch the following segment.
            if (DNZero(len) || !std::isfinite(len)) {
                if (progress >= 0.99999)
                    return true;
                g = 0;
                continue;
            }
            double t0, t1;
            if (ClipParam(Dev(*this, a), Dev(*this, b), box, t0, t1)) {
                visibleFrom = t0 * len;
                visibleTo = t1 * len;
            } else {
                // A segment out of view gets a visible range that starts at its end, so the skip
                // below can jump to near that end.
                visibleFrom = len;
                visibleTo = -1;
            }
        }
        // Whole periods outside the visible part are passed over; the pattern's phase stays.
        if (period > 0) {
            const double pos = len - g;
            // With u = 4 and code 2 the period is 36 and a fresh dash is 24. If the visible part
            // starts at 500, floor((500 - 24) / 36) = 13 periods are passed over, a skip of 468.
            double skip = 0;
            if (pos + e + period < visibleFrom)
                skip = std::floor((visibleFrom - pos - e) / period) * period;
            else if (pos > visibleTo + period && g > e + period)
                skip = std::floor((g - e) / period) * period;
            if (skip > 0) {
                g -= skip;
                // Skipped length counts as progress too, or the end test would not see how far
                // along the string the pattern is.
                progress += skip / totalT;
                current = Dev(*this, Lerp(a, b, (len - g) / len));
            }
        }
        double step;
        // Each step goes to whichever comes first, the end of the dash or gap or the end of the
        // segment, and the other keeps its remainder.
        if (g >= e) {
            step = e;
            g -= e;
            e = 0;
        } else {
            step = g;
            e -= g;
            g = 0;
        }
        progress += step / totalT;
        const QPointF to = Dev(*this, Lerp(a, b, (len - g) / len));
        if (penDown)
            SolidLine(current, to);
        current = to;
        if (e <= 0)
            penDown = !penDown;
        if (progress >= 0.99999)
            return true;
    }
}

bool CGDraw::DrawStyledLine2D(GLINE2 *l) {
    return StyledLine(l->p1, l->p2);
}
bool CGDraw::DrawStyledLine3D(GLINE3 *l) {
    return StyledLine(l->p1, l->p2);
}
bool CGDraw::DrawStyledLineString2D(unsigned count, GPOINT2 *points) {
    return StyledString(count, points);
}
bool CGDraw::DrawStyledLineString3D(unsigned count, GPOINT3 *points) {
    return StyledString(count, points);
}

template <typename P> void CGDraw::LineString(unsigned count, P *points) {
    if (count < 2)
        return; // a single point makes no line
    const int n = int(std::min(count, MaxSolidPoints));
    scratch_.resize(n);
    for (int i = 0; i < n; ++i) {
        P p = points[i];
        Xform(stack_.get(), p);
        scratch_[i] = Dev(*this, p);
    }
    SolidPolyline(scratch_.constData(), n);
}

void CGDraw::DrawLine2D(GLINE2 *l) {
    // The collector takes the points as given. The stack is applied in AddPolygonPoint when the
    // fill is emitted, so it has to hold the same transform at EndFill as it does here.
    if (fill_) {
        const GPOINT2 pts[2] = {l->p1, l->p2};
        fill_->AddChain2D(2, pts);
        return;
    }
    if (DrawStyledLine2D(l))
        return;
    GPOINT2 a = l->p1, b = l->p2;
    stack_->TransformPoint2(&a);
    stack_->TransformPoint2(&b);
    const QPointF da = DeviceF2(a), db = DeviceF2(b);
    // SolidLine puts down nothing when both ends fall on one pixel, so such a line is drawn as a
    // single pixel.
    if (TruncPoint(da) == TruncPoint(db))
        SetPixelAt(da);
    else
        SolidLine(da, db);
}

void CGDraw::DrawLine3D(GLINE3 *l) {
    if (fill_) {
        const GPOINT3 pts[2] = {l->p1, l->p2};
        fill_->AddChain3D(2, pts);
        return;
    }
    if (DrawStyledLine3D(l))
        return;
    GPOINT3 a = l->p1, b = l->p2;
    stack_->TransformPoint3(&a);
    stack_->TransformPoint3(&b);
    const QPointF da = DeviceF(a), db = DeviceF(b);
    if (TruncPoint(da) == TruncPoint(db))
        SetPixelAt(da);
    else
        SolidLine(da, db);
}

void CGDraw::DrawLineString2D(unsigned count, GPOINT2 *points) {
    if (fill_) {
        fill_->AddChain2D(count, points);
        return;
    }
    if (DrawStyledLineString2D(count, points))
        return;
    LineString(count, points);
}

void CGDraw::DrawLineString3D(unsigned count, GPOINT3 *points) {
    if (fill_) {
        fill_->AddChain3D(count, points);
        return;
    }
    if (DrawStyledLineString3D(count, points))
        return;
    LineString(count, points);
}

void CGDraw::DrawShape2D(unsigned count, GPOINT2 *points) {
    // In a fill the last point is linked back to the first. Outside one the shape is drawn as a
    // plain line string, so its points must repeat the first for the outline to close.
    if (fill_)
        fill_->AddLoop2D(count, points);
    else
        DrawLineString2D(count, points);
}

void CGDraw::DrawShape3D(unsigned count, GPOINT3 *points) {
    if (fill_)
        fill_->AddLoop3D(count, points);
    else
        DrawLineString3D(count, points);
}

void CGDraw::DrawPoint2D(GPOINT2 *p) {
    GPOINT2 q = *p;
    stack_->TransformPoint2(&q);
    SetPixelAt(DeviceF2(q));
}

void CGDraw::DrawPoint3D(GPOINT3 *p) {
    GPOINT3 q = *p;
    stack_->TransformPoint3(&q);
    SetPixelAt(DeviceF(q));
}

void CGDraw::DrawFlatLine(GLINE2 *l) {
    if (fill_) {
        const GPOINT2 pts[2] = {l->p1, l->p2};
        fill_->AddChain2D(2, pts);
        return;
    }
    // Places the line on the plane z = 0 and maps it in three dimensions, so the view's rotation
    // applies to it, unlike in DrawLine2D. The line style is not consulted.
    GPOINT3 a{l->p1.x, l->p1.y, 0}, b{l->p2.x, l->p2.y, 0};
    stack_->TransformPoint3(&a);
    stack_->TransformPoint3(&b);
    const QPointF da = DeviceF(a), db = DeviceF(b);
    if (TruncPoint(da) == TruncPoint(db))
        SetPixelAt(da);
    else
        SolidLine(da, db);
}

void CGDraw::DrawFlatLineString(unsigned count, GPOINT2 *points) {
    if (count < 2)
        return;
    const int n = int(std::min(count, MaxSolidPoints));
    scratch_.resize(n);
    for (int i = 0; i < n; ++i) {
        GPOINT3 p{points[i].x, points[i].y, 0};
        stack_->TransformPoint3(&p);
        scratch_[i] = DeviceF(p);
    }
    SolidPolyline(scratch_.constData(), n);
}

// ---- curves, text, bitmaps

// One list for every ellipse and arc painted: a paint of many makes none of its own.
INList2 *CGDraw::Stroke2() {
    if (!stroke2_)
        stroke2_.reset(INList2::Make());
    return stroke2_.get();
}

INList3 *CGDraw::Stroke3() {
    if (!stroke3_)
        stroke3_.reset(INList3::Make());
    return stroke3_.get();
}

void CGDraw::DrawEllipse2D(GELIP2 *e) {
    const int n = OptSegs(e->a, GetPixelSize());
    if (n == 0)
        return;
    // The stroked curve goes through the line string path, so patterns and open fills treat it
    // like any other line.
    if (INList2 *l = Stroke2(); l && StrokeInto(e, unsigned(n), l))
        DrawLineString2D(l->GetCount(), l->GetPoint(0));
}

void CGDraw::DrawArc2D(GELA2 *a) {
    const int n = OptSegs(a->a, GetPixelSize());
    if (n == 0)
        return;
    if (INList2 *l = Stroke2(); l && StrokeInto(a, l))
        DrawLineString2D(l->GetCount(), l->GetPoint(0));
}

void CGDraw::DrawEllipse3D(GELIP3 *e) {
    const int n = OptSegs(e->a, GetPixelSize());
    if (n == 0)
        return;
    if (INList3 *l = Stroke3(); l && StrokeInto(e, unsigned(n), l))
        DrawLineString3D(l->GetCount(), l->GetPoint(0));
}

void CGDraw::DrawArc3D(GELA3 *a) {
    const int n = OptSegs(a->a, GetPixelSize());
    if (n == 0)
        return;
    if (INList3 *l = Stroke3(); l && StrokeInto(a, l))
        DrawLineString3D(l->GetCount(), l->GetPoint(0));
}

void CGDraw::DrawFlatArc(GELA2 *a) {
    // Puts the centre at z = 0 and uses the 3D path, so the arc follows the view's rotation.
    GELA3 arc{a->start, a->sweep, a->a, a->b, {-1, 0, 0, 0}, {a->center.x, a->center.y, 0}};
    DrawArc3D(&arc);
}

void CGDraw::DrawText2D(GTEXT2 *t, const char *text, int) {
    CDgnFont *font = Font(t->font);
    if (!font)
        return;
    // Text less than two pixels high is drawn as its baseline. With a pixel size of 4, height 7
    // gives 1.75 and a line, while height 8 gives 2 and real glyphs.
    if (t->height / GetPixelSize() < 2.0) {
        GLINE2 base{};
        font->GetBaseline2D(this, t, text, &base);
        DrawLine2D(&base);
    } else {
        font->Draw2D(this, t, text);
    }
    font->Release();
}

void CGDraw::DrawText3D(GTEXT3 *t, const char *text, int) {
    CDgnFont *font = Font(t->font);
    if (!font)
        return;
    if (t->height / GetPixelSize() < 2.0) {
        GLINE3 base{};
        font->GetBaseline3D(this, t, text, &base);
        DrawLine3D(&base);
    } else {
        GTEXT3 copy = *t;
        // The flat mapping leaves out the rotation, so the origin is turned about the view centre
        // here. Adding the centre back cancels the subtraction DeviceF makes on that path.
        if (flat_) {
            TFormP3(&w2v_, &copy.origin);
            copy.origin.x += view_.centerX;
            copy.origin.y += view_.centerY;
            copy.origin.z += view_.centerZ;
        }
        font->Draw3D(this, &copy, text);
    }
    font->Release();
}

void CGDraw::DrawBitmap2D(IBitmap *b, GPOINT2 *p, double width, double height) {
    if (!b || empty_)
        return;
    // The position skips the transform stack, so it must already be in world coordinates; width
    // and height are world sizes, turned into pixels here.
    const QPoint at = TruncPoint(DeviceF2(*p));
    b->StretchTo(painter_, at.x(), at.y(), Trunc(width / GetPixelSize()), Trunc(height / GetPixelSize()));
}

void CGDraw::DrawBitmap3D(IBitmap *b, GPOINT3 *p, double width, double height) {
    if (!b || empty_)
        return;
    const QPoint at = TruncPoint(DeviceF(*p));
    b->StretchTo(painter_, at.x(), at.y(), Trunc(width / GetPixelSize()), Trunc(height / GetPixelSize()));
}

int CGDraw::DrawObject(IGObject *object, int arg) {
    return object ? object->Draw(this, arg) : 0;
}

// ---- framing and marks

void CGDraw::Finish(int, int kind) {
    if (empty_)
        return;
    const int l = rect_.left, t = rect_.top, r = rect_.left + int(w_) - 1, b = rect_.top + int(h_) - 1;
    if (kind == 1) {
        // Sunken edge: shadow above and left, highlight below and right, two pixels deep.
        auto hline = [&](int x0, int x1, int y, QColor c) {
            painter_->fillRect(QRect(x0, y, x1 - x0 + 1, 1), c);
        };
        auto vline = [&](int x, int y0, int y1, QColor c) {
            painter_->fillRect(QRect(x, y0, 1, y1 - y0 + 1), c);
        };
        const QColor shadow(160, 160, 160), dark(105, 105, 105), light(227, 227, 227), white(255, 255, 255);
        hline(l, r, b, white);
        vline(r, t, b, white);
        // The shadow lines stop one pixel short, which leaves the top right and bottom left
        // corners white.
        hline(l, r - 1, t, shadow);
        vline(l, t, b - 1, shadow);
        hline(l + 1, r - 1, b - 1, light);
        vline(r - 1, t + 1, b - 1, light);
        hline(l + 1, r - 2, t + 1, dark);
        vline(l + 1, t + 1, b - 2, dark);
    } else if (kind == 2) {
        // Pen and brush are put back because SetColor and SetFillColor do nothing for an unchanged
        // colour and count on the painter still having it.
        const QPen pen = painter_->pen();
        const QBrush brush = painter_->brush();
        painter_->setPen(QPen(Qt::black, 0));
        painter_->setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's size, so the size is
        // reduced by one to end on the last column and row.
        painter_->drawRect(QRect(l, t, int(w_) - 1, int(h_) - 1));
        painter_->setPen(pen);
        painter_->setBrush(brush);
    }
}

void CGDraw::DrawXorMark(int kind, int x1, int y1, int x2, int y2) {
    if (empty_ || kind < 0 || kind > 2)
        return;
    // Inverting the target needs raster operations (image and widget backing stores have them);
    // elsewhere the mark is drawn plainly with the pen.
    const QPaintEngine *engine = painter_->paintEngine();
    // With inversion, drawing the same mark a second time removes it. The mark's coordinates are
    // device pixels.
    const bool invert = engine && engine->hasFeature(QPaintEngine::RasterOpModes);
    const QPainter::CompositionMode before = painter_->compositionMode();
    if (invert)
        painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
    const int W = int(w_), H = int(h_);
    if (kind == 0) {
        painter_->drawLine(QPoint(x2, y2), QPoint(x1, y1));
    } else if (kind == 1) {
        painter_->drawLine(QPoint(x2, rect_.top), QPoint(x2, rect_.top + H));
        painter_->drawLine(QPoint(rect_.left, y2), QPoint(rect_.left + W, y2));
    } else {
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
        const QPoint ring[5] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
        painter_->drawPolyline(ring, 5);
    }
    painter_->setCompositionMode(invert ? QPainter::CompositionMode_SourceOver : before);
}

// ---- fills and clip polygons

int CGDraw::BeginFill(void *) {
    // Nested fills share one collector. The result is the new depth, or 0 when no collector could
    // be made.
    if (fillDepth_ == 0) {
        fill_.reset(new (std::nothrow) CFillLoops(this));
        if (!fill_)
            return 0;
    }
    return ++fillDepth_;
}

void CGDraw::EndFill(IFillInfo *info) {
    if (fillDepth_ == 0)
        return; // no collection open
    if (--fillDepth_ > 0)
        return;
    // The collector is taken out of fill_ before it is used: Outline draws through DrawLine3D,
    // which would add the edges to an open fill instead of painting them.
    std::unique_ptr<CFillLoops> loops = std::move(fill_);
    // Must come before Emit, which reads closed loops and passes over chains that are still open.
    loops->JoinChains();
    loops->Nothing();
    loops->Emit(info);
    loops->Outline();
}

void CGDraw::ResetPolygons() {
    rings_ = 0;
    ringsFull_ = false;
    polyPoints_.clear();
    // Counts are kept from index 1, the number of the first ring, and index 0 stays unused.
    ringCounts_.assign(2, 0);
}

void CGDraw::AddPolygonPoint(GPOINT3 *p) {
    if (!p) {
        if (rings_ >= MaxRings) {
            // Without this flag the points of the refused ring would be appended to the last
            // accepted one.
            ringsFull_ = true; // the rest is dropped until the next reset
            return;
        }
        ++rings_;
        ringCounts_.resize(size_t(rings_) + 1);
        ringCounts_[size_t(rings_)] = 0;
        return;
    }
    if (rings_ == 0 || ringsFull_ || int(polyPoints_.size()) >= MaxPolygonPoints)
        return;
    GPOINT3 q = *p;
    // Points are stored as device pixels, so a later change of the stack or the view does not move
    // them.
    stack_->TransformPoint3(&q);
    POINT d;
    WorldToDevice(&q, &d);
    polyPoints_.push_back(QPoint(d.x, d.y));
    ++ringCounts_[size_t(rings_)];
}

namespace {

QPainterPath RingsPath(const std::vector<QPoint> &points, const std::vector<int> &counts, int rings) {
    QPainterPath path;
    // Odd-even filling makes an inner ring a hole: with a square from 0 to 100 and another from 25
    // to 75, the point (50, 50) lies inside two rings and stays empty.
    path.setFillRule(Qt::OddEvenFill);
    size_t at = 0;
    for (int r = 1; r <= rings && size_t(r) < counts.size(); ++r) {
        const int n = counts[size_t(r)];
        if (n >= 2) {
            QPolygonF ring;
            ring.reserve(n);
            for (int i = 0; i < n; ++i)
                ring << QPointF(points[at + size_t(i)]);
            path.addPolygon(ring);
            path.closeSubpath();
        }
        // Advances past rings too short to draw as well, so that the next ring starts at its own
        // points.
        at += size_t(n);
    }
    return path;
}

} // namespace

void CGDraw::FillPolygons(uint32_t colour, int hatch) {
    COLORREF c;
    if (colour == CurrentFillColour) {
        c = fillColor_;
    } else {
        // Numbers above 255 are not palette indices here and take the by-level colour.
        if (colour > 255)
            colour = ByLevelSymbology.color;
        c = Resolve(colour);
    }
    if (empty_ || rings_ == 0)
        return;
    static constexpr Qt::BrushStyle Hatches[5] = {Qt::SolidPattern, Qt::BDiagPattern, Qt::DiagCrossPattern,
                                                  Qt::CrossPattern, Qt::FDiagPattern};
    const Qt::BrushStyle style = hatch >= 0 && hatch <= 4 ? Hatches[hatch] : Qt::SolidPattern;
    const QBrush previous = painter_->brush();
    painter_->setBackgroundMode(Qt::TransparentMode);
    painter_->setBrush(QBrush(ToQColor(c), style));
    // The painter strokes the rings with the current pen as well as filling them.
    painter_->drawPath(RingsPath(polyPoints_, ringCounts_, rings_));
    painter_->setBrush(previous);
}

void CGDraw::ClipToPolygons() {
    // An earlier polygon clip is removed first, so clips replace one another instead of adding up.
    ClearClip();
    if (empty_ || rings_ == 0)
        return;
    const QPainterPath path = RingsPath(polyPoints_, ringCounts_, rings_);
    if (hadClip_) {
        // Intersecting with the caller's clip keeps drawing inside the region that was set before
        // the device was made.
        painter_->setClipPath(callerClip_, Qt::ReplaceClip);
        painter_->setClipPath(path, Qt::IntersectClip);
    } else {
        painter_->setClipPath(path, Qt::ReplaceClip);
    }
    clip_ = true;
}

void CGDraw::ClearClip() {
    if (!clip_)
        return;
    if (hadClip_)
        painter_->setClipPath(callerClip_, Qt::ReplaceClip);
    else
        painter_->setClipping(false);
    clip_ = false;
}

// ---- fill loop collector

namespace {
constexpr unsigned InitialVertices = 8092;
constexpr unsigned VertexBlock = 1024;
// This is 4,194,304 vertices; a loop or chain that would pass it is left out whole, because Add
// stores nothing when Reserve fails.
constexpr unsigned MaxVertices = 1u << 22;
constexpr uint32_t ChainMarks = CFillLoops::ChainStart | CFillLoops::ChainEnd;
} // namespace

CFillLoops::CFillLoops(CGDraw *device) : capacity_(InitialVertices), device_(device) {}

int CFillLoops::Reset() {
    count_ = 0;
    openChains_ = false;
    return 0;
}

bool CFillLoops::Reserve(unsigned n) {
    // Added as size_t, so a large n cannot wrap the sum where size_t is 64 bits.
    const size_t need = size_t(count_) + n;
    if (capacity_ < need) {
        // Grows by whole blocks: with capacity 8092 and a need of 8100, the missing 8 round up to
        // one block of 1024, giving 9116.
        const size_t grown = capacity_ + (need - capacity_ + VertexBlock - 1) / VertexBlock * VertexBlock;
        if (grown > MaxVertices)
            return false;
        capacity_ = unsigned(grown);
    }
    // The storage itself grows as vertices arrive.
    try {
        if (v_.size() < need)
            v_.resize(need);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

template <typename P> void CFillLoops::Add(unsigned n, const P *points, bool chain, bool is3d) {
    if (n == 0 || !points || !Reserve(n))
        return;
    const uint32_t base = count_;
    for (unsigned i = 0; i < n; ++i) {
        VERTEX &v = v_[base + i];
        v.x = points[i].x;
        v.y = points[i].y;
        if constexpr (sizeof(P) == sizeof(GPOINT3))
            v.z = points[i].z;
        else
            v.z = 0.0;
        v.next = base + i + 1;
        v.prev = base + i - 1;
        v.flags = Vertex | (is3d ? From3D : 0u);
    }
    // Chains are linked into a ring just as loops are, and their marks alone show them to be open;
    // JoinChains uses this to get from one end to the other in a single step. Three points added
    // at index 10 get next 11, 12, 10 and prev 12, 10, 11.
    const uint32_t last = base + n - 1;
    v_[last].next = base;
    v_[base].prev = last;
    if (chain) {
        v_[base].flags |= ChainStart;
        v_[last].flags |= ChainEnd;
        openChains_ = true;
    } else {
        v_[base].flags |= LoopStart;
    }
    count_ += n;
}

void CFillLoops::AddLoop2D(unsigned n, const GPOINT2 *p) {
    Add(n, p, false, false);
}
void CFillLoops::AddLoop3D(unsigned n, const GPOINT3 *p) {
    Add(n, p, false, true);
}
void CFillLoops::AddChain2D(unsigned n, const GPOINT2 *p) {
    Add(n, p, true, false);
}
void CFillLoops::AddChain3D(unsigned n, const GPOINT3 *p) {
    Add(n, p, true, true);
}

void CFillLoops::Reverse(uint32_t start) {
    uint32_t v = start;
    for (unsigned guard = 0; guard <= count_; ++guard) {
        VERTEX &x = v_[v];
        // Saved before the swap, after which x.next points back the way the walk came.
        const uint32_t next = x.next;
        std::swap(x.next, x.prev);
        if (x.flags & ChainMarks)
            x.flags ^= ChainMarks;
        v = next;
        if (v == start)
            break;
    }
}

void CFillLoops::JoinChains() {
    // Each pass pairs the first open end with its nearest other open end. Take chains (0,0)-(10,0)
    // and (10,5)-(0,5): vertex 0 is nearest to vertex 3 and the chains are joined there, then
    // vertex 1 finds vertex 2, the far end of the same chain, and the loop closes as 0, 1, 2, 3.
    while (openChains_ && count_ > 0) {
        uint32_t a = 0;
        while (a < count_ && !(v_[a].flags & ChainMarks))
            ++a;
        if (a == count_)
            break;
        uint32_t e = count_;
        double best = 0;
        for (uint32_t i = a + 1; i < count_; ++i) {
            if (!(v_[i].flags & ChainMarks))
                continue;
            const double dx = v_[i].x - v_[a].x, dy = v_[i].y - v_[a].y, dz = v_[i].z - v_[a].z;
            // The squared distance gives the same order as the distance and needs no square root.
            const double d = dx * dx + dy * dy + dz * dz;
            if (e == count_ || d < best) {
                e = i;
                best = d;
            }
        }
        // A lone open end has no partner, as with a chain of a single point; it stays unmarked as
        // a loop and is not filled.
        if (e == count_)
            break;
        VERTEX &va = v_[a], &ve = v_[e];
        // Marks stand at chain ends alone, so a marked neighbour is the other end of the same
        // chain, and closing it makes a loop.
        if (va.prev == e) {
            ve.next = a;
            va.flags &= ~ChainMarks;
            ve.flags &= ~ChainMarks;
            va.flags |= LoopStart;
            continue;
        }
        if (ve.prev == a) {
            va.next = e;
            va.flags &= ~ChainMarks;
            ve.flags &= ~ChainMarks;
            va.flags |= LoopStart;
            continue;
        }
        bool joined = false;
        // Two starts or two ends cannot be linked directly, so the second chain is reversed and
        // the join is tried once more.
        for (int attempt = 0; attempt < 2 && !joined; ++attempt) {
            if ((va.flags & ChainStart) && (ve.flags & ChainEnd)) {
                const uint32_t aEnd = va.prev, eStart = ve.next;
                va.prev = e;
                ve.next = a;
                v_[aEnd].next = eStart;
                v_[eStart].prev = aEnd;
                // All four marks are cleared before the two new ones are set, because with a
                // one-point chain the near and the far end are the same vertex.
                for (uint32_t i : {a, e, eStart, aEnd})
                    v_[i].flags &= ~ChainMarks;
                v_[eStart].flags |= ChainStart;
                v_[aEnd].flags |= ChainEnd;
                joined = true;
            } else if ((va.flags & ChainEnd) && (ve.flags & ChainStart)) {
                const uint32_t aStart = va.next, eEnd = ve.prev;
                va.next = e;
                ve.prev = a;
                v_[aStart].prev = eEnd;
                v_[eEnd].next = aStart;
                for (uint32_t i : {a, e, eEnd, aStart})
                    v_[i].flags &= ~ChainMarks;
                v_[eEnd].flags |= ChainEnd;
                v_[aStart].flags |= ChainStart;
                joined = true;
            } else {
                Reverse(e);
            }
        }
        if (!joined)
            break;
    }
    openChains_ = false;
}

void CFillLoops::Emit(IFillInfo *info) {
    info_ = info;
    if (count_ == 0)
        return;
    device_->ResetPolygons();
    // A loop carries one LoopStart mark, so it is emitted once, as a ring of its own, by following
    // next until the walk is back at the mark.
    for (uint32_t i = 0; i < count_; ++i) {
        if (!(v_[i].flags & LoopStart))
            continue;
        device_->AddPolygonPoint(nullptr);
        uint32_t j = i;
        for (unsigned guard = 0; guard <= count_; ++guard) {
            if (v_[j].flags & Vertex) {
                GPOINT3 p{v_[j].x, v_[j].y, v_[j].z};
                device_->AddPolygonPoint(&p);
            }
            j = v_[j].next;
            if (j == i)
                break;
        }
    }
    if (info) {
        // The hatch is read for kind 2 alone; any other kind fills solid.
        const int hatch = info->GetKind() == 2 ? info->GetHatch() : 0;
        device_->FillPolygons(info->GetColor(), hatch);
    } else {
        device_->FillPolygons(CurrentFillColour, 0);
    }
}

void CFillLoops::Outline() {
    for (uint32_t i = 0; i < count_; ++i) {
        if (!(v_[i].flags & LoopStart))
            continue;
        uint32_t q = i;
        for (unsigned guard = 0; guard <= count_; ++guard) {
            const uint32_t p = v_[q].next;
            if ((v_[q].flags & Vertex) && (v_[p].flags & Vertex)) {
                GLINE3 l{{v_[q].x, v_[q].y, v_[q].z}, {v_[p].x, v_[p].y, v_[p].z}};
                // Each edge is drawn as a line of its own, so a line pattern starts afresh at
                // every vertex. The edges JoinChains put between chain ends are drawn too.
                device_->DrawLine3D(&l);
            }
            q = p;
            if (q == i)
                break;
        }
    }
}

} // namespace dgn
