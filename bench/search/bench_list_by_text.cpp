// "Desc. Contains" as the user waits for it: in the running program, Search > List with the words in
// "Desc. contains", timed on the wall clock from the click on List until the parts list has painted
// its rows; the first list after the program started (_first, a program started for each) and later
// ones (_repeat). Beside it, on a connection opened once and kept warm as the program's own, the
// codes-first query that gives the same rows: the dictionary codes whose text holds the words, then the
// parts carrying one of them or whose specification holds the words, in key order, a page of them.
// Aim: the list within 1.5x of the query on each back end (ratio: the list's time over the query's,
// both from the same run). `same_rows` is 1 when the list shows exactly the query's parts.
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue size
// (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the PostgreSQL runs
// (skipped without one); PELMORA_BENCH_FILTER: the words (default "diesel engine", the dictionary
// text of a code one part carries, so that the list is found only after the whole table).
#include "bench/common/bench_data.h"
#include "bench/common/dialog_catalogue.h"
#include "bench/common/running_program.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/search_dlg.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#ifdef PELMORA_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSearchCommand = 16191;
constexpr int kPageRows = 21; // a page of the list and one more

QString Words() {
    return bench::Env("PELMORA_BENCH_FILTER", QStringLiteral("diesel engine"));
}

QString Folder(bool pg) {
    return pg ? bench::PgCatalogue() : bench::SqliteCatalogue();
}

// The codes-first query on one back end's own API, prepared once on a connection kept open.
class CodesFirst {
public:
    explicit CodesFirst(bool pg) : pg(pg) {
        // The parts are found by one pass over the table and then put in key order: walking the key
        // order and testing each row instead is what a planner picks for ORDER BY with LIMIT, and it is
        // slower by half on the server.
        const QString sql = QStringLiteral(
            "WITH hits AS MATERIALIZED (SELECT FACTNO, PCS_NO, DESCR, INTERNO FROM %1PCS WHERE DESCR IN "
            "(SELECT CODE FROM %1DICT WHERE %2(lower(DESC0), %3) > 0) OR %2(lower(SPEC), %3) > 0) "
            "SELECT H.FACTNO, H.PCS_NO, D.DESC0, H.INTERNO FROM hits H LEFT JOIN %1DICT D ON D.CODE = "
            "H.DESCR ORDER BY H.FACTNO, H.PCS_NO LIMIT %4");
        if (!pg) {
            sqlite = std::make_unique<bench::RawSqlite>(bench::SqliteCatalogue(), bench::kLayerPragmas);
            if (!sqlite->Ok())
                return;
            const QByteArray text =
                sql.arg(QString(), QStringLiteral("instr"), QStringLiteral("?1")).arg(kPageRows).toUtf8();
            ok = sqlite3_prepare_v2(sqlite->Db(), text.constData(), -1, &statement, nullptr) == SQLITE_OK;
            return;
        }
#ifdef PELMORA_HAVE_LIBPQ
        if (bench::PgCatalogue().isEmpty())
            return;
        conn = PQconnectdb(bench::PgConnInfo().toUtf8().constData());
        if (PQstatus(conn) != CONNECTION_OK)
            return;
        const QByteArray text =
            sql.arg(bench::PgSchema() + QLatin1Char('.'), QStringLiteral("strpos"), QStringLiteral("$1"))
                .arg(kPageRows)
                .toUtf8();
        PGresult *r = PQprepare(conn, "codes_first", text.constData(), 1, nullptr);
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
#endif
    }

    ~CodesFirst() {
        sqlite3_finalize(statement);
#ifdef PELMORA_HAVE_LIBPQ
        PQfinish(conn);
#endif
    }

    bool Ok() const {
        return ok;
    }

    // The parts ("FACTNO<tab>NUMBER") the query lists for the lowered words.
    QStringList Run(const QByteArray &lowered) {
        QStringList keys;
        if (!pg) {
            sqlite3_bind_text(statement, 1, lowered.constData(), int(lowered.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList row;
                for (int c = 0; c < 4; ++c)
                    row << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
                keys << row[0] + QLatin1Char('\t') + row[1];
            }
            sqlite3_reset(statement);
            return keys;
        }
#ifdef PELMORA_HAVE_LIBPQ
        const char *values[1] = {lowered.constData()};
        PGresult *r = PQexecPrepared(conn, "codes_first", 1, values, nullptr, nullptr, 0);
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) {
            QStringList row;
            for (int c = 0; c < 4; ++c)
                row << QString::fromUtf8(PQgetvalue(r, i, c));
            keys << row[0] + QLatin1Char('\t') + row[1];
        }
        PQclear(r);
#endif
        return keys;
    }

private:
    bool pg;
    bool ok = false;
    std::unique_ptr<bench::RawSqlite> sqlite;
    sqlite3_stmt *statement = nullptr;
#ifdef PELMORA_HAVE_LIBPQ
    PGconn *conn = nullptr;
#endif
};

// Answers the Search dialog as a user does: the words typed into "Desc. contains", List clicked; the
// clock runs from the click until the parts list has painted its grid, whose parts are then read and
// the list quit.
class ListByText : public QObject {
public:
    QString words;
    QElapsedTimer clock;
    double ms = -1;
    QStringList listed;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            if (auto *search = qobject_cast<TSearchDlg *>(watched))
                QTimer::singleShot(0, search, [this, search] { Answer(search); });
            else if (auto *list = qobject_cast<TPartBrowseDlg *>(watched))
                browse = list;
        } else if (event->type() == QEvent::Paint && browse && !painted) {
            auto *w = qobject_cast<QWidget *>(watched);
            TSpread *grid = browse->Grid();
            if (w && grid && (w == grid || grid->isAncestorOf(w))) {
                painted = true;
                // Runs once the paint is done.
                QTimer::singleShot(0, browse, [this] { Painted(); });
            }
        }
        return false;
    }

private:
    QPointer<TPartBrowseDlg> browse;
    bool painted = false;

    void Answer(TSearchDlg *search) {
        auto *text = FindControl<QLineEdit>(search, TSearchDlg::kDescId);
        auto *list = FindControl<QAbstractButton>(search, TSearchDlg::kListId);
        if (text && list) {
            text->setText(words);
            clock.start();
            list->click(); // the list's own loop runs inside
        }
        search->reject();
    }

    void Painted() {
        ms = double(clock.nsecsElapsed()) / 1e6;
        TSpread *grid = browse->Grid();
        for (int row = 1; row <= grid->GetMaxRows(); ++row)
            if (const QString key = browse->Pager().KeyOf(row); !key.trimmed().isEmpty())
                listed << key.section(QLatin1Char('\t'), 0, 1);
        if (auto *quit = FindControl<QAbstractButton>(browse, TBrowseDlgBase::kQuitId))
            quit->click();
        else
            browse->reject();
    }
};

// The milliseconds from List to the painted list, with the parts listed; negative when the Search
// command was refused or the list did not show.
double ListOnce(bench::RunningProgram &program, QStringList *listed) {
    ListByText answer;
    answer.words = Words();
    qApp->installEventFilter(&answer);
    TDrawViewFrame *frame = program.Frame();
    const bool ran = frame && frame->OnCommand(kSearchCommand);
    qApp->removeEventFilter(&answer);
    *listed = answer.listed;
    return ran ? answer.ms : -1;
}

// An assembly of the catalogue to show first: the viewer it opens is where Search is given.
QString AnyAssembly(bench::RunningProgram &program) {
    (void)program;
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1SSEDRAW ORDER BY FACTNO, ASSY_NO LIMIT 1")
            .arg(CatalogueSession.SchemaPrefix),
        {});
    return r.ok && !r.rows.empty() ? r.rows[0].value(0).toString().trimmed() + QLatin1Char('\t') +
                                         r.rows[0].value(1).toString().trimmed()
                                   : QString();
}

std::unique_ptr<bench::RunningProgram> StartWithViewer(const QString &folder) {
    auto program = std::make_unique<bench::RunningProgram>(folder);
    if (!program->Ok())
        return nullptr;
    const QString assembly = AnyAssembly(*program);
    if (assembly.isEmpty() || !program->Show(assembly))
        return nullptr;
    return program;
}

QStringList Sorted(QStringList keys) {
    for (QString &k : keys)
        k = k.trimmed();
    keys.sort();
    return keys;
}

void Counters(benchmark::State &state, std::vector<double> samples, const QStringList &listed,
              const QStringList &expected) {
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["max_ms"] = samples.back();
    state.counters["rows"] = double(listed.size());
    state.counters["same_rows"] = Sorted(listed) == Sorted(expected) ? 1 : 0;
}

void ListInProgram(benchmark::State &state, bool pg, bool first) {
    bench::CloseDialogCatalogue();
    const QString folder = Folder(pg);
    CodesFirst anchor(pg);
    if (folder.isEmpty() || !anchor.Ok()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    const QStringList expected = anchor.Run(Words().toLower().toUtf8());
    std::unique_ptr<bench::RunningProgram> program;
    QStringList listed;
    if (!first) {
        program = StartWithViewer(folder);
        if (!program || ListOnce(*program, &listed) < 0) { // the first list is not timed
            state.SkipWithError("the program did not list the parts");
            return;
        }
    }
    std::vector<double> samples;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            program.reset();
            program = StartWithViewer(folder);
            state.ResumeTiming();
            if (!program) {
                state.SkipWithError("the program did not start on the catalogue");
                break;
            }
        }
        const double ms = ListOnce(*program, &listed);
        if (ms < 0) {
            state.SkipWithError("the program did not list the parts");
            break;
        }
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    Counters(state, samples, listed, expected);
    state.counters["aim_ratio"] = 1.5;
}

void CodesFirstQuery(benchmark::State &state, bool pg) {
    bench::CloseDialogCatalogue();
    if (Folder(pg).isEmpty()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    CodesFirst anchor(pg);
    if (!anchor.Ok()) {
        state.SkipWithError("the query could not be prepared");
        return;
    }
    const QByteArray words = Words().toLower().toUtf8();
    QStringList keys = anchor.Run(words); // warm, as the program's engine is
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        keys = anchor.Run(words);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    Counters(state, samples, keys, keys);
}

#define LIST_BY_TEXT(name, pg)                                                                               \
    BENCHMARK_CAPTURE(CodesFirstQuery, name, pg)                                                             \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(12);                                                                                    \
    BENCHMARK_CAPTURE(ListInProgram, name##_first, pg, true)                                                 \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(5);                                                                                     \
    BENCHMARK_CAPTURE(ListInProgram, name##_repeat, pg, false)                                               \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(12)

LIST_BY_TEXT(sqlite, false);
LIST_BY_TEXT(pg, true);

} // namespace
