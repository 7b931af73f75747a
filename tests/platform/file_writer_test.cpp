// A writer killed in the middle of a write keeps the old file whole and leaves its temporary file beside
// it; the next write of that file removes such leftovers, but never a temporary file a live writer holds.
#include "platform/file_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The temporary files of writers beside `name` in `folder`.
QStringList Leftovers(const QString &folder, const QString &name) {
    return QDir(folder).entryList({QStringLiteral(".") + name + QStringLiteral(".*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// Run by KilledWriterLeavesNothingForTheNextWrite only: the write is stopped by the file-size limit's
// signal after its first bytes, as a kill -9 would stop it.
TEST(FileWriterChild, DiesWhileWriting) {
    const char *path = std::getenv("PELMORA_WRITER_CHILD");
    if (!path)
        GTEST_SKIP() << "run by FileWriter.KilledWriterLeavesNothingForTheNextWrite";
    const rlimit none{0, 0}, size{64 * 1024, 64 * 1024};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &none), 0);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &size), 0);
    WriteFileWhole(QString::fromLocal8Bit(path), QByteArray(4 << 20, 'n'));
    FAIL() << "the write went on past the limit";
}

TEST(FileWriter, KilledWriterLeavesNothingForTheNextWrite) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("L1.HEA"));
    ASSERT_TRUE(WriteFileWhole(path, "old\r\n"));

    const std::string self = "/proc/self/exe";
    const std::string filter = "--gtest_filter=FileWriterChild.DiesWhileWriting";
    const std::string child = "PELMORA_WRITER_CHILD=" + QFile::encodeName(path).toStdString();
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(const_cast<char *>(child.c_str()));
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(self.c_str()), const_cast<char *>(filter.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was to die inside the write";
    EXPECT_EQ(ReadAll(path), "old\r\n");
    ASSERT_EQ(Leftovers(folder.path(), QStringLiteral("L1.HEA")).size(), 1);

    // Another file's leftover and the user's own files of like names are not the writer's of this one.
    const QStringList kept = {QStringLiteral(".L1.HEA.bak"), QStringLiteral(".L1.HEA.backup7"),
                              QStringLiteral(".L2.HEA.Ab12Cd"), QStringLiteral("L1.HEA.Ab12Cd")};
    for (const QString &name : kept)
        ASSERT_TRUE(WriteFileWhole(folder.filePath(name), "mine"));

    ASSERT_TRUE(WriteFileWhole(path, "new\r\n"));
    EXPECT_EQ(ReadAll(path), "new\r\n");
    QStringList left = Leftovers(folder.path(), QStringLiteral("L1.HEA"));
    left.sort();
    EXPECT_EQ(left, QStringList({QStringLiteral(".L1.HEA.backup7"), QStringLiteral(".L1.HEA.bak")}));
    for (const QString &name : kept)
        EXPECT_EQ(ReadAll(folder.filePath(name)), "mine") << name.toStdString();
}

TEST(FileWriter, TemporaryFileOfALiveWriterIsKept) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("L1.HEA"));
    const QString live = folder.filePath(QStringLiteral(".L1.HEA.Zx81Qw"));
    ASSERT_TRUE(WriteFileWhole(live, "half"));
    // Another writer, still at work, holds its temporary file locked.
    const int fd = ::open(QFile::encodeName(live).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_TRUE(WriteFileWhole(path, "one"));
    EXPECT_EQ(ReadAll(live), "half");
    ::close(fd);
    ASSERT_TRUE(WriteFileWhole(path, "two"));
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_EQ(ReadAll(path), "two");
}

} // namespace
