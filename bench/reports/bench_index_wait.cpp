// The index of parts as the user waits for it, on each back end: the real dialog on the generated
// catalogue, one top level chosen, from OK to the result screen painted, beside one query that gives the
// same lines with their descriptions (the structure below the top by one recursive query). Also when the
// status window was first painted and the longest time no event was handled while the report ran.
//
// Both are timed as a user has them: the bench works on a fresh copy of the catalogue file, which the
// program checks in the background on its first open (a catalogue opened before unchanged has no such
// check). That check takes a core and the file's pages while it runs, so it is let finish before either is
// timed.
//
// PELMORA_BENCH_INDEX_TOP: the top level, "FACTNO NUMBER" (default the busiest of the generated
// million-part catalogue, "BRVK 9000001").
#include "bench/common/application_main.h"
#include "bench/common/bench_data.h"
#include "bench/common/dialog_catalogue.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/assy_assy_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/product_table.h"
#include "dialogs/index_of_parts_dlg.h"
#include "platform/message_box.h"
#include "tests/support/dialog_doubles.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/status_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QStringList TopLevel() {
    const QString wanted = bench::Env("PELMORA_BENCH_INDEX_TOP", QStringLiteral("BRVK 9000001"));
    const QStringList key{wanted.section(QLatin1Char(' '), 0, 0), wanted.section(QLatin1Char(' '), 1)};
    const CatalogueRows found = QueryCatalogue(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1PRODUCT WHERE FACTNO = ? AND ASSY_NO = ?")
            .arg(CatalogueSession.SchemaPrefix),
        key);
    if (found.ok && !found.rows.empty())
        return key;
    const CatalogueRows first = QueryCatalogue(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1PRODUCT ORDER BY FACTNO, ASSY_NO LIMIT 1")
            .arg(CatalogueSession.SchemaPrefix),
        {});
    if (!first.ok || first.rows.empty())
        return {};
    return {first.rows[0].value(0).toString(), first.rows[0].value(1).toString()};
}

// The anchor: every line below the top with its part's and its parent's descriptions, made into the
// texts shown.
qint64 OneQuery(const QStringList &top) {
    const QString p = CatalogueSession.SchemaPrefix;
    const QString sql =
        QStringLiteral(
            "WITH RECURSIVE sub(f, a) AS (SELECT FACTNOCHIL, PCS_NO FROM %1SSESSE WHERE FACTNO = ? AND "
            "ASSY_NO = ? UNION SELECT s.FACTNOCHIL, s.PCS_NO FROM %1SSESSE s JOIN sub b ON s.FACTNO = b.f "
            "AND "
            "s.ASSY_NO = b.a), below(f, a) AS (SELECT f, a FROM sub UNION SELECT ?, ?) SELECT l.FACTNOCHIL, "
            "l.PCS_NO, p.DESCR, p.SPEC, l.QTY, l.FACTNO, l.ASSY_NO, q.DESCR, q.SPEC FROM below b JOIN "
            "%1PCSSSE l ON l.FACTNO = b.f AND l.ASSY_NO = b.a LEFT JOIN %1PCS p ON p.FACTNO = l.FACTNOCHIL "
            "AND p.PCS_NO = l.PCS_NO LEFT JOIN %1PCS q ON q.FACTNO = l.FACTNO AND q.PCS_NO = l.ASSY_NO "
            "ORDER BY l.FACTNOCHIL, l.PCS_NO, l.FACTNO, l.ASSY_NO")
            .arg(p);
    qint64 rows = 0;
    const bool ok = ForEachCatalogueRow(sql, top + top, [&](const CatalogueCells &row) {
        const QString part = row.Text(0) + QLatin1Char('\t') + row.Text(1);
        const QString parent = row.Text(5) + QLatin1Char('\t') + row.Text(6);
        benchmark::DoNotOptimize(part);
        benchmark::DoNotOptimize(parent);
        benchmark::DoNotOptimize(DescriptionAndSpec(row.Text(2), row.Text(3)));
        benchmark::DoNotOptimize(DescriptionAndSpec(row.Text(7), row.Text(8)));
        ++rows;
    });
    return ok ? rows : -1;
}

// The catalogue open with its background check done.
test_catalogue::Tables *SteadyCatalogue(bool pg) {
    test_catalogue::Tables *tables = bench::DialogCatalogue(pg, {0, 1, 2});
    if (tables)
        FinishCatalogueCheck();
    return tables;
}

void Anchor(benchmark::State &state, bool pg) {
    if (!SteadyCatalogue(pg)) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const QStringList top = TopLevel();
    qint64 rows = top.isEmpty() ? -1 : OneQuery(top); // warms the caches
    if (rows < 0) {
        state.SkipWithError("no top level");
        return;
    }
    for (auto _ : state)
        rows = OneQuery(top);
    state.counters["lines"] = double(rows);
}

// The result screen painted with rows, the status window's first paint, and the longest time between
// two events handled anywhere from OK on.
class Watch : public QObject {
public:
    QElapsedTimer clock;
    qint64 resultAt = -1, statusAt = -1, last = 0, longestGap = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const qint64 now = clock.elapsed();
        longestGap = qMax(longestGap, now - last);
        last = now;
        if (event->type() != QEvent::Paint)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        if (statusAt < 0 && qobject_cast<StatusWindow *>(w->window()))
            statusAt = now;
        auto *grid = qobject_cast<TSpread *>(w->parentWidget());
        auto *dlg = qobject_cast<TPartsIndexDlg *>(w->window());
        if (resultAt < 0 && grid && grid->viewport() == w && dlg && dlg->ResultsShown() &&
            grid->GetMaxRows() > 0)
            resultAt = now;
        return false;
    }
};

void IndexWait(benchmark::State &state, bool pg) {
    MessageBoxRecorder boxes;
    if (!SteadyCatalogue(pg)) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const QStringList top = TopLevel();
    if (top.isEmpty()) {
        state.SkipWithError("no top level");
        return;
    }
    // The walk's shared tables the program publishes beside the dialogs' own.
    test_catalogue::Tables *tables = SteadyCatalogue(pg);
    TAssyAssyTable sseSse;
    TPartSetTable sets;
    if (sseSse.Open(0, 1, 0) != 1 || sets.Open(0, 1, 0) != 1) {
        state.SkipWithError("structure tables not available");
        return;
    }
    TabSseSse1 = &sseSse;
    TabSets3 = &sets;
    TabPcsSse1 = tables->Get<TAssyPartTable>("TabPcsSse1");
    TabProduct1 = tables->Get<TProductTable>("TabProduct1");
    const auto unpublish = qScopeGuard([] {
        TabSseSse1 = nullptr;
        TabSets3 = nullptr;
        TabPcsSse1 = nullptr;
        TabProduct1 = nullptr;
    });
    QTemporaryDir profile;
    qputenv("PELMORA_PROFILE", profile.filePath(QStringLiteral("profile.ini")).toLocal8Bit());
    QWidget owner;
    owner.resize(900, 600);
    owner.show();
    int rows = 0;
    double statusAt = 0, longestGap = 0;
    for (auto _ : state) {
        TPartsIndexDlg d(&owner);
        d.show();
        d.AddRow(top.join(QLatin1Char('\t')));
        FindControl<QCheckBox>(&d, TPartsIndexDlg::kDisplayId)->setChecked(true);
        QApplication::processEvents();
        Watch watch;
        qApp->installEventFilter(&watch);
        watch.clock.start();
        d.accept(); // OK: the report runs
        while (watch.resultAt < 0 && watch.clock.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        qApp->removeEventFilter(&watch);
        rows = d.RowCount();
        if (watch.resultAt < 0) {
            static std::string why;
            why = ("no result: " + boxes.texts().join(QLatin1String(" | "))).toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        statusAt = double(watch.statusAt);
        longestGap = double(watch.longestGap);
        state.SetIterationTime(double(watch.resultAt) / 1000.0);
        d.done(IDCANCEL);
    }
    qunsetenv("PELMORA_PROFILE");
    state.counters["rows"] = rows;
    state.counters["statusPaintedMs"] = statusAt;
    state.counters["longestStallMs"] = longestGap;
}

void BM_IndexOneQuerySqlite(benchmark::State &state) {
    Anchor(state, false);
}
void BM_IndexWaitSqlite(benchmark::State &state) {
    IndexWait(state, false);
}
void BM_IndexOneQueryPg(benchmark::State &state) {
    Anchor(state, true);
}
void BM_IndexWaitPg(benchmark::State &state) {
    IndexWait(state, true);
}
BENCHMARK(BM_IndexOneQuerySqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexWaitSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexOneQueryPg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexWaitPg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    return bench::RunInApplication<support::DialogDoubles>(argc, argv);
}
