#include "platform/widgets/print_setup.h"

#include <QPrintDialog>
#include <QPrinter>

QPrinter &AppPrinter() {
    // Lives until the process ends: printing may run until the last window goes.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool ShowPrintSetup(QWidget *parent) {
    QPrintDialog dialog(&AppPrinter(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}
