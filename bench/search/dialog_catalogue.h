// The catalogue the dialog benchmarks of bench_search keep open, closed before a benchmark starts the
// program on its own.
#pragma once

namespace bench {

void CloseDialogCatalogue();

} // namespace bench
