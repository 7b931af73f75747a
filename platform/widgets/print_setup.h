// The application's printer settings: the printer and page set-up that the Print Setup command
// changes and that later printing starts from, and where one job goes: that printer or a PDF file.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class FileThrough;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// Made on first use; needs the widget application. Without an installed printer it writes PDF.
QPrinter &AppPrinter();

// The system's print set-up dialog on AppPrinter(), offering "Print to File (PDF)" beside the
// printers, without page range or selection; the copies are the printer's own. True when the user
// chose a printer or a file.
bool ShowPrintSetup(QWidget *parent);

// True when AppPrinter() writes a PDF file: no printer is installed, or Print Setup chose the file.
bool AppPrinterPrintsToFile();

// The folder of the last PDF file printed (profile section "VPP", value "PDFDIR"); the user's
// documents folder at first.
QString LastPdfFolder();
void RememberPdfFolder(const QString &pdfFile);

// After a print preview printed on AppPrinter(): a PDF file named there served that job, so the next
// job asks for its own file instead of writing over it.
void PreviewPrinted();

// Asks for the PDF file of a job, proposing `docName` in the last PDF folder; empty when cancelled.
QString AskPdfFile(QWidget *owner, const QString &docName);

// A printer about to be shown in a print dialog that writes PDF without a file named: the file
// proposed is `docName`.pdf in the last PDF folder.
void ProposePdfFile(QPrinter &printer, const QString &docName);

// Where a job goes. `toFile`: the user asked for a PDF file. A file is also used when AppPrinter()
// writes one; a file named in Print Setup is taken for the one job that follows (the next asks
// again), else the file is asked for. Sets *pdfPath (empty: the application's printer); false when
// the user cancelled.
bool ChoosePrintOutput(QWidget *owner, const QString &docName, bool toFile, QString *pdfPath);

// The printer of one job: AppPrinter(), or a PDF printer on `pdfPath` with its page set-up. A PDF file
// is written as a temporary file beside it and takes its name at Finish, whole, or not at all.
class PrintOutput {
public:
    explicit PrintOutput(const QString &pdfPath = {});
    // A job on a printer of the caller's (a print dialog's printer): when it writes a PDF file, that file
    // is written as above; the printer gets its file name back when the job goes.
    explicit PrintOutput(QPrinter &printer);
    ~PrintOutput();
    PrintOutput(const PrintOutput &) = delete;
    PrintOutput &operator=(const PrintOutput &) = delete;

    QPrinter &Printer() { return *m_printer; }
    // The PDF file the job writes; empty on a printer.
    QString PdfPath() const;
    // After the job's painting ended: a PDF file is checked, flushed and given its name. When it is not
    // whole the user is told, naming the file, and the earlier file stays. True on a printer.
    bool Finish();

private:
    QPrinter *m_printer;
    bool m_own = false;
    std::unique_ptr<FileThrough> m_file;
};

// True while `printer` paints the pages a print preview shows, not a job.
bool PaintsPreviewPages(const QPrinter &printer);

// For a print preview's paintRequested: `paint` draws on `printer`, for the preview's pages or, when the
// preview prints, for the job; a job into a PDF file writes it as PrintOutput does.
void PaintForPreview(QPrinter *printer, const std::function<void(QPrinter *)> &paint);

// The same for a PDF file a QPdfWriter or a print engine wrote into `file`'s temporary file.
bool FinishPdfFile(FileThrough &file);

// One job on the application's printer, or on a PDF file when it writes one (the file asked for as
// ChoosePrintOutput does). `paint` prints on the printer with its document name set and answers false
// when it could not; the user is then told, naming the printer or the file. False when nothing printed.
bool PrintOnAppPrinter(QWidget *owner, const QString &docName, const std::function<bool(QPrinter &)> &paint);

// What a message names for the output of `printer`: its PDF file, else the printer's name.
QString PrintTargetName(const QPrinter &printer);

// Begins painting a job on `device`; when it cannot start the user is told, naming `target` (the
// printer or the file). FinishPrinting ends it and tells the user when the job failed.
bool BeginPrinting(QPainter &painter, QPagedPaintDevice *device, const QString &target, bool toFile);
bool FinishPrinting(QPainter &painter, const QString &target, bool toFile);
// Tells the user that a job on `printer` did not print, naming its printer or file.
void ReportPrintFailure(const QPrinter &printer);
// The same for a job on `target`, a PDF file when `toFile`.
void ReportPrintFailure(const QString &target, bool toFile);
// The same on a job's printer.
bool BeginPrinting(QPainter &painter, QPrinter &printer);
bool FinishPrinting(QPainter &painter, QPrinter &printer);
