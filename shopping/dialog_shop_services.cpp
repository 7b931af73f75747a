#include "shopping/dialog_shop_services.h"

#include "dialogs/folder_dlg.h"
#include "dialogs/revisions_dlg.h"
#include "platform/message_box.h"
#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"

#include <QDialog>
#include <QFileDialog>

QString DialogShopServices::ChooseRevision(QWidget *parent, const QString &assemblyKey) {
    QString revision;
    ::ChooseRevision(parent, assemblyKey, &revision);
    return revision;
}

bool DialogShopServices::ConfirmPrint(QWidget *parent, int mode, bool &printManufacturer, bool &printInterno) {
    TConfirmPrintDlg dlg(parent, mode);
    dlg.Checks[TConfirmPrintDlg::ManufacturerCode] = printManufacturer ? 1 : 0;
    dlg.Checks[TConfirmPrintDlg::InternalNumber] = printInterno ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return false;
    printManufacturer = dlg.Checks[TConfirmPrintDlg::ManufacturerCode] != 0;
    printInterno = dlg.Checks[TConfirmPrintDlg::InternalNumber] != 0;
    return true;
}

QString DialogShopServices::ChooseFolder(QWidget *parent, const QString &title, const QString &start) {
    TDirectoryPathDlg dlg(parent, title);
    dlg.path = start;
    return dlg.exec() == QDialog::Accepted ? dlg.path : QString();
}

QString DialogShopServices::SaveFileName(QWidget *parent, const QString &title, const QString &filter,
                                         const QString &start) {
    return QFileDialog::getSaveFileName(parent, title, start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QPrinter &DialogShopServices::Printer() {
    return AppPrinter();
}
