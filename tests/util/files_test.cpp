/*
 * Checks the path and file helpers: joining and resolving paths, finding names whatever their
 * case, creating nested folders, copying between folders and reading whole text files. The path
 * tests are tables of plain strings and touch no disk. The file tests each build their own
 * temporary folder, fill it through WriteFile and judge the outcome through ReadAll, Qt's file
 * classes or the helper's own result. Where reading may put up a message, a MessageBoxRecorder is
 * created before the first read so that the boxes can be counted afterwards.
 */
#include "util/files.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns void because a fatal gtest assertion needs it; a failed open leaves only this helper,
// and the calling test runs on. The QFile closes on return, so the bytes are in the file before
// the caller reads it.
void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that can't be opened and an empty one both give an empty array, so compare the result
// with non-empty content, as the copy test does.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Paths, JoinPath) {
    EXPECT_EQ(JoinPath("PELMORA.MDB", ""), QStringLiteral("PELMORA.MDB"));
    EXPECT_EQ(JoinPath("PELMORA.MDB", "/data"), QStringLiteral("/data/PELMORA.MDB"));
    EXPECT_EQ(JoinPath("PELMORA.MDB", "/"), QStringLiteral("/PELMORA.MDB"));
}

TEST(Paths, MakeAbsolutePath) {
    struct Case {
        const char *path;
        const char *base;
        const char *out;
    };
    // For "..\\REQ" against "C:\\APP\\DATA", the backslashes turn into slashes and the ".." takes
    // off DATA, giving "C:/APP/REQ". "C:DATA" stays as it is, and so does "../REQ" against "data",
    // a base with no parent to climb to. ".hidden" starts with a dot but is neither "./" nor
    // "../", and is expected back unchanged.
    const Case cases[] = {
        {"C:DATA", "/app/data", "C:DATA"},
        {"\\\\SERVER\\SHARE\\X", "/app/data", "//SERVER/SHARE/X"},
        {"/abs/x", "/app/data", "/abs/x"},
        {"\\abs\\x", "/app/data", "/abs/x"},
        {"..\\REQ", "/app/data", "/app/REQ"},
        {"..\\REQ", "C:\\APP\\DATA", "C:/APP/REQ"},
        {"../REQ", "/app/data/", "/app/REQ"},
        {"../REQ", "/app", "/REQ"},
        {"../REQ", "data", "../REQ"},
        {".\\REQ", "/app/data", "/app/data/REQ"},
        {".hidden", "/app/data", ".hidden"},
        {"REQ\\SUB", "/app/data", "/app/data/REQ/SUB"},
        {"REQ", "", "REQ"},
        {"./REQ", "", "./REQ"},
    };
    for (const Case &c : cases) {
        // MakeAbsolutePath rewrites its argument in place, so each row needs a fresh string.
        QString path = QString::fromLatin1(c.path);
        MakeAbsolutePath(path, QString::fromLatin1(c.base));
        EXPECT_EQ(path, QLatin1String(c.out)) << c.path << " against " << c.base;
    }
}

TEST(Files, ExistenceWhateverTheCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath("pelmora.mdb"), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("Lang"));
    WriteFile(dir.filePath("Lang/french.mdb"), "x");

    struct Case {
        QString path;
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {dir.filePath("pelmora.mdb"), true, false},
        {dir.filePath("PELMORA.MDB"), true, false},
        {dir.filePath("LANG"), true, true},
        {dir.filePath("LANG/*.MDB"), true, false},
        {dir.filePath("lang/?rench.*"), true, false},
        {dir.filePath("LANG/*.PEL"), false, false},
        {dir.filePath("DATALOCK.PEL"), false, false},
        {dir.path(), true, true},
        {QString(), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(DirectoryExists(c.path), c.folder) << c.path.toStdString();
    }
}

TEST(Files, MakeDirectoriesCreatesEveryMissingLevel) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The working folder belongs to the whole process, so creating folders must not leave it
    // changed.
    const QString cwd = QDir::currentPath();
    const QString deep = dir.filePath("ONE/TWO/THREE");
    // The trailing slash must neither make the call fail nor keep the last level, THREE, from
    // being created.
    EXPECT_TRUE(MakeDirectories(deep + "/"));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(MakeDirectories(deep)) << "an existing folder is success";
    EXPECT_EQ(QDir::currentPath(), cwd);

    WriteFile(dir.filePath("plain"), "x");
    EXPECT_FALSE(MakeDirectories(dir.filePath("plain/below"))) << "a file in the way";
}

TEST(Files, CopyFileBetweenDirs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("src"), dst = dir.filePath("dst");
    ASSERT_TRUE(QDir().mkpath(src));
    ASSERT_TRUE(QDir().mkpath(dst));
    WriteFile(src + "/annot.mdb", "new");
    WriteFile(dst + "/ANNOT.MDB", "old");

    // An empty third argument keeps the source name for the copy. The three refusals are an empty
    // source name, a source that isn't there and a target folder that isn't there.
    EXPECT_FALSE(CopyFileBetweenDirs("", src, "", dst));
    EXPECT_FALSE(CopyFileBetweenDirs("MISSING.MDB", src, "", dst));
    EXPECT_FALSE(CopyFileBetweenDirs("ANNOT.MDB", src, "", dir.filePath("nowhere")));

    // The source is found whatever its case; the old target, in another case, is replaced.
    EXPECT_TRUE(CopyFileBetweenDirs("ANNOT.MDB", src, "", dst));
    EXPECT_EQ(ReadAll(dst + "/ANNOT.MDB"), QByteArray("new"));
    // One entry shows that the copy went into ANNOT.MDB and left no annot.mdb, the source's name
    // on disk, beside it.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files).size(), 1);

    EXPECT_TRUE(CopyFileBetweenDirs("annot.mdb", src, "COPY.MDB", dst));
    EXPECT_EQ(ReadAll(dst + "/COPY.MDB"), QByteArray("new"));
}

TEST(Files, ReadTextFileWholeWithZeroByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 70000 bytes is more than a 16-bit length can hold. The letters repeat every 26 bytes, so a
    // block read twice shows up: byte 65536 is 'q' (65536 % 26 = 16) where byte 0 is 'a'.
    QByteArray bytes(70000, 'a');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    bytes[1] = '\0'; // an inner zero byte must not end the read
    WriteFile(dir.filePath("big.txt"), bytes);
    WriteFile(dir.filePath("empty.txt"), "");
    WriteFile(dir.filePath("be.txt"), "\xFE\xFFx");

    MessageBoxRecorder boxes;
    QByteArray text;
    ASSERT_TRUE(ReadTextFile(dir.filePath("big.txt"), text));
    EXPECT_EQ(text, bytes);
    // The terminator lies just past the counted bytes, so the text can also be handed to code that
    // expects a C string.
    EXPECT_EQ(text.constData()[text.size()], '\0');

    // The buffer still holds the big file here, so an empty file must clear it and still count as
    // success.
    EXPECT_TRUE(ReadTextFile(dir.filePath("empty.txt"), text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(ReadTextFile(dir.filePath("be.txt"), text)) << "only the little-endian mark is refused";
    EXPECT_FALSE(ReadTextFile(dir.filePath("missing.txt"), text));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(Files, ReadTextFileRefusesUtf16) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The "%s" must appear in the message as it stands, which fails if the path is ever used as a
    // printf format.
    const QString path = dir.filePath("unicode %s.txt");
    // The literal is split because 'a' and 'b' are hex digits and would be drawn into the \xFE
    // escape. The length of 6 is given since the text holds zero bytes, and a plain C string would
    // end after three.
    WriteFile(path, QByteArray("\xFF\xFE"
                               "a\0b\0",
                               6));

    MessageBoxRecorder boxes;
    QByteArray text = "stale";
    EXPECT_FALSE(ReadTextFile(path, text));
    EXPECT_TRUE(text.isEmpty());
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().first(),
              QStringLiteral("The file %1 is Unicode and cannot be used with ANSI version of "
                             "this software")
                  .arg(path));
}

} // namespace
