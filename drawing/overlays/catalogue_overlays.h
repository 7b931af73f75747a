// The overlays' catalogue side over the shared table objects.
#pragma once

#include "drawing/draw_overlays.h"

#include <memory>

std::unique_ptr<DrawOverlays> MakeCatalogueOverlays();
