// Prints an assembly of a catalogue (its first drawing and its parts list) into a PDF file without
// asking, for a look at the result: print_assembly_pdf <catalogue folder> <FACTNO> <ASSY_NO> <out.pdf>;
// or every page of a note: print_assembly_pdf <catalogue folder> --note <CODE> <out.pdf>
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "drawing/drawing_reader.h"
#include "print/print_canvas.h"
#include "print/print_job.h"
#include "tests/print/print_test_support.h"
#include "tests/support/environment_double.h"

#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <memory>

// Opens a catalogue, collects what is to be printed and runs the same jobs as the program, with a
// PDF writer behind the canvas. Both forms need four arguments. With --note the pages come from
// the note's blob and the function returns early; otherwise the drawing is looked up and read if
// possible, the list collected and both passed to RunDrawingJob. The exit code is 2 for missing
// arguments and 1 when the catalogue does not open, the note is not found or the assembly gives no
// page.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Stands in for the dialogs before the catalogue is opened. It is declared before the object
    // that installs it and so outlives it.
    support::FakeDialogEnvironment environment;
    ScopedService<DialogEnvironment> installedEnvironment(&environment);
    if (argc < 5) {
        std::fprintf(stderr, "usage: print_assembly_pdf <folder> <FACTNO> <ASSY_NO> <out.pdf>\n");
        return 2;
    }
    int mode = 1;
    // The tables are opened only after the catalogue itself has opened, because the second call is
    // skipped when the first fails.
    if (OpenCatalogue(QString::fromLocal8Bit(argv[1]), mode) != 1 || !CatalogueTables().Open({}).ok) {
        std::fprintf(stderr, "catalogue not opened\n");
        return 1;
    }
    SetDataLanguages({0});
    if (QString::fromLocal8Bit(argv[2]) == QLatin1String("--note")) {
        // The prefix is part of a table name and cannot be a bound value, so it is put into the
        // text; the code is bound.
        const CatalogueRows n =
            QueryCatalogue(QStringLiteral("SELECT CODE, DESCR, DRAWBLOB FROM %1NOTES WHERE CODE = ?")
                               .arg(CatalogueSession.SchemaPrefix),
                           {QString::fromLocal8Bit(argv[3])});
        if (!n.ok || n.rows.empty())
            return 1;
        // Columns are read by position, in the order of the SELECT: 0 is the code, 1 the
        // description, 2 the blob.
        const QByteArray blob = n.rows.front()[2].toByteArray();
        const NoteBlob pagesOfNote(blob);
        NotePrintState state;
        state.code = n.rows.front()[0].toString();
        state.description = n.rows.front()[1].toString();
        state.pageCount = pagesOfNote.PageCount();
        state.allPages = true;
        QPdfWriter pdf(QString::fromLocal8Bit(argv[4]));
        // Resolution and page size are set before the painter starts, because the width and height
        // given to the canvas are counted in dots and depend on both. The 300 must match the two
        // values passed to the canvas.
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        PainterCanvas canvas(painter, &pdf, QSize(pdf.width(), pdf.height()), 300, 300);
        // The job asks for each page by number when it needs it, so pagesOfNote has to stay alive
        // until the job returns.
        const int pages =
            RunNotesJob(canvas, state, [&](int page) { return pagesOfNote.Page(page).toByteArray(); });
        std::printf("note pages: %d of %d\n", pages, state.pageCount);
        return 0;
    }
    const QString factNo = QString::fromLocal8Bit(argv[2]), assyNo = QString::fromLocal8Bit(argv[3]);
    QByteArray drawing;
    // Ordered by item number, so the first row is the assembly's first drawing. Both places marked
    // %1 take the prefix from the one arg call.
    const CatalogueRows d = QueryCatalogue(
        QStringLiteral("SELECT d.DRAWBLOB FROM %1SSEDRAW s JOIN %1DRAWING d ON d.FACTNO = s.FACTNOCHIL AND "
                       "d.DRAW_NO = s.DRAW_NO WHERE s.FACTNO = ? AND s.ASSY_NO = ? ORDER BY s.ITEM_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {factNo, assyNo});
    // A failed query or an assembly without a drawing leaves the bytes empty; the list is still
    // printed.
    if (d.ok && !d.rows.empty())
        drawing = d.rows.front()[0].toByteArray();
    std::unique_ptr<DrawingReader> reader;
    if (const DrawingKind *kind = RecogniseDrawing(drawing)) {
        reader = kind->make();
        // A reader that could not open the drawing is dropped, so from here on a null reader means
        // there is no drawing to print.
        if (reader->Open({drawing, {}}) != LoadOk)
            reader.reset();
    }
    std::printf("drawing: %lld bytes, %s\n", qint64(drawing.size()), reader ? "read" : "not read");

    // The program's services: the page header names the assembly.
    PrintServicesDouble program;
    program.header = factNo + QLatin1Char(' ') + assyNo;
    ScopedService<PrintServices> installed(&program);
    DrawingJobRequest request;
    // The key is factNo and assembly number with a tab between them; the list is collected by the
    // same key as the job is given.
    request.itemKey = factNo + QLatin1Char('\t') + assyNo;
    // Fills the shared PrintLayout that is passed to the job below.
    SetDefaultPrintLayout();
    const PartsListData list = CollectPartsList(request.itemKey);
    QPdfWriter pdf(QString::fromLocal8Bit(argv[4]));
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setTitle(QStringLiteral("Assembly ") + factNo + QLatin1Char(' ') + assyNo);
    int pages = 0;
    {
        // The inner block ends the painter, and with it the PDF, before the catalogue is closed.
        QPainter painter(&pdf);
        PainterCanvas canvas(painter, &pdf, QSize(pdf.width(), pdf.height()), 300, 300);
        pages = RunDrawingJob(canvas, PrintLayout, request, reader.get(), reader ? reader->DrawingType() : 0,
                              &list);
    }
    std::printf("lines: %d, pages: %d\n", int(list.lines.size()), pages);
    // No pages counts as failure, even if the list was collected.
    const bool ok = pages > 0;
    // Closed in the reverse order of opening: first the tables, then the catalogue.
    CatalogueTables().Close();
    CloseCatalogue();
    return ok ? 0 : 1;
}
