// What the drawing devices read of a design file, installed by the modules that own it.
#pragma once

#include "dgn/draw_palette.h"
#include "dgn/elem_text.h"
#include "dgn/font_object.h"
#include "dgn/geom_records.h"

#include <cstdint>
#include <memory>

namespace dgn {

class IDgnFile;
class IGDevice;

// The design file installs the colour table access, the font registry the fonts.
struct DeviceFileAccess {
    std::shared_ptr<FileColorTable> (*colorTable)(IDgnFile *file) = nullptr;
    CDgnFont *(*font)(IDgnFile *file, int number) = nullptr;
};

void SetDeviceFileAccess(const DeviceFileAccess &access);
const DeviceFileAccess &GetDeviceFileAccess();

} // namespace dgn
