// The explorer's own process: it starts the program's process for each run on a fresh copy of the
// generated catalogue, with folders of its own, and judges how the run ended. A failure is shrunk to the
// shortest list of steps that still fails the same way and written as a replay file.
#pragma once

#include "tests/explorer/step.h"

#include <QString>

namespace explorer {

struct Options {
    QStringList backends = {QStringLiteral("sqlite"), QStringLiteral("postgres")};
    quint64 seed = 1;
    bool freshSeeds = false;
    int runs = 1;           // per back end
    int steps = 400;        // per run
    int runSeconds = 300;   // per run
    int seconds = 0;        // all runs together, 0 for no limit
    bool keepGoing = false; // on after a failure, with the next seed
    bool shrink = true;
    int shrinkSeconds = 1200;
    int jobs = 1; // runs at once while shrinking
    QString out = QStringLiteral("explorer-failures");
    QString replayFile;
    QString replayBackend;     // a replay is given on this back end instead of its own
    int times = 1;             // a replay's repetitions
    bool shrinkReplay = false; // a replay that fails is shrunk and written to `out`
    unsigned oracles = 31;     // the rules checked after every step (oracles.h), all by default
};

// How a run ended: empty `signature` for a clean end.
struct Outcome {
    QString signature; // the kind of failure and the file of ours it happened in: the same failure again
    QString title;     // the signature with the function, for a reader
    QString detail;    // the report's lines that matter
    bool noStart = false;
    int steps = 0;
};

// The signature of a run from its exit and its standard error; `sourceDir` marks the frames of ours.
Outcome Judge(bool crashed, int exitCode, const QString &stderrText, const QString &sourceDir);

// Exit code 0: no failure; 1: a failure (written as a replay file); 77: the back end is not there.
int Explore(const Options &options, const QString &self);
int ReplayFile(const Options &options, const QString &self);

inline constexpr int kSkipExit = 77;

} // namespace explorer
