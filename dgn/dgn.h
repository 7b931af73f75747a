// Public interface of the DGN design-file library (namespace dgn).
#pragma once

#include "dgn/byte_array.h"
#include "dgn/file_functions.h"
#include "dgn/id_index.h"
#include "dgn/storage.h"
