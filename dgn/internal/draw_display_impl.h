// Implementation of the display device, visible to the library's tests.
#pragma once

#include "dgn/draw_display.h"
#include "dgn/geom_nlist.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QVector>

#include <memory>
#include <vector>

namespace dgn {

// It holds no data of its own: the box and the point or segment come with each call. The methods
// are virtual so that a derived class can replace single tests, but CGDraw keeps its clipper_ by
// value and so runs the versions of this class.
class CSegmentClipper {
public:
    virtual ~CSegmentClipper() = default;
    virtual int Outcode(const GEXTENTS *box, const GPOINT3 *p);
    // The segment is not const here, so clipped ends can be written back into the caller's line;
    // SegmentVisible takes it const and leaves it alone.
    virtual bool ClipSegment(const GEXTENTS *box, GLINE3 *segment);
    virtual bool SegmentVisible(const GEXTENTS *box, const GLINE3 *segment);
    virtual bool PointInside(const GEXTENTS *box, const GPOINT3 *p);
};

class CGDraw;

// Collects the boundary pieces of a fill and joins them into closed loops.
class CFillLoops {
public:
    // Each flag is a bit of its own, so one vertex can carry several: Vertex, From3D and LoopStart
    // together are 0x20 + 0x40 + 0x80 = 0xE0.
    enum : uint32_t { Vertex = 0x20, From3D = 0x40, LoopStart = 0x80, ChainStart = 0x400, ChainEnd = 0x800 };
    struct VERTEX {
        double x, y, z;
        // The links are 32-bit numbers and not pointers, so they stay valid when v_ grows and its
        // vertices move in memory.
        uint32_t next, prev;
        uint32_t flags;
    };

    explicit CFillLoops(CGDraw *device);
    int Reset();
    void AddLoop2D(unsigned n, const GPOINT2 *points);
    void AddLoop3D(unsigned n, const GPOINT3 *points);
    void AddChain2D(unsigned n, const GPOINT2 *points);
    void AddChain3D(unsigned n, const GPOINT3 *points);
    void JoinChains();
    void Nothing() {}
    void Emit(IFillInfo *info);
    void Outline();
    bool Reserve(unsigned n);

    const std::vector<VERTEX> &Vertices() const { return v_; }
    unsigned Count() const { return count_; }
    unsigned Capacity() const { return capacity_; }

private:
    template <typename P> void Add(unsigned n, const P *points, bool chain, bool is3d);
    // Two pieces that run from A to B and from C to B make a single path only once the second runs
    // from B to C.
    void Reverse(uint32_t start);

    std::vector<VERTEX> v_;
    // Has no initial value here, so the constructor must set it. Like count_ it is kept apart from
    // the vector's own size, and a change to v_ has to keep the three in step.
    unsigned capacity_;
    unsigned count_ = 0;
    bool openChains_ = false;
    CGDraw *device_;
    IFillInfo *info_ = nullptr;
};

class CGDraw final : public IGDraw {
public:
    CGDraw(QPainter *painter, const RECT *client, bool flag, ITMStack *stack);
    ~CGDraw() override;

    // IGDevice
    int GetDeviceType() override { return 1; }
    void SetColor(uint32_t index) override;
    void SetWeight(uint32_t weight) override;
    void SetStyle(uint32_t style) override;
    void SetFillColor(uint32_t index) override;
    void SetTextColor(uint32_t index) override;
    ITMStack *GetTMStack() override { return stack_.get(); }
    void AttachFile(IDgnFile *file) override;
    // All four conversions change the point in place. r_ and rt_ have to be inverses of each
    // other, as do v2w_ and w2v_, or a point taken there and back does not return to where it was.
    void RotateViewToWorld(GPOINT3 *p) override { TFormP3(&r_, p); }
    void RotateWorldToView(GPOINT3 *p) override { TFormP3(&rt_, p); }
    void ViewToWorld(GPOINT3 *p) override { TFormP3(&v2w_, p); }
    void WorldToView(GPOINT3 *p) override { TFormP3(&w2v_, p); }
    int BeginFill(void *ignored) override;
    // The fill's description arrives only with this call, so the boundary pieces gathered since
    // BeginFill have to be kept until then.
    void EndFill(IFillInfo *info) override;
    void ResetPolygons() override;
    void AddPolygonPoint(GPOINT3 *p) override;
    void FillPolygons(uint32_t colour, int hatch) override;
    void ClipToPolygons() override;
    void ClearClip() override;
    void DrawPoint2D(GPOINT2 *p) override;
    void DrawLine2D(GLINE2 *l) override;
    void DrawLineString2D(unsigned count, GPOINT2 *points) override;
    void DrawShape2D(unsigned count, GPOINT2 *points) override;
    void DrawEllipse2D(GELIP2 *e) override;
    void DrawArc2D(GELA2 *a) override;
    void DrawText2D(GTEXT2 *t, const char *text, int ignored) override;
    void DrawBitmap3D(IBitmap *b, GPOINT3 *p, double width, double height) override;
    void DrawBitmap2D(IBitmap *b, GPOINT2 *p, double width, double height) override;
    void DrawPoint3D(GPOINT3 *p) override;
    void DrawLine3D(GLINE3 *l) override;
    void DrawLineString3D(unsigned count, GPOINT3 *points) override;
    void DrawShape3D(unsigned count, GPOINT3 *points) override;
    void DrawEllipse3D(GELIP3 *e) override;
    void DrawArc3D(GELA3 *a) override;
    void DrawText3D(GTEXT3 *t, const char *text, int ignored) override;
    int DrawObject(IGObject *object, int arg) override;

    // IGDraw
    void SetBackground(uint32_t index) override;
    void Finish(int ignored, int kind) override;
    void Flush() override {}
    void SetView(const GVIEW *view) override;
    // Copies the whole view, so later changes to the caller's copy do not reach the device; out
    // must not be null.
    void GetView(GVIEW *out) override { *out = view_; }
    void FitExtents(const GEXTENTS *e) override;
    void SetViewBox(const GEXTENTS *e) override;
    uint32_t GetMode() override { return mode_; }
    void SetMode(uint32_t mode) override { mode_ = mode; }
    void DrawXorMark(int kind, int x1, int y1, int x2, int y2) override;
    void DeviceToWorld(int x, int y, GPOINT3 *out) override;
    void SetPickPoint(const GPOINT3 *p) override;
    void SetPickBox(const GLINE3 *corners) override;
    bool PickPoint(const GPOINT3 *p) override;
    bool PickSegment(const GLINE3 *l) override;
    COLORREF LookupColor(uint32_t index) override;
    void WorldToDevice2D(const GPOINT2 *p, POINT *out) override;
    void DrawFlatLine(GLINE2 *l) override;
    void WorldToDevice(const GPOINT3 *p, POINT *out) override;
    // Only the widths count: with ww_ = 200 and w_ = 800 a pixel is 0.25. w_ must not be zero.
    double GetPixelSize() override { return ww_ / w_; }
    void DrawFlatLineString(unsigned count, GPOINT2 *points) override;
    void DrawFlatArc(GELA2 *a) override;
    void SetFlatView(bool on) override { flat_ = on; }
    // The device's own painter, not a copy: state a caller changes on it also holds for what the
    // device draws next.
    QPainter *GetDC() override { return painter_; }
    bool DrawStyledLine2D(GLINE2 *l) override;
    bool DrawStyledLine3D(GLINE3 *l) override;
    bool DrawStyledLineString2D(unsigned count, GPOINT2 *points) override;
    bool DrawStyledLineString3D(unsigned count, GPOINT3 *points) override;

    // Seen by tests.
    int PensMade() const { return pensMade_; }
    int BrushesMade() const { return brushesMade_; }
    int PenWidth() const { return penWidth_; }
    COLORREF PenColor() const { return penColor_; }
    COLORREF FillColor() const { return fillColor_; }
    COLORREF TextColor() const { return textColor_; }
    uint32_t Style() const { return style_; }
    const GEXTENTS &PickBox() const { return pick_; }
    int Resolution() const { return dpi_; }
    int RingCount() const { return rings_; }
    int PolygonPointCount() const { return int(polyPoints_.size()); }
    bool HasClip() const { return clip_; }
    // Null as long as no collector has been made, since fill_ starts empty.
    CFillLoops *FillCollector() const { return fill_.get(); }

    // Solid strokes and single pixels between the two are collected and painted in one call each,
    // as a text's glyph strokes are; the pixels come out as stroke by stroke.
    void BeginBatch();
    void EndBatch();
    // Off: every stroke is painted at once even inside a batch (to compare the two).
    void SetBatching(bool on) { batchingAllowed_ = on; }

    // Device coordinates as doubles, before truncation.
    QPointF DeviceF(const GPOINT3 &p) const;
    QPointF DeviceF2(const GPOINT2 &p) const;

private:
    // The collector reaches the device's private members through device_, so changing those can
    // affect the fill code too.
    friend class CFillLoops;
    COLORREF Resolve(uint32_t index);
    INList2 *Stroke2();
    INList3 *Stroke3();
    void MakePen();
    void SetPixelAt(const QPointF &p);
    void SolidLine(const QPointF &a, const QPointF &b);
    void SolidPolyline(const QPointF *points, int n);
    void ClippedSegment(const QPointF &a, const QPointF &b);
    void Segment(const QPoint &p, const QPoint &q);
    // The result has 64 bits because the distance between two int coordinates can already leave
    // the int range: from -2000000000 to 2000000000 it is 4000000000. The operands have to be
    // widened before they are subtracted.
    std::int64_t StrokeWork(const QPoint &p, const QPoint &q) const;
    void FlushBatch();
    bool PutPixels();
    template <typename P> bool StyledLine(const P &a, const P &b);
    template <typename P> bool StyledString(unsigned count, const P *points);
    template <typename P> void LineString(unsigned count, P *points);
    CDgnFont *Font(int number);

    QPainter *painter_;
    RECT rect_;
    bool flag_;
    bool empty_ = false;
    // These start at 1, as do ww_ and wh_, so that GetPixelSize divides by a valid width even
    // before a view is set.
    double w_ = 1, h_ = 1;
    int dpi_ = 96;
    GVIEW view_{};
    double ww_ = 1, wh_ = 1, leftEdge_ = 0, bottomEdge_ = 0;
    // Without initial values here, so they must be filled before any of the point conversions is
    // used.
    TMAT r_, rt_, w2v_, v2w_;
    bool flat_ = false;
    // Freed with the device; the pointer from GetTMStack is borrowed and must not be deleted or
    // kept longer.
    std::unique_ptr<ITMStack> stack_;
    IDgnFile *file_ = nullptr;
    GEXTENTS pick_{0, 0, 0, 0, 0, 0, false};
    CSegmentClipper clipper_;

    COLORREF penColor_ = 0;
    uint32_t weight_ = 0;
    uint32_t style_ = 0;
    COLORREF fillColor_ = 0;
    COLORREF textColor_ = 0;
    COLORREF background_ = 0;
    uint32_t mode_ = 0;
    QPen pen_;
    int penWidth_ = 0;
    int pensMade_ = 0;
    int brushesMade_ = 0;

    // A depth and not a flag, so fills can nest; each BeginFill needs its own EndFill.
    int fillDepth_ = 0;
    std::unique_ptr<CFillLoops> fill_;

    // The points of all rings lie one after another: with rings of 4 and 3 points there are 7, and
    // the second ring begins at index 4.
    std::vector<QPoint> polyPoints_;
    std::vector<int> ringCounts_;
    int rings_ = 0;
    bool ringsFull_ = false;
    bool clip_ = false;
    // Needed beside callerClip_ because an empty path alone cannot tell a painter without clipping
    // from one whose clip lets nothing through.
    bool hadClip_ = false;
    QPainterPath callerClip_;

    // Working buffers shared by the drawing code; their contents must not be relied on across a
    // call that may fill them again.
    QVector<QPointF> scratch_;
    QVector<QPoint> scratchInt_;
    std::unique_ptr<INList2> stroke2_;
    std::unique_ptr<INList3> stroke3_;

    int batchDepth_ = 0;
    bool batchingAllowed_ = true;
    // Lines and rectangles hold coordinates only, no colour or width. What is collected therefore
    // has to be flushed before the pen changes, or earlier strokes would come out in the later
    // pen, and before anything is painted directly, or the painting order would change.
    QVector<QLine> batchLines_;
    QVector<QRect> batchPixels_;
};

} // namespace dgn
