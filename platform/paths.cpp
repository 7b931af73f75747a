#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The names of one folder by their case-folded form (the least by code point among case variants),
// valid while the folder keeps its identity and modification time.
struct FolderIndex {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 mtime = -1; // nanoseconds
    bool racy = true;  // read within the file system's clock step of a change: read again next time
    QHash<QString, QString> names;
};

QMutex indexLock;
QHash<QString, FolderIndex> folderIndexes;
constexpr qsizetype MaxIndexedFolders = 64;
constexpr qint64 ClockStepNs = 2'000'000'000;

void ReadFolder(const QString &dir, FolderIndex &index) {
    index.names.clear();
    DIR *d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return;
    while (const dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        const QString name = QFile::decodeName(n);
        QString &least = index.names[name.toCaseFolded()];
        if (least.isEmpty() || name < least)
            least = name;
    }
    ::closedir(d);
}

// The entry of the folder whose name matches `part` whatever its case; empty when none.
QString MatchInFolder(const QString &dir, const QString &part) {
    struct stat st {};
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    const QString key = QFileInfo(dir).absoluteFilePath();
    const QMutexLocker lock(&indexLock);
    auto it = folderIndexes.find(key);
    if (it == folderIndexes.end()) {
        if (folderIndexes.size() >= MaxIndexedFolders)
            folderIndexes.clear();
        it = folderIndexes.insert(key, FolderIndex{});
    }
    FolderIndex &index = *it;
    if (index.racy || index.mtime != mtime || index.inode != st.st_ino || index.device != st.st_dev) {
        ReadFolder(dir, index);
        index.device = st.st_dev;
        index.inode = st.st_ino;
        index.mtime = mtime;
        // A change in the same clock step as the reading would leave the time as it is.
        const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
        index.racy = now - mtime < ClockStepNs;
    }
    return index.names.value(part.toCaseFolded());
}

} // namespace

QString FromStoredPath(const QString &stored) {
    QString out = stored;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QString FindFileNoCase(const QString &path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;

    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const QString dir = found.isEmpty() ? QStringLiteral(".") : found;
        const QString exact = found.isEmpty()                    ? part
                              : found.endsWith(QLatin1Char('/')) ? found + part
                                                                 : found + QLatin1Char('/') + part;
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
            found = exact;
            continue;
        }
        // Among several case variants the least by code point wins, whatever order the file
        // system lists them in.
        const QString match = MatchInFolder(dir, part);
        if (match.isEmpty())
            return path;
        found = found.isEmpty()                    ? match
                : found.endsWith(QLatin1Char('/')) ? found + match
                                                   : found + QLatin1Char('/') + match;
    }
    if (path.endsWith(QLatin1Char('/')) && !found.endsWith(QLatin1Char('/')))
        found += QLatin1Char('/');
    return found;
}
