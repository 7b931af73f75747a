// Public interface of the DGN design-file library (namespace dgn).
#pragma once

#include "dgn/element.h"
#include "dgn/enumerator.h"
#include "dgn/linkage.h"
#include "dgn/raw_fields.h"
#include "dgn/record.h"
#include "dgn/toolkit.h"
