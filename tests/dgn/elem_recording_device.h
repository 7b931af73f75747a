// A drawing device for the element and design-file tests that records what it is asked to draw: the
// calls in short ("Kind count@x,y"), the colours, the polygon vertices, and everything in full (points,
// texts with their bytes, bitmaps with their pixels) as one text to compare whole drawings by.
#pragma once

#include "dgn/dgn.h"
#include "dgn/elem_text.h"
#include "dgn/misc_bitmap.h"

#include <QtGui/QImage>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace dgn {

class ElemRecordingDevice final : public IGDevice {
public:
    // A device of type 1 is taken for a display; drawing objects are drawn into the device when asked.
    explicit ElemRecordingDevice(int deviceType = 2, bool drawObjects = false)
        : m_stack(ITMStack::Make()), m_type(deviceType), m_drawObjects(drawObjects) {}
    int GetDeviceType() override { return m_type; }
    void SetColor(uint32_t index) override {
        // The colour a by-cell value resolves to, as the devices resolve it.
        colors.push_back(index == Color_BYCELL ? ByCellSymbology.color : index);
        full += "color " + std::to_string(index) + "\n";
    }
    void SetWeight(uint32_t w) override { full += "weight " + std::to_string(w) + "\n"; }
    void SetStyle(uint32_t s) override { full += "style " + std::to_string(s) + "\n"; }
    void SetFillColor(uint32_t c) override { full += "fill color " + std::to_string(c) + "\n"; }
    void SetTextColor(uint32_t c) override { full += "text color " + std::to_string(c) + "\n"; }
    ITMStack *GetTMStack() override { return m_stack.get(); }
    void AttachFile(IDgnFile *) override {}
    void RotateViewToWorld(GPOINT3 *) override {}
    void RotateWorldToView(GPOINT3 *) override {}
    void ViewToWorld(GPOINT3 *) override {}
    void WorldToView(GPOINT3 *) override {}
    int BeginFill(void *) override {
        calls.push_back("BeginFill");
        full += "begin fill\n";
        return 0;
    }
    void EndFill(IFillInfo *) override {
        calls.push_back("EndFill");
        full += "end fill\n";
    }
    void ResetPolygons() override {
        calls.push_back("ResetPolygons");
        full += "reset polygons\n";
    }
    void AddPolygonPoint(GPOINT3 *p) override {
        vertices.push_back(p ? std::to_string(int(p->x)) + "," + std::to_string(int(p->y)) : "ring");
        full += p ? "vertex " + P(*p) + "\n" : "ring\n";
    }
    void FillPolygons(uint32_t c, int hatch) override {
        full += "fill " + std::to_string(c) + " " + std::to_string(hatch) + "\n";
    }
    void ClipToPolygons() override {
        calls.push_back("Clip");
        full += "clip\n";
    }
    void ClearClip() override {
        calls.push_back("ClearClip");
        full += "clear clip\n";
    }
    void DrawPoint2D(GPOINT2 *p) override { Add("Point", "point", 1, p); }
    void DrawLine2D(GLINE2 *l) override { Add("Line", "line", 2, &l->p1); }
    void DrawLineString2D(unsigned n, GPOINT2 *p) override { Add("LineString", "line string", n, p); }
    void DrawShape2D(unsigned n, GPOINT2 *p) override { Add("Shape", "shape", n, p); }
    void DrawEllipse2D(GELIP2 *e) override { Ellipse(*e); }
    void DrawArc2D(GELA2 *a) override { Arc(*a); }
    void DrawText2D(GTEXT2 *t, const char *text, int) override { Text(*t, text); }
    void DrawText3D(GTEXT3 *t, const char *text, int) override { Text(*t, text); }
    void DrawBitmap2D(IBitmap *b, GPOINT2 *p, double w, double h) override { BitmapAt(b, *p, w, h); }
    void DrawBitmap3D(IBitmap *b, GPOINT3 *p, double w, double h) override { BitmapAt(b, *p, w, h); }
    void DrawPoint3D(GPOINT3 *p) override { Add("Point", "point", 1, p); }
    void DrawLine3D(GLINE3 *l) override { Add("Line", "line", 2, &l->p1); }
    void DrawLineString3D(unsigned n, GPOINT3 *p) override { Add("LineString", "line string", n, p); }
    void DrawShape3D(unsigned n, GPOINT3 *p) override { Add("Shape", "shape", n, p); }
    void DrawEllipse3D(GELIP3 *e) override { Ellipse(*e); }
    void DrawArc3D(GELA3 *a) override { Arc(*a); }
    int DrawObject(IGObject *o, int arg) override { return m_drawObjects && o ? o->Draw(this, arg) : 0; }

    // "Kind count@x,y" with the first point as the transform stack places it.
    std::vector<std::string> calls;
    std::vector<uint32_t> colors;
    // The polygon vertices given for a clip or a fill, "ring" where one starts.
    std::vector<std::string> vertices;
    // Everything, in full, one line a call.
    std::string full;

    static std::string Num(double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.10g", v);
        return b;
    }

private:
    // The text's bytes, as many as the element counts (a wide-text marker among them) and the text holds.
    static std::string Bytes(const char *text, unsigned count) {
        return text ? std::string(text, strnlen(text, count)) : std::string();
    }
    static std::string P(const GPOINT2 &p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }
    static std::string P(const GPOINT3 &p) { return "(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")"; }
    static std::string Q(const QROT &q) {
        return "[" + Num(q.w) + "," + Num(q.x) + "," + Num(q.y) + "," + Num(q.z) + "]";
    }
    // A plane's rotation is an angle, a solid's a quaternion.
    static std::string Rotation(double r) { return Num(r); }
    static std::string Rotation(const QROT &q) { return Q(q); }
    template <typename E> void Ellipse(const E &e) {
        Short("Ellipse", 1, &e.center);
        full += "ellipse " + Num(e.a) + " " + Num(e.b) + " " + Rotation(e.rot) + " " + P(e.center) + "\n";
    }
    template <typename A> void Arc(const A &a) {
        Short("Arc", 1, &a.center);
        full += "arc " + Num(a.start) + " " + Num(a.sweep) + " " + Num(a.a) + " " + Num(a.b) + " " +
                Rotation(a.rot) + " " + P(a.center) + "\n";
    }
    template <typename T> void Text(const T &t, const char *text) {
        Short("Text", 1, &t.origin);
        full += "text \"" + Bytes(text, t.byteCount) + "\" font " + std::to_string(t.font) + " just " +
                std::to_string(t.justification) + " " + Num(t.lengthMultiplier) + " " +
                Num(t.heightMultiplier) + " " + Num(t.height) + " " + Rotation(t.rotation) + " " +
                P(t.origin) + "\n";
    }
    template <typename Point> void BitmapAt(IBitmap *b, const Point &p, double w, double h) {
        full += "bitmap " + Bitmap(b) + " " + P(p) + " " + Num(w) + " " + Num(h) + "\n";
    }
    template <typename Point> void Add(const char *kind, const char *name, unsigned n, Point *p) {
        Short(kind, n, p);
        full += name;
        for (unsigned i = 0; i < n; ++i)
            full += " " + P(p[i]);
        full += "\n";
    }
    template <typename Point> void Short(const char *kind, unsigned n, const Point *first) {
        GPOINT3 p{first->x, first->y, 0};
        if constexpr (sizeof(Point) == sizeof(GPOINT3))
            p.z = reinterpret_cast<const GPOINT3 *>(first)->z;
        m_stack->TransformPoint3(&p);
        calls.push_back(std::string(kind) + " " + std::to_string(n) + "@" + std::to_string(int(p.x)) + "," +
                        std::to_string(int(p.y)));
    }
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
    std::unique_ptr<ITMStack> m_stack;
    int m_type;
    bool m_drawObjects;
};

// What the element draws in full, with a null walker as a measure draws it, on a display's device.
inline std::string DrawingOf(IRecord *r) {
    auto *e = dynamic_cast<IEntity *>(r);
    if (!e)
        return {};
    ElemRecordingDevice device(1, true);
    e->Draw(nullptr, &device);
    return device.full;
}

} // namespace dgn
