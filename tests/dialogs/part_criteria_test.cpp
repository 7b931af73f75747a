// The comparisons of the parts criteria and the ASCII report layouts: texts compare as texts, by
// prefix, letters without regard to case; the file's fields, padding and line ends byte for byte.
#include "dialogs/ascii_export_dlg.h"
#include "dialogs/part_criteria.h"
#include "dialogs/part_selection_dlg.h"
#include "platform/app_globals.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char *value;
    const char *criterion;
    int op;
    bool pass;
};

class Criterion : public testing::TestWithParam<MatchCase> {};

TEST_P(Criterion, Matches) {
    const MatchCase c = GetParam();
    EXPECT_EQ(MatchCriterion(QString::fromUtf8(c.value), QString::fromUtf8(c.criterion), c.op), c.pass)
        << c.value << " op " << c.op << " " << c.criterion;
}

const MatchCase kCases[] = {
    {"", "", OpIsEmpty, true},
    {" ", "", OpIsEmpty, false},
    {"x", "", OpNotEmpty, true},
    {"Bolt", "bOLT", OpIsEqual, true},
    {"Bolt", "Bol", OpIsEqual, false}, // whole texts
    {"Bolt", "Bol", OpNotEqual, true},
    {"Bolt ", "Bolt", OpIsEqual, false}, // no trimming
    {"HEXBOLT", "hex", OpStartWith, true},
    {"HEX", "hexa", OpStartWith, false},
    {"HEXBOLT", "BOLT", OpEndWith, true},
    {"HEXBOLT", "HEX", OpEndWith, false},
    {"Hexagon bolt", "GON B", OpContains, true},
    {"Hexagon bolt", "nut", OpNotContains, true},
    {"Hexagon bolt", "BOLT", OpContains, true}, // at the very end
    {"bolt", "bolts", OpContains, false},       // longer than the text
    {"bolt", "", OpContains, true},
    {"\u00c9CROU", "\u00e9crou", OpContains, false}, // only ASCII letters are folded
    {"ABC", "AB", OpLess, false},                    // only two characters compared: equal
    {"ABC", "AB", OpLessOrEqual, true},
    {"AA", "AB", OpLess, true},
    {"60", "5", OpGreater, true}, // numbers compare as text
    {"40", "5", OpGreater, false},
    {"100", "99", OpGreaterOrEqual, false},
    {"KZ", "A|K", OpFromTo, true}, // the high bound is a prefix
    {"L", "A|K", OpFromTo, false},
    {"b", "A|K", OpFromTo, true}, // letters without regard to case
    {"Z", "A|", OpFromTo, true},  // an empty high bound
    {"[", "a", OpGreater, false}, // '[' (91) sorts below 'a' (97) once letters are folded
    {"é", "e", OpGreater, true},  // other characters by their code
};

INSTANTIATE_TEST_SUITE_P(Table, Criterion, testing::ValuesIn(kCases));

TEST(CriterionFlag, YesOnlyForT) {
    EXPECT_TRUE(MatchFlag("T", 1));
    EXPECT_FALSE(MatchFlag("True", 1));
    EXPECT_FALSE(MatchFlag("T", 2));
    EXPECT_TRUE(MatchFlag("", 2));
    EXPECT_TRUE(MatchFlag("F", 0));
}

TEST(CriteriaFlags, UserRowsBeyondTheFieldCountDoNotCount) {
    PartCriteria c;
    c.userFieldCount = 2;
    c.userRows[5].op = OpIsEqual;
    c.UpdateFlags();
    EXPECT_FALSE(c.anyCriterion);
    c.userRows[1].op = OpIsEmpty;
    c.UpdateFlags();
    EXPECT_TRUE(c.anyCriterion);
    EXPECT_TRUE(c.anyUserCriterion);
    EXPECT_TRUE(c.partRows[PropDescription].include);
    EXPECT_FALSE(c.partRows[PropInternal].include);
}

struct LayoutCase {
    const char *name;
    AsciiExportSettings settings;
    std::vector<int> widths;
    QByteArray expected;
};

AsciiExportSettings Layout(int fixed, int sep, int delim, const char *otherSep, const char *otherDelim,
                           bool trim, const char *spaces) {
    AsciiExportSettings s;
    s.fixedLength = fixed;
    s.separatorMode = sep;
    s.delimiterMode = delim;
    s.otherSeparator = QString::fromLatin1(otherSep);
    s.otherDelimiter = QString::fromLatin1(otherDelim);
    s.trim = trim;
    s.spacesBetween = QString::fromLatin1(spaces);
    return s;
}

class AsciiLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(AsciiLayout, Golden) {
    const LayoutCase &c = GetParam();
    const std::vector<QStringList> rows = {{"AB", "Hex bolt", ""}, {"LONGER", "Nut", "é"}};
    EXPECT_EQ(AsciiReportText(rows, c.settings, c.widths), c.expected);
}

const LayoutCase kLayouts[] = {
    {"CommasQuotes",
     Layout(0, 0, 0, "", "", false, ""),
     {},
     "\"AB\",\"Hex bolt\",\"\",\r\n\"LONGER\",\"Nut\",\"\xe9\",\r\n"},
    {"TabsNothing", Layout(0, 1, 1, "", "", false, ""), {}, "AB\tHex bolt\t\t\r\nLONGER\tNut\t\xe9\t\r\n"},
    {"OtherEmpty", Layout(0, 2, 2, "", "", false, ""), {}, "ABHex bolt\r\nLONGERNut\xe9\r\n"},
    {"OtherChars",
     Layout(0, 2, 2, ";", "'", false, ""),
     {},
     "'AB';'Hex bolt';'';\r\n'LONGER';'Nut';'\xe9';\r\n"},
    // Width 4 with a gap of 2: the line's last gap is removed; a longer value shifts the line.
    {"FixedGap",
     Layout(1, 0, 0, "", "", false, "2"),
     {4, 8, 1},
     "AB    Hex bolt   \r\nLONGER  Nut       \xe9\r\n"},
    {"FixedNoGap", Layout(1, 0, 0, "", "", false, "x"), {4, 8, 1}, "AB  Hex bolt \r\nLONGERNut     \xe9\r\n"},
    {"FixedZeroWidth",
     Layout(1, 0, 0, "", "", true, "1"),
     {6, 8, 0},
     "AB     Hex bolt \r\nLONGER Nut      \xe9\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, AsciiLayout, testing::ValuesIn(kLayouts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AsciiLayoutEmpty, NoRowsNoBytes) {
    EXPECT_TRUE(AsciiReportText({}, Layout(0, 0, 0, "", "", false, ""), {}).isEmpty());
}

TEST(AsciiExportName, BareNameGoesToTheProgramFolder) {
    ProgramFolder = QStringLiteral("/opt/pelmora");
    EXPECT_EQ(CompleteExportName("REPORT.TXT"), QStringLiteral("/opt/pelmora/REPORT.TXT"));
    EXPECT_EQ(CompleteExportName("out\\REPORT.TXT"), QStringLiteral("out/REPORT.TXT"));
    EXPECT_EQ(CompleteExportName("/tmp/r.txt"), QStringLiteral("/tmp/r.txt"));
}

} // namespace

namespace {

// The mail set-up file: lines end with CR LF only, fields are cut to their limits, the file to 64 KB,
// and no damaged or short file reads outside its bytes.
TEST(MailSetupFile, LinesLimitsAndDamage) {
    const MailSetup full = ReadMailSetup("Desk\r\nd@x\r\nBuyer\r\nb@x\r\nSubject\r\nBody\nline\r\n");
    EXPECT_EQ(full.senderName, "Desk");
    EXPECT_EQ(full.recipientAddress, "b@x");
    EXPECT_EQ(full.subject, "Subject");
    EXPECT_EQ(full.body, "Body\nline\r\n");

    const MailSetup lfOnly = ReadMailSetup("a\nb\nc\nd\ne\nbody");
    EXPECT_EQ(lfOnly.senderName, "a\nb\nc\nd\ne\nbody"); // a lone LF does not end a line
    EXPECT_TRUE(lfOnly.subject.isEmpty());

    const MailSetup four = ReadMailSetup("a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(four.recipientAddress, "d");
    EXPECT_TRUE(four.subject.isEmpty());
    EXPECT_TRUE(four.body.isEmpty());

    const QByteArray longLine(300, 'n'), longSubject(600, 's');
    const MailSetup cut = ReadMailSetup(longLine + "\r\n\r\n\r\n\r\n" + longSubject + "\r\n");
    EXPECT_EQ(cut.senderName.size(), 259);
    EXPECT_EQ(cut.subject.size(), 511);

    const MailSetup big = ReadMailSetup("\r\n\r\n\r\n\r\n\r\n" + QByteArray(70000, 'b'));
    EXPECT_EQ(big.body.size(), 65535 - 10);

    // Every prefix and a byte-flipped copy of a full file read without fault.
    const QByteArray sample("Desk\r\nd@x\r\nBuyer\r\nb@x\r\nSubject\r\nBody\xe9\r\n");
    for (qsizetype n = 0; n <= sample.size(); ++n) {
        QByteArray mutated = sample.left(n);
        if (n > 0)
            mutated[n - 1] = char(~mutated[n - 1]);
        ReadMailSetup(sample.left(n));
        ReadMailSetup(mutated);
    }
}

} // namespace
