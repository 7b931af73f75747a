// The Parts Selection report as the user waits for it, on each back end: from the command (the report
// asked for, as OK on the criteria dialog asks for it) to its first rows painted on the screen and to the
// end of its run, beside the raw query that makes the same shown texts (warm, run before it is timed);
// and the program's resident memory before the report, while it is open, and after it has closed.
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue size
// (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the PostgreSQL runs.
#include "bench/common/application_main.h"
#include "bench/common/bench_data.h"
#include "bench/common/dialog_catalogue.h"
#include "bench/reports/report_criteria.h"
#include "data/catalogue.h"
#include "dialogs/part_selection_dlg.h"
#include "platform/message_box.h"
#include "tests/dialogs/catalogue_fixture.h"
#include "tests/support/dialog_doubles.h"
#include "util/widgets/grid.h"
#include "util/widgets/progress_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#if PELMORA_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

#include <functional>
#include <memory>

namespace {

double RssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The raw query, its rows made into the texts shown; the rows counted.
qint64 RawSqlite() {
    const bench::RawSqlite raw(bench::SqliteCatalogue(), bench::kLayerPragmas);
    if (!raw.Ok())
        return -1;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql =
        QString::fromLatin1(bench::kReportRowsInWords).arg(QString(), QStringLiteral("instr")).toUtf8();
    if (sqlite3_prepare_v2(raw.Db(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    qint64 rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int i) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
        };
        const QString key = text(0) + QLatin1Char('\t') + text(1);
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(text(2));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// The same on the server, the rows handed on one by one.
qint64 RawPg() {
#if !PELMORA_HAVE_LIBPQ
    return -1;
#else
    PGconn *conn = PQconnectdb(bench::PgConnInfo().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        return -1;
    }
    const QByteArray sql = QString::fromLatin1(bench::kReportRowsInWords)
                               .arg(bench::PgSchema() + QLatin1Char('.'), QStringLiteral("strpos"))
                               .toUtf8();
    qint64 rows = 0;
    if (PQsendQuery(conn, sql.constData()) && PQsetSingleRowMode(conn)) {
        while (PGresult *r = PQgetResult(conn)) {
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                auto text = [&](int i) {
                    return QString::fromUtf8(PQgetvalue(r, 0, i), PQgetlength(r, 0, i));
                };
                const QString key = text(0) + QLatin1Char('\t') + text(1);
                benchmark::DoNotOptimize(key);
                benchmark::DoNotOptimize(text(2));
                ++rows;
            }
            PQclear(r);
        }
    } else {
        rows = -1;
    }
    PQfinish(conn);
    return rows;
#endif
}

void RawQuery(benchmark::State &state, bool pg) {
    if (!bench::DialogCatalogue(pg, {0, 1, 2})) {
        state.SkipWithError("catalogue not available");
        return;
    }
    qint64 rows = pg ? RawPg() : RawSqlite(); // warms the caches
    if (rows < 0) {
        state.SkipWithError("catalogue not available");
        return;
    }
    for (auto _ : state)
        rows = pg ? RawPg() : RawSqlite();
    state.counters["rows"] = double(rows);
}

// Notes the first paint of the report's grid with rows, and whether the run still went on then.
class FirstRows : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    qint64 at = -1;
    bool whileRunning = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (at >= 0 || event->type() != QEvent::Paint)
            return false;
        auto *viewport = qobject_cast<QWidget *>(watched);
        auto *grid = viewport ? qobject_cast<TSpread *>(viewport->parentWidget()) : nullptr;
        if (!grid || grid->viewport() != viewport || grid->GetMaxRows() == 0 ||
            !qobject_cast<TPartSelectionDlg *>(grid->window()))
            return false;
        at = clock->elapsed();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TProgressDlg *>(w) && w->isVisible())
                whileRunning = true;
        return false;
    }
};

// The real report on the screen: asked for, painted, its run ended (the report waits for the user with
// no progress window left), closed.
void ReportWait(benchmark::State &state, bool pg) {
    MessageBoxRecorder boxes;
    if (!bench::DialogCatalogue(pg, {0, 1, 2})) {
        state.SkipWithError("catalogue not available");
        return;
    }
    QWidget owner; // the criteria dialog's place
    owner.resize(800, 600);
    owner.show();
    // Memory: before the first report (the catalogue just opened), and around the last one: before it
    // (the program's own, its catalogue read once), while it is open, after it has closed.
    double first = 0, whole = 0, cold = RssMb(), before = 0, during = 0, after = 0;
    int rows = 0;
    bool whileRunning = true;
    for (auto _ : state) {
        before = RssMb();
        during = 0;
        QElapsedTimer clock;
        FirstRows watch;
        watch.clock = &clock;
        qApp->installEventFilter(&watch);
        qint64 ended = -1;
        // The run has ended when the report waits for the user; it is closed once its rows were painted.
        std::function<void()> poll = [&] {
            auto *report = qobject_cast<TPartSelectionDlg *>(QApplication::activeModalWidget());
            if (report && report->isVisible()) {
                if (ended < 0) {
                    ended = clock.elapsed();
                    during = RssMb();
                    rows = report->RowCount();
                }
                if (watch.at >= 0 || clock.elapsed() > ended + 5000) {
                    report->done(IDOK);
                    return;
                }
            }
            QTimer::singleShot(1, poll);
        };
        QTimer::singleShot(0, poll);
        clock.start();
        {
            PartCriteria c = bench::ReportCriteria();
            TPartSelectionDlg report(&owner, c);
            report.DoModal();
        }
        after = RssMb();
        qApp->removeEventFilter(&watch);
        first = double(watch.at);
        whole = double(ended);
        whileRunning = whileRunning && watch.whileRunning;
        state.SetIterationTime(whole / 1000.0);
    }
    state.counters["firstRowsMs"] = first;
    state.counters["firstRowsWhileRunning"] = whileRunning ? 1 : 0;
    state.counters["rows"] = rows;
    state.counters["rssColdMB"] = cold;
    state.counters["rssBeforeMB"] = before;
    state.counters["rssDuringMB"] = during;
    state.counters["rssAfterMB"] = after;
}

void BM_ReportRawQuerySqlite(benchmark::State &state) {
    RawQuery(state, false);
}
void BM_ReportWaitSqlite(benchmark::State &state) {
    ReportWait(state, false);
}
void BM_ReportRawQueryPg(benchmark::State &state) {
    RawQuery(state, true);
}
void BM_ReportWaitPg(benchmark::State &state) {
    ReportWait(state, true);
}
BENCHMARK(BM_ReportRawQuerySqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportWaitSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportRawQueryPg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportWaitPg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The dialogs' program as in the tests.
int main(int argc, char **argv) {
    return bench::RunInApplication<support::DialogDoubles>(argc, argv);
}
