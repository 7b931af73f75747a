/*
 * Runs the two print jobs started from a drawing window: drawings with their parts list, and notes
 * pages. Both check what the window has loaded, ask the user if the request says so, settle on a
 * printer or a PDF file, open a JobDevice, hand a canvas to RunDrawingJob or RunNotesJob, and end
 * the device. PrintableDrawing turns what the window holds into a DrawingReader the job can
 * render. A drawing job shares the window itself, into which further drawings are loaded, and the
 * global PrintLayout.
 */
#include "print/print_job.h"

#include "drawing/drawing_reader.h"
#include "drawing/pel_draw_window.h"
#include "drawing/raster/image_raster_reader.h"
#include "drawing/vector_library.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/job_layout.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "print/catalogue_fields.h"
#include "print/print_canvas.h"
#include "print/print_dialogs.h"
#include "print/print_metrics.h"
#include "util/load_text.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <map>
#include <memory>
#include <optional>

namespace {

// A device for the job: the PDF file or the application's printer, with a painter on it. The PDF file is
// written beside the chosen one and takes its name only when whole.
struct JobDevice {
    // What the job sets on the application's printer goes back once its painter has ended.
    std::optional<JobLayout> shared;
    // Member order matters, because destruction runs from the last member to the first: the
    // painter goes first, then the pdf it paints on, then the file behind the pdf, and the printer
    // settings in shared last.
    std::unique_ptr<FileThrough> file;
    std::unique_ptr<QPdfWriter> pdf;
    QPagedPaintDevice *device = nullptr;
    QPainter painter;
    int dpiX = 300, dpiY = 300;
    QString target;
    bool toFile = false;

    bool Begin(const QString &pdfPath, int resolution, const QString &title) {
        if (!pdfPath.isEmpty()) {
            file = std::make_unique<FileThrough>(pdfPath);
            pdf = std::make_unique<QPdfWriter>(file->Temporary());
            pdf->setResolution(resolution);
            pdf->setPageSize(QPageSize(QPageSize::A4));
            pdf->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
            pdf->setTitle(title);
            device = pdf.get();
            target = pdfPath;
        } else {
            QPrinter &printer = AppPrinter();
            shared.emplace(printer);
            printer.setDocName(title);
            // The printer is shared by the application, so a page range left on it is cleared; in
            // Qt 0, 0 means the whole document.
            printer.setFromTo(0, 0);
            device = &printer;
            target = PrintTargetName(printer);
        }
        toFile = !pdfPath.isEmpty();
        if (!BeginPrinting(painter, device, target, toFile))
            return false;
        dpiX = device->logicalDpiX();
        dpiY = device->logicalDpiY();
        // The one-argument ScaleToPrinterDpi reads the global, so it has to follow the device of
        // the running job.
        PrinterDpiX = dpiX;
        PrinterDpiY = dpiY;
        return true;
    }
    bool End() {
        // The painter has to end before the PDF file is finished, because ending it completes the
        // PDF. For the printer, file is null and ending the painter is enough.
        if (!FinishPrinting(painter, target, toFile))
            return false;
        return !file || FinishPdfFile(*file);
    }
    QSize Page() const { return QSize(device->width(), device->height()); }
};

void Warn(int text) {
    ShowMessageBox(LoadText(text), MB_OK | MB_ICONEXCLAMATION);
}

// A raster of another format as the window holds it once loaded: its picture (a one-bit page with the
// page's levels, in true size) rather than its reader, which gave the picture up.
class WindowPicture final : public DrawingReader, public RasterLevelSource {
public:
    WindowPicture(QImage image, int drawingType, int dpi)
        : m_image(std::move(image)), m_type(drawingType), m_dpi(dpi) {}
    int DrawingType() const override { return m_type; }
    int Open(const DrawingData &) override { return LoadOk; }
    QSizeF Extents() const override { return m_image.size(); }
    void Render(QPainter &painter, const QRectF &source, const QRectF &target) override {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image, source);
        painter.restore();
    }
    int LoadLevel(int, QImage &out) override {
        out = m_image;
        return LoadOk;
    }
    // The page in pixels at 300 an inch, so that any resolution prints in true size.
    QSize LevelSize(int) const override {
        if (m_dpi == 300 || m_dpi <= 0)
            return m_image.size();
        // 1700 by 2200 pixels at 200 dpi are reported as 2550 by 3300, the size of the same page
        // at 300.
        return QSize(int(qint64(m_image.width()) * 300 / m_dpi), int(qint64(m_image.height()) * 300 / m_dpi));
    }
    // Goes with LevelSize: a known resolution was scaled to 300 there, while an unknown one keeps
    // its pixels and counts as 150.
    int Resolution() const override { return m_dpi <= 0 ? 150 : 300; }
    int LevelScale() const override { return 256; }

private:
    QImage m_image;
    int m_type, m_dpi;
};

// A DWG or DXF drawing open in the window's vector library, printed by the library into the target.
class WindowVector final : public DrawingReader {
public:
    // Keeps a reference only, so the window's library has to outlive this object.
    explicit WindowVector(VectorLibrary &library) : m_library(library) {}
    int DrawingType() const override { return DrawingVector; }
    int Open(const DrawingData &) override { return LoadOk; }
    QSizeF Extents() const override { return {}; } // the library fits the drawing to the target
    void Render(QPainter &painter, const QRectF &, const QRectF &target) override {
        m_library.DwgPrint(painter, target.toRect());
    }

private:
    VectorLibrary &m_library;
};

// What the job prints of the drawing the window shows; null when it holds nothing printable. `kept`
// owns what is made for the job.
DrawingReader *PrintableDrawing(TPelDrawWindow &window, std::unique_ptr<DrawingReader> &kept) {
    // Frees what the last call made, so a pointer returned earlier from kept must no longer be
    // used.
    kept.reset();
    if (!window.DrawingLoaded)
        return nullptr;
    if (window.DrawingType == DrawingVector) {
        if (!window.CadDrawing || !window.LibraryContext())
            return nullptr;
        kept = std::make_unique<WindowVector>(*window.LibraryContext());
        return kept.get();
    }
    if (auto *image = dynamic_cast<ImageRasterReader *>(window.Reader())) {
        // The full picture: level 2, or level 0 when the window keeps the page's fit there.
        QImage picture = window.LevelImage(2);
        if (window.DrawingType == DrawingImageRaster) {
            const QImage &other = window.LevelImage(0);
            if (qint64(other.width()) * other.height() > qint64(picture.width()) * picture.height())
                picture = other;
        }
        if (picture.isNull())
            return nullptr;
        // Only DrawingOwnRaster passes its resolution on. The other types get 0, which
        // WindowPicture treats as an unknown resolution.
        kept = std::make_unique<WindowPicture>(
            std::move(picture), window.DrawingType,
            window.DrawingType == DrawingOwnRaster ? image->ImageResolution() : 0);
        return kept.get();
    }
    return window.Reader();
}

// "D0000012" of the window's drawing, for a message.
QString DrawingName(const TPelDrawWindow &window) {
    // The second tab-separated field of the status text; a text without a tab is used whole.
    const QString name = window.StatusText.section(QLatin1Char('\t'), 1, 1);
    return name.isEmpty() ? window.StatusText : name;
}

} // namespace

namespace {

QString JobTitle(const QString &itemKey) {
    return LoadText(45009) + QLatin1Char(' ') + itemKey.section(QLatin1Char('\t'), 0, 0) + QLatin1Char(' ') +
           itemKey.section(QLatin1Char('\t'), 1, 1);
}

} // namespace

bool PrintDrawingJob(TPelDrawWindow &window, DrawingJobRequest request) {
    // This result and LoadNothing stop the job outright. After another failed load the job can go
    // on, as the parts list does not need the drawing.
    if (window.LoadResult == LoadCannotOpen) {
        Warn(41028);
        return false;
    }
    if (window.LoadResult == LoadNothing) {
        Warn(45092);
        return false;
    }
    bool toFile = false;
    if (request.ask) {
        const PrintLayoutOptions options = CurrentPrintLayoutOptions();
        LoadLayoutFileNames();
        ModalDialog<TConfirmPrintDlg> dlg(&window, 0);
        // The boxes are set by position and read back below through the C indices, so the two
        // orders have to agree. The drawing box starts unchecked when no drawing is loaded.
        dlg->Checks = {1,
                       window.DrawingLoaded ? 1 : 0,
                       options.PrintManufacturerCode ? 1 : 0,
                       options.PrintInternalNumber ? 1 : 0,
                       options.SeparateSpecification ? 1 : 0,
                       0};
        dlg->AllDrawings = ProfileGetInt(QStringLiteral("VPP"), QStringLiteral("PAD"), 0) != 0;
        dlg->DrawingCount = request.drawingCount;
        // Cancelling leaves before the options or the profile are written.
        if (dlg.DoModal() != IDOK)
            return false;
        using C = TConfirmPrintDlg;
        Service<PrintServices>::Get().StoreOptions(dlg->Checks[C::ManufacturerCode],
                                                   dlg->Checks[C::InternalNumber],
                                                   dlg->Checks[C::SeparateSpecification]);
        ProfileWriteInt(QStringLiteral("VPP"), QStringLiteral("PAD"), dlg->AllDrawings);
        request.printPartsList = dlg->Checks[C::PartsList];
        request.printDrawing = dlg->Checks[C::Drawing];
        request.maximize = dlg->Checks[C::Maximize];
        request.allDrawings = dlg->AllDrawings;

        toFile = dlg->PrintToFile;
        ApplyLayoutChoice(*dlg);
        if (LayoutFileName.isEmpty()) {
            // The defaults follow the boxes just checked, whether or not the shell stores them.
            PrintLayoutOptions chosen = options;
            chosen.PrintManufacturerCode = dlg->Checks[C::ManufacturerCode];
            chosen.PrintInternalNumber = dlg->Checks[C::InternalNumber];
            chosen.SeparateSpecification = dlg->Checks[C::SeparateSpecification];
            SetDefaultPrintLayout(PrintLayout, chosen, CurrentCatalogueFields());
        }
    }
    // Maximize means the drawing alone and overrides the two boxes. It is settled before the next
    // test, so that without a loaded drawing nothing is left to print and the warning follows.
    if (request.maximize) {
        request.printDrawing = true;
        request.printPartsList = false;
    }
    if (!window.DrawingLoaded)
        request.printDrawing = false;
    if (!request.printDrawing && !request.printPartsList) {
        Warn(45092);
        return false;
    }

    const QString title = JobTitle(request.itemKey);
    // A path already in the request skips the choice. Otherwise the choice may fill in pdfPath,
    // and a path left empty sends JobDevice to the printer.
    if (request.pdfPath.isEmpty() && !ChoosePrintOutput(&window, title, toFile, &request.pdfPath))
        return false;
    PartsListData list;
    if (request.printPartsList)
        list = CollectPartsList(request.itemKey);
    else
        list.headerText = PageHeaderText(request.itemKey); // the drawing pages carry it all the same

    JobDevice job;
    if (!job.Begin(request.pdfPath, request.pdfResolution, title))
        return false;
    PainterCanvas canvas(job.painter, job.device, job.Page(), job.dpiX, job.dpiY);
    // Remembered so that reload puts back the earlier value rather than plain false.
    const bool suppressed = window.PaintSuppressed;
    // Why each drawing that did not print failed, by its index.
    std::map<int, QString> why;
    // Has to run while the window still holds the drawing concerned, since name and reason are
    // both read from it. A loaded drawing gets its name alone.
    const auto note = [&](int index) {
        const QString reason = window.DrawingLoaded ? QString() : LoadResultText(window.LoadResult);
        why[index] = DrawingName(window) + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    };
    std::unique_ptr<DrawingReader> kept;
    // Handed to RunDrawingJob: loads the drawing of that index into the window and returns what to
    // print of it, or null. As kept is reused, the reader made for the drawing before is freed, so
    // the job must be done with it.
    const auto reload = [&](int index, int *type) -> DrawingReader * {
        if (!request.loadDrawing)
            return nullptr;
        window.PaintSuppressed = true;
        const bool ok = request.loadDrawing(index) && window.DrawingLoaded;
        window.PaintSuppressed = suppressed;
        if (type)
            *type = window.DrawingType;
        DrawingReader *printable = ok ? PrintableDrawing(window, kept) : nullptr;
        if (type)
            note(index);
        return printable;
    };
    std::vector<int> notPrinted;
    DrawingReader *shown = PrintableDrawing(window, kept);
    // A single drawing is already in the window, so its note is made here; with several, reload
    // makes them.
    if (!request.allDrawings || request.drawingCount <= 1)
        note(request.currentDrawing);
    RunDrawingJob(canvas, PrintLayout, request, shown, window.DrawingType, &list, reload, &notPrinted);
    const bool done = job.End();
    // Loads ran with painting suppressed, so the window may still show an earlier picture.
    window.update();
    if (!notPrinted.empty()) {
        QStringList names;
        for (int i : notPrinted)
            names << why[i];
        ShowMessageBox(
            QStringLiteral("These drawings could not be printed:\n%1").arg(names.join(QLatin1Char('\n'))),
            MB_OK | MB_ICONEXCLAMATION);
    }
    // Tells whether the output was finished; drawings that failed are reported above but do not
    // make it false.
    return done;
}

bool PrintNotesJob(TPelDrawWindow &window, NotesJobRequest request) {
    if (window.LoadResult == LoadNothing) {
        Warn(45092);
        return false;
    }
    bool toFile = false;
    if (request.ask) {
        ModalDialog<TPrintNotesDlg> dlg(&window);
        if (dlg.DoModal() != IDOK)
            return false;
        request.allPages = dlg->Choice == 1;
        toFile = dlg->PrintToFile;
    }
    if (request.pdfPath.isEmpty() && !ChoosePrintOutput(&window, request.code, toFile, &request.pdfPath))
        return false;
    NotePrintState state;
    state.code = request.code;
    state.description = request.description;
    // A page number below 1 becomes 1.
    state.currentPage = std::max(1, request.currentPage);
    state.allPages = request.allPages;
    const NoteBlob blob(request.blob);
    // The file list is counted at seven per page: a size of 21 gives 3 pages, and 20 gives 2
    // because the remainder is dropped.
    state.pageCount = request.stored ? blob.PageCount() : int(request.fileList.size() / 7);
    // Gives the bytes of one page from the stored blob or from its file. A page with no name, a
    // file that does not open or one above 256 MiB gives an empty array. blob and request are
    // captured by reference and must live until RunNotesJob returns.
    const NotePageBytes bytes = [&](int page) -> QByteArray {
        if (request.stored)
            return blob.Page(page).toByteArray();
        const QString name = NoteFileName(request.dataFolder, request.fileList, page);
        if (name.isEmpty())
            return {};
        QFile file(name);
        // Page images are small; a larger file is not a page image.
        constexpr qint64 MaxNoteFile = 256LL * 1024 * 1024;
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxNoteFile)
            return {};
        return file.readAll();
    };
    JobDevice job;
    if (!job.Begin(request.pdfPath, request.pdfResolution, request.code))
        return false;
    PainterCanvas canvas(job.painter, job.device, job.Page(), job.dpiX, job.dpiY);
    RunNotesJob(canvas, state, bytes);
    return job.End();
}
