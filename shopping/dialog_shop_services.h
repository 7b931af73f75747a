// The lists' dialogs of the program: the revision choice, Confirm To Print (dialog 814), the folder
// choice (dialog 968), the save-file dialog and the program's printer. A program derives from it for
// the part choice and where the print choices are kept.
#pragma once

#include "shopping/shop_services.h"

#include <QString>

#include <memory>

class PrintOutput;

class DialogShopServices : public ShopServices {
public:
    bool ChooseRevision(QWidget *parent, const QString &assemblyKey, QString &revision) override;
    bool ConfirmPrint(QWidget *parent, int mode, bool &printManufacturer, bool &printInterno) override;
    QString ChooseFolder(QWidget *parent, const QString &title, const QString &start) override;
    QString SaveFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &start) override;
    QPrinter &Printer() override;
    bool EndPrint(bool printed) override;
    // Ends the last form's print job (before the application's printer goes).
    void EndJobs();

protected:
    DialogShopServices();
    ~DialogShopServices() override;

private:
    QString m_pdfPath; // the PDF file Confirm To Print chose; empty for the printer
    int m_jobs = 0;
    std::unique_ptr<PrintOutput> m_job;
};
