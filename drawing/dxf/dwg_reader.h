// DWG drawings through GDAL's CAD driver (the GDAL of Debian 12 reads R2000 files): its features
// become the DXF drawing's primitives, texts from their label styles. Built without that GDAL, or
// on a file the driver refuses, no DWG is read.
#pragma once

#include <QString>

class DxfDrawing;

// Whether this build reads DWG at all.
bool DwgReaderBuilt();

// Reads the file into `out`; false when it cannot be read or holds nothing to draw.
bool ReadDwg(const QString &path, DxfDrawing *out);
