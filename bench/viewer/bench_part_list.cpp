// Filling the parts-list pane for a 200-line assembly of a generated catalogue (SQLite): the model
// alone and with the first paint, beside the parts-list query that feeds it, on the wall clock (work
// the program hands to other threads counts).
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_SHOT: a PNG file to
// write the filled pane to.
#include "bench/common/bench_data.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/part_list.h"
#include "data/shared_tables.h"
#include "print/field_list.h"
#include "shell/program_services.h"
#include "util/widgets/grid.h"
#include "viewer/part_list.h"
#include "viewer/part_list_view_link.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// MakeCatalogue copies and trims to this count only when it builds the folder, so a new value
// takes effect once the old folder is deleted.
constexpr int kLines = 200;

QString Folder() {
    return bench::DataRoot() + QStringLiteral("/part-list-demo");
}

// The demo catalogue with one assembly of kLines lines, copied from its largest one.
void MakeCatalogue() {
    const QString folder = Folder();
    // An existing file is taken as finished, so later runs start without generating or copying.
    if (QFileInfo::exists(folder + QStringLiteral("/PELMORA.MDB")))
        return;
    bench::Generate(folder, {QStringLiteral("--size"), QStringLiteral("demo")});
    // A connection name of its own keeps this work off Qt's default connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-make"));
    db.setDatabaseName(folder + QStringLiteral("/PELMORA.MDB"));
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM PCSSSE GROUP BY FACTNO, ASSY_NO ORDER BY COUNT(*) DESC LIMIT 1"));
    q.next();
    const QString fact = q.value(0).toString(), assy = q.value(1).toString();
    q.exec(
        QStringLiteral("SELECT COUNT(*) FROM PCSSSE WHERE FACTNO = '%1' AND ASSY_NO = '%2'").arg(fact, assy));
    q.next();
    // At least 1, because with 0 the loop condition below would hold on every pass.
    const int have = std::max(1, q.value(0).toInt());
    // Copies of the lines under item numbers of their own, until the assembly has kLines.
    for (int copy = 1; have * (copy + 1) <= kLines + have - 1; ++copy) {
        // A table left by the previous pass would make the CREATE fail.
        q.exec(QStringLiteral("DROP TABLE IF EXISTS BENCHCOPY"));
        // Rows with a c in ITEM_NO are left out, so a pass does not copy earlier copies and the
        // assembly grows by the same lines each time. With 60 lines, passes 1 to 3 bring it to
        // 120, 180 and 240; pass 4 would need 300 <= 259 and the loop ends.
        q.exec(QStringLiteral(
                   "CREATE TABLE BENCHCOPY AS SELECT * FROM PCSSSE WHERE FACTNO = '%1' AND ASSY_NO = '%2' "
                   "AND ITEM_NO NOT LIKE '%c%'")
                   .arg(fact, assy));
        q.exec(QStringLiteral("UPDATE BENCHCOPY SET ITEM_NO = ITEM_NO || 'c%1'").arg(copy));
        q.exec(QStringLiteral("INSERT INTO PCSSSE SELECT * FROM BENCHCOPY"));
    }
    // Removes what the last copy put over the target: 240 lines lose the 40 with the highest item
    // numbers. MAX(0, ...) matters because SQLite reads a negative LIMIT as no limit, which would
    // delete the whole assembly.
    q.exec(
        QStringLiteral("DELETE FROM PCSSSE WHERE rowid IN (SELECT rowid FROM PCSSSE WHERE FACTNO = '%1' AND "
                       "ASSY_NO = '%2' ORDER BY ITEM_NO DESC LIMIT (SELECT MAX(0, COUNT(*) - %3) FROM PCSSSE "
                       "WHERE FACTNO = '%1' AND ASSY_NO = '%2'))")
            .arg(fact, assy)
            .arg(kLines));
    q.exec(QStringLiteral("DROP TABLE IF EXISTS BENCHCOPY"));
    db.close();
}

// Stands in for the drawing view behind the pane: only the item key is real, setters do nothing
// and the other answers are fixed, so calls back from the pane add next to nothing to the times.
struct View : PartListViewLink {
    QString item;
    bool CurrentIsAssembly() const override { return true; }
    QString CurrentItemKey() const override { return item; }
    void SetForceItemSync(bool) override {}
    int DrawingCount() const override { return 1; }
    bool ShopListLocked() const override { return false; }
    QString SelectedPartKey() const override { return {}; }
    QString ListPartKey() const override { return {}; }
    void SetListPartKey(const QString &, const QString &) override {}
    QString CurrentPartKey() const override { return {}; }
    void SetCurrentPartKey(const QString &) override {}
    void AddRowWithInternalNo(const QString &, int) override {}
    bool AutoSearchDone() const override { return true; }
    QStringList MoreInternalNames() const override { return {}; }
    bool ResolveRowKey(const QString &) override { return false; }
    void CurrentRowChanged(const QString &) override {}
    void ShowHotspotMenu(const QPoint &, int, int) override {}
    void RunNotes() override {}
    void OpenPartText(const QString &) override {}
    void SendViewMessage(unsigned, int, const QString &) override {}
    void PostViewCommand(int) override {}
};

// Members are destroyed in reverse order, so the view outlives the pane that holds its address,
// and the services go last.
struct Setup {
    ProgramServices services{nullptr}; // the language fonts and colours of a multilingual catalogue
    std::array<ListColumnSet, FieldListKindCount> sets{};
    CatalogueTableSession tables;
    View view;
    std::unique_ptr<TViewPartList> pane;
    bool ok = false;

    // Each early return leaves ok false, which the benchmarks test before they touch the pane.
    Setup() {
        const QString folder = Folder();
        int mode = 0;
        if (!OpenCatalogue(folder, mode))
            return;
        // Sorted by the third column, the line count, so the first row is the assembly with the
        // most lines.
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral(
                "SELECT FACTNO, ASSY_NO, COUNT(*) FROM PCSSSE GROUP BY FACTNO, ASSY_NO ORDER BY 3 DESC"),
            {});
        if (!r.ok || r.rows.empty())
            return;
        view.item = r.rows[0].value(0).toString() + QLatin1Char('\t') + r.rows[0].value(1).toString();
        if (!tables.Open({}).ok)
            return;
        // The default columns, and the flag columns that cost a lookup each.
        const QList<int> codes = {1, 2, 3, 8, 6, 4, 5, 7, 11, 12, 23, 29};
        // Paired with codes by index, so both lists must keep the same length and order.
        const QList<int> widths = {16, 18, 37, 39, 100, 33, 26, 218, 67, 18, 18, 18};
        ListColumnSet &set = sets[FieldListPartsList];
        set.Count = int(codes.size());
        for (int i = 0; i < codes.size(); ++i) {
            // Codes 23 and 29 have headings of their own; the others are offset from 46099, so
            // code 8 gives 46107, and 46127 for the field after it.
            const int heading = codes[i] == 23 ? 46112 : codes[i] == 29 ? 46159 : 46099 + codes[i];
            set.Entries[size_t(i)] = {codes[i], i, widths[i], heading, heading + 20, 0};
        }
        OpenFieldLists(sets);
        pane = std::make_unique<TViewPartList>();
        pane->SetViewLink(&view);
        pane->resize(760, 900);
        pane->InitGrid();
        pane->show();
        ok = true;
    }
};

void TearDown();

// Made on first use (the catalogue first), closed while the application still stands.
Setup &Shared() {
    // The static initialiser runs once and before Setup is constructed, so the catalogue exists
    // when Setup opens it.
    static bool made = [] {
        MakeCatalogue();
        // Qt runs this routine as the application object is destroyed. The static Setup lives
        // until after main, too late to delete a widget.
        qAddPostRoutine(TearDown);
        return true;
    }();
    (void)made;
    static Setup s;
    return s;
}

void TearDown() {
    // Closes in the reverse of the order Setup opened: the pane first, the catalogue under
    // everything last.
    Shared().pane.reset();
    CloseFieldLists();
    Shared().tables.Close();
    CloseCatalogue();
}

void BM_PartListQuery(benchmark::State &state) {
    // The first benchmark to get here pays for the setup, outside the timed loop.
    Setup &s = Shared();
    if (!s.ok) {
        state.SkipWithError("catalogue not opened");
        return;
    }
    int lines = 0;
    for (auto _ : state) {
        // A new list each iteration, so opening the query is timed along with reading its rows.
        TPartList list;
        lines = 0;
        if (list.Open(s.view.item))
            do {
                // The row is read before the first recnext, since a successful Open already stands
                // on a line.
                PartListRow.FillFromLink(list);
                ++lines;
            } while (list.recnext());
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_PartListQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillPartList(benchmark::State &state) {
    Setup &s = Shared();
    if (!s.ok) {
        state.SkipWithError("catalogue not opened");
        return;
    }
    // The same pane is refilled each time, and the loop itself runs no events, so repaints left in
    // the queue are not timed.
    for (auto _ : state)
        s.pane->FillPartList();
    state.counters["rows"] = s.pane->RowCount;
}
BENCHMARK(BM_FillPartList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillPartListAndPaint(benchmark::State &state) {
    Setup &s = Shared();
    if (!s.ok) {
        state.SkipWithError("catalogue not opened");
        return;
    }
    for (auto _ : state) {
        s.pane->FillPartList();
        // grab paints the pane and its children at once into a pixmap, without waiting for the
        // event loop.
        QPixmap shot = s.pane->grab();
        benchmark::DoNotOptimize(shot);
    }
    state.counters["rows"] = s.pane->RowCount;
    // Taken after the loop, so saving is not timed. The library may call this function several
    // times to settle the iteration count, and each call overwrites the file.
    const QString file = qEnvironmentVariable("PELMORA_BENCH_SHOT");
    if (!file.isEmpty())
        s.pane->grab().save(file);
}
BENCHMARK(BM_FillPartListAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
