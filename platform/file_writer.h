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

// WriteFileWhole, telling the user which file could not be written and why.
bool WriteFileOrTell(const QString &path, const QByteArray &bytes);

// What a file a library wrote must show to be taken as whole: the library may not see its own failed
// writes (a PDF engine, a spreadsheet writer), so the end of the file is checked.
enum class FileForm {
    Any, // no check beyond the library's own answer
    Pdf, // "%%EOF" after a "startxref" whose offset holds the cross-reference table or stream
    Zip, // an end-of-central-directory record whose directory lies where it says
};

// True when the file at `path` is whole in the form `form`.
bool FileIsWhole(const QString &path, FileForm form);

// A file a library writes by its name. Temporary() is a new file beside the path, made for this writer
// alone and kept from other writers' sweep while this lives; Commit checks it, flushes it to disk and
// only then gives it the path's name. Destroyed without a commit, the temporary file goes, the file at
// the path untouched.
class FileThrough {
public:
    explicit FileThrough(const QString &path);
    ~FileThrough();
    FileThrough(const FileThrough &) = delete;
    FileThrough &operator=(const FileThrough &) = delete;

    // False when the temporary file could not be made; Why() says why.
    bool IsOpen() const { return m_fd >= 0; }
    const QString &Path() const { return m_path; }
    // The file the library is to write: beside Path(), in the same folder.
    const QString &Temporary() const { return m_temporary; }
    const QString &Why() const { return m_why; }
    // After the library wrote and closed the temporary file: false, with the reason in *why, when it is
    // not whole in `form`, did not reach the disk or could not be renamed; the file at the path is then
    // as it was.
    bool Commit(FileForm form, QString *why = nullptr);

private:
    QString m_path, m_temporary, m_why;
    int m_fd = -1;
    bool m_done = false;
};

// The path a FileThrough of `temporary` writes: empty when `temporary` is no writer's temporary file.
QString FileThroughTarget(const QString &temporary);

// For a library that writes a file by its name: `write` writes the temporary file of a FileThrough,
// which then takes the path's name when whole in `form`. False when either fails; *why holds the reason
// when the file could not be made or was not whole (a failed `write` has its own, the caller's).
bool WriteFileThrough(const QString &path, const std::function<bool(const QString &temporary)> &write,
                      QString *why = nullptr, FileForm form = FileForm::Any);
