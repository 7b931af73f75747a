// A drawing device for the design-file tests that records, in full, what an element asks it to draw.
#pragma once

#include "dgn/dgn.h"
#include "dgn/elem_text.h"
#include "dgn/misc_bitmap.h"

#include <QtGui/QImage>

#include <cstdio>
#include <memory>
#include <string>

namespace dgntest {

using namespace dgn;

// Turns the drawing of one element into text that tests can compare. DrawingOf draws a record on a
// fresh DrawingRecorder, whose callbacks append lines to one string in call order, so a changed
// order of calls changes the result as well. Numbers go through this helper, which keeps ten
// significant digits: rounding noise such as 0.1 + 0.2 prints as 0.3, while larger differences
// show.
inline std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// Everything an element asks a device to draw, in full: points, texts with their bytes, bitmaps
// with their pixels.
class DrawingRecorder final : public IGDevice {
public:
    DrawingRecorder() : m_stack(ITMStack::Make()) {}
    int GetDeviceType() override { return 1; }
    void SetColor(uint32_t c) override { out += "color " + std::to_string(c) + "\n"; }
    void SetWeight(uint32_t w) override { out += "weight " + std::to_string(w) + "\n"; }
    void SetStyle(uint32_t s) override { out += "style " + std::to_string(s) + "\n"; }
    void SetFillColor(uint32_t c) override { out += "fill color " + std::to_string(c) + "\n"; }
    void SetTextColor(uint32_t c) override { out += "text color " + std::to_string(c) + "\n"; }
    // Elements may push transforms here, but pushes leave no line in the log and points are logged
    // as handed in, before any transform of this stack.
    ITMStack *GetTMStack() override { return m_stack.get(); }
    void AttachFile(IDgnFile *) override {}
    // The four view conversions leave the point as it is, so view and world coordinates coincide
    // for an element that converts between them.
    void RotateViewToWorld(GPOINT3 *) override {}
    void RotateWorldToView(GPOINT3 *) override {}
    void ViewToWorld(GPOINT3 *) override {}
    void WorldToView(GPOINT3 *) override {}
    // Logs where the fill opens but nothing of the fill data passed in; EndFill does the same for
    // the close.
    int BeginFill(void *) override {
        out += "begin fill\n";
        return 0;
    }
    void EndFill(IFillInfo *) override { out += "end fill\n"; }
    void ResetPolygons() override { out += "reset polygons\n"; }
    // A null point is a separator between rings, not an error, and gets a line of its own so that
    // the grouping of vertices shows in the log.
    void AddPolygonPoint(GPOINT3 *p) override { out += p ? "vertex " + P(*p) + "\n" : "ring\n"; }
    void FillPolygons(uint32_t c, int hatch) override {
        out += "fill " + std::to_string(c) + " " + std::to_string(hatch) + "\n";
    }
    void ClipToPolygons() override { out += "clip\n"; }
    void ClearClip() override { out += "clear clip\n"; }
    void DrawPoint2D(GPOINT2 *p) override { Points("point", 1, p); }
    // Passes the line as an array of two points, which needs the second end point to lie directly
    // after p1 in GLINE2. DrawLine3D relies on the same layout.
    void DrawLine2D(GLINE2 *l) override { Points("line", 2, &l->p1); }
    void DrawLineString2D(unsigned n, GPOINT2 *p) override { Points("line string", n, p); }
    void DrawShape2D(unsigned n, GPOINT2 *p) override { Points("shape", n, p); }
    void DrawEllipse2D(GELIP2 *e) override {
        out += "ellipse " + Num(e->a) + " " + Num(e->b) + " " + Num(e->rot) + " " + P(e->center) + "\n";
    }
    void DrawArc2D(GELA2 *a) override {
        out += "arc " + Num(a->start) + " " + Num(a->sweep) + " " + Num(a->a) + " " + Num(a->b) + " " +
               Num(a->rot) + " " + P(a->center) + "\n";
    }
    // Takes byteCount bytes instead of stopping at a terminator, so zero bytes inside the text are
    // logged too; the caller's buffer must hold that many. A null text is logged as empty quotes.
    // The last argument is left out of the log.
    void DrawText2D(GTEXT2 *t, const char *text, int) override {
        out += "text \"" + std::string(text ? text : "", text ? t->byteCount : 0) + "\" font " +
               std::to_string(t->font) + " just " + std::to_string(t->justification) + " " +
               Num(t->lengthMultiplier) + " " + Num(t->heightMultiplier) + " " + Num(t->height) + " " +
               Num(t->rotation) + " " + P(t->origin) + "\n";
    }
    // Same form as the 2D text, except that the rotation is written as four components in brackets
    // instead of one angle.
    void DrawText3D(GTEXT3 *t, const char *text, int) override {
        out += "text \"" + std::string(text ? text : "", text ? t->byteCount : 0) + "\" font " +
               std::to_string(t->font) + " just " + std::to_string(t->justification) + " " +
               Num(t->lengthMultiplier) + " " + Num(t->heightMultiplier) + " " + Num(t->height) + " " +
               Q(t->rotation) + " " + P(t->origin) + "\n";
    }
    // The pixels go into the log along with the position and size, so two bitmaps of equal size
    // but different content compare as different.
    void DrawBitmap2D(IBitmap *b, GPOINT2 *p, double w, double h) override {
        out += "bitmap " + Bitmap(b) + " " + P(*p) + " " + Num(w) + " " + Num(h) + "\n";
    }
    void DrawBitmap3D(IBitmap *b, GPOINT3 *p, double w, double h) override {
        out += "bitmap " + Bitmap(b) + " " + P(*p) + " " + Num(w) + " " + Num(h) + "\n";
    }
    void DrawPoint3D(GPOINT3 *p) override { Points("point", 1, p); }
    void DrawLine3D(GLINE3 *l) override { Points("line", 2, &l->p1); }
    void DrawLineString3D(unsigned n, GPOINT3 *p) override { Points("line string", n, p); }
    void DrawShape3D(unsigned n, GPOINT3 *p) override { Points("shape", n, p); }
    void DrawEllipse3D(GELIP3 *e) override {
        out += "ellipse " + Num(e->a) + " " + Num(e->b) + " " + Q(e->rot) + " " + P(e->center) + "\n";
    }
    void DrawArc3D(GELA3 *a) override {
        out += "arc " + Num(a->start) + " " + Num(a->sweep) + " " + Num(a->a) + " " + Num(a->b) + " " +
               Q(a->rot) + " " + P(a->center) + "\n";
    }
    // The object draws itself back onto this device, so its parts land in the same log at this
    // place. A null object adds nothing and returns 0.
    int DrawObject(IGObject *o, int arg) override { return o ? o->Draw(this, arg) : 0; }

    // Grows with each call and is not cleared by the device; use a new recorder for each drawing
    // to be compared.
    std::string out;

private:
    static std::string P(const GPOINT2 &p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }
    static std::string P(const GPOINT3 &p) { return "(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")"; }
    static std::string Q(const QROT &q) {
        return "[" + Num(q.w) + "," + Num(q.x) + "," + Num(q.y) + "," + Num(q.z) + "]";
    }
    // Serves 2D and 3D points alike, the overload of P being picked by type: the same place reads
    // (1,2) in 2D and (1,2,0) in 3D. With n of 0 the kind stands alone on its line.
    template <typename Point> void Points(const char *kind, unsigned n, Point *p) {
        out += kind;
        for (unsigned i = 0; i < n; ++i)
            out += " " + P(p[i]);
        out += "\n";
    }
    // A missing bitmap and a bitmap without an image both give "(none)". Otherwise the size comes
    // first, so that a 2x1 and a 1x2 image with equal pixels differ.
    static std::string Bitmap(IBitmap *b) {
        const QImage *image = b ? b->GetDC() : nullptr;
        if (!image)
            return "(none)";
        std::string pixels;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                pixels += std::to_string(image->pixel(x, y) & 0xFFFFFF) + ",";
        return std::to_string(image->width()) + "x" + std::to_string(image->height()) + " " + pixels;
    }
    // Owned by the recorder, so the pointer from GetTMStack is good only as long as the recorder
    // lives.
    std::unique_ptr<ITMStack> m_stack;
};

// What the element draws, with a null walker as a measure draws it.
inline std::string DrawingOf(IRecord *r) {
    // A null record or one that is not an entity gives an empty string, the same result as an
    // entity that draws nothing.
    auto *e = dynamic_cast<IEntity *>(r);
    if (!e)
        return {};
    DrawingRecorder device;
    e->Draw(nullptr, &device);
    return device.out;
}

} // namespace dgntest
