// Where a drawing comes from: the path rule of the DRAWING row and the kind found in its first bytes.
#include "drawing_test_support.h"

#include "drawing/drawing_reader.h"
#include "drawing/drawing_source.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// One row of the path rule. The fields up to stores are the input, the next three are the expected
// result. The drawing folder comes last with a default, so a row names it just when the folder
// itself is under test, as the rows with an empty one do.
struct PathCase {
    const char *name;
    const char *drawFile, *isDir, *longDir;
    bool stores;
    const char *path;
    bool isVector, isDgn;
    const char *folder = "C:\\DATA";
};

class PathRule : public testing::TestWithParam<PathCase> {};

TEST_P(PathRule, BuildsThePath) {
    const PathCase &c = GetParam();
    DrawingRow row;
    row.drawFile = QString::fromLatin1(c.drawFile);
    row.isDir = QString::fromLatin1(c.isDir);
    row.longDir = QString::fromLatin1(c.longDir);
    const DrawingPath p = BuildDrawingPath(row, c.stores, QString::fromLatin1(c.folder));
    EXPECT_EQ(p.path, QString::fromLatin1(c.path));
    EXPECT_EQ(p.isVector, c.isVector);
    EXPECT_EQ(p.isDgn, c.isDgn);
}

// The first character of drawFile can replace a file name. With "}" and "?" the longDir is joined
// to the drawing folder, so "SUB\x.pp" becomes "C:\DATA\SUB\x.pp", flagged vector for "}" despite
// its extension; with "|" longDir is the whole path. For isDir "F", a stored D1.TIF yields an
// empty path, which leaves the data to the store, while D1.Dwg and D1.dgn still yield a file.
INSTANTIATE_TEST_SUITE_P(
    Rows, PathRule,
    testing::Values(
        PathCase{"barWholeDgnPath", "|", "T", "D:\\PLANS\\a.dgn", true, "D:\\PLANS\\a.dgn", false, true},
        PathCase{"folderAndName", "plan.dxf", "T", "D:\\PLANS", true, "D:\\PLANS\\plan.dxf", true, false},
        PathCase{"braceUnderDrawingFolder", "}", "t", "SUB\\x.pp", true, "C:\\DATA\\SUB\\x.pp", true, false},
        PathCase{"questionUnderDrawingFolder", "?", "T", "y.DGN", false, "C:\\DATA\\y.DGN", false, true},
        PathCase{"storedRasterHasNoPath", "D1.TIF", "F", "", true, "", false, false},
        PathCase{"vectorIsAlwaysAFile", "D1.Dwg", "F", "", true, "C:\\DATA\\D1.Dwg", true, false},
        PathCase{"dgnIsAlwaysAFile", "D1.dgn", "", "", true, "C:\\DATA\\D1.dgn", false, true},
        PathCase{"filesWhenNotStored", "D1.PP", "F", "", false, "C:\\DATA\\D1.PP", false, false},
        PathCase{"shortNameIsNoExtension", "DWG", "F", "", false, "C:\\DATA\\DWG", false, false},
        // Without a drawing folder or a stored folder the name stays relative: no backslash before it.
        PathCase{"braceWithoutDrawingFolder", "}", "T", "SUB\\x.pp", true, "SUB\\x.pp", true, false, ""},
        PathCase{"questionWithoutDrawingFolder", "?", "T", "y.dgn", true, "y.dgn", false, true, ""},
        PathCase{"nameWithoutStoredFolder", "plan.dxf", "T", "", true, "plan.dxf", true, false},
        PathCase{"fileWithoutDrawingFolder", "D1.dxf", "F", "", true, "D1.dxf", true, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A long folder and name are kept whole: a cut path would open another file or none.
TEST(PathRule, LongPathsAreKeptWhole) {
    DrawingRow row;
    row.isDir = QStringLiteral("T");
    row.drawFile = QStringLiteral("PLAN.DXF");
    // This folder has 503 characters, so the expected path with its backslash and file name has
    // 512.
    row.longDir = QStringLiteral("D:\\") + QString(500, QLatin1Char('a'));
    EXPECT_EQ(BuildDrawingPath(row, true, {}).path, row.longDir + QStringLiteral("\\PLAN.DXF"));
    // The same longDir now goes behind a drawing folder of 300 characters. It is joined as it
    // stands, drive letter included, which gives 300 + 1 + 503 = 804 characters.
    row.drawFile = QStringLiteral("}");
    EXPECT_EQ(BuildDrawingPath(row, true, QString(300, QLatin1Char('c'))).path,
              QString(300, QLatin1Char('c')) + QLatin1Char('\\') + row.longDir);
}

// The flags are what the path rule derived from the name, the head is what the data begins with.
// Expected types: 0 for a PP head, 1 for a raster, 2 for a vector drawing, 3 for a QQ head, 4 for
// DGN.
struct HeadCase {
    const char *name;
    // Built from a plain literal, the array ends before the first zero byte: "PP\x03\x00" becomes
    // three bytes. A head that needs its zeros must be given with a length.
    QByteArray head;
    bool isVector, isDgn;
    int type;
    bool pcx;
};

class MagicFirst : public testing::TestWithParam<HeadCase> {};

TEST_P(MagicFirst, DetectsTheKind) {
    const HeadCase &c = GetParam();
    // Starts as true so that the rows expecting false also prove that the function writes the
    // flag.
    bool pcx = true;
    EXPECT_EQ(DrawingTypeFromHead(c.head, c.isVector, c.isDgn, &pcx), c.type);
    EXPECT_EQ(pcx, c.pcx);
}

// The first two rows set the name against the head: PP data flagged vector is still type 0, and QQ
// data flagged DGN is still type 3. The name decides where the head settles nothing, as with
// "AC10".
INSTANTIATE_TEST_SUITE_P(Heads, MagicFirst,
                         testing::Values(HeadCase{"ppNamedDwg", "PP\x03\x00", true, false, 0, false},
                                         HeadCase{"qqNamedDgn", "QQ\x01\x00", false, true, 3, false},
                                         HeadCase{"vectorByName", "AC10", true, false, 2, false},
                                         HeadCase{"dgnByName", "\x08\x09\xfe\x02", false, true, 4, false},
                                         HeadCase{"pcx", "\x0a\x05\x01\x08", false, false, 1, true},
                                         HeadCase{"otherImage", "\x89PNG", false, false, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

class Detect : public testing::Test {
protected:
    QTemporaryDir dir;
    drawtest::FakeStore store;

    // Returns the path of the written file. The file is closed when f goes out of scope, so its
    // bytes are on disk before a caller reads them.
    QString Write(const QString &relative, const QByteArray &bytes) {
        const QString path = dir.filePath(relative);
        // Opening a file for writing does not create its folders.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // An ASSERT cannot stand here, because it returns without a value and this function
        // returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(Detect, StoredDataByItsMagic) {
    // Codes up to 10 name a kind of drawing, those above 10 a failure. Two bytes of PP data count
    // as damaged (13), while 50 bytes with nothing after them count as incomplete (12).
    struct Case {
        QByteArray blob;
        int code, result;
    } cases[] = {{{}, 11, LoadMissing},
                 {"PP", 13, LoadDamaged},
                 {QByteArray("PP") + QByteArray(48, '\0'), 12, LoadIncomplete}, // a 50-byte header
                 {drawtest::TestPagePp(40, 30), 0, LoadOk},
                 {QByteArray("QQ") + QByteArray(100, '\0'), 3, LoadOk},
                 {QByteArray("\x0a\x05\x01\x08", 4), 1, LoadOk}};
    for (const Case &c : cases) {
        store.Blob = c.blob;
        // The empty path sends detection to the store's blob, and index 0 asks for the drawing
        // itself instead of a note item.
        const Detection d = DetectDrawing(store, DrawingPath{}, 0);
        EXPECT_EQ(d.code, c.code);
        // Kinds are not passed to DetectionToResult; for them 0 is compared with LoadOk.
        EXPECT_EQ(d.code > 10 ? DetectionToResult(d.code) : 0, c.result);
    }
}

TEST_F(Detect, NotePagesReadTheirItem) {
    // Note items count from 1: index 2 reads the PP page, index 1 the QQ data. Index 3 is past the
    // end, where the fake store returns empty bytes, and that gives 11 like an empty blob.
    store.NoteItems = {QByteArray("QQ") + QByteArray(80, '\0'), drawtest::TestPagePp(40, 30)};
    EXPECT_EQ(DetectDrawing(store, DrawingPath{}, 2).code, 0);
    EXPECT_EQ(DetectDrawing(store, DrawingPath{}, 1).code, 3);
    EXPECT_EQ(DetectDrawing(store, DrawingPath{}, 3).code, 11);
}

TEST_F(Detect, FilesFoundWhateverTheirCaseAndMagicBeforeName) {
    // On disk the folder is in mixed case and the file in lower case, while the path asked for
    // below is in upper case with backslashes. On a case-sensitive file system the file is found
    // only if both parts are matched without regard to case.
    Write(QStringLiteral("Drawings/d0000001.dwg"), drawtest::TestPagePp(40, 30));
    DrawingPath p{dir.path() + QStringLiteral("\\DRAWINGS\\D0000001.DWG"), true, false, {}};
    const Detection d = DetectDrawing(store, p, 0);
    EXPECT_EQ(d.code, 0);
    // The path was flagged vector for its .DWG name but the file holds a PP page, so the result
    // asks for the name's flags to be dropped.
    EXPECT_TRUE(d.clearPathFlags);

    p.path = dir.path() + QStringLiteral("\\DRAWINGS\\MISSING.PP");
    EXPECT_EQ(DetectDrawing(store, p, 0).code, 11);

    // A two-byte file gives the same code as the two-byte blob, although p still carries the
    // vector flag.
    Write(QStringLiteral("tiny.pp"), "PP");
    p.path = dir.path() + QStringLiteral("\\tiny.pp");
    EXPECT_EQ(DetectDrawing(store, p, 0).code, 13);
}

TEST_F(Detect, AFileThatCannotBeOpenedIsCode20) {
    // Permission bits do not stop root, so the file would open and the expected code could not
    // occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "root opens every file";
    const QString path = Write(QStringLiteral("locked.pp"), drawtest::TestPagePp(40, 30));
    // Takes away every permission. The temporary folder can still be removed, since deleting a
    // file depends on the rights of its folder.
    QFile::setPermissions(path, QFileDevice::Permissions());
    const Detection d = DetectDrawing(store, DrawingPath{path, false, false, {}}, 0);
    EXPECT_EQ(d.code, 20);
    EXPECT_EQ(DetectionToResult(d.code), LoadCannotOpen);
    EXPECT_EQ(LoadResultText(LoadCannotOpen), QStringLiteral("Error opening drawing file"));
}

// Every path the catalogue names is read only when it lies inside the drawing folder once links are
// followed: the "|" form with a path of its own, a link in the folder, a way out through "..".
TEST_F(Detect, CataloguePathsOutsideTheDrawingFolderAreNotRead) {
    // The drawing folder is a subfolder of the temporary one, which leaves room beside it for a
    // file that exists and is readable yet lies outside.
    const QString folder = dir.filePath(QStringLiteral("cat"));
    Write(QStringLiteral("cat/inside.pp"), drawtest::TestPagePp(40, 30));
    const QString outside = Write(QStringLiteral("elsewhere/outside.pp"), drawtest::TestPagePp(40, 30));
    // The link's own path is inside the folder and its target is not, so comparing path text alone
    // would let it through. Asserted because without the link that case would test a file that
    // does not exist.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link.pp")));
    const struct {
        const char *name;
        const char *drawFile, *isDir;
        QString longDir;
        int code;
    } cases[] = {{"inside", "inside.pp", "F", {}, 0},
                 {"barFormInside", "|", "T", folder + QStringLiteral("/inside.pp"), 0},
                 {"barFormOutside", "|", "T", outside, 21},
                 {"folderFormOutside", "outside.pp", "T", dir.filePath(QStringLiteral("elsewhere")), 21},
                 {"linkInTheFolder", "link.pp", "F", {}, 21},
                 {"parentOfTheFolder", "..\\elsewhere\\outside.pp", "F", {}, 21}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DrawingRow row;
        row.drawFile = QString::fromLatin1(c.drawFile);
        row.isDir = QString::fromLatin1(c.isDir);
        row.longDir = c.longDir;
        // Stores is false so that the "F" rows yield a file path; with true, a .pp name would give
        // an empty path and the store would be read instead.
        const Detection d = DetectDrawing(store, BuildDrawingPath(row, false, folder), 0);
        EXPECT_EQ(d.code, c.code);
        if (c.code == 21) {
            EXPECT_EQ(
                LoadResultText(DetectionToResult(d.code)),
                QStringLiteral("The drawing file lies outside the catalogue's folders and is not read"));
        }
    }
}

TEST(LoadResultText, PaintedTexts) {
    EXPECT_EQ(LoadResultText(LoadNothing), QString());
    EXPECT_EQ(LoadResultText(LoadOk), QString());
    EXPECT_EQ(LoadResultText(LoadNoLibrary), QStringLiteral("AutoCAD library not opened"));
    // These codes share one general text, whereas LoadNothing and LoadOk give an empty one.
    for (int code : {1, 2, 3, 4})
        EXPECT_EQ(LoadResultText(code), QStringLiteral("No drawing"));
}

} // namespace

namespace {

// A raster file reached through the path rule's "}" form (which flags it vector) is still a raster.
TEST(DetectRaster, KnownRasterMagicsWinOverTheVectorName) {
    struct Case {
        QByteArray head;
        bool isVector, isDgn;
        int type;
    };
    // Lengths are given because several heads contain zero bytes: without one, "II*\0" would end
    // after three bytes. The PCX head yields type 2 here under a vector name, but type 1 in the
    // Heads rows where no flag is set.
    const Case cases[] = {
        {QByteArray("II*\0\x08\0\0\0", 8), true, false, 1},
        {QByteArray("MM\0*\0\0\0\x08", 8), false, true, 1},
        {QByteArray("BM\x36\0\0\0", 6), true, false, 1},
        {QByteArray("\x89PNG\r\n", 6), true, false, 1},
        {QByteArray("  0\nSECTION", 11), true, false, 2},    // DXF text
        {QByteArray("\x0a\x05\x01\x08", 4), true, false, 2}, // a PCX head is too weak to overrule the name
        {QByteArray("\x08\x09\xfe\x02", 4), false, true, 4}, // DGN
    };
    for (const Case &c : cases) {
        bool pcx = false;
        // The rows have no names and their bytes are partly unprintable, so a failure shows the
        // head in hex.
        EXPECT_EQ(DrawingTypeFromHead(c.head, c.isVector, c.isDgn, &pcx), c.type)
            << c.head.toHex().toStdString();
    }
}

} // namespace
