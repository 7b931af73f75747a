// Stand-ins for the parts of the text elements and design file that the drawing devices read,
// until their own modules provide them. Only what the devices use.
#pragma once

#include "dgn/draw_palette.h"
#include "dgn/elem_text.h"
#include "dgn/font_object.h"
#include "dgn/geom_records.h"

#include <cstdint>

namespace dgn {

class IDgnFile;
class IGDevice;

// The fonts of a design file as the devices get them; the font registry installs it.
struct DeviceFileAccess {
    CDgnFont *(*font)(IDgnFile *file, int number) = nullptr;
};

void SetDeviceFileAccess(const DeviceFileAccess &access);
const DeviceFileAccess &GetDeviceFileAccess();

} // namespace dgn
