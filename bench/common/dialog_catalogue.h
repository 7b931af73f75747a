// The catalogue the dialog benchmarks keep open with the dialogs' shared tables, one back end at a time
// (the PostgreSQL one generated into the schema bench::PgSchema() names), closed before a benchmark starts
// the program on its own and while the application still stands.
#pragma once

#include "bench/common/bench_data.h"
#include "data/catalogue.h"
#include "data/lookups.h"
#include "tests/dialogs/catalogue_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace bench {

namespace dialog_catalogue {
struct Kept {
    std::unique_ptr<test_catalogue::Tables> tables;
    std::unique_ptr<QTemporaryDir> cnk; // the connection file of the server's catalogue
    int open = -1;                      // the back end open: 0 the file, 1 the server
};
inline Kept &State() {
    static Kept kept;
    return kept;
}
} // namespace dialog_catalogue

inline void CloseDialogCatalogue() {
    dialog_catalogue::Kept &k = dialog_catalogue::State();
    k.tables.reset();
    k.open = -1;
    CloseCatalogue();
}

// The tables of the back end's catalogue, opened when the other or none is; null when it cannot be had.
// languages: the data languages set before the tables open (none: as the catalogue gives them).
inline test_catalogue::Tables *DialogCatalogue(bool pg, const QList<int> &languages = {}) {
    dialog_catalogue::Kept &k = dialog_catalogue::State();
    static const bool closing = (qAddPostRoutine(CloseDialogCatalogue), true);
    (void)closing;
    if (k.open == int(pg))
        return k.tables.get();
    CloseDialogCatalogue();
    QString folder;
    if (pg) {
        if (!k.cnk)
            k.cnk = std::make_unique<QTemporaryDir>();
        folder = k.cnk->path();
        if (PgConnInfo().isEmpty() || PgCatalogue().isEmpty() || !WriteConnectionFile(folder, PgSchema()))
            return nullptr;
    } else {
        folder = SqliteCatalogue();
    }
    int mode = 0;
    if (OpenCatalogue(folder, mode) != 1)
        return nullptr;
    if (!languages.isEmpty())
        SetDataLanguages(languages);
    auto tables = std::make_unique<test_catalogue::Tables>();
    if (!tables->Open())
        return nullptr;
    k.tables = std::move(tables);
    k.open = int(pg);
    return k.tables.get();
}

} // namespace bench
