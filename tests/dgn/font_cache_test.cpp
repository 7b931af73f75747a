// The per-file font cache: which kind of font a number gives, shared objects and their reference
// counts, the 20-font limit, the default font, and SHX files found whatever their case.
#include "dgn/design_file.h"
#include "dgn/draw_device.h"
#include "dgn/draw_extents.h"
#include "dgn/font_registry.h"
#include "dgn/internal/font_kinds.h"
#include "dgn/struct_elements.h"
#include "dgn/toolkit.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace dgn;

class FontCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DgnTkInit(97, false));
        ASSERT_TRUE(dir.isValid());
        // The folder is named in capitals, the file in mixed case; the setting uses neither.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DGNFONTS")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELMORA_TEST_DATA "/dgn/fonts/shapes.shx"),
                                dir.filePath(QStringLiteral("DGNFONTS/Romans.shx"))));
        SetSHXFontsPath(dir.filePath(QStringLiteral("DgnFonts")));
        file = IDgnFile::Make();
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override {
        EndFonts();
        DgnTkEnd();
    }
    void Name(int number, const char *name) {
        IFontTbl *entry = IFontTbl::Make(file, 0, 0);
        entry->SetFontNumber(short(number));
        entry->SetName(QByteArray(name));
    }

    QTemporaryDir dir;
    IDgnFile *file = nullptr;
};

TEST_F(FontCache, NumbersGiveTheirKindOfFont) {
    Name(600, "romans");
    Name(601, "nosuch");
    Name(602, "../DGNFONTS/Romans");
    Name(1024, "DejaVu Sans");

    CDgnFont *fallback = GetFileFont(file, 0);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(dynamic_cast<CFntFont *>(fallback), nullptr);
    struct Case {
        int number;
        const char *kind;
    } cases[] = {
        {3, "default"},   // no resource file
        {600, "shx"},     // romans -> DGNFONTS/Romans.shx
        {601, "default"}, // no such file
        {602, "default"}, // a name is never a path
        {700, "default"}, // no name in the font table
        {1024, "truetype"}, {1500, "default"},
    };
    for (const Case &c : cases) {
        CDgnFont *font = GetFileFont(file, c.number);
        ASSERT_NE(font, nullptr) << c.number;
        const std::string kind = font == fallback                      ? "default"
                                 : dynamic_cast<CShxFont *>(font)      ? "shx"
                                 : dynamic_cast<CTrueTypeFont *>(font) ? "truetype"
                                                                       : "other";
        EXPECT_EQ(kind, c.kind) << c.number;
        if (kind != "default") {
            EXPECT_EQ(font->Number(), c.number);
        }
        font->Release();
    }
    auto *tt = dynamic_cast<CTrueTypeFont *>(GetFileFont(file, 1024));
    ASSERT_NE(tt, nullptr);
    EXPECT_EQ(tt->Face(), QStringLiteral("DejaVu Sans"));
    tt->Release();
    fallback->Release();
}

TEST_F(FontCache, LookupsShareOneObjectCountedByReference) {
    Name(600, "romans");
    CDgnFont *first = GetFileFont(file, 600);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->RefCount(), 2); // the cache's and the caller's
    CDgnFont *second = GetFileFont(file, 600);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->RefCount(), 3);
    EXPECT_EQ(second->Release(), 2);
    EXPECT_EQ(first->Release(), 1);
    // The cache's own reference keeps the font for the next caller.
    CDgnFont *again = GetFileFont(file, 600);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->Release(), 1);

    // Another design file has its own cache and its own fonts.
    IDgnFile *other = IDgnFile::Make();
    IFontTbl *entry = IFontTbl::Make(other, 0, 0);
    entry->SetFontNumber(600);
    entry->SetName("romans");
    CDgnFont *theirs = GetFileFont(other, 600);
    EXPECT_NE(theirs, first);
    theirs->Release();
}

TEST_F(FontCache, TwentyFontsThenTheDefault) {
    // Slot 0 holds the default font; nineteen more fit.
    for (int n = 0; n < 20; ++n)
        Name(1024 + n, "DejaVu Sans");
    std::vector<CDgnFont *> held;
    for (int n = 0; n < 19; ++n) {
        CDgnFont *font = GetFileFont(file, 1024 + n);
        ASSERT_NE(dynamic_cast<CTrueTypeFont *>(font), nullptr) << n;
        held.push_back(font);
    }
    CDgnFont *fallback = GetFileFont(file, 0);
    CDgnFont *extra = GetFileFont(file, 1024 + 19);
    EXPECT_EQ(extra, fallback);
    // Fonts already cached are still found.
    CDgnFont *cached = GetFileFont(file, 1030);
    EXPECT_EQ(cached, held[6]);
    for (CDgnFont *f : held)
        f->Release();
    cached->Release();
    extra->Release();
    fallback->Release();
}

TEST_F(FontCache, ResourceFontsBelow512WhenAFileIsLoaded) {
    // Without a resource file every number below 512 is the default font; a refused file changes nothing.
    CDgnFont *fallback = GetFileFont(file, 0);
    CDgnFont *three = GetFileFont(file, 3);
    EXPECT_EQ(three, fallback);
    three->Release();
    EXPECT_FALSE(SetDGNFontRscFile(dir.filePath(QStringLiteral("none.rsc"))));
    three = GetFileFont(file, 3);
    EXPECT_EQ(three, fallback);
    three->Release();
    fallback->Release();
    EXPECT_EQ(GetFileFont(nullptr, 3), nullptr);
}

TEST_F(FontCache, ExtentsDeviceMeasuresTrueTypeTextOfTheAttachedFile) {
    Name(1024, "DejaVu Sans");
    IGExtents *extents = IGExtents::Make();
    ASSERT_NE(extents, nullptr);
    extents->AttachFile(file);
    GTEXT2 t{};
    t.font = 1024;
    t.lengthMultiplier = t.heightMultiplier = 1;
    t.height = 10;
    t.origin = {100, 200};
    extents->DrawText2D(&t, "HELLO", 0);
    const GEXTENTS *e = extents->GetExtents();
    ASSERT_TRUE(e->valid);
    EXPECT_NEAR(e->highX - e->lowX, 10, 1e-9); // 5 characters x 10 x 0.2
    EXPECT_NEAR(e->highY - e->lowY, 10, 1e-9);
    EXPECT_NEAR(e->lowX, 100, 1e-9);
    delete extents;
}

TEST(TrueTypeFont, WidthOffTheDisplayIsCharactersTimesSizeTimesFifth) {
    IGExtents *extents = IGExtents::Make();
    ASSERT_NE(extents, nullptr);
    CDgnFont *font = MakeTrueTypeFont("DejaVu Sans");
    struct Case {
        const char *text;
        double size, width;
    } cases[] = {{"HELLO", 10, 10},
                 {"A", 5, 1},
                 {"", 5, 0},
                 {"\xFF\x01\x02\x03"
                  "AB",
                  10, 4}};
    for (const Case &c : cases) {
        GTEXT2 t{};
        t.lengthMultiplier = t.heightMultiplier = 1;
        t.height = c.size;
        EXPECT_NEAR(font->GetWidth2D(extents, &t, c.text), c.width, 1e-12) << c.text;
        EXPECT_NEAR(font->GetWidth2D(nullptr, &t, c.text), c.width, 1e-12) << c.text;
        GTEXT3 t3{};
        t3.height = c.size;
        QIdentity(&t3.rotation);
        EXPECT_NEAR(font->GetWidth3D(extents, &t3, c.text), c.width, 1e-12) << c.text;
    }
    // The extents device's box of a TrueType text is that width by the text size.
    GTEXT2 t{};
    t.lengthMultiplier = t.heightMultiplier = 1;
    t.height = 10;
    t.origin = {100, 200};
    GPOINT2 box[4];
    font->GetBox2D(&t, "HELLO", box);
    EXPECT_NEAR(box[2].x - box[0].x, 10, 1e-12);
    EXPECT_NEAR(box[2].y - box[0].y, 10, 1e-12);
    font->Release();
    delete extents;
}

} // namespace
