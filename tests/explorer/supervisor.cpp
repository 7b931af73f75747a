/*
 * Runs the program again and again in child processes and sorts out how each run ended. Explore
 * walks through seeds for each back end; a RunProcess gives the child its own catalogue copy and
 * folders, and afterwards Judge turns its error output and exit into an Outcome whose signature
 * says which failure it was. A signature not yet seen in the session is shrunk if asked for and
 * written as a replay file, which ReplayFile can run again. The child's log is the way back for
 * the steps it took. Both entry points drop the generated schema when their runs are over.
 */
#include "tests/explorer/supervisor.h"

#include "tests/explorer/child.h"
#include "tests/explorer/oracles.h"
#include "tests/support/generated_catalogue.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace explorer {

namespace {

void Say(const QString &text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
    // Without the flush, progress would sit in the buffer until the end when the output goes to a
    // pipe or a file.
    std::fflush(stdout);
}

// Any name but "postgres" counts as SQLite, so a name has to be checked before it gets here, as
// FromText does.
support::Backend BackendOf(const QString &name) {
    return name == QLatin1String("postgres") ? support::Backend::Postgres : support::Backend::Sqlite;
}

// A source path of a report as a path in the tree: the build compiles the tree's files by paths relative to
// the build folder ("../util/x.cpp"); empty for a file outside the tree.
QString TreePath(const QString &path, const QString &sourceDir) {
    // The slash belongs to the comparison: with the tree in /src/app, /src/app/util/x.cpp gives
    // util/x.cpp, while /src/app2/x.cpp is no match.
    if (path.startsWith(sourceDir + QLatin1Char('/')))
        return path.mid(sourceDir.size() + 1);
    // A relative path that names no file of the tree is a system library's own ("../sysdeps/...").
    if (path.startsWith(QLatin1String("../")) &&
        QFileInfo::exists(sourceDir + QLatin1Char('/') + path.mid(3)))
        return path.mid(3);
    return {};
}

// The first frame of ours in a sanitizer's trace from `from` on, as the function and its file; the
// explorer's own frames and the test kit's are passed over. Empty file when there is none.
struct Frame {
    QString function, file;
};
// Walks the trace lines from `from` on: "#3 0x55d1 in ns::F(int) /src/app/util/x.cpp:12" gives the
// function "ns::F" and, with the tree in /src/app, the file "util/x.cpp". Starting at `from` keeps
// frames of an earlier report in the same output out of it.
Frame FirstFrame(const QString &text, qsizetype from, const QString &sourceDir) {
    static const QRegularExpression frame(QStringLiteral("^\\s*#\\d+ 0x[0-9a-f]+ in (.+) (\\S+):\\d+"),
                                          QRegularExpression::MultilineOption);
    Frame first;
    for (auto it = frame.globalMatch(text, from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString function = m.captured(1);
        // Drops the parameter list. A name without a parenthesis stays whole, as left() with -1
        // returns the entire string.
        function = function.left(function.indexOf(QLatin1Char('('))).trimmed();
        const QString path = TreePath(m.captured(2), sourceDir);
        // Remembered in case no frame of the tree follows, so that the failure still gets a
        // function's name.
        if (first.function.isEmpty())
            first.function = function;
        if (path.isEmpty() || path.startsWith(QLatin1String("tests/explorer/")) ||
            path.startsWith(QLatin1String("tests/support/")))
            continue;
        return {function, path};
    }
    // The file is left empty here, which tells Name to use the function instead; with no frame at
    // all both are empty.
    return first;
}

// "kind in file" and "kind in function (file)".
void Name(Outcome &o, const QString &kind, const Frame &f) {
    // The signature is what failures are compared by, and it leaves the function out when a file
    // is known, so two functions of one file count as the same failure. The title is for the
    // reader: kind "leak" with frame {"A::Load", "util/x.cpp"} gives the signature "leak in
    // util/x.cpp" and the title "leak in A::Load (util/x.cpp)".
    o.signature = kind + QStringLiteral(" in ") + (f.file.isEmpty() ? f.function : f.file);
    o.title = kind + QStringLiteral(" in ") + f.function +
              (f.file.isEmpty() ? QString() : QStringLiteral(" (") + f.file + QLatin1Char(')'));
}

// Makes messages of two runs comparable although addresses and values differ: "value 190 at
// 0x7f3a" becomes "value N at N". The hexadecimal form comes first in the pattern, or the "0" of
// "0x7f3a" would be replaced by itself and the rest left to vary.
QString WithoutNumbers(QString text) {
    static const QRegularExpression numbers(QStringLiteral("0x[0-9a-fA-F]+|\\d+"));
    return text.replace(numbers, QStringLiteral("N")).simplified();
}

// The lines of a report worth showing: from its first line, at most `lines` of them.
QString Excerpt(const QString &text, qsizetype from, int lines) {
    QStringList out = text.mid(from).split(QLatin1Char('\n'));
    return out.mid(0, lines).join(QLatin1Char('\n'));
}

// A file that cannot be opened reads as empty, so a child that ended before it wrote a log simply
// has no steps.
QString ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What one run left behind. Explore writes `steps` to a replay; Shrink goes on with `taken`, which
// is shorter by the steps that did nothing.
struct Run {
    Outcome outcome;
    QStringList requests;
    QStringList rights;
    std::vector<Step> steps; // as given, the last one the one a failure came in
    std::vector<Step> taken; // the same without the steps whose target was not there
};

// One run of the program's process on a fresh copy of the catalogue, with folders of its own: started at
// once, judged by Finish().
class RunProcess {
public:
    // Prepares everything and starts the child without waiting for it, so several can run side by
    // side. If the copy or the replay file fails, the outcome is set to noStart, `started` stays
    // false and Finish() returns that outcome. The replay is written to a file here and its
    // pointer not kept, so it need not outlive the constructor.
    RunProcess(const QString &self, const QString &backend, quint64 seed, int steps, int seconds,
               const Replay *replay, unsigned oracles)
        : copy(BackendOf(backend)) {
        if (copy.Folder().isEmpty()) {
            run.outcome.noStart = true;
            run.outcome.detail = QString::fromStdString(copy.Why());
            return;
        }
        const QDir d(dir.path());
        for (const char *sub : {"home", "config", "data", "cache", "state", "runtime", "tmp", "program"})
            d.mkpath(QString::fromLatin1(sub));
        // The XDG base directory specification wants the runtime folder open to its owner alone.
        QFile::setPermissions(d.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QStringList args = {QStringLiteral("--child"),
                            QStringLiteral("--catalogue"),
                            copy.Folder(),
                            QStringLiteral("--home"),
                            d.filePath(QStringLiteral("program")),
                            QStringLiteral("--log"),
                            d.filePath(QStringLiteral("log")),
                            QStringLiteral("--seed"),
                            QString::number(seed),
                            QStringLiteral("--steps"),
                            QString::number(steps),
                            QStringLiteral("--seconds"),
                            QString::number(seconds),
                            QStringLiteral("--oracles"),
                            OracleNames(oracles)};
        // Milliseconds the child may take before it counts as hung: its own time plus 150 s for
        // starting and ending. 60 seconds give 210000.
        limit = qint64(seconds) * 1000 + 150000;
        if (replay) {
            const QString file = d.filePath(QStringLiteral("replay"));
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(ToText(*replay).toUtf8()) < 0) {
                run.outcome.noStart = true;
                run.outcome.detail = QStringLiteral("cannot write ") + file;
                return;
            }
            f.close();
            args << QStringLiteral("--replay") << file;
            // A replay has no time of its own, so its limit comes from the steps: ten steps of 500
            // ms delay give 150000 + 10 * 2500 = 175000.
            limit = 150000;
            for (const Step &s : replay->steps)
                limit += s.delay + 2000;
        }
        // The caller's environment is the base; what follows moves the home, the settings and the
        // temporary files into this run's folders, so that runs side by side do not share them and
        // the user's own are left alone.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const auto put = [&](const char *name, const char *sub) {
            env.insert(QString::fromLatin1(name), d.filePath(QString::fromLatin1(sub)));
        };
        put("HOME", "home");
        put("XDG_CONFIG_HOME", "config");
        put("XDG_DATA_HOME", "data");
        put("XDG_CACHE_HOME", "cache");
        put("XDG_STATE_HOME", "state");
        put("XDG_RUNTIME_DIR", "runtime");
        put("TMPDIR", "tmp");
        // Undefined behaviour is reported with where it was reached from.
        env.insert(QStringLiteral("UBSAN_OPTIONS"),
                   env.value(QStringLiteral("UBSAN_OPTIONS")) + QStringLiteral(":print_stacktrace=1"));
        // No printer: every print goes to a PDF file in the run's folders.
        put("CUPS_SERVER", "no-printer-server");
        // The offscreen platform needs no display, and the two display variables are taken out
        // below, so the child does not find the user's desktop through them.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QPA_OFFSCREEN_NO_GLX"), QStringLiteral("1"));
        env.remove(QStringLiteral("PELMORA_PROFILE"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The environment, the folder and the redirections take effect at start(), so they have to
        // be set before it.
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(d.filePath(QStringLiteral("home")));
        // Files rather than pipes: while Finish() waits for one child of a batch, nobody reads
        // from the others, and a full pipe would make them stand still.
        process.setStandardOutputFile(d.filePath(QStringLiteral("out")));
        process.setStandardErrorFile(d.filePath(QStringLiteral("err")));
        process.start(self, args);
        // Says that start() was called, not that it worked; Finish() finds that out.
        started = true;
    }

    // Waits for the child, judges it and reads its log. To be called once, since the log's
    // requests and steps are added to `run`.
    Run Finish() {
        if (!started)
            return run;
        const QDir d(dir.path());
        // The limit counts from this call, not from the start, so a child later in a batch may get
        // longer. It is kept in 64 bits and capped because waitForFinished() takes an int.
        const bool ended =
            process.waitForStarted(30000) && process.waitForFinished(int(std::min<qint64>(limit, INT_MAX)));
        if (!ended) {
            process.kill();
            // The killed child has to be gone before its files are read, or they could still grow.
            process.waitForFinished(30000);
        }
        const QString err = ReadAll(d.filePath(QStringLiteral("err")));
        if (qEnvironmentVariableIsSet("EXPLORER_VERBOSE"))
            Say(ReadAll(d.filePath(QStringLiteral("out"))) +
                Excerpt(err, std::max<qsizetype>(0, err.size() - 6000), 80) +
                QStringLiteral("\n--- log ---\n") + ReadAll(d.filePath(QStringLiteral("log"))));
        // A child that ended is judged by its output. One that had to be killed gets a fixed
        // signature, as there is no trace to name a place from; its log is still read below, so
        // its steps are known.
        if (ended)
            run.outcome = Judge(process.exitStatus() == QProcess::CrashExit, process.exitCode(), err,
                                QStringLiteral(PELMORA_SOURCE_DIR));
        else
            run.outcome = {QStringLiteral("hang: the run did not end"),
                           QStringLiteral("hang: the run did not end"),
                           Excerpt(err, std::max<qsizetype>(0, err.size() - 3000), 40)};
        // The numbers given to mid() are the lengths of the words with their tab: 8 for "request",
        // 7 for "rights", 5 for "step".
        for (const QString &line : ReadAll(d.filePath(QStringLiteral("log"))).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("request\t"))) {
                run.requests << line.mid(8);
            } else if (line.startsWith(QLatin1String("rights\t"))) {
                run.rights = line.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts);
            } else if (line.startsWith(QLatin1String("step\t"))) {
                // A line that does not parse, such as a last one cut short when the child died, is
                // left out.
                if (const std::optional<Step> s = FromLine(line.mid(5))) {
                    run.steps.push_back(*s);
                    run.taken.push_back(*s);
                }
            } else if (line == QLatin1String("# absent") && !run.taken.empty()) {
                // The child marks a step whose target was missing by this line after it. With
                // three steps and the mark after the second, `steps` holds three and `taken` two.
                run.taken.pop_back();
            }
        }
        // Set this late because the outcome was replaced as a whole above. Steps without a target
        // count as well.
        run.outcome.steps = int(run.steps.size());
        return run;
    }

private:
    // Members are destroyed from the last to the first: the process goes before the folders and
    // the catalogue copy it works in.
    support::CatalogueCopy copy;
    QTemporaryDir dir;
    QProcess process;
    qint64 limit = 0;
    bool started = false;
    Run run;
};

Run RunOnce(const QString &self, const QString &backend, quint64 seed, int steps, int seconds,
            const Replay *replay, unsigned oracles) {
    // The temporary object and its folders are gone after this line; the Run returned is a value
    // and holds all that was read from them.
    return RunProcess(self, backend, seed, steps, seconds, replay, oracles).Finish();
}

// Delta debugging over the steps: the shortest tail that still fails, then chunks left out while it still
// fails; `jobs` lists of steps are tried at once. A list that fails is replaced by the steps that were
// there to be given in that run, up to the failure.
std::vector<Step> Shrink(const QString &self, const Replay &failed, const QString &signature, int seconds,
                         int jobs, unsigned oracles) {
    QElapsedTimer clock;
    clock.start();
    int tries = 0;
    // Asked before a batch, not during one, so a batch under way is finished even if that takes
    // longer than `seconds`.
    const auto timeLeft = [&] { return clock.elapsed() < qint64(seconds) * 1000; };
    // The first of the lists (in their order) that fails the same way: its index, and its steps taken.
    const auto firstFailing = [&](const std::vector<std::vector<Step>> &lists, std::vector<Step> *taken) {
        // Goes through the lists in batches of `jobs`, which has to be at least 1 as it is the
        // stride: five lists and two jobs give the batches {0, 1}, {2, 3} and {4}.
        for (size_t at = 0; at < lists.size() && timeLeft(); at += size_t(jobs)) {
            std::vector<std::unique_ptr<RunProcess>> batch;
            std::vector<Replay> replays;
            for (size_t i = at; i < std::min(lists.size(), at + size_t(jobs)); ++i) {
                Replay r = failed;
                r.steps = lists[i];
                replays.push_back(r);
            }
            // Constructing a RunProcess starts it, so after this loop the whole batch is running.
            for (const Replay &r : replays)
                batch.push_back(
                    std::make_unique<RunProcess>(self, failed.backend, failed.seed, 0, 0, &r, oracles));
            int found = -1;
            for (size_t i = 0; i < batch.size(); ++i) {
                // Each run of the batch is waited for, even after a hit. The lowest index wins, so
                // the result goes by the order of the lists and not by which child ended first.
                const Run run = batch[i]->Finish();
                ++tries;
                // A list that fails in another way does not count; otherwise shrinking could drift
                // from the failure asked for to a different one.
                if (found < 0 && run.outcome.signature == signature) {
                    found = int(at + i);
                    *taken = run.taken;
                }
            }
            if (found >= 0)
                return found;
        }
        return -1;
    };
    std::vector<Step> steps = failed.steps;
    std::vector<Step> taken;
    // The same list twice gives a failure that does not come every time a second chance. If
    // neither run shows it, or no time is left, shrinking has nothing to go by and the steps are
    // returned untouched.
    if (firstFailing({steps, steps}, &taken) < 0) {
        Say(QStringLiteral("  the steps did not fail again twice: kept as they are"));
        return steps;
    }
    // Steps whose target was not there are already gone from this list.
    steps = taken;
    std::vector<std::vector<Step>> tails;
    // Tails of 4, 8, 16 and so on, below the full length: 30 steps give 4, 8 and 16. The shortest
    // comes first because firstFailing returns the first that fails. Four steps or fewer give no
    // tails, and the search then returns -1.
    for (size_t k = 4; k < steps.size(); k *= 2)
        tails.emplace_back(steps.end() - qsizetype(k), steps.end());
    if (firstFailing(tails, &taken) >= 0)
        steps = taken;
    size_t n = 2;
    while (steps.size() >= 2 && timeLeft()) {
        // Rounded up, so that at most n chunks cover the steps: 10 steps and n = 4 give a chunk of
        // 3, and the lists tried lack 3, 3, 3 and 1 steps.
        const size_t chunk = (steps.size() + n - 1) / n;
        std::vector<std::vector<Step>> rests;
        for (size_t start = 0; start < steps.size(); start += chunk) {
            std::vector<Step> rest(steps.begin(), steps.begin() + qsizetype(start));
            rest.insert(rest.end(), steps.begin() + qsizetype(std::min(steps.size(), start + chunk)),
                        steps.end());
            if (!rest.empty())
                rests.push_back(rest);
        }
        if (firstFailing(rests, &taken) >= 0) {
            steps = taken;
            // One chunk is gone, so one part fewer keeps the chunks about as large as they were.
            // Below 2 the only chunk would be the whole list.
            n = std::max<size_t>(n - 1, 2);
        } else {
            // With n at the number of steps, each chunk was a single step and none could be
            // spared, so the list is as short as this method gets it. Before that the chunks are
            // halved: 8 steps go through n = 2, 4 and 8.
            if (n >= steps.size())
                break;
            n = std::min(steps.size(), n * 2);
        }
    }
    Say(QStringLiteral("  shrunk from %1 to %2 steps in %3 runs, %4 s")
            .arg(failed.steps.size())
            .arg(steps.size())
            .arg(tries)
            .arg(clock.elapsed() / 1000));
    return steps;
}

// Writes the steps and, beside them, the report: back end sqlite and seed 42 give
// sqlite-seed42.replay and sqlite-seed42.txt. A later failure of the same back end and seed
// replaces both.
QString WriteReplay(const Options &o, const Replay &replay, const QString &detail) {
    QDir().mkpath(o.out);
    const QString base =
        QDir(o.out).filePath(QStringLiteral("%1-seed%2").arg(replay.backend).arg(replay.seed));
    QFile f(base + QStringLiteral(".replay"));
    if (f.open(QIODevice::WriteOnly))
        f.write(ToText(replay).toUtf8());
    QFile report(base + QStringLiteral(".txt"));
    if (report.open(QIODevice::WriteOnly))
        report.write(detail.toUtf8());
    return f.fileName();
}

// The shared generated catalogue's schema, made by this process, goes with it.
void DropGeneratedSchema() {
    const QString schema = support::GeneratedCatalogueSchema(support::Backend::Postgres);
    // Empty when there is no such schema; then no connection is opened.
    if (schema.isEmpty())
        return;
    {
        // The inner block ends the lives of the connection and the query before removeDatabase(),
        // which warns of a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("explorer.drop"));
        db.setConnectOptions(support::PgConnInfo());
        if (db.open()) {
            QSqlQuery q(db);
            // Keeps PostgreSQL from printing a notice about the objects that CASCADE takes along.
            q.exec(QStringLiteral("SET client_min_messages = warning"));
            q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("explorer.drop"));
}

} // namespace

// Reports in the text are looked for before the exit is considered, since a report says what went
// wrong and an exit code or a signal only that something did. It also means that a run with exit
// code 0 can be a failure. The order of the branches decides when several match, not their place
// in the text. An empty signature without noStart means that nothing was found.
Outcome Judge(bool crashed, int exitCode, const QString &err, const QString &sourceDir) {
    Outcome o;
    static const QRegularExpression marker(
        QStringLiteral("%1 (\\w+): ([^\\n]*)").arg(QLatin1String(kFailureMarker)));
    static const QRegularExpression asan(QStringLiteral("ERROR: AddressSanitizer: ([\\w-]+)"));
    static const QRegularExpression ubsan(QStringLiteral("(\\S+):\\d+:\\d+: runtime error: ([^\\n]*)"));
    static const QRegularExpression leak(QStringLiteral("ERROR: LeakSanitizer: detected memory leaks"));
    // This report names its source position itself, so no frame is searched for:
    // "../util/x.cpp:10:5: runtime error: shift exponent 40 is too large" gives "undefined
    // behaviour in util/x.cpp: shift exponent N is too large", if the tree has that file.
    if (const QRegularExpressionMatch m = ubsan.match(err); m.hasMatch()) {
        QString file = TreePath(m.captured(1), sourceDir);
        // A file outside the tree keeps the path of the report, so the signature still names a
        // place.
        if (file.isEmpty())
            file = m.captured(1);
        o.signature = QStringLiteral("undefined behaviour in ") + file + QStringLiteral(": ") +
                      WithoutNumbers(m.captured(2));
        o.title = o.signature;
        o.detail = Excerpt(err, m.capturedStart(), 30);
    } else if (const QRegularExpressionMatch m = asan.match(err); m.hasMatch()) {
        Name(o, m.captured(1), FirstFrame(err, m.capturedStart(), sourceDir));
        o.detail = Excerpt(err, m.capturedStart(), 60);
    } else if (const QRegularExpressionMatch m = marker.match(err); m.hasMatch()) {
        const QString kind = m.captured(1);
        if (kind == QLatin1String("hang")) {
            // The trace is searched from behind the marker's line, and the marker's own message
            // stays out of the signature: a hang is told apart by where the program stood.
            Name(o, QStringLiteral("hang"), FirstFrame(err, m.capturedEnd(), sourceDir));
        } else {
            // Other kinds are told apart by their message, without its numbers and cut to 160
            // characters.
            o.signature = kind + QStringLiteral(": ") + WithoutNumbers(m.captured(2)).left(160);
            o.title = o.signature;
        }
        o.detail = Excerpt(err, m.capturedStart(), 50);
    } else if (const QRegularExpressionMatch m = leak.match(err); m.hasMatch()) {
        Name(o, QStringLiteral("leak"), FirstFrame(err, m.capturedStart(), sourceDir));
        o.detail = Excerpt(err, m.capturedStart(), 40);
    } else if (crashed) {
        o.signature = o.title = QStringLiteral("ended by a signal");
        // There is no report to start from, so the excerpt is taken from the last 3000 characters
        // of the output.
        o.detail = Excerpt(err, std::max<qsizetype>(0, err.size() - 3000), 40);
    } else if (exitCode == kNoStartExit) {
        // No signature is set, so the callers handle this apart from a failure found by steps: it
        // is counted, but neither shrunk nor written as a replay.
        o.noStart = true;
        o.detail = Excerpt(err, std::max<qsizetype>(0, err.size() - 3000), 20);
    } else if (exitCode != 0) {
        o.signature = o.title = QStringLiteral("exit code %1").arg(exitCode);
        o.detail = Excerpt(err, std::max<qsizetype>(0, err.size() - 3000), 40);
    }
    return o;
}

// Returns 1 if any run failed or did not start, kSkipExit if no back end could be used, and 0
// otherwise. The signatures seen are shared by the back ends, so a failure found on the first is
// not written again for the second.
int Explore(const Options &o, const QString &self) {
    QElapsedTimer clock;
    clock.start();
    QSet<QString> seen;
    int runs = 0, failures = 0, skipped = 0;
    QMap<QString, int> stepsPer;
    bool stop = false;
    for (const QString &backend : o.backends) {
        if (const std::string why = support::Unavailable(BackendOf(backend)); !why.empty()) {
            Say(QStringLiteral("%1: skipped: %2").arg(backend, QString::fromStdString(why)));
            ++skipped;
            continue;
        }
        // `stop` is not reset, so once it is set the back ends still to come make no runs.
        for (int i = 0; i < o.runs && !stop; ++i) {
            // Zero seconds means no limit on the session.
            if (o.seconds > 0 && clock.elapsed() >= qint64(o.seconds) * 1000)
                break;
            // Seeds counted up from o.seed make a session repeatable, and each back end walks the
            // same ones: seed 100 and three runs give 100, 101 and 102. Fresh seeds stay below
            // 1000000000.
            const quint64 seed =
                o.freshSeeds ? QRandomGenerator::global()->generate64() % 1000000000ULL : o.seed + quint64(i);
            int runSeconds = o.runSeconds;
            // A run gets no more than what is left of the session, but not cut below 10 seconds:
            // with 300 in all and 60 a run, 30 are given after 270 seconds and 10 after 295, so
            // the session may run over a little.
            if (o.seconds > 0)
                runSeconds = int(
                    std::min<qint64>(runSeconds, std::max<qint64>(10, o.seconds - clock.elapsed() / 1000)));
            const Run run = RunOnce(self, backend, seed, o.steps, runSeconds, nullptr, o.oracles);
            ++runs;
            stepsPer[backend] += run.outcome.steps;
            if (run.outcome.noStart) {
                Say(QStringLiteral("%1 seed %2: the program did not start: %3")
                        .arg(backend)
                        .arg(seed)
                        .arg(run.outcome.detail));
                ++failures;
                stop = !o.keepGoing;
                continue;
            }
            if (run.outcome.signature.isEmpty()) {
                Say(QStringLiteral("%1 seed %2: %3 steps, no failure")
                        .arg(backend)
                        .arg(seed)
                        .arg(run.outcome.steps));
                continue;
            }
            Say(QStringLiteral("%1 seed %2: %3 steps, FAILURE %4")
                    .arg(backend)
                    .arg(seed)
                    .arg(run.outcome.steps)
                    .arg(run.outcome.title));
            // Looked up before the signature is inserted, or each failure would count as known.
            const bool known = seen.contains(run.outcome.signature);
            seen.insert(run.outcome.signature);
            ++failures;
            if (!known) {
                Replay replay;
                replay.backend = backend;
                replay.seed = seed;
                // The requests and rights come from the run's log, so the replay starts the
                // program the way this run did.
                replay.requests = run.requests;
                replay.rights = run.rights;
                replay.failure = run.outcome.title;
                replay.steps = run.steps;
                if (o.shrink)
                    replay.steps =
                        Shrink(self, replay, run.outcome.signature, o.shrinkSeconds, o.jobs, o.oracles);
                // The report is that of the first run, even when the steps were shrunk afterwards.
                const QString file = WriteReplay(o, replay, run.outcome.detail);
                Say(QStringLiteral("  replay: %1").arg(file));
                Say(run.outcome.detail);
            } else {
                Say(QStringLiteral("  seen before in this session"));
            }
            stop = !o.keepGoing;
        }
    }
    QStringList per;
    int total = 0;
    for (auto it = stepsPer.cbegin(); it != stepsPer.cend(); ++it) {
        per << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        total += it.value();
    }
    Say(QStringLiteral("explorer: %1 runs, %2 steps (%3), %4 failures (%5 distinct), %6 s")
            .arg(runs)
            .arg(total)
            .arg(per.join(QStringLiteral(", ")))
            .arg(failures)
            .arg(seen.size())
            .arg(clock.elapsed() / 1000));
    DropGeneratedSchema();
    // A failure on one back end outweighs another being skipped. An empty list of back ends counts
    // as skipped, as 0 equals 0.
    if (failures)
        return 1;
    return skipped == o.backends.size() ? kSkipExit : 0;
}

// Runs a written replay o.times times and returns 1 if any of them failed, kSkipExit if its back
// end cannot be used, and 0 otherwise.
int ReplayFile(const Options &o, const QString &self) {
    QFile f(o.replayFile);
    Replay replay;
    QString why;
    if (!f.open(QIODevice::ReadOnly) || !FromText(QString::fromUtf8(f.readAll()), &replay, &why)) {
        // `why` stays empty when the file could not be opened, and the file's own error is shown
        // then.
        Say(QStringLiteral("explorer: cannot read %1: %2")
                .arg(o.replayFile, why.isEmpty() ? f.errorString() : why));
        return 1;
    }
    // Lets steps found on one back end be tried on the other. A shrunk replay is then written
    // under the new back end's name.
    if (!o.replayBackend.isEmpty())
        replay.backend = o.replayBackend;
    if (const std::string w = support::Unavailable(BackendOf(replay.backend)); !w.empty()) {
        Say(QStringLiteral("%1: skipped: %2").arg(o.replayFile, QString::fromStdString(w)));
        return kSkipExit;
    }
    int failed = 0;
    for (int i = 0; i < o.times; ++i) {
        // The zeros stand for steps and seconds: the replay brings the steps, and the time limit
        // comes from them.
        const Run run = RunOnce(self, replay.backend, replay.seed, 0, 0, &replay, o.oracles);
        if (run.outcome.noStart) {
            Say(QStringLiteral("%1: the program did not start: %2").arg(o.replayFile, run.outcome.detail));
            ++failed;
        } else if (!run.outcome.signature.isEmpty()) {
            Say(QStringLiteral("%1: %2 steps, FAILURE %3")
                    .arg(o.replayFile)
                    .arg(run.outcome.steps)
                    .arg(run.outcome.title));
            Say(run.outcome.detail);
            ++failed;
            if (o.shrinkReplay) {
                Replay shrunk = replay;
                // Shrinking goes by the failure seen now, which may differ from the one noted in
                // the file, so the new file names this one.
                shrunk.failure = run.outcome.title;
                shrunk.steps =
                    Shrink(self, replay, run.outcome.signature, o.shrinkSeconds, o.jobs, o.oracles);
                Say(QStringLiteral("  replay: %1").arg(WriteReplay(o, shrunk, run.outcome.detail)));
                // One shrunk replay is enough; the repeats still left are not run.
                break;
            }
        } else {
            Say(QStringLiteral("%1: %2 steps, no failure").arg(o.replayFile).arg(run.outcome.steps));
        }
    }
    DropGeneratedSchema();
    return failed ? 1 : 0;
}

} // namespace explorer
