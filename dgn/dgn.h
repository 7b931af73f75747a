// Public interface of the DGN design-file library (namespace dgn).
#pragma once

#include "dgn/byte_array.h"
#include "dgn/design_file.h"
#include "dgn/element.h"
#include "dgn/enumerator.h"
#include "dgn/file_functions.h"
#include "dgn/id_index.h"
#include "dgn/linkage.h"
#include "dgn/raw_fields.h"
#include "dgn/record.h"
#include "dgn/storage.h"
#include "dgn/struct_elements.h"
#include "dgn/toolkit.h"
