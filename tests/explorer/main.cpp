// explorer: walks the whole program at random under the sanitizers, from a seed, and stops at the first
// crash, sanitizer report, hang or internal failure, which it shrinks and writes as a replay file.
//
//   explorer [--backend sqlite|postgres|both] [--seed N | --fresh] [--runs N] [--steps N]
//            [--run-seconds S] [--seconds S] [--keep-going] [--no-shrink] [--jobs N] [--out DIR]
//            [--oracles all|none|geometry,cancel,stored,shown,roundtrip]
// EXPLORER_KNOWN=PATTERN: a broken rule whose title matches is said and passed over (faults in mending).
//   explorer --replay FILE [--backend sqlite|postgres] [--times N] [--shrink --out DIR]
#include "tests/explorer/child.h"
#include "tests/explorer/oracles.h"
#include "tests/explorer/supervisor.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

// One executable plays two parts, chosen by its arguments. With --child among them, main hands
// over to Child, which reads name and value pairs into ChildArgs and gives them to RunChild for a
// single run. Otherwise main parses the user's options, brings them into range in one Options
// record and passes it, with the path of this same executable, to ReplayFile or Explore. Whatever
// the chosen function returns becomes the exit code.
int Child(int argc, char **argv) {
    explorer::ChildArgs a;
    // The bound i + 1 < argc guarantees that a value follows the name, so a name standing last is
    // ignored rather than read past the end.
    for (int i = 1; i + 1 < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        // A word that matches no name, --child itself among them, reaches the continue at the end
        // of the chain and moves the loop on by one place only.
        if (name == QLatin1String("--catalogue"))
            a.catalogue = value;
        else if (name == QLatin1String("--home"))
            a.home = value;
        else if (name == QLatin1String("--log"))
            a.log = value;
        else if (name == QLatin1String("--replay"))
            a.replay = value;
        else if (name == QLatin1String("--seed"))
            a.seed = value.toULongLong();
        else if (name == QLatin1String("--steps"))
            a.steps = value.toInt();
        else if (name == QLatin1String("--seconds"))
            a.seconds = value.toInt();
        else if (name == QLatin1String("--oracles"))
            explorer::ParseOracles(value, &a.oracles);
        else
            continue;
        // Steps over the value just taken, so that it is never tried as a name. With --child
        // --seed 7 --steps 50, i is 1 for --child, 2 for --seed, becomes 3 here and 4 by the loop,
        // where --steps is read.
        ++i;
    }
    // The program's own arguments are none of these.
    static char name[] = "pelmora";
    // The list ends with a null pointer, as argv does by convention, so the count is 1 although
    // the array has two entries. Static storage keeps the strings valid for as long as an
    // application object may refer to them.
    static char *programArgv[] = {name, nullptr};
    int programArgc = 1;
    return explorer::RunChild(programArgc, programArgv, a);
}

} // namespace

int main(int argc, char **argv) {
    // This test must come before the application object and the parser below: RunChild creates its
    // own application object, of which Qt allows one at a time, and the parser would end the
    // process on --child as an unknown option.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--child") == 0)
            return Child(argc, argv);

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Walks the program at random under the sanitizers."));
    parser.addHelpOption();
    // The last argument is the default, which value() returns when the option is not given, so
    // defaults pass through the same conversions and limits as typed values.
    const QCommandLineOption backend(QStringLiteral("backend"),
                                     QStringLiteral("sqlite, postgres or both (default)."),
                                     QStringLiteral("NAME"), QStringLiteral("both"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The first run's seed (default 1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption fresh(QStringLiteral("fresh"), QStringLiteral("A new seed for every run."));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs per back end (default 1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption steps(QStringLiteral("steps"), QStringLiteral("Steps per run (default 400)."),
                                   QStringLiteral("N"), QStringLiteral("400"));
    const QCommandLineOption runSeconds(QStringLiteral("run-seconds"),
                                        QStringLiteral("At most this long per run (default 300)."),
                                        QStringLiteral("S"), QStringLiteral("300"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("No run starts after this long (default: no limit)."),
                                     QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption keepGoing(QStringLiteral("keep-going"),
                                       QStringLiteral("Go on with the next run after a failure."));
    const QCommandLineOption noShrink(QStringLiteral("no-shrink"),
                                      QStringLiteral("Write a failure's steps unshrunk."));
    const QCommandLineOption shrinkSeconds(
        QStringLiteral("shrink-seconds"),
        QStringLiteral("At most this long to shrink a failure (default 1200)."), QStringLiteral("S"),
        QStringLiteral("1200"));
    const QCommandLineOption jobs(QStringLiteral("jobs"),
                                  QStringLiteral("Runs at once while shrinking a failure (default 1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("The folder for replay files (default explorer-failures)."),
                                 QStringLiteral("DIR"), QStringLiteral("explorer-failures"));
    // Has no default: whether it is set decides between the two modes at the end of main.
    const QCommandLineOption replay(QStringLiteral("replay"),
                                    QStringLiteral("Gives the steps of a replay file again."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption shrinkReplay(
        QStringLiteral("shrink"), QStringLiteral("With --replay: a failure is shrunk and written to --out."));
    const QCommandLineOption times(QStringLiteral("times"),
                                   QStringLiteral("How often to give a replay (default 1)."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption oracles(
        QStringLiteral("oracles"),
        QStringLiteral(
            "The rules checked after every step: all (default), none, or a list of geometry, cancel, "
            "stored, shown, roundtrip."),
        QStringLiteral("LIST"), QStringLiteral("all"));
    // An option has to be registered here before the arguments are processed, or the parser
    // rejects it as unknown.
    parser.addOptions({backend, seed, fresh, runs, steps, runSeconds, seconds, keepGoing, noShrink,
                       shrinkSeconds, jobs, out, replay, shrinkReplay, times, oracles});
    // Ends the process itself after --help or an unknown option. Values are still unchecked text
    // afterwards.
    parser.process(app);

    explorer::Options o;
    const QString b = parser.value(backend);
    if (b == QLatin1String("sqlite") || b == QLatin1String("postgres")) {
        // For both, the list stays as Options initialises it.
        o.backends = {b};
    } else if (b != QLatin1String("both")) {
        std::fprintf(stderr, "explorer: --backend must be sqlite, postgres or both\n");
        return 2;
    }
    o.seed = parser.value(seed).toULongLong();
    o.freshSeeds = parser.isSet(fresh);
    // toInt gives 0 for text that is not a number, so --runs abc and --runs 0 both become 1.
    o.runs = std::max(1, parser.value(runs).toInt());
    o.steps = std::max(1, parser.value(steps).toInt());
    // A shorter limit is raised: --run-seconds 3 becomes 10.
    o.runSeconds = std::max(10, parser.value(runSeconds).toInt());
    // Zero means no limit here, and a negative value is brought to it.
    o.seconds = std::max(0, parser.value(seconds).toInt());
    o.keepGoing = parser.isSet(keepGoing);
    o.shrink = !parser.isSet(noShrink);
    o.shrinkSeconds = std::max(0, parser.value(shrinkSeconds).toInt());
    o.out = parser.value(out);
    // Held between 1 and 16: --jobs 40 becomes 16 and --jobs 0 becomes 1.
    o.jobs = std::clamp(parser.value(jobs).toInt(), 1, 16);
    o.times = std::max(1, parser.value(times).toInt());
    o.shrinkReplay = parser.isSet(shrinkReplay);
    // A list that cannot be parsed stops the program before any run is started.
    if (!explorer::ParseOracles(parser.value(oracles), &o.oracles)) {
        std::fprintf(
            stderr,
            "explorer: --oracles takes all, none or a list of geometry, cancel, stored, shown, roundtrip\n");
        return 2;
    }
    const QString self = QCoreApplication::applicationFilePath();
    if (parser.isSet(replay)) {
        o.replayFile = parser.value(replay);
        // Changed only when --backend was given and left exactly one name, as --backend sqlite
        // does. The size test also keeps front() from being called on an empty list.
        if (parser.isSet(backend) && o.backends.size() == 1)
            o.replayBackend = o.backends.front();
        return explorer::ReplayFile(o, self);
    }
    return explorer::Explore(o, self);
}
