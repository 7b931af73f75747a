// A print job of many pages on the application's printer or a PDF file, under the program's progress
// window: it says which page it is on, the program handles events between pages, and Cancel stops the
// job after the page it is on.
#pragma once

#include <QString>

class QPainter;
class QPrinter;
class QWidget;

// The pages of one job, painted one at a time by the job's owner.
class PrintedPages {
public:
    virtual ~PrintedPages() = default;
    virtual int PageCount() const = 0;
    // Paints page `index` (from 0) on the printer's current page; false when it could not.
    virtual bool PaintPage(QPainter &painter, QPrinter &printer, int index) = 0;
};

enum class PagesPrinted {
    Printed,
    NotChosen, // the user chose no file
    Failed,    // told to the user, naming the printer or the file
    Cancelled, // told to the user; a PDF file was not written
};

// Prints every page of `pages` where every job goes (PrintOnAppPrinter). A PDF file is written under a
// name of its own beside the chosen one and takes the chosen name only once it is complete, so a job
// that fails or is cancelled leaves whatever file was there. The job stops, as cancelled, when `owner`
// goes while events are handled; `pages` is not asked again then.
PagesPrinted PrintPagesOnAppPrinter(QWidget *owner, const QString &docName, PrintedPages &pages);
// The same where the output is already chosen (ChoosePrintOutput): the PDF file `pdfPath`, or the
// application's printer when it is empty.
PagesPrinted PrintPagesTo(QWidget *owner, const QString &docName, PrintedPages &pages,
                          const QString &pdfPath);
