// A drawing device for the element tests that records what it is asked to draw.
#pragma once

#include "dgn/dgn.h"

#include <memory>
#include <string>
#include <vector>

namespace dgn {

class ElemRecordingDevice final : public IGDevice {
public:
    ElemRecordingDevice() : m_stack(ITMStack::Make()) {}
    int GetDeviceType() override { return 2; }
    void SetColor(uint32_t index) override {
        // The colour a by-cell value resolves to, as the devices resolve it.
        colors.push_back(index == Color_BYCELL ? ByCellSymbology.color : index);
    }
    void SetWeight(uint32_t) override {}
    void SetStyle(uint32_t) override {}
    void SetFillColor(uint32_t) override {}
    void SetTextColor(uint32_t) override {}
    ITMStack *GetTMStack() override { return m_stack.get(); }
    void AttachFile(IDgnFile *) override {}
    void RotateViewToWorld(GPOINT3 *) override {}
    void RotateWorldToView(GPOINT3 *) override {}
    void ViewToWorld(GPOINT3 *) override {}
    void WorldToView(GPOINT3 *) override {}
    int BeginFill(void *) override {
        calls.push_back("BeginFill");
        return 0;
    }
    void EndFill(IFillInfo *) override { calls.push_back("EndFill"); }
    void ResetPolygons() override { calls.push_back("ResetPolygons"); }
    void AddPolygonPoint(GPOINT3 *p) override {
        vertices.push_back(p ? std::to_string(int(p->x)) + "," + std::to_string(int(p->y)) : "ring");
    }
    void FillPolygons(uint32_t, int) override {}
    void ClipToPolygons() override { calls.push_back("Clip"); }
    void ClearClip() override { calls.push_back("ClearClip"); }
    void DrawPoint2D(GPOINT2 *p) override { Add("Point", 1, p); }
    void DrawLine2D(GLINE2 *l) override { Add("Line", 2, &l->p1); }
    void DrawLineString2D(unsigned n, GPOINT2 *p) override { Add("LineString", n, p); }
    void DrawShape2D(unsigned n, GPOINT2 *p) override { Add("Shape", n, p); }
    void DrawEllipse2D(GELIP2 *e) override { Add("Ellipse", 1, &e->center); }
    void DrawArc2D(GELA2 *a) override { Add("Arc", 1, &a->center); }
    void DrawText2D(GTEXT2 *t, const char *, int) override { Add("Text", 1, &t->origin); }
    void DrawBitmap3D(IBitmap *, GPOINT3 *, double, double) override {}
    void DrawBitmap2D(IBitmap *, GPOINT2 *, double, double) override {}
    void DrawPoint3D(GPOINT3 *p) override { Add("Point", 1, p); }
    void DrawLine3D(GLINE3 *l) override { Add("Line", 2, &l->p1); }
    void DrawLineString3D(unsigned n, GPOINT3 *p) override { Add("LineString", n, p); }
    void DrawShape3D(unsigned n, GPOINT3 *p) override { Add("Shape", n, p); }
    void DrawEllipse3D(GELIP3 *e) override { Add("Ellipse", 1, &e->center); }
    void DrawArc3D(GELA3 *a) override { Add("Arc", 1, &a->center); }
    void DrawText3D(GTEXT3 *t, const char *, int) override { Add("Text", 1, &t->origin); }
    int DrawObject(IGObject *, int) override { return 0; }

    // "Kind count@x,y" with the first point as the transform stack places it.
    std::vector<std::string> calls;
    std::vector<uint32_t> colors;
    // The polygon vertices given for a clip or a fill, "ring" where one starts.
    std::vector<std::string> vertices;

private:
    template <typename P> void Add(const char *kind, unsigned n, P *first) {
        GPOINT3 p{first->x, first->y, 0};
        if constexpr (sizeof(P) == sizeof(GPOINT3))
            p.z = reinterpret_cast<GPOINT3 *>(first)->z;
        m_stack->TransformPoint3(&p);
        calls.push_back(std::string(kind) + " " + std::to_string(n) + "@" + std::to_string(int(p.x)) + "," +
                        std::to_string(int(p.y)));
    }
    std::unique_ptr<ITMStack> m_stack;
};

} // namespace dgn
