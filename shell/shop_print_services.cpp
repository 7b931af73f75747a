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
#include "shopping/shop_services.h"
#include "viewer/title_bar.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace {

class ShellShopServices : public ShopServices {
public:
    // The Search dialog for a part of the current manufacturer; a revision is asked for as the dialog
    // does.
    bool ChoosePart(QWidget *parent, QString &key) override {
        SearchRequest request;
        request.manufacturer = Options ? Options->DN : QString();
        request.target = 0;
        request.order = 0;
        QString revision;
        return TRunSearchDlg(parent, &key, &revision, &request, nullptr, nullptr) == 1;
    }
    QString ChooseRevision(QWidget *parent, const QString &assemblyKey) override {
        QString revision;
        ::ChooseRevision(parent, assemblyKey, &revision);
        return revision;
    }
    // Dialog 814 in modes 2 and 3.
    bool ConfirmPrint(QWidget *parent, int mode, bool &printManufacturer, bool &printInterno) override {
        TConfirmPrintDlg dlg(parent, mode);
        dlg.Checks[TConfirmPrintDlg::ManufacturerCode] = printManufacturer ? 1 : 0;
        dlg.Checks[TConfirmPrintDlg::InternalNumber] = printInterno ? 1 : 0;
        if (dlg.DoModal() != IDOK)
            return false;
        printManufacturer = dlg.Checks[TConfirmPrintDlg::ManufacturerCode] != 0;
        printInterno = dlg.Checks[TConfirmPrintDlg::InternalNumber] != 0;
        // The forms go to the printer or into the PDF file chosen now.
        const QString name = TabShopList ? TabShopList->TableName() : ShoppingListAlias();
        jobs = 0;
        job.reset();
        return ChoosePrintOutput(parent, name, dlg.PrintToFile, &pdfPath);
    }
    // Dialog 968.
    QString ChooseFolder(QWidget *parent, const QString &title, const QString &start) override {
        TDirectoryPathDlg dlg(parent, title);
        dlg.path = start;
        return dlg.exec() == QDialog::Accepted ? dlg.path : QString();
    }
    QString SaveFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &start) override {
        return QFileDialog::getSaveFileName(parent, title, start, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    // One form after the other (Batch Print): the second and later files get "-2", "-3", ...
    QPrinter &Printer() override {
        QString path = pdfPath;
        if (!path.isEmpty() && ++jobs > 1) {
            const QFileInfo file(pdfPath);
            path = file.dir().filePath(file.completeBaseName() + QStringLiteral("-%1.").arg(jobs) +
                                       file.suffix());
        }
        job = std::make_unique<PrintOutput>(path);
        return job->Printer();
    }
    void StoreOptions() override {
        if (!Options)
            return;
        Options->PFN = ShopSettings().PrintManufacturer ? 1 : 0;
        Options->PI = ShopSettings().PrintInterno ? 1 : 0;
    }

    void EndJobs() { job.reset(); }

private:
    QString pdfPath;
    int jobs = 0;
    std::unique_ptr<PrintOutput> job;
};

class ShellPrintServices : public PrintServices {
public:
    PrintLayoutOptions LayoutOptions() override {
        PrintLayoutOptions p;
        const QList<int> &languages = DataLanguages();
        p.LanguageNumber = languages.value(0, 0);
        if (!Options)
            return p;
        p.PrintManufacturerCode = Options->PFN != 0;
        p.PrintInternalNumber = Options->PI != 0;
        p.SeparateSpecification = Options->SS != 0;
        p.LanguageNumber = languages.value(Options->UL, p.LanguageNumber);
        p.DataFolder = QDir::cleanPath(QDir(ProgramFolder).absoluteFilePath(FromStoredPath(Options->DD)));
        return p;
    }
    // The viewer's title fields.
    QString PageHeader(const QString &itemKey) override { return AssemblyPageHeader(itemKey); }
    QString ShopListAlias() override { return ShoppingListAlias(); }
    QString ShopListName() override { return TabShopList ? TabShopList->TableName() : QString(); }
    bool ShopListHolds(const QString &factNo, const QString &partNo) override {
        return TabShopList &&
               FindShopListItem(factNo + QLatin1Char('\t') + partNo, ShopSettings().ByPartNumberOnly) != 0;
    }
    void StoreOptions(bool manufacturerCode, bool internalNumber, bool separateSpecification) override {
        if (!Options)
            return;
        Options->PFN = manufacturerCode ? 1 : 0;
        Options->PI = internalNumber ? 1 : 0;
        Options->SS = separateSpecification ? 1 : 0;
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
    shopServices.EndJobs();
    Service<ShopServices>::Remove(&shopServices);
    Service<PrintServices>::Remove(&printServices);
}
