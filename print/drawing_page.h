// The drawing on the first page of a drawing print job: own rasters at true size (300 units an inch,
// turned a quarter when that fits better), other rasters at 90 % of the page, metafiles fitted below
// the top margin, vector and DGN drawings over the page on white.
#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>

class DrawingReader;
class PrintCanvas;

struct DrawingPlacement {
    QRect rect;          // where it is printed (printed width and height)
    bool turned = false; // a quarter turn
    QSize scaled;        // the drawing's size after scaling, before turning
    int printY = 0;      // where the parts list continues
    bool takesPage = false;
};

// Size in printer units of an own raster of `pixels` at `resolution` dots per inch: doubled unless 300,
// then scaled to the printer unless it is at 300 in both directions; an odd width loses 1.
QSize OwnRasterPrintSize(QSize pixels, int resolution, int dpiX, int dpiY);
// w, h: OwnRasterPrintSize; page W x H; T the top margin.
DrawingPlacement PlaceOwnRaster(QSize size, QSize page, int T, bool maximize);
// Any other raster: at most 90 % of the limiting page side, centred, at the top margin.
DrawingPlacement PlaceImageRaster(QSizeF size, QSize page, int T);
// A metafile's bounding box fitted below the top margin.
DrawingPlacement PlaceMetafile(QSizeF box, QSize page, int T);
// Vector and DGN drawings: the rectangle (0, T, W, H), the drawing fitted in it.
DrawingPlacement PlaceVector(QSizeF extents, QSize page, int T);
// A DWG or DXF drawing: the whole rectangle (0, T, W, H), which the vector library fits it into.
DrawingPlacement PlaceVectorPage(QSize page, int T);

// Prints the reader's drawing of that kind. False when nothing was printed (no reader, no extents).
// A DrawingVector reader is given the whole rectangle as its target and fits the drawing itself.
bool PrintDrawing(PrintCanvas &canvas, DrawingReader &reader, int drawingType, int T, bool maximize,
                  DrawingPlacement &placement);
