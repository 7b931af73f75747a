// The INI reader ("PELMORA.INI", "INSTALL.INI") and the profile on mutated files: every mutant reads
// cleanly or as missing values, each within the readers' budget, numbers within the range asked and texts
// within their length, and a value written into a damaged file reads back.
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/profile.h"

#include "tests/support/mutated_corpus.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Opening with WriteOnly alone truncates, so a mutant shorter than the one before leaves no old
// tail in the file that ReadIniMutants reuses. The file is closed on return, before a reader opens
// it.
bool WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Holds the shapes the reader must cope with: a comment, blanks around "=", an empty line, a
// quoted value, a key without "=", and a negative number.
const QByteArray kIni = "; Pelmora\r\n"
                        "[Location]\r\n"
                        "Language=C:\\PELMORA\\LANG\r\n"
                        "Startup = /opt/pelmora  \r\n"
                        "\r\n"
                        "[Alias]\r\n"
                        "Internal=Int. No.,12\r\n"
                        "Interface=Order %s to C:\\REQ\\OUT.TXT\r\n"
                        "ShoppingList=\"  quoted  \"\r\n"
                        "Flag\r\n"
                        "[SQL]\r\n"
                        "Timeout=30\r\n"
                        "Lock=-5\r\n";

// The same in UTF-8 with a byte-order mark, in UTF-16 and with bare line feeds and accents.
QList<QByteArray> IniSeeds() {
    QByteArray lf = kIni;
    lf.replace("\r\n", "\n");
    lf += "[Caf\xc3\xa9]\ncr\xc3\xa8me=1\n";
    QByteArray utf16("\xFF\xFE", 2);
    for (const QChar c : QString::fromLatin1(kIni)) {
        // Low byte first, to agree with the FF FE mark: "[" (U+005B) is stored as 5B 00.
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    // The last seed has one section and key twice, the section names differing only in case and
    // the values in content.
    return {kIni, "\xEF\xBB\xBF" + kIni, lf, utf16, "[A]\r\nx=1\r\n[a]\r\nx=2\r\n"};
}

// Each round overwrites one and the same file with a mutant of the next seed, then asks for names,
// sections, texts and numbers. The assertions hold for arbitrary damage, so they check bounds and
// not particular values.
void ReadIniMutants(testfiles::MutantRun &run) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("PELMORA.INI"));
    const QList<QByteArray> seeds = IniSeeds();
    MessageBoxRecorder boxes;
    for (int i = 0; i < run.Count(); ++i) {
        const QByteArray mutant = run.Mutate()(seeds[i % seeds.size()]);
        ASSERT_TRUE(WriteBytes(file, mutant));
        // A failed ASSERT inside this lambda returns from the lambda only, not from
        // ReadIniMutants.
        run.Read(mutant, [&] {
            const QStringList sections = IniGetSectionNames(file);
            // A section name needs a "[" of its own, so the count of that byte bounds the list,
            // with one to spare. The undamaged kIni has three, which allows four names. The count
            // works on UTF-16 mutants too, where "[" still contributes one such byte.
            ASSERT_LE(sections.size(), mutant.count('[') + 1);
            // The two fixed names are looked up even when damage has destroyed their headers, so
            // the path for a missing section is exercised as well.
            for (const QString &section :
                 sections + QStringList{QStringLiteral("Location"), QStringLiteral("SQL")}) {
                const QStringList lines = IniGetSection(file, section);
                ASSERT_LE(lines.size(), mutant.size());
                for (const char *key : {"Language", "Startup", "Internal", "Timeout", "Lock", "x"}) {
                    ASSERT_LE(
                        IniGetString(file, section, QLatin1String(key), QStringLiteral("d"), 127).size(),
                        127);
                    // The default -9 lies outside 0 to 3600, so it cannot be mistaken for an
                    // accepted number. The seed's Lock=-5 is out of range and has to come back as
                    // -9; returning -5 would fail the next line.
                    const int n = IniGetInt(file, section, QLatin1String(key), -9, 0, 3600);
                    ASSERT_TRUE(n == -9 || (n >= 0 && n <= 3600)) << n;
                }
            }
            // A value written into the damaged file reads back; the rest of the file stays.
            if (i % 4 == 0 &&
                IniWriteString(file, QStringLiteral("Alias"), QStringLiteral("Written"), "v 1")) {
                // Checked only if the write reported success, as a mutant may be refused. Every
                // fourth round writes, and since 4 and the five seeds share no factor, each seed
                // gets its turn: rounds 0, 4, 8, 12 and 16 use seeds 0, 4, 3, 2 and 1.
                ASSERT_EQ(IniGetString(file, QStringLiteral("Alias"), QStringLiteral("Written"), {}), "v 1");
            }
        });
    }
}

// A profile as the program writes it, and one holding what Qt writes for other types.
QList<QByteArray> ProfileSeeds(const QString &folder) {
    QList<QByteArray> seeds;
    for (int kind = 0; kind < 2; ++kind) {
        const QString path = folder + QStringLiteral("/seed%1.ini").arg(kind);
        {
            // QSettings saves at the latest in its destructor, so this block has to end before the
            // file is read back below.
            QSettings s(path, QSettings::IniFormat);
            s.setValue(QStringLiteral("UD/IIR"), 1);
            s.setValue(QStringLiteral("UD/NEG"), -7);
            s.setValue(QStringLiteral("TDW/RR"), 640);
            s.setValue(QStringLiteral("LOCATION/UI_LANG"),
                       QStringLiteral("Deutsch, Sch\u00e4fer\\x %s \"q\""));
            // The length is given because the bytes include zeros, at which a plain C string would
            // end.
            s.setValue(QStringLiteral("LAY/TF/WP"), QByteArray("\x2c\x00\x00\x00\xff\x01\n\r", 8));
            // A text starting with "@" is one Qt must escape, since that sign also introduces its
            // typed values.
            s.setValue(QStringLiteral("3E8/CX"), QStringLiteral("@at"));
            if (kind == 1) {
                // INI text has no plain form for a map, so Qt writes it serialised as "@Variant(",
                // which puts that syntax into the second seed.
                s.setValue(QStringLiteral("X/MAP"),
                           QVariantMap{{QStringLiteral("k"), QStringList{"a", "b"}}});
                s.setValue(QStringLiteral("X/LIST"), QStringList{"a", "b", "c"});
                s.setValue(QStringLiteral("X/ONE"), QVariantList{QVariant(QStringList{"z"})});
            }
        }
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            seeds << f.readAll();
    }
    // A seed that could not be opened is simply absent here; the caller notices by the count.
    return seeds;
}

void ReadProfileMutants(testfiles::MutantRun &run) {
    QTemporaryDir dir;
    const QList<QByteArray> seeds = ProfileSeeds(dir.path());
    // Also guards the modulo below, which would divide by zero on an empty list.
    ASSERT_EQ(seeds.size(), 2);
    MessageBoxRecorder boxes;
    for (int i = 0; i < run.Count(); ++i) {
        const QByteArray mutant = run.Mutate()(seeds[i % seeds.size()]);
        // A file of its own each time: the profile keeps its settings object while the name stays.
        const QString file = dir.filePath(QStringLiteral("profile%1.ini").arg(i));
        ASSERT_TRUE(WriteBytes(file, mutant));
        qputenv("PELMORA_PROFILE", file.toLocal8Bit());
        run.Read(mutant, [&] {
            // All 54 pairs of section and key are tried, including those no seed holds, so missing
            // values and values of another type are read through each getter.
            for (const char *section : {"UD", "TDW", "LOCATION", "LAY\\TF", "3E8", "X"})
                for (const char *key : {"IIR", "NEG", "RR", "UI_LANG", "WP", "CX", "MAP", "LIST", "ONE"}) {
                    // As in the INI reader, the default is outside the range asked: the seed's
                    // NEG=-7 must give -9 here.
                    const int n = ProfileGetInt(QLatin1String(section), QLatin1String(key), -9, 0, 4000);
                    ASSERT_TRUE(n == -9 || (n >= 0 && n <= 4000)) << n;
                    const int wide = ProfileGetInt(QLatin1String(section), QLatin1String(key), 1);
                    // With no range passed, the profile's own limit still applies. The default 1
                    // is within it, so a failure means that a stored number got through.
                    ASSERT_LE(std::abs(wide), ProfileNumberLimit);
                    // The results of these two are not compared, as damaged text may give
                    // anything; what counts is that the reads finish within the budget.
                    ProfileGetString(QLatin1String(section), QLatin1String(key));
                    ProfileGetBinary(QLatin1String(section), QLatin1String(key));
                }
            if (i % 8 == 0 && ProfileWriteInt(QStringLiteral("UD"), QStringLiteral("IIR"), 3) &&
                ProfileFlush()) {
                ASSERT_EQ(ProfileGetInt(QStringLiteral("UD"), QStringLiteral("IIR"), 0), 3);
            }
        });
        QFile::remove(file);
    }
    // The folder goes away with dir, so the variable must not go on naming a file in it.
    qunsetenv("PELMORA_PROFILE");
}

// Files far larger than any settings file: the INI reader and the profile read them in part or leave
// them aside, within the budget; a write leaves such a file as it was.
QByteArray WriteLargeSettingsFile(const QString &path, int kind) {
    const QByteArray name = path.toLocal8Bit();
    // The remainder gives rounds 3 to 5 the same three shapes as rounds 0 to 2, so the INI reader
    // and the profile each meet all of them.
    switch (kind % 3) {
    case 0:
        return testfiles::WriteLargeFile(name.constData(), {}, "[S]\n", 64 << 20, {});
    case 1:
        return testfiles::WriteLargeFile(name.constData(), "[Location]\nLanguage=", "x", 64 << 20, "\n");
    default:
        return testfiles::WriteLargeFile(name.constData(), "[UD]\n", "IIR=1\n", 60 << 20,
                                         "[Location]\nLanguage=fr\n");
    }
}

void ReadLargeSettingsFiles(testfiles::MutantRun &run) {
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    for (int i = 0; i < run.Count(); ++i) {
        const QString file = dir.filePath(QStringLiteral("large%1.ini").arg(i));
        const QByteArray head = WriteLargeSettingsFile(file, i);
        ASSERT_FALSE(head.isEmpty());
        // Taken before any read or write, as the length that the file, or its copy set aside, must
        // still have afterwards.
        const qint64 size = QFileInfo(file).size();
        run.Read(head, [&] {
            if (i < 3) {
                ASSERT_LE(IniGetString(file, QStringLiteral("Location"), QStringLiteral("Language"), {}, 127)
                              .size(),
                          127);
                IniGetInt(file, QStringLiteral("UD"), QStringLiteral("IIR"), 0);
                IniGetSectionNames(file);
                IniGetSection(file, QStringLiteral("UD"));
                IniWriteString(file, QStringLiteral("Location"), QStringLiteral("Language"),
                               QStringLiteral("de"));
                ASSERT_EQ(QFileInfo(file).size(), size);
            } else {
                // Set aside whole, and said so naming it; the program goes on with new settings.
                boxes.clear();
                qputenv("PELMORA_PROFILE", file.toLocal8Bit());
                // The default 7 differs from the IIR=1 in the third shape, so getting 7 shows that
                // nothing was taken from the large file.
                ASSERT_EQ(ProfileGetInt(QStringLiteral("UD"), QStringLiteral("IIR"), 7), 7);
                ProfileGetString(QStringLiteral("Location"), QStringLiteral("Language"));
                // Two reads, one message. The recorder is shared by all rounds, hence the clear
                // above; without it round 4 would count the message of round 3 too.
                ASSERT_EQ(boxes.texts().size(), 1);
                EXPECT_TRUE(boxes.texts()[0].contains(file));
                ASSERT_EQ(QFileInfo(file + QStringLiteral(".damaged")).size(), size);
            }
        });
        // Both files are removed in each round, so that these very large files do not pile up on
        // the disk.
        QFile::remove(file + QStringLiteral(".damaged"));
        QFile::remove(file);
    }
    qunsetenv("PELMORA_PROFILE");
}

// Includes broken encodings: C3 opens a two-byte UTF-8 sequence and 80 can only continue one. The
// zero byte is built by count, because a "\0" literal would convert to an empty array.
const QList<QByteArray> kIniTokens = {"[",        "]",
                                      "=",        ";",
                                      "\r\n",     "\n",
                                      "\r",       "\"",
                                      "'",        "\xEF\xBB\xBF",
                                      "\xFF\xFE", "\xC3",
                                      "\x80",     QByteArray(1, '\0'),
                                      "Timeout=", "[SQL]"};
// Pieces of Qt's own INI syntax: escapes, "%" codes in keys, typed values after "@", and a
// backslash before a line end, which continues the line.
const QList<QByteArray> kProfileTokens = {
    "[",      "]",      "=",       ";",          ",",          "\n", "\"", "\\",          "\\x",
    "\\0",    "\\xff",  "%",       "%U",         "%25",        "@",  "@@", "@ByteArray(", "@Variant(",
    "@Rect(", "@Size(", "@Point(", "@DateTime(", "@Invalid()", ")",  "/",  "\\\n",        "[General]"};

// Stands below the token lists because it is built from them, and objects in one file are
// initialised in order. The six large files are three for the INI reader and three for the
// profile, split by "i < 3" in ReadLargeSettingsFiles; change both together.
const testfiles::MutantReader kReaders[] = {
    {"iniFile", 2000, ReadIniMutants, kIniTokens},
    {"profile", 1000, ReadProfileMutants, kProfileTokens},
    {"largeSettingsFiles", 6, ReadLargeSettingsFiles, {}},
};

// SettingsMutants refers to this test by its full name in a string, so renaming it means changing
// that string as well.
TEST(SettingsMutantChild, ReadsEachMutant) {
    testfiles::RunChildReader(kReaders);
}

class SettingsMutants : public testing::TestWithParam<testfiles::MutantReader> {};

TEST_P(SettingsMutants, EachReadWithinTheBudget) {
    testfiles::ExpectMutantsWithinBudget("SettingsMutantChild.ReadsEachMutant", GetParam());
}

// The reader's name becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Readers, SettingsMutants, testing::ValuesIn(kReaders),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
