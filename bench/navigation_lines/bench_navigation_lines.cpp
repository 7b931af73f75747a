// The parts list of an assembly of about 200 lines (its display rows filled), and the where-used
// answer for the part used in most assemblies, on the generated million-part catalogue.
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue size
// (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the PostgreSQL runs
// (skipped without one). The catalogues are those of bench_navigation (same folders and schema).
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/part_list.h"
#include "data/tables/assy_part_table.h"
#include "data/where_used.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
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

QString Mkcatalogue() {
    return QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue");
}

QString DataRoot() {
    return Env("PELMORA_BENCH_DATA", QStringLiteral(PELMORA_BINARY_DIR "/bench-data"));
}

QString PgConnInfo() {
    return Env("PELMORA_BENCH_PG", Env("PELMORA_TEST_PG"));
}

QString PgSchema() {
    return QStringLiteral("bench_parts_") + Parts();
}

bool PreparePg() {
    static int state = -1;
    if (state >= 0)
        return state == 1;
    state = 0;
    if (PgConnInfo().isEmpty())
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench.setup"));
        db.setConnectOptions(PgConnInfo());
        if (!db.open())
            return false;
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT 1 FROM information_schema.tables WHERE table_schema = ? AND table_name = 'pcssse'"));
        q.addBindValue(PgSchema());
        const bool present = q.exec() && q.next();
        db.close();
        if (!present) {
            const QString folder = DataRoot() + QStringLiteral("/pg-") + Parts();
            QDir().mkpath(folder);
            QProcess::execute(Mkcatalogue(),
                              {QStringLiteral("--out"), folder, QStringLiteral("--size"), Parts(),
                               QStringLiteral("--pg"), PgConnInfo(), QStringLiteral("--schema"), PgSchema()});
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench.setup"));
    state = 1;
    return true;
}

bool OpenBackend(bool pg) {
    delete TabPcsSse1;
    TabPcsSse1 = nullptr;
    CloseCatalogue();
    CatalogueSession = {};
    QString folder;
    if (pg) {
        if (!PreparePg())
            return false;
        static QTemporaryDir cnkDir;
        folder = cnkDir.path();
        QFile f(folder + QStringLiteral("/PELMORA.CNK"));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write((PgConnInfo() + QStringLiteral(" schema=") + PgSchema() + QLatin1Char('\n')).toUtf8());
    } else {
        folder = DataRoot() + QStringLiteral("/catalogue-") + Parts();
        if (!QFileInfo::exists(folder + QStringLiteral("/PELMORA.MDB"))) {
            QDir().mkpath(folder);
            QProcess::execute(Mkcatalogue(),
                              {QStringLiteral("--out"), folder, QStringLiteral("--size"), Parts()});
        }
    }
    int mode = 0;
    if (OpenCatalogue(folder, mode) != 1)
        return false;
    TabPcsSse1 = new TAssyPartTable;
    return TabPcsSse1->Open(0, 0, 0) == 1;
}

// The assembly whose line count is nearest to 200, and the part used in most assemblies.
struct Subjects {
    QString factno, assy;
    int lines = 0;
    QString partMaker, part;
    int uses = 0;
    QString top; // a top level that does not hold the part: the walk must look everywhere
};

Subjects FindSubjects() {
    Subjects s;
    const QString p = CatalogueSession.SchemaPrefix;
    CatalogueRows r =
        QueryCatalogue(QStringLiteral("SELECT FACTNO, ASSY_NO, COUNT(*) FROM %1PCSSSE GROUP BY FACTNO, "
                                      "ASSY_NO ORDER BY ABS(COUNT(*) - 200), FACTNO, ASSY_NO LIMIT 1")
                           .arg(p),
                       {});
    if (r.ok && !r.rows.empty()) {
        s.factno = r.rows[0][0].toString();
        s.assy = r.rows[0][1].toString();
        s.lines = r.rows[0][2].toInt();
    }
    r = QueryCatalogue(
        QStringLiteral("SELECT FACTNOCHIL, PCS_NO, COUNT(*) FROM %1PCSSSE WHERE PCS_NO <> '' GROUP BY "
                       "FACTNOCHIL, PCS_NO ORDER BY COUNT(*) DESC, FACTNOCHIL, PCS_NO LIMIT 1")
            .arg(p),
        {});
    if (r.ok && !r.rows.empty()) {
        s.partMaker = r.rows[0][0].toString();
        s.part = r.rows[0][1].toString();
        s.uses = r.rows[0][2].toInt();
    }
    r = QueryCatalogue(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1PRODUCT ORDER BY FACTNO, ASSY_NO").arg(p), {});
    if (r.ok && !r.rows.empty())
        s.top =
            r.rows.back()[0].toString() + QLatin1Char('\t') + r.rows.back()[1].toString() + QLatin1Char('\t');
    return s;
}

const Subjects &SubjectsFor(bool pg) {
    static Subjects s[2];
    static bool found[2] = {false, false};
    if (!found[pg]) {
        s[pg] = FindSubjects();
        found[pg] = true;
    }
    return s[pg];
}

// The SQL catalogue's road: the query of the assembly's lines, a display row for each.
void PartListRows(benchmark::State &state, bool pg) {
    if (!OpenBackend(pg)) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const Subjects &s = SubjectsFor(pg);
    int rows = 0;
    for (auto _ : state) {
        TPartList list;
        rows = 0;
        if (list.Open(s.factno + QLatin1Char('\t') + s.assy)) {
            do {
                PartListRow.FillFromLink(list);
                ++rows;
            } while (list.recnext());
        }
        benchmark::DoNotOptimize(PartListRow.Text);
    }
    state.counters["rows"] = rows;
}

// The Access catalogue's road: the lines table walked, a display row for each.
void LinesTableRows(benchmark::State &state, bool pg) {
    if (!OpenBackend(pg)) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const Subjects &s = SubjectsFor(pg);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        TabPcsSse1->SetSearchKey2(s.factno, s.assy);
        for (int ok = TabPcsSse1->recfirst(); ok; ok = TabPcsSse1->recnext()) {
            PartListRow.FillFromLink(*TabPcsSse1);
            ++rows;
        }
        benchmark::DoNotOptimize(PartListRow.Text);
    }
    state.counters["rows"] = rows;
}

// A fresh where-used test each time: nothing answered from an earlier one.
void WhereUsedAnswer(benchmark::State &state, bool pg) {
    if (!OpenBackend(pg)) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const Subjects &s = SubjectsFor(pg);
    qint64 walked = 0;
    int found = 0;
    for (auto _ : state) {
        TWhereUsed w;
        w.SetTarget(s.top);
        found = w.MatchesTarget(s.partMaker, s.part);
        walked = w.walkedItems;
    }
    state.counters["uses"] = s.uses;
    state.counters["walked"] = double(walked);
    state.counters["found"] = found;
}

void BM_PartListRows_Sqlite(benchmark::State &s) {
    PartListRows(s, false);
}
void BM_LinesTableRows_Sqlite(benchmark::State &s) {
    LinesTableRows(s, false);
}
void BM_WhereUsed_Sqlite(benchmark::State &s) {
    WhereUsedAnswer(s, false);
}
void BM_PartListRows_Postgres(benchmark::State &s) {
    PartListRows(s, true);
}
void BM_WhereUsed_Postgres(benchmark::State &s) {
    WhereUsedAnswer(s, true);
}

BENCHMARK(BM_PartListRows_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesTableRows_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhereUsed_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartListRows_Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhereUsed_Postgres)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete TabPcsSse1;
    TabPcsSse1 = nullptr;
    CloseCatalogue();
    return 0;
}
