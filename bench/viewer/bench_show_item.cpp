// ShowCurrentItem for an assembly page of the generated million-part catalogue: the shared tables
// positioned, the parts-list query read, the drawing decoded to fit the window and painted offscreen.
// Aim: under 50 ms on SQLite and under 100 ms on PostgreSQL (reported beside each figure as aim_ms).
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue size
// (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the server run.
#include "data/catalogue.h"
#include "data/part_list.h"
#include "data/shared_tables.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_table.h"
#include "shell/program_services.h"
#include "tests/support/dialog_doubles.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString Env(const char *name, const QString &def = {}) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? def : v;
}

QString Parts() {
    return Env("PELMORA_BENCH_PARTS", QStringLiteral("1000000"));
}

QString DataRoot() {
    return Env("PELMORA_BENCH_DATA", QStringLiteral(PELMORA_BINARY_DIR "/bench-data"));
}

QString Mkcatalogue() {
    return QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue");
}

QString PgConnInfo() {
    return Env("PELMORA_BENCH_PG", Env("PELMORA_TEST_PG"));
}

// The catalogue folder of the back end, generated once; empty when it cannot be had.
QString Folder(bool pg) {
    if (!pg) {
        const QString folder = DataRoot() + QStringLiteral("/catalogue-") + Parts();
        if (!QFileInfo::exists(folder + QStringLiteral("/PELMORA.MDB"))) {
            QDir().mkpath(folder);
            QProcess::execute(Mkcatalogue(),
                              {QStringLiteral("--out"), folder, QStringLiteral("--size"), Parts()});
        }
        return folder;
    }
    if (PgConnInfo().isEmpty())
        return {};
    // The schema bench_navigation and bench_search share, with its drawings beside the connection file.
    const QString folder = DataRoot() + QStringLiteral("/pg-") + Parts();
    if (!QFileInfo::exists(folder + QStringLiteral("/PELMORA.CNK"))) {
        QDir().mkpath(folder);
        QProcess::execute(Mkcatalogue(), {QStringLiteral("--out"), folder, QStringLiteral("--size"), Parts(),
                                          QStringLiteral("--pg"), PgConnInfo(), QStringLiteral("--schema"),
                                          QStringLiteral("bench_parts_") + Parts()});
    }
    return folder;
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

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::DialogDoubles doubles; // the dialogs' program, as in the tests
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
