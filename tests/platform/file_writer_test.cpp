// A writer killed in the middle of a write keeps the old file whole and leaves its temporary file beside
// it; the next write of that file removes such leftovers, but never a temporary file a live writer holds.
#include "platform/file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    const QString target = QString::fromLocal8Bit(path);
    if (std::getenv("PELMORA_WRITER_CHILD_LIBRARY")) {
        // A library writing its file by name, as the PDF engine and the spreadsheet writer do.
        WriteFileThrough(target, [](const QString &temporary) {
            QFile f(temporary);
            return f.open(QIODevice::WriteOnly) && f.write(QByteArray(4 << 20, 'n')) > 0 && f.flush();
        });
    } else {
        WriteFileWhole(target, QByteArray(4 << 20, 'n'));
    }
    FAIL() << "the write went on past the limit";
}

// Runs DiesWhileWriting on `path` in a child; true when it died inside the write.
bool ChildDiesWhileWriting(const QString &path, bool library) {
    const std::string self = "/proc/self/exe";
    const std::string filter = "--gtest_filter=FileWriterChild.DiesWhileWriting";
    const std::string child = "PELMORA_WRITER_CHILD=" + QFile::encodeName(path).toStdString();
    std::string through = "PELMORA_WRITER_CHILD_LIBRARY=1";
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(const_cast<char *>(child.c_str()));
    if (library)
        envp.push_back(through.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(self.c_str()), const_cast<char *>(filter.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
}

TEST(FileWriter, KilledWriterLeavesNothingForTheNextWrite) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("L1.HEA"));
    ASSERT_TRUE(WriteFileWhole(path, "old\r\n"));

    ASSERT_TRUE(ChildDiesWhileWriting(path, false)) << "the child was to die inside the write";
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

// A library's file killed in the middle of its writing leaves the file of the name as it was.
TEST(FileWriter, KilledLibraryLeavesTheOldFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Assembly 9000004.pdf"));
    ASSERT_TRUE(WriteFileWhole(path, "old\n"));
    ASSERT_TRUE(ChildDiesWhileWriting(path, true)) << "the child was to die inside the write";
    EXPECT_EQ(ReadAll(path), "old\n");
    // The next write sweeps what the killed one left.
    ASSERT_TRUE(WriteFileThrough(path, [](const QString &temporary) {
        QFile f(temporary);
        return f.open(QIODevice::WriteOnly) && f.write("new\n") == 4;
    }));
    EXPECT_EQ(ReadAll(path), "new\n");
    EXPECT_TRUE(Leftovers(folder.path(), QFileInfo(path).fileName()).isEmpty());
}

// A file a library wrote takes its name only when its end shows it whole: a PDF or spreadsheet cut short
// by a full disk (the library saw no error) keeps the earlier file and says so.
QByteArray Pdf() {
    QByteArray pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 /Root 1 0 R >>\n";
    return pdf + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
}
QByteArray EmptyZip() {
    return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
}
QByteArray OneFileZip() {
    const QByteArray name = "a", data = "hello";
    QByteArray local = QByteArray("PK\x03\x04", 4) + QByteArray(22, '\0');
    local += char(name.size()) + QByteArray(3, '\0') + name + data;
    QByteArray central = QByteArray("PK\x01\x02", 4) + QByteArray(24, '\0');
    central += char(name.size()) + QByteArray(17, '\0') + name;
    QByteArray end = QByteArray("PK\x05\x06", 4) + QByteArray(4, '\0') + QByteArray("\x01\0\x01\0", 4);
    const auto little = [](quint32 v) {
        return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF) + char((v >> 16) & 0xFF) + char(v >> 24);
    };
    end += little(quint32(central.size())) + little(quint32(local.size())) + QByteArray(2, '\0');
    return local + central + end;
}

struct WrittenCase {
    const char *name;
    FileForm form;
    QByteArray bytes;
    bool whole;
};

class FileThroughForms : public testing::TestWithParam<WrittenCase> {};

TEST_P(FileThroughForms, NameTakenOnlyWhenWhole) {
    const WrittenCase &c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("out.file"));
    ASSERT_TRUE(WriteFileWhole(path, "earlier"));
    QString why;
    const bool ok = WriteFileThrough(
        path,
        [&](const QString &temporary) {
            QFile f(temporary);
            return f.open(QIODevice::WriteOnly) && f.write(c.bytes) == c.bytes.size();
        },
        &why, c.form);
    EXPECT_EQ(ok, c.whole) << why.toStdString();
    EXPECT_EQ(ReadAll(path), c.whole ? c.bytes : QByteArray("earlier"));
    EXPECT_EQ(why.isEmpty(), c.whole) << why.toStdString();
    EXPECT_TRUE(Leftovers(folder.path(), QStringLiteral("out.file")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FileThroughForms,
    testing::Values(WrittenCase{"PdfWhole", FileForm::Pdf, Pdf(), true},
                    WrittenCase{"PdfCutShort", FileForm::Pdf, Pdf().left(Pdf().size() - 12), false},
                    WrittenCase{"PdfMissingABlockInTheMiddle", FileForm::Pdf, Pdf().remove(10, 8), false},
                    WrittenCase{"PdfEmpty", FileForm::Pdf, QByteArray(), false},
                    WrittenCase{"ZipEmptyWhole", FileForm::Zip, EmptyZip(), true},
                    WrittenCase{"ZipWhole", FileForm::Zip, OneFileZip(), true},
                    WrittenCase{"ZipCutShort", FileForm::Zip, OneFileZip().chopped(5), false},
                    WrittenCase{"ZipMissingABlockInTheMiddle", FileForm::Zip, OneFileZip().remove(30, 3),
                                false},
                    WrittenCase{"AnyBytes", FileForm::Any, QByteArray("tiff"), true}),
    [](const testing::TestParamInfo<WrittenCase> &info) { return std::string(info.param.name); });

// The writer's temporary file names the file it is for, so that a message about a job names the user's file.
TEST(FileWriter, TemporaryNamesItsTarget) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const FileThrough file(folder.filePath(QStringLiteral("Assembly 9000004.pdf")));
    ASSERT_TRUE(file.IsOpen()) << file.Why().toStdString();
    EXPECT_EQ(QFileInfo(file.Temporary()).absolutePath(), QFileInfo(file.Path()).absolutePath());
    EXPECT_EQ(FileThroughTarget(file.Temporary()), file.Path());
    EXPECT_TRUE(FileThroughTarget(file.Path()).isEmpty());
    EXPECT_TRUE(FileThroughTarget(folder.filePath(QStringLiteral(".a.pdf.bak"))).isEmpty());
}

} // namespace
