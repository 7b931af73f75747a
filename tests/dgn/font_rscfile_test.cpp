// The font resource file: versions accepted and refused, chunk tags, names matched between "ftLB"
// and "ftNM" (padded in version 10), offsets checked against the file, and its fonts' glyphs.
#include "dgn/design_file.h"
#include "dgn/draw_device.h"
#include "dgn/font_registry.h"
#include "dgn/internal/font_kinds.h"
#include "dgn/internal/font_registry_impl.h"
#include "dgn/struct_elements.h"
#include "dgn/toolkit.h"
#include "tests/dgn/font_recorder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dgn;
using fonttest::RecorderDevice;

struct RscFont {
    int number;
    QByteArray name;   // in "ftLB"
    QByteArray nmName; // in "ftNM"; empty: the same
};

struct Options {
    int version = 1;
    bool withVectors = true;
    quint16 heightFlag = 0;
    quint32 glyphWords = 0; // when set, glyph 'A' claims this many words
};

void Put32(QByteArray &b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void Put16(QByteArray &b, qsizetype at, int v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void Add32(QByteArray &b, quint32 v) {
    b.append(4, '\0');
    Put32(b, b.size() - 4, v);
}
void Add16(QByteArray &b, int v) {
    b.append(2, '\0');
    Put16(b, b.size() - 2, v);
}

// A resource file whose fonts each have 'A' (a filled triangle and a line) and 'B' (one line).
QByteArray BuildRsc(const std::vector<RscFont> &fonts, const Options &o = {}) {
    const char *tags[] = {"ftHD", "ftCH", "ftVO", "ftVC", "ftBR", "ftNM", "ftLB"};
    const int chunkCount = o.withVectors ? 7 : 6;
    QByteArray f(88, '\0');
    Put32(f, 76, 88);
    Put32(f, 80, quint32(chunkCount));
    Put32(f, 84, quint32(o.version));
    const qsizetype table = f.size();
    f.append(24 * chunkCount, '\0');
    int slot = 0;
    auto chunk = [&](const char *tag) {
        if (!o.withVectors && QByteArray(tag) == "ftVC")
            return qsizetype(-1);
        const qsizetype entry = table + 24 * slot++;
        // The tag's four letters read from the most significant byte: reversed in the file.
        for (int i = 0; i < 4; ++i)
            f[entry + 4 + i] = tag[3 - i];
        Put32(f, entry + 8, quint32(fonts.size()));
        Put32(f, entry + 12, quint32(f.size()));
        const qsizetype at = f.size();
        f.append(8, '\0');
        return at;
    };
    auto names = [&](const char *tag, bool nm) {
        const qsizetype c = chunk(tag);
        Add32(f, quint32(f.size() + 4));
        const qsizetype list = f.size();
        Add32(f, 0);
        Add32(f, quint32(fonts.size()));
        (void)list;
        for (size_t k = 0; k < fonts.size(); ++k) {
            const QByteArray name = nm && !fonts[k].nmName.isEmpty() ? fonts[k].nmName : fonts[k].name;
            f.append(8, '\0');
            Add32(f, nm ? quint32(k) : quint32(fonts[k].number));
            f.append(4, '\0');
            Add32(f, quint32(name.size()));
            f += name;
            if (o.version == 10)
                f.append((4 - name.size() % 4) % 4, '\0');
        }
        return c;
    };
    // Per-font tables: records of 32 bytes from chunk + 8, filled once the data is placed.
    qsizetype perFont[4];
    for (int t = 0; t < 4; ++t) {
        perFont[t] = chunk(tags[t]);
        if (perFont[t] >= 0)
            f.append(32 * qsizetype(fonts.size()), '\0');
    }
    chunk("ftBR");
    names("ftNM", true);
    names("ftLB", false);
    for (size_t k = 0; k < fonts.size(); ++k) {
        auto place = [&](int t) {
            if (perFont[t] >= 0)
                Put32(f, perFont[t] + 8 + 32 * qsizetype(k), quint32(f.size()));
        };
        place(0);
        QByteArray header(96, '\0');
        Put16(header, 32, 2);
        Put16(header, 50, 10);
        Put16(header, 52, 8);
        Put16(header, 54, 20);
        Put16(header, 72, o.heightFlag);
        f += header;
        place(1);
        for (int c : {'A', 'B'}) {
            QByteArray rec(20, '\0');
            Put16(rec, 0, c);
            Put16(rec, 2, c == 'A' ? 12 : 6);
            f += rec;
        }
        const std::vector<int> a = {2, 3, 0, 0, 5, 10, 10, 0, 0, 1, 2, 2, 5, 8, 5};
        const std::vector<int> b = {1, 2, 0, 0, 0, 10};
        place(2);
        Add32(f, 0);
        Add32(f, o.glyphWords ? 12 + 2 * o.glyphWords : quint32(12 + 2 * a.size()));
        Add32(f, quint32(12 + 2 * a.size()));
        Add32(f, quint32(12 + 2 * b.size()));
        place(3);
        for (const auto *glyph : {&a, &b}) {
            f.append(12, '\0');
            for (int w : *glyph)
                Add16(f, w);
        }
    }
    return f;
}

const std::vector<RscFont> threeFonts = {{3, "ab", {}}, {7, "abcde", {}}, {40, "x", {}}};

TEST(FontRscFile, VersionsAcceptedAndRefused) {
    struct Case {
        int version;
        bool valid;
    } cases[] = {{1, true}, {10, true}, {2, false}, {0, false}, {11, false}};
    for (const Case &c : cases) {
        Options o;
        o.version = c.version;
        auto file = CFontRscFile::Parse(BuildRsc(threeFonts, o));
        ASSERT_EQ(file != nullptr, c.valid) << c.version;
        if (!file)
            continue;
        // Version 10 pads each name record to four bytes; a wrong step loses every name after the first.
        ASSERT_EQ(file->Count(), 3);
        EXPECT_STREQ(file->Entry(7)->name, "abcde") << c.version;
        EXPECT_STREQ(file->Entry(40)->name, "x") << c.version;
        EXPECT_EQ(file->Entry(40)->index, 2);
        EXPECT_EQ(file->Entry(5), nullptr);
    }
}

TEST(FontRscFile, NamesMatchedWithoutRegardToCase) {
    struct Case {
        const char *what;
        std::vector<RscFont> fonts;
        bool valid;
    } cases[] = {
        {"same names", threeFonts, true},
        {"other case", {{3, "Romans", "ROMANS"}, {4, "fast", "FAST"}}, true},
        {"a name missing from ftNM", {{3, "romans", "other"}, {4, "fast", {}}}, false},
        // Name bytes are a text: a stored terminator is not part of the name.
        {"terminated name", {{3, QByteArray("romans\0", 7), "ROMANS"}}, true},
    };
    for (const Case &c : cases) {
        auto file = CFontRscFile::Parse(BuildRsc(c.fonts));
        EXPECT_EQ(file != nullptr, c.valid) << c.what;
    }
    auto file = CFontRscFile::Parse(BuildRsc({{3, QByteArray("romans\0", 7), {}}}));
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->Entry(3)->name, "romans");
    // Names longer than the entry's room are cut to 64 bytes.
    file = CFontRscFile::Parse(BuildRsc({{9, QByteArray(80, 'n'), {}}}));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(qstrlen(file->Entry(9)->name), 64u);
}

TEST(FontRscFile, DamagedFilesAreRefusedWithoutReadingOutside) {
    const QByteArray good = BuildRsc(threeFonts);
    Options noVectors;
    noVectors.withVectors = false;
    QByteArray hugeCount = good, hugeChunks = good, farHeader = good;
    Put32(hugeChunks, 80, 0x7FFFFFFF);
    // The "ftLB" list's font count, and font 0's header offset.
    const qsizetype lb = 88 + 24 * 6;
    quint32 lbChunk = 0;
    for (int i = 0; i < 4; ++i)
        lbChunk |= quint32(quint8(good[lb + 12 + i])) << (8 * i);
    Put32(hugeCount, lbChunk + 12 + 4, 0x7FFFFFFF);
    quint32 hdChunk = 0;
    for (int i = 0; i < 4; ++i)
        hdChunk |= quint32(quint8(good[88 + 12 + i])) << (8 * i);
    Put32(farHeader, hdChunk + 8, quint32(good.size() - 50));
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {{"no vectors chunk", BuildRsc(threeFonts, noVectors)},
                 {"font count beyond the file", hugeCount},
                 {"chunk count beyond the file", hugeChunks},
                 {"header data past the end", farHeader},
                 {"empty", QByteArray()},
                 {"header only", good.left(88)}};
    for (const Case &c : cases)
        EXPECT_EQ(CFontRscFile::Parse(c.bytes), nullptr) << c.what;
    ASSERT_NE(CFontRscFile::Parse(good), nullptr);
    for (qsizetype n = 0; n < good.size(); ++n)
        CFontRscFile::Parse(good.left(n));
}

TEST(FontRscFile, LoadedForTheProcessAndReplaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    Options v2;
    v2.version = 2;
    const QString good = write("fonts.rsc", BuildRsc(threeFonts));
    const QString refused = write("old.rsc", BuildRsc(threeFonts, v2));

    EXPECT_TRUE(SetDGNFontRscFile(good));
    EXPECT_EQ(FontRscName(7), QByteArray("abcde"));
    EXPECT_TRUE(FontRscName(8).isEmpty());
    // A refused file leaves none loaded, not the previous one.
    EXPECT_FALSE(SetDGNFontRscFile(refused));
    EXPECT_TRUE(FontRscName(7).isEmpty());
    EXPECT_EQ(MakeFontFromRsc(7), nullptr);
    EXPECT_TRUE(SetDGNFontRscFile(good));
    EXPECT_FALSE(SetDGNFontRscFile(dir.filePath(QStringLiteral("missing.rsc"))));
    EXPECT_TRUE(FontRscName(3).isEmpty());
    EndFonts();
}

TEST(FontRscFile, DesignFileNamesFallBackToTheResourceFileAndOwnTheirFonts) {
    ASSERT_TRUE(DgnTkInit(97, false));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fonts.rsc"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildRsc(threeFonts));
    }
    ASSERT_TRUE(SetDGNFontRscFile(path));
    IDgnFile *file = IDgnFile::Make();
    ASSERT_NE(file, nullptr);
    IFontTbl *entry = IFontTbl::Make(file, 0, 0);
    entry->SetFontNumber(7);
    entry->SetName(QByteArray("tabled"));
    struct Case {
        int number;
        const char *name;
    } cases[] = {{7, "tabled"}, {3, "ab"}, {40, "x"}, {8, ""}, {1024, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(file->GetFontName(c.number), QByteArray(c.name)) << c.number;

    // Each file has its own cache; a font lives as long as the file that made it.
    IDgnFile *other = IDgnFile::Make();
    CDgnFont *mine = file->GetFont(3);
    CDgnFont *theirs = other->GetFont(3);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->Number(), 3);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(GetFileFont(file, 3), mine);
    EXPECT_EQ(mine->Release(), 2);
    EXPECT_EQ(mine->Release(), 1);
    theirs->Release();
    EXPECT_EQ(other->Release(), 0);
    EXPECT_EQ(file->Release(), 0);
    // The fonts went with their files: ending the registry leaves nothing behind for the leak checker.
    EndFonts();
    DgnTkEnd();
}

// The window hands the font calls the text ".\DGNFONTS": a relative folder, taken from the base the
// caller set (never the process's current folder), whose resource file is found whatever its case.
TEST(FontRscFile, RelativeFolderResolvesAgainstTheBase) {
    ASSERT_TRUE(DgnTkInit(97, false));
    QTemporaryDir program, elsewhere;
    ASSERT_TRUE(program.isValid() && elsewhere.isValid());
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("DgnFonts")));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(program.filePath(QStringLiteral("DgnFonts/aaa.rsc")), QByteArray("not a resource file"));
    write(program.filePath(QStringLiteral("DgnFonts/FONT.RSC")), BuildRsc(threeFonts));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    QDir(elsewhere.path()).mkdir(QStringLiteral("DGNFONTS"));
    write(elsewhere.filePath(QStringLiteral("DGNFONTS/font.rsc")), BuildRsc(threeFonts));

    SetDgnFontsBase(QString());
    EXPECT_FALSE(SetDGNFontRscFile(QStringLiteral(".\\DGNFONTS"))) << "not from the current folder";
    SetDgnFontsBase(program.path());
    EXPECT_TRUE(SetDGNFontRscFile(QStringLiteral(".\\DGNFONTS")));
    EXPECT_EQ(FontRscName(7), QByteArray("abcde"));
    EXPECT_TRUE(SetDGNFontRscFile(QStringLiteral(".\\DGNFONTS\\font.rsc")));
    EXPECT_FALSE(SetDGNFontRscFile(QStringLiteral(".\\DGNFONTS\\aaa.rsc")));
    EXPECT_FALSE(SetDGNFontRscFile(QStringLiteral(".\\NOFONTS")));

    // SHX fonts: a relative folder from the base too.
    QFile::copy(QStringLiteral(PELMORA_TEST_DATA "/dgn/fonts/shapes.shx"),
                program.filePath(QStringLiteral("DgnFonts/Romans.shx")));
    SetSHXFontsPath(QStringLiteral(".\\DGNFONTS"));
    EXPECT_EQ(QFileInfo(ShxFontFile("ROMANS")),
              QFileInfo(program.filePath(QStringLiteral("DgnFonts/Romans.shx"))));
    SetDgnFontsBase(QString());
    EXPECT_TRUE(ShxFontFile("ROMANS").isEmpty());
    SetSHXFontsPath(QString());

    QDir::setCurrent(previous);
    EndFonts();
    DgnTkEnd();
}

TEST(ResourceFont, GlyphsFillsAdvancesAndHeights) {
    auto file = CFontRscFile::Parse(BuildRsc(threeFonts));
    ASSERT_NE(file, nullptr);
    CDgnFont *font = MakeRscFont(file->Bytes(), *file->Entry(7));
    file.reset(); // the font keeps the bytes it needs
    RecorderDevice dev;
    GTEXT2 t{};
    t.lengthMultiplier = t.heightMultiplier = 1;
    t.height = 10;
    font->Draw2D(&dev, &t, "A?B");
    EXPECT_EQ(dev.fillsBegun, 1);
    EXPECT_EQ(dev.fillsEnded, 1);
    ASSERT_EQ(dev.strings.size(), 3u);
    const std::vector<std::vector<GPOINT2>> expected = {
        {{0, 0}, {5, 10}, {10, 0}}, {{2, 5}, {8, 5}}, {{20, 0}, {20, 10}}}; // '?' takes the default 8
    for (size_t s = 0; s < expected.size(); ++s) {
        ASSERT_EQ(dev.strings[s].size(), expected[s].size()) << s;
        for (size_t i = 0; i < expected[s].size(); ++i) {
            EXPECT_NEAR(dev.strings[s][i].x, expected[s][i].x, 1e-9) << s << "/" << i;
            EXPECT_NEAR(dev.strings[s][i].y, expected[s][i].y, 1e-9) << s << "/" << i;
        }
    }
    EXPECT_NEAR(font->GetWidth2D(nullptr, &t, "A?B"), 26, 1e-9);
    font->Release();

    // The second height applies when the flag at byte 72 is set: half the scale.
    Options flagged;
    flagged.heightFlag = 1;
    file = CFontRscFile::Parse(BuildRsc(threeFonts, flagged));
    ASSERT_NE(file, nullptr);
    font = MakeRscFont(file->Bytes(), *file->Entry(3));
    EXPECT_NEAR(font->GetWidth2D(nullptr, &t, "AB"), 9, 1e-9);
    font->Release();

    // A glyph claiming more words than the file holds draws only what is there.
    Options greedy;
    greedy.glyphWords = 0x7FFFFFF0;
    file = CFontRscFile::Parse(BuildRsc(threeFonts, greedy));
    ASSERT_NE(file, nullptr);
    font = MakeRscFont(file->Bytes(), *file->Entry(40));
    RecorderDevice dev2;
    font->Draw2D(&dev2, &t, "AB");
    EXPECT_GE(dev2.strings.size(), 2u);
    font->Release();
}

} // namespace
