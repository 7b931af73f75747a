// Navigation on the generated demo catalogue (SQLite; the parts-list benchmark makes it): the eager tree
// fill of the largest top level, one Next Assembly step, where-used of the most used part through sets,
// beside the one structure query that the tree starts with as the reference.
// PELMORA_BENCH_TREE_SHOT: a PNG file to write the filled, expanded tree pane to.
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "platform/message_box.h"
#include "viewer/assembly_tree.h"
#include "viewer/navigation.h"

#include <benchmark/benchmark.h>

namespace {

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
    void SyncPartList(const QString &) override {}
    int SyncOption() const override { return 1; }
    void SetSyncOption(int) override {}
    void Navigate(int, const QString &key) override { current = key; }
    void RebuildAssemblyTree() override {}
};

struct Setup {
    View view;
    QString commonPart;
    bool ok = false;
    Setup() {
        const QString folder =
            qEnvironmentVariable("PELMORA_BENCH_DATA", QStringLiteral(PELMORA_BINARY_DIR "/bench-data")) +
            QStringLiteral("/part-list-demo");
        int mode = 0;
        if (!CatalogueSession.Connected && !OpenCatalogue(folder, mode))
            return;
        // The top level with the most structure lines below it, directly.
        const CatalogueRows top = QueryCatalogue(
            QStringLiteral(
                "SELECT s.FACTNO, s.ASSY_NO, COUNT(*) FROM SSE s JOIN SSESSE l ON l.FACTNO = s.FACTNO "
                "AND l.ASSY_NO = s.ASSY_NO WHERE s.ISPROD IN ('T', 'B') GROUP BY s.FACTNO, s.ASSY_NO "
                "ORDER BY 3 DESC LIMIT 1"),
            {});
        const CatalogueRows part = QueryCatalogue(
            QStringLiteral(
                "SELECT FACTNOCHIL, PCS_NO, COUNT(*) FROM PCSSSE GROUP BY FACTNOCHIL, PCS_NO ORDER BY 3 "
                "DESC LIMIT 1"),
            {});
        if (top.rows.empty() || part.rows.empty())
            return;
        view.top = top.rows[0].value(0).toString() + QLatin1Char('\t') + top.rows[0].value(1).toString() +
                   QLatin1Char('\t');
        commonPart = part.rows[0].value(0).toString() + QLatin1Char('\t') + part.rows[0].value(1).toString() +
                     QLatin1Char('\t');
        ok = true;
    }
};

Setup &Shared() {
    static Setup s;
    return s;
}

void BM_StructureQueryReference(benchmark::State &state) {
    Setup &s = Shared();
    if (!s.ok) {
        state.SkipWithError("no catalogue");
        return;
    }
    for (auto _ : state) {
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral("SELECT * FROM SSESSE WHERE FACTNO = ? AND ASSY_NO = ? ORDER BY DPAGE, ITEM_NO"),
            {s.view.top.section('\t', 0, 0), s.view.top.section('\t', 1, 1)});
        benchmark::DoNotOptimize(r.rows.size());
    }
}
BENCHMARK(BM_StructureQueryReference)->Unit(benchmark::kMillisecond);

void BM_TreeEagerFill(benchmark::State &state) {
    Setup &s = Shared();
    if (!s.ok) {
        state.SkipWithError("no catalogue");
        return;
    }
    TTreeView tree(&s.view);
    for (auto _ : state)
        tree.FillTree();
    state.counters["nodes"] = tree.NodeCount;
    const QString file = qEnvironmentVariable("PELMORA_BENCH_TREE_SHOT");
    if (!file.isEmpty()) {
        tree.resize(520, 420);
        tree.show();
        tree.OnExpandLevel(100);
        tree.grab().save(file);
    }
}
BENCHMARK(BM_TreeEagerFill)->Unit(benchmark::kMillisecond);

void BM_NextAssemblyStep(benchmark::State &state) {
    Setup &s = Shared();
    if (!s.ok) {
        state.SkipWithError("no catalogue");
        return;
    }
    MessageBoxRecorder boxes; // the end message
    TNavigation nav(s.view);
    nav.SetTopLevelsMode(true);
    int steps = 0;
    s.view.current = s.view.top;
    s.view.history.Clear();
    for (auto _ : state) {
        const QString before = s.view.current;
        nav.OnNextAssembly();
        ++steps;
        if (s.view.current == before) { // the end: start again at the top
            s.view.current = s.view.top;
            s.view.history.Clear();
            state.counters["nodes"] = steps;
            steps = 0;
        }
    }
}
BENCHMARK(BM_NextAssemblyStep)->Unit(benchmark::kMicrosecond);

void BM_WhereUsedCommonPart(benchmark::State &state) {
    Setup &s = Shared();
    if (!s.ok) {
        state.SkipWithError("no catalogue");
        return;
    }
    int parents = 0;
    for (auto _ : state) {
        TNavigation nav(s.view); // nothing remembered from the last round
        parents = nav.CollectParents(s.commonPart);
    }
    state.counters["parents"] = parents;
}
BENCHMARK(BM_WhereUsedCommonPart)->Unit(benchmark::kMillisecond);

} // namespace
