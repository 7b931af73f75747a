/*
 * Supplies tests with catalogues made by the mkcatalogue tool, as SQLite files or in a PostgreSQL
 * schema, and with helpers for annotation databases, index counts and server sessions. The first
 * request for a back end and language numbering generates a shared catalogue and remembers the
 * outcome; private copies are made from that one. SQLite catalogues come through a disk cache that
 * test processes share, while PostgreSQL ones are generated per process under a unique schema
 * name. Schemas are copied and dropped over one named connection, which has to outlive the final
 * cleanup of the shared schemas.
 */
#include "tests/support/generated_catalogue.h"

#include "data/catalogue.h"
#include "platform/message_box.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>

namespace support {

namespace {

const QString SetupConnection = QStringLiteral("support.setup");

QString Tool() {
    return QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue");
}

// One connection to the test server for making and dropping schemas.
QSqlDatabase Server() {
    if (!QSqlDatabase::contains(SetupConnection)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), SetupConnection);
        db.setConnectOptions(PgConnInfo());
    }
    // The false stops database() from opening the connection itself, so the message level is set
    // whenever this function opens it. If opening fails the closed handle is still returned, and
    // the callers' queries or transactions on it fail.
    QSqlDatabase db = QSqlDatabase::database(SetupConnection, false);
    if (!db.isOpen() && db.open())
        QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
    return db;
}

void DropSchema(const QString &schema) {
    // SQLite catalogues have no schema name; returning here spares them a connection to a server
    // that may not be configured.
    if (schema.isEmpty())
        return;
    QSqlQuery(Server()).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
}

QString UniqueName(const char *prefix) {
    // The process id keeps test processes on one server apart, the serial keeps names within a
    // process apart. Both prefixes share the counter: process 4711 may get gen_4711_0 and then
    // cp_4711_1. The names hold only lower-case letters, digits and underscores, so the SQL here
    // can use them unquoted.
    static std::atomic<int> serial{0};
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(prefix)).arg(getpid()).arg(serial++);
}

bool WriteCnk(const QString &folder, const QString &schema) {
    QFile f(QDir(folder).filePath(QStringLiteral("PELMORA.CNK")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((PgConnInfo() + QStringLiteral(" schema=") + schema + QLatin1Char('\n')).toUtf8());
    return true;
}

// The outcome of one generation. Once tried is set, an empty why means success; the folder lives
// as long as dir does.
struct Shared {
    bool tried = false;
    std::string why;
    std::unique_ptr<QTemporaryDir> dir;
    QString schema;
};

Shared &SharedFor(Backend b, LanguageNumbers languages) {
    // One slot for each pair of back end and numbering, e.g. Postgres with Sparse is shared[1][1].
    // Callers get a reference, so what they store is seen by later calls.
    static Shared shared[2][2];
    return shared[b == Backend::Postgres ? 1 : 0][languages == LanguageNumbers::Sparse ? 1 : 0];
}

// Drops the shared schemas and folders once every test has run.
class Cleanup : public ::testing::Environment {
public:
    void TearDown() override {
        for (Backend b : {Backend::Sqlite, Backend::Postgres})
            for (LanguageNumbers n : {LanguageNumbers::Consecutive, LanguageNumbers::Sparse}) {
                Shared &s = SharedFor(b, n);
                // Uses the setup connection, so it has to come before that connection is removed
                // below.
                DropSchema(s.schema);
                // Assigning an empty slot destroys the QTemporaryDir, which deletes the folder.
                s = {};
            }
        if (QSqlDatabase::contains(SetupConnection)) {
            // Works on a temporary handle: Qt wants no QSqlDatabase object of this name alive when
            // removeDatabase runs.
            QSqlDatabase::database(SetupConnection, false).close();
            QSqlDatabase::removeDatabase(SetupConnection);
        }
    }
};

void RegisterCleanup() {
    // Several catalogues may be generated in one process, but one Cleanup covers all the slots.
    static bool registered = false;
    if (!registered) {
        registered = true;
        ::testing::AddGlobalTestEnvironment(new Cleanup);
    }
}

// Takes args by value, so the added --out does not reach the caller's list. Returns an empty
// string on success.
std::string RunTool(QStringList args, const QString &out) {
    args << QStringLiteral("--out") << out;
    QProcess p;
    p.start(Tool(), args);
    // Allows the tool five minutes. A tool that cannot start, runs over the time, crashes or exits
    // with a code other than 0 counts as failed.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "mkcatalogue failed: " + p.readAllStandardError().toStdString();
    return {};
}

bool CopyTree(const QString &from, const QString &to) {
    const QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    // QFile::copy does not overwrite, so a file of the same name in the target makes the whole
    // copy fail, leaving what was copied before it.
    for (const QString &file : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(file), QDir(to).filePath(file)))
            return false;
    for (const QString &name : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!CopyTree(source.filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

// The generator writes the same bytes for the same arguments, so the file catalogue is generated once per
// build of the tool, into a folder of the build that every test process copies from (under a lock, so
// that processes started together wait for the first one's catalogue).
std::string FromCache(const QStringList &args, const QString &into) {
    const QFileInfo tool(Tool());
    // The key joins the tool's modification time and size with 12 hex digits of the arguments'
    // hash, so a rebuilt tool or another language list gets its own folder. A tool of 52000 bytes
    // changed at 1700000000000 ms gives names starting with "1700000000000-52000-".
    const QString build =
        QStringLiteral("%1-%2").arg(tool.lastModified().toMSecsSinceEpoch()).arg(tool.size());
    const QByteArray hash =
        QCryptographicHash::hash(args.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1);
    const QString key = build + QLatin1Char('-') + QString::fromLatin1(hash.toHex().left(12));
    const QDir root(QStringLiteral(PELMORA_BINARY_DIR "/test-catalogues"));
    if (!root.mkpath(QStringLiteral(".")))
        return "cannot make " + root.path().toStdString();
    const QString ready = root.filePath(key);
    {
        QLockFile lock(ready + QStringLiteral(".lock"));
        lock.setStaleLockTime(0); // a slow generation is not a dead one; a dead owner frees the lock
        // Ten minutes, twice what RunTool allows the generator, so a waiting process outlasts one
        // full generation.
        if (!lock.tryLock(600000))
            return "cannot lock " + lock.fileName().toStdString();
        // The manifest marks a finished catalogue. It is looked for under the lock, so a process
        // that waited finds the folder made meanwhile and skips the generation.
        if (!QFileInfo::exists(QDir(ready).filePath(QStringLiteral("manifest.json")))) {
            // Catalogues of earlier builds of the tool go.
            for (const QString &old : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (!old.startsWith(build))
                    QDir(root.filePath(old)).removeRecursively();
            // Generated under another name and renamed when complete, so an interrupted run leaves
            // only a .part folder, which the next run clears. An incomplete ready folder is
            // removed too, as the rename needs its name free.
            const QString part = ready + QStringLiteral(".part");
            QDir(part).removeRecursively();
            QDir(ready).removeRecursively();
            if (std::string why = RunTool(args, part); !why.empty())
                return why;
            if (!QDir().rename(part, ready))
                return "cannot move the generated catalogue to " + ready.toStdString();
        }
    }
    if (!CopyTree(ready, into))
        return "cannot copy the generated catalogue from " + ready.toStdString();
    return {};
}

std::string Generate(Backend b, LanguageNumbers languages, Shared &s) {
    if (std::string why = Unavailable(b); !why.empty())
        return why;
    if (!QFileInfo::exists(Tool()))
        return "mkcatalogue is not built";
    s.dir = std::make_unique<QTemporaryDir>();
    QStringList args = {QStringLiteral("--size"), QStringLiteral("test")};
    if (languages == LanguageNumbers::Sparse)
        args << QStringLiteral("--languages") << QStringLiteral("1,3,7");
    // Comes before anything is made on the server, so that a failed generation is cleaned up as
    // well.
    RegisterCleanup();
    if (b == Backend::Sqlite)
        return FromCache(args, s.dir->path());
    // Stored in the slot before the tool runs: if the tool fails halfway, Cleanup still knows
    // which schema to drop.
    s.schema = UniqueName("gen");
    args << QStringLiteral("--pg") << PgConnInfo() << QStringLiteral("--schema") << s.schema;
    if (std::string why = RunTool(args, s.dir->path()); !why.empty())
        return why;
    // The folder is to lead to the server schema through PELMORA.CNK alone, so a database file
    // left by the tool goes. It is no error if there is none.
    QFile::remove(QDir(s.dir->path()).filePath(QStringLiteral("PELMORA.MDB")));
    if (!WriteCnk(s.dir->path(), s.schema))
        return "cannot write PELMORA.CNK";
    return {};
}

} // namespace

std::string BackendName(const ::testing::TestParamInfo<Backend> &info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

QString PgConnInfo() {
    return qEnvironmentVariable("PELMORA_TEST_PG");
}

std::string Unavailable(Backend backend) {
    // Looks only at the setting and does not connect; a server that cannot be reached shows up
    // later as a failed generation.
    if (backend == Backend::Postgres && PgConnInfo().isEmpty())
        return "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    return {};
}

QString GeneratedCatalogue(Backend backend, std::string *why, LanguageNumbers languages) {
    Shared &s = SharedFor(backend, languages);
    if (!s.tried) {
        // Set before generating, so a failure is remembered too: later calls report the same
        // reason at once instead of running the tool again.
        s.tried = true;
        s.why = Generate(backend, languages, s);
    }
    if (why)
        *why = s.why;
    return s.why.empty() ? s.dir->path() : QString();
}

QString GeneratedCatalogueSchema(Backend backend, LanguageNumbers languages) {
    // The name is stored just before the tool runs, so a name here does not by itself prove that
    // the generation succeeded.
    return SharedFor(backend, languages).schema;
}

namespace {

// Copies the subfolders with all they hold but not the files directly in `from`. The callers pick
// those themselves, since the shared PELMORA.CNK would tie a private copy to the shared schema.
bool CopyFolders(const QString &from, const QString &to) {
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(name);
        if (!QDir().mkpath(target))
            return false;
        for (const QString &file : QDir(source.filePath(name)).entryList(QDir::Files))
            if (!QFile::copy(QDir(source.filePath(name)).filePath(file), QDir(target).filePath(file)))
                return false;
        if (!CopyFolders(source.filePath(name), target))
            return false;
    }
    return true;
}

} // namespace

struct CatalogueCopy::Private {
    QTemporaryDir dir;
    QString schema;
    // Set as the last step of either back end's copy, so Folder() stays empty after any earlier
    // return.
    bool ok = false;
};

CatalogueCopy::CatalogueCopy(Backend backend, LanguageNumbers languages) : d(std::make_unique<Private>()) {
    const QString source = GeneratedCatalogue(backend, &why, languages);
    if (source.isEmpty())
        return;
    const QString manifest = QStringLiteral("manifest.json");
    QFile::copy(QDir(source).filePath(manifest), QDir(d->dir.path()).filePath(manifest));
    // The folders beside the catalogue (the drawing files, the DGN fonts) come along: pages in files
    // and the design-file fonts are read from the catalogue's folder.
    if (!CopyFolders(source, d->dir.path())) {
        why = "cannot copy the folders of the generated catalogue";
        return;
    }
    if (backend == Backend::Sqlite) {
        const QString mdb = QStringLiteral("PELMORA.MDB");
        if (!QFile::copy(QDir(source).filePath(mdb), QDir(d->dir.path()).filePath(mdb))) {
            why = "cannot copy the generated catalogue";
            return;
        }
        d->ok = true;
        return;
    }
    // A schema of our own with the generated tables' definitions, indexes and rows, made in one
    // transaction: the server writes its log to disk once per copy instead of once per statement.
    const QString from = SharedFor(backend, languages).schema;
    // Named before it is created: the destructor drops it with IF EXISTS, whichever step below
    // fails.
    d->schema = UniqueName("cp");
    QSqlDatabase db = Server();
    QSqlQuery q(db);
    if (!db.transaction()) {
        why = "cannot begin the copy: " + db.lastError().text().toStdString();
        return;
    }
    const auto fail = [&](const std::string &what) {
        // Takes the error of the last statement before rolling back; the rollback then undoes the
        // schema and the tables made so far.
        why = what + ": " + q.lastError().text().toStdString();
        db.rollback();
    };
    if (!q.exec(QStringLiteral("CREATE SCHEMA ") + d->schema)) {
        fail("cannot make a schema");
        return;
    }
    q.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = ? AND "
                             "table_type = 'BASE TABLE' ORDER BY table_name"));
    q.addBindValue(from);
    QStringList tables;
    if (q.exec())
        while (q.next())
            tables << q.value(0).toString();
    for (const QString &t : tables) {
        // LIKE does not copy foreign keys, so the tables can be filled in name order. The names
        // are quoted to keep their case: table T gives CREATE TABLE cp_4711_1."T" (LIKE
        // gen_4711_0."T" INCLUDING ALL).
        for (const QString &sql : {QStringLiteral("CREATE TABLE %1.\"%3\" (LIKE %2.\"%3\" INCLUDING ALL)"),
                                   QStringLiteral("INSERT INTO %1.\"%3\" SELECT * FROM %2.\"%3\"")}) {
            if (!q.exec(sql.arg(d->schema, from, t))) {
                fail("cannot copy " + t.toStdString());
                return;
            }
        }
    }
    if (!db.commit()) {
        why = "cannot end the copy: " + db.lastError().text().toStdString();
        db.rollback();
        return;
    }
    // Written after the commit, so the file names a schema that other connections can already see.
    if (!WriteCnk(d->dir.path(), d->schema)) {
        why = "cannot write PELMORA.CNK";
        return;
    }
    d->ok = true;
}

CatalogueCopy::~CatalogueCopy() {
    DropSchema(d->schema);
}

QString CatalogueCopy::Folder() const {
    return d->ok ? d->dir.path() : QString();
}

QString CatalogueCopy::Schema() const {
    return d->schema;
}

bool CatalogueCopy::PlaceIn(const QString &folder) const {
    // On PostgreSQL the placed PELMORA.CNK names the same schema, so both folders share one
    // database. On SQLite the database file is duplicated, and later writes to one are not seen in
    // the other. Files already in `folder` under the same names make this fail.
    if (Folder().isEmpty() || !QDir().mkpath(folder) || !CopyFolders(Folder(), folder))
        return false;
    for (const QString &file : QDir(Folder()).entryList(QDir::Files))
        if (!QFile::copy(QDir(Folder()).filePath(file), QDir(folder).filePath(file)))
            return false;
    return true;
}

bool WriteForeignAnnotationDb(const QString &folder) {
    QFile f(QDir(folder).filePath(QStringLiteral("ANNOT.MDB")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The head of an Access file: what an older installation left under the name.
    QByteArray bytes("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    // The head is given with its length of 20 because it contains zero bytes; 4076 more bring the
    // file to 4096.
    bytes += QByteArray(4076, '\x5a');
    return f.write(bytes) == bytes.size();
}

LockedAnnotationDb::LockedAnnotationDb(const QString &folder)
    : path(QDir(folder).filePath(QStringLiteral("ANNOT.MDB"))) {
    auto run = [this](const char *sql) {
        // After the first error the remaining statements are skipped, so why keeps the cause and
        // not a later consequence.
        if (!why.empty())
            return;
        char *error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
            why = std::string(sql) + ": " + (error ? error : "?");
        sqlite3_free(error);
    };
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        why = "cannot make " + path.toStdString();
        return;
    }
    run("CREATE TABLE ANNOT (FACTNO VARCHAR(4) NOT NULL DEFAULT '', ASSY_NO VARCHAR(20) NOT NULL DEFAULT '', "
        "PAGE VARCHAR(2) NOT NULL DEFAULT '', ITEM_NO VARCHAR(2) NOT NULL DEFAULT '', POS2 VARCHAR(2) NOT "
        "NULL "
        "DEFAULT '', SN_NO VARCHAR(3) NOT NULL DEFAULT '', FANNOT BLOB, FDRAW BLOB)");
    run("CREATE UNIQUE INDEX ANNOT_0 ON ANNOT (FACTNO, ASSY_NO, PAGE, ITEM_NO, POS2, SN_NO)");
    // Still outside a transaction, so this row is committed at once. It is what readers find after
    // Release().
    run("INSERT INTO ANNOT VALUES ('MK01', 'A1', '01', '', '', '', x'0102', NULL)");
    // A writer in the middle of its work: nobody else reads the file until it ends.
    run("BEGIN EXCLUSIVE");
    // Left uncommitted. While the lock is held Rows() gives -1; after Release() it gives 1, with
    // PAGE back at '01'.
    run("UPDATE ANNOT SET PAGE = '02'");
}

LockedAnnotationDb::~LockedAnnotationDb() {
    Release();
}

void LockedAnnotationDb::Release() {
    // Makes a second call harmless, such as the destructor's after a test has already released the
    // lock.
    if (!db)
        return;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
}

namespace {

// Runs a query that yields one number and returns it, or -1 if opening, preparing or stepping
// fails, which includes a locked file. Read-only opening keeps a missing file from being created.
int CountRows(const QString &file, const char *sql, const QString &bound) {
    sqlite3 *raw = nullptr;
    int n = -1;
    if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &s, nullptr) == SQLITE_OK) {
            const QByteArray value = bound.toUtf8();
            // A null string means the statement has no parameter; an empty but non-null one would
            // be bound.
            if (!bound.isNull())
                sqlite3_bind_text(s, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(raw);
    return n;
}

} // namespace

int LockedAnnotationDb::Rows() const {
    return CountRows(path, "SELECT COUNT(*) FROM ANNOT", QString());
}

int IndexCount(const QString &file, const QString &table) {
    if (!QFileInfo(file).isFile())
        return -1;
    // Indexes that SQLite makes itself for UNIQUE constraints count too: a table with one such
    // constraint and one CREATE INDEX usually gives 2. An unknown table gives 0.
    return CountRows(file, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ?", table);
}

bool OpenCatalogueFolder(const QString &folder, std::string *why) {
    // Created before the call, so that the boxes shown while opening are recorded and can explain
    // a failure.
    MessageBoxRecorder boxes;
    int mode = 0;
    const bool ok = OpenCatalogue(folder, mode) == 1;
    if (!ok && why)
        *why = boxes.texts().join(QLatin1Char('\n')).toStdString();
    return ok;
}

bool EndServerSession(int backendPid) {
    const QString name = QStringLiteral("pelmora_session_ender");
    bool ended = false;
    {
        QSqlDatabase killer = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        killer.setConnectOptions(PgConnInfo());
        if (killer.open()) {
            QSqlQuery k(killer);
            k.prepare(QStringLiteral("SELECT pg_terminate_backend(?)"));
            k.addBindValue(backendPid);
            ended = k.exec();
        }
    }
    // The inner block has ended by now, destroying the query and the handle, as Qt requires before
    // a connection is removed.
    QSqlDatabase::removeDatabase(name);
    return ended;
}

} // namespace support
