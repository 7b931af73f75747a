// Names of shopping lists and the list files of the list folder.
#pragma once

#include <QString>
#include <QStringList>

constexpr int MaxListNameLength = 63;

// A new list's name: each of " * / : < > ? \ | becomes "_", then at most 63 characters.
QString CleanNewListName(const QString &name);
// The catalogue and working databases that may share the list folder; compared without case.
bool IsReservedListName(const QString &name);
// The lists of the folder: every "*.MDB" file (extension in any case) without its extension,
// reserved names left out, sorted.
QStringList ListNamesInFolder(const QString &folder);
