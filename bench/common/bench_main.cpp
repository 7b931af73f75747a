#include "bench/common/bench_main.h"

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace bench {

void UseOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int RunBenchmarks(int &argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
