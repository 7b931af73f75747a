// Service > Print PDF file of a service manual into a PDF file, as the user waits for it: the PDF pane's
// print, its print dialog taken as offered (every page, the file proposed), until the file is written.
// Beside it the pages drawn as for a printer (each page a picture of up to 300 dpi through Qt's PDF
// writer, as a file was written before), and the anchors: `pdftocairo -pdf` of the manual (a program of
// its own, started each time) and the bare copy of its pages by qpdf. Counters: the bytes written and the
// pages.
//
// PELMORA_BENCH_DATA, PELMORA_BENCH_PARTS: the generated catalogue whose manual MANUALS/BRVK_SM01.PDF is
// printed (default 1000000 parts: 91 pages, 47 KB); PELMORA_BENCH_MANUAL: another PDF file instead.
#include "bench/common/application_main.h"
#include "bench/common/bench_data.h"
#include "platform/profile.h"
#include "platform/widgets/print_setup.h"
#include "print/pdf_page_copy.h"
#include "tests/support/dialog_doubles.h"
#include "viewer/pdf_pane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

QString Manual() {
    const QString given = bench::Env("PELMORA_BENCH_MANUAL");
    if (!given.isEmpty())
        return given;
    return bench::SqliteCatalogue() + QStringLiteral("/MANUALS/BRVK_SM01.PDF");
}

QTemporaryDir &Out() {
    static QTemporaryDir dir;
    return dir;
}

// One way of writing the manual into `file`; false when it wrote nothing.
void Time(benchmark::State &state,
          const std::function<bool(const QString &manual, const QString &file)> &write) {
    const QString manual = Manual();
    if (!QFileInfo(manual).isFile()) {
        state.SkipWithError("no manual");
        return;
    }
    const QString file = Out().filePath(QStringLiteral("BRVK_SM01.pdf"));
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile::remove(file);
        QElapsedTimer clock;
        clock.start();
        if (!write(manual, file) || !QFileInfo(file).isFile()) {
            state.SkipWithError("nothing written");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        bytes = QFileInfo(file).size();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["manualBytes"] = double(QFileInfo(manual).size());
    QPdfDocument written;
    state.counters["pages"] = written.load(file) == QPdfDocument::Error::None ? written.pageCount() : 0;
}

// The user's route: the pane shows the manual, Print PDF file, the print dialog accepted as it comes.
void BM_PrintPdfFileWait(benchmark::State &state) {
    TServiceReader pane;
    pane.resize(900, 700);
    pane.show();
    if (pane.OpenPdfDocument(Manual(), QString()) != 1) {
        state.SkipWithError("the pane cannot open the manual");
        return;
    }
    ProfileWriteString(QStringLiteral("VPP"), QStringLiteral("PDFDIR"), Out().path());
    Time(state, [&pane](const QString &, const QString &) {
        AppPrinter().setOutputFileName(QString());
        AppPrinter().setOutputFormat(QPrinter::PdfFormat);
        bool asked = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                asked = true;
                dialog->accept();
            }
        });
        answer.start(1);
        pane.PrintDocument();
        return asked;
    });
}

// Before: every page drawn as a picture into Qt's PDF writer, as for a printer.
void BM_PagesDrawnAsForAPrinter(benchmark::State &state) {
    TServiceReader pane;
    if (pane.OpenPdfDocument(Manual(), QString()) != 1) {
        state.SkipWithError("the pane cannot open the manual");
        return;
    }
    Time(state, [&pane](const QString &, const QString &file) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return pane.PrintPages(printer, 0, pane.PageCount - 1);
    });
}

void BM_AnchorPdftocairo(benchmark::State &state) {
    Time(state, [](const QString &manual, const QString &file) {
        return QProcess::execute(QStringLiteral("pdftocairo"), {QStringLiteral("-pdf"), manual, file}) == 0;
    });
}

void BM_AnchorQpdfCopy(benchmark::State &state) {
    Time(state, [](const QString &manual, const QString &file) {
        QPdfDocument document;
        if (document.load(manual) != QPdfDocument::Error::None)
            return false;
        PdfPageCopy copy;
        return copy.Take(manual, 0, document.pageCount() - 1) && copy.Write(file);
    });
}

BENCHMARK(BM_PrintPdfFileWait)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PagesDrawnAsForAPrinter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnchorPdftocairo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AnchorQpdfCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
    // The PDF folder the dialog proposes is remembered in a profile of the bench's own.
    qputenv("PELMORA_PROFILE", Out().filePath(QStringLiteral("PELMORA.INI")).toUtf8());
    return bench::RunInApplication<support::DialogDoubles>(argc, argv);
}
