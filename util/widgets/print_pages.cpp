#include "util/widgets/print_pages.h"

#include "platform/message_box.h"
#include "platform/running_work.h"
#include "platform/widgets/job_layout.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "util/widgets/control_id.h"
#include "util/widgets/progress_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <optional>

namespace {

void Tell(const QString &text) {
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void TellCancelled(const QString &target, bool toFile) {
    Tell(toFile ? QStringLiteral("Printing was cancelled: the PDF file %1 was not written.").arg(target)
                : QStringLiteral("Printing on the printer %1 was cancelled.").arg(target));
}

// The progress window of a print: the page it is on instead of a record count.
void ShowPrinting(TProgressDlg &progress, QWidget *owner, const QString &docName, int count) {
    progress.Create(owner);
    if (!docName.isEmpty())
        progress.setWindowTitle(docName);
    for (int id : {TProgressDlg::kAddingLabelId, TProgressDlg::kCounterId})
        if (QWidget *w = FindControl(&progress, id))
            w->hide();
    progress.SetRange(0, count);
}

} // namespace

PagesPrinted PrintPagesOnAppPrinter(QWidget *owner, const QString &docName, PrintedPages &pages) {
    QString pdfPath;
    if (!ChoosePrintOutput(owner, docName, false, &pdfPath))
        return PagesPrinted::NotChosen;
    return PrintPagesTo(owner, docName, pages, pdfPath);
}

PagesPrinted PrintPagesTo(QWidget *owner, const QString &docName, PrintedPages &pages,
                          const QString &pdfPath) {
    const QPointer<QWidget> alive(owner);
    const bool toFile = !pdfPath.isEmpty();

    // A PDF file is written beside the chosen one and takes its name only when whole; what the job sets on
    // the application's printer goes back when it ends.
    const JobLayout own(AppPrinter());
    PrintOutput job(pdfPath);
    QPrinter &printer = job.Printer();
    printer.setDocName(docName);
    const QString target = toFile ? pdfPath : PrintTargetName(printer);
    const int count = pages.PageCount();
    QPainter painter;
    if (count <= 0) {
        ReportPrintFailure(target, toFile);
        return PagesPrinted::Failed;
    }
    if (!BeginPrinting(painter, &printer, target, toFile))
        return PagesPrinted::Failed;

    // The window lives with its owner: when the owner goes while events run, the job stops.
    std::optional<ModalDialog<TProgressDlg>> progress;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        progress.emplace();
        ShowPrinting(**progress, owner, docName, count);
    }
    bool cancelled = false;
    bool failed = false;
    for (int page = 0; page < count; ++page) {
        if (progress) {
            if (!*progress || !alive) {
                cancelled = true;
                break;
            }
            (*progress)->SetStatusText(QStringLiteral("Printing page %1 of %2").arg(page + 1).arg(count));
            // Handles the events that came meanwhile; they may close the owner and the window with it.
            (*progress)->SetPos(page);
            if (!*progress || !alive || (*progress)->CheckCancel() || !alive) {
                cancelled = true;
                break;
            }
        }
        if ((page > 0 && !printer.newPage()) || !pages.PaintPage(painter, printer, page)) {
            failed = true;
            break;
        }
    }
    if (progress && *progress && !cancelled && !failed)
        (*progress)->SetPos(count);
    progress.reset();

    if (cancelled || failed) {
        if (!toFile)
            printer.abort(); // where the printer allows it, nothing of the job is printed
        painter.end();
        // Nobody is told when the window went or the program is closing (it says so itself).
        if (cancelled && alive && !WorkStopAsked())
            TellCancelled(target, toFile);
        else if (failed)
            ReportPrintFailure(target, toFile);
        return cancelled ? PagesPrinted::Cancelled : PagesPrinted::Failed;
    }
    if (!FinishPrinting(painter, target, toFile))
        return PagesPrinted::Failed;
    if (!job.Finish())
        return PagesPrinted::Failed;
    return PagesPrinted::Printed;
}
