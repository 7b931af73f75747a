// A drawing job into a PDF: an own-raster drawing of a full page and a parts list of 200 lines (with
// recommended parts, a set and remarks), beside the same job with the drawing alone as the reference.
#include "drawing/drawing_reader.h"
#include "print/catalogue_fields.h"
#include "print/parts_list_data.h"
#include "print/print_canvas.h"
#include "print/print_job.h"
#include "print/print_layout.h"
#include "tools/ppencode/pp_encoder.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A page of 2400 x 3300 pixels with some line work, as the own raster stores it.
std::unique_ptr<DrawingReader> Drawing() {
    // Drawn and encoded once and kept, so later calls only open a new reader on the same bytes.
    static const QByteArray bytes = [] {
        QImage page(2400, 3300, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.setPen(QPen(Qt::black, 4));
        // Six columns by ten rows: i = 59 falls in column 5, row 9, with its centre at (2100,
        // 2990), so a radius of 120 stays within the page. Each line runs from the centre 120
        // pixels right and up.
        for (int i = 0; i < 60; ++i) {
            p.drawEllipse(QPoint(200 + (i % 6) * 380, 200 + (i / 6) * 310), 120, 120);
            p.drawLine(200 + (i % 6) * 380, 200 + (i / 6) * 310, 320 + (i % 6) * 380, 80 + (i / 6) * 310);
        }
        // The painter has to finish before the image is encoded.
        p.end();
        return EncodePp(page);
    }();
    const DrawingKind *kind = RecogniseDrawing(bytes);
    if (!kind)
        return nullptr;
    auto reader = kind->make();
    if (reader->Open({bytes, {}}) != LoadOk)
        return nullptr;
    return reader;
}

PartsListData List(int lines) {
    PartsListData d;
    d.searchSnFiveColumns = true;
    d.recomPartsOpen = true;
    d.headerText = QStringLiteral("Assembly BRVK 9000002  REAR AXLE");
    for (int i = 0; i < lines; ++i) {
        PrintPart p;
        p.factNo = QStringLiteral("BRVK");
        // A 4 and six digits, so i = 7 gives 4000007. The numbers differ for each line, which
        // keeps the keys in d.parts distinct.
        p.partNo = QStringLiteral("4%1").arg(i, 6, 10, QLatin1Char('0'));
        p.descr = QStringLiteral("FITTING, INNER %1").arg(i);
        p.spec = QStringLiteral("DIA %1 MM").arg(i % 20);
        // Among 200 lines this holds for 0, 25 and so on to 175: eight parts, with two recommended
        // parts each.
        p.hasRecomParts = i % 25 == 0;
        if (p.hasRecomParts)
            d.recommended[PartsListData::Key(p.factNo, p.partNo)] = {{"001", "NORM", "N1", "4"},
                                                                     {"002", "NORM", "N2", "2"}};
        d.parts[PartsListData::Key(p.factNo, p.partNo)] = p;
        PrintLink l;
        l.factNo = l.factNoChil = p.factNo;
        l.itemNo = QString::number(i + 1).rightJustified(5);
        l.pcsNo = p.partNo;
        l.qty = QStringLiteral("1");
        // Five of 200 lines (0, 40, 80, 120, 160) carry the mark A, whose text is entered in
        // globalRemarks below.
        l.grem = i % 40 == 0 ? QStringLiteral("A") : QString();
        d.lines.push_back(l);
    }
    d.globalRemarks[QStringLiteral("A")] = QStringLiteral("Use genuine parts only");
    return d;
}

void PrintJob(benchmark::State &state, bool withList) {
    // Static, because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "bench_print";
    static char *argv[] = {name, nullptr};
    // The library may call a benchmark function several times, while Qt allows one application
    // object at a time.
    if (!QApplication::instance())
        new QApplication(argc, argv);
    auto reader = Drawing();
    if (!reader) {
        state.SkipWithError("drawing not readable");
        return;
    }
    const PartsListData list = List(200);
    PrintLayoutData layout;
    SetDefaultPrintLayout(layout, PrintLayoutOptions{}, CatalogueFields{});
    QTemporaryDir dir;
    int pages = 0;
    qint64 size = 0;
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("job.pdf"));
        {
            // The inner block destroys the painter before the writer and completes the file before
            // its size is read below.
            QPdfWriter pdf(path);
            // Set before the width and height are read for the canvas, as both depend on it, and
            // equal to the 300 passed there.
            pdf.setResolution(300);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&pdf);
            PainterCanvas canvas(painter, &pdf, QSize(pdf.width(), pdf.height()), 300, 300);
            DrawingJobRequest request;
            request.printPartsList = withList;
            pages = RunDrawingJob(canvas, layout, request, reader.get(), DrawingOwnRaster,
                                  withList ? &list : nullptr);
        }
        size = QFileInfo(path).size();
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = double(size);
}

// The reference: the drawing page alone.
void BM_DrawingOnly(benchmark::State &state) {
    PrintJob(state, false);
}
// The figure: the drawing and 200 parts-list lines.
void BM_DrawingAnd200Lines(benchmark::State &state) {
    PrintJob(state, true);
}

BENCHMARK(BM_DrawingOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingAnd200Lines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
