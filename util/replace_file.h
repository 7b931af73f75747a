// Writing a file in a folder that others may write to.
#pragma once

#include <QByteArray>
#include <QString>

// Writes the bytes to a new file beside the path and renames it over the path: a reader never sees half a
// file, and a link standing at the path is replaced, never followed. False (nothing changed) on failure.
bool ReplaceFileWhole(const QString &path, const QByteArray &bytes);
