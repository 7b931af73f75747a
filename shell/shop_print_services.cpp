/*
 * Connects the shopping lists and the print jobs to the options record, the Search dialog and the
 * open shopping list. Two file-level objects implement the service interfaces and are installed by
 * address, so they live as long as the program. The flags PFN and PI have a second copy in the
 * shop settings, and each StoreOptions carries them across from its own side.
 */
#include "shell/shop_print_services.h"

#include "data/lookups.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/folder_dlg.h"
#include "dialogs/revisions_dlg.h"
#include "dialogs/search_dlg.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"
#include "print/print_layout.h"
#include "shell/options_record.h"
#include "shell/subsystem_hooks.h"
#include "shopping/dialog_shop_services.h"
#include "viewer/title_bar.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>

namespace {

class ShellShopServices : public DialogShopServices {
public:
    // The Search dialog for a part of the current manufacturer; a revision is asked for as the dialog
    // does.
    bool ChoosePart(QWidget *parent, QString &key) override {
        SearchRequest request;
        request.manufacturer = Options ? Options->DN : QString();
        request.target = 0;
        request.order = 0;
        QString revision;
        // Only a result of 1 counts as a choice. The revision is needed for the call and then
        // dropped.
        return TRunSearchDlg(parent, &key, &revision, &request, nullptr, nullptr) == 1;
    }
    void StoreOptions() override {
        if (!Options)
            return;
        Options->PFN = ShopSettings().PrintManufacturer ? 1 : 0;
        Options->PI = ShopSettings().PrintInterno ? 1 : 0;
        Options->UseNetscapeMail = ShopSettings().OtherMailClient ? 1 : 0;
    }
};

class ShellPrintServices : public PrintServices {
public:
    PrintLayoutOptions LayoutOptions() override {
        PrintLayoutOptions p;
        const QList<int> &languages = DataLanguages();
        // Gives 0 when there are no data languages, where plain indexing would be out of range.
        p.LanguageNumber = languages.value(0, 0);
        if (!Options)
            return p;
        p.PrintManufacturerCode = Options->PFN != 0;
        p.PrintInternalNumber = Options->PI != 0;
        p.SeparateSpecification = Options->SS != 0;
        // UL is an index, not a language number: with the languages 3 and 7, UL 1 gives 7, while
        // UL 5 is out of range and leaves the first one, 3.
        p.LanguageNumber = languages.value(Options->UL, p.LanguageNumber);
        p.DataFolder = QDir::cleanPath(QDir(ProgramFolder).absoluteFilePath(FromStoredPath(Options->DD)));
        return p;
    }
    // The viewer's title fields.
    QString PageHeader(const QString &itemKey) override { return AssemblyPageHeader(itemKey); }
    QString ShopListAlias() override { return ShoppingListAlias(); }
    QString ShopListName() override { return TabShopList ? TabShopList->TableName() : QString(); }
    bool ShopListHolds(const QString &factNo, const QString &partNo) override {
        // The search key is both numbers joined by a tab. Without an open list the search is not
        // run.
        return TabShopList &&
               FindShopListItem(factNo + QLatin1Char('\t') + partNo, ShopSettings().ByPartNumberOnly) != 0;
    }
    void StoreOptions(bool manufacturerCode, bool internalNumber, bool separateSpecification) override {
        if (!Options)
            return;
        Options->PFN = manufacturerCode ? 1 : 0;
        Options->PI = internalNumber ? 1 : 0;
        Options->SS = separateSpecification ? 1 : 0;
        // The order forms ask with the same two options.
        ShopSettings().PrintManufacturer = manufacturerCode;
        ShopSettings().PrintInterno = internalNumber;
    }
};

ShellShopServices shopServices;
ShellPrintServices printServices;

} // namespace

void InstallShopPrintServices() {
    Service<ShopServices>::Install(&shopServices);
    Service<PrintServices>::Install(&printServices);
}

void RemoveShopPrintServices() {
    // The jobs end while both services are still installed.
    shopServices.EndJobs();
    Service<ShopServices>::Remove(&shopServices);
    Service<PrintServices>::Remove(&printServices);
}
