// Files and paths. Paths are POSIX; stored values with backslashes are converted where a path is parsed.
#pragma once

#include <QByteArray>
#include <QString>

// True when a file or folder matches the path, whatever the case of its name; "*" and "?" are allowed in
// the last component.
bool FileExists(const QString &path);

// True when the folder exists, whatever the case of its name.
bool DirectoryExists(const QString &folder);

// folder + "/" + name, or the bare name when the folder is empty.
QString JoinPath(const QString &name, const QString &folder);

// Resolves a path against a base folder, in place (backslashes become "/" first):
//  - an absolute path ("/..." or "//server/..."), or one holding ":" anywhere, stays as it is;
//  - "./rest" becomes base/rest; "../rest" becomes the base without its last folder + "/rest" (unchanged
//    when the base holds no "/"); any other path beginning with "." stays as it is;
//  - every other path becomes base/path.
// With an empty base the path stays relative.
void MakeAbsolutePath(QString &path, const QString &base);

// Resolves the path against the program's folder and creates it with every missing folder above it.
// True when the folder exists afterwards.
bool MakeDirectories(const QString &path);

// Copies sourceFolder/name to targetFolder/newName (newName empty: the same name), replacing an existing
// target. False when the name is empty, the source file is missing, the target folder does not exist or
// the copy fails.
bool CopyFileBetweenDirs(const QString &name, const QString &sourceFolder, const QString &newName,
                         const QString &targetFolder);

// Reads the whole file into text (QByteArray keeps a zero byte after the data). False when the file
// cannot be read, or, after text 45245 is shown, when it begins with the UTF-16 byte-order mark FF FE.
bool ReadTextFile(const QString &path, QByteArray &text);
