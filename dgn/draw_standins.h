// Stand-ins for the parts of the text elements and design file that the drawing devices read,
// until their own modules provide them. Only what the devices use.
#pragma once

#include "dgn/draw_palette.h"
#include "dgn/font_object.h"
#include "dgn/geom_records.h"

#include <cstdint>
#include <memory>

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

// What the devices read of a design file: the design file installs the colour table access,
// the font registry the fonts.
struct DeviceFileAccess {
    std::shared_ptr<FileColorTable> (*colorTable)(IDgnFile *file) = nullptr;
    CDgnFont *(*font)(IDgnFile *file, int number) = nullptr;
};

void SetDeviceFileAccess(const DeviceFileAccess &access);
const DeviceFileAccess &GetDeviceFileAccess();

} // namespace dgn
