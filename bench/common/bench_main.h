// The end of every bench main: its application made, the benchmarks the command line names run.
#pragma once

namespace bench {

// Qt paints offscreen unless QT_QPA_PLATFORM names a platform.
void UseOffscreen();

// Runs the benchmarks the command line names (benchmark's own flags taken out of argc and argv).
int RunBenchmarks(int &argc, char **argv);

} // namespace bench
