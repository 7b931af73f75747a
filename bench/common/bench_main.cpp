/*
 * Wraps the program's own application setup and Google Benchmark's initialise, run and shutdown
 * sequence, so a bench main needs two calls around making its QApplication.
 */
#include "bench/common/bench_main.h"

#include "platform/app_setup.h"

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace bench {

void PrepareApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::PrepareApplication();
}

int RunBenchmarks(int &argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
