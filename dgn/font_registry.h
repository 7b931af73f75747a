// The process-wide font registry: the font resource file and the folder of the SHX fonts.
#pragma once

#include "dgn/font_object.h"

#include <QtCore/QString>

namespace dgn {

class CDgnFont;
class IDgnFile;

bool InitFonts();
// Deletes the loaded font resource file.
void EndFonts();
// Replaces the loaded font resource file; false, and none loaded, when the file is not a valid one.
bool SetDGNFontRscFile(const QString &path);
// The folder where fonts 512 to 1023 are looked up by name.
void SetSHXFontsPath(const QString &path);
// The font of a number from the design file's own font cache, with one reference for the caller.
CDgnFont *GetFileFont(IDgnFile *file, int number);

} // namespace dgn
