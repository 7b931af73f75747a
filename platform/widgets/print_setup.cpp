/*
 * Keeps the one printer that the whole application shares and decides for each job whether it
 * paints there or into a PDF file. PrintOnAppPrinter shows the full path: ChoosePrintOutput
 * settles the target, JobLayout saves the page set-up, PrintOutput supplies the printer, `paint`
 * draws, and Finish gives a PDF its final name. The shared state is AppPrinter() with its output
 * format and file name, plus the PDF folder in the profile. A PDF format with an empty file name
 * is the state that makes the next job ask for a file.
 */
#include "platform/widgets/print_setup.h"

#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/job_layout.h"
#include "platform/widgets/modal_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kSection = QStringLiteral("VPP");
const QString kPdfFolder = QStringLiteral("PDFDIR");

bool WritesPdf(const QPrinter &printer) {
    return printer.outputFormat() == QPrinter::PdfFormat;
}

void Tell(const QString &text) {
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// "name.pdf" of a document name, which may hold characters a file name cannot.
QString PdfFileName(const QString &docName) {
    QString name = docName.simplified();
    // Each forbidden character becomes one underscore, so "Stock 3/4: A" gives "Stock 3_4_ A.pdf".
    // A name of blanks is empty after simplified() and gives "print.pdf".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\t]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("print");
    return name + QStringLiteral(".pdf");
}

} // namespace

QPrinter &AppPrinter() {
    // Lives until the process ends: printing may run until the last window goes.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool ShowPrintSetup(QWidget *parent) {
    // The file choice starts in the last PDF folder; a cancelled set-up leaves no file named.
    QPrinter &printer = AppPrinter();
    // Read before ProposePdfFile can fill in a name: after a cancel this is the only way to tell a
    // proposed name from one the user chose earlier.
    const QString named = printer.outputFileName();
    ProposePdfFile(printer, QStringLiteral("print"));
    ModalDialog<QPrintDialog> dialog(&printer, parent);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) {
        // Only the proposal is taken back. The format must be set after the name is cleared,
        // because clearing it would switch the format again.
        if (named.isEmpty() && WritesPdf(printer)) {
            printer.setOutputFileName(QString());
            printer.setOutputFormat(QPrinter::PdfFormat); // an empty name asks for the native format
        }
        return false;
    }
    // The dialog may have switched between a printer and a file, so the format is read again here.
    // A paper printer leaves the remembered folder alone.
    if (WritesPdf(printer) && !printer.outputFileName().isEmpty())
        RememberPdfFolder(printer.outputFileName());
    return true;
}

bool AppPrinterPrintsToFile() {
    return WritesPdf(AppPrinter());
}

QString LastPdfFolder() {
    const QString stored = ProfileGetString(kSection, kPdfFolder);
    // A stored folder that has since been removed or unmounted is passed over; the documents
    // folder comes next, then the home folder.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RememberPdfFolder(const QString &pdfFile) {
    // Only the folder is kept: "/home/u/out/a.pdf" stores "/home/u/out".
    ProfileWriteString(kSection, kPdfFolder, QFileInfo(pdfFile).absolutePath());
}

QString AskPdfFile(QWidget *owner, const QString &docName) {
    ModalDialog<QFileDialog> dialog(owner, QStringLiteral("Print to File (PDF)"),
                                    QDir(LastPdfFolder()).filePath(PdfFileName(docName)),
                                    QStringLiteral("PDF files (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    // The order of the tests matters: if the dialog was deleted with its owner, exec() answers
    // Rejected and selectedFiles() is not called on a dialog that is gone.
    if (dialog.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    const QString file = dialog->selectedFiles().constFirst();
    RememberPdfFolder(file);
    return file;
}

void PreviewPrinted() {
    QPrinter &printer = AppPrinter();
    // A preview printed on paper, or a PDF printer with no file named, has no name to give up.
    if (!WritesPdf(printer) || printer.outputFileName().isEmpty())
        return;
    RememberPdfFolder(printer.outputFileName());
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::PdfFormat); // an empty name asks for the native format
}

void ProposePdfFile(QPrinter &printer, const QString &docName) {
    // A name that is already set stays, so a file chosen in Print Setup is not replaced by the
    // proposal.
    if (WritesPdf(printer) && printer.outputFileName().isEmpty())
        printer.setOutputFileName(QDir(LastPdfFolder()).filePath(PdfFileName(docName)));
}

bool ChoosePrintOutput(QWidget *owner, const QString &docName, bool toFile, QString *pdfPath) {
    // Cleared first, so an empty path comes back both for the application's printer (true) and for
    // a cancel (false). Callers must look at the result, not only at the path.
    pdfPath->clear();
    if (!toFile && !AppPrinterPrintsToFile())
        return true;
    QPrinter &printer = AppPrinter();
    if (WritesPdf(printer) && !printer.outputFileName().isEmpty()) {
        // The file named in Print Setup serves the job that follows it; the next one asks again
        // rather than write over it.
        *pdfPath = printer.outputFileName();
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::PdfFormat); // an empty name asks for the native format
        return true;
    }
    *pdfPath = AskPdfFile(owner, docName);
    return !pdfPath->isEmpty();
}

// An empty path borrows the shared printer. Otherwise the job gets a printer of its own, so the
// shared one keeps its format and file name, and only the page layout is copied over.
PrintOutput::PrintOutput(const QString &pdfPath) : m_printer(&AppPrinter()) {
    if (pdfPath.isEmpty())
        return;
    m_printer = new QPrinter(QPrinter::HighResolution);
    m_own = true;
    m_file = std::make_unique<FileThrough>(pdfPath);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(m_file->Temporary());
    m_printer->setPageLayout(AppPrinter().pageLayout());
}

// The caller keeps ownership of `printer`, which must outlive this object. Without a named PDF
// file nothing is redirected, m_file stays null and Finish has nothing to do.
PrintOutput::PrintOutput(QPrinter &printer) : m_printer(&printer) {
    if (!WritesPdf(printer) || printer.outputFileName().isEmpty())
        return;
    m_file = std::make_unique<FileThrough>(printer.outputFileName());
    printer.setOutputFileName(m_file->Temporary());
}

// The body runs before m_file is destroyed, so an own printer is gone before the object behind its
// temporary file, and Path() can still be read. A borrowed printer gets the user's file name back;
// otherwise its next job would go to the temporary name.
PrintOutput::~PrintOutput() {
    if (m_own)
        delete m_printer;
    else if (m_file)
        m_printer->setOutputFileName(m_file->Path());
}

QString PrintOutput::PdfPath() const {
    return m_file ? m_file->Path() : QString();
}

bool PrintOutput::Finish() {
    return !m_file || FinishPdfFile(*m_file);
}

bool PaintsPreviewPages(const QPrinter &printer) {
    // While the preview makes its pages, the printer paints on the preview's engine (a picture).
    const QPaintEngine *engine = printer.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

void PaintForPreview(QPrinter *printer, const std::function<void(QPrinter *)> &paint) {
    // The preview calls this for both purposes. When it only makes its pages, no job is set up and
    // no file is redirected or committed.
    if (PaintsPreviewPages(*printer)) {
        paint(printer);
        return;
    }
    PrintOutput job(*printer);
    paint(printer);
    // A failed job is not committed, so the temporary file does not take the chosen name. The
    // report comes while `job` still exists; PrintTargetName turns the temporary name back into
    // the user's.
    if (printer->printerState() == QPrinter::Error)
        ReportPrintFailure(*printer);
    else
        job.Finish();
}

bool FinishPdfFile(FileThrough &file) {
    QString why;
    if (file.Commit(FileForm::Pdf, &why))
        return true;
    ShowMessageBox(FileNotWrittenText(file.Path(), why), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool PrintOnAppPrinter(QWidget *owner, const QString &docName, const std::function<bool(QPrinter &)> &paint) {
    QString pdfPath;
    // A cancel returns false without a message, while a failed paint below returns false after
    // one.
    if (!ChoosePrintOutput(owner, docName, false, &pdfPath))
        return false;
    // Made before anything changes the printer, and declared before `job` so that it is destroyed
    // after it: the printer's file name goes back first, then its page set-up.
    const JobLayout own(AppPrinter());
    PrintOutput job(pdfPath);
    job.Printer().setDocName(docName);
    // `paint` must have ended its painter before it returns, since Finish gives the file its name
    // straight away.
    if (paint(job.Printer()))
        return job.Finish();
    ReportPrintFailure(job.Printer());
    return false;
}

QString PrintTargetName(const QPrinter &printer) {
    if (!WritesPdf(printer))
        return printer.printerName();
    // A job's printer writes the temporary file of the file the user chose.
    const QString target = FileThroughTarget(printer.outputFileName());
    return target.isEmpty() ? printer.outputFileName() : target;
}

namespace {

// An empty target with `toFile` means a PDF printer without a file name, which gets the advice on
// choosing one. The other two cases name the file or the printer.
void TellNotStarted(const QString &target, bool toFile) {
    if (toFile)
        Tell(target.isEmpty()
                 ? QStringLiteral("No printer is installed and no PDF file was chosen: nothing "
                                  "was printed.\n\nChoose \"Print to File (PDF)\" in Printer Setup.")
                 : QStringLiteral("The PDF file %1 could not be written.").arg(target));
    else
        Tell(QStringLiteral("Printing could not start on the printer %1.").arg(target));
}

} // namespace

bool BeginPrinting(QPainter &painter, QPagedPaintDevice *device, const QString &target, bool toFile) {
    // A null device is treated like one that refuses to start: the user is told and false comes
    // back.
    if (device && painter.begin(device))
        return true;
    TellNotStarted(target, toFile);
    return false;
}

void ReportPrintFailure(const QPrinter &printer) {
    TellNotStarted(PrintTargetName(printer), WritesPdf(printer));
}

void ReportPrintFailure(const QString &target, bool toFile) {
    TellNotStarted(target, toFile);
}

bool FinishPrinting(QPainter &painter, const QString &target, bool toFile) {
    // A painter that is not active counts as finished, and end() is called only on an active one.
    // False therefore means that end() itself failed.
    if (!painter.isActive() || painter.end())
        return true;
    // A PDF file takes its name only when whole: an earlier file of that name stays.
    const QString kept = toFile && QFileInfo(target).isFile()
                             ? QStringLiteral("\n\nThe file as it was before is kept.")
                             : QString();
    Tell(toFile ? QStringLiteral("The PDF file %1 could not be completed.").arg(target) + kept
                : QStringLiteral("Printing on the printer %1 failed.").arg(target));
    return false;
}

bool BeginPrinting(QPainter &painter, QPrinter &printer) {
    return BeginPrinting(painter, &printer, PrintTargetName(printer), WritesPdf(printer));
}

bool FinishPrinting(QPainter &painter, QPrinter &printer) {
    // Target and kind are read from the printer at this moment, so call it while the printer still
    // has the job's output name.
    return FinishPrinting(painter, PrintTargetName(printer), WritesPdf(printer));
}
