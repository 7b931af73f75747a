// The where-used relation list and the top-level walk of the most used part of the generated
// million-part catalogue, on SQLite and PostgreSQL (aim: under 200 ms each); beside them, for scale,
// the part's where-used lines read straight on SQLite's own API. The "heavy" cases take the key used
// most of all, the empty part number (23,350 lines on the million-part catalogue).
//
// Linked after bench_search.cpp, so these run after the search benchmarks; each opens the catalogue of
// its back end when another one is open. Same environment as bench_search.cpp.
#include "bench/common/bench_data.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "dialogs/relation_list_rows.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "tests/dialogs/catalogue_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

// A changed catalogue file is checked on a worker thread once it opens; the timings wait for it.
void WaitForFileCheck(const QString &path) {
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16));
    QElapsedTimer t;
    t.start();
    while (ProfileGetString(QStringLiteral("CatalogueChecks"), key).isEmpty() && t.elapsed() < 300000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

struct RelationBackend {
    QTemporaryDir cnk;
    std::unique_ptr<test_catalogue::Tables> tables;
    int open = -1;
    QString commonPart[2];
    const QString heavyPart = QStringLiteral("\t"); // no manufacturer, no number

    bool Ensure(bool pg) {
        if (open == int(pg))
            return true;
        tables.reset();
        CloseCatalogue();
        open = -1;
        QString folder = bench::SqliteCatalogueFolder();
        if (pg) {
            folder = cnk.path();
            if (bench::PgConnInfo().isEmpty() || !bench::WriteConnectionFile(folder, bench::PgSchema()))
                return false;
        } else if (!QFileInfo::exists(folder + QStringLiteral("/PELMORA.MDB"))) {
            return false;
        }
        int mode = 0;
        if (OpenCatalogue(folder, mode) != 1)
            return false;
        if (!pg)
            WaitForFileCheck(folder + QStringLiteral("/PELMORA.MDB"));
        tables = std::make_unique<test_catalogue::Tables>();
        if (!tables->Open())
            return false;
        open = int(pg);
        // PELMORA_BENCH_RELATION_PART ("manufacturer|number") names another part to list.
        const QString chosen = bench::Env("PELMORA_BENCH_RELATION_PART");
        if (!chosen.isEmpty())
            commonPart[int(pg)] = chosen.section(QLatin1Char('|'), 0, 0) + QLatin1Char('\t') +
                                  chosen.section(QLatin1Char('|'), 1, 1);
        if (commonPart[int(pg)].isEmpty()) {
            const CatalogueRows r =
                QueryCatalogue(QStringLiteral("SELECT FACTNOCHIL, PCS_NO FROM %1PCSSSE WHERE PCS_NO <> '' "
                                              "GROUP BY FACTNOCHIL, PCS_NO ORDER BY "
                                              "COUNT(*) DESC, FACTNOCHIL, PCS_NO LIMIT 1")
                                   .arg(CatalogueSession.SchemaPrefix),
                               {});
            if (!r.rows.empty())
                commonPart[int(pg)] =
                    r.rows[0].value(0).toString() + QLatin1Char('\t') + r.rows[0].value(1).toString();
        }
        return !commonPart[int(pg)].isEmpty() || !chosen.isEmpty();
    }
};

RelationBackend &Relations() {
    static RelationBackend b;
    // Closed while the application still stands, not among the statics after it.
    static const bool closing = (qAddPostRoutine([] {
                                     Relations().tables.reset();
                                     CloseCatalogue();
                                 }),
                                 true);
    (void)closing;
    return b;
}

// Whether the back end's catalogue is open; the benchmark skipped when not.
bool Available(benchmark::State &state, bool pg) {
    if (Relations().Ensure(pg))
        return true;
    state.SkipWithError("catalogue not available");
    return false;
}

void WhereUsedList(benchmark::State &state, bool pg, bool heavy) {
    MessageBoxRecorder boxes;
    if (!Available(state, pg))
        return;
    const QString part = heavy ? Relations().heavyPart : Relations().commonPart[int(pg)];
    size_t rows = 0;
    for (auto _ : state) {
        const RelationFill f = FillRelationList(0, part);
        rows = f.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.SetLabel(part.toStdString());
}

void TopLevelList(benchmark::State &state, bool pg, bool heavy) {
    MessageBoxRecorder boxes;
    if (!Available(state, pg))
        return;
    const QString part = heavy ? Relations().heavyPart : Relations().commonPart[int(pg)];
    size_t rows = 0;
    qint64 lines = 0;
    for (auto _ : state) {
        const RelationFill f = FillRelationList(1, part);
        rows = f.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    lines = WalkTopLevelsOf(part).linesRead;
    state.counters["rows"] = double(rows);
    state.counters["lines"] = double(lines);
}

// The part's where-used lines and their assemblies in one statement on SQLite's own API.
void RawWhereUsedLines(benchmark::State &state, bool heavy) {
    if (!Available(state, false))
        return;
    const QString part = heavy ? Relations().heavyPart : Relations().commonPart[0];
    const bench::RawSqlite raw(bench::SqliteCatalogueFolder());
    if (!raw.Ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(
        raw.Db(),
        "SELECT l.FACTNO, l.ASSY_NO, l.ITEM_NO, l.QTY, s.DESCR, p.INTERNO FROM PCSSSE l LEFT JOIN SSE s "
        "ON s.FACTNO = l.FACTNO AND s.ASSY_NO = l.ASSY_NO LEFT JOIN PCS p ON p.FACTNO = l.FACTNO AND "
        "p.PCS_NO = l.ASSY_NO WHERE l.FACTNOCHIL = ? AND l.PCS_NO = ?",
        -1, &s, nullptr);
    const QByteArray fact = part.section(QLatin1Char('\t'), 0, 0).toUtf8(),
                     number = part.section(QLatin1Char('\t'), 1, 1).toUtf8();
    int rows = 0;
    for (auto _ : state) {
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, fact.constData(), int(fact.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, number.constData(), int(number.size()), SQLITE_STATIC);
        rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(s, 4));
            ++rows;
        }
    }
    sqlite3_finalize(s);
    state.counters["rows"] = rows;
}

// Writes the where-used and top-level rows of a few hundred parts of the SQLite catalogue to the file
// PELMORA_BENCH_RELATION_DUMP names, to compare the lists of two builds.
void RelationDump(benchmark::State &state) {
    MessageBoxRecorder boxes;
    const QString path = bench::Env("PELMORA_BENCH_RELATION_DUMP");
    if (path.isEmpty() || !Relations().Ensure(false)) {
        state.SkipWithError("no dump asked");
        return;
    }
    QStringList keys{Relations().heavyPart, Relations().commonPart[0]};
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT FACTNOCHIL, PCS_NO FROM PCSSSE WHERE rowid % 4801 = 0 UNION SELECT FACTNO, "
                       "PCS_NO FROM SETS WHERE rowid % 97 = 0"),
        {});
    for (const QVariantList &row : r.rows)
        keys << row.value(0).toString() + QLatin1Char('\t') + row.value(1).toString();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the dump");
        return;
    }
    for (auto _ : state)
        for (const QString &k : keys)
            for (int mode : {0, 1}) {
                const RelationFill fill = FillRelationList(mode, k);
                f.write(QStringLiteral("== %1 %2 %3 %4\n")
                            .arg(QString::number(mode), k, QString::number(int(fill.cycle)),
                                 QString::number(fill.activeRow))
                            .toUtf8());
                for (const RelationRow &row : fill.rows)
                    f.write((row.key + QStringLiteral(" | ") + row.cells.join(QLatin1Char('|')) +
                             QLatin1Char('\n'))
                                .toUtf8());
            }
    state.counters["keys"] = double(keys.size());
}
BENCHMARK(RelationDump)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(WhereUsedList, sqlite, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TopLevelList, sqlite, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RawWhereUsedLines, sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WhereUsedList, sqlite_heavy, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TopLevelList, sqlite_heavy, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RawWhereUsedLines, sqlite_heavy, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WhereUsedList, postgresql, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TopLevelList, postgresql, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WhereUsedList, postgresql_heavy, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TopLevelList, postgresql_heavy, true, true)->Unit(benchmark::kMillisecond);

} // namespace
