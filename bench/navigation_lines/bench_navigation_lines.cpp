// The parts list of a 200-line assembly (its display rows filled), and the where-used answer for a
// part used in about 2,000 lines, on the generated million-part catalogue with those two added (the
// generated assemblies hold at most 45 lines and no part is used more than 5 times). Beside them, the
// raw engines on the same SQL text: the parts-list query, and the ancestors of the part by one
// recursive query, through SQLite's and libpq's own API. Wall-clock times.
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue size
// (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the PostgreSQL runs
// (skipped without one). The catalogue is made once: "lines-<parts>" beside bench_navigation's, and
// the schema "bench_lines_<parts>".
#include "bench/common/bench_data.h"
#include "bench/common/bench_main.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/part_list.h"
#include "data/tables/assy_part_table.h"
#include "data/where_used.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <sqlite3.h>
#ifdef PELMORA_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

namespace {

// Makes a generated catalogue for one back end on first use, opens it through the program's own
// catalogue layer, and times the program's reads of it beside the same kind of query on the raw
// engine. OpenBackend closes whatever an earlier benchmark left open, has PrepareCatalogue supply
// the data, then opens the catalogue and TabPcsSse1. FindSubjects then picks the assembly and the
// part by counting lines in that open catalogue. The open catalogue, CatalogueSession and
// TabPcsSse1 are shared globals, so one back end is open at a time. What is worked out per back
// end is kept in static arrays indexed by pg.
QString PgSchema() {
    return QStringLiteral("bench_lines_") + bench::Parts();
}

// The size is part of the name because PrepareCatalogue takes a PELMORA.MDB found here as a
// finished catalogue; another size must get another folder.
QString SqliteFolder() {
    return bench::DataRoot() + QStringLiteral("/lines-") + bench::Parts();
}

// Adds the busy assembly and the common part to a generated catalogue: the assembly with most lines
// grows to 200 (copies of other lines under new item numbers), and the part used most gains a line in
// 2,000 assemblies spread over the catalogue. prefix qualifies the tables ("schema." or empty).
bool AddBusyRows(QSqlDatabase db, const QString &prefix) {
    QSqlQuery q(db);
    auto fail = [&](const char *what) {
        qWarning("busy rows: %s: %s", what, qPrintable(q.lastError().text()));
        return false;
    };
    // All the inserts share one transaction: a commit for each of some 2,000 rows would be far
    // slower, and an early return never reaches the commit at the end.
    if (!db.transaction())
        return false;
    // FACTNO and ASSY_NO break ties between equal counts, so the same catalogue gives the same
    // assembly.
    if (!q.exec(QStringLiteral("SELECT FACTNO, ASSY_NO, COUNT(*) FROM %1PCSSSE GROUP BY FACTNO, ASSY_NO "
                               "ORDER BY COUNT(*) DESC, FACTNO, ASSY_NO LIMIT 1")
                    .arg(prefix)) ||
        !q.next())
        return fail("busy assembly");
    const QString fa = q.value(0).toString(), aa = q.value(1).toString();
    const int have = q.value(2).toInt();
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    // The lines come from other assemblies, so the busy one does not repeat its own. If it has 45
    // lines the limit is 155, which brings it to 200.
    rows.prepare(QStringLiteral("SELECT * FROM %1PCSSSE WHERE NOT (FACTNO = ? AND ASSY_NO = ?) "
                                "ORDER BY FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO LIMIT %2")
                     .arg(prefix)
                     .arg(std::max(0, 200 - have))); // SQLite reads a negative limit as none
    rows.addBindValue(fa);
    rows.addBindValue(aa);
    if (!rows.exec()) {
        qWarning("busy rows: lines to copy: %s", qPrintable(rows.lastError().text()));
        return false;
    }
    // The rows are read to the end before the first insert, since the inserts go into the table
    // this query is walking.
    std::vector<QVariantList> copies;
    while (rows.next()) {
        QVariantList r;
        for (int i = 0; i < rows.record().count(); ++i)
            r << rows.value(i);
        copies.push_back(r);
    }
    const QSqlRecord rec = rows.record();
    // Finds a column by name without regard to case, because PostgreSQL folds unquoted names to
    // lower case and reports FACTNO as factno.
    auto column = [&](const char *name) {
        for (int i = 0; i < rec.count(); ++i)
            if (rec.fieldName(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int cAssy = column("ASSY_NO"), cItem = column("ITEM_NO"), cChildMaker = column("FACTNOCHIL"),
              cChild = column("PCS_NO");
    const int cFactNo = column("FACTNO");
    // The insert names no columns, so it relies on the SELECT * order being the table's order and
    // needs one placeholder per column: three columns would give VALUES (?,?,?).
    QString insert = QStringLiteral("INSERT INTO %1PCSSSE VALUES (").arg(prefix);
    for (int i = 0; i < rec.count(); ++i)
        insert += i ? QStringLiteral(",?") : QStringLiteral("?");
    insert += QLatin1Char(')');
    QSqlQuery ins(db);
    if (!ins.prepare(insert))
        return fail("insert");
    // Running numbers from 90000 keep the copies apart even where their source lines had the same
    // item number: 155 copies take 90000 to 90154.
    int item = 90000;
    for (QVariantList r : copies) {
        r[cFactNo] = fa;
        r[cAssy] = aa;
        r[cItem] = QString::number(item++);
        for (int i = 0; i < r.size(); ++i)
            ins.bindValue(i, r[i]);
        if (!ins.exec())
            return fail("copy line");
    }

    // This count runs after the copies are in, so they count towards the part's uses. Lines with
    // an empty PCS_NO name no part and are left out.
    if (!q.exec(
            QStringLiteral("SELECT FACTNOCHIL, PCS_NO, COUNT(*) FROM %1PCSSSE WHERE PCS_NO <> '' GROUP BY "
                           "FACTNOCHIL, PCS_NO ORDER BY COUNT(*) DESC, FACTNOCHIL, PCS_NO LIMIT 1")
                .arg(prefix)) ||
        !q.next())
        return fail("common part");
    const QString pm = q.value(0).toString(), pn = q.value(1).toString();
    // One existing line of the part serves as the template; it fills the columns that the loop
    // below does not overwrite.
    QSqlQuery tmpl(db);
    tmpl.prepare(
        QStringLiteral("SELECT * FROM %1PCSSSE WHERE FACTNOCHIL = ? AND PCS_NO = ? LIMIT 1").arg(prefix));
    tmpl.addBindValue(pm);
    tmpl.addBindValue(pn);
    if (!tmpl.exec() || !tmpl.next())
        return fail("line of the common part");
    QVariantList line;
    for (int i = 0; i < rec.count(); ++i)
        line << tmpl.value(i);
    std::vector<std::pair<QString, QString>> assemblies;
    if (!q.exec(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1SSE ORDER BY FACTNO, ASSY_NO").arg(prefix)))
        return fail("assemblies");
    while (q.next())
        assemblies.emplace_back(q.value(0).toString(), q.value(1).toString());
    // With 10,000 assemblies the step is 5, and 2,000 steps reach from index 0 to 9995. Below
    // 2,000 assemblies the division gives 0, and without the lower bound of 1 the loop would stay
    // on the first assembly.
    const size_t step = std::max<size_t>(1, assemblies.size() / 2000);
    for (size_t i = 0, n = 0; i < assemblies.size() && n < 2000; i += step, ++n) {
        QVariantList r = line;
        r[cFactNo] = assemblies[i].first;
        r[cAssy] = assemblies[i].second;
        // The number lies above the range of the copied lines, so it does not clash with them if
        // the busy assembly is among those chosen.
        r[cItem] = QStringLiteral("99999");
        r[cChildMaker] = pm;
        r[cChild] = pn;
        for (int k = 0; k < r.size(); ++k)
            ins.bindValue(k, r[k]);
        if (!ins.exec())
            return fail("common line");
    }
    return db.commit();
}

// The catalogue of the back end, made once: generated, then the busy rows added.
bool PrepareCatalogue(bool pg) {
    // One entry per back end: -1 not tried yet, 0 failed, 1 ready.
    static int state[2] = {-1, -1};
    if (state[pg] >= 0)
        return state[pg] == 1;
    // Marked as failed before the work starts, so the early returns below count as a failure and
    // later benchmarks do not try again.
    state[pg] = 0;
    const QString connection = QStringLiteral("bench.setup");
    bool ok = false;
    if (pg) {
        if (bench::PgConnInfo().isEmpty())
            return false;
        {
            // The inner block ends the life of db before removeDatabase is called at the end; Qt
            // warns that a connection is still in use while a QSqlDatabase object refers to it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setConnectOptions(bench::PgConnInfo());
            if (!db.open())
                return false;
            ok = bench::PgSchemaFilled(db, PgSchema());
            if (!ok) {
                const QString folder = bench::DataRoot() + QStringLiteral("/pg-lines-") + bench::Parts();
                QDir().mkpath(folder);
                // execute waits for the generator to end and gives its exit code, or a negative
                // value if it could not start or crashed. The busy rows are therefore added only
                // after a run that returned 0.
                ok = QProcess::execute(bench::Mkcatalogue(),
                                       {QStringLiteral("--out"), folder, QStringLiteral("--size"),
                                        bench::Parts(), QStringLiteral("--pg"), bench::PgConnInfo(),
                                        QStringLiteral("--schema"), PgSchema()}) == 0 &&
                     AddBusyRows(db, PgSchema() + QLatin1Char('.'));
                if (!ok) // not kept half made: the next run starts again
                    QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(PgSchema()));
                else // statistics are a help to the plans, not a part of the catalogue
                    bench::AnalyzeSchema(db, PgSchema());
            }
            db.close();
        }
    } else {
        const QString folder = SqliteFolder();
        ok = QFileInfo::exists(folder + QStringLiteral("/PELMORA.MDB"));
        if (!ok) {
            // The catalogue is built under another name and renamed when complete, so an
            // interrupted run leaves no folder that the check above would accept. What such a run
            // left behind is removed first.
            const QString building = folder + QStringLiteral(".part");
            QDir(building).removeRecursively();
            QDir().mkpath(building);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            // This only sets the name. The file is opened further down, after the generator has
            // written it.
            db.setDatabaseName(building + QStringLiteral("/PELMORA.MDB"));
            ok = QProcess::execute(bench::Mkcatalogue(), {QStringLiteral("--out"), building,
                                                          QStringLiteral("--size"), bench::Parts()}) == 0 &&
                 db.open() && AddBusyRows(db, QString());
            // Closed before the rename, because Windows does not rename a folder that holds an
            // open file.
            db.close();
            ok = ok && QDir().rename(building, folder);
        }
    }
    QSqlDatabase::removeDatabase(connection);
    state[pg] = ok ? 1 : 0;
    return ok;
}

// Puts the shared globals on one back end; false if any step fails. The table goes before the
// catalogue it reads is closed, and the session is reset so that a schema prefix from PostgreSQL
// does not reach the SQLite queries.
bool OpenBackend(bool pg) {
    delete TabPcsSse1;
    TabPcsSse1 = nullptr;
    CloseCatalogue();
    CatalogueSession = {};
    if (!PrepareCatalogue(pg))
        return false;
    QString folder;
    if (pg) {
        // Static, so the folder with the connection file stays until the program ends and not just
        // until this function returns.
        static QTemporaryDir cnkDir;
        folder = cnkDir.path();
        if (!bench::WriteConnectionFile(folder, PgSchema()))
            return false;
    } else {
        folder = SqliteFolder();
    }
    int mode = 0;
    if (OpenCatalogue(folder, mode) != 1)
        return false;
    // Made only once the catalogue is open; LinesTableRows walks the lines through this global.
    TabPcsSse1 = new TAssyPartTable;
    return TabPcsSse1->Open(0, 0, 0) == 1;
}

// The assembly whose line count is nearest to 200, and the part used in most assemblies.
struct Subjects {
    QString factno, assy;
    int lines = 0;
    QString partMaker, part;
    // Counted in lines, so an assembly that holds the part on two lines adds two.
    int uses = 0;
    QString top; // a top level that does not hold the part: the walk must look everywhere
};

// Works on whichever catalogue is open, so OpenBackend must have succeeded before. A query that
// fails or finds nothing leaves its fields empty or zero.
Subjects FindSubjects() {
    Subjects s;
    const QString p = CatalogueSession.SchemaPrefix;
    // The order is by distance from 200: an assembly of 200 lines scores 0 and one of 45 scores
    // 155, so the filled assembly comes first.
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
    // The last product in key order, written as FACTNO, tab, ASSY_NO, tab, the form
    // WhereUsedAnswer hands to SetTarget.
    if (r.ok && !r.rows.empty())
        s.top =
            r.rows.back()[0].toString() + QLatin1Char('\t') + r.rows.back()[1].toString() + QLatin1Char('\t');
    return s;
}

// The counts go over the whole lines table, so they are made once per back end and kept. The first
// call for a back end must come while that back end is the open one.
const Subjects &SubjectsFor(bool pg) {
    static Subjects s[2];
    static bool found[2] = {false, false};
    if (!found[pg]) {
        s[pg] = FindSubjects();
        found[pg] = true;
    }
    return s[pg];
}

// The subjects on the back end's catalogue, opened afresh; null (the benchmark skipped) without it.
const Subjects *Opened(benchmark::State &state, bool pg) {
    if (!OpenBackend(pg)) {
        // SkipWithError does not leave the benchmark function, so the null tells the caller to
        // return before its timing loop.
        state.SkipWithError("catalogue not available");
        return nullptr;
    }
    return &SubjectsFor(pg);
}

// The SQL catalogue's road: the query of the assembly's lines, a display row for each.
void PartListRows(benchmark::State &state, bool pg) {
    const Subjects *subjects = Opened(state, pg);
    if (!subjects)
        return;
    const Subjects &s = *subjects;
    int rows = 0;
    for (auto _ : state) {
        // Made inside the loop, so each iteration pays for the query and not just for reading rows
        // already held.
        TPartList list;
        rows = 0;
        if (list.Open(s.factno + QLatin1Char('\t') + s.assy)) {
            // After a successful Open the list already stands on its first line; calling recnext
            // before the first fill would lose that line.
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
    const Subjects *subjects = Opened(state, pg);
    if (!subjects)
        return;
    const Subjects &s = *subjects;
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        // Set inside the timed loop, so the cost of positioning on the assembly is part of the
        // figure. The walk ends when recfirst or recnext returns 0.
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
    const Subjects *subjects = Opened(state, pg);
    if (!subjects)
        return;
    const Subjects &s = *subjects;
    qint64 walked = 0, queries = 0;
    int found = 0;
    for (auto _ : state) {
        TWhereUsed w;
        w.SetTarget(s.top);
        found = w.MatchesTarget(s.partMaker, s.part);
        // Taken while w still exists. Each iteration starts a new object, so the counters show one
        // answer and not a sum.
        walked = w.walkedItems;
        queries = w.lineQueries;
    }
    state.counters["uses"] = s.uses;
    state.counters["walked"] = double(walked);
    state.counters["queries"] = double(queries);
    state.counters["found"] = found;
}

// The parts-list query and the ancestors of the common part, as the raw engines run them.
QString AncestorsSql(const QString &prefix) {
    // UNION, unlike UNION ALL, drops pairs already found. If B and C hold the part and A holds
    // both, A is reached twice but kept and followed once, and a loop in the data would also come
    // to an end. Both %1 marks receive the same prefix.
    return QStringLiteral(
               "WITH RECURSIVE up(f, a) AS (SELECT FACTNO, ASSY_NO FROM %1PCSSSE WHERE FACTNOCHIL = ? "
               "AND PCS_NO = ? UNION SELECT l.FACTNO, l.ASSY_NO FROM %1PCSSSE l JOIN up ON "
               "l.FACTNOCHIL = up.f AND l.PCS_NO = up.a) SELECT f, a FROM up")
        .arg(prefix);
}

// Runs the program's own parts list once to obtain its SQL text, so the raw engines time the same
// query. If the back end does not open the text stays empty, which RawSqlite and RawPostgres
// report as a skipped benchmark.
QString PartListSql(bool pg) {
    static QString sql[2];
    if (sql[pg].isEmpty() && OpenBackend(pg)) {
        const Subjects &s = SubjectsFor(pg);
        TPartList list;
        list.Open(s.factno + QLatin1Char('\t') + s.assy);
        sql[pg] = list.LastSql();
    }
    return sql[pg];
}

void RawSqlite(benchmark::State &state, const QString &sql, const QStringList &values) {
    // A negative cache_size is in KiB, so this allows 64 MiB of page cache.
    const bench::RawSqlite raw(SqliteFolder(), "PRAGMA cache_size=-65536");
    if (sql.isEmpty() || !raw.Ok()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(raw.Db(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(raw.Db()));
        return;
    }
    // The bytes are bound as SQLITE_STATIC, which means SQLite reads them in place without a copy;
    // v must stay unchanged until the last run is over.
    std::vector<QByteArray> v;
    for (const QString &x : values)
        v.push_back(x.toUtf8());
    char buf[512];
    int rows = 0;
    auto run = [&] {
        // SQLite numbers its parameters from 1, hence the i + 1.
        for (size_t i = 0; i < v.size(); ++i)
            sqlite3_bind_text(st, int(i) + 1, v[i].constData(), int(v[i].size()), SQLITE_STATIC);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const int n = std::min(sqlite3_column_bytes(st, c), 511);
                // For a NULL or empty value sqlite3_column_blob may return a null pointer, which
                // memcpy must not be given. Longer values are cut to 511 bytes to fit buf.
                if (n > 0)
                    std::memcpy(buf, sqlite3_column_blob(st, c), size_t(n));
                benchmark::DoNotOptimize(buf);
            }
            ++rows;
        }
        // Makes the statement ready to be stepped from the start again, which the next run needs
        // before it can bind.
        sqlite3_reset(st);
    };
    // An untimed run first, so the timed ones do not carry the cost of the first page reads.
    run();
    for (auto _ : state)
        run();
    state.counters["rows"] = rows;
    sqlite3_finalize(st);
}

#ifdef PELMORA_HAVE_LIBPQ
// The text is taken by value because its placeholders are rewritten here.
void RawPostgres(benchmark::State &state, QString sql, const QStringList &values) {
    PGconn *conn = PQconnectdb(bench::PgConnInfo().toUtf8().constData());
    if (sql.isEmpty() || PQstatus(conn) != CONNECTION_OK) {
        state.SkipWithError("PostgreSQL not available");
        // PQconnectdb returns an object even when the connection fails, so it has to be released
        // on this path too.
        PQfinish(conn);
        return;
    }
    // libpq wants numbered parameters. Each pass replaces the first ? left, so "f = ? AND a = ?"
    // becomes "f = $1 AND a = $2", and the loop ends when none remains.
    for (int n = 1; sql.contains(QLatin1Char('?')); ++n)
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("$%1").arg(n));
    // Prepared once outside the timing. The null type list leaves the parameter types to the
    // server.
    PGresult *p = PQprepare(conn, "raw", sql.toUtf8().constData(), int(values.size()), nullptr);
    const bool prepared = PQresultStatus(p) == PGRES_COMMAND_OK;
    PQclear(p);
    if (!prepared) {
        // The message belongs to the connection, so it is read before PQfinish frees it.
        state.SkipWithError(PQerrorMessage(conn));
        PQfinish(conn);
        return;
    }
    std::vector<QByteArray> v;
    std::vector<const char *> ptrs;
    for (const QString &x : values)
        v.push_back(x.toUtf8());
    // ptrs only borrows the bytes held in v, so v has to outlive the runs.
    for (const QByteArray &b : v)
        ptrs.push_back(b.constData());
    char buf[512];
    int rows = 0;
    auto run = [&] {
        // Null lengths and formats mean zero-terminated text values, and the final 0 asks for text
        // results. The whole result is in memory when this returns, unlike SQLite's row by row
        // stepping.
        PGresult *r = PQexecPrepared(conn, "raw", int(ptrs.size()), ptrs.data(), nullptr, nullptr, 0);
        rows = PQntuples(r);
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < PQnfields(r); ++c) {
                const int n = std::min(PQgetlength(r, i, c), 511);
                std::memcpy(buf, PQgetvalue(r, i, c), size_t(n));
                benchmark::DoNotOptimize(buf);
            }
        PQclear(r);
    };
    run();
    for (auto _ : state)
        run();
    state.counters["rows"] = rows;
    PQfinish(conn);
}
#endif

void BM_PartListQuery_SqliteRaw(benchmark::State &state) {
    // Comes before SubjectsFor, because its first call opens the back end that FindSubjects
    // queries.
    const QString sql = PartListSql(false);
    const Subjects &s = SubjectsFor(false);
    RawSqlite(state, sql, {s.factno, s.assy});
}
void BM_Ancestors_SqliteRaw(benchmark::State &state) {
    const Subjects *subjects = Opened(state, false);
    if (!subjects)
        return;
    const Subjects &s = *subjects;
    RawSqlite(state, AncestorsSql(QString()), {s.partMaker, s.part});
}
#ifdef PELMORA_HAVE_LIBPQ
void BM_PartListQuery_PostgresRaw(benchmark::State &state) {
    const QString sql = PartListSql(true);
    const Subjects &s = SubjectsFor(true);
    RawPostgres(state, sql, {s.factno, s.assy});
}
void BM_Ancestors_PostgresRaw(benchmark::State &state) {
    const Subjects *subjects = Opened(state, true);
    if (!subjects)
        return;
    const Subjects &s = *subjects;
    // The raw connection sets no search path of its own, so the schema is written in front of each
    // table name.
    RawPostgres(state, AncestorsSql(PgSchema() + QLatin1Char('.')), {s.partMaker, s.part});
}
#endif

// BENCHMARK registers functions that take the state alone, so these wrappers fix the back end.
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

// Measured by the wall clock: CPU time of this process would miss the work done in the PostgreSQL
// server.
BENCHMARK(BM_PartListRows_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinesTableRows_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartListQuery_SqliteRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WhereUsed_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ancestors_SqliteRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartListRows_Postgres)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WhereUsed_Postgres)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef PELMORA_HAVE_LIBPQ
BENCHMARK(BM_PartListQuery_PostgresRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ancestors_PostgresRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

// The application object comes first because Qt needs it to load its SQL driver plugins. The table
// and the catalogue are released while it still exists, in the same order as in OpenBackend.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bench::RunBenchmarks(argc, argv);
    delete TabPcsSse1;
    TabPcsSse1 = nullptr;
    CloseCatalogue();
    return 0;
}
