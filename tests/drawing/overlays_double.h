// Test doubles of the overlays derive from the catalogue with nothing in it and answer the calls their
// test is about.
#pragma once

#include "drawing/no_catalogue_overlays.h"

using EmptyCatalogueOverlays = NoCatalogueOverlays;
