// The end of every bench main: its application made, the benchmarks the command line names run.
#pragma once

namespace bench {

// Before the application is made: Qt paints offscreen unless QT_QPA_PLATFORM names a platform, and the
// application is prepared as the program prepares its own (its event loop among others).
void PrepareApplication();

// Runs the benchmarks the command line names (benchmark's own flags taken out of argc and argv).
int RunBenchmarks(int &argc, char **argv);

} // namespace bench
