/*
 * Loads the options from the user's profile into an OptionsRecord and saves them back, writing
 * only what differs from the state at the load. LoadOptions reads the table-driven values, takes a
 * snapshot of them, and then applies default columns, the one-time INSTALL.INI values and
 * corrections, so that these later changes count as differences. SaveOptions compares the record
 * and the global language fonts with that snapshot and renews it afterwards. Menus, toolbars and
 * list columns carry separate marks telling whether they came from the profile; without its mark a
 * part is written whole.
 */
#include "shell/options_record.h"

#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "shopping/header_fields.h"
#include "util/files.h"
#include "util/load_text.h"

#include <QFileInfo>

#include <variant>

OptionsRecord *Options = nullptr;
int HomeAnnotRight = 1;
int HomeTextRight = 0;
std::array<LanguageFont, LanguageSlotCount> LanguageFonts{};
std::array<int, LanguageSlotCount> LanguageNumbers{};
bool UseFullAcrobat = false;

namespace {

const QString UD = QStringLiteral("UD");

// A text member with the number of characters its field holds; 0 for a folder, which is kept whole (one
// cut short names another folder).
struct TextField {
    QString OptionsRecord::*Member;
    int MaxChars;
};

using FieldRef = std::variant<qint16 OptionsRecord::*, int OptionsRecord::*, TextField>;

// Name is the value name in section UD, and the type held in Field decides how the option is read,
// compared and written. A member without a row in the table is neither loaded nor saved through
// it, such as UserLevel and ViewerLock, which LoadOptions sets itself.
struct StoredOption {
    const char *Name;
    FieldRef Field;
};

// The stored options in record order.
const StoredOption StoredOptions[] = {
    {"VERS", &OptionsRecord::VERS},
    {"UL", &OptionsRecord::UL},
    {"BD", TextField{&OptionsRecord::BD, 0}},
    {"DD", TextField{&OptionsRecord::DD, 0}},
    {"AD", TextField{&OptionsRecord::AD, 0}},
    {"RQD", TextField{&OptionsRecord::RQD, 0}},
    {"DN", TextField{&OptionsRecord::DN, 5}},
    {"UIN", &OptionsRecord::UIN},
    {"CDB", &OptionsRecord::CDB},
    {"HO", &OptionsRecord::HO},
    {"AO", &OptionsRecord::AO},
    {"RO", &OptionsRecord::RO},
    {"SC", &OptionsRecord::SC},
    {"FSCR", &OptionsRecord::FSCR},
    {"SY", &OptionsRecord::SY},
    {"FW", &OptionsRecord::FW},
    {"PFN", &OptionsRecord::PFN},
    {"PI", &OptionsRecord::PI},
    {"SS", &OptionsRecord::SS},
    {"QR", &OptionsRecord::QR},
    {"UR", &OptionsRecord::UR},
    {"QYD", &OptionsRecord::QYD},
    {"RN", &OptionsRecord::RN},
    {"VR", &OptionsRecord::VR},
    {"VPT", &OptionsRecord::VPT},
    {"VF", &OptionsRecord::VF},
    {"SA", &OptionsRecord::SA},
    {"IAIE", &OptionsRecord::IAIE},
    {"VB", &OptionsRecord::VB},
    {"AF", &OptionsRecord::AF},
    {"AV", &OptionsRecord::AV},
    {"FMENU", &OptionsRecord::FMENU},
    {"HCT", &OptionsRecord::HCT},
    {"HP", &OptionsRecord::HP},
    {"USB", &OptionsRecord::USB},
    {"NUIM", &OptionsRecord::NUIM},
    {"RSP", &OptionsRecord::RSP},
    {"VC", &OptionsRecord::VC},
    {"ACC", &OptionsRecord::ACC},
    {"EWP", &OptionsRecord::EWP},
    {"EWM", &OptionsRecord::EWM},
    {"RTD", &OptionsRecord::RTD},
    {"INOARM", &OptionsRecord::INOARM},
    {"UDFIM", &OptionsRecord::UDFIM},
    {"CEF", &OptionsRecord::CEF},
    {"CURA", TextField{&OptionsRecord::CURA, 52}},
    {"Z11", &OptionsRecord::Z11},
    {"Z12", &OptionsRecord::Z12},
    {"Z13", &OptionsRecord::Z13},
    {"Z14", &OptionsRecord::Z14},
    {"Z15", &OptionsRecord::Z15},
    {"Z16", &OptionsRecord::Z16},
    {"Z17", &OptionsRecord::Z17},
    {"Z18", &OptionsRecord::Z18},
    {"Z19", &OptionsRecord::Z19},
    {"Z20", &OptionsRecord::Z20},
    {"Z21", &OptionsRecord::Z21},
    {"Z22", &OptionsRecord::Z22},
    {"Z23", TextField{&OptionsRecord::Z23, 3}},
    {"Z24", &OptionsRecord::Z24},
    {"FDIAL", &OptionsRecord::FDIAL},
    {"CURT", TextField{&OptionsRecord::CURT, 52}},
    {"Z25", &OptionsRecord::Z25},
    {"Z26", &OptionsRecord::Z26},
    {"Z27", &OptionsRecord::Z27},
    {"Z28", &OptionsRecord::Z28},
    {"RSH", &OptionsRecord::RSH},
    {"Z29", &OptionsRecord::Z29},
    {"Z30", &OptionsRecord::Z30},
};

// The keys of "INSTALL.INI" [INSTALL] with their options and the values a missing key gives.
struct InstallKey {
    const char *Key;
    qint16 OptionsRecord::*Member;
    int Default;
};

const InstallKey InstallKeys[] = {
    {"HotSpotsOn", &OptionsRecord::HO, 1},
    {"SeparateSpec", &OptionsRecord::SS, 1},
    {"UserLang", &OptionsRecord::UL, 0},
    {"UseInternal", &OptionsRecord::UIN, 1},
    {"AnnotOn", &OptionsRecord::AO, 0},
    {"RedlineOn", &OptionsRecord::RO, 1},
    {"SplitScreen", &OptionsRecord::SC, 0},
    {"Synchro", &OptionsRecord::SY, 1},
    {"FitToWindow", &OptionsRecord::FW, 0},
    {"PrtFactNo", &OptionsRecord::PFN, 0},
    {"PrtInternalNo", &OptionsRecord::PI, 0},
    {"QtyReq", &OptionsRecord::QR, 0},
    {"UnloadReq", &OptionsRecord::UR, 0},
    {"QtyDefault", &OptionsRecord::QYD, 0},
    {"ReqNaturalOrder", &OptionsRecord::RN, 0},
    {"ViewPartReq", &OptionsRecord::VR, 0},
    {"ViewPartCmms", &OptionsRecord::VC, 0},
    {"ViewPartType", &OptionsRecord::VPT, 0},
    {"ViewFactType", &OptionsRecord::VF, 0},
    {"StartSearch", &OptionsRecord::SA, 0},
    {"VectBlackBack", &OptionsRecord::VB, 0},
    {"AnnotDirNotFollow", &OptionsRecord::AF, 0},
    {"AutocadVersion", &OptionsRecord::AV, 2},
    {"HideManufCodeInTree", &OptionsRecord::HCT, 0},
    {"HideTreePane", &OptionsRecord::HP, 0},
    {"BypassSplashScreen", &OptionsRecord::Z11, 0},
    {"HideServiceManualsCodes", &OptionsRecord::Z29, 0},
};

// The heading and description texts of every field code that has default columns.
struct FieldTexts {
    int Code, Heading, Desc;
};

const FieldTexts FieldCodeTexts[] = {
    {1, 46100, 46120},  {2, 46101, 46121},  {3, 46102, 46122},  {4, 46103, 46123},  {5, 46104, 46124},
    {6, 46105, 46125},  {7, 46106, 46126},  {8, 46107, 46127},  {9, 46108, 46128},  {10, 46109, 46129},
    {11, 46110, 46130}, {12, 46111, 46131}, {14, 46141, 46134}, {15, 46142, 46135}, {16, 46145, 46138},
    {17, 46143, 46136}, {18, 46144, 46137}, {19, 46139, 46132}, {20, 46140, 46133}, {21, 46147, 46146},
    {23, 46112, 46148}, {24, 46149, 46150}, {27, 46155, 46156}, {28, 46157, 46158}, {29, 46159, 46160},
};

// One default column: field code, position (-1 not shown), width.
struct DefaultColumn {
    int Code, Position, Width;
};

const std::vector<DefaultColumn> DefaultPartsList = {
    {1, 0, 16},  {2, 1, 18},  {3, 2, 37},   {8, 3, 39},   {6, 4, 100},  {4, 5, 33},   {5, 6, 26},
    {7, 7, 218}, {9, -1, 18}, {10, -1, 18}, {11, -1, 67}, {12, -1, 18}, {23, -1, 18}, {29, -1, 18},
};
const std::vector<DefaultColumn> DefaultHeaderFile = {
    {14, 0, 40}, {6, 1, 100}, {11, 2, 90}, {7, 3, 150}, {8, -1, 38}, {9, -1, 18}, {10, -1, 18},
};
const std::vector<DefaultColumn> DefaultDetailFile = {
    {14, 0, 40},  {6, 1, 100},   {11, 2, 90},  {7, 3, 150},   {5, 4, 30},   {21, 5, 30},
    {19, -1, 30}, {20, -1, 30},  {8, -1, 38},  {17, -1, 40},  {27, -1, 40}, {9, -1, 18},
    {10, -1, 18}, {15, -1, 104}, {16, -1, 40}, {24, -1, 150},
};
const std::vector<DefaultColumn> DefaultTitleFields = {
    {8, 0, 38}, {6, 1, 100}, {7, 2, 150}, {11, -1, 90}, {14, -1, 40}, {9, -1, 18}, {10, -1, 18},
};
const std::vector<DefaultColumn> DefaultSixthSet = {
    {1, 0, 16}, {3, 1, 37}, {8, 2, 39}, {6, 3, 100}, {5, 4, 26}, {7, 5, 218}, {11, -1, 67}, {4, -1, 33},
};

// The flag decides whether field 11 is shown. With it, 11 takes position 2 and fields 7, 5, 19 and
// 20 follow at 3 to 6; without it they move up to 2 to 5, and 11 is added hidden with width 67.
// Both forms hold the same 17 fields.
std::vector<DefaultColumn> DefaultShoppingList(bool useInternal) {
    std::vector<DefaultColumn> cols = {{8, 0, 38}, {6, 1, 100}};
    if (useInternal)
        cols.push_back({11, 2, 90});
    const int p = useInternal ? 3 : 2;
    cols.insert(cols.end(), {{7, p, 150}, {5, p + 1, 30}, {19, p + 2, 30}, {20, p + 3, 30}});
    if (!useInternal)
        cols.push_back({11, -1, 67});
    cols.insert(cols.end(), {{17, -1, 40},
                             {18, -1, 66},
                             {27, -1, 40},
                             {28, -1, 66},
                             {9, -1, 18},
                             {10, -1, 18},
                             {14, -1, 40},
                             {15, -1, 104},
                             {16, -1, 40},
                             {24, -1, 150}});
    return cols;
}

// Profile section number (1 to 5) to column-set kind.
constexpr int SectionKinds[] = {1, 0, 2, 3, 4};
// Parallel to SectionKinds, both indexed by section minus 1: section 1 is FRD with kind 1, section
// 2 is FPLIVM with kind 0. Reordering one array alone would pair a name with another kind.
const char *const SectionNames[] = {"FRD", "FPLIVM", "FHAF", "FDAF", "FTIVM"};

QString FontSection(int slot) {
    return QStringLiteral("FONTLC\\LF%1").arg(slot);
}

// The profile value names of a stored font, in stored order (after "NL").
struct FontValue {
    const char *Name;
    // Exactly one of the two member pointers is set in a row. Load and save test IntMember and
    // otherwise use ByteMember untested, so a row with neither must not be added.
    int LogFont::*IntMember;
    quint8 LogFont::*ByteMember;
    int Lo, Hi;
};

const FontValue FontValues[] = {
    {"HE", &LogFont::Height, nullptr, -MaxFontPixels, MaxFontPixels},
    {"WD", &LogFont::Width, nullptr, -MaxFontPixels, MaxFontPixels},
    {"ES", &LogFont::Escapement, nullptr, -MaxFontAngle, MaxFontAngle},
    {"OR", &LogFont::Orientation, nullptr, -MaxFontAngle, MaxFontAngle},
    {"WE", &LogFont::Weight, nullptr, 0, MaxFontWeight},
    {"IT", nullptr, &LogFont::Italic, 0, 255},
    {"UD", nullptr, &LogFont::Underline, 0, 255},
    {"SO", nullptr, &LogFont::StrikeOut, 0, 255},
    {"CS", nullptr, &LogFont::CharSet, 0, 255},
    {"OP", nullptr, &LogFont::OutPrecision, 0, 255},
    {"CP", nullptr, &LogFont::ClipPrecision, 0, 255},
    {"QU", nullptr, &LogFont::Quality, 0, 255},
    {"PF", nullptr, &LogFont::PitchAndFamily, 0, 255},
};

void LoadLanguageFonts() {
    LogFont defaults;
    defaults.Height = LargeFonts ? -14 : -11;
    for (int i = 0; i < LanguageSlotCount; ++i) {
        const QString section = FontSection(i);
        LanguageFont &slot = LanguageFonts[i];
        for (const FontValue &v : FontValues) {
            const QString name = QLatin1String(v.Name);
            if (v.IntMember)
                slot.Font.*v.IntMember = ProfileGetInt(section, name, defaults.*v.IntMember, v.Lo, v.Hi);
            else
                slot.Font.*v.ByteMember =
                    quint8(ProfileGetInt(section, name, defaults.*v.ByteMember, v.Lo, v.Hi));
        }
        slot.Colour = ProfileGetInt(section, QStringLiteral("CO"), 0);
        // A Windows face name has room for 31 characters and its closing null, so a longer stored
        // name is cut.
        slot.Font.FaceName = ProfileGetString(section, QStringLiteral("FN"), defaults.FaceName).left(31);
    }
}

void SaveLanguageFonts() {
    for (int i = 0; i < LanguageSlotCount; ++i) {
        const QString section = FontSection(i);
        const LanguageFont &slot = LanguageFonts[i];
        // NL holds a text for the slot's language, loaded by 1600 plus its number.
        // LoadLanguageFonts does not read it back, so it cannot restore LanguageNumbers.
        ProfileWriteString(section, QStringLiteral("NL"), LoadText(1600 + LanguageNumbers[i]));
        for (const FontValue &v : FontValues) {
            const QString name = QLatin1String(v.Name);
            ProfileWriteInt(section, name,
                            v.IntMember ? slot.Font.*v.IntMember : int(slot.Font.*v.ByteMember));
        }
        ProfileWriteInt(section, QStringLiteral("CO"), slot.Colour);
        ProfileWriteString(section, QStringLiteral("FN"), slot.Font.FaceName);
    }
}

// The profile key of a user name: the profile nests at "/" and "\", which a name must not do.
QString UserKey(const QString &user) {
    // An empty name is filed under VIEWER. The replacement is not one to one: the names a/b and
    // a_b share the key a_b.
    QString key = user.isEmpty() ? QStringLiteral("VIEWER") : user;
    key.replace(QLatin1Char('/'), QLatin1Char('_'));
    key.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return key;
}

bool InstallIniExists() {
    return QFileInfo(ProgramFilePath(QStringLiteral("INSTALL.INI"))).isFile();
}

// The options as this program read them from the profile or last wrote them there. A save writes what
// differs from them only: what another program of the user stored meanwhile (the startup assembly, an
// option of System > Options) is not put back as this one read it at its start. A part that did not come
// from the profile (defaults put in place of it) is written whole.
struct StoredImage {
    // Stays false until LoadOptions has filled the image. Until then SaveOptions writes everything
    // on every call, because it renews the image only when this is set.
    bool known = false;
    // One mark per part. False means the part was built from defaults, so it has to be written
    // even if it equals the image, because the profile does not hold it yet.
    bool menusKnown = false, toolbarsKnown = false, columnsKnown = false;
    OptionsRecord record;
    std::array<LanguageFont, LanguageSlotCount> fonts{};
    std::array<int, LanguageSlotCount> languages{};
};

// Created on the first call and shared by LoadOptions and SaveOptions. There is one image for the
// program, so loading a second record replaces what saves of the first are compared with.
StoredImage &Stored() {
    static StoredImage image;
    return image;
}

// Tries the types a field reference can hold in turn. The std::get at the end throws for one not
// handled before it, so a new alternative in FieldRef needs a branch here and in the load and save
// loops.
bool SameOption(const StoredOption &o, const OptionsRecord &a, const OptionsRecord &b) {
    if (const auto *word = std::get_if<qint16 OptionsRecord::*>(&o.Field))
        return a.**word == b.**word;
    if (const auto *integer = std::get_if<int OptionsRecord::*>(&o.Field))
        return a.**integer == b.**integer;
    const QString OptionsRecord::*text = std::get<TextField>(o.Field).Member;
    return a.*text == b.*text;
}

} // namespace

QString ListColumnSection(int section) {
    if (section < 1 || section > 5)
        return {};
    return QStringLiteral("TCF\\") + QLatin1String(SectionNames[section - 1]);
}

// Appends a column only if its field code is not in the set yet, so running the defaults over a
// loaded set adds just the missing columns and leaves stored positions and widths alone. A full
// set or a kind out of range drops the request silently.
void AddDefaultColumn(OptionsRecord &options, int fieldCode, int position, int kind, int width,
                      int headingText, int descText) {
    if (kind < 0 || kind >= FieldListKindCount)
        return;
    ListColumnSet &set = options.ListColumns[kind];
    if (set.Count < 0)
        set.Count = 0;
    if (set.Count >= MaxListColumns)
        return;
    for (int i = 0; i < set.Count; ++i)
        if (set.Entries[i].FieldCode == fieldCode)
            return;
    set.Entries[set.Count++] = FieldListEntry{fieldCode, position, width, headingText, descText, 0};
}

void SetDefaultListColumns(OptionsRecord &options) {
    const auto add = [&](int kind, const std::vector<DefaultColumn> &columns) {
        for (const DefaultColumn &c : columns) {
            int heading = 0, desc = 0;
            for (const FieldTexts &t : FieldCodeTexts)
                if (t.Code == c.Code)
                    heading = t.Heading, desc = t.Desc;
            AddDefaultColumn(options, c.Code, c.Position, kind, c.Width, heading, desc);
        }
    };
    add(FieldListPartsList, DefaultPartsList);
    add(FieldListShoppingList, DefaultShoppingList(options.UIN != 0));
    add(FieldListHeaderFile, DefaultHeaderFile);
    add(FieldListDetailFile, DefaultDetailFile);
    add(FieldListViewerTitle, DefaultTitleFields);
    add(FieldListSixth, DefaultSixthSet);
}

void LoadListColumns(OptionsRecord &options, int section) {
    if (section < 1 || section > 5)
        return;
    // Sections and kinds are numbered differently: section 1 loads kind 1, section 2 kind 0, and
    // sections 3 to 5 kinds 2 to 4. Six sets get defaults, but only five have a section here.
    const int kind = SectionKinds[section - 1];
    LoadFieldListBlock(options.ListColumns[size_t(kind)], kind);
}

void SaveListColumns(const ListColumnSet &set, int section) {
    if (section < 1 || section > 5)
        return;
    StoreFieldListBlock(set, SectionKinds[section - 1]);
}

void CompleteToolbarLists(OptionsRecord &options) {
    TToolbarCustomizer customizer;
    for (int toolbar : {292, 288, 289, 327, 353, 367, 366})
        customizer.FillDefaultButtons(toolbar, &options);
}

void ApplyInstallIni(OptionsRecord &options) {
    const QString file = ProgramFilePath(QStringLiteral("INSTALL.INI"));
    const QString section = QStringLiteral("INSTALL");
    // A key missing from the file overwrites its option too, with the default from the table:
    // without AutocadVersion, AV becomes 2 whatever the profile held.
    for (const InstallKey &k : InstallKeys)
        options.*k.Member = qint16(IniGetInt(file, section, QLatin1String(k.Key), k.Default));

    const auto folder = [&](const char *key, const QString &def) {
        return IniGetString(file, section, QLatin1String(key), def, 127);
    };
    options.BD = folder("BookDir", {});

    options.DD = folder("DataDir", QStringLiteral("DATA"));
    if (options.DD.isEmpty())
        options.DD = QStringLiteral("DATA"); // a present, empty key keeps the bare folder name
    else
        MakeAbsolutePath(options.DD, ProgramFolder);

    options.AD = folder("AnnotDir", {});
    if (options.AD.isEmpty())
        options.AD = QStringLiteral("DATA");
    else
        MakeDirectories(options.AD);

    options.RQD = folder("ReqDir", {});
    if (options.RQD.isEmpty())
        options.RQD = QStringLiteral("REQ");
    else
        MakeDirectories(options.RQD);

    // Marks the installation values as taken: LoadOptions reads IIR and skips INSTALL.INI from
    // then on, so options the user changes later are not overwritten at the next start. The values
    // themselves reach the profile through SaveOptions, as differences from the image.
    ProfileWriteInt(UD, QStringLiteral("IIR"), 0);
}

void LoadOptions(OptionsRecord &options) {
    HomeAnnotRight = 1;
    HomeTextRight = 0;
    options.UserLevel = 3;
    options.Z15 = 17;
    options.AnnotEditRight = 1;

    // A fresh record supplies the value for each name the profile lacks, so what the passed record
    // held in these fields before does not carry over.
    const OptionsRecord defaults;
    for (const StoredOption &o : StoredOptions) {
        const QString name = QLatin1String(o.Name);
        if (const auto *word = std::get_if<qint16 OptionsRecord::*>(&o.Field)) {
            options.**word = qint16(ProfileGetInt(UD, name, defaults.**word));
        } else if (const auto *integer = std::get_if<int OptionsRecord::*>(&o.Field)) {
            // Stored as a word before: the value is sign-extended from 16 bits.
            options.**integer = qint16(ProfileGetInt(UD, name, defaults.**integer));
        } else {
            const TextField &t = std::get<TextField>(o.Field);
            const QString stored = ProfileGetString(UD, name, defaults.*t.Member);
            // Cuts to the field's limit, so at most 5 characters of DN are kept; a limit of 0
            // takes the whole text.
            options.*t.Member = t.MaxChars > 0 ? stored.left(t.MaxChars) : stored;
        }
    }
    options.ViewerLock = 0;
    options.TextEditRight = 0;
    // The options as stored, before the corrections below (they are the program's changes, and saved).
    StoredImage &stored = Stored();
    stored = StoredImage{};
    stored.record = options;

    // A value of 0 is taken to mean that the profile holds the part; a missing value reads as 1.
    // Both marks are read before InitializeMenus and InitializeToolbars run, so they tell the
    // state found at the start.
    stored.menusKnown = ProfileGetInt(QStringLiteral("CC"), QStringLiteral("RM"), 1) == 0;
    stored.toolbarsKnown = ProfileGetInt(QStringLiteral("CC"), QStringLiteral("RT002"), 1) == 0;
    TMenuCustomizer::InitializeMenus(options);
    TToolbarCustomizer::InitializeToolbars(options);
    // Copied again because the two calls above came after the first snapshot. The image has to
    // hold the view as it is before CompleteToolbarLists works on it.
    stored.record.View = options.View;

    // RESET missing or non-zero means that no columns are stored. The sets are emptied first,
    // because AddDefaultColumn would otherwise keep what they held. SaveOptions sets RESET to 0
    // after storing the columns.
    if (ProfileGetInt(QStringLiteral("TCF1"), QStringLiteral("RESET"), 1) != 0) {
        for (ListColumnSet &set : options.ListColumns)
            set = ListColumnSet{};
        SetDefaultListColumns(options);
    } else {
        for (int section = 1; section <= 5; ++section)
            LoadListColumns(options, section);
        stored.columnsKnown = true;
        // Taken before the defaults are completed below, so a column added there makes its set
        // differ and the next save writes it.
        stored.record.ListColumns = options.ListColumns;
    }
    // Runs in both cases: after a load it adds fields that the stored sets lack; after a reset
    // they are there already and nothing changes.
    SetDefaultListColumns(options);

    CompleteToolbarLists(options);

    // Comes after the snapshot, so that the installation values get saved, and before the folder
    // corrections, which have to see its BD, AD and RQD.
    if (qint16(ProfileGetInt(UD, QStringLiteral("IIR"), 1)) != 0 && InstallIniExists())
        ApplyInstallIni(options);

    if (options.BD.isEmpty())
        options.BD = ProgramFolder;
    if (options.AD.isEmpty())
        options.AD = options.DD;
    // The bare name REQ, in any letter case, stands for the REQ folder below the program folder;
    // another path is left as it is.
    if (options.RQD.compare(QLatin1String("REQ"), Qt::CaseInsensitive) == 0)
        options.RQD = JoinPath(QStringLiteral("REQ"), ProgramFolder);

    // Needs the final RQD, so it cannot move above the correction.
    LoadHeaderFields(options.RQD);

    const QString user = UserKey(CurrentUser);
    // The first load for each user name turns UIN on, whatever the profile or INSTALL.INI said;
    // the 0 written next keeps later loads from doing it again.
    if (ProfileGetInt(QStringLiteral("IN"), user, 1) != 0)
        options.UIN = 1;
    ProfileWriteInt(QStringLiteral("IN"), user, 0);

    LoadLanguageFonts();
    stored.fonts = LanguageFonts;
    stored.languages = LanguageNumbers;
    stored.known = true;

    // Loading can only switch the browser off: if the flag was false before, a Z13 of 0 does not
    // turn it on.
    if (BrowserEnabled)
        BrowserEnabled = options.Z13 == 0;
    if (options.Z15 == 0)
        options.Z15 = 17;
    if (options.Z23.isEmpty())
        options.Z23 = QStringLiteral("J");
    if (options.Z25 != 0)
        UseFullAcrobat = true;
}

void SaveOptions(const OptionsRecord &options) {
    StoredImage &stored = Stored();
    // A record never loaded has nothing to compare with: it is written whole.
    const bool all = !stored.known;
    for (const StoredOption &o : StoredOptions) {
        if (!all && SameOption(o, options, stored.record))
            continue;
        const QString name = QLatin1String(o.Name);
        if (const auto *word = std::get_if<qint16 OptionsRecord::*>(&o.Field))
            ProfileWriteInt(UD, name, options.**word);
        else if (const auto *integer = std::get_if<int OptionsRecord::*>(&o.Field))
            ProfileWriteInt(UD, name, options.**integer);
        else
            ProfileWriteString(UD, name, options.*std::get<TextField>(o.Field).Member);
    }
    if (all || !stored.menusKnown || options.View.Menus != stored.record.View.Menus)
        TMenuCustomizer::SaveMenus(options);
    if (all || !stored.toolbarsKnown || options.View.Toolbars != stored.record.View.Toolbars)
        TToolbarCustomizer::SaveToolbars(options);
    if (all || !stored.columnsKnown || options.ListColumns != stored.record.ListColumns) {
        // Writes just the sets that changed when the columns came from the profile, and all five
        // otherwise. RESET goes to 0 after them, so that the next load reads the sections rather
        // than starting from the defaults.
        for (int section = 1; section <= 5; ++section) {
            const size_t kind = size_t(SectionKinds[section - 1]);
            if (all || !stored.columnsKnown || options.ListColumns[kind] != stored.record.ListColumns[kind])
                SaveListColumns(options.ListColumns[kind], section);
        }
        ProfileWriteInt(QStringLiteral("TCF1"), QStringLiteral("RESET"), 0);
    }
    // A change in one slot or language number rewrites all the slots.
    if (all || LanguageFonts != stored.fonts || LanguageNumbers != stored.languages)
        SaveLanguageFonts();
    // The image becomes what the profile now holds, so a second save without changes writes no
    // values. For a record never loaded the image stays unknown, and the next save is whole again.
    if (!all) {
        stored.record = options;
        stored.menusKnown = stored.toolbarsKnown = stored.columnsKnown = true;
        stored.fonts = LanguageFonts;
        stored.languages = LanguageNumbers;
    }
    ProfileFlush();
}
