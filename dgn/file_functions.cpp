/*
 * Wraps QFile behind plain handles and builds whole-file loading and saving, a path search that
 * ignores case and a small table of font resources on top. A handle is a heap-allocated QFile,
 * owned by the caller until FClose deletes it. Failures come back as false or 0, and the loaders
 * return malloc buffers. The resource table is the only shared state, and a mutex guards it.
 */
#include "dgn/file_functions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace dgn {
namespace {

QFile *Handle(FileHandle h) {
    return static_cast<QFile *>(h);
}

bool OpenWith(const QString &name, FileHandle *handle, QIODevice::OpenMode mode, bool mustExist) {
    if (!handle)
        return false;
    *handle = nullptr;
    // Opening for read and write would make QFile create a missing file, so existence is checked
    // first; folders are turned away too.
    if (mustExist && !QFileInfo(name).isFile())
        return false;
    auto *f = new QFile(name);
    if (!f->open(mode | QIODevice::Unbuffered)) {
        delete f;
        return false;
    }
    *handle = f;
    return true;
}

struct BuiltinResource {
    const char *name;
    QByteArrayView bytes;
};

QMutex resourceLock;
// The entries start empty, and LoadRsc reports false for them until SetBuiltinResource supplies
// bytes.
BuiltinResource builtinResources[] = {{"STDTEXT.FNT", {}}, {"SMOOTH.FNT", {}}, {"FANCY.FNT", {}}};

QString LastPart(const QString &name) {
    // With no separator the cut stays at -1 and the whole name is returned; "C:STDTEXT.FNT" gives
    // "STDTEXT.FNT".
    qsizetype cut = -1;
    for (QChar c : {QChar('/'), QChar(':'), QChar('\\')})
        cut = std::max(cut, name.lastIndexOf(c));
    return name.mid(cut + 1);
}

} // namespace

QString FindPathNoCase(const QString &path, const QString &base) {
    QString wanted = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (wanted.isEmpty())
        return wanted;
    if (!wanted.startsWith(QLatin1Char('/'))) {
        if (base.isEmpty())
            return wanted;
        wanted = QString(base).replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1Char('/') + wanted;
    }
    // A path that exists as spelled needs no folder listing.
    if (QFileInfo::exists(wanted))
        return QDir::cleanPath(wanted);
    QString found = QStringLiteral("/");
    for (const QString &part : wanted.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString exact = QDir(found).filePath(part);
        // Dot parts are resolved here because the listing below leaves them out and could never
        // match them.
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
            found = QDir::cleanPath(exact);
            continue;
        }
        QString match;
        const QStringList entries = QDir(found).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        // The listing is unsorted, so keeping the least match makes the result independent of the
        // order the file system gives.
        for (const QString &entry : entries)
            if (entry.compare(part, Qt::CaseInsensitive) == 0 && (match.isEmpty() || entry < match))
                match = entry;
        // One unmatched part ends the search, and the caller gets the full path as asked for, base
        // included, not the part found so far.
        if (match.isEmpty())
            return wanted;
        found = QDir(found).filePath(match);
    }
    return found;
}

bool FOpen(const QString &name, FileHandle *handle) {
    return OpenWith(name, handle, QIODevice::ReadWrite, true);
}

bool FOpenRO(const QString &name, FileHandle *handle) {
    return OpenWith(name, handle, QIODevice::ReadOnly, true);
}

bool FCreate(const QString &name, FileHandle *handle) {
    return OpenWith(name, handle, QIODevice::ReadWrite | QIODevice::Truncate, false);
}

bool FDelete(const QString &name) {
    return QFile::remove(name);
}

bool FClose(FileHandle *handle) {
    if (handle) {
        // Deleting the QFile closes it. The handle is then cleared, so closing it twice does no
        // harm.
        delete Handle(*handle);
        *handle = nullptr;
    }
    return true;
}

unsigned FSize(FileHandle handle) {
    if (!handle)
        return 0;
    const qint64 size = Handle(handle)->size();
    // A size too large for unsigned is reported as 0, just like an empty file or a null handle.
    return size > 0 && size <= std::numeric_limits<unsigned>::max() ? unsigned(size) : 0;
}

bool FExist(const QString &name) {
    QFile f(name);
    // The trial open makes a file that can't be read count as absent.
    return QFileInfo(name).isFile() && f.open(QIODevice::ReadOnly);
}

unsigned FRead(FileHandle handle, unsigned count, void *buffer) {
    if (!handle || !buffer)
        return 0;
    const qint64 n = Handle(handle)->read(static_cast<char *>(buffer), count);
    return n > 0 ? unsigned(n) : 0;
}

bool FWrite(FileHandle handle, unsigned count, const void *buffer) {
    if (!handle || (!buffer && count))
        return false;
    return Handle(handle)->write(static_cast<const char *>(buffer), count) == qint64(count);
}

bool FSeek(FileHandle handle, unsigned position) {
    return handle && Handle(handle)->seek(position);
}

bool LoadFile(const QString &name, void **data, unsigned *size) {
    if (!data || !size)
        return false;
    *data = nullptr;
    *size = 0;
    FileHandle h = nullptr;
    if (!FOpenRO(name, &h))
        return false;
    const qint64 fileSize = Handle(h)->size();
    // The upper bound leaves room for the extra zero byte within unsigned. An empty file counts as
    // a failure.
    if (fileSize <= 0 || fileSize >= std::numeric_limits<unsigned>::max()) {
        FClose(&h);
        return false;
    }
    auto *buffer = static_cast<char *>(std::malloc(size_t(fileSize) + 1));
    if (!buffer) {
        FClose(&h);
        return false;
    }
    const unsigned n = FRead(h, unsigned(fileSize), buffer);
    FClose(&h);
    if (n == 0) {
        std::free(buffer);
        return false;
    }
    // The size handed back is what was read, not what the file announced: 10 bytes read put the
    // zero at index 10 and return 10.
    buffer[n] = 0;
    *data = buffer;
    *size = n;
    return true;
}

bool SaveFile(const QString &name, const void *data, unsigned size) {
    FileHandle h = nullptr;
    if (!FCreate(name, &h))
        return false;
    const bool ok = FWrite(h, size, data);
    FClose(&h);
    return ok;
}

bool LoadRsc(const QString &name, void **data, int *size) {
    if (!data || !size)
        return false;
    const QString part = LastPart(name);
    // The lock is held through the copy, so the entry can't be replaced between the size check and
    // memcpy. On failure the outputs are left untouched.
    QMutexLocker lock(&resourceLock);
    for (const auto &r : builtinResources) {
        if (part.compare(QLatin1String(r.name), Qt::CaseInsensitive) != 0)
            continue;
        if (r.bytes.isEmpty())
            return false;
        auto *copy = static_cast<char *>(std::malloc(size_t(r.bytes.size()) + 1));
        if (!copy)
            return false;
        std::memcpy(copy, r.bytes.data(), size_t(r.bytes.size()));
        copy[r.bytes.size()] = 0;
        *data = copy;
        *size = int(r.bytes.size());
        return true;
    }
    return false;
}

void SetBuiltinResource(const QString &name, QByteArrayView bytes) {
    QMutexLocker lock(&resourceLock);
    // The full name is compared here, without cutting off a folder; an unknown name changes
    // nothing, and an empty view makes the resource unavailable again.
    for (auto &r : builtinResources)
        if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
            r.bytes = bytes;
}

} // namespace dgn
