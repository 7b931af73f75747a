// Test data files read inside test bodies: a missing or unreadable file is a failure of the running
// test that names the file, and the caller gets an empty result it must not decode.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace testfiles {

// The folder of the outside files (tests/data/outside) and of the project's own test data.
QString OutsideDir();
QString DataDir();

// `relative` under the outside folder.
QString OutsidePath(const QString &relative);

// The whole file; on failure a GoogleTest failure naming `path` and an empty array.
QByteArray Read(const QString &path);
QByteArray ReadOutside(const QString &relative);

// An image file (a reference decode); a null image with a failure naming the file when unreadable.
QImage ReadImage(const QString &path);
QImage ReadOutsideImage(const QString &relative);

// True when `path` is a readable file; otherwise a failure naming it.
bool Exists(const QString &path);

// The time a reader may take on one file, in milliseconds: a second, four under the sanitizers, which
// slow the reading down several times on a loaded machine. It tells a hang from a slow read.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kReadLimitMs = 4000;
#else
inline constexpr int kReadLimitMs = 1000;
#endif

} // namespace testfiles
