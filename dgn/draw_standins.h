// Stand-ins for the parts of the fill information and design file that
// the drawing devices read, until their own modules provide them. Only what the devices use.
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

// What the devices read of a design file; the design-file module installs it.
struct DeviceFileAccess {
  std::shared_ptr<FileColorTable> (*colorTable)(IDgnFile *file) = nullptr;
  CDgnFont *(*font)(IDgnFile *file, int number) = nullptr;
};

void SetDeviceFileAccess(const DeviceFileAccess &access);
const DeviceFileAccess &GetDeviceFileAccess();

}  // namespace dgn
