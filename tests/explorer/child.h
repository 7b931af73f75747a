// The program's process of one run: the program started on a catalogue folder with the outside programs
// replaced by recording fakes, the walk, and the watch that ends the process at the first sign of an
// internal failure or a hang, saying which on the standard error.
#pragma once

#include <QString>

namespace explorer {

struct ChildArgs {
    QString catalogue; // the catalogue folder
    QString home;      // the program's folder, profile and configuration
    QString log;       // the run's log: the start's requests and each step before it is given
    QString replay;    // a replay file whose requests and steps are given instead of chosen ones
    quint64 seed = 0;
    int steps = 0;
    int seconds = 0;
    unsigned oracles = 0; // the rules checked after every step (oracles.h)
};

// The markers on the standard error by which the supervisor knows a failure that the sanitizers do not
// report themselves.
inline constexpr char kFailureMarker[] = "EXPLORER-FAILURE";
inline constexpr int kHangSeconds = 20;
// The exit code of a run whose program could not start (no catalogue): no failure of the walk.
inline constexpr int kNoStartExit = 2;

// Ends the process with a failure of `kind`: the text's first line is its title, the rest its detail.
[[noreturn]] void ReportFailure(const char *kind, const QString &text);

int RunChild(int argc, char **argv, const ChildArgs &args);

} // namespace explorer
