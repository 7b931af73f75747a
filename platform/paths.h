// POSIX paths for values stored by Windows programs, and files found whatever their case.
#pragma once

#include <QString>

// Backslashes of a stored path become "/"; nothing else changes.
QString FromStoredPath(const QString &stored);

// The existing file or folder whose path components match those of `path` whatever their
// case, found component by component (an exact match wins); `path` unchanged when none exists.
// A folder's names are read once and kept by their case-folded form while the folder is unchanged.
QString FindFileNoCase(const QString &path);
