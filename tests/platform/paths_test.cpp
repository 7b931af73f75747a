// Stored Windows paths and file look-up whatever the case of the names.
#include "platform/paths.h"

#include "platform/app_globals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Each backslash becomes a slash and nothing else changes: the two leading ones of a server path
// stay two, and "%s" is kept.
TEST(Paths, FromStoredPathTurnsBackslashes) {
    const struct {
        QString in, out;
    } cases[] = {
        {"DATA\\PELMORA.MDB", "DATA/PELMORA.MDB"},
        {"\\\\server\\share\\x", "//server/share/x"},
        {"/already/posix", "/already/posix"},
        {"", ""},
        {"LAY\\%s", "LAY/%s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FromStoredPath(c.in), c.out) << c.in.toStdString();
}

// Gives each test a small tree with mixed-case names. The three spellings of the notes file can
// exist side by side only on a file system that tells case apart.
class FindNoCase : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        ASSERT_TRUE(QDir(root).mkpath("Cat/Data"));
        touch("Cat/Data/PELMORA.MDB");
        touch("Cat/Data/pelmora.cnk");
        // Two case variants: the exact spelling must win, else the first by name.
        touch("Cat/Data/Notes.txt");
        // First of the three by code point, since capitals sort before small letters: "NOTES.TXT",
        // "Notes.txt", "notes.TXT".
        touch("Cat/Data/NOTES.TXT");
        touch("Cat/Data/notes.TXT");
    }
    void touch(const QString &rel) {
        QFile f(root + "/" + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir tmp;
    QString root;
};

TEST_F(FindNoCase, FindsEachComponentWhateverItsCase) {
    // A doubled slash collapses to one while a "." component stays. "notes.txt" matches no
    // spelling exactly, so the first by name, "NOTES.TXT", is returned.
    const struct {
        QString asked, found;
    } cases[] = {
        {"Cat/Data/PELMORA.MDB", "Cat/Data/PELMORA.MDB"},
        {"cat/data/pelmora.mdb", "Cat/Data/PELMORA.MDB"},
        {"CAT/DATA/PELMORA.CNK", "Cat/Data/pelmora.cnk"},
        {"CAT/DATA", "Cat/Data"},
        {"cat//data/./Pelmora.Mdb", "Cat/Data/./PELMORA.MDB"},
        {"Cat/Data/NOTES.TXT", "Cat/Data/NOTES.TXT"},
        {"Cat/Data/notes.txt", "Cat/Data/NOTES.TXT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindFileNoCase(root + "/" + c.asked), root + "/" + c.found) << c.asked.toStdString();
}

TEST_F(FindNoCase, ReturnsTheInputWhenNothingMatches) {
    // The file is missing, then a folder, then the path goes on below a file. The input comes back
    // as given, without correcting the parts that did match: "cat/data" does not become
    // "Cat/Data".
    for (const QString asked :
         {"cat/data/missing.mdb", "nothere/data/PELMORA.MDB", "cat/data/pelmora.mdb/below"}) {
        const QString path = root + "/" + asked;
        EXPECT_EQ(FindFileNoCase(path), path);
    }
    EXPECT_EQ(FindFileNoCase(QString()), QString());
}

// The names of a folder are kept between look-ups: a file added, removed or renamed after a look-up is
// seen by the next one, whether the folder changed just now or its time says long ago.
TEST_F(FindNoCase, FolderChangesAreSeenByTheNextLookUp) {
    const QString data = root + "/Cat/Data/";
    for (const bool longAgo : {false, true}) {
        int step = 0;
        // Called after each change to the folder. In the second round it moves the folder's times
        // to an hour ago plus 1 s, then 2 s and so on. The increment stands in the first
        // initializer, which is evaluated before the second, so both times use the same step.
        auto changed = [&] {
            if (!longAgo)
                return;
            // A distinct time an hour back for each change, as a folder changed long before.
            const timespec times[2] = {{time(nullptr) - 3600 + ++step, 0}, {time(nullptr) - 3600 + step, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(data).constData(), times, 0), 0);
        };
        changed();
        // Looks the name up before the file exists, so that the next look-up would fail if it
        // relied on the names seen here.
        EXPECT_EQ(FindFileNoCase(data + "d0001.wmf"), data + "d0001.wmf");
        touch("Cat/Data/D0001.WMF");
        changed();
        EXPECT_EQ(FindFileNoCase(data + "d0001.wmf"), data + "D0001.WMF");
        ASSERT_TRUE(QFile::rename(data + "D0001.WMF", data + "D0001.wmf"));
        changed();
        EXPECT_EQ(FindFileNoCase(data + "d0001.WMF"), data + "D0001.wmf");
        touch("Cat/Data/D0001.WMF");
        changed();
        EXPECT_EQ(FindFileNoCase(data + "d0001.wmf"), data + "D0001.WMF") << "the least by code point";
        // Removes both spellings so that the second round starts from the same folder as the
        // first.
        ASSERT_TRUE(QFile::remove(data + "D0001.WMF") && QFile::remove(data + "D0001.wmf"));
        changed();
        EXPECT_EQ(FindFileNoCase(data + "d0001.wmf"), data + "d0001.wmf");
    }
}

TEST_F(FindNoCase, WorksOnRelativePaths) {
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    // The result stays relative, and a leading "./" is kept.
    EXPECT_EQ(FindFileNoCase("cat/DATA/pelmora.mdb"), "Cat/Data/PELMORA.MDB");
    EXPECT_EQ(FindFileNoCase("./CAT/Data"), "./Cat/Data");
    QDir::setCurrent(before);
}

TEST_F(FindNoCase, ProgramFilesAreFoundInTheProgramFolder) {
    // A global shared with other tests; the checks below do not return early, so it is always
    // restored.
    const QString before = ProgramFolder;
    ProgramFolder = root + "/Cat/Data";
    EXPECT_EQ(ProgramFilePath("pelmora.MDB"), root + "/Cat/Data/PELMORA.MDB");
    // A file that is not there gives the path it would have in the program folder, spelled as
    // asked.
    EXPECT_EQ(ProgramFilePath("PELBLOCK.PEL"), root + "/Cat/Data/PELBLOCK.PEL");
    ProgramFolder = before;
}

} // namespace
