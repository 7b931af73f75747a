// The application's printer settings: the printer and page set-up that the Print Setup command
// changes and that later printing starts from.
#pragma once

class QPrinter;
class QWidget;

// Made on first use; needs the widget application.
QPrinter &AppPrinter();

// The system's print set-up dialog on AppPrinter(), without print-to-file, page range or
// selection; the copies are the printer's own. True when the user chose a printer.
bool ShowPrintSetup(QWidget *parent);
