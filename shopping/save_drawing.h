// Drawing/Save File As: the drawing shown, a one-bit raster of our own as a CCITT G4 TIFF, a colour
// raster as JPEG.
#pragma once

#include <QString>

class QImage;
class QWidget;

// Writes the picture as a one-bit TIFF with G4 compression (dark pixels black); false with the
// library's message in *error.
bool WriteG4Tiff(const QImage &image, const QString &path, QString *error = nullptr);

// The command's enable rule: a drawing is loaded and its type is 0 (own raster) or 1 (image).
bool SaveDrawingEnabled(bool loaded, int drawingType);

// The command: file dialog (start folder remembered for the run), the replace question, the file
// written in the type's format. Nothing happens for another type or a drawing no longer loaded.
void SaveDrawingAs(QWidget *parent, int drawingType, bool loaded, const QImage &image);
