// The abstract drawing device through which every displayable element draws itself.
#pragma once

#include "dgn/draw_budget.h"
#include "dgn/draw_palette.h"
#include "dgn/draw_standins.h"
#include "dgn/geom_matrix.h"
#include "dgn/geom_records.h"

#include <cstdint>

namespace dgn {

class IFillInfo;

class IBitmap;
class IDgnFile;

struct RECT {
    int left, top, right, bottom;
};

struct POINT {
    int x, y;
};

// View of a display device: centre, size, depth, two spare z values and the rotation by rows.
struct GVIEW {
    double centerX, centerY, centerZ;
    double deltaX, deltaY, deltaZ;
    double spareZ1, spareZ2;
    double rot[9];
};

struct GEXTENTS {
    double lowX, lowY, lowZ;
    double highX, highY, highZ;
    bool valid;
};

// An object that draws itself through a device (meshes and the like).
class IGObject {
public:
    virtual ~IGObject() = default;
    virtual int Draw(class IGDevice *device, int arg) = 0;
};

class IGDevice {
public:
    virtual ~IGDevice() = default;
    virtual int GetDeviceType() = 0; // 1 display, 2 extents
    virtual void SetColor(uint32_t index) = 0;
    virtual void SetWeight(uint32_t weight) = 0;
    virtual void SetStyle(uint32_t style) = 0;
    virtual void SetFillColor(uint32_t index) = 0;
    virtual void SetTextColor(uint32_t index) = 0;
    virtual ITMStack *GetTMStack() = 0;
    virtual void AttachFile(IDgnFile *file) = 0;
    virtual void RotateViewToWorld(GPOINT3 *p) = 0;
    virtual void RotateWorldToView(GPOINT3 *p) = 0;
    virtual void ViewToWorld(GPOINT3 *p) = 0;
    virtual void WorldToView(GPOINT3 *p) = 0;
    virtual int BeginFill(void *ignored) = 0;
    virtual void EndFill(IFillInfo *info) = 0;
    virtual void ResetPolygons() = 0;
    virtual void AddPolygonPoint(GPOINT3 *p) = 0; // null starts a ring
    virtual void FillPolygons(uint32_t colour, int hatch) = 0;
    virtual void ClipToPolygons() = 0;
    virtual void ClearClip() = 0;
    virtual void DrawPoint2D(GPOINT2 *p) = 0;
    virtual void DrawLine2D(GLINE2 *l) = 0;
    virtual void DrawLineString2D(unsigned count, GPOINT2 *points) = 0;
    virtual void DrawShape2D(unsigned count, GPOINT2 *points) = 0;
    virtual void DrawEllipse2D(GELIP2 *e) = 0;
    virtual void DrawArc2D(GELA2 *a) = 0;
    virtual void DrawText2D(GTEXT2 *t, const char *text, int ignored) = 0;
    virtual void DrawBitmap3D(IBitmap *b, GPOINT3 *p, double width, double height) = 0;
    virtual void DrawBitmap2D(IBitmap *b, GPOINT2 *p, double width, double height) = 0;
    virtual void DrawPoint3D(GPOINT3 *p) = 0;
    virtual void DrawLine3D(GLINE3 *l) = 0;
    virtual void DrawLineString3D(unsigned count, GPOINT3 *points) = 0;
    virtual void DrawShape3D(unsigned count, GPOINT3 *points) = 0;
    virtual void DrawEllipse3D(GELIP3 *e) = 0;
    virtual void DrawArc3D(GELA3 *a) = 0;
    virtual void DrawText3D(GTEXT3 *t, const char *text, int ignored) = 0;
    virtual int DrawObject(IGObject *object, int arg) = 0;

    // The work meter of the measure or paint this device serves (none: not metered). Elements a
    // file's numbers multiply (shared cells within shared cells) take their work from it.
    void SetMeter(drawbudget::WorkMeter *meter) { m_meter = meter; }
    drawbudget::WorkMeter *Meter() const { return m_meter; }
    // False once the meter is spent: that work is not done.
    bool TakeWork(std::int64_t units) { return !m_meter || m_meter->Take(units); }
    bool WorkCut() const { return m_meter && m_meter->Cut(); }

private:
    drawbudget::WorkMeter *m_meter = nullptr;
};

// The work (drawbudget::kWorkUnits) of visiting one element in a measure or a paint: a walk of its
// components, its matrix and its device calls.
constexpr std::int64_t ElementWork = 100;

} // namespace dgn
