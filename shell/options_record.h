// The user options: one process-wide record, loaded from the profile once at start (and once from
// "INSTALL.INI"), written back once at exit. The member names are the value names of profile section "UD";
// members marked (run time) are never stored.
#pragma once

#include "print/field_list.h"
#include "shell/list_fonts.h"
#include "shell/view_customization.h"

#include <QString>
#include <QtGlobal>

#include <array>

struct OptionsRecord {
    qint16 VERS = 0;
    qint16 UserLevel = 3; // (run time)
    qint16 UL = 0;
    QString BD;
    QString DD = QStringLiteral("DATA");
    QString LastSaveAsFolder; // (run time)
    QString AD = QStringLiteral("DATA");
    QString RQD = QStringLiteral("REQ");
    qint16 ViewerLock = 0;     // (run time)
    qint16 TextEditRight = 0;  // (run time)
    qint16 AnnotEditRight = 1; // (run time)
    QString DN;
    qint16 UIN = 1;
    qint16 CDB = 1;
    qint16 HO = 1;
    qint16 AO = 0;
    qint16 RO = 1;
    qint16 SC = 0;
    qint16 FSCR = 100;
    qint16 SY = 1;
    qint16 FW = 0;
    qint16 PFN = 0;
    qint16 PI = 0;
    qint16 SS = 1;
    qint16 QR = 0;
    qint16 UR = 0;
    qint16 QYD = 0;
    qint16 RN = 0;
    qint16 VR = 0;
    qint16 VPT = 0;
    qint16 VF = 0;
    qint16 SA = 0;
    qint16 IAIE = 0;
    qint16 VB = 0;
    qint16 AF = 0;
    qint16 AV = 2;
    qint16 FMENU = 100;
    qint16 HCT = 0;
    qint16 HP = 0;
    qint16 USB = 0;
    qint16 NUIM = 0;
    qint16 RSP = 0;
    qint16 VC = 0;
    qint16 ACC = 0;
    qint16 EWP = 0;
    qint16 EWM = 0;
    qint16 RTD = 0;
    qint16 INOARM = 0;
    qint16 UDFIM = 0;
    qint16 CEF = 0;
    QString CURA;
    qint16 Z11 = 0;
    qint16 Z12 = 0;
    qint16 Z13 = 0;
    qint16 Z14 = 0;
    int Z15 = 17;
    qint16 Z16 = 0;
    qint16 Z17 = 0;
    qint16 Z18 = 0;
    qint16 Z19 = 0;
    qint16 Z20 = 0;
    qint16 Z21 = 0;
    qint16 UseNetscapeMail = 0; // (run time)
    qint16 Z22 = 0;
    QString Z23 = QStringLiteral("J");
    qint16 Z24 = 1;
    qint16 FDIAL = 100;
    QString CURT;
    qint16 Z25 = 0;
    qint16 Z26 = 0;
    int Z27 = 0;
    int Z28 = 0;
    int ChooseTextLanguage = 0; // (run time)
    qint16 RSH = 0;
    qint16 Z29 = 0;
    int Z30 = 0;

    // Column sets by list kind (FieldListKind); kind 5 is not stored.
    std::array<ListColumnSet, FieldListKindCount> ListColumns{};
    // The viewer's menu and toolbar choices.
    ViewCustomization View{};
};

// The record while the home window holds it.
extern OptionsRecord *Options;

// Editing rights the home window hands to the record when a catalogue is opened.
extern int HomeAnnotRight;
extern int HomeTextRight;

// One font and text colour per catalogue-language slot.
struct LanguageFont {
    LogFont Font;
    int Colour = 0;
    bool operator==(const LanguageFont &) const = default;
};
constexpr int LanguageSlotCount = 16;
extern std::array<LanguageFont, LanguageSlotCount> LanguageFonts;

// The name of the catalogue language in slot i, written beside its font; set when the catalogue's
// languages are known (-1 while unknown).
extern std::array<int, LanguageSlotCount> LanguageNumbers;

// Set from the option Z25 at load.
extern bool UseFullAcrobat;

// Fills the record from the profile, "INSTALL.INI" and "REQFORM.TXT"; loads LanguageFonts.
void LoadOptions(OptionsRecord &options);
// Writes what changed in the record and LanguageFonts since they were loaded or last saved to the profile,
// over what it holds now: what another program of the user stored meanwhile stays.
void SaveOptions(const OptionsRecord &options);

// Copies "INSTALL.INI" [INSTALL] of ProgramFolder into the record and clears "UD" "IIR".
void ApplyInstallIni(OptionsRecord &options);

// Adds every default column that a set lacks.
void SetDefaultListColumns(OptionsRecord &options);
// Appends one entry to the set of the kind unless it holds that field code or is full.
void AddDefaultColumn(OptionsRecord &options, int fieldCode, int position, int kind, int width,
                      int headingText, int descText);
// Sections 1 to 5: "TCF\FRD", "TCF\FPLIVM", "TCF\FHAF", "TCF\FDAF", "TCF\FTIVM" (kinds 1, 0, 2, 3, 4).
void LoadListColumns(OptionsRecord &options, int section);
void SaveListColumns(const ListColumnSet &set, int section);
QString ListColumnSection(int section);

void CompleteToolbarLists(OptionsRecord &options);
