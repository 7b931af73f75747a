// The index of parts' explosion of the largest top level of the generated million-part catalogue
// (the one with the most structure lines below it), through the shared table objects, beside one
// recursive SQLite query that reaches the same lines (the engine's own floor).
#include "bench/common/bench_data.h"
#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "dialogs/explosion.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <optional>

namespace explosion_bench {

// Lines below an assembly, sub-assemblies followed (a top level's whole structure).
const char *const kBelow =
    "WITH RECURSIVE below(f, a) AS (SELECT ?1, ?2 UNION ALL SELECT s.FACTNOCHIL, s.PCS_NO "
    "FROM SSESSE s JOIN below b ON s.FACTNO = b.f AND s.ASSY_NO = b.a WHERE s.NOTINTREE <> 'T') "
    "SELECT COUNT(*), SUM(QTY) FROM below b JOIN PCSSSE l ON l.FACTNO = b.f AND l.ASSY_NO = b.a";

struct Fixture {
    bool ok = false;
    QString factNo, number;
    qint64 lines = 0;
    std::optional<bench::RawSqlite> raw;
    sqlite3 *db = nullptr;

    Fixture() {
        const QString folder = bench::SqliteCatalogue();
        if (!raw.emplace(folder).Ok())
            return;
        db = raw->Db();
        // The largest top level: the most structure lines below it.
        sqlite3_stmt *tops = nullptr, *below = nullptr;
        sqlite3_prepare_v2(db, "SELECT FACTNO, ASSY_NO FROM PRODUCT", -1, &tops, nullptr);
        sqlite3_prepare_v2(db, kBelow, -1, &below, nullptr);
        while (sqlite3_step(tops) == SQLITE_ROW) {
            const QByteArray f = reinterpret_cast<const char *>(sqlite3_column_text(tops, 0));
            const QByteArray a = reinterpret_cast<const char *>(sqlite3_column_text(tops, 1));
            sqlite3_bind_text(below, 1, f.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(below, 2, a.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(below) == SQLITE_ROW && sqlite3_column_int64(below, 0) > lines) {
                lines = sqlite3_column_int64(below, 0);
                factNo = QString::fromUtf8(f);
                number = QString::fromUtf8(a);
            }
            sqlite3_reset(below);
        }
        sqlite3_finalize(tops);
        sqlite3_finalize(below);
        int mode = 0;
        if (OpenCatalogue(folder, mode) != 1)
            return;
        SetDataLanguages({0, 1, 2});
        SharedTablesRequest request;
        request.openMode = 1;
        ok = CatalogueTables().Open(request).ok && !factNo.isEmpty();
    }
};

Fixture &Shared() {
    static Fixture f;
    return f;
}

void BM_RecursiveQueryFloor(benchmark::State &state) {
    Fixture &f = Shared();
    if (!f.db || f.factNo.isEmpty()) {
        state.SkipWithError("cannot open the catalogue");
        return;
    }
    const QByteArray fact = f.factNo.toUtf8(), no = f.number.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(f.db, kBelow, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, fact.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, no.constData(), -1, SQLITE_STATIC);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    state.counters["lines"] = double(f.lines);
}
BENCHMARK(BM_RecursiveQueryFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// mode 0 plain, 1 cumulative; the figure per thousand lines of the structure below the top level.
void BM_ExplodeLargestTopLevel(benchmark::State &state) {
    Fixture &f = Shared();
    if (!f.ok) {
        state.SkipWithError("cannot open the catalogue");
        return;
    }
    qint64 rows = 0, read = 0;
    for (auto _ : state) {
        PartPropTable t;
        t.cumulative = state.range(0) == 1;
        t.ExplodeAssembly(f.factNo + QLatin1Char('\t') + f.number + QLatin1Char('\t'), f.factNo, f.number, {},
                          {}, 1, 1);
        rows = t.RowCount();
        read = t.LinesRead();
    }
    state.counters["lines"] = double(f.lines);
    state.counters["linesRead"] = double(read);
    state.counters["rows"] = double(rows);
    // Shown as a time: per thousand lines of the structure.
    state.counters["perThousandLines"] =
        benchmark::Counter(double(state.iterations()) * double(f.lines) / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExplodeLargestTopLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace explosion_bench
