/*
 * Measures the box of whatever is drawn to it, instead of painting. Elements draw into the device
 * as into any other; drawing calls are reduced to points, which pass through the matrix stack and
 * widen one running box. Curves are first stroked into a reused point list, and text is replaced
 * by the corners of its box, for which a file has to be attached. Colour, fill and clip calls do
 * nothing. Reset starts a new measure, and GetExtents gives the result, which counts only while
 * its valid flag is set.
 */
#include "dgn/draw_extents.h"

#include "dgn/geom_nlist.h"

#include <memory>
#include <new>

namespace dgn {

namespace {

class CGExtents final : public IGExtents {
public:
    // Takes ownership of the stack, which must not be null, since the point methods use it
    // unchecked.
    explicit CGExtents(ITMStack *stack) : stack_(stack) {}

    int GetDeviceType() override { return 2; }
    void SetColor(uint32_t) override {}
    void SetWeight(uint32_t) override {}
    void SetStyle(uint32_t) override {}
    void SetFillColor(uint32_t) override {}
    void SetTextColor(uint32_t) override {}
    ITMStack *GetTMStack() override { return stack_.get(); }
    void AttachFile(IDgnFile *file) override { file_ = file; }
    void RotateViewToWorld(GPOINT3 *) override {}
    void RotateWorldToView(GPOINT3 *) override {}
    void ViewToWorld(GPOINT3 *) override {}
    void WorldToView(GPOINT3 *) override {}
    int BeginFill(void *) override { return 0; }
    void EndFill(IFillInfo *) override {}
    void ResetPolygons() override {}
    void AddPolygonPoint(GPOINT3 *) override {}
    void FillPolygons(uint32_t, int) override {}
    void ClipToPolygons() override {}
    void ClearClip() override {}

    void DrawPoint2D(GPOINT2 *p) override { Add2(*p); }
    void DrawLine2D(GLINE2 *l) override {
        Add2(l->p1);
        Add2(l->p2);
    }
    void DrawLineString2D(unsigned count, GPOINT2 *points) override {
        for (unsigned i = 0; i < count; ++i)
            Add2(points[i]);
    }
    void DrawShape2D(unsigned count, GPOINT2 *points) override { DrawLineString2D(count, points); }
    // The measured box is that of the stroked points. The ellipse is skipped if no list can be
    // made or the stroking fails.
    void DrawEllipse2D(GELIP2 *e) override {
        if (INList2 *l = List2(); l && StrokeInto(e, 0, l))
            DrawLineString2D(l->GetCount(), l->GetPoint(0));
    }
    void DrawArc2D(GELA2 *a) override {
        if (INList2 *l = List2(); l && StrokeInto(a, l))
            DrawLineString2D(l->GetCount(), l->GetPoint(0));
    }
    // Four corners are added because the current matrix may turn the box, and two opposite corners
    // would then not span it. The font is released after use, so a return added in between has to
    // release it too.
    void DrawText2D(GTEXT2 *t, const char *text, int) override {
        CDgnFont *font = Font(t->font);
        if (!font)
            return;
        GPOINT2 corners[4];
        font->GetBox2D(t, text, corners);
        for (const GPOINT2 &c : corners)
            Add2(c);
        font->Release();
    }
    // The point is the upper left corner: at (10, 20) with w 4 and h 3 the box runs from (10, 17)
    // to (14, 20).
    void DrawBitmap3D(IBitmap *, GPOINT3 *p, double w, double h) override {
        Add3({p->x, p->y - h, p->z});
        Add3({p->x + w, p->y, p->z});
    }
    void DrawBitmap2D(IBitmap *, GPOINT2 *p, double w, double h) override {
        Add2({p->x, p->y - h});
        Add2({p->x + w, p->y});
    }
    void DrawPoint3D(GPOINT3 *p) override { Add3(*p); }
    void DrawLine3D(GLINE3 *l) override {
        Add3(l->p1);
        Add3(l->p2);
    }
    void DrawLineString3D(unsigned count, GPOINT3 *points) override {
        for (unsigned i = 0; i < count; ++i)
            Add3(points[i]);
    }
    void DrawShape3D(unsigned count, GPOINT3 *points) override { DrawLineString3D(count, points); }
    void DrawEllipse3D(GELIP3 *e) override {
        if (INList3 *l = List3(); l && StrokeInto(e, 0, l))
            DrawLineString3D(l->GetCount(), l->GetPoint(0));
    }
    void DrawArc3D(GELA3 *a) override {
        if (INList3 *l = List3(); l && StrokeInto(a, l))
            DrawLineString3D(l->GetCount(), l->GetPoint(0));
    }
    void DrawText3D(GTEXT3 *t, const char *text, int) override {
        CDgnFont *font = Font(t->font);
        if (!font)
            return;
        GPOINT3 corners[4];
        font->GetBox3D(t, text, corners);
        for (const GPOINT3 &c : corners)
            Add3(c);
        font->Release();
    }
    // The object calls back into this device with its own geometry; a null object adds nothing and
    // gives 0.
    int DrawObject(IGObject *object, int arg) override { return object ? object->Draw(this, arg) : 0; }

    // Clears only the flag. The old coordinates stay readable until the next point overwrites all
    // six.
    void Reset() override { ext_.valid = false; }
    // Points at the live box: later drawing changes it and it goes with the device, so a caller
    // that wants to keep it must copy it, as CSymDef::ComputeBox does.
    GEXTENTS *GetExtents() override { return &ext_; }

private:
    CDgnFont *Font(int number) {
        // Text of a device without a file measures nothing.
        const auto &access = GetDeviceFileAccess();
        return file_ && access.font ? access.font(file_, number) : nullptr;
    }
    // One list for every ellipse and arc measured: a measure of many makes none of its own.
    INList2 *List2() {
        if (!list2_)
            list2_.reset(INList2::Make());
        return list2_.get();
    }
    INList3 *List3() {
        if (!list3_)
            list3_.reset(INList3::Make());
        return list3_.get();
    }
    // Needs low <= high, which holds because the first point sets both. With a range of 3 to 7, a
    // 9 gives 3 to 9 and a 5 changes nothing.
    static void Widen(double v, double &low, double &high) {
        if (v < low)
            low = v;
        else if (v > high)
            high = v;
    }
    // Takes a copy, because the stack transforms the point in place and the caller's geometry must
    // stay as it is. A first 2D point sets the z range to 0; later ones leave z alone, so a mixed
    // measure keeps the z range found so far.
    void Add2(GPOINT2 p) {
        stack_->TransformPoint2(&p);
        if (!ext_.valid) {
            ext_ = {p.x, p.y, 0.0, p.x, p.y, 0.0, true};
            return;
        }
        Widen(p.x, ext_.lowX, ext_.highX);
        Widen(p.y, ext_.lowY, ext_.highY);
    }
    void Add3(GPOINT3 p) {
        stack_->TransformPoint3(&p);
        if (!ext_.valid) {
            ext_ = {p.x, p.y, p.z, p.x, p.y, p.z, true};
            return;
        }
        Widen(p.x, ext_.lowX, ext_.highX);
        Widen(p.y, ext_.lowY, ext_.highY);
        Widen(p.z, ext_.lowZ, ext_.highZ);
    }

    std::unique_ptr<ITMStack> stack_;
    // Borrowed, and needed only to find fonts.
    IDgnFile *file_ = nullptr;
    // Defined coordinates before the first point, so a fit of an empty drawing stays finite.
    GEXTENTS ext_{0, 0, 0, 0, 0, 0, false};
    std::unique_ptr<INList2> list2_;
    std::unique_ptr<INList3> list3_;
};

} // namespace

// The stack stays with the local pointer until the device exists, so a failed allocation frees it
// here and returns null.
IGExtents *IGExtents::Make() {
    std::unique_ptr<ITMStack> stack(ITMStack::Make());
    if (!stack)
        return nullptr;
    auto *e = new (std::nothrow) CGExtents(stack.get());
    if (e)
        stack.release();
    return e;
}

} // namespace dgn
