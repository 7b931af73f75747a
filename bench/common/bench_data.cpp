/*
 * Finds or makes the catalogues the benches read, guided by environment variables that have
 * defaults. Folder and schema names are built from Parts(), so changing the size leaves earlier
 * catalogues in place. Generate does the shared work: it runs the outside tool when the folder is
 * not yet made, judges success by a marker file, and has AnalyzeSchema follow a server load.
 * RawSqlite reads a finished file catalogue without going through Qt.
 */
#include "bench/common/bench_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include <sqlite3.h>

namespace bench {

QString Env(const char *name, const QString &def) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? def : v;
}

QString Parts() {
    return Env("PELMORA_BENCH_PARTS", QStringLiteral("1000000"));
}

QString DataRoot() {
    return Env("PELMORA_BENCH_DATA", QStringLiteral(PELMORA_BINARY_DIR "/bench-data"));
}

QString PgConnInfo() {
    // PELMORA_TEST_PG serves as the default here, so an empty result means that neither variable
    // names a server.
    return Env("PELMORA_BENCH_PG", Env("PELMORA_TEST_PG"));
}

QString Mkcatalogue() {
    return QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue");
}

bool Generate(const QString &folder, QStringList args, const QString &marker) {
    const QString path = folder + QLatin1Char('/') + marker;
    // The marker is the whole cache test: when it exists neither the tool nor the analysis runs,
    // even if args differ from those that made the folder.
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(folder);
    args << QStringLiteral("--out") << folder;
    QProcess::execute(Mkcatalogue(), args);
    if (!QFileInfo::exists(path))
        return false;
    // A server catalogue made now is planned as one in use.
    const qsizetype pg = args.indexOf(QStringLiteral("--pg"));
    const qsizetype schema = args.indexOf(QStringLiteral("--schema"));
    if (pg >= 0 && pg + 1 < args.size() && schema >= 0 && schema + 1 < args.size()) {
        const QString connection = QStringLiteral("bench.analyze");
        {
            // The inner scope ends the life of db before removeDatabase, since Qt warns and leaves
            // queries broken when a connection is removed while a QSqlDatabase still refers to it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setConnectOptions(args[pg + 1]);
            if (db.open())
                AnalyzeSchema(db, args[schema + 1]);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return true;
}

QString SqliteCatalogueFolder(const QString &suffix) {
    return DataRoot() + QStringLiteral("/catalogue-") + Parts() + suffix;
}

QString SqliteCatalogue(const QString &suffix, const QStringList &extraArgs) {
    const QString folder = SqliteCatalogueFolder(suffix);
    Generate(folder, QStringList{QStringLiteral("--size"), Parts()} + extraArgs);
    return folder;
}

QString PgSchema() {
    return QStringLiteral("bench_parts_") + Parts();
}

QString PgCatalogue() {
    if (PgConnInfo().isEmpty())
        return {};
    const QString folder = DataRoot() + QStringLiteral("/pg-") + Parts();
    const bool made = Generate(folder,
                               {QStringLiteral("--size"), Parts(), QStringLiteral("--pg"), PgConnInfo(),
                                QStringLiteral("--schema"), PgSchema()},
                               QStringLiteral("PELMORA.CNK"));
    return made ? folder : QString();
}

bool PgSchemaFilled(QSqlDatabase db, const QString &schema) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT 1 FROM information_schema.tables WHERE table_schema = ? AND table_name = 'pcssse'"));
    q.addBindValue(schema);
    return q.exec() && q.next();
}

bool AnalyzeSchema(QSqlDatabase db, const QString &schema) {
    QSqlQuery tables(db);
    tables.prepare(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = ?"));
    // PostgreSQL folds unquoted names to lower case, so the lookup and the quoted ANALYZE below
    // both use the lower-case schema name.
    tables.addBindValue(schema.toLower());
    if (!tables.exec())
        return false;
    const auto quoted = [](QString name) {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    bool ok = true;
    // The query stands left of && so that one failed table turns ok false without stopping the
    // analysis of the tables after it.
    while (tables.next())
        ok = QSqlQuery(db).exec(QStringLiteral("ANALYZE %1.%2")
                                    .arg(quoted(schema.toLower()), quoted(tables.value(0).toString()))) &&
             ok;
    return ok;
}

bool WriteConnectionFile(const QString &folder, const QString &schema) {
    QFile f(folder + QStringLiteral("/PELMORA.CNK"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write((PgConnInfo() + QStringLiteral(" schema=") + schema + QLatin1Char('\n')).toUtf8()) > 0;
}

RawSqlite::RawSqlite(const QString &catalogueFolder, const char *pragmas) {
    const QByteArray path = QFile::encodeName(catalogueFolder + QStringLiteral("/PELMORA.MDB"));
    // sqlite3_open_v2 usually hands back a handle even when it fails, so the destructor closes db
    // whatever ok says; closing null does nothing.
    ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok && pragmas)
        sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
}

RawSqlite::~RawSqlite() {
    sqlite3_close(db);
}

} // namespace bench
