// The DGN fonts of the sample catalogue: a font resource file with one stroke font of the digits,
// written into the catalogue's "DGNFONTS" folder, which the program loads for its design-file pages.
#pragma once

#include <QByteArray>
#include <QString>

// The number under which the design-file pages' balloon numbers name the font.
constexpr int DemoDgnFontNumber = 1;

// The font resource file's bytes.
QByteArray DemoFontResource();

// Writes DGNFONTS/font.rsc under the catalogue folder and loads it into the DGN library, so that texts
// are measured in it; false when the file could not be written.
bool WriteDemoDgnFonts(const QString &catalogueFolder);
