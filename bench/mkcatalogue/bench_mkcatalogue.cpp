// Time to write a generated catalogue of N parts into the SQLite file catalogue, with its drawing files
// (every page's file of its own in the large sizes) in the same folder.
#include "tools/mkcatalogue/catalogue_writer.h"
#include "tools/mkcatalogue/demo_drawings.h"
#include "tools/mkcatalogue/generator.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_GenerateSqliteCatalogue(benchmark::State &state) {
    const qint64 parts = state.range(0);
    qint64 rows = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        QString error;
        auto target =
            MakeNativeSqliteTarget(QDir(dir.path()).filePath(QStringLiteral("PELMORA.MDB")), &error);
        if (!target) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        SetDemoDrawingFolder(dir.path());
        CatalogueGenerator generator(parts, SqlDialect::Sqlite);
        CatalogueWriter writer(std::move(target), SqlDialect::Sqlite, QString());
        if (!writer.Begin(generator.Tables()) || !generator.Generate(writer) || !writer.Finish()) {
            state.SkipWithError(qPrintable(writer.Error()));
            return;
        }
        rows = 0;
        for (int t = 0; t < writer.Tables().size(); ++t)
            rows += writer.RowCount(t);
    }
    state.counters["rows"] = double(rows);
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateSqliteCatalogue)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
