// Writing a file whole or not at all. Every file the program writes goes through here.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writes the bytes to a new file beside the path, checks that every byte reached the disk (each write,
// fsync and close), and only then renames it over the path: a reader never sees half a file, a full
// disk keeps the old file whole, and a link standing at the path is replaced, never followed. An
// existing file's permissions are kept. False on failure, nothing changed, the system's reason in *why.
// Temporary files that writers killed before their rename left beside the path are removed first.
bool WriteFileWhole(const QString &path, const QByteArray &bytes, QString *why = nullptr);

// The words a user reads when a file could not be written: the file and the reason.
QString FileNotWrittenText(const QString &path, const QString &why);

// For a file a library made with its own mode (a web engine writes 0600): the mode any new file of the
// user gets, read and write as the umask allows. False when it could not be set.
bool GiveUsualPermissions(const QString &path);

// WriteFileWhole, telling the user which file could not be written and why.
bool WriteFileOrTell(const QString &path, const QByteArray &bytes);

// For a library that writes a file by its name: `write` writes a private temporary file, whose bytes
// are then written over the path as WriteFileWhole does. False when either fails; *why holds the reason
// when the copy failed (a failed `write` has its own, the caller's).
bool WriteFileThrough(const QString &path, const std::function<bool(const QString &temporary)> &write,
                      QString *why = nullptr);
