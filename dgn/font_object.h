// Fonts of design files: measuring, placing and drawing the strings of text elements.
#pragma once

#include "dgn/geom_records.h"

namespace dgn {

class IGDevice;
struct GTEXT2;
struct GTEXT3;
struct FontRun;

// Justification table index (0 to 20) of a text element's justification code; 0 for unknown codes.
int CvtJust(int code);

// A font shared by reference count: the design file's cache holds one reference, every caller of the
// cache one more, given back with Release. Widths and points are in design units.
class CDgnFont {
public:
    CDgnFont() = default;
    CDgnFont(const CDgnFont &) = delete;
    CDgnFont &operator=(const CDgnFont &) = delete;

    // One reference less; the font deletes itself when none is left. The count left.
    virtual int Release();
    virtual void Draw3D(IGDevice *device, GTEXT3 *text, const char *bytes) = 0;
    virtual void Draw2D(IGDevice *device, GTEXT2 *text, const char *bytes) = 0;
    virtual double GetWidth3D(IGDevice *device, GTEXT3 *text, const char *bytes) = 0;
    virtual double GetWidth2D(IGDevice *device, GTEXT2 *text, const char *bytes) = 0;
    // Offset from justification point `from` to point `to` of a box of width w and height h.
    virtual void GetJustOffset(double w, double h, int from, int to, GPOINT2 *out);
    virtual void GetJustPoint2D(GTEXT2 *text, double w, double h, int index, GPOINT2 *out);
    virtual void GetBaseline2D(IGDevice *device, GTEXT2 *text, const char *bytes, GLINE2 *out);
    virtual void GetBox2D(IGDevice *device, GTEXT2 *text, const char *bytes, GPOINT2 corners[4]);
    virtual void GetMarginBox2D(IGDevice *device, GTEXT2 *text, const char *bytes, GPOINT2 corners[4]);
    virtual void GetJustPoint3D(GTEXT3 *text, double w, double h, int index, GPOINT3 *out);
    virtual void GetBaseline3D(IGDevice *device, GTEXT3 *text, const char *bytes, GLINE3 *out);
    virtual void GetBox3D(IGDevice *device, GTEXT3 *text, const char *bytes, GPOINT3 corners[4]);
    virtual void GetMarginBox3D(IGDevice *device, GTEXT3 *text, const char *bytes, GPOINT3 corners[4]);
    // The point the element's justification names, and the stored origin set back from such a point.
    virtual void GetUserOrigin2D(IGDevice *device, GTEXT2 *text, const char *bytes, GPOINT2 *out);
    virtual void SetUserOrigin2D(IGDevice *device, GTEXT2 *text, const char *bytes, const GPOINT2 *origin);
    virtual void GetUserOrigin3D(IGDevice *device, GTEXT3 *text, const char *bytes, GPOINT3 *out);
    virtual void SetUserOrigin3D(IGDevice *device, GTEXT3 *text, const char *bytes, const GPOINT3 *origin);

    // Boxes measured without a device (the extents device passes none).
    void GetBox2D(GTEXT2 *text, const char *bytes, GPOINT2 corners[4]) {
        GetBox2D(nullptr, text, bytes, corners);
    }
    void GetBox3D(GTEXT3 *text, const char *bytes, GPOINT3 corners[4]) {
        GetBox3D(nullptr, text, bytes, corners);
    }

    int AddRef() { return ++m_refCount; }
    int RefCount() const { return m_refCount; }
    int Number() const { return m_number; }
    void SetNumber(int number) { m_number = number; }

protected:
    virtual ~CDgnFont() = default;
    // Draws one character at the run's pen and moves the pen on.
    virtual void DrawChar(FontRun &run, unsigned char c) = 0;

    int m_refCount = 1;
    int m_number = 0;
    double m_textSize = 0;
    bool m_vertical = false;
    IGDevice *m_device = nullptr;

    friend class CFontCache;
};

} // namespace dgn
