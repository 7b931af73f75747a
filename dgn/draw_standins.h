// Stand-ins for the parts of the fonts and design file that
// the drawing devices read, until their own modules provide them. Only what the devices use.
#pragma once

#include "dgn/draw_palette.h"
#include "dgn/elem_text.h"
#include "dgn/geom_records.h"

#include <cstdint>
#include <memory>

namespace dgn {

class IDgnFile;
class IGDevice;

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

// What the devices read of a design file; the design-file module installs it.
struct DeviceFileAccess {
  std::shared_ptr<FileColorTable> (*colorTable)(IDgnFile *file) = nullptr;
  CDgnFont *(*font)(IDgnFile *file, int number) = nullptr;
};

void SetDeviceFileAccess(const DeviceFileAccess &access);
const DeviceFileAccess &GetDeviceFileAccess();

}  // namespace dgn
