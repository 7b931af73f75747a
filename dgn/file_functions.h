// File functions of the library: whole-file loads, plain handles and the built-in font resources.
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

namespace dgn {

using FileHandle = void *;

bool FOpen(const QString &name, FileHandle *handle);   // existing file, read and write
bool FOpenRO(const QString &name, FileHandle *handle); // existing file, read only
bool FCreate(const QString &name, FileHandle *handle); // created or truncated, read and write
bool FDelete(const QString &name);
bool FClose(FileHandle *handle);
unsigned FSize(FileHandle handle);
bool FExist(const QString &name);
unsigned FRead(FileHandle handle, unsigned count, void *buffer);
bool FWrite(FileHandle handle, unsigned count, const void *buffer);
bool FSeek(FileHandle handle, unsigned position);

// The existing file or folder whose path components match those of `path` whatever their case, found
// component by component (an exact match wins, then the least name by code point); `path` with its
// backslashes turned to "/" when none exists. A relative path is taken from `base`, never from the
// process's current folder; without a base it is returned unresolved.
QString FindPathNoCase(const QString &path, const QString &base = QString());

// Reads a whole file into a new buffer (released with free) one byte longer than the file, with a zero
// byte after the data; false when nothing can be read.
bool LoadFile(const QString &name, void **data, unsigned *size);
bool SaveFile(const QString &name, const void *data, unsigned size);
// A copy of a built-in font resource ("STDTEXT.FNT", "SMOOTH.FNT", "FANCY.FNT", by the name's last part,
// whatever its case), released with free; false for any other name or a font not built in.
bool LoadRsc(const QString &name, void **data, int *size);

// Installs the bytes of a built-in resource (kept by reference: they must outlive the library's use).
void SetBuiltinResource(const QString &name, QByteArrayView bytes);

} // namespace dgn
