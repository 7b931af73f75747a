// A 500-line shopping list of parts of the generated million-part catalogue, on each back end: Shopping
// List > Edit as the user waits for it (the list dialog made, its lines looked up in the catalogue and
// priced, its grid painted), beside one catalogue query for the same lines' parts and prices in the same
// run; the list printed to a PDF file; opening the list and saving every line after an edit.
#include "bench/common/application_main.h"
#include "bench/common/bench_data.h"
#include "bench/common/dialog_catalogue.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/shop_list_table.h"
#include "data/tables/user_field_table.h"
#include "data/working_db.h"
#include "shopping/list_commands.h"
#include "shopping/order_form.h"
#include "shopping/shop_services.h"
#include "shopping/shopping_list_dlg.h"
#include "tests/support/dialog_doubles.h"
#include "util/widgets/grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 500;

// The list "bench" in its own folder, made from the back end's catalogue: parts with user fields
// (prices), one line each.
struct List {
    QTemporaryDir dir;
    std::vector<std::pair<QString, QString>> keys;
    bool ok = false;
};

List *Data(bool pg) {
    static std::unique_ptr<List> lists[2];
    test_catalogue::Tables *tables = bench::DialogCatalogue(pg, {0, 1, 2});
    if (!tables)
        return nullptr;
    // The user fields (the prices) as the program shares them: without them Edit prices nothing.
    TabUserFields = tables->Get<TUserFieldTable>("TabUserFields");
    if (!TabUserFields)
        return nullptr;
    std::unique_ptr<List> &l = lists[pg ? 1 : 0];
    if (l)
        return l->ok ? l.get() : nullptr;
    l = std::make_unique<List>();
    const CatalogueRows parts =
        QueryCatalogue(QStringLiteral("SELECT FACTNO, PCS_NO FROM %1SPECIAL ORDER BY FACTNO, PCS_NO LIMIT %2")
                           .arg(CatalogueSession.SchemaPrefix)
                           .arg(kLines),
                       {});
    if (!parts.ok || parts.rows.size() < size_t(kLines))
        return nullptr;
    SetShopCatalogue(nullptr); // the open catalogue's shared tables
    ShopSettings().ListFolder = l->dir.path();
    CloseShoppingList();
    CreateShoppingListDb(QStringLiteral("bench"), l->dir.path(), ShopCatalogueNow().PartNumberWidth(), true);
    OpenShoppingList(QStringLiteral("bench"), l->dir.path());
    {
        ShopListTransaction t;
        for (const QVariantList &row : parts.rows) {
            l->keys.emplace_back(row.value(0).toString(), row.value(1).toString());
            AddPartToList(l->keys.back().first, l->keys.back().second, 1 + int(l->keys.size()) % 7);
        }
        t.Commit();
    }
    CloseShoppingList();
    l->ok = true;
    return l.get();
}

// The list opened on the back end's catalogue for one benchmark, closed after it.
struct OpenList {
    List *list = nullptr;
    explicit OpenList(bool pg) : list(Data(pg)) {
        if (list && !OpenShoppingList(QStringLiteral("bench"), list->dir.path()))
            list = nullptr;
    }
    ~OpenList() {
        CloseShoppingList();
        TabUserFields = nullptr;
    }
};

// Every line's price taken away, so that Edit takes them from the catalogue again.
void ClearPrices() {
    ChangeShoppingList(QStringLiteral("bench"), [](TShopListTable &l) {
        for (int ok = l.recfirst(); ok; ok = l.recnext()) {
            l.ReadRecord();
            l.UPRICE.value = 0;
            if (l.put_recupdate() != 1)
                return false;
        }
        return true;
    });
}

// The calling thread's CPU time: steadier than the wall time on a loaded machine.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The anchor: the list's lines read, then their parts with descriptions, user fields and assembly rows
// by one catalogue query. write: each line's price taken from its user fields is then stored in the list
// file in one transaction, on the list's own connection (as durable as the program's writes): the anchor
// of an Edit that writes new prices computes and stores the same answer.
qint64 OneQuery(bool write = false) {
    JsonRows keys;
    qint64 lines = 0;
    for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
        TabShopList->ReadRecord();
        keys.Row({TabShopList->FACTNO.Text(), TabShopList->PCS_NO.Text()});
        ++lines;
    }
    const int priceField = ShopCatalogueNow().PriceField();
    const QString price = priceField >= 0 ? QStringLiteral("u.") + TabUserFields->FieldName(priceField)
                                          : QStringLiteral("NULL");
    const QString sql =
        QStringLiteral(
            "SELECT j.n, p.FACTNO, p.PCS_NO, p.DESCR, p.SPEC, p.TYPE, p.MTYPE, p.INTERNO, p.VARIOUS, "
            "s.FACTNO, %3, u.* FROM %1 j JOIN %2PCS p ON p.FACTNO = j.c0 AND p.PCS_NO = j.c1 LEFT JOIN "
            "%2SSE s ON s.FACTNO = p.FACTNO AND s.ASSY_NO = p.PCS_NO LEFT JOIN %2SPECIAL u ON "
            "u.FACTNO = p.FACTNO AND u.PCS_NO = p.PCS_NO")
            .arg(JsonRowsTable(2), CatalogueSession.SchemaPrefix, price);
    struct Price {
        QByteArray factNo, partNo;
        double value;
    };
    std::vector<Price> prices;
    qint64 rows = 0;
    const bool ok = ForEachCatalogueRow(sql, {keys.Text()}, [&](const CatalogueCells &row) {
        benchmark::DoNotOptimize(DescriptionWords(row.Text(3)));
        benchmark::DoNotOptimize(row.Text(12));
        if (write && !row.IsNull(10))
            prices.push_back(
                {row.Utf8(1).toByteArray(), row.Utf8(2).toByteArray(), row.Text(10).trimmed().toDouble()});
        ++rows;
    });
    if (!ok || rows != lines)
        return -1;
    if (!write)
        return rows;
    sqlite3 *db = TabShopList->Database()->Handle();
    const QByteArray update = QStringLiteral("UPDATE \"%1\" SET UPRICE = ? WHERE FACTNO = ? AND PCS_NO = ?")
                                  .arg(TabShopList->TableName())
                                  .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return -1;
    bool stored = sqlite3_prepare_v2(db, update.constData(), -1, &stmt, nullptr) == SQLITE_OK;
    for (const Price &p : prices) {
        if (!stored)
            break;
        sqlite3_bind_double(stmt, 1, p.value);
        sqlite3_bind_text(stmt, 2, p.factNo.constData(), int(p.factNo.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, p.partNo.constData(), int(p.partNo.size()), SQLITE_STATIC);
        stored = sqlite3_step(stmt) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (!stored || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return -1;
    }
    return rows;
}

void Anchor(benchmark::State &state, bool pg, bool write) {
    OpenList open(pg);
    if (!open.list || OneQuery() < 0) {
        state.SkipWithError("catalogue not available");
        return;
    }
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        if (write) {
            state.PauseTiming();
            ClearPrices();
            state.ResumeTiming();
        }
        const double cpu0 = ThreadCpuMs();
        QElapsedTimer clock;
        clock.start();
        if (OneQuery(write) < 0) {
            state.SkipWithError("the anchor's query or its writes failed");
            return;
        }
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        cpu.push_back(ThreadCpuMs() - cpu0);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["lines"] = kLines;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["cpu_ms"] = cpu[cpu.size() / 2];
}

// The grid painted with the list's lines.
class GridPainted : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(watched);
            auto *grid = w ? qobject_cast<TSpread *>(w->parentWidget()) : nullptr;
            if (grid && grid->viewport() == w && grid->GetMaxRows() > 0 &&
                qobject_cast<TShoppingListDlg *>(grid->window()))
                painted = true;
        }
        return false;
    }
};

// Shopping List > Edit: the dialog made and shown (its lines looked up and priced), until its grid is
// painted. newPrices: every line's stored price taken away before, so that each Edit writes 500 prices (the
// first Edit after the catalogue's prices changed); else the lines hold the catalogue's prices already and
// nothing is written (every later Edit).
void Edit(benchmark::State &state, bool pg, bool newPrices) {
    OpenList open(pg);
    if (!open.list) {
        state.SkipWithError("catalogue not available");
        return;
    }
    QWidget owner;
    owner.resize(900, 600);
    owner.show();
    int rows = 0;
    // until painted; until shown (made, filled, priced); the thread's CPU until painted
    std::vector<double> ms, shown, cpu;
    if (!newPrices) {
        TShoppingListDlg priced(&owner);
        priced.Fill();
    }
    for (auto _ : state) {
        if (newPrices)
            ClearPrices();
        QApplication::processEvents();
        GridPainted watch;
        qApp->installEventFilter(&watch);
        const double cpu0 = ThreadCpuMs();
        QElapsedTimer clock;
        clock.start();
        TShoppingListDlg dlg(&owner);
        dlg.show();
        shown.push_back(double(clock.nsecsElapsed()) / 1e6);
        while (!watch.painted && clock.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        cpu.push_back(ThreadCpuMs() - cpu0);
        qApp->removeEventFilter(&watch);
        rows = dlg.Grid()->GetMaxRows();
        dlg.hide();
    }
    state.counters["rows"] = rows;
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        std::sort(shown.begin(), shown.end());
        state.counters["shown_ms"] = shown[shown.size() / 2];
        std::sort(cpu.begin(), cpu.end());
        state.counters["cpu_ms"] = cpu[cpu.size() / 2];
    }
}

// The list printed to a PDF file (the plain form, no template in the list folder).
void Print(benchmark::State &state, bool pg) {
    OpenList open(pg);
    if (!open.list) {
        state.SkipWithError("catalogue not available");
        return;
    }
    QTemporaryDir out;
    qint64 bytes = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(QStringLiteral("list.pdf")));
        OrderFormLayout layout;
        LoadOrderFormLayout(open.list->dir.path(), layout);
        if (!PrintOrderForm(printer, layout, QStringLiteral("bench"))) {
            state.SkipWithError("the list did not print");
            return;
        }
        bytes = QFileInfo(out.filePath(QStringLiteral("list.pdf"))).size();
    }
    state.counters["pdfBytes"] = double(bytes);
    // Qt's writer leaves each page object's dictionary uncompressed.
    QFile pdf(out.filePath(QStringLiteral("list.pdf")));
    if (pdf.open(QIODevice::ReadOnly))
        state.counters["pages"] = double(pdf.readAll().count("/Type /Page\n"));
}

void Save(benchmark::State &state, bool pg) {
    OpenList open(pg);
    if (!open.list) {
        state.SkipWithError("catalogue not available");
        return;
    }
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    TGridModel *m = dlg.Grid()->Model();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 0; r < kLines; ++r)
            m->setData(m->index(r, dlg.QuantityColumn() - 1), QString::number(2 + round % 3), Qt::EditRole);
        ++round;
        state.ResumeTiming();
        dlg.OnSave();
    }
}

void BM_ListOneQuerySqlite(benchmark::State &state) {
    Anchor(state, false, false);
}
void BM_ListOneQueryWrittenSqlite(benchmark::State &state) {
    Anchor(state, false, true);
}
void BM_ListEditSqlite(benchmark::State &state) {
    Edit(state, false, false);
}
void BM_ListEditNewPricesSqlite(benchmark::State &state) {
    Edit(state, false, true);
}
void BM_ListPrintPdfSqlite(benchmark::State &state) {
    Print(state, false);
}
void BM_ListSaveSqlite(benchmark::State &state) {
    Save(state, false);
}
void BM_ListOneQueryPg(benchmark::State &state) {
    Anchor(state, true, false);
}
void BM_ListOneQueryWrittenPg(benchmark::State &state) {
    Anchor(state, true, true);
}
void BM_ListEditPg(benchmark::State &state) {
    Edit(state, true, false);
}
void BM_ListEditNewPricesPg(benchmark::State &state) {
    Edit(state, true, true);
}
void BM_ListPrintPdfPg(benchmark::State &state) {
    Print(state, true);
}
void BM_ListSavePg(benchmark::State &state) {
    Save(state, true);
}
BENCHMARK(BM_ListOneQuerySqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListEditSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListOneQueryWrittenSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListEditNewPricesSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListPrintPdfSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListSaveSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListOneQueryPg)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListEditPg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListOneQueryWrittenPg)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListEditNewPricesPg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListPrintPdfPg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListSavePg)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The dialogs' program as in the tests; the list and the catalogue closed at the end.
int main(int argc, char **argv) {
    return bench::RunInApplication<support::DialogDoubles>(argc, argv, [] {
        CloseShoppingList();
        bench::CloseDialogCatalogue();
    });
}
