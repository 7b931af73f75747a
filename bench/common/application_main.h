// The main of a bench whose code needs widgets: a QApplication painting offscreen, with `Services`
// (what the code asks of the program) installed while the benchmarks run.
#pragma once

#include "bench/common/bench_main.h"

#include <QApplication>

namespace bench {

template <class Services, class AtEnd> int RunInApplication(int &argc, char **argv, AtEnd atEnd) {
    PrepareApplication();
    QApplication app(argc, argv);
    Services services;
    const int result = RunBenchmarks(argc, argv);
    atEnd(); // while the application still stands
    return result;
}

template <class Services> int RunInApplication(int &argc, char **argv) {
    return RunInApplication<Services>(argc, argv, [] {});
}

} // namespace bench
