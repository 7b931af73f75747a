#include "util/files.h"

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "util/load_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QChar kSlash = QLatin1Char('/');

// The folder part of a path and its last component.
void SplitLast(const QString &path, QString &folder, QString &name) {
    const qsizetype slash = path.lastIndexOf(kSlash);
    if (slash < 0) {
        folder = QStringLiteral(".");
        name = path;
    } else {
        folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
        name = path.mid(slash + 1);
    }
}

QString WithoutTrailingSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(kSlash))
        folder.chop(1);
    return folder;
}

} // namespace

bool FileExists(const QString &path) {
    if (path.isEmpty())
        return false;
    QString folder, name;
    SplitLast(path, folder, name);
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        // QDir name filters match whatever the case unless asked otherwise.
        const QDir dir(FindFileNoCase(folder));
        return !dir.entryList({name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty();
    }
    return QFileInfo::exists(FindFileNoCase(path));
}

bool DirectoryExists(const QString &folder) {
    return !folder.isEmpty() && QFileInfo(FindFileNoCase(folder)).isDir();
}

QString JoinPath(const QString &name, const QString &folder) {
    if (folder.isEmpty())
        return name;
    return folder.endsWith(kSlash) ? folder + name : folder + kSlash + name;
}

void MakeAbsolutePath(QString &path, const QString &base) {
    path = FromStoredPath(path);
    const QString folder = WithoutTrailingSlash(FromStoredPath(base));
    if (folder.isEmpty() || path.startsWith(kSlash) || path.contains(QLatin1Char(':')))
        return;
    if (path.startsWith(QLatin1StringView("./"))) {
        path = JoinPath(path.mid(2), folder);
    } else if (path.startsWith(QLatin1StringView("../"))) {
        const qsizetype slash = folder.lastIndexOf(kSlash);
        if (slash >= 0)
            path = folder.left(slash) + kSlash + path.mid(3);
    } else if (!path.startsWith(QLatin1Char('.'))) {
        path = JoinPath(path, folder);
    }
}

bool MakeDirectories(const QString &path) {
    QString folder = path;
    MakeAbsolutePath(folder,
                     ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder);
    folder = WithoutTrailingSlash(folder);
    if (folder.isEmpty())
        return false;
    if (DirectoryExists(folder))
        return true;
    return QDir().mkpath(folder);
}

bool CopyFileBetweenDirs(const QString &name, const QString &sourceFolder, const QString &newName,
                         const QString &targetFolder) {
    if (name.isEmpty())
        return false;
    const QFileInfo source(FindFileNoCase(JoinPath(name, sourceFolder)));
    if (!source.isFile() || !DirectoryExists(targetFolder))
        return false;
    const QString target = JoinPath(newName.isEmpty() ? name : newName, FindFileNoCase(targetFolder));
    // A target of another case would survive beside the copy: remove it as well.
    const QString existing = FindFileNoCase(target);
    if (QFileInfo::exists(existing) && !QFile::remove(existing))
        return false;
    if (existing != target && QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source.filePath(), target);
}

bool ReadTextFile(const QString &path, QByteArray &text) {
    text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        QString message = LoadText(45245);
        const qsizetype at = message.indexOf(QLatin1StringView("%s"));
        if (at >= 0)
            message.replace(at, 2, path);
        ShowMessageBox(message, MB_OK | MB_ICONSTOP, QString());
        return false;
    }
    text = std::move(bytes);
    return true;
}
