// The Search dialog's part-number seek and a page down in the part browse on a generated million-part
// catalogue, through the dialogs and the table layer; beside them the same reads straight on SQLite's
// own API, on the wall clock. "Desc. Contains" is timed in the running program (bench_list_by_text.cpp).
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue size
// (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the PostgreSQL runs
// (skipped without one). The raw reads use the layer's engine settings (no mapping, the same page
// cache).
#include "bench/common/application_main.h"
#include "bench/common/bench_data.h"
#include "bench/common/dialog_catalogue.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/search_dlg.h"
#include "platform/message_box.h"
#include "tests/dialogs/catalogue_fixture.h"
#include "tests/support/dialog_doubles.h"
#include "util/widgets/grid.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>

namespace {

// Whether the back end's catalogue is open; the benchmark skipped when not.
bool Available(benchmark::State &state, bool pg) {
    if (bench::DialogCatalogue(pg))
        return true;
    state.SkipWithError("catalogue not available");
    return false;
}

// Part keys spread over the table, read through the layer once.
const std::vector<std::pair<QString, QString>> &SampleKeys(bool pg) {
    static std::vector<std::pair<QString, QString>> keys[2];
    auto &k = keys[int(pg)];
    if (!k.empty())
        return k;
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    std::mt19937 rng(5);
    for (int i = 0; pcs && i < 200; ++i) {
        const QString probe = QStringLiteral("%1").arg(rng() % 10000000, 7, 10, QLatin1Char('0'));
        auto *fact = DialogTable<TManufTable>("TabFact");
        if (!fact || !fact->recfirst())
            break;
        for (int n = int(rng() % 4); n > 0 && fact->recnext(); --n) {
        }
        fact->ReadRecord();
        if (pcs->dbseek(fact->FactNo() + QLatin1Char('\t') + probe, 1, 0) && pcs->ReadRecord())
            k.emplace_back(pcs->FactNo(), pcs->PartNo());
    }
    return k;
}

void PartNumberSearch(benchmark::State &state, bool pg) {
    MessageBoxRecorder boxes;
    if (!Available(state, pg))
        return;
    const auto &keys = SampleKeys(pg);
    if (keys.empty()) {
        state.SkipWithError("no parts");
        return;
    }
    TSearchDlg dlg(nullptr, nullptr, nullptr);
    dlg.show();
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto &[f, n] = keys[i++ % keys.size()];
        dlg.ShowItem(f, n);
        state.ResumeTiming();
        found += dlg.Seek(0) == 1;
    }
    dlg.hide();
    if (found != int(state.iterations()))
        state.SkipWithError("a part was not found");
}

// The seek of the part-number search alone, on the table layer.
void LayerSeek(benchmark::State &state, bool pg) {
    if (!Available(state, pg))
        return;
    const auto &keys = SampleKeys(pg);
    auto *pcs = DialogTable<TPartTable>("TabPcs2");
    size_t i = 0;
    for (auto _ : state) {
        const auto &[f, n] = keys[i++ % keys.size()];
        benchmark::DoNotOptimize(pcs->dbseek(f + QLatin1Char('\t') + n, 1, 0) && pcs->ReadRecord());
    }
}

void BrowsePageDown(benchmark::State &state, bool pg) {
    if (!Available(state, pg))
        return;
    QString key;
    TPartBrowseDlg dlg(nullptr, 80, &key, 0);
    dlg.SetRowsPerPage(20);
    dlg.Start();
    for (auto _ : state)
        if (!dlg.Pager().Key(Qt::Key_PageDown))
            dlg.Pager().Key(Qt::Key_Home);
}

// The same reads on SQLite's own API, with the table layer's settings.
struct Raw : bench::RawSqlite {
    Raw() : bench::RawSqlite(bench::SqliteCatalogue(), bench::kLayerPragmas) {}
    sqlite3_stmt *Prepare(const char *sql) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(Db(), sql, -1, &s, nullptr);
        return s;
    }
};

void RawPartNumberSearch(benchmark::State &state) {
    if (!Available(state, false))
        return;
    const auto &keys = SampleKeys(false);
    Raw raw;
    sqlite3_stmt *s = raw.Prepare("SELECT FACTNO,PCS_NO,DESCR,SPEC,INTERNO FROM PCS WHERE FACTNO = ?1 AND "
                                  "PCS_NO >= ?2 ORDER BY FACTNO,PCS_NO LIMIT 2");
    size_t i = 0;
    for (auto _ : state) {
        const auto &[f, n] = keys[i++ % keys.size()];
        const QByteArray fb = f.toUtf8(), nb = n.toUtf8();
        sqlite3_bind_text(s, 1, fb.constData(), int(fb.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, nb.constData(), int(nb.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

void RawPageDown(benchmark::State &state) {
    Raw raw;
    sqlite3_stmt *s = raw.Prepare("SELECT FACTNO,PCS_NO,DESCR,SPEC,INTERNO FROM PCS WHERE (FACTNO, PCS_NO) > "
                                  "(?1, ?2) ORDER BY FACTNO,PCS_NO LIMIT 21");
    QByteArray f, n;
    for (auto _ : state) {
        sqlite3_bind_text(s, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            if (++rows == 20) {
                f = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
                n = reinterpret_cast<const char *>(sqlite3_column_text(s, 1));
            }
        }
        if (rows < 21)
            f.clear(), n.clear();
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

BENCHMARK_CAPTURE(PartNumberSearch, sqlite, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawPartNumberSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BrowsePageDown, sqlite, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawPageDown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PartNumberSearch, postgresql, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BrowsePageDown, postgresql, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LayerSeek, postgresql, true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The dialogs' program as in the tests.
int main(int argc, char **argv) {
    return bench::RunInApplication<support::DialogDoubles>(argc, argv);
}
