// A 1,000-line shopping list: opening it (and reading every line), filling the list dialog with its
// totals, and saving every line after an edit; the reference reads the same rows with SQLite's own API.
#include "bench/common/application_main.h"
#include "data/tables/shop_list_table.h"
#include "data/working_db.h"
#include "shopping/list_commands.h"
#include "shopping/shop_services.h"
#include "shopping/shopping_list_dlg.h"
#include "tests/support/dialog_doubles.h"
#include "util/widgets/grid.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>

namespace {

constexpr int kLines = 1000;

class Catalogue : public ShopCatalogue {
public:
    std::map<QString, ShopPart> parts;
    std::optional<ShopPart> FindPart(const QString &f, const QString &n) override {
        const auto it = parts.find(f + QLatin1Char('\t') + n);
        return it == parts.end() ? std::nullopt : std::optional<ShopPart>(it->second);
    }
    bool ManufacturerExists(const QString &) override { return true; }
    QString ManufacturerAlias(const QString &) override { return QStringLiteral("Acme"); }
    int PartNumberWidth() override { return 20; }
    int DescriptionWidth() override { return 45; }
    QStringList UserFieldNames() override { return {QStringLiteral("Price")}; }
    int UserFieldWidth(int) override { return 10; }
};

QString Number(int i) {
    return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
}

struct Setup {
    QTemporaryDir dir;
    Setup() {
        auto catalogue = std::make_shared<Catalogue>();
        for (int i = 0; i < kLines; ++i) {
            ShopPart &p = catalogue->parts[QStringLiteral("ABCD\t") + Number(i)];
            p.FactNo = QStringLiteral("ABCD");
            p.PartNo = p.FormattedNumber = Number(i);
            p.Description = QStringLiteral("Part number %1").arg(i);
            p.HasUserRow = true;
            p.UserFields = {QString::number(1 + i % 50) + QStringLiteral(".25")};
        }
        SetShopCatalogue(catalogue);
        ShopSettings().ListFolder = dir.path();
        CreateShoppingListDb(QStringLiteral("bench"), dir.path(), 20, true);
        OpenShoppingList(QStringLiteral("bench"), dir.path());
        ShopListTransaction t;
        for (int i = 0; i < kLines; ++i)
            AddPartToList(QStringLiteral("ABCD"), Number(i), 1 + i % 7);
        t.Commit();
        CloseShoppingList();
    }
};

Setup &Data() {
    static Setup setup;
    return setup;
}

void BM_OpenList(benchmark::State &state) {
    Setup &s = Data();
    for (auto _ : state) {
        OpenShoppingList(QStringLiteral("bench"), s.dir.path());
        int n = 0;
        for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
            TabShopList->ReadRecord();
            ++n;
        }
        benchmark::DoNotOptimize(n);
        CloseShoppingList();
    }
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond);

void BM_ReferenceSqliteRead(benchmark::State &state) {
    Setup &s = Data();
    const QByteArray path = (s.dir.path() + QStringLiteral("/bench.MDB")).toUtf8();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"bench\" ORDER BY FACTNO, PCS_NO", -1, &st, nullptr);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 19; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++n;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReferenceSqliteRead)->Unit(benchmark::kMillisecond);

void BM_TotalList(benchmark::State &state) {
    Setup &s = Data();
    OpenShoppingList(QStringLiteral("bench"), s.dir.path());
    for (auto _ : state) {
        TShoppingListDlg dlg(nullptr);
        dlg.Fill();
        benchmark::DoNotOptimize(dlg.Grid()->GetData(dlg.TotalColumn(), kLines + 2));
    }
    CloseShoppingList();
}
BENCHMARK(BM_TotalList)->Unit(benchmark::kMillisecond);

void BM_SaveList(benchmark::State &state) {
    Setup &s = Data();
    OpenShoppingList(QStringLiteral("bench"), s.dir.path());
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
    CloseShoppingList();
}
BENCHMARK(BM_SaveList)->Unit(benchmark::kMillisecond);

} // namespace

// The dialogs' program as in the tests; the list closed at the end.
int main(int argc, char **argv) {
    return bench::RunInApplication<support::DialogDoubles>(argc, argv, [] { CloseShoppingList(); });
}
