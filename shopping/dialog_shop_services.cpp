/*
 * Puts the shopping lists' questions to the user in modal dialogs and hands out the printer their
 * forms are drawn on. ConfirmPrint comes before printing: it fixes the target and restarts the
 * form count. Each Printer call then opens one job, which EndPrint finishes or drops.
 */
#include "shopping/dialog_shop_services.h"

#include "data/tables/shop_list_table.h"
#include "dialogs/folder_dlg.h"
#include "dialogs/revisions_dlg.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// Both are defaulted here because m_job can only be destroyed where PrintOutput is a complete
// type.
DialogShopServices::DialogShopServices() = default;
DialogShopServices::~DialogShopServices() = default;

bool DialogShopServices::ChooseRevision(QWidget *parent, const QString &assemblyKey, QString &revision) {
    return ::ChooseRevision(parent, assemblyKey, &revision);
}

bool DialogShopServices::ConfirmPrint(QWidget *parent, int mode, bool &printManufacturer,
                                      bool &printInterno) {
    ModalDialog<TConfirmPrintDlg> dlg(parent, mode);
    dlg->Checks[TConfirmPrintDlg::ManufacturerCode] = printManufacturer ? 1 : 0;
    dlg->Checks[TConfirmPrintDlg::InternalNumber] = printInterno ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return false;
    // The caller's flags change only after OK; cancelling the output choice below still returns
    // false with them changed.
    printManufacturer = dlg->Checks[TConfirmPrintDlg::ManufacturerCode] != 0;
    printInterno = dlg->Checks[TConfirmPrintDlg::InternalNumber] != 0;
    // The forms go to the printer or into the PDF file chosen now.
    const QString name = TabShopList ? TabShopList->TableName() : ShoppingListAlias();
    m_jobs = 0;
    m_job.reset();
    return ChoosePrintOutput(parent, name, dlg->PrintToFile, &m_pdfPath);
}

QString DialogShopServices::ChooseFolder(QWidget *parent, const QString &title, const QString &start) {
    ModalDialog<TDirectoryPathDlg> dlg(parent, title);
    dlg->path = start;
    return dlg.exec() == QDialog::Accepted ? dlg->path : QString();
}

QString DialogShopServices::SaveFileName(QWidget *parent, const QString &title, const QString &filter,
                                         const QString &start) {
    ModalDialog<QFileDialog> dlg(parent, title, start, filter);
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    // An existing file is accepted without a question, so a returned name is no consent to
    // overwrite.
    dlg->setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg->selectedFiles().value(0);
}

// One form after the other (Batch Print): the second and later files get "-2", "-3", ...
QPrinter &DialogShopServices::Printer() {
    QString path = m_pdfPath;
    // For the printer the path is empty and m_jobs stays 0. With "list.pdf" the first form keeps
    // that name and the second goes to "list-2.pdf" in the same folder.
    if (!path.isEmpty() && ++m_jobs > 1) {
        const QFileInfo file(m_pdfPath);
        path =
            file.dir().filePath(file.completeBaseName() + QStringLiteral("-%1.").arg(m_jobs) + file.suffix());
    }
    m_job = std::make_unique<PrintOutput>(path);
    return m_job->Printer();
}

bool DialogShopServices::EndPrint(bool printed) {
    // A form that was not printed skips Finish; the job is dropped either way.
    const bool finished = printed && m_job && m_job->Finish();
    m_job.reset();
    return finished;
}

void DialogShopServices::EndJobs() {
    m_job.reset();
}
