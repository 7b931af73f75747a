#include "platform/file_writer.h"

#include "platform/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every byte, through short writes and interruptions; errno set on failure.
bool WriteAll(int fd, const char *data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 20)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// A writer's temporary file beside `target`: "." + the file's name + "." + six letters or digits.
bool IsTemporaryName(const QString &name, const QString &prefix) {
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i)
        if (name[i].unicode() > 0x7F || !name[i].isLetterOrNumber())
            return false;
    return true;
}

// Removes what writers killed before their rename left beside the target. A live writer keeps its
// temporary file locked until the rename, so a file that can be locked has no writer any more.
void RemoveLeftovers(const QFileInfo &target) {
    const QString prefix = QStringLiteral(".") + target.fileName() + QStringLiteral(".");
    const QDir folder(target.absolutePath());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!IsTemporaryName(name, prefix))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.constData(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// A new temporary file beside the target, locked for as long as it is open; -1 with errno on failure.
int CreateTemporary(const QFileInfo &target, QByteArray *name) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A fresh name in the same folder (O_EXCL), so that the rename stays on one file system.
        *name =
            QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()) + ".XXXXXX";
        const int fd = ::mkostemp(name->data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat st {};
        // Another writer's sweep may have taken the file between its making and the lock.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

bool WriteFileWhole(const QString &path, const QByteArray &bytes, QString *why) {
    const QFileInfo target(path);
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    RemoveLeftovers(target);
    QByteArray tempName;
    const int fd = CreateTemporary(target, &tempName);
    if (fd < 0) {
        if (why)
            *why = SystemReason(errno);
        return false;
    }
    struct stat old {};
    const mode_t mode = ::stat(finalName.constData(), &old) == 0 && S_ISREG(old.st_mode)
                            ? (old.st_mode & 07777)
                            : mode_t(S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    // A full disk may show only at fsync or close (delayed allocation, network folders).
    bool ok = WriteAll(fd, bytes.constData(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // The lock lives while a descriptor of the file is open: a copy keeps it until the rename.
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock < 0 && ok) {
        ok = false;
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(tempName.constData(), finalName.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok)
        ::unlink(tempName.constData());
    if (lock >= 0)
        ::close(lock);
    if (!ok) {
        if (why)
            *why = SystemReason(error);
    }
    return ok;
}

QString FileNotWrittenText(const QString &path, const QString &why) {
    const QFileInfo file(path);
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    const QString text = why.isEmpty()
                             ? QStringLiteral("The file %1 could not be written.").arg(shown)
                             : QStringLiteral("The file %1 could not be written: %2.").arg(shown, why);
    return file.isFile() ? text + QStringLiteral("\n\nThe file as it was before is kept.") : text;
}

bool WriteFileOrTell(const QString &path, const QByteArray &bytes) {
    QString why;
    if (WriteFileWhole(path, bytes, &why))
        return true;
    ShowMessageBox(FileNotWrittenText(path, why), MB_OK | MB_ICONSTOP);
    return false;
}

bool WriteFileThrough(const QString &path, const std::function<bool(const QString &temporary)> &write,
                      QString *why) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        if (why)
            *why = folder.errorString();
        return false;
    }
    const QString temporary = folder.filePath(QFileInfo(path).fileName());
    QFile written(temporary);
    if (!write(temporary))
        return false; // the library's own reason is the caller's
    if (!written.open(QIODevice::ReadOnly)) {
        if (why)
            *why = written.errorString();
        return false;
    }
    const QByteArray bytes = written.readAll();
    if (written.error() != QFileDevice::NoError) {
        if (why)
            *why = written.errorString();
        return false;
    }
    return WriteFileWhole(path, bytes, why);
}

bool GiveUsualPermissions(const QString &path) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask) == 0;
}
