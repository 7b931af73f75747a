// A device that records what the fonts draw, in world coordinates (through its transform stack).
#pragma once

#include "dgn/draw_device.h"
#include "dgn/geom_matrix.h"
#include "dgn/geom_nlist.h"

#include <memory>
#include <vector>

namespace fonttest {

using namespace dgn;

struct Segment {
    GPOINT2 a, b;
};

// Points pass through the stack's matrix at the moment of the draw call, so a later push or pop
// does not move what is already recorded.
class RecorderDevice : public IGDevice {
public:
    explicit RecorderDevice(int type = 2) : m_type(type), m_stack(ITMStack::Make()) {}

    // A string of n points adds n - 1 entries here and one entry to strings.
    std::vector<Segment> lines;                // every straight piece, line strings split
    std::vector<std::vector<GPOINT2>> strings; // line strings as drawn
    // Only the centre is transformed; the other arc fields stay as the font passed them, even
    // under a scaling or rotating matrix.
    std::vector<GELA2> arcs;                   // arcs (centre through the stack)
    int fillsBegun = 0, fillsEnded = 0;
    // Counts 3D draw calls, not segments: a 3D line string of five points adds 1 here and 4 to
    // lines.
    int lines3D = 0;

    int GetDeviceType() override { return m_type; }
    void SetColor(uint32_t) override {}
    void SetWeight(uint32_t) override {}
    void SetStyle(uint32_t) override {}
    void SetFillColor(uint32_t) override {}
    void SetTextColor(uint32_t) override {}
    // The device keeps ownership; callers push and pop on this pointer but must not delete it.
    ITMStack *GetTMStack() override { return m_stack.get(); }
    void AttachFile(IDgnFile *) override {}
    void RotateViewToWorld(GPOINT3 *) override {}
    void RotateWorldToView(GPOINT3 *) override {}
    void ViewToWorld(GPOINT3 *) override {}
    void WorldToView(GPOINT3 *) override {}
    // Returns the running count, so the first fill gets 1 and the result is never 0 in normal use.
    int BeginFill(void *) override { return ++fillsBegun; }
    void EndFill(IFillInfo *) override { ++fillsEnded; }
    void ResetPolygons() override {}
    void AddPolygonPoint(GPOINT3 *) override {}
    void FillPolygons(uint32_t, int) override {}
    void ClipToPolygons() override {}
    void ClearClip() override {}
    void DrawPoint2D(GPOINT2 *) override {}
    void DrawLine2D(GLINE2 *l) override { AddString({l->p1, l->p2}); }
    void DrawLineString2D(unsigned count, GPOINT2 *points) override {
        AddString(std::vector<GPOINT2>(points, points + count));
    }
    // No closing segment is added: four points give three lines unless the caller repeats the
    // first point at the end.
    void DrawShape2D(unsigned count, GPOINT2 *points) override { DrawLineString2D(count, points); }
    void DrawEllipse2D(GELIP2 *) override {}
    void DrawArc2D(GELA2 *a) override {
        // Work on a copy, so the caller's arc keeps its own centre.
        GELA2 arc = *a;
        m_stack->TransformPoint2(&arc.center);
        arcs.push_back(arc);
    }
    void DrawText2D(GTEXT2 *, const char *, int) override {}
    void DrawBitmap3D(IBitmap *, GPOINT3 *, double, double) override {}
    void DrawBitmap2D(IBitmap *, GPOINT2 *, double, double) override {}
    void DrawPoint3D(GPOINT3 *) override {}
    void DrawLine3D(GLINE3 *l) override {
        ++lines3D;
        AddString3({l->p1, l->p2});
    }
    void DrawLineString3D(unsigned count, GPOINT3 *points) override {
        ++lines3D;
        AddString3(std::vector<GPOINT3>(points, points + count));
    }
    void DrawShape3D(unsigned count, GPOINT3 *points) override { DrawLineString3D(count, points); }
    void DrawEllipse3D(GELIP3 *) override {}
    void DrawArc3D(GELA3 *) override {}
    void DrawText3D(GTEXT3 *, const char *, int) override {}
    int DrawObject(IGObject *, int) override { return 0; }

private:
    // Taken by value because the points are transformed in place.
    void AddString(std::vector<GPOINT2> pts) {
        for (GPOINT2 &p : pts)
            m_stack->TransformPoint2(&p);
        // Starting at 1 keeps empty and one-point strings out of lines, though they still get an
        // entry in strings.
        for (size_t i = 1; i < pts.size(); ++i)
            lines.push_back({pts[i - 1], pts[i]});
        // The move comes last because the loop above still reads the points.
        strings.push_back(std::move(pts));
    }
    void AddString3(std::vector<GPOINT3> pts) {
        std::vector<GPOINT2> flat;
        for (GPOINT3 &p : pts) {
            m_stack->TransformPoint3(&p);
            // z is dropped only after the transform, so a matrix that tips z into x or y still
            // shows in the record.
            flat.push_back({p.x, p.y});
        }
        for (size_t i = 1; i < flat.size(); ++i)
            lines.push_back({flat[i - 1], flat[i]});
        strings.push_back(std::move(flat));
    }

    int m_type;
    std::unique_ptr<ITMStack> m_stack;
};

// A text of `size` with the given length and height multipliers.
inline GTEXT2 Text(double size, double lm = 1, double hm = 1) {
    // Zeroing leaves the origin at (0, 0), the rotation at 0 and the attributes null.
    GTEXT2 t{};
    t.lengthMultiplier = lm;
    t.heightMultiplier = hm;
    t.height = size;
    return t;
}

} // namespace fonttest
