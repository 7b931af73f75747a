// "PELMORA.INI" reading and writing with the private-profile semantics the program relies on.
#include "platform/ini_file.h"

#include "platform/message_box.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// CRLF lines, ANSI bytes (0xE9), odd spacing, comments, a repeated section and key.
const QByteArray kFixture = "; settings\r\n"
                            "[Alias]\r\n"
                            "Internal=Int. No.,12\r\n"
                            "  Interface =  Order %s to C:\\REQ\\OUT.TXT  \r\n"
                            "ShoppingList=\"  quoted  \"\r\n"
                            "Single='x'\r\n"
                            "Half=\"open\r\n"
                            "Caf\xe9=cr\xe8me\r\n"
                            "Flag\r\n"
                            ";Hidden=1\r\n"
                            "\r\n"
                            "[ Location ]\r\n"
                            "Language=\r\n"
                            "Startup=/opt/pelmora\r\n"
                            "Count= 42 items\r\n"
                            "Neg=-17\r\n"
                            "Hex=0x10\r\n"
                            "Word=abc\r\n"
                            "Big=4294967295\r\n"
                            "\r\n"
                            "[alias]\r\n"
                            "Internal=second section is never read\r\n";

// Each test runs on its own object of this class, and so in its own temporary folder with a fresh
// copy of the fixture: what one test writes is not seen by the next. The helpers go through QFile
// instead of the functions under test, so the byte comparisons do not depend on the code they
// check.
class IniFile : public testing::Test {
protected:
    // The folder must exist before the file's path is built in it. A fatal failure here makes
    // googletest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        file = tmp.filePath("PELMORA.INI");
        write(kFixture);
    }
    // WriteOnly truncates, so the bytes given replace the whole file. Without the Text flag the
    // line ends reach the disk unchanged, which the CRLF and LF comparisons need. The file is
    // closed when `f` goes out of scope, before the next call opens it by name.
    void write(const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty, the same as an empty one; a comparison with
    // non-empty bytes fails in both cases.
    QByteArray read() const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
    QString file;
};

// `def` is what a missing key or section gives, and `maxLen` is the longest result in characters,
// applied to the default as well as to a stored value.
struct GetCase {
    const char *section, *key, *def;
    int maxLen;
    QString expected;
};

TEST_F(IniFile, GetStringReturnsRawValuesCutToLength) {
    // One matching pair of quotes is stripped and the blanks inside it stay, while the lone quote
    // of "Half" is kept. "Flag", a line without an equals sign, reads as empty and not as the
    // default. With length 3 "Int. No.,12" becomes "Int", and with 0 nothing is left. The default
    // loses its trailing blanks, and at length 7 "default text" becomes "default".
    const GetCase cases[] = {
        {"Alias", "Internal", "d", 255, "Int. No.,12"},
        {"ALIAS", "INTERNAL", "d", 255, "Int. No.,12"},
        {"alias", "interface", "d", 255, "Order %s to C:\\REQ\\OUT.TXT"},
        {"Alias", "ShoppingList", "d", 255, "  quoted  "},
        {"Alias", "Single", "d", 255, "x"},
        {"Alias", "Half", "d", 255, "\"open"},
        {"Alias", "Caf\u00e9", "d", 255, "cr\u00e8me"},
        {"Alias", "Flag", "d", 255, ""},
        {"Alias", ";Hidden", "d", 255, "d"},
        {"Alias", "Hidden", "d", 255, "d"},
        {"Location", "Language", "d", 255, ""},
        {"location", "STARTUP", "d", 255, "/opt/pelmora"},
        {"Alias", "Internal", "d", 3, "Int"},
        {"Alias", "Internal", "d", 0, ""},
        {"Alias", "Missing", "default text  ", 255, "default text"},
        {"Alias", "Missing", "default text", 7, "default"},
        {"NoSection", "Internal", "", 255, ""},
    };
    for (const GetCase &c : cases)
        EXPECT_EQ(IniGetString(file, c.section, c.key, c.def, c.maxLen), c.expected)
            << c.section << "/" << c.key << "/" << c.maxLen;
}

TEST_F(IniFile, GetIntReadsTheLeadingNumber) {
    // Reading stops at the first character that is no digit: " 42 items" gives 42 and "0x10" gives
    // 0. A key that is there without a number gives 0, as "abc" and the empty "Language" do; the
    // default 5 is for a missing key or a number out of range, such as 4294967295.
    const struct {
        const char *key;
        int def, expected;
    } cases[] = {
        {"Count", 5, 42},   {"Neg", 5, -17},   {"Hex", 5, 0}, {"Word", 5, 0},
        {"Language", 5, 0}, {"Missing", 5, 5}, {"Big", 5, 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IniGetInt(file, "Location", c.key, c.def), c.expected) << c.key;
    // Numbers no program value reaches read as the default, as a missing key does: summed into a
    // rectangle or a count they would overflow.
    const struct {
        const char *text;
        // The range accepted without explicit bounds ends at 16777216 on both sides, inclusive:
        // one more, 16777217, already gives the default 5. Text after the number, as in "16777216
        // px", does no harm.
        int expected;
    } limits[] = {{"-2147483648", 5},       {"2147483647", 5},         {"99999999999999999999", 5},
                  {"-16777216", -16777216}, {"16777216 px", 16777216}, {"16777217", 5}};
    for (const auto &c : limits) {
        ASSERT_TRUE(IniWriteString(file, "Limits", "N", c.text));
        EXPECT_EQ(IniGetInt(file, "Limits", "N", 5), c.expected) << c.text;
    }
    ASSERT_TRUE(IniWriteString(file, "Limits", "N", "300"));
    // The last two arguments are inclusive bounds. A value outside them is not clamped: 300
    // against 0 to 255 gives the default 5, not 255, while 300 against 0 to 300 is returned.
    EXPECT_EQ(IniGetInt(file, "Limits", "N", 5, 0, 255), 5);
    EXPECT_EQ(IniGetInt(file, "Limits", "N", 5, 0, 300), 300);
}

TEST_F(IniFile, FileIsFoundWhateverTheCaseOfItsName) {
    EXPECT_EQ(IniGetString(tmp.filePath("pelmora.ini"), "Location", "Startup", ""), "/opt/pelmora");
    ASSERT_TRUE(IniWriteString(tmp.filePath("Pelmora.Ini"), "Location", "Startup", "/srv"));
    // On a file system that tells case apart, a write under another spelling could create a second
    // file. The one entry left shows that the existing file was changed.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"PELMORA.INI"}));
    EXPECT_EQ(IniGetString(file, "Location", "Startup", ""), "/srv");
}

TEST_F(IniFile, SectionListsItsEntries) {
    // Entries come in file order with the blanks around the value removed, so "Count= 42 items" is
    // listed as "Count=42 items".
    EXPECT_EQ(IniGetSection(file, "location"),
              QStringList({"Language=", "Startup=/opt/pelmora", "Count=42 items", "Neg=-17", "Hex=0x10",
                           "Word=abc", "Big=4294967295"}));
    EXPECT_EQ(IniGetSection(file, "Missing"), QStringList());
    // Section names are trimmed but not merged: "[ Location ]" gives "Location", and the repeated
    // "alias" is listed although look-ups stop at the first such section.
    EXPECT_EQ(IniGetSectionNames(file), QStringList({"Alias", "Location", "alias"}));
}

// Each write changes only its own line; every other byte of the file stays as it was.
struct WriteCase {
    const char *name;
    const char *section;
    const char *key;   // nullptr removes the section
    const char *value; // nullptr removes the key
    // `from` is replaced by `to` in the fixture to build the expected file. Every occurrence is
    // replaced, so `from` must be text that stands there once.
    QByteArray from, to;
};

// IniFile already brings testing::Test, so only the parameter interface is added; TestWithParam
// would bring a second Test base.
class IniWrite : public IniFile, public testing::WithParamInterface<WriteCase> {};

TEST_P(IniWrite, KeepsTheRestOfTheFile) {
    const WriteCase &c = GetParam();
    const QByteArray expected = QByteArray(kFixture).replace(c.from, c.to);
    // Guards the table: a `from` that is not in the fixture leaves the expected bytes unchanged,
    // and a write that did nothing would then pass.
    ASSERT_NE(expected, kFixture) << "case does not change the fixture";
    ASSERT_TRUE(IniWriteString(file, c.section, c.key ? QString(c.key) : QString(),
                               c.value ? QString::fromUtf8(c.value) : QString()));
    EXPECT_EQ(read(), expected);
}

// A replaced value keeps the key as the file spells it, "Internal" for "internal". A new key goes
// straight after the last entry, before the blank line that ends the section. Removing a section
// takes its header, its entries and that blank line.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    testing::Values(WriteCase{"ReplaceKeepsKeySpelling", "ALIAS", "internal", "A,B %s",
                              "Internal=Int. No.,12\r\n", "Internal=A,B %s\r\n"},
                    WriteCase{"AnsiValue", "Location", "Startup", "/d\u00e9p\u00f4t",
                              "Startup=/opt/pelmora\r\n", "Startup=/d\xe9p\xf4t\r\n"},
                    WriteCase{"AddKeyAfterLastEntry", "location", "Server", "X", "Big=4294967295\r\n",
                              "Big=4294967295\r\nServer=X\r\n"},
                    WriteCase{"AddSectionAtEnd", "Part Server", "Topic", "PMR", "never read\r\n",
                              "never read\r\n[Part Server]\r\nTopic=PMR\r\n"},
                    WriteCase{"RemoveKey", "Location", "Word", nullptr, "Word=abc\r\n", ""},
                    WriteCase{
                        "RemoveSection", "location", nullptr, nullptr,
                        "[ Location ]\r\nLanguage=\r\nStartup=/opt/pelmora\r\nCount= 42 items\r\nNeg=-17\r\n"
                        "Hex=0x10\r\nWord=abc\r\nBig=4294967295\r\n\r\n",
                        ""}),
    [](const testing::TestParamInfo<WriteCase> &info) { return info.param.name; });

TEST_F(IniFile, WriteCreatesAMissingFileAndKeepsLfFiles) {
    const QString fresh = tmp.filePath("INSTALL.INI");
    ASSERT_TRUE(IniWriteString(fresh, "INSTALL", "Data", "/data"));
    EXPECT_EQ(IniGetString(fresh, "install", "data", ""), "/data");
    QFile f(fresh);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[INSTALL]\r\nData=/data\r\n");

    // Replaces the fixture with a file of bare LF lines; the added line must take the same ending,
    // whereas the new file above got CRLF.
    write("[A]\nx=1\n");
    ASSERT_TRUE(IniWriteString(file, "A", "y", "2"));
    EXPECT_EQ(read(), "[A]\nx=1\ny=2\n");
}

// Files saved by Linux editors are UTF-8; they are read as such and stay UTF-8 when written.
TEST_F(IniFile, Utf8FilesKeepTheirEncoding) {
    // The same ü is written as C3 BC into the two UTF-8 files and as FC into the ANSI one, where
    // E9 followed by "=" is not valid UTF-8. The byte order mark must stay in front and not hide
    // the first section header.
    const struct {
        const char *name;
        QByteArray bytes, afterWrite;
    } cases[] = {
        {"Plain", "[A]\nCaf\xc3\xa9=cr\xc3\xa8me\n", "[A]\nCaf\xc3\xa9=cr\xc3\xa8me\nK=\xc3\xbc\n"},
        {"Bom", "\xef\xbb\xbf[A]\nCaf\xc3\xa9=cr\xc3\xa8me\n",
         "\xef\xbb\xbf[A]\nCaf\xc3\xa9=cr\xc3\xa8me\nK=\xc3\xbc\n"},
        {"Ansi", "[A]\nCaf\xe9=cr\xe8me\n", "[A]\nCaf\xe9=cr\xe8me\nK=\xfc\n"},
    };
    for (const auto &c : cases) {
        write(c.bytes);
        // The key is asked for with a capital É, so case is ignored beyond the ASCII letters too.
        EXPECT_EQ(IniGetString(file, "a", "CAF\u00c9", ""), "cr\u00e8me") << c.name;
        ASSERT_TRUE(IniWriteString(file, "A", "K", "\u00fc"));
        EXPECT_EQ(read(), c.afterWrite) << c.name;
    }
}

// A bare name is the machine-wide copy in the configuration folder, never the working folder.
TEST_F(IniFile, BareNameMeansTheConfigurationFolder) {
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    const QString config = tmp.filePath("config");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    // The configuration folder does not exist yet, so this write has to create it. The checks are
    // EXPECT and not ASSERT because a fatal failure would return before the environment variable
    // is restored for later tests.
    EXPECT_TRUE(IniWriteString("PELMORA.INI", "Location", "Startup", "/opt/p"));
    EXPECT_EQ(IniGetString("pelmora.ini", "LOCATION", "startup", ""), "/opt/p");
    EXPECT_TRUE(QFile::exists(config + "/PELMORA.INI"));
    EXPECT_EQ(IniGetString(file, "Location", "Startup", ""), "/opt/pelmora"); // the other copy
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
}

TEST_F(IniFile, MissingFileReadsAsDefaults) {
    const QString none = tmp.filePath("none/PELMORA.INI");
    EXPECT_EQ(IniGetString(none, "A", "B", "def"), "def");
    EXPECT_EQ(IniGetInt(none, "A", "B", 9), 9);
    EXPECT_TRUE(IniGetSection(none, "A").isEmpty());
    // With an explicit path a missing folder is not created, and the write reports failure.
    EXPECT_FALSE(IniWriteString(none, "A", "B", "C"));
}

// A file past what any settings file holds is never written, and said once a run however many writes meet
// it: the start writes two values to "PELMORA.INI", which showed the same box twice.
TEST_F(IniFile, AFileTooLargeToWriteIsSaidOnce) {
    // The filler alone is 1100 * 1024 = 1126400 bytes, above the 1024 KB (1048576 bytes) named in
    // the message.
    const QByteArray big = QByteArray("[Location]\r\n") + QByteArray(1100 * 1024, 'x') + "\r\n";
    write(big);
    // Must exist before the first write, since it collects the boxes shown from here on.
    MessageBoxRecorder boxes;
    EXPECT_FALSE(IniWriteString(file, "Location", "Startup", "/opt/p"));
    EXPECT_FALSE(IniWriteString(file, "Location", "ServiceDB", "/data"));
    EXPECT_FALSE(IniWriteString(file, "Alias", "Internal", "No."));
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(file) && boxes.texts()[0].contains("1024 KB"))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(read() == big);
}

} // namespace
