// File functions: whole-file loads, handles and the built-in font resources.
#include "dgn/file_functions.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <cstring>

using namespace dgn;

namespace {

// Runs the file functions on temporary files and on a font registered in memory. The first test
// takes one path through saving, loading, writing through a handle, truncating and deleting, so
// each step relies on the file the step before left behind. Buffers filled in by LoadFile and
// LoadRsc belong to the caller and are released with std::free. Failures are reported as false or
// a count of 0.
TEST(FileFunctions, SaveLoadAndHandles) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    const char data[] = "design\x01\x02";
    // Eight bytes leave out the literal's own closing zero, so the zero found after loading was
    // added by LoadFile.
    ASSERT_TRUE(SaveFile(path, data, 8));
    EXPECT_TRUE(FExist(path));

    void *loaded = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(LoadFile(path, &loaded, &size));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::memcmp(loaded, data, 8), 0);
    EXPECT_EQ(static_cast<char *>(loaded)[8], 0) << "a zero byte follows the data";
    std::free(loaded);

    FileHandle h = nullptr;
    ASSERT_TRUE(FOpen(path, &h));
    EXPECT_EQ(FSize(h), 8u);
    ASSERT_TRUE(FSeek(h, 6));
    char tail[4] = {};
    // Two of the 8 bytes lie past position 6, so a request for 4 returns 2.
    EXPECT_EQ(FRead(h, 4, tail), 2u);
    EXPECT_EQ(tail[0], 1);
    // Position 8 is the end of the file: the two bytes written there lengthen it to 10, which the
    // next open sees.
    ASSERT_TRUE(FSeek(h, 8));
    EXPECT_TRUE(FWrite(h, 2, "zz"));
    EXPECT_TRUE(FClose(&h));
    EXPECT_EQ(h, nullptr);

    ASSERT_TRUE(FOpenRO(path, &h));
    EXPECT_EQ(FSize(h), 10u);
    EXPECT_FALSE(FWrite(h, 1, "x")) << "read-only handle";
    FClose(&h);

    ASSERT_TRUE(FCreate(path, &h));
    EXPECT_EQ(FSize(h), 0u) << "create truncates";
    FClose(&h);

    EXPECT_TRUE(FDelete(path));
    EXPECT_FALSE(FExist(path));
}

TEST(FileFunctions, FailuresAreFalse) {
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty");
    ASSERT_TRUE(SaveFile(empty, "", 0));
    // A pointer that is not null shows that a failed load resets it.
    void *data = reinterpret_cast<void *>(1);
    unsigned size = 7;
    EXPECT_FALSE(LoadFile(empty, &data, &size)) << "an empty file";
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(LoadFile(dir.filePath("missing"), &data, &size));
    EXPECT_FALSE(LoadFile(dir.path(), &data, &size)) << "a folder";

    FileHandle h = nullptr;
    EXPECT_FALSE(FOpen(dir.filePath("missing"), &h));
    EXPECT_FALSE(FOpenRO(dir.path(), &h));
    EXPECT_FALSE(FExist(dir.path()));
    EXPECT_FALSE(FCreate(dir.filePath("no/such/folder/x"), &h));
    EXPECT_EQ(FSize(nullptr), 0u);
    EXPECT_EQ(FRead(nullptr, 4, &size), 0u);
    EXPECT_FALSE(SaveFile(dir.filePath("no/such/folder/x"), "a", 1));
}

TEST(FileFunctions, BuiltinResourcesByNameWhateverTheFolderAndCase) {
    static const char font[] = "stroke font bytes";
    SetBuiltinResource("SMOOTH.FNT", QByteArrayView(font, 17));

    struct Case {
        const char *name;
        bool found;
    } cases[] = {{"SMOOTH.FNT", true},   {"/usr/share/fonts/smooth.fnt", true},
                 {"C:smooth.Fnt", true}, {"dir\\SMOOTH.FNT", true},
                 {"SMOOTH", false},      {"SMOOTH.FNT.bak", false},
                 {"FANCYX.FNT", false},  {"", false}};
    for (const auto &c : cases) {
        void *data = nullptr;
        int size = 0;
        // Folder and drive prefixes ending in a slash, backslash or colon are ignored, and the
        // rest must equal the whole name in any case: "C:smooth.Fnt" matches, "SMOOTH.FNT.bak"
        // does not.
        EXPECT_EQ(LoadRsc(c.name, &data, &size), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(size, 17);
            EXPECT_EQ(std::memcmp(data, font, 17), 0);
            EXPECT_EQ(static_cast<char *>(data)[17], 0);
        }
        std::free(data);
    }
    // The registration outlasts this test, so it is set back to empty for those that run later.
    SetBuiltinResource("SMOOTH.FNT", {});
}

} // namespace
