// The main of bench_viewer: the dialogs' program as in the tests.
#include "bench/common/application_main.h"
#include "tests/support/dialog_doubles.h"

int main(int argc, char **argv) {
    return bench::RunInApplication<support::DialogDoubles>(argc, argv);
}
