// Navigation on the generated demo catalogue and on the million-part catalogue, SQLite and PostgreSQL:
// the tree fill of the largest top level (eager on SQLite, the first level on PostgreSQL, and the whole
// tree expanded), one Next Assembly step, where-used through sets of the part that most lines and sets
// use, beside the one
// structure query that the tree starts with as the reference. Aims (aim_ms): tree fill and where-used
// under 200 ms, a Next Assembly step under 5 ms.
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data), holding navigation-demo,
// catalogue-<parts>, and the PostgreSQL folders pg-nav-demo and pg-nav-<parts>; PELMORA_BENCH_PARTS:
// size of the large catalogue (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo.
// PELMORA_BENCH_WHERE_PART: the part for where-used instead ("F<tab>N"; a tab alone: the lines
// without a child number, which the generator makes by the ten thousand).
// PELMORA_BENCH_TREE_SHOT: a PNG file to write the filled, expanded demo tree pane to.
#include "bench/common/bench_data.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "platform/message_box.h"
#include "shell/draw_view_template.h"
#include "viewer/assembly_tree.h"
#include "viewer/navigation.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

enum Config { DemoSqlite, DemoPg, LargeSqlite, LargePg };

bool IsPg(Config c) {
    return c == DemoPg || c == LargePg;
}

QString Size(Config c) {
    return c == DemoSqlite || c == DemoPg ? QStringLiteral("demo") : bench::Parts();
}

// The catalogue folder of a configuration, generated once; empty when it cannot be had.
QString Folder(Config c) {
    const QString size = Size(c);
    QStringList args{QStringLiteral("--size"), size};
    if (!IsPg(c)) {
        const QString folder = c == DemoSqlite ? bench::DataRoot() + QStringLiteral("/navigation-demo")
                                               : bench::SqliteCatalogueFolder();
        bench::Generate(folder, args);
        return folder;
    }
    if (bench::PgConnInfo().isEmpty())
        return {};
    const QString folder = bench::DataRoot() + QStringLiteral("/pg-nav-") + size;
    args << QStringLiteral("--pg") << bench::PgConnInfo() << QStringLiteral("--schema")
         << QStringLiteral("bench_viewer_nav_") + size;
    bench::Generate(folder, args, QStringLiteral("PELMORA.CNK"));
    return folder;
}

struct View : NavigationViewLink {
    QString current, top;
    ItemHistoryList history;
    QString CurrentItemKey() const override { return current; }
    void SetCurrentItemKey(const QString &key) override { current = key; }
    QString TopLevelKey() const override { return top; }
    void SetTopLevelKey(const QString &key) override { top = key; }
    ItemHistoryList &ItemHistory() override { return history; }
    void ShowCurrentItem(int, int) override {}
    void PostViewCommand(int) override {}
    QString ChooseRelation(int, const QString &) override { return {}; }
    QString ChooseParent(const QString &, const ParentLines &) override { return {}; }
    void SyncPartList(const QString &) override {}
    bool WhereUsedMode() const override { return false; }
    void BeginWhereUsedMode() override {}
    void Navigate(int, const QString &key) override { current = key; }
    void RebuildAssemblyTree() override {}
};

// The open catalogue of a configuration with its largest top level and most used part.
struct Setup {
    View view;
    QString commonPart;
    bool ok = false;
};

Setup *Open(Config c) {
    static std::map<Config, Setup> setups;
    Setup &s = setups[c];
    // Opened afresh: the other benchmarks of the binary open their own catalogues.
    CloseCatalogue();
    const QString folder = Folder(c);
    int mode = 0;
    if (folder.isEmpty() || OpenCatalogue(folder, mode) != 1)
        return nullptr;
    if (s.ok)
        return &s;
    const QString p = CatalogueSession.SchemaPrefix;
    // The top level with the most structure lines below it, directly.
    const CatalogueRows top = QueryCatalogue(
        QStringLiteral("SELECT s.FACTNO, s.ASSY_NO, COUNT(*) FROM %1SSE s JOIN %1SSESSE l ON l.FACTNO = "
                       "s.FACTNO AND l.ASSY_NO = s.ASSY_NO WHERE s.ISPROD IN ('T', 'B') GROUP BY s.FACTNO, "
                       "s.ASSY_NO ORDER BY 3 DESC, 1, 2 LIMIT 1")
            .arg(p),
        {});
    // The part with the most structure lines and sets using it.
    const CatalogueRows part = QueryCatalogue(
        QStringLiteral(
            "SELECT f, n, COUNT(*) FROM (SELECT FACTNOCHIL AS f, PCS_NO AS n FROM %1PCSSSE UNION "
            "ALL SELECT FCHIL, PCS_LINK FROM %1SETS) u WHERE n <> '' GROUP BY f, n ORDER BY 3 DESC, "
            "1, 2 LIMIT 1")
            .arg(p),
        {});
    if (top.rows.empty() || part.rows.empty())
        return nullptr;
    const auto key = [](const QVariantList &row) {
        return row.value(0).toString().trimmed() + QLatin1Char('\t') + row.value(1).toString().trimmed() +
               QLatin1Char('\t');
    };
    s.view.top = key(top.rows[0]);
    s.commonPart = key(part.rows[0]);
    if (qEnvironmentVariableIsSet("PELMORA_BENCH_WHERE_PART")) // "F\tN", may be empty
        s.commonPart = qEnvironmentVariable("PELMORA_BENCH_WHERE_PART") + QLatin1Char('\t');
    s.ok = true;
    return &s;
}

void BM_StructureQueryReference(benchmark::State &state, Config c) {
    Setup *s = Open(c);
    if (!s) {
        state.SkipWithError("no catalogue");
        return;
    }
    for (auto _ : state) {
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral("SELECT * FROM %1SSESSE WHERE FACTNO = ? AND ASSY_NO = ? ORDER BY DPAGE, ITEM_NO")
                .arg(CatalogueSession.SchemaPrefix),
            {s->view.top.section('\t', 0, 0), s->view.top.section('\t', 1, 1)});
        benchmark::DoNotOptimize(r.rows.size());
    }
}

// FillTree as the program does it (eager on SQLite, the first level on PostgreSQL); with `expandAll`
// followed by the expansion of every level, which reads the rest of the tree on PostgreSQL.
void TreeFill(benchmark::State &state, Config c, bool expandAll) {
    Setup *s = Open(c);
    if (!s) {
        state.SkipWithError("no catalogue");
        return;
    }
    MessageBoxRecorder boxes; // the long-expansion question: answered yes
    boxes.setAnswers(QList<int>(1000000, IDYES));
    ShellViewerHost host; // the tree reads the viewer's options
    ScopedService<ViewerHost> hosted(&host);
    TTreeView tree(&s->view);
    for (auto _ : state) {
        tree.FillTree();
        if (expandAll)
            tree.OnExpandLevel(100);
    }
    state.counters["nodes"] = tree.NodeCount;
    state.counters["lazy"] = tree.IsLazy() ? 1 : 0;
    state.counters["aim_ms"] = 200;
    const QString file = qEnvironmentVariable("PELMORA_BENCH_TREE_SHOT");
    if (!file.isEmpty() && c == DemoSqlite) {
        tree.resize(520, 420);
        tree.show();
        tree.OnExpandLevel(100);
        tree.grab().save(file);
    }
}

void BM_TreeFill(benchmark::State &state, Config c) {
    TreeFill(state, c, false);
}

void BM_TreeFillExpandAll(benchmark::State &state, Config c) {
    TreeFill(state, c, true);
}

void BM_NextAssemblyStep(benchmark::State &state, Config c) {
    Setup *s = Open(c);
    if (!s) {
        state.SkipWithError("no catalogue");
        return;
    }
    MessageBoxRecorder boxes; // the end message
    TNavigation nav(s->view);
    nav.SetTopLevelsMode(true);
    int steps = 0, longest = 0;
    s->view.current = s->view.top;
    s->view.history.Clear();
    for (auto _ : state) {
        const QString before = s->view.current;
        nav.OnNextAssembly();
        ++steps;
        if (s->view.current == before) { // the end: start again at the top
            s->view.current = s->view.top;
            s->view.history.Clear();
            longest = std::max(longest, steps);
            steps = 0;
        }
    }
    state.counters["walk_steps"] = std::max(longest, steps);
    state.counters["aim_ms"] = 5;
}

void BM_WhereUsedCommonPart(benchmark::State &state, Config c) {
    Setup *s = Open(c);
    if (!s) {
        state.SkipWithError("no catalogue");
        return;
    }
    int parents = 0;
    for (auto _ : state) {
        TNavigation nav(s->view); // nothing remembered from the last round
        parents = nav.CollectParents(s->commonPart);
    }
    state.counters["parents"] = parents;
    state.counters["aim_ms"] = 200;
}

#define NAV_BENCH(fn, unit)                                                                                  \
    BENCHMARK_CAPTURE(fn, demo_sqlite, DemoSqlite)->Unit(unit)->UseRealTime();                               \
    BENCHMARK_CAPTURE(fn, demo_pg, DemoPg)->Unit(unit)->UseRealTime();                                       \
    BENCHMARK_CAPTURE(fn, large_sqlite, LargeSqlite)->Unit(unit)->UseRealTime();                             \
    BENCHMARK_CAPTURE(fn, large_pg, LargePg)->Unit(unit)->UseRealTime()

NAV_BENCH(BM_StructureQueryReference, benchmark::kMillisecond);
NAV_BENCH(BM_TreeFill, benchmark::kMillisecond);
NAV_BENCH(BM_TreeFillExpandAll, benchmark::kMillisecond);
NAV_BENCH(BM_NextAssemblyStep, benchmark::kMicrosecond);
NAV_BENCH(BM_WhereUsedCommonPart, benchmark::kMillisecond);

} // namespace
