// Stand-ins for the parts of the text elements, fill information, fonts and design file that
// the drawing devices read, until their own modules provide them. Only what the devices use.
#pragma once

#include "dgn/draw_palette.h"
#include "dgn/geom_records.h"

#include <cstdint>

namespace dgn {

class IDgnFile;
class IGDevice;

struct GTEXT2 {
    int32_t font;
    int16_t justification;
    uint16_t byteCount;
    double lengthMultiplier;
    double heightMultiplier;
    double length;
    double height;
    double rotation;
    GPOINT2 origin;
    uint16_t enterDataCount;
    int16_t justification2;
    const void *textAttributes;
};

struct GTEXT3 {
    int32_t font;
    int16_t justification;
    uint16_t byteCount;
    double lengthMultiplier;
    double heightMultiplier;
    double length;
    double height;
    QROT rotation;
    GPOINT3 origin;
    uint16_t enterDataCount;
    int16_t justification2;
    const void *textAttributes;
};

// A font of a design file as the devices use it; counted, given back with Release.
class CDgnFont {
public:
    virtual void Draw2D(IGDevice *device, GTEXT2 *text, const char *bytes) = 0;
    virtual void Draw3D(IGDevice *device, GTEXT3 *text, const char *bytes) = 0;
    virtual void GetBaseline2D(IGDevice *device, GTEXT2 *text, const char *bytes, GLINE2 *out) = 0;
    virtual void GetBaseline3D(IGDevice *device, GTEXT3 *text, const char *bytes, GLINE3 *out) = 0;
    virtual void GetBox2D(GTEXT2 *text, const char *bytes, GPOINT2 corners[4]) = 0;
    virtual void GetBox3D(GTEXT3 *text, const char *bytes, GPOINT3 corners[4]) = 0;
    virtual void Release() = 0;

protected:
    ~CDgnFont() = default;
};

// The fonts of a design file as the devices get them; the font module installs it.
struct DeviceFileAccess {
    CDgnFont *(*font)(IDgnFile *file, int number) = nullptr;
};

void SetDeviceFileAccess(const DeviceFileAccess &access);
const DeviceFileAccess &GetDeviceFileAccess();

} // namespace dgn
