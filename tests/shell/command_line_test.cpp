// Reading the command line into the start-up wishes.
#include "shell/command_line.h"

#include <gtest/gtest.h>

// Found by argument-dependent lookup, so it lives beside StartupArgs in the global namespace.
static void PrintTo(const StartupArgs &a, std::ostream *os) {
    *os << "user=[" << a.currentUser.toStdString() << "] folder=[" << a.startDataFolder.toStdString()
        << "] g1=[" << a.startRequests[0].toStdString() << "] g2=[" << a.startRequests[1].toStdString()
        << "] geo=[" << a.startGeometry.toStdString() << "] bypass=" << a.bypassWelcome;
}

namespace {

struct LineCase {
    const char *name;
    QString text; // the argument text: what follows the program's name
    StartupArgs expected;
};

StartupArgs Args(QString user, QString folder = {}, std::array<QString, 2> requests = {},
                 QString geometry = {}, bool bypass = false) {
    StartupArgs a;
    a.currentUser = user;
    a.startDataFolder = folder;
    a.startRequests = requests;
    a.startGeometry = geometry;
    a.bypassWelcome = bypass;
    return a;
}

class CommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, Reads) {
    const StartupArgs got = ParseCommandLine(GetParam().text);
    EXPECT_EQ(got, GetParam().expected) << testing::PrintToString(got);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(
        LineCase{"Nothing", "", Args({})}, LineCase{"OnlyBlanks", "   ", Args({})},
        LineCase{"ClosingQuoteOfTheProgramName", "\" -B", Args({}, {}, {}, {}, true)},
        LineCase{"BypassAndFolderAsTyped", " -B -D/srv/Data", Args({}, "/srv/Data", {}, {}, true)},
        LineCase{"LowerCaseLetters", " -b -d/x -ujohn", Args("JOHN", "/x", {}, {}, true)},
        LineCase{"BypassIgnoresItsValue", " -Bxyz", Args({}, {}, {}, {}, true)},
        // A first item that is no switch takes the rest of the line.
        LineCase{"UserTakesTheRest", " smith -B", Args("SMITH -B")},
        LineCase{"UserAfterSwitch", " -B smith jones", Args("SMITH JONES", {}, {}, {}, true)},
        LineCase{"UserCutTo15", " abcdefghijklmnopqrstuvwxyz", Args("ABCDEFGHIJKLMNO")},
        LineCase{"SwitchUserCutTo15", " -Uabcdefghijklmnopq", Args("ABCDEFGHIJKLMNO")},
        // The quoted folder keeps its blanks; -U has an empty value; JOHN becomes the user.
        LineCase{"QuotedFolderThenEmptyUser", " -D\"/mnt/My Data\" -U JOHN", Args("JOHN", "/mnt/My Data")},
        LineCase{"QuotedFolderTrimmed", " -D\"  /a b  \"", Args({}, "/a b")},
        LineCase{"QuotedFolderWithoutClosingQuote", " -D\"/a b -B", Args({}, "/a b -B")},
        LineCase{"TextGluedToClosingQuote", " -D\"/a b\"x -B", Args({}, "/a b", {}, {}, true)},
        LineCase{"OnlyTwoRequests", " -G1ABC -G3XYZ -G5FILE", Args({}, {}, {"1ABC", "3XYZ"})},
        LineCase{"RequestKeepsItsCase", " -G5/home/u/List.asc", Args({}, {}, {"5/home/u/List.asc", ""})},
        // The keys of an item and an internal-number request are typed in any case.
        LineCase{"ItemAndInternalKeysInCapitals", " -G1brvk,9000001 -G3top,brvk,a1",
                 Args({}, {}, {"1BRVK,9000001", "3TOP,BRVK,A1"})},
        LineCase{"RequestCutTo127", " -G1" + QString(200, 'K'), Args({}, {}, {"1" + QString(126, 'K'), ""})},
        LineCase{"GeometryLast", " -B -M10,10,800,600", Args({}, {}, {}, "M10,10,800,600", true)},
        LineCase{"LaterGeometryWins", " -M1,1,2,2 -V3,3,4,4", Args({}, {}, {}, "V3,3,4,4")},
        LineCase{"LowerGeometryLetter", " -v3\t3\t4\t4", Args({}, {}, {}, "V3\t3\t4\t4")},
        LineCase{"OtherLettersIgnored", " -Xfoo -Qbar -B", Args({}, {}, {}, {}, true)},
        LineCase{"LoneDash", " -", Args({})},
        LineCase{"BlanksBetweenSwitches", "    -B     -Ubob   ", Args("BOB", {}, {}, {}, true)},
        // A folder cut short would open another one: it is kept whole.
        LineCase{
            "LongFolderKeptWhole",
            " -D/" + QString(300, 'd'),
            Args({}, "/" + QString(300, 'd')),
        }),
    [](const testing::TestParamInfo<LineCase> &info) { return info.param.name; });

TEST(CommandLine, ArgumentsRebuildTheLineTheShellSplit) {
    const struct {
        QStringList args;
        QString text;
    } cases[] = {
        {{}, ""},
        {{"-B", "-D/data"}, " -B -D/data"},
        {{"-D/mnt/My Data", "-Ujohn"}, " -D\"/mnt/My Data\" -Ujohn"},
        {{"-d/a b"}, " -d\"/a b\""},
        {{"-D\"/a b\""}, " -D\"/a b\""},
        {{"smith", "jones"}, " smith jones"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ArgumentTextFromArgs(c.args), c.text) << c.args.join('|').toStdString();

    const StartupArgs got = ParseCommandLine(ArgumentTextFromArgs({"-D/mnt/My Data", "-G1A,B", "-Ujohn"}));
    EXPECT_EQ(got, Args("JOHN", "/mnt/My Data", {"1A,B", ""})) << testing::PrintToString(got);
}

// Arguments as the system hands them over: a -D argument is one folder even with a quote and a blank
// in it (rebuilding a line from it opened another folder).
TEST(CommandLine, SeparateArgumentsKeepTheFolderWhole) {
    const struct {
        QStringList args;
        StartupArgs expected;
    } cases[] = {
        {{"-D/tmp/a\" b"}, Args("", "/tmp/a\" b")},
        {{"-D/mnt/My Data", "-G1A,B", "-Ujohn"}, Args("JOHN", "/mnt/My Data", {"1A,B", ""})},
        {{"-D\"/a b\""}, Args("", "/a b")},
        {{"-B", "smith", "jones", "-D/x"},
         [] {
             StartupArgs a = Args("SMITH JONES -D/", "");
             a.bypassWelcome = true;
             return a;
         }()},
        {{"-G1A", "-G2B C"}, Args("", "", {"1A", "2B C"})},
    };
    for (const auto &c : cases) {
        const StartupArgs got = ParseArguments(c.args);
        EXPECT_EQ(got, c.expected) << c.args.join('|').toStdString() << " -> " << testing::PrintToString(got);
    }
}

// A relative -D folder is the started-in folder's, like any program's argument; stored backslashes
// become slashes; an absolute folder stays.
TEST(StartFolder, RelativeFolderResolvesAgainstTheStartedInFolder) {
    struct Case {
        const char *typed, *expected;
    };
    const Case cases[] = {{"", ""},
                          {"cat", "/home/u/work/cat"},
                          {"./cat/2026", "/home/u/work/cat/2026"},
                          {"..\\shared\\cat", "/home/u/shared/cat"},
                          {"/srv/cat", "/srv/cat"}};
    for (const Case &c : cases)
        EXPECT_EQ(ResolveStartFolder(QString::fromUtf8(c.typed), QStringLiteral("/home/u/work")),
                  QString::fromUtf8(c.expected))
            << c.typed;
}

} // namespace
