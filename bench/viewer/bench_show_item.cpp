// ShowCurrentItem for an assembly page of the generated million-part catalogue: the shared tables
// positioned, the parts-list query read, the drawing decoded to fit the window and painted offscreen.
// Aim: under 50 ms on SQLite and under 100 ms on PostgreSQL (reported beside each figure as aim_ms).
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue size
// (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the server run.
#include "bench/common/application_main.h"
#include "bench/common/bench_data.h"
#include "data/catalogue.h"
#include "data/part_list.h"
#include "data/shared_tables.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_table.h"
#include "shell/program_services.h"
#include "tests/support/dialog_doubles.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// The catalogue folder of the back end, generated once; empty when it cannot be had. The server one is
// the schema bench_navigation and bench_search share, with its drawings beside the connection file.
QString Folder(bool pg) {
    return pg ? bench::PgCatalogue() : bench::SqliteCatalogue();
}

// An assembly near the middle of the catalogue with one drawing page (several would open the page
// chooser; bench_page_request.cpp answers it).
QString PickAssembly() {
    if (!TabSse1 || !TabSseDraw)
        return {};
    int seen = 0;
    QString key;
    for (int ok = TabSse1->recfirst(); ok && seen < 2000; ok = TabSse1->recnext(), ++seen) {
        TabSse1->ReadRecord();
        const QString candidate = TabSse1->FactNo() + QLatin1Char('\t') + TabSse1->AssyNo();
        TabSseDraw->SetSearchKey(candidate);
        if (TabSseDraw->recfirst() && !TabSseDraw->recnext())
            key = candidate;
        if (!key.isEmpty() && seen > 500)
            break;
    }
    return key;
}

void ShowAssembly(benchmark::State &state, bool pg) {
    const QString folder = Folder(pg);
    int mode = 0;
    if (folder.isEmpty() || OpenCatalogue(folder, mode) != 1) {
        state.SkipWithError("catalogue not available");
        return;
    }
    SharedTablesRequest request;
    if (!CatalogueTables().Open(request).ok) {
        state.SkipWithError("tables did not open");
        CloseCatalogue();
        return;
    }
    {
        const QString key = PickAssembly();
        ProgramServices services(nullptr); // what the view asks of the program, as the shell installs it
        TDrawViewWnd view(nullptr, false);
        view.resize(1000, 700);
        QImage target(view.size(), QImage::Format_RGB32);
        int lines = 0;
        for (auto _ : state) {
            view.CurrentItemKey = key;
            view.ShowCurrentItem(1, 0);
            QPainter painter(&target);
            view.render(painter, view.rect());
            lines = view.TabPartList ? view.TabPartList->RowCount() : 0;
        }
        state.counters["aim_ms"] = pg ? 100 : 50;
        state.counters["list_rows"] = lines;
        state.counters["drawing"] = view.DrawingLoaded ? 1 : 0;
    }
    CatalogueTables().Close();
    CloseCatalogue();
}

void BM_ShowAssembly_Sqlite(benchmark::State &state) {
    ShowAssembly(state, false);
}
void BM_ShowAssembly_Postgres(benchmark::State &state) {
    ShowAssembly(state, true);
}

} // namespace

BENCHMARK(BM_ShowAssembly_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowAssembly_Postgres)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dialogs' program as in the tests.
int main(int argc, char **argv) {
    return bench::RunInApplication<support::DialogDoubles>(argc, argv);
}
