// Display device: paints elements through a QPainter onto any paint device.
#pragma once

#include "dgn/draw_device.h"

class QPainter;

namespace dgn {

// Callers hold this interface and get the object from Make. The methods below are pure virtual, so
// a subclass has to supply all of them before it can be created.
class IGDraw : public IGDevice {
public:
    // The painter is borrowed; its state is restored when the device is deleted.
    static IGDraw *Make(QPainter *painter, const RECT *client, bool flag);
    virtual void SetBackground(uint32_t index) = 0;
    virtual void Finish(int ignored, int kind) = 0;
    virtual void Flush() = 0;
    virtual void SetView(const GVIEW *view) = 0;
    virtual void GetView(GVIEW *out) = 0;
    virtual void FitExtents(const GEXTENTS *e) = 0;
    virtual void SetViewBox(const GEXTENTS *e) = 0;
    virtual uint32_t GetMode() = 0;
    virtual void SetMode(uint32_t mode) = 0;
    virtual void DrawXorMark(int kind, int x1, int y1, int x2, int y2) = 0;
    virtual void DeviceToWorld(int x, int y, GPOINT3 *out) = 0;
    virtual void SetPickPoint(const GPOINT3 *p) = 0;
    virtual void SetPickBox(const GLINE3 *corners) = 0;
    // The test receives just the candidate, so the target has to be set beforehand with
    // SetPickPoint or SetPickBox.
    virtual bool PickPoint(const GPOINT3 *p) = 0;
    virtual bool PickSegment(const GLINE3 *l) = 0;
    // Inside this class and its subclasses the name hides the free LookupColor of draw_palette.h;
    // a call to that function needs the dgn:: qualifier.
    virtual COLORREF LookupColor(uint32_t index) = 0;
    virtual void WorldToDevice2D(const GPOINT2 *p, POINT *out) = 0;
    // The record is passed by non-const pointer, so a caller must not count on finding it
    // unchanged afterwards.
    virtual void DrawFlatLine(GLINE2 *l) = 0;
    virtual void WorldToDevice(const GPOINT3 *p, POINT *out) = 0;
    virtual double GetPixelSize() = 0;
    virtual void DrawFlatLineString(unsigned count, GPOINT2 *points) = 0;
    virtual void DrawFlatArc(GELA2 *a) = 0;
    virtual void SetFlatView(bool on) = 0;
    // Hands out a QPainter in spite of the name. It is the borrowed painter's type, so a caller
    // must not delete what it gets here.
    virtual QPainter *GetDC() = 0;
    virtual bool DrawStyledLine2D(GLINE2 *l) = 0;
    virtual bool DrawStyledLine3D(GLINE3 *l) = 0;
    virtual bool DrawStyledLineString2D(unsigned count, GPOINT2 *points) = 0;
    virtual bool DrawStyledLineString3D(unsigned count, GPOINT3 *points) = 0;
};

} // namespace dgn
