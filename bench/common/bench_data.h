// The benches' environment and their generated catalogues.
//
// PELMORA_BENCH_DATA: cache folder (default <build>/bench-data); PELMORA_BENCH_PARTS: catalogue size
// (default 1000000); PELMORA_BENCH_PG or PELMORA_TEST_PG: a libpq conninfo for the server runs.
#pragma once

#include "data/dao_engine.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace bench {

// The variable's value; `def` when it is unset or empty.
QString Env(const char *name, const QString &def = {});
QString Parts();
QString DataRoot();
QString PgConnInfo();
QString Mkcatalogue();

// Runs mkcatalogue with `args` and "--out `folder`" unless `folder`/`marker` is there already;
// true when it is there afterwards.
bool Generate(const QString &folder, QStringList args, const QString &marker = QStringLiteral("PELMORA.MDB"));

// The file catalogue "catalogue-<parts><suffix>" of the cache folder, not generated.
QString SqliteCatalogueFolder(const QString &suffix = {});
// The same, generated once (with `extraArgs` besides the size); the folder even when generation failed.
QString SqliteCatalogue(const QString &suffix = {}, const QStringList &extraArgs = {});

// The schema of the server catalogue bench_navigation, bench_search and bench_viewer share.
QString PgSchema();
// Its folder "pg-<parts>" (the connection file and the drawings), generated once; empty without a
// server or when it could not be made.
QString PgCatalogue();

// Whether the server's `schema` holds a generated catalogue (its lines table).
bool PgSchemaFilled(QSqlDatabase db, const QString &schema);

// Gives the server its statistics of every table of `schema` at once. A schema just loaded has none until
// the server's own autovacuum comes to it, a minute or so later, and until then the server may plan a join
// or a recursive query as if its tables were empty: a bench timed then times a plan no catalogue in use
// has. False when a table could not be analysed.
bool AnalyzeSchema(QSqlDatabase db, const QString &schema);

// Writes into `folder` a connection file to the server catalogue in `schema`; false when it cannot.
bool WriteConnectionFile(const QString &folder, const QString &schema);

// A catalogue file opened read-only on SQLite's own API, `pragmas` run first (null: none).
class RawSqlite {
public:
    explicit RawSqlite(const QString &catalogueFolder, const char *pragmas = nullptr);
    ~RawSqlite();
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    bool Ok() const { return ok; }
    sqlite3 *Db() const { return db; }

private:
    sqlite3 *db = nullptr;
    bool ok = false;
};

// The settings the table layer opens a file catalogue with.
inline constexpr const char *kLayerPragmas = kSqliteCataloguePragmas;

} // namespace bench
