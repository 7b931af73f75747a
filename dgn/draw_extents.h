// Device that draws nothing and measures the box the geometry covers.
#pragma once

#include "dgn/draw_device.h"

namespace dgn {

class IGExtents : public IGDevice {
public:
    static IGExtents *Make();
    virtual void Reset() = 0;
    virtual GEXTENTS *GetExtents() = 0;
};

} // namespace dgn
