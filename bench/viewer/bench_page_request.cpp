// A page as the user waits for it: a request to show an assembly goes through the request server's
// socket to the running program (home window, viewer frame, drawing view, parts-list pane), and the
// time (wall clock) ends when the view and the parts-list pane have painted the new page: tables
// positioned, the list filled, the drawing file found, opened, decoded at fit and painted with its
// overlays. Assemblies with one drawing page and with several (the page chooser opens and is answered
// at once, as a user taking the first page), each shown for the first time since the program started
// (_first) and shown again (_repeat), on the generated million-part catalogue, where every page's
// drawing is a file of its own in one large folder: SQLite with the drawings named as stored, SQLite
// with the drawings named in mixed case (as catalogues copied from Windows have them), and PostgreSQL.
// Aim: median under 100 ms (median_ms, aim_ms). The first request, which opens the viewer, is timed
// apart (open_ms). Windows are painted offscreen unless QT_QPA_PLATFORM names a platform: with "xcb" on
// a display the pages are painted on a visible window (on_screen: the share of pages shown so).
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data): catalogue-<parts>,
// catalogue-<parts>-mixedcase and pg-<parts> (the schema bench_parts_<parts>, shared with
// bench_navigation and bench_search); PELMORA_BENCH_PARTS: catalogue size (default 1000000);
// PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the server run.
#include "bench/common/bench_data.h"
#include "bench/common/running_program.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

enum Config { Sqlite, SqliteMixedCase, Postgres };

// The catalogue folder of a configuration, generated once; empty when it cannot be had.
QString Folder(Config c) {
    if (c == Postgres)
        return bench::PgCatalogue();
    const QString suffix = c == SqliteMixedCase ? QStringLiteral("-mixedcase") : QString();
    const QString folder = bench::SqliteCatalogueFolder(suffix);
    QStringList args{QStringLiteral("--size"), bench::Parts()};
    if (c == SqliteMixedCase)
        args << QStringLiteral("--file-case") << QStringLiteral("mixed");
    return bench::Generate(folder, args) ? folder : QString();
}

// Answers every modal dialog as soon as its own loop runs: the page chooser takes its first row.
class ChooserAnswer : public QObject {
public:
    int answered = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isModal()) {
                ++answered;
                QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
            }
        }
        return false;
    }
};

// Counts the paints of the drawing view and of the parts-list pane (and their children).
class PaintWatch : public QObject {
public:
    QPointer<QWidget> view, pane;
    int viewPaints = 0, panePaints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && view && (w == view || view->isAncestorOf(w)))
            ++viewPaints;
        else if (w && pane && (w == pane || pane->isAncestorOf(w)))
            ++panePaints;
        return false;
    }
};

// Assemblies of the catalogue with one drawing page or with several, spread over its keys.
QStringList PickAssemblies(bool severalPages, int wanted) {
    const CatalogueRows rows = QueryCatalogue(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1SSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) %2 "
                       "ORDER BY FACTNO, ASSY_NO")
            .arg(CatalogueSession.SchemaPrefix, severalPages ? QStringLiteral("> 1") : QStringLiteral("= 1")),
        {});
    QStringList keys;
    if (!rows.ok || rows.rows.empty())
        return keys;
    const size_t step = std::max<size_t>(1, rows.rows.size() / size_t(wanted));
    for (size_t i = step / 2; i < rows.rows.size() && keys.size() < wanted; i += step)
        keys << rows.rows[i].value(0).toString().trimmed() + QLatin1Char('\t') +
                    rows.rows[i].value(1).toString().trimmed();
    return keys;
}

// Whether the view's window is on screen: shown and exposed by the window system.
bool OnScreen(QWidget *view) {
    QWindow *window = view && view->isVisible() ? view->window()->windowHandle() : nullptr;
    return window && window->isExposed();
}

// Sends the request for `key` and runs events until the view shows it and both panes have painted.
// The milliseconds taken; negative when the page did not come within ten seconds.
double ShowByRequest(bench::RunningProgram &program, PaintWatch &paints, const QString &key) {
    paints.viewPaints = paints.panePaints = 0;
    QElapsedTimer clock;
    clock.start();
    program.Post(bench::ShowRequest(key));
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        TDrawViewWnd *view = program.View();
        if (!view)
            continue;
        if (!paints.view) {
            paints.view = view;
            if (TDrawViewFrame *frame = program.Frame())
                paints.pane = frame->GetPartListPane();
        }
        if (view->CurrentItemKey.section(QLatin1Char('\t'), 0, 1) == key && paints.viewPaints > 0 &&
            (paints.panePaints > 0 || !paints.pane || !paints.pane->isVisible()))
            break;
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    program.DropAnswers(); // the ACKs
    return deadline.hasExpired() ? -1 : ms;
}

// Each page shown for the first time since the program started, or shown before.
enum Visit { First, Repeat };

void PageRequest(benchmark::State &state, Config config, bool severalPages, Visit visit) {
    const QString folder = Folder(config);
    if (folder.isEmpty()) {
        state.SkipWithError("catalogue not available");
        return;
    }
    // Started for each run and ended before the next benchmark opens its own catalogue.
    auto program = std::make_unique<bench::RunningProgram>(folder);
    if (!program->Ok()) {
        state.SkipWithError("the program did not start on the catalogue");
        return;
    }
    // The first request opens the viewer; a first visit takes a page not shown before.
    const int wanted = visit == First ? int(state.max_iterations) + 1 : 24;
    const QStringList keys = PickAssemblies(severalPages, wanted);
    if (keys.size() < (visit == First ? wanted : 2)) {
        state.SkipWithError("no such assemblies");
        return;
    }
    ChooserAnswer chooser;
    PaintWatch paints;
    qApp->installEventFilter(&chooser);
    qApp->installEventFilter(&paints);
    const double openMs = ShowByRequest(*program, paints, keys[0]);
    bool shown = openMs >= 0;
    // Each key once more warms the engine's pages alike.
    for (qsizetype i = 1; visit == Repeat && i < keys.size(); ++i)
        shown = shown && ShowByRequest(*program, paints, keys[i]) >= 0;
    std::vector<double> samples;
    int withDrawing = 0, onScreen = 0;
    chooser.answered = 0;
    qsizetype next = 1;
    if (!shown)
        state.SkipWithError("a page did not show within ten seconds");
    else
        for (auto _ : state) {
            const QString &key = visit == First ? keys[next++] : keys[next++ % keys.size()];
            const double ms = ShowByRequest(*program, paints, key);
            if (ms < 0) {
                state.SkipWithError("a page did not show within ten seconds");
                break;
            }
            samples.push_back(ms);
            withDrawing += program->View()->DrawingLoaded ? 1 : 0;
            onScreen += OnScreen(program->View()) ? 1 : 0;
            state.SetIterationTime(ms / 1000);
        }
    qApp->removeEventFilter(&paints);
    qApp->removeEventFilter(&chooser);
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
        state.counters["max_ms"] = samples.back();
        state.counters["choosers"] = double(chooser.answered) / double(samples.size());
        state.counters["drawings"] = double(withDrawing) / double(samples.size());
        state.counters["on_screen"] = double(onScreen) / double(samples.size());
    }
    state.counters["open_ms"] = openMs;
    state.counters["aim_ms"] = 100;
    state.counters["assemblies"] = double(keys.size());
    state.counters["boxes"] = double(program->Boxes().texts().size());
}

#define PAGE_REQUEST(name, config)                                                                           \
    BENCHMARK_CAPTURE(PageRequest, name##_one_page_first, config, false, First)                              \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(48);                                                                                    \
    BENCHMARK_CAPTURE(PageRequest, name##_one_page_repeat, config, false, Repeat)                            \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(96);                                                                                    \
    BENCHMARK_CAPTURE(PageRequest, name##_several_pages_first, config, true, First)                          \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(48);                                                                                    \
    BENCHMARK_CAPTURE(PageRequest, name##_several_pages_repeat, config, true, Repeat)                        \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(96)

PAGE_REQUEST(sqlite, Sqlite);
PAGE_REQUEST(sqlite_mixedcase, SqliteMixedCase);
PAGE_REQUEST(pg, Postgres);

} // namespace
