// The budget of opening and painting one drawing: shared with the DGN library.
#pragma once

#include "dgn/draw_budget.h"
