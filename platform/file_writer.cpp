#include "platform/file_writer.h"

#include "platform/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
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

namespace {

// The mode a new file of the user gets: read and write as the umask allows (a library's own temporary
// file, such as a web engine's, is made for the owner alone).
mode_t UsualMode() {
    // Read without changing it: umask() would leave the other threads' new files unmasked for a moment.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value & 0777);
                break;
            }
    return 0666 & ~mask;
}

// Gives the temporary file, written and open on `fd`, the final name: the old file's permissions (a new
// file the usual ones), every byte on the disk, then the rename. The temporary file is removed on failure;
// errno set then.
bool Install(int fd, const QByteArray &tempName, const QByteArray &finalName) {
    struct stat old {};
    const mode_t mode = ::stat(finalName.constData(), &old) == 0 && S_ISREG(old.st_mode)
                            ? (old.st_mode & 07777)
                            : UsualMode();
    // A full disk may show only at fsync or close (delayed allocation, network folders).
    bool ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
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
    errno = error;
    return ok;
}

} // namespace

bool WriteFileWhole(const QString &path, const QByteArray &bytes, QString *why) {
    const QFileInfo target(path);
    RemoveLeftovers(target);
    QByteArray tempName;
    const int fd = CreateTemporary(target, &tempName);
    if (fd < 0) {
        if (why)
            *why = SystemReason(errno);
        return false;
    }
    if (!WriteAll(fd, bytes.constData(), bytes.size())) {
        const int error = errno;
        ::unlink(tempName.constData());
        ::close(fd);
        if (why)
            *why = SystemReason(error);
        return false;
    }
    if (!Install(fd, tempName, QFile::encodeName(target.absoluteFilePath()))) {
        if (why)
            *why = SystemReason(errno);
        return false;
    }
    return true;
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

namespace {

// The last bytes of a file, at most `count`.
QByteArray Tail(QFile &file, qint64 count) {
    const qint64 size = file.size();
    if (!file.seek(std::max<qint64>(0, size - count)))
        return {};
    return file.read(std::min(size, count));
}

quint32 Little32(const QByteArray &bytes, qsizetype at) {
    if (at < 0 || at + 4 > bytes.size())
        return 0;
    const auto b = [&](int i) { return quint32(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

bool PdfIsWhole(QFile &file) {
    QByteArray tail = Tail(file, 1024);
    while (!tail.isEmpty() && std::isspace(static_cast<unsigned char>(tail.back())))
        tail.chop(1);
    if (!tail.endsWith("%%EOF"))
        return false;
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool number = false;
    const qint64 offset = tail.mid(at + 9, tail.size() - 5 - at - 9).trimmed().toLongLong(&number);
    if (!number || offset <= 0 || offset >= file.size() || !file.seek(offset))
        return false;
    // A lost write in the middle moves the table away from where the end says it is.
    const QByteArray head = file.read(32);
    if (head.startsWith("xref"))
        return true;
    static const QRegularExpression stream(QStringLiteral("^\\d+\\s+\\d+\\s+obj"));
    return stream.match(QString::fromLatin1(head)).hasMatch();
}

bool ZipIsWhole(QFile &file) {
    const QByteArray tail = Tail(file, 22 + 0xFFFF);
    const qsizetype at = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (at < 0 || at + 22 > tail.size())
        return false;
    const qint64 end = file.size() - tail.size() + at;
    const quint32 size = Little32(tail, at + 12), offset = Little32(tail, at + 16);
    if (offset == 0xFFFFFFFFu || size == 0xFFFFFFFFu) // Zip64: its locator stands before the record
        return at >= 20 && tail.mid(at - 20, 4) == QByteArray("PK\x06\x07", 4);
    if (qint64(offset) + qint64(size) != end)
        return false;
    return size == 0 || (file.seek(offset) && file.read(4) == QByteArray("PK\x01\x02", 4));
}

// Says that a library wrote its file incomplete: its own failed writes went unseen.
QString NotWholeReason() {
    return QStringLiteral("the file was written incomplete, as when the disk is full");
}

} // namespace

bool FileIsWhole(const QString &path, FileForm form) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    switch (form) {
    case FileForm::Any:
        return true;
    case FileForm::Pdf:
        return PdfIsWhole(file);
    case FileForm::Zip:
        return ZipIsWhole(file);
    }
    return false;
}

FileThrough::FileThrough(const QString &path) : m_path(QFileInfo(path).absoluteFilePath()) {
    const QFileInfo target(m_path);
    RemoveLeftovers(target);
    QByteArray name;
    m_fd = CreateTemporary(target, &name);
    m_temporary = QFile::decodeName(name);
    if (m_fd < 0)
        m_why = SystemReason(errno);
}

FileThrough::~FileThrough() {
    if (m_fd >= 0 && !m_done)
        ::unlink(QFile::encodeName(m_temporary).constData());
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileThrough::Commit(FileForm form, QString *why) {
    const auto fail = [&](const QString &reason) {
        m_why = reason;
        if (why)
            *why = reason;
        return false;
    };
    if (m_fd < 0)
        return fail(m_why);
    if (m_done)
        return fail(QStringLiteral("the file was given its name before"));
    const QByteArray tempName = QFile::encodeName(m_temporary);
    // The library may have put a file of its own in the place of the one made for it.
    const int fd = ::open(tempName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = fd < 0 ? errno : EINVAL;
        if (fd >= 0)
            ::close(fd);
        return fail(SystemReason(error));
    }
    if (!FileIsWhole(m_temporary, form)) {
        ::close(fd);
        return fail(NotWholeReason());
    }
    m_done = true;
    if (!Install(fd, tempName, QFile::encodeName(m_path)))
        return fail(SystemReason(errno));
    return true;
}

QString FileThroughTarget(const QString &temporary) {
    const QFileInfo file(temporary);
    const QString name = file.fileName();
    if (name.size() < 9 || !name.startsWith(QLatin1Char('.')) || name[name.size() - 7] != QLatin1Char('.'))
        return {};
    const QString target = name.mid(1, name.size() - 8);
    if (!IsTemporaryName(name, QStringLiteral(".") + target + QStringLiteral(".")))
        return {};
    return file.dir().filePath(target);
}

bool WriteFileThrough(const QString &path, const std::function<bool(const QString &temporary)> &write,
                      QString *why, FileForm form) {
    FileThrough file(path);
    if (!file.IsOpen()) {
        if (why)
            *why = file.Why();
        return false;
    }
    if (!write(file.Temporary()))
        return false; // the library's own reason is the caller's
    return file.Commit(form, why);
}
