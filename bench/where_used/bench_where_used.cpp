// Where as the user waits for it: the request to show a busy part, which for a part lists the assemblies
// that use it, through the running program (home window, viewer frame open on another assembly, drawing
// view), until that list has painted. The
// first Where after the catalogue opens (a new program each time) and the repeats in the same program.
// Beside it, the warm anchor: the rows the list shows (the part's lines with their assemblies'
// descriptions in the dictionary's words) read by one query on SQLite's and libpq's own API, fetched
// to the last cell; and the cold anchor of a first Where: that query on a connection just opened (SQLite:
// its page cache empty; the server: a session that has planned nothing). Wall-clock times, on the generated
// million-part catalogue, SQLite and PostgreSQL. Aim: the first Where within 500 ms (aim_ms).
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data): catalogue-<parts> and pg-<parts> (the
// schema bench_parts_<parts>), shared with bench_viewer; PELMORA_BENCH_PARTS: catalogue size (default
// 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the server runs;
// PELMORA_BENCH_WHERE_PART: the part ("FACTNO<tab>NUMBER"; default the part most lines use).
#include "bench/common/bench_data.h"
#include "bench/common/bench_main.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/where_used.h"
#include "dialogs/relation_list_dlg.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "shell/main_frame.h"
#include "tests/support/program_start.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#ifdef PELMORA_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QChar kTab = QLatin1Char('\t');

QString Folder(bool pg) {
    if (pg)
        return bench::PgCatalogue();
    return bench::SqliteCatalogue();
}

// The part of the benchmark: the variable's, else the one most lines use (found once per back end).
QString BusyPart(bool pg) {
    static QString found[2];
    const QString given = bench::Env("PELMORA_BENCH_WHERE_PART");
    if (!given.isEmpty())
        return given;
    if (found[pg].isEmpty()) {
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral("SELECT FACTNOCHIL, PCS_NO, COUNT(*) FROM %1PCSSSE WHERE PCS_NO <> '' GROUP BY "
                           "FACTNOCHIL, PCS_NO ORDER BY COUNT(*) DESC, FACTNOCHIL, PCS_NO LIMIT 1")
                .arg(CatalogueSession.SchemaPrefix),
            {});
        if (r.ok && !r.rows.empty())
            found[pg] =
                r.rows[0].value(0).toString().trimmed() + kTab + r.rows[0].value(1).toString().trimmed();
    }
    return found[pg];
}

// Watches for the list of Where: when its grid has painted, the time is taken and the list is left
// without a choice.
class ListWatch : public QObject {
public:
    QElapsedTimer clock;
    double shownMs = -1;
    int rows = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || shownMs >= 0)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        auto *dlg = w ? qobject_cast<TRelationListDlg *>(w->window()) : nullptr;
        if (!dlg || !dlg->Grid() || !(w == dlg->Grid() || dlg->Grid()->isAncestorOf(w)))
            return false;
        shownMs = double(clock.nsecsElapsed()) / 1e6;
        rows = dlg->Grid()->GetMaxRows();
        QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
        return false;
    }
};

// An assembly of one drawing page and no revisions: the viewer opens on it without asking anything.
QString QuietAssembly() {
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT d.FACTNO, d.ASSY_NO FROM %1SSEDRAW d JOIN %1SSE s ON s.FACTNO = d.FACTNO AND "
                       "s.ASSY_NO = d.ASSY_NO WHERE COALESCE(s.HASSER, 'F') <> 'T' GROUP BY d.FACTNO, "
                       "d.ASSY_NO HAVING COUNT(*) = 1 ORDER BY d.FACTNO, d.ASSY_NO LIMIT 1")
            .arg(CatalogueSession.SchemaPrefix),
        {});
    return r.ok && !r.rows.empty()
               ? r.rows[0].value(0).toString().trimmed() + kTab + r.rows[0].value(1).toString().trimmed()
               : QString();
}

// The user's folder the programs of a run share, one after the other: their profile keeps what a
// program wrote, as a user's does.
const QString &Home() {
    static QTemporaryDir home;
    static const QString path = home.path();
    return path;
}

// A catalogue file not yet known sound is checked in the background after it opens, once: the programs
// are timed as a user has them on the file from then on, the check done (the first program waits for it).
void WaitForFileCheck(const QString &folder) {
    const QFileInfo file(folder + QStringLiteral("/PELMORA.MDB"));
    if (!file.exists())
        return;
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(file.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16));
    const QDeadlineTimer deadline(600000);
    while (ProfileGetString(QStringLiteral("CatalogueChecks"), key).isEmpty() && !deadline.hasExpired())
        support::ProgramStart::Settle(20);
}

// The running program on one catalogue, its viewer open on another assembly.
struct Program {
    MessageBoxRecorder boxes;
    std::unique_ptr<support::ProgramStart> start;
    QString part;
    bool ok = false;

    Program(bool pg, const QString &folder) {
        start = std::make_unique<support::ProgramStart>(Home(), folder);
        support::ProgramStart::Settle(50);
        if (!support::ProgramStart::CatalogueOpen())
            return;
        WaitForFileCheck(folder);
        part = BusyPart(pg);
        quiet = QuietAssembly();
        ok = !part.isEmpty() && !quiet.isEmpty() && ShowQuietAssembly();
    }

    // Shows the assembly that asks nothing (the first one opens the viewer); false when it did not show.
    bool ShowQuietAssembly() {
        PostAppMessage(start->Home(), UM_DDEPUBLISH, 10, 0, quiet);
        auto shown = [&] {
            TDrawViewWnd *view = support::ProgramStart::View();
            return view && view->CurrentItemKey.section(kTab, 0, 1) == quiet;
        };
        const QDeadlineTimer deadline(20000);
        while (!shown() && !deadline.hasExpired())
            support::ProgramStart::Settle(10);
        support::ProgramStart::Settle(300);
        return shown();
    }

    QString quiet;

    // The request to show the part, which for a part is Where: the milliseconds until the list of its
    // assemblies painted, negative when it did not within a minute.
    double Where(ListWatch &watch) {
        if (!ShowQuietAssembly())
            return -1;
        watch.shownMs = -1;
        watch.clock.start();
        PostAppMessage(start->Home(), UM_DDEPUBLISH, 10, 0, part);
        const QDeadlineTimer deadline(60000);
        while (watch.shownMs < 0 && !deadline.hasExpired())
            support::ProgramStart::Settle(1);
        support::ProgramStart::Settle(20);
        return watch.shownMs;
    }
};

void Report(benchmark::State &state, std::vector<double> samples, int rows, bool first) {
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["max_ms"] = samples.back();
    if (rows > 0)
        state.counters["rows"] = rows;
    if (first)
        state.counters["aim_ms"] = 500;
}

// The first Where of a program just started on the catalogue: each iteration starts a program.
void FirstWhere(benchmark::State &state, bool pg) {
    const QString folder = Folder(pg);
    if (folder.isEmpty()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    ListWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>(pg, folder);
        state.ResumeTiming();
        if (!program->ok) {
            state.SkipWithError("the program did not show the part");
            break;
        }
        const double ms = program->Where(watch);
        if (ms < 0) {
            state.SkipWithError("the list did not show");
            break;
        }
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&watch);
    Report(state, samples, watch.rows, true);
}

// Where again in the same program, after a first one that is not timed.
void RepeatedWhere(benchmark::State &state, bool pg) {
    const QString folder = Folder(pg);
    if (folder.isEmpty()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    auto program = std::make_unique<Program>(pg, folder);
    if (!program->ok) {
        state.SkipWithError("the program did not show the part");
        return;
    }
    ListWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<double> samples;
    if (program->Where(watch) < 0)
        state.SkipWithError("the list did not show");
    else
        for (auto _ : state) {
            const double ms = program->Where(watch);
            if (ms < 0) {
                state.SkipWithError("the list did not show");
                break;
            }
            samples.push_back(ms);
            state.SetIterationTime(ms / 1000);
        }
    qApp->removeEventFilter(&watch);
    Report(state, samples, watch.rows, false);
}

double RssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The program's memory along the route of the issue: the catalogue opened, Where of the busy part, Top
// Levels of it, two items shown by request, and the program left waiting for two seconds (resident MB after
// each step). One program; its iteration is the whole route.
void MemoryRoute(benchmark::State &state, bool pg) {
    const QString folder = Folder(pg);
    if (folder.isEmpty()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    ListWatch watch;
    qApp->installEventFilter(&watch);
    double start = 0, opened = 0, where = 0, top = 0, shown = 0, idle = 0, topMs = -1, topRows = 0;
    for (auto _ : state) {
        start = RssMb();
        auto program = std::make_unique<Program>(pg, folder);
        if (!program->ok) {
            state.SkipWithError("the program did not show the part");
            break;
        }
        opened = RssMb();
        if (program->Where(watch) < 0) {
            state.SkipWithError("the list did not show");
            break;
        }
        where = RssMb();
        watch.shownMs = -1;
        watch.clock.start();
        support::ProgramStart::View()->RunMoveOnPart(16223, program->part, true);
        const QDeadlineTimer deadline(60000);
        while (watch.shownMs < 0 && !deadline.hasExpired())
            support::ProgramStart::Settle(1);
        support::ProgramStart::Settle(20);
        topMs = watch.shownMs;
        topRows = watch.rows;
        top = RssMb();
        program->ShowQuietAssembly();
        program->ShowQuietAssembly();
        shown = RssMb();
        support::ProgramStart::Settle(2000);
        idle = RssMb();
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&watch);
    state.counters["rssStartMB"] = start;
    state.counters["rssOpenMB"] = opened;
    state.counters["rssWhereMB"] = where;
    state.counters["rssTopLevelsMB"] = top;
    state.counters["rssShownMB"] = shown;
    state.counters["rssIdleMB"] = idle;
    state.counters["topLevelsMs"] = topMs;
    state.counters["topLevelsRows"] = topRows;
}

// A top level that does not hold the part: the where-used test must look at everything above it.
QString TopWithout(const QString &part) {
    const CatalogueRows r =
        QueryCatalogue(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1PRODUCT ORDER BY FACTNO, ASSY_NO")
                           .arg(CatalogueSession.SchemaPrefix),
                       {});
    for (auto it = r.rows.crbegin(); it != r.rows.crend(); ++it) {
        const QString top =
            it->value(0).toString().trimmed() + kTab + it->value(1).toString().trimmed() + kTab;
        TWhereUsed probe;
        probe.SetTarget(top);
        if (probe.MatchesTarget(part.section(kTab, 0, 0), part.section(kTab, 1, 1)) == 0)
            return top;
    }
    return {};
}

// The where-used test a list restricted to an assembly makes for each part (the shared memory emptied
// as a new listing does): the busy part against a top level that does not hold it. "first" in a program
// just started (the viewer open), the repeats after it.
void WhereUsedTest(benchmark::State &state, bool pg, bool first) {
    const QString folder = Folder(pg);
    if (folder.isEmpty()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    std::unique_ptr<Program> program;
    QString top;
    std::vector<double> samples;
    qint64 walked = 0;
    for (auto _ : state) {
        if (first || !program) {
            state.PauseTiming();
            program.reset();
            program = std::make_unique<Program>(pg, folder);
            top = program->ok ? TopWithout(program->part) : QString();
            if (!first) // the repeats begin after one test
                TWhereUsed().MatchesTarget(program->part.section(kTab, 0, 0),
                                           program->part.section(kTab, 1, 1));
            state.ResumeTiming();
        }
        if (top.isEmpty()) {
            state.SkipWithError("no top level without the part");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        WhereUsed.SetTarget(QString());
        WhereUsed.SetTarget(top);
        const qint64 walkedBefore = WhereUsed.walkedItems;
        const int found =
            WhereUsed.MatchesTarget(program->part.section(kTab, 0, 0), program->part.section(kTab, 1, 1));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(found);
        walked = WhereUsed.walkedItems - walkedBefore;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    WhereUsed.SetTarget(QString());
    state.counters["walked"] = double(walked);
    Report(state, samples, 0, first);
}

// The raw walk query: every line above the part, by one recursive query, fetched to the last cell.
QString WalkSql(const QString &prefix, bool numbered) {
    auto p = [&](int n) { return numbered ? QStringLiteral("$%1").arg(n) : QStringLiteral("?"); };
    return QStringLiteral(
               "WITH RECURSIVE up(cf, ca, f, a, sn, snc, nit, pg, it, ps, p2) AS (SELECT FACTNOCHIL, PCS_NO, "
               "FACTNO, ASSY_NO, SN_NO, SN_NO_CHIL, NOTINTREE, DPAGE, ITEM_NO, POS_NO, POS2 FROM %1PCSSSE "
               "WHERE "
               "FACTNOCHIL = %2 AND PCS_NO = %3 UNION SELECT l.FACTNOCHIL, l.PCS_NO, l.FACTNO, l.ASSY_NO, "
               "l.SN_NO, l.SN_NO_CHIL, l.NOTINTREE, l.DPAGE, l.ITEM_NO, l.POS_NO, l.POS2 FROM %1PCSSSE l "
               "JOIN up "
               "ON l.FACTNOCHIL = up.f AND l.PCS_NO = up.a) SELECT up.cf, up.ca, up.f, up.a, up.sn, up.snc, "
               "up.nit, s.HASSER, s.SER FROM up LEFT JOIN %1SSE s ON s.FACTNO = up.f AND s.ASSY_NO = up.a")
        .arg(prefix, p(1), p(2));
}

// The list's rows in one statement: the part's lines, their assemblies and the description's words.
QString AnchorSql(const QString &prefix, bool numbered) {
    auto p = [&](int n) { return numbered ? QStringLiteral("$%1").arg(n) : QStringLiteral("?"); };
    return QStringLiteral(
               "SELECT l.FACTNO, l.ASSY_NO, l.SN_NO, l.ITEM_NO, l.POS_NO, l.POS2, l.QTY, l.ITEM_SET, "
               "l.HIDEREF, l.FACTNOCHIL, s.SPEC, d.DESC0, p.INTERNO, p.HIDEPARTNO FROM %1PCSSSE l "
               "LEFT JOIN %1SSE s ON s.FACTNO = l.FACTNO AND s.ASSY_NO = l.ASSY_NO LEFT JOIN %1DICT d ON "
               "d.CODE = s.DESCR LEFT JOIN %1PCS p ON p.FACTNO = l.FACTNO AND p.PCS_NO = l.ASSY_NO WHERE "
               "l.FACTNOCHIL = %2 AND l.PCS_NO = %3 ORDER BY l.SN_NO_CHIL, l.FACTNO, l.ASSY_NO, l.SN_NO, "
               "l.DPAGE, l.ITEM_NO, l.POS_NO, l.POS2")
        .arg(prefix, p(1), p(2));
}

// The part the program benches on the back end (its catalogue opened once, for the lookup).
QString AnchorPart(bool pg, const QString &folder) {
    const QString given = bench::Env("PELMORA_BENCH_WHERE_PART");
    if (!given.isEmpty())
        return given;
    Program program(pg, folder);
    return program.part;
}

// Times each run of the anchor's query after a warm one, as the program's repeats are.
void TimeEachRun(benchmark::State &state, const std::function<void()> &run) {
    run();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        run();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// The list's query on a connection just opened, as a program just started has it: its statement and every
// page it reads are new to the connection (the file's pages stay in the system's cache), once per iteration.
void ColdAnchorSqlite(benchmark::State &state) {
    const QString folder = Folder(false);
    const QString part = folder.isEmpty() ? QString() : AnchorPart(false, folder);
    if (part.isEmpty()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const QByteArray sql = AnchorSql(QString(), false).toUtf8();
    const QByteArray f = part.section(kTab, 0, 0).toUtf8(), n = part.section(kTab, 1, 1).toUtf8();
    int rows = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bench::RawSqlite raw(folder, bench::kLayerPragmas);
        sqlite3_stmt *stmt = nullptr;
        if (!raw.Ok() || sqlite3_prepare_v2(raw.Db(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError("catalogue not available");
            break;
        }
        sqlite3_bind_text(stmt, 1, f.constData(), int(f.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, n.constData(), int(n.size()), SQLITE_STATIC);
        rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        }
        sqlite3_finalize(stmt);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["rows"] = rows;
    Report(state, samples, 0, false);
}

void AnchorSqlite(benchmark::State &state, bool walk) {
    const QString folder = Folder(false);
    const QString part = folder.isEmpty() ? QString() : AnchorPart(false, folder);
    bench::RawSqlite raw(folder, bench::kLayerPragmas);
    if (part.isEmpty() || !raw.Ok()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const QByteArray sql = (walk ? WalkSql(QString(), false) : AnchorSql(QString(), false)).toUtf8();
    const QByteArray f = part.section(kTab, 0, 0).toUtf8(), n = part.section(kTab, 1, 1).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(raw.Db(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(raw.Db()));
        return;
    }
    int rows = 0;
    size_t bytes = 0;
    auto run = [&] {
        rows = 0;
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, f.constData(), int(f.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, n.constData(), int(n.size()), SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                sqlite3_column_text(stmt, c);
                bytes += size_t(sqlite3_column_bytes(stmt, c));
            }
        }
    };
    TimeEachRun(state, run);
    sqlite3_finalize(stmt);
    state.counters["rows"] = rows;
    benchmark::DoNotOptimize(bytes);
}

#ifdef PELMORA_HAVE_LIBPQ
void AnchorPg(benchmark::State &state, bool walk) {
    const QString folder = Folder(true);
    const QString part = folder.isEmpty() ? QString() : AnchorPart(true, folder);
    if (part.isEmpty()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    PGconn *conn = PQconnectdb(bench::PgConnInfo().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        state.SkipWithError("no server");
        PQfinish(conn);
        return;
    }
    const QString prefix = bench::PgSchema() + QLatin1Char('.');
    const QByteArray sql = (walk ? WalkSql(prefix, true) : AnchorSql(prefix, true)).toUtf8();
    PGresult *prep = PQprepare(conn, "where_used", sql.constData(), 2, nullptr);
    const bool prepared = PQresultStatus(prep) == PGRES_COMMAND_OK;
    PQclear(prep);
    if (!prepared) {
        state.SkipWithError(PQerrorMessage(conn));
        PQfinish(conn);
        return;
    }
    const QByteArray f = part.section(kTab, 0, 0).toUtf8(), n = part.section(kTab, 1, 1).toUtf8();
    const char *values[2] = {f.constData(), n.constData()};
    int rows = 0;
    size_t bytes = 0;
    auto run = [&] {
        PGresult *r = PQexecPrepared(conn, "where_used", 2, values, nullptr, nullptr, 0);
        rows = PQntuples(r);
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < PQnfields(r); ++c)
                bytes += size_t(PQgetlength(r, i, c));
        PQclear(r);
    };
    TimeEachRun(state, run);
    PQfinish(conn);
    state.counters["rows"] = rows;
    benchmark::DoNotOptimize(bytes);
}

// The list's query on a server connection just made, as a program just started has it: the server's
// session has planned nothing and cached nothing for it. The connection is made outside the clock (the
// program's is made when the catalogue opens).
void ColdAnchorPg(benchmark::State &state) {
    const QString folder = Folder(true);
    const QString part = folder.isEmpty() ? QString() : AnchorPart(true, folder);
    if (part.isEmpty()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const QByteArray sql = AnchorSql(bench::PgSchema() + QLatin1Char('.'), true).toUtf8();
    const QByteArray f = part.section(kTab, 0, 0).toUtf8(), n = part.section(kTab, 1, 1).toUtf8();
    const char *values[2] = {f.constData(), n.constData()};
    int rows = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        PGconn *conn = PQconnectdb(bench::PgConnInfo().toUtf8().constData());
        state.ResumeTiming();
        if (PQstatus(conn) != CONNECTION_OK) {
            state.SkipWithError("no server");
            PQfinish(conn);
            break;
        }
        QElapsedTimer clock;
        clock.start();
        PGresult *r = PQexecParams(conn, sql.constData(), 2, nullptr, values, nullptr, nullptr, 0);
        rows = PQntuples(r);
        size_t bytes = 0;
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < PQnfields(r); ++c)
                bytes += size_t(PQgetlength(r, i, c));
        PQclear(r);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(bytes);
        PQfinish(conn);
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["rows"] = rows;
    Report(state, samples, 0, false);
}
#endif

#define WHERE_BENCH(fn, name, ...)                                                                           \
    BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)->Unit(benchmark::kMillisecond)->UseManualTime()

WHERE_BENCH(FirstWhere, sqlite, false)->Iterations(3);
WHERE_BENCH(RepeatedWhere, sqlite, false)->Iterations(5);
WHERE_BENCH(AnchorSqlite, list_sqlite, false)->Iterations(20);
BENCHMARK(ColdAnchorSqlite)
    ->Name("ColdAnchorSqlite/list_sqlite_cold")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
WHERE_BENCH(WhereUsedTest, first_sqlite, false, true)->Iterations(3);
WHERE_BENCH(WhereUsedTest, repeat_sqlite, false, false)->Iterations(5);
WHERE_BENCH(AnchorSqlite, walk_sqlite, true)->Iterations(20);
BENCHMARK_CAPTURE(MemoryRoute, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MemoryRoute, postgresql, true)->Unit(benchmark::kMillisecond)->Iterations(1);
WHERE_BENCH(FirstWhere, postgresql, true)->Iterations(3);
WHERE_BENCH(RepeatedWhere, postgresql, true)->Iterations(5);
WHERE_BENCH(WhereUsedTest, first_postgresql, true, true)->Iterations(3);
WHERE_BENCH(WhereUsedTest, repeat_postgresql, true, false)->Iterations(5);
#ifdef PELMORA_HAVE_LIBPQ
WHERE_BENCH(AnchorPg, list_postgresql, false)->Iterations(20);
BENCHMARK(ColdAnchorPg)
    ->Name("ColdAnchorPg/list_postgresql_cold")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
WHERE_BENCH(AnchorPg, walk_postgresql, true)->Iterations(20);
#endif

} // namespace

int main(int argc, char **argv) {
    bench::PrepareApplication();
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
