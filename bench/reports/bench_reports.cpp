// The Parts Selection scan of a generated million-part catalogue with two criteria, beside one raw
// SQLite query with the same conditions (the specification as stored, and in words as the report shows it);
// and how soon the run stops after Cancel in its progress window.
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue size
// (default 1000000).
#include "bench/common/application_main.h"
#include "bench/common/bench_data.h"
#include "bench/reports/report_criteria.h"
#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "dialogs/part_selection.h"
#include "dialogs/part_selection_dlg.h"
#include "platform/message_box.h"
#include "tests/support/dialog_doubles.h"
#include "util/widgets/control_id.h"
#include "util/widgets/progress_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

const char *const kRawQuery = "SELECT FACTNO, PCS_NO, SPEC FROM PCS WHERE instr(lower(SPEC), '5') > 0 AND "
                              "lower(substr(PCS_NO, 1, 2)) >= '45' ORDER BY FACTNO, PCS_NO";

// The parts table and the dictionary, open as in the program: the report shows codes in words.
struct Catalogue {
    std::unique_ptr<TPartTable> pcs;
    std::unique_ptr<TDictTable> dict;
    bool ok = false;
    Catalogue() {
        int mode = 0;
        if (OpenCatalogue(bench::SqliteCatalogue(), mode) != 1)
            return;
        SetDataLanguages({0, 1, 2});
        pcs = std::make_unique<TPartTable>();
        dict = std::make_unique<TDictTable>();
        ok = pcs->Open(0, 1, 0) == 1 && dict->Open(0, 1, 0) == 1;
        TabPcs1 = pcs.get();
        TabDict1 = dict.get();
    }
};

Catalogue &Shared() {
    static Catalogue c;
    return c;
}

void RawQuery(benchmark::State &state, const char *sql) {
    const bench::RawSqlite raw(bench::SqliteCatalogue(), bench::kLayerPragmas);
    if (!raw.Ok()) {
        state.SkipWithError("cannot open the catalogue");
        return;
    }
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw.Db(), sql, -1, &st, nullptr);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
            ++rows;
        }
        sqlite3_finalize(st);
    }
    state.counters["rows"] = double(rows);
}

void BM_RawSqliteQuery(benchmark::State &state) {
    RawQuery(state, kRawQuery);
}
BENCHMARK(BM_RawSqliteQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawSqliteQueryInWords(benchmark::State &state) {
    RawQuery(state, QString::fromLatin1(bench::kReportRowsInWords)
                        .arg(QString(), QStringLiteral("instr"))
                        .toUtf8()
                        .constData());
}
BENCHMARK(BM_RawSqliteQueryInWords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PartSelectionScan(benchmark::State &state) {
    if (!Shared().ok) {
        state.SkipWithError("cannot open the catalogue");
        return;
    }
    int64_t rows = 0;
    for (auto _ : state) {
        PartCriteria c = bench::ReportCriteria();
        PartSelectionScan scan(c, {});
        scan.SetupColumns();
        scan.Run({});
        rows = int64_t(scan.Rows().Size());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PartSelectionScan)->Unit(benchmark::kMillisecond)->Iterations(3);

// The table layer's own ordered walk over every part, rows read, nothing tested: the floor of the scan.
void BM_TableLayerWalk(benchmark::State &state) {
    if (!Shared().ok) {
        state.SkipWithError("cannot open the catalogue");
        return;
    }
    int64_t parts = 0;
    for (auto _ : state) {
        std::unique_ptr<TPartTable> pcs(dynamic_cast<TPartTable *>(Shared().pcs->Clone(0)));
        parts = 0;
        for (int ok = pcs->recfirst(); ok; ok = pcs->recnext())
            parts += pcs->ReadRecord();
    }
    state.counters["parts"] = double(parts);
}
BENCHMARK(BM_TableLayerWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

// The real report with its progress window: Cancel is clicked 300 ms into the run and confirmed;
// the time until the report has its rows is what the user waits.
void BM_CancelAnswered(benchmark::State &state) {
    if (!Shared().ok) {
        state.SkipWithError("cannot open the catalogue");
        return;
    }
    MessageBoxRecorder boxes;
    double worst = 0;
    for (auto _ : state) {
        boxes.setAnswers({IDYES});
        PartCriteria c = bench::ReportCriteria();
        QElapsedTimer clock;
        qint64 clickedAt = -1;
        QTimer::singleShot(300, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TProgressDlg *>(w))
                    if (auto *cancel = FindControl<QPushButton>(p, TProgressDlg::kCancelId)) {
                        clickedAt = clock.elapsed();
                        cancel->click();
                    }
        });
        clock.start();
        TPartSelectionDlg report(nullptr, c);
        report.Prepare();
        const qint64 endedAt = clock.elapsed();
        if (clickedAt < 0) {
            state.SkipWithError("the run ended before Cancel");
            return;
        }
        const double waited = double(endedAt - clickedAt);
        worst = std::max(worst, waited);
        state.SetIterationTime(waited / 1000.0);
        state.counters["rowsKept"] = report.RowCount();
    }
    state.counters["worstMs"] = worst;
}
BENCHMARK(BM_CancelAnswered)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The dialogs' program as in the tests.
int main(int argc, char **argv) {
    return bench::RunInApplication<support::DialogDoubles>(argc, argv);
}
