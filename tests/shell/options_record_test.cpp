// User options: first-start defaults, "INSTALL.INI" seeding once, corrected values, list-column defaults
// and the save-and-load round trip through the profile.
#include "shell/options_record.h"

#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "tests/shell/menu_resources_double.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Each test runs against its own profile file and program folder, so results depend on what that
// test puts there. Tests plant raw profile keys or an "INSTALL.INI", call Load, then check the
// record and often the keys the load left behind. Fixed record names and raw key names are both
// spelled out, so a renamed key shows up here. ListColumnCounts reuses the fixture for single
// column sections. TwoProgramsKeepEachOthersChanges starts this same test binary as a second
// process, which runs OptionsOtherProgram; the two take turns through marker files in the
// temporary folder.
class UserOptions : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // The file does not exist yet, so reads fall back to the caller's default until something
        // is written. This must come before the first profile access of the test.
        qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("prog"));
        // The globals are saved before they are replaced, since TearDown puts these values back
        // for the tests that follow.
        savedFolder = ProgramFolder;
        savedUser = CurrentUser;
        ProgramFolder = tmp.filePath("prog");
        CurrentUser = "ALICE";
        // A load can change both switches. Fixed start values let LoadCorrectsAndCutsValues see
        // that change, and stop an earlier test's load from leaking in.
        UseFullAcrobat = false;
        BrowserEnabled = true;
    }
    void TearDown() override {
        qunsetenv("PELMORA_PROFILE");
        ProgramFolder = savedFolder;
        CurrentUser = savedUser;
    }

    // Opening with WriteOnly truncates, so a second call replaces the whole file instead of adding
    // lines. It needs the "prog" folder that SetUp makes.
    void WriteInstall(const QStringList &lines) {
        QFile f(ProgramFolder + "/INSTALL.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[INSTALL]\r\n" + lines.join("\r\n").toLatin1() + "\r\n");
    }

    // A new record for each call: nothing from an earlier load survives except what went through
    // the profile, "INSTALL.INI" or the globals.
    OptionsRecord Load() {
        OptionsRecord o;
        LoadOptions(o);
        return o;
    }

    QTemporaryDir tmp;
    QString savedFolder, savedUser;
    // No viewer menus here: the first start captures none.
    ScriptedMenuResources menus{[](int, MenuResource &) { return false; }};
};

// Searches the first Count entries, so a set with a count of 0 or -1 gives nullptr. The pointer
// leads into the caller's set and is valid only as long as that set is.
const FieldListEntry *FindColumn(const ListColumnSet &set, int code) {
    for (int i = 0; i < set.Count; ++i)
        if (set.Entries[i].FieldCode == code)
            return &set.Entries[i];
    return nullptr;
}

TEST_F(UserOptions, FirstStartTakesTheDefaults) {
    const OptionsRecord o = Load();
    EXPECT_EQ(o.UserLevel, 3);
    // DD and AD start as the bare name "DATA", while BD and RQD carry the program folder. With an
    // "INSTALL.INI" that lacks "DataDir", DD gets the folder in front as well; see
    // DataDirPresentButEmptyStaysBare.
    EXPECT_EQ(o.DD, "DATA");
    EXPECT_EQ(o.BD, ProgramFolder);
    EXPECT_EQ(o.AD, "DATA");
    EXPECT_EQ(o.RQD, ProgramFolder + "/REQ");
    EXPECT_EQ(o.UIN, 1);
    EXPECT_EQ(o.HO, 1);
    EXPECT_EQ(o.RO, 1);
    EXPECT_EQ(o.SS, 1);
    EXPECT_EQ(o.SY, 1);
    EXPECT_EQ(o.AV, 2);
    EXPECT_EQ(o.FSCR, 100);
    EXPECT_EQ(o.FMENU, 100);
    EXPECT_EQ(o.FDIAL, 100);
    EXPECT_EQ(o.Z15, 17);
    EXPECT_EQ(o.Z23, "J");
    EXPECT_EQ(o.Z24, 1);
    EXPECT_EQ(o.AO, 0);
    EXPECT_EQ(o.AnnotEditRight, 1);

    // Without "INSTALL.INI" the seeding stays pending; the user's first start is handled.
    EXPECT_EQ(ProfileGetInt("UD", "IIR", 1), 1);
    // The default passed here is 1, so a result of 0 proves that the load wrote the key; a missing
    // key would read as 1.
    EXPECT_EQ(ProfileGetInt("IN", "ALICE", 1), 0);
    EXPECT_EQ(ProfileGetInt("CC", "RM", 1), 0);
    EXPECT_EQ(ProfileGetInt("CC", "RT002", 1), 0);

    // Default column sets.
    const ListColumnSet &parts = o.ListColumns[FieldListPartsList];
    // The count is asserted first because entry 13 is read below and is the last of the 14.
    ASSERT_EQ(parts.Count, 14);
    const FieldListEntry &first = parts.Entries[0];
    EXPECT_EQ(first.FieldCode, 1);
    EXPECT_EQ(first.Position, 0);
    EXPECT_EQ(first.Width, 16);
    EXPECT_EQ(first.HeadingText, 46100);
    EXPECT_EQ(first.DescText, 46120);
    EXPECT_EQ(parts.Entries[13].FieldCode, 29);
    // A position of -1 takes no place in the column order: the entry is in the set, but the others
    // are numbered as if it were not there.
    EXPECT_EQ(parts.Entries[13].Position, -1);
    EXPECT_EQ(o.ListColumns[FieldListHeaderFile].Count, 7);
    EXPECT_EQ(o.ListColumns[FieldListDetailFile].Count, 16);
    EXPECT_EQ(o.ListColumns[FieldListViewerTitle].Count, 7);
    EXPECT_EQ(o.ListColumns[FieldListSixth].Count, 8);

    // Every toolbar list starts with its standard buttons, all shown.
    const ToolbarList &main = o.View.Toolbars[0].Lists[ToolbarMain];
    // Button 17 is read next, the last of 18, so a wrong count has to stop the test here.
    ASSERT_EQ(main.Count, 18);
    EXPECT_EQ(main.Buttons[17].Id, 33100);
    EXPECT_EQ(o.View.Toolbars[1].Lists[ToolbarMain].Count, 14);
    for (const ToolbarSet &set : o.View.Toolbars)
        for (const ToolbarList &list : set.Lists)
            for (int i = 0; i < list.Count; ++i)
                EXPECT_EQ(list.Buttons[i].Shown, 1);
}

// The shopping-list columns move with the internal-number option.
TEST_F(UserOptions, ShoppingListColumnsFollowTheInternalNumberOption) {
    struct Case {
        bool useInternal;
        int internalPosition;
        int descriptionPosition;
    };
    // With the option on, code 11 is at 2 and codes 7, 5, 19 and 20 follow at 3, 4, 5 and 6. With
    // it off, code 11 goes to -1 and the others close the gap at 2, 3, 4 and 5.
    for (const Case c : {Case{true, 2, 3}, Case{false, -1, 2}}) {
        OptionsRecord o;
        // UIN has to be set before the defaults are built, because the positions and the width of
        // code 11 are worked out from it at that moment.
        o.UIN = c.useInternal ? 1 : 0;
        SetDefaultListColumns(o);
        const ListColumnSet &set = o.ListColumns[FieldListShoppingList];
        SCOPED_TRACE(c.useInternal);
        ASSERT_NE(FindColumn(set, 11), nullptr);
        EXPECT_EQ(FindColumn(set, 11)->Position, c.internalPosition);
        EXPECT_EQ(FindColumn(set, 11)->Width, c.useInternal ? 90 : 67);
        const int p = c.descriptionPosition;
        EXPECT_EQ(FindColumn(set, 7)->Position, p);
        EXPECT_EQ(FindColumn(set, 5)->Position, p + 1);
        EXPECT_EQ(FindColumn(set, 19)->Position, p + 2);
        EXPECT_EQ(FindColumn(set, 20)->Position, p + 3);
        // The count is 17 in both cases: switching the option off keeps the column in the set and
        // only takes away its place.
        EXPECT_EQ(set.Count, 17);
    }
}

TEST_F(UserOptions, AddDefaultColumnKeepsExistingCodesAndTheLimit) {
    OptionsRecord o;
    // The arguments after the record are field code, position, kind, width, heading text and
    // description text. Kind is the index into ListColumns, here 0.
    AddDefaultColumn(o, 6, 4, 0, 100, 46105, 46125);
    // Code 6 is already in kind 0, so this call changes nothing: the count stays 1 and the
    // position stays 4, not 9.
    AddDefaultColumn(o, 6, 9, 0, 5, 0, 0);
    ASSERT_EQ(o.ListColumns[0].Count, 1);
    EXPECT_EQ(o.ListColumns[0].Entries[0].Position, 4);

    // Forty different codes are offered to kind 2. The set fills up to MaxListColumns and the rest
    // are dropped without moving the count past the array.
    for (int code = 100; code < 140; ++code)
        AddDefaultColumn(o, code, -1, 2, 10, 0, 0);
    EXPECT_EQ(o.ListColumns[2].Count, MaxListColumns);
    AddDefaultColumn(o, 1, 0, 9, 10, 0, 0); // no such kind: ignored
}

// A stored set keeps its columns as stored and gains the default codes it lacks.
TEST_F(UserOptions, StoredColumnSetGetsMissingCodesAppended) {
    // SaveOptions leaves this key at 0 too. With it the load takes the stored sets as its starting
    // point, which is what this test needs.
    ProfileWriteInt("TCF1", "RESET", 0);
    // "NBF" holds the number of entries; the entries themselves are in numbered subsections
    // starting at 0.
    ProfileWriteInt("TCF\\FPLIVM", "NBF", 2);
    // The values of a row follow the order of the key names below: the first row is field code 7
    // at position 0, 300 wide, with its heading and description texts.
    const int stored[2][6] = {{7, 0, 300, 46106, 46126, 0}, {6, 1, 120, 46105, 46125, 0}};
    for (int i = 0; i < 2; ++i) {
        const QString s = QString("TCF\\FPLIVM\\%1").arg(i);
        const char *names[] = {"ID", "COL", "PW", "NM", "DC", "UI"};
        for (int k = 0; k < 6; ++k)
            ProfileWriteInt(s, names[k], stored[i][k]);
    }
    const OptionsRecord o = Load();
    const ListColumnSet &set = o.ListColumns[FieldListPartsList];
    // Two stored codes plus the twelve default codes not among them: 14, the same count as a set
    // made of defaults alone. A stored code added a second time would give more.
    ASSERT_EQ(set.Count, 14);
    // Stored order wins over default order: code 7 stays ahead of code 6, and neither width is
    // reset.
    EXPECT_EQ(set.Entries[0].FieldCode, 7);
    EXPECT_EQ(set.Entries[0].Width, 300);
    EXPECT_EQ(set.Entries[1].FieldCode, 6);
    EXPECT_EQ(set.Entries[1].Width, 120);
    // Appended in default order with their default position and width.
    EXPECT_EQ(set.Entries[2].FieldCode, 1);
    EXPECT_EQ(set.Entries[2].Width, 16);
    EXPECT_EQ(FindColumn(set, 11)->Position, -1);
}

TEST_F(UserOptions, StoredCountsAreBounded) {
    ProfileWriteInt("TCF1", "RESET", 0);
    // The count is far beyond the array, so using it as a loop limit would read past the last
    // entry. The next line covers the negative side.
    ProfileWriteInt("TCF\\FRD", "NBF", 100000);
    ProfileWriteInt("TCF\\FHAF", "NBF", -5);
    const OptionsRecord o = Load();
    // A damaged count reads as an empty set, which then gets the defaults.
    OptionsRecord defaults;
    // The shopping-list defaults depend on UIN, so the set to compare with is built under the same
    // choice as the loaded one.
    defaults.UIN = o.UIN;
    SetDefaultListColumns(defaults);
    EXPECT_EQ(o.ListColumns[FieldListShoppingList].Count, defaults.ListColumns[FieldListShoppingList].Count);
    EXPECT_EQ(o.ListColumns[FieldListHeaderFile].Count, 7);
}

// Sections 1 to 5 read and write the column sets of kinds 1, 0, 2, 3, 4; count -1 (never filled) is kept
// through a save and a load, a count outside -1..32 is damage and reads as an empty set.
struct StoredCountCase {
    int section;
    int kind;
    int storedCount;
    int loadedCount;
};

// Deriving from the fixture gives each parameter row its own empty profile, so the rows that share
// section 5 do not see each other's counts.
class ListColumnCounts : public UserOptions, public testing::WithParamInterface<StoredCountCase> {};

TEST_P(ListColumnCounts, LoadKeepsUnfilledSetsAndDropsDamagedOnes) {
    const StoredCountCase c = GetParam();
    const QString section = ListColumnSection(c.section);
    ProfileWriteInt(section, "NBF", c.storedCount);
    // One recognisable entry is planted at index 0. It may appear in the loaded set only when the
    // stored count is accepted and above zero.
    ProfileWriteInt(section + "\\0", "ID", 6);
    OptionsRecord o;
    // Starts from a count that no row expects, so a load that left the set untouched would fail
    // the check below.
    o.ListColumns[size_t(c.kind)].Count = 3;
    // Called directly, not through LoadOptions, so no default columns are appended and the count
    // is seen exactly as the section gave it.
    LoadListColumns(o, c.section);
    const ListColumnSet &set = o.ListColumns[size_t(c.kind)];
    EXPECT_EQ(set.Count, c.loadedCount);
    EXPECT_EQ(set.Entries[0].FieldCode, c.loadedCount > 0 ? 6 : 0);

    // After this save the profile holds the corrected count: a stored 33 loads as 0 and must load
    // as 0 again, while -1 has to come back as -1 and not turn into an empty set.
    SaveListColumns(set, c.section);
    OptionsRecord again;
    LoadListColumns(again, c.section);
    EXPECT_EQ(again.ListColumns[size_t(c.kind)].Count, c.loadedCount);
}

// 33 and 32 sit on either side of the upper limit: 33 gives an empty set, 32 is kept whole. Both
// -1 and -5 are negative, but only -1 has a meaning and survives.
INSTANTIATE_TEST_SUITE_P(Sections, ListColumnCounts,
                         testing::Values(StoredCountCase{1, FieldListShoppingList, -1, -1},
                                         StoredCountCase{2, FieldListPartsList, 1, 1},
                                         StoredCountCase{3, FieldListHeaderFile, -5, 0},
                                         StoredCountCase{4, FieldListDetailFile, 33, 0},
                                         StoredCountCase{5, FieldListViewerTitle, 100000, 0},
                                         StoredCountCase{5, FieldListViewerTitle, 32, 32}));

// Values the load corrects or cuts.
TEST_F(UserOptions, LoadCorrectsAndCutsValues) {
    // A stored 0 for Z15 and an empty Z23 count as unset; the load puts back the first-start
    // values 17 and "J".
    ProfileWriteInt("UD", "Z15", 0);
    ProfileWriteString("UD", "Z23", "");
    ProfileWriteString("UD", "DN", "ABCDEFGH");
    ProfileWriteString("UD", "CURA", QString(80, 'k'));
    // Empty folders fall back in different ways: BD becomes the program folder, AD takes over the
    // loaded DD, here "/srv/cat".
    ProfileWriteString("UD", "BD", "");
    ProfileWriteString("UD", "AD", "");
    ProfileWriteString("UD", "DD", "/srv/cat");
    ProfileWriteString("UD", "RQD", "req");
    ProfileWriteInt("UD", "Z27", 70000); // stored as a word before
    ProfileWriteInt("UD", "Z13", 1);
    ProfileWriteInt("UD", "Z25", 1);
    // A negative value is valid for SA and must not be corrected like the ones above.
    ProfileWriteInt("UD", "SA", -1);

    const OptionsRecord o = Load();
    EXPECT_EQ(o.Z15, 17);
    EXPECT_EQ(o.Z23, "J");
    EXPECT_EQ(o.DN, "ABCDE");
    EXPECT_EQ(o.CURA.size(), 52);
    EXPECT_EQ(o.BD, ProgramFolder);
    EXPECT_EQ(o.AD, "/srv/cat");
    EXPECT_EQ(o.RQD, ProgramFolder + "/REQ");
    // The value wraps to 16 bits: 70000 - 65536 = 4464. It is neither refused nor clamped to the
    // largest value.
    EXPECT_EQ(o.Z27, 70000 - 65536);
    EXPECT_EQ(o.SA, -1);
    // SetUp gave both globals the opposite values, so the load itself must have changed them.
    EXPECT_FALSE(BrowserEnabled);
    EXPECT_TRUE(UseFullAcrobat);
}

// The folders are kept whole: one cut to 255 characters names another folder (a list or annotation folder
// written into a cut path).
TEST_F(UserOptions, LongFoldersAreReadWhole) {
    // Each profile key is paired with its record member, so one loop can write all four folders
    // and a second can check them after a single load.
    const struct {
        const char *name;
        QString OptionsRecord::*member;
    } folders[] = {{"BD", &OptionsRecord::BD},
                   {"DD", &OptionsRecord::DD},
                   {"AD", &OptionsRecord::AD},
                   {"RQD", &OptionsRecord::RQD}};
    for (const auto &f : folders) {
        // Two names of 150 characters push the path past 300, while each single name stays within
        // the 255 bytes that common Linux file systems allow.
        const QString folder = tmp.path() + "/" + QString(150, 'a') + "/" + QString(150, 'b') + "/" + f.name;
        // The folder is really made, so the outcome cannot depend on a fallback for a folder that
        // is not there.
        ASSERT_TRUE(QDir().mkpath(folder));
        ProfileWriteString("UD", f.name, folder);
    }
    const OptionsRecord o = Load();
    for (const auto &f : folders)
        EXPECT_EQ(o.*f.member, tmp.path() + "/" + QString(150, 'a') + "/" + QString(150, 'b') + "/" + f.name)
            << f.name;
}

TEST_F(UserOptions, NewUserGetsTheInternalNumberOnce) {
    ProfileWriteInt("UD", "UIN", 0);
    // A 0 under the user's name means that user's first start has been dealt with, so the stored
    // UIN is used as it is.
    ProfileWriteInt("IN", "ALICE", 0);
    EXPECT_EQ(Load().UIN, 0) << "a known user keeps the stored choice";

    CurrentUser = "BOB";
    // The 1 is set in the loaded record only; the stored UIN stays 0. That is why the next load
    // for the same user, now marked as known, gives 0 again.
    EXPECT_EQ(Load().UIN, 1) << "a new user name starts with the internal number";
    EXPECT_EQ(ProfileGetInt("IN", "BOB", 1), 0);
    EXPECT_EQ(Load().UIN, 0) << "the first start is handled once";
}

TEST_F(UserOptions, FullInstallIniIsAppliedOnce) {
    ASSERT_TRUE(QDir(ProgramFolder).mkpath("books"));
    // The file also says "UseInternal=0", which loses to the first-start rule because this user
    // has no entry in the profile yet.
    WriteInstall({"HotSpotsOn=0",
                  "SeparateSpec=0",
                  "UserLang=2",
                  "UseInternal=0",
                  "AnnotOn=1",
                  "RedlineOn=0",
                  "SplitScreen=1",
                  "Synchro=0",
                  "FitToWindow=1",
                  "PrtFactNo=1",
                  "PrtInternalNo=1",
                  "QtyReq=1",
                  "UnloadReq=1",
                  "QtyDefault=1",
                  "ReqNaturalOrder=1",
                  "ViewPartReq=1",
                  "ViewPartCmms=1",
                  "ViewPartType=1",
                  "ViewFactType=1",
                  "StartSearch=2",
                  "VectBlackBack=1",
                  "AnnotDirNotFollow=1",
                  "AutocadVersion=1",
                  "HideManufCodeInTree=1",
                  "HideTreePane=1",
                  "BypassSplashScreen=1",
                  "HideServiceManualsCodes=1",
                  "BookDir=/srv/books",
                  "DataDir=cat",
                  "AnnotDir=notes/annot",
                  "ReqDir=lists"});
    OptionsRecord o = Load();
    // The names are only labels for the lookup in the expected map and for the failure message;
    // the values are copied from the record at this point.
    const std::pair<const char *, qint16> seeded[] = {
        {"HO", o.HO},   {"SS", o.SS},   {"UL", o.UL},   {"AO", o.AO}, {"RO", o.RO},   {"SC", o.SC},
        {"SY", o.SY},   {"FW", o.FW},   {"PFN", o.PFN}, {"PI", o.PI}, {"QR", o.QR},   {"UR", o.UR},
        {"QYD", o.QYD}, {"RN", o.RN},   {"VR", o.VR},   {"VC", o.VC}, {"VPT", o.VPT}, {"VF", o.VF},
        {"SA", o.SA},   {"VB", o.VB},   {"AF", o.AF},   {"AV", o.AV}, {"HCT", o.HCT}, {"HP", o.HP},
        {"Z11", o.Z11}, {"Z29", o.Z29},
    };
    // Only options whose expected value differs from 1 are listed; the loop takes 1 for a name not
    // found here.
    const std::map<std::string, int> expected = {{"HO", 0}, {"SS", 0}, {"RO", 0}, {"SY", 0},
                                                 {"UL", 2}, {"SA", 2}, {"AV", 1}};
    for (const auto &[name, value] : seeded) {
        const auto it = expected.find(name);
        EXPECT_EQ(value, it == expected.end() ? 1 : it->second) << name;
    }
    // A user's first start sets the internal number whatever the file says.
    EXPECT_EQ(o.UIN, 1);
    // An absolute folder is kept as given, and a relative "DataDir" gets the program folder in
    // front. Relative "AnnotDir" and "ReqDir" stay relative in the record, but the folders are
    // created under the program folder.
    EXPECT_EQ(o.BD, "/srv/books");
    EXPECT_EQ(o.DD, ProgramFolder + "/cat");
    EXPECT_EQ(o.AD, "notes/annot");
    EXPECT_TRUE(QDir(ProgramFolder + "/notes/annot").exists());
    EXPECT_EQ(o.RQD, "lists");
    EXPECT_TRUE(QDir(ProgramFolder + "/lists").exists());
    // The load clears this key once the file has been applied, and that is what stops a second
    // run.
    EXPECT_EQ(ProfileGetInt("UD", "IIR", 1), 0);

    // Saved and loaded again: the file is not applied a second time.
    o.HO = 1;
    // HO is saved as 1 while the rewritten file says 0, so a second seeding would show as 0 in the
    // next load.
    SaveOptions(o);
    WriteInstall({"HotSpotsOn=0"});
    EXPECT_EQ(Load().HO, 1);
}

// A file with only "DataDir" resets every listed option to its INSTALL.INI default.
TEST_F(UserOptions, DataDirOnlyInstallIniResetsTheRest) {
    // The values planted here all differ from the ones expected after the load, so an option that
    // was left alone would be noticed.
    ProfileWriteInt("UD", "HO", 0);
    ProfileWriteInt("UD", "AV", 0);
    ProfileWriteInt("UD", "VR", 1);
    ProfileWriteString("UD", "AD", "/elsewhere");
    WriteInstall({"DataDir=CATALOG"});
    const OptionsRecord o = Load();
    EXPECT_EQ(o.DD, ProgramFolder + "/CATALOG");
    EXPECT_EQ(o.HO, 1);
    EXPECT_EQ(o.AV, 2);
    EXPECT_EQ(o.VR, 0);
    EXPECT_EQ(o.AD, "DATA");
    EXPECT_EQ(o.RQD, ProgramFolder + "/REQ");
    EXPECT_EQ(o.BD, ProgramFolder);
}

// An empty key and a missing key are different cases: "DataDir=" gives the bare "DATA", no
// "DataDir" line gives the full path under the program folder.
TEST_F(UserOptions, DataDirPresentButEmptyStaysBare) {
    WriteInstall({"DataDir="});
    EXPECT_EQ(Load().DD, "DATA");
    // The first load marked the seeding as done in the old profile. A fresh profile file makes it
    // pending again, or the second "INSTALL.INI" would be ignored.
    qputenv("PELMORA_PROFILE", tmp.filePath("other.ini").toLocal8Bit());
    WriteInstall({"HotSpotsOn=1"});
    EXPECT_EQ(Load().DD, ProgramFolder + "/DATA") << "a missing key takes DATA under the program folder";
}

TEST_F(UserOptions, SaveAndLoadRoundTrip) {
    // Loading first fills the column sets and toolbars that are edited below and marks the user's
    // first start as handled, so the later load is an ordinary one.
    OptionsRecord o = Load();
    // The values from here on differ from the first-start defaults where those are known, so a
    // load that fell back to defaults could not pass.
    o.VERS = 7;
    o.UL = 3;
    o.BD = "/srv/books";
    o.DD = "/srv/data";
    o.AD = "/srv/annot";
    o.RQD = "/srv/req";
    o.DN = "ACME";
    o.HO = 0;
    o.FSCR = 250;
    o.SA = 2;
    o.Z15 = 40;
    o.Z23 = "K";
    o.Z27 = -3;
    o.Z30 = 12345;
    // The tabs are part of the value and have to come back unchanged from the profile text.
    o.CURA = "A\tB\tC";
    o.CURT = "T1";
    o.LastSaveAsFolder = "/not/stored";
    o.ListColumns[FieldListPartsList].Entries[0].Width = 77;
    o.ListColumns[FieldListSixth].Entries[0].Width = 99; // not stored
    o.View.Toolbars[0].Lists[ToolbarShopping].Buttons[2].Shown = 0;
    // The fonts are a global outside the record, yet SaveOptions and LoadOptions store and restore
    // them along with it.
    LanguageFonts[3].Font.FaceName = "Courier New";
    LanguageFonts[3].Font.Weight = 700;
    LanguageFonts[3].Colour = 0xFF;
    SaveOptions(o);
    EXPECT_EQ(ProfileGetInt("TCF1", "RESET", 1), 0);

    // Cleared so that the fonts checked below can only come from the profile; without this the
    // values set above would still be in memory.
    LanguageFonts = {};
    const OptionsRecord r = Load();
    EXPECT_EQ(r.VERS, 7);
    EXPECT_EQ(r.UL, 3);
    EXPECT_EQ(r.BD, "/srv/books");
    EXPECT_EQ(r.DD, "/srv/data");
    EXPECT_EQ(r.AD, "/srv/annot");
    EXPECT_EQ(r.RQD, "/srv/req");
    EXPECT_EQ(r.DN, "ACME");
    EXPECT_EQ(r.HO, 0);
    EXPECT_EQ(r.FSCR, 250);
    EXPECT_EQ(r.SA, 2);
    EXPECT_EQ(r.Z15, 40);
    EXPECT_EQ(r.Z23, "K");
    EXPECT_EQ(r.Z27, -3);
    EXPECT_EQ(r.Z30, 12345);
    EXPECT_EQ(r.CURA, "A\tB\tC");
    EXPECT_EQ(r.CURT, "T1");
    EXPECT_EQ(r.LastSaveAsFolder, "");
    EXPECT_EQ(r.ListColumns[FieldListPartsList].Entries[0].Width, 77);
    EXPECT_EQ(r.ListColumns[FieldListSixth].Entries[0].Width, 16);
    EXPECT_EQ(r.View.Toolbars[0].Lists[ToolbarShopping].Buttons[2].Shown, 0);
    // Only the first toolbar set was changed. The same button of the second set must still be
    // shown, which proves that the sets are stored apart.
    EXPECT_EQ(r.View.Toolbars[1].Lists[ToolbarShopping].Buttons[2].Shown, 1);
    EXPECT_EQ(LanguageFonts[3].Font.FaceName, "Courier New");
    EXPECT_EQ(LanguageFonts[3].Font.Weight, 700);
    EXPECT_EQ(LanguageFonts[3].Colour, 0xFF);
    // Entry 0 was emptied as well, so its face and height have to be filled in by the load.
    EXPECT_EQ(LanguageFonts[0].Font.FaceName, "Arial");
    EXPECT_EQ(LanguageFonts[0].Font.Height, -11);
}

// Another program of the same user, run by TwoProgramsKeepEachOthersChanges: its home window loads the
// options at start ("loaded" is made then), and saves them as it closes once "end" is there.
TEST(OptionsOtherProgram, StartsAndEndsWhenTold) {
    // Unset in an ordinary run, so the test skips itself; only the parent test sets it for the
    // process it starts.
    const QString folder = qEnvironmentVariable("PELMORA_OTHER_PROGRAM");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by UserOptions.TwoProgramsKeepEachOthersChanges";
    ScriptedMenuResources menus{[](int, MenuResource &) { return false; }};
    // No fixture runs here, so the globals are set to match the parent's. The profile path comes
    // from the environment inherited from the parent.
    ProgramFolder = folder + "/prog";
    CurrentUser = "ALICE";
    OptionsRecord o;
    LoadOptions(o);
    // Made only after the load, because the parent changes the profile as soon as it sees this
    // file and this process must still hold the old values.
    ASSERT_TRUE(QFile(folder + "/loaded").open(QIODevice::WriteOnly));
    // The limit keeps the process from waiting forever if the parent dies before it makes "end".
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(folder + "/end") && !deadline.hasExpired())
        QThread::msleep(20);
    // The record is saved exactly as loaded. It holds an outdated startup assembly by now, and
    // saving must not write that back.
    SaveOptions(o);
}

// Two programs of one user: one sets the startup assembly (Move > Set current assembly as startup
// default writes it at once) and an option (System > Options, kept at its end); the other ends before
// or after it. Each writes only what it changed: both changes are kept.
TEST_F(UserOptions, TwoProgramsKeepEachOthersChanges) {
    for (const bool otherEndsFirst : {true, false}) {
        SCOPED_TRACE(otherEndsFirst ? "the other ends first" : "the other ends last");
        // Each pass has its own profile, "two1.ini" and then "two0.ini", so the second does not
        // start from the results of the first.
        const QString profile = tmp.filePath(QStringLiteral("two%1.ini").arg(otherEndsFirst));
        qputenv("PELMORA_PROFILE", profile.toLocal8Bit());
        // Markers left by the first pass would let the second process end at once and the parent
        // go on before the options are loaded.
        QFile::remove(tmp.filePath("loaded"));
        QFile::remove(tmp.filePath("end"));
        // Both start on a profile that has a startup assembly and the hot spots on.
        OptionsRecord first = Load();
        first.CURA = "BRVK\t9000001\t";
        first.HO = 1;
        SaveOptions(first);

        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELMORA_OTHER_PROGRAM", tmp.path());
        other.setProcessEnvironment(env);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same test executable again, limited by the filter to the one test that plays
        // the second program.
        other.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=OptionsOtherProgram.StartsAndEndsWhenTold"});
        ASSERT_TRUE(other.waitForStarted());
        QDeadlineTimer deadline(60000);
        // Also stops when the process has ended, so an early crash fails at the assert below
        // instead of using up the full minute.
        while (!QFile::exists(tmp.filePath("loaded")) && !deadline.hasExpired() &&
               other.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(tmp.filePath("loaded")));

        // Loaded before the profile is changed, so this record, like the other program's, still
        // has the assembly ending in 9000001.
        OptionsRecord mine = Load();
        ProfileWriteString("UD", "CURA", "BRVK\t9000004\t");
        // Flushed so that the other process can see the new assembly in the file; the record in
        // memory is left with the old one on purpose.
        ProfileFlush();
        mine.HO = 0;
        // Lets the other program save and waits for it to end. Exit code 0 means that its own test
        // passed.
        const auto otherEnds = [&] {
            QFile(tmp.filePath("end")).open(QIODevice::WriteOnly);
            ASSERT_TRUE(other.waitForFinished(60000));
            EXPECT_EQ(other.exitCode(), 0);
        };
        if (otherEndsFirst) {
            otherEnds();
            // The other program has just saved its outdated record, and the new assembly must have
            // survived that.
            EXPECT_EQ(ProfileGetString("UD", "CURA"), "BRVK\t9000004\t");
            SaveOptions(mine);
        } else {
            // In this order the other program saves last, holding both the old assembly and HO at
            // 1; neither may replace the stored values.
            SaveOptions(mine);
            otherEnds();
        }
        EXPECT_EQ(ProfileGetString("UD", "CURA"), "BRVK\t9000004\t");
        EXPECT_EQ(ProfileGetInt("UD", "HO", 1), 0);
        // Checked through a full load as well, since that is what the next program start would
        // see.
        const OptionsRecord next = Load();
        EXPECT_EQ(next.CURA, "BRVK\t9000004\t");
        EXPECT_EQ(next.HO, 0);
    }
}

} // namespace
