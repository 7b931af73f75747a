// Public interface of the DGN design-file library (namespace dgn).
#pragma once

#include "dgn/draw_device.h"
#include "dgn/draw_display.h"
#include "dgn/draw_extents.h"
#include "dgn/draw_palette.h"
#include "dgn/draw_standins.h"
#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"
#include "dgn/geom_nlist.h"
#include "dgn/geom_records.h"
#include "dgn/misc_bitmap.h"
#include "dgn/misc_dblarray.h"
#include "dgn/misc_paths.h"
#include "dgn/misc_stg.h"
