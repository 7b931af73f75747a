// Sequential moves and random seeks on the parts table of a generated million-part catalogue,
// through the table layer and, beside them, straight on each engine's own API. Rates are of wall-clock
// time (the server's work and the network count), every walk warmed once before it is timed. The
// file catalogue comes twice: in key order, as a compacted catalogue lies, and in the order generated
// (mkcatalogue --shuffle).
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue
// size (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the PostgreSQL
// runs (skipped without one).
#include "bench/common/bench_data.h"
#include "bench/common/bench_main.h"
#include "data/catalogue.h"
#include "data/db_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#ifdef PELMORA_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

#include <cstring>
#include <random>

namespace {

// The leading space lets the text be appended straight after a table name. The table class and the
// direct libpq walk share it, so both ask for the rows in the same order.
const char *const kKeyOrder = " ORDER BY FACTNO,PCS_NO";
// The table layer's settings with the file mapped (what the table layer did before a shrinking file
// could end the program with a bus error).
const char *const kMappedPragmas = "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-65536";

QString SqliteFolder(bool shuffled = false) {
    return shuffled ? bench::SqliteCatalogue(QStringLiteral("-shuffled"), {QStringLiteral("--shuffle")})
                    : bench::SqliteCatalogue();
}

// The PostgreSQL catalogue, generated once into its own schema; false without a server.
bool PreparePg() {
    // -1 means not tried yet, 0 failed, 1 ready. The answer holds for the whole run, so the work
    // below is done once at most.
    static int state = -1;
    if (state >= 0)
        return state == 1;
    // Set before the first attempt, so that each early return below leaves a remembered failure
    // and later benchmarks skip at once instead of connecting again.
    state = 0;
    if (bench::PgConnInfo().isEmpty())
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench.setup"));
        db.setConnectOptions(bench::PgConnInfo());
        if (!db.open())
            return false;
        const bool present = bench::PgSchemaFilled(db, bench::PgSchema());
        db.close();
        // The catalogue is generated only when the schema is not filled yet. The connection is
        // closed meanwhile, as mkcatalogue is a process of its own and is given the conninfo to
        // connect with.
        if (!present) {
            const QString folder = bench::DataRoot() + QStringLiteral("/pg-") + bench::Parts();
            QDir().mkpath(folder);
            QProcess::execute(bench::Mkcatalogue(),
                              {QStringLiteral("--out"), folder, QStringLiteral("--size"), bench::Parts(),
                               QStringLiteral("--pg"), bench::PgConnInfo(), QStringLiteral("--schema"),
                               bench::PgSchema()});
            if (db.open())
                bench::AnalyzeSchema(db, bench::PgSchema());
            db.close();
        }
    }
    // This stands after the block because Qt wants no QSqlDatabase object left on a connection
    // when it is removed; db went out of scope at the brace above.
    QSqlDatabase::removeDatabase(QStringLiteral("bench.setup"));
    state = 1;
    return true;
}

// Opens the catalogue of the back end as the program does.
bool OpenBackend(bool pg, bool shuffled = false) {
    // Each benchmark leaves its catalogue open, so the one before is closed here first, whichever
    // back end it was on.
    CloseCatalogue();
    QString folder;
    if (pg) {
        if (!PreparePg())
            return false;
        // Static, so that the folder with the connection file outlives this call and stays until
        // the program ends; a local one would be deleted on return, with the catalogue just opened
        // from it.
        static QTemporaryDir cnkDir;
        folder = cnkDir.path();
        if (!bench::WriteConnectionFile(folder, bench::PgSchema()))
            return false;
    } else {
        folder = SqliteFolder(shuffled);
    }
    int mode = 0;
    return OpenCatalogue(folder, mode) == 1;
}

// The parts table's text columns, on the pattern of the table classes.
class TBenchPartTable : public TDbTable {
public:
    // Must equal the number of names in columnList, since BindColumns binds this many. It also
    // sizes the copy loops of the direct benchmarks.
    static constexpr int Columns = 16;
    TBenchPartTable() {
        tableName = QStringLiteral("PCS");
        typeId = 1;
        // The key is FACTNO and PCS_NO. They must stay the first two names of columnList, because
        // CopyCurrentKey and SampleKeys take the key from col[0] and col[1].
        keyColumnCount = 2;
        columnList = QStringLiteral(
            "FACTNO,PCS_NO,DESCR,SPEC,INTERNO,UNT_US,ISSET,ISASSY,HIDEPARTNO,SERIAL,TYPE,MTYPE,"
            "VARIOUS,ISTEXT0,ISTEXT1,ISTEXT2 FROM ");
        // Read from the session at construction, so a table object has to be made after
        // OpenBackend has opened its catalogue.
        sqlFlag = CatalogueSession.IsSql ? 1 : 0;
    }
    TTextBinder col[Columns];

    int BindColumns() override {
        // Result columns count from 1 here: col[0] is bound to column 1, FACTNO, and col[15] to
        // column 16, ISTEXT2.
        for (int i = 0; i < Columns; ++i)
            col[i].Bind(this, i + 1);
        return 0;
    }
    QString Table() const { return CatalogueSession.SchemaPrefix + tableName; }
    void BuildOpenSelect(SqlText &out) override {
        SqlText sel;
        sel << "SELECT " << columnList << Table();
        out = FirstRowSelect(sel, QLatin1String(kKeyOrder), CatalogueSession.Syntax());
    }
    // Without an order text this selects the whole table in key order; with one, a condition built
    // from the key's parts limits the rows to a range relative to that key.
    void BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int mode) override {
        out.clear();
        out << "SELECT " << columnList << Table();
        if (orderText) {
            lastKeyText = *orderText;
            const QStringList parts = orderText->split(QLatin1Char('\t'));
            const QStringList names = {QStringLiteral("FACTNO"), QStringLiteral("PCS_NO")};
            // The number of key columns compared is the smallest of what is asked for, what the
            // key has and what the text supplies. For "10\tA5" and keyParts 1 it is 1, so only
            // FACTNO counts; for "10" alone and keyParts 2 it is 1 as well.
            const int n = std::min<int>({keyParts, 2, int(parts.size())});
            SqlText cond;
            // Modes 0 and 1 pass through as they are; any other mode becomes 2.
            if (mode == 0)
                BuildKeysetConditionP(cond, names, parts, n, 0);
            else
                BuildKeysetConditionP(cond, names, parts, n, mode == 1 ? 1 : 2);
            // Only the condition's text goes in by <<, so its values are handed over separately on
            // the next line. The two must stay together.
            out << " WHERE " << cond.text;
            out.values = cond.values;
        }
        out << kKeyOrder;
    }
    void CopyCurrentKey() override {
        // The row is read first, so that col[0] and col[1] belong to the current position. The tab
        // that joins them is the separator BuildNavSelect and SetSeekValues split on.
        ReadRecord();
        currentOrderText = col[0].Text() + QLatin1Char('\t') + col[1].Text();
    }
    void SetSeekValues(const QString &key, int keyParts) override {
        lastKeyText = key;
        // A positive keyParts smaller than the number of parts cuts the list: "10\tA5" with 1
        // leaves just "10". With 0 all parts are kept.
        seekValues = key.split(QLatin1Char('\t'));
        if (keyParts > 0 && keyParts < seekValues.size())
            seekValues = seekValues.mid(0, keyParts);
    }
};

// Keys for the seek benchmarks, drawn from a full walk of the table and kept per back end. The
// back end's catalogue must be open already. An empty result is not remembered as final: the next
// call tries again.
std::vector<QString> SampleKeys(bool pg) {
    static std::vector<QString> keys[2];
    auto &k = keys[pg ? 1 : 0];
    if (!k.empty())
        return k;
    TBenchPartTable t;
    if (!t.Open(0, 1, 0))
        return k;
    QStringList all;
    for (int ok = t.recfirst(); ok; ok = t.recnext()) {
        if (!pg)
            t.ReadRecord();
        all << t.col[0].Text() + QLatin1Char('\t') + t.col[1].Text();
    }
    // The fixed seed gives the same draws on each run, so runs over the same catalogue seek the
    // same keys, and the direct seeks use the same list as the table layer's.
    std::mt19937 rng(11);
    // Drawn with repetition: a key may come up twice, and a table of fewer than 10000 rows still
    // yields 10000 keys.
    for (int i = 0; i < 10000 && !all.isEmpty(); ++i)
        k.push_back(all[qsizetype(rng() % unsigned(all.size()))]);
    return k;
}

// One pass from the first row until recnext returns 0. It starts with recfirst, so the same open
// table can be walked again and again.
qint64 WalkOnce(TBenchPartTable &t, bool pg) {
    qint64 rows = 0;
    for (int ok = t.recfirst(); ok; ok = t.recnext()) {
        if (!pg)
            t.ReadRecord(); // the server role reads every row as it positions
        benchmark::DoNotOptimize(t.col[1].Utf8().constData());
        ++rows;
    }
    return rows;
}

void TableWalk(benchmark::State &state, bool pg, bool shuffled = false) {
    if (!OpenBackend(pg, shuffled)) {
        state.SkipWithError("catalogue not available");
        return;
    }
    TBenchPartTable t;
    if (!t.Open(0, 1, 0)) {
        state.SkipWithError("cannot open PCS");
        return;
    }
    WalkOnce(t, pg); // warm: pages cached, statements prepared
    qint64 rows = 0;
    for (auto _ : state)
        rows += WalkOnce(t, pg);
    // The total over all iterations, without the warming walk: three walks of 1000000 rows count
    // as 3000000 items, and the reported rate is rows per second.
    state.SetItemsProcessed(rows);
}

void TableSeek(benchmark::State &state, bool pg) {
    if (!OpenBackend(pg)) {
        state.SkipWithError("catalogue not available");
        return;
    }
    // Collected before the timing starts, as the first call for a back end walks the whole table.
    const auto keys = SampleKeys(pg);
    TBenchPartTable t;
    if (keys.empty() || !t.Open(0, 1, 0)) {
        state.SkipWithError("cannot open PCS");
        return;
    }
    size_t i = 0;
    qint64 found = 0;
    for (auto _ : state) {
        // The index runs round the list, so with 10000 keys the 10001st seek takes the first key
        // again.
        found += t.dbseek(keys[i++ % keys.size()], 0, 0);
        if (!pg)
            t.ReadRecord();
    }
    state.SetItemsProcessed(state.iterations());
    // The mean of dbseek's results, as a check that the seeks hit: the keys come from the table
    // itself. The max keeps the divisor from being 0.
    state.counters["found"] = double(found) / double(std::max<qint64>(1, state.iterations()));
}

void BM_TableWalk_Sqlite(benchmark::State &s) {
    TableWalk(s, false);
}
void BM_TableWalk_Postgres(benchmark::State &s) {
    TableWalk(s, true);
}
void BM_TableWalk_SqliteShuffled(benchmark::State &s) {
    TableWalk(s, false, true);
}
void BM_TableSeek_Sqlite(benchmark::State &s) {
    TableSeek(s, false);
}
void BM_TableSeek_Postgres(benchmark::State &s) {
    TableSeek(s, true);
}

// The same walk as sqlite3_step over the same ordered query, copying the same columns.
void DirectWalkSqlite(benchmark::State &state, bool shuffled, bool mapped = false) {
    // A connection of its own, apart from the program's catalogue. Unless mapped is asked for, it
    // runs with kLayerPragmas, so that the settings do not account for the difference from the
    // table layer.
    const bench::RawSqlite raw(SqliteFolder(shuffled), mapped ? kMappedPragmas : bench::kLayerPragmas);
    if (!raw.Ok()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    sqlite3_stmt *s = nullptr;
    // The rowid takes result column 0, which is why the loop reads c + 1. At the end of the order
    // it settles the sequence of rows with equal keys.
    sqlite3_prepare_v2(raw.Db(), "SELECT rowid,* FROM PCS ORDER BY FACTNO,PCS_NO,rowid", -1, &s, nullptr);
    char buf[TBenchPartTable::Columns][256];
    auto walk = [&] {
        qint64 rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < TBenchPartTable::Columns; ++c) {
                const auto *p = sqlite3_column_text(s, c + 1);
                // The length is asked for after sqlite3_column_text, so it is that of the UTF-8
                // text. At most 255 bytes are copied, leaving room for the terminator: a text of
                // 300 bytes is cut to 255. A NULL column gives a null pointer and length 0, hence
                // the empty string as source.
                const int n = std::min(sqlite3_column_bytes(s, c + 1), 255);
                std::memcpy(buf[c], p ? reinterpret_cast<const char *>(p) : "", size_t(n));
                buf[c][n] = 0;
            }
            benchmark::DoNotOptimize(buf[1]);
            ++rows;
        }
        // Rewinds the statement, so that the next walk starts at the first row without preparing
        // it again.
        sqlite3_reset(s);
        return rows;
    };
    walk(); // warm, as the table walk is
    qint64 rows = 0;
    for (auto _ : state)
        rows += walk();
    state.SetItemsProcessed(rows);
    sqlite3_finalize(s);
}

void BM_DirectWalk_Sqlite(benchmark::State &state) {
    DirectWalkSqlite(state, false);
}
void BM_DirectWalk_SqliteShuffled(benchmark::State &state) {
    DirectWalkSqlite(state, true);
}
void BM_DirectWalk_SqliteMapped(benchmark::State &state) {
    DirectWalkSqlite(state, false, true);
}

void BM_DirectSeek_Sqlite(benchmark::State &state) {
    // The catalogue is opened through the table layer only because SampleKeys walks it; the timed
    // seeks run on the raw connection below.
    if (!OpenBackend(false)) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const auto keys = SampleKeys(false);
    const bench::RawSqlite raw(SqliteFolder(), bench::kLayerPragmas);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(raw.Db(), "SELECT rowid,* FROM PCS WHERE FACTNO = ? AND PCS_NO = ?", -1, &s, nullptr);
    // Keys split and converted to UTF-8 ahead of the loop, so that only binding, stepping and
    // copying are timed. "10\tA5" becomes the pair "10" and "A5".
    std::vector<std::pair<QByteArray, QByteArray>> k;
    for (const QString &key : keys)
        k.emplace_back(key.section(QLatin1Char('\t'), 0, 0).toUtf8(),
                       key.section(QLatin1Char('\t'), 1).toUtf8());
    size_t i = 0;
    char buf[256];
    for (auto _ : state) {
        const auto &[a, b] = k[i++ % k.size()];
        // SQLITE_STATIC makes SQLite use the bytes in place. They belong to k, which is not
        // changed during the loop and outlives it.
        sqlite3_bind_text(s, 1, a.constData(), int(a.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, b.constData(), int(b.size()), SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < TBenchPartTable::Columns; ++c) {
                const int n = std::min(sqlite3_column_bytes(s, c + 1), 255);
                std::memcpy(buf, sqlite3_column_text(s, c + 1), size_t(n));
                benchmark::DoNotOptimize(buf);
            }
        // Needed before the next round, since SQLite refuses to bind to a statement that has been
        // stepped and not reset.
        sqlite3_reset(s);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(s);
}

#ifdef PELMORA_HAVE_LIBPQ
// One libpq query over the same ordered rows.
void BM_DirectWalk_Postgres(benchmark::State &state) {
    // The schema is enough here: the query goes through libpq alone, so the program's catalogue is
    // not opened.
    if (!PreparePg()) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    PGconn *conn = PQconnectdb(bench::PgConnInfo().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        state.SkipWithError("cannot connect");
        // libpq hands out a connection object even when connecting failed, and it has to be freed
        // all the same.
        PQfinish(conn);
        return;
    }
    // The same 16 columns in the same order as in TBenchPartTable; a change to one list has to be
    // made in the other too, or the two walks no longer compare.
    const QByteArray sql =
        (QStringLiteral("SELECT FACTNO,PCS_NO,DESCR,SPEC,INTERNO,UNT_US,ISSET,ISASSY,HIDEPARTNO,SERIAL,TYPE,"
                        "MTYPE,VARIOUS,ISTEXT0,ISTEXT1,ISTEXT2 FROM ") +
         bench::PgSchema() + QStringLiteral(".PCS") + QLatin1String(kKeyOrder))
            .toUtf8();
    char buf[TBenchPartTable::Columns][256];
    auto walk = [&] {
        // PQexec returns when the whole result is in the client's memory, so the time covers the
        // transfer of all rows before the first is copied.
        PGresult *r = PQexec(conn, sql.constData());
        const int n = PQntuples(r);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < TBenchPartTable::Columns; ++c) {
                // A NULL needs no case of its own: libpq reports length 0 and an empty string for
                // it.
                const int len = std::min(PQgetlength(r, i, c), 255);
                std::memcpy(buf[c], PQgetvalue(r, i, c), size_t(len));
                buf[c][len] = 0;
            }
            benchmark::DoNotOptimize(buf[1]);
        }
        PQclear(r);
        return qint64(n);
    };
    walk(); // warm, as the table walk is
    qint64 rows = 0;
    for (auto _ : state)
        rows += walk();
    state.SetItemsProcessed(rows);
    PQfinish(conn);
}

void BM_DirectSeek_Postgres(benchmark::State &state) {
    if (!OpenBackend(true)) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    const auto keys = SampleKeys(true);
    PGconn *conn = PQconnectdb(bench::PgConnInfo().toUtf8().constData());
    const QByteArray sql =
        (QStringLiteral("SELECT FACTNO,PCS_NO,DESCR,SPEC,INTERNO,UNT_US,ISSET,ISASSY,HIDEPARTNO,SERIAL,TYPE,"
                        "MTYPE,VARIOUS,ISTEXT0,ISTEXT1,ISTEXT2 FROM ") +
         bench::PgSchema() + QStringLiteral(".PCS WHERE FACTNO = $1 AND PCS_NO = $2"))
            .toUtf8();
    // Prepared once outside the timing, with the parameter types left to the server. The result
    // object is not looked at but must still be freed.
    PQclear(PQprepare(conn, "seek", sql.constData(), 2, nullptr));
    std::vector<std::pair<QByteArray, QByteArray>> k;
    for (const QString &key : keys)
        k.emplace_back(key.section(QLatin1Char('\t'), 0, 0).toUtf8(),
                       key.section(QLatin1Char('\t'), 1).toUtf8());
    size_t i = 0;
    for (auto _ : state) {
        const auto &[a, b] = k[i++ % k.size()];
        const char *values[2] = {a.constData(), b.constData()};
        // With null lengths and formats the parameters go as zero-terminated text, which
        // QByteArray provides. The final 0 asks for text results.
        PGresult *r = PQexecPrepared(conn, "seek", 2, values, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQntuples(r));
        PQclear(r);
    }
    state.SetItemsProcessed(state.iterations());
    PQfinish(conn);
}
// Registered inside the #ifdef, since these two functions exist only when libpq is built in.
BENCHMARK(BM_DirectWalk_Postgres)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DirectSeek_Postgres)->Unit(benchmark::kMicrosecond)->UseRealTime();
#endif

// The walks run a fixed three times because each one passes over the whole table; the seeks are
// short, and the library chooses their count itself.
BENCHMARK(BM_TableWalk_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DirectWalk_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DirectWalk_SqliteMapped)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TableWalk_SqliteShuffled)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DirectWalk_SqliteShuffled)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TableSeek_Sqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DirectSeek_Sqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TableWalk_Postgres)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TableSeek_Postgres)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bench::RunBenchmarks(argc, argv);
    // The last benchmark's catalogue is still open here. It is closed while the application object
    // exists, before Qt's teardown.
    CloseCatalogue();
    return 0;
}
