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
// The folder that relative font paths are taken from (the program's folder); never the process's
// current folder. Without one, relative font paths find nothing.
void SetDgnFontsBase(const QString &folder);
// Replaces the loaded font resource file; false, and none loaded, when the file is not a valid one.
// Given a folder, its "font.rsc" (whatever the case) is loaded, else its first valid ".rsc" file by name.
bool SetDGNFontRscFile(const QString &path);
// The folder where fonts 512 to 1023 are looked up by name, whatever the case of its parts.
void SetSHXFontsPath(const QString &path);
// The font of a number from the design file's own font cache, with one reference for the caller.
CDgnFont *GetFileFont(IDgnFile *file, int number);

} // namespace dgn
