// What the shopping lists need from the program around them: the options they read, the catalogue
// rows of a line's part and the drawing view's state. The shell and the viewer implement these; tests
// implement their own.
#pragma once

#include "util/services.h"
#include "util/text_helpers.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;
class QWidget;

// The options of the list commands (keys of the options record in brackets).
struct ShopOptions {
    QString ListFolder;             // RQD
    QString Alias;                  // "shopping list" word; empty: string 45136
    QString InterfaceAlias;         // text of the Interface button; empty: " &Interface  "
    QString CurrentManufacturer;    // DN
    bool AskPosition = false;       // EWP
    bool TabDelimited = false;      // RTD
    bool ByPartNumberOnly = false;  // RN
    bool ListsWithoutIndex = false; // VR: new lists are made without their index
    // The check box "I Use the Desktop's Mail Program for email": every list mail opens in the
    // desktop's mail program, also where NUIM would send it by sendmail.
    bool OtherMailClient = false;
    int RowHeight = 17; // Z15
    bool LargeFonts = false;
    bool PrintManufacturer = false; // PFN
    bool PrintInterno = false;      // PI
    bool UnloadAfterPrint = false;  // UR
    bool SendDirectly = false;      // NUIM
    bool SendDatabase = false;      // RSP
    bool SendHtml = false;          // RSH
    bool IncludeAscii = false;      // IAIE
};
ShopOptions &ShopSettings();
// The display word: ShopSettings().Alias, else string 45136.
QString ShoppingListAlias();

// A part of the catalogue as the list shows it.
struct ShopPart {
    QString FactNo, PartNo;
    QString Description; // CatalogueWords of the description and specification columns
    QString Spec;
    QString Type, ManufType;
    QString Interno;         // the part's own internal number
    QStringList MoreInterno; // the internal-numbers table's rows for the part, in key order
    int PositionKind = 0;    // third VARIOUS code: 0, or 1 to 35
    QString FormattedNumber; // number in the manufacturer's picture
    bool HasUserRow = false; // a row in the user-defined-fields table
    QStringList UserFields;  // its values, user field 0 first
    bool IsAssembly = false; // "A" in the P/A column
};

// The catalogue as the shopping lists read it.
class ShopCatalogue {
public:
    virtual ~ShopCatalogue() = default;
    virtual std::optional<ShopPart> FindPart(const QString &factNo, const QString &partNo) = 0;
    // The parts of many keys (manufacturer, number) at once, in the order given; FindPart for each unless
    // the catalogue can do better.
    virtual std::vector<std::optional<ShopPart>>
    FindParts(const std::vector<std::pair<QString, QString>> &keys);
    virtual bool ManufacturerExists(const QString &code) = 0;
    virtual QString ManufacturerAlias(const QString &code) = 0;
    // Characters of the part-number column (declared width).
    virtual int PartNumberWidth() = 0;
    // Width of the description column (the dictionary's when the catalogue has one).
    virtual int DescriptionWidth() = 0;
    // User fields: names and widths, in order; the price field (named price or prix) and the cost
    // field (cost, cout or coût), -1 when absent.
    virtual QStringList UserFieldNames() = 0;
    virtual int UserFieldWidth(int index) = 0;
    int PriceField();
    int CostField();
};

// The open catalogue through the shared table objects.
class SharedTablesCatalogue : public ShopCatalogue {
public:
    std::optional<ShopPart> FindPart(const QString &factNo, const QString &partNo) override;
    // One query for the parts with their user fields and assembly rows (a second for the internal
    // numbers' table where the catalogue has one).
    std::vector<std::optional<ShopPart>>
    FindParts(const std::vector<std::pair<QString, QString>> &keys) override;
    bool ManufacturerExists(const QString &code) override;
    QString ManufacturerAlias(const QString &code) override;
    int PartNumberWidth() override;
    int DescriptionWidth() override;
    QStringList UserFieldNames() override;
    int UserFieldWidth(int index) override;
};

// The drawing view as the list dialogs reach it; the viewer implements it and registers its link while
// a view exists (SetShopViewer).
class ShopViewerLink {
public:
    virtual ~ShopViewerLink() = default;
    // The view's keys (tab-joined) and whether it is in tree mode.
    virtual QString TopLevelKey() const = 0;
    virtual QString CurrentItemKey() const = 0;
    virtual bool TreeMode() const = 0;
    // Tree history entries, each the tab-joined entry whose fourth and fifth fields are an assembly.
    virtual QStringList TreeHistory() const = 0;
    virtual void SetTopLevelKey(const QString &key) = 0;
    virtual void SetCurrentItemKey(const QString &key) = 0;
    // The parts selected by region, one list-box line each (tab-separated).
    virtual QStringList SelectedPartLines() const = 0;
    // UM_ADDSELECTED: add every selected part to the open list.
    virtual void AddSelectedParts() = 0;
    // UM_WRITELIST with wParam 0 (files), 1 (interface), 2 (e-mail).
    virtual void WriteList(int how) = 0;
    // The marks Repair and Replace put into the header file.
    virtual bool RepairMark() const = 0;
    virtual bool ReplaceMark() const = 0;
    // After the open list changed: title, hotspot and list marks (cleared, or set from the list).
    virtual void RefreshListState(bool clearMarks) = 0;
    // UM_RESETSTATE 40 after a print with the option UR: the viewer closes the list.
    virtual void CloseListAfterPrint() = 0;
};
// The view's link while a view exists; null without one (the lists then act on their own).
ShopViewerLink *ShopViewer();
void SetShopViewer(ShopViewerLink *view);

// What the shopping lists ask of the program around them; the shell implements it.
class ShopServices {
public:
    virtual ~ShopServices() = default;
    // The list dialog's Add: the Search dialog for a part; false when nothing was chosen. key receives
    // FACTNO, tab, PCS_NO.
    virtual bool ChoosePart(QWidget *parent, QString &key) = 0;
    // The revision of an assembly about to be shown (the revision dialog), empty when none; false when
    // the user cancelled the choice (revision then unchanged).
    virtual bool ChooseRevision(QWidget *parent, const QString &assemblyKey, QString &revision) = 0;
    // The print confirmation (mode 3 with "REQFORM.TXT", else 2) with its two check boxes; false on
    // Cancel.
    virtual bool ConfirmPrint(QWidget *parent, int mode, bool &printManufacturer, bool &printInterno) = 0;
    // A folder chosen from `start`; empty on Cancel.
    virtual QString ChooseFolder(QWidget *parent, const QString &title, const QString &start) = 0;
    // A file name to save under; empty on Cancel. The caller asks before replacing a file.
    virtual QString SaveFileName(QWidget *parent, const QString &title, const QString &filter,
                                 const QString &start) = 0;
    // The printer of one print job.
    virtual QPrinter &Printer() = 0;
    // The job on Printer() ended; `printed` false when it failed (and was told). A PDF file then takes its
    // name when whole, else it is dropped; false when it did not (the user is told, naming the file).
    virtual bool EndPrint(bool printed) = 0;
    // Called after the print choices or the mail box in ShopSettings() changed, so that the options keep
    // them.
    virtual void StoreOptions() = 0;
};
PELMORA_SERVICE_DECLARE(ShopServices)

// The catalogue the lists read: the open catalogue's shared tables unless another was set (tests, tools).
ShopCatalogue &ShopCatalogueNow();
void SetShopCatalogue(std::shared_ptr<ShopCatalogue> catalogue);
