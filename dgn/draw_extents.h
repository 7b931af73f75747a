// Device that draws nothing and measures the box the geometry covers.
#pragma once

#include "dgn/draw_device.h"

#include <vector>

namespace dgn {

class IGExtents : public IGDevice {
public:
    static IGExtents *Make();
    virtual void Reset() = 0;
    virtual GEXTENTS *GetExtents() = 0;
};

// Whether a box's coordinates are a drawing's (finite, and not absurdly far out).
bool SaneExtents(const GEXTENTS &box);
// The fit of the element boxes of a model: their union, leaving out a few giants each many times
// larger than all the rest together (when enough elements make up the rest).
GEXTENTS FitOfBoxes(std::vector<GEXTENTS> boxes);

} // namespace dgn
