// The print layout of the parts list: columns, fonts, captions and line spacing in 1/300 inch, its defaults
// and its ".vly" files.
#pragma once

#include "print/log_font.h"
#include "util/services.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

struct CatalogueFields;
class LayoutArchiveWriter;

// One of the ten standard columns.
struct PrintColumn {
    qint32 Shown = 0;
    float Left = 0;
    float Width = 0;
    QString Align;   // "L", "C" or "R"; anything else prints right-aligned
    QString Caption; // the column heading
    LogFontRecord Font;
};

struct UserPrintColumn : PrintColumn {
    QString FieldName; // the user-defined field it prints
};

struct RemarksDescriptionColumn {
    qint32 Shown = 0;
    float Left = 0;
    LogFontRecord Font;
};

constexpr int UserColumnSlots = 10;

struct PrintLayoutData {
    QString Version;
    qint32 Units = 2; // shown as 0 millimetres, 1 inches, 2 pixels
    qint32 UserColumnCount = 0;
    float LineHeight = 0;
    PrintColumn Reference, ManufacturerCode, PartNumber, RemarksCode, InternalNumber, Quantity, Description,
        Specification, UserType, ManufacturerType;
    RemarksDescriptionColumn RemarksDescription;
    qint32 AppendSpecification = 0;
    std::array<UserPrintColumn, UserColumnSlots> UserColumns;
};

// The one layout of the process.
extern PrintLayoutData PrintLayout;
// The current layout file: folder ("VL" "LDI") and name ("VL" "LFI").
extern QString LayoutFolder;
extern QString LayoutFileName;

// What the defaults take from the user options.
struct PrintLayoutOptions {
    bool PrintManufacturerCode = false; // PFN
    bool PrintInternalNumber = false;   // PI
    bool SeparateSpecification = true;  // SS
    int LanguageNumber = 0;             // the current data language
    QString DataFolder;                 // default layout folder
};
// What the print layouts and jobs ask of the program around them; the shell implements it.
class PrintServices {
public:
    virtual ~PrintServices() = default;
    // The user options the layout defaults follow.
    virtual PrintLayoutOptions LayoutOptions() = 0;
    // The page header of an assembly page: the viewer's title fields of the item, each followed by
    // two blanks; empty for a hidden assembly.
    virtual QString PageHeader(const QString &itemKey) = 0;
    // The open shopping list: its display word and name (empty name: none open), and whether it holds
    // a part.
    virtual QString ShopListAlias() = 0;
    virtual QString ShopListName() = 0;
    virtual bool ShopListHolds(const QString &factNo, const QString &partNo) = 0;
    // The print options PFN, PI and SS written back after "Confirm To Print".
    virtual void StoreOptions(bool manufacturerCode, bool internalNumber, bool separateSpecification) = 0;
};
PELMORA_SERVICE_DECLARE(PrintServices)

// The installed service's options; without one (the tools) the options' defaults and the catalogue's
// first data language.
PrintLayoutOptions CurrentPrintLayoutOptions();

// Every field of PrintLayout to its default; the layout file names are kept.
void SetDefaultPrintLayout();
void SetDefaultPrintLayout(PrintLayoutData &layout, const PrintLayoutOptions &options,
                           const CatalogueFields &catalogue);

// The interface-language caption of string `base` for a data language, or the base text when empty.
QString LayoutCaption(int base, int languageNumber);

// How reading a layout ended. Fields read before a failure keep their new values.
struct LayoutReadResult {
    enum Status { Ok, Corrupted, ArchiveError } status = Ok;
    int error = 0; // the archive error number
};
LayoutReadResult ReadLayoutBytes(QByteArrayView bytes, PrintLayoutData &layout,
                                 const CatalogueFields &catalogue);
// Sets UserColumnCount to the shown slots of the catalogue's fields, then writes a "2.0" file.
void WritePrintLayout(LayoutArchiveWriter &archive, PrintLayoutData &layout,
                      const CatalogueFields &catalogue);
QByteArray WriteLayoutBytes(PrintLayoutData &layout, const CatalogueFields &catalogue);

// Layout files are small: longer files are read no further than this.
constexpr qint64 MaxLayoutFileSize = 8 * 1024 * 1024;

// The messages of a failed read, as the user sees them.
QString LayoutArchiveErrorMessage(int error);
void ShowLayoutReadFailure(const LayoutReadResult &result);

// Reads `path` into PrintLayout with the wait cursor, showing the failure messages; false on failure.
bool ReadLayoutFile(const QString &path, LayoutReadResult *result = nullptr);
// Writes PrintLayout to `path`; false, with a message, when the file cannot be written.
bool WriteLayoutFile(const QString &path);

// The profile's "VL" values.
void LoadLayoutFileNames();
void SaveLayoutFileNames();
// True for a name that stands for no file: the default-values text in English or French.
bool IsDefaultLayoutName(const QString &name);
