// Public interface of the DGN design-file library (namespace dgn).
#pragma once
