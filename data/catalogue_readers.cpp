// Read-only connections to the open catalogue beside the layer's own, so that a large read can be
// shared among threads: raw SQLite handles on the same file, or libpq connections made with the
// layer's connection parameters. Each run reads its rows whole into StoredRows; a connection is used by
// one thread at a time.
#include "data/catalogue_readers.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/data_log.h"
#include "data/field_binder.h"
#include "data/overlong_text.h"
#include "data/server_text_cut.h"
#include "data/sql_statements.h"

#include <QAbstractEventDispatcher>
#include <QScopeGuard>

#include <libpq-fe.h>
#include <sqlite3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The server's types whose binary form is the text's own bytes (text, varchar, bpchar, name).
bool TextLikeType(Oid type) {
    return type == 25 || type == 1043 || type == 1042 || type == 19;
}
constexpr Oid kByteaType = 17;
// The byte size of a whole-number type (int2, int4, int8); 0 for other types.
int WholeNumberSize(Oid type) {
    return type == 21 ? 2 : type == 23 ? 4 : type == 20 ? 8 : 0;
}
// A whole number's binary form (big-endian) as its decimal text.
QByteArray WholeNumberText(Oid type, const char *p, int n) {
    const int size = WholeNumberSize(type);
    if (n != size)
        return {};
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | quint8(p[i]);
    const qint64 value = size == 8   ? qint64(v)
                         : size == 4 ? qint64(qint32(quint32(v)))
                                     : qint64(qint16(quint16(v)));
    return QByteArray::number(value);
}

// "?" placeholders as libpq's "$n", none counted inside quoted texts or names.
QByteArray NumberedPlaceholders(const QString &sql) {
    QByteArray out;
    int n = 0;
    char quote = 0;
    for (const char c : sql.toUtf8()) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

// A server's result in the cells StoredRows keeps (texts cut to their declared widths, whole numbers
// as their decimal texts); false for a failed result or one with columns of other types.
// tables: the table of each column, where known, for the message that tells a cut text.
bool StoreServerRows(const PGresult *res, StoredRows &out, const QStringList &tables) {
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
        return false;
    const int columns = PQnfields(res), rows = PQntuples(res);
    std::vector<int> widths(static_cast<size_t>(columns));
    std::vector<Oid> types(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        const Oid type = types[size_t(i)] = PQftype(res, i);
        if (!TextLikeType(type) && type != kByteaType && WholeNumberSize(type) == 0)
            return false;
        // varchar(n) and char(n) carry n + 4.
        const int mod = PQfmod(res, i);
        widths[size_t(i)] = !TextLikeType(type) ? 0 : mod > 4 ? mod - 4 : kUndeclaredTextWidth;
    }
    out = StoredRows(columns);
    out.Reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < columns; ++i) {
            if (PQgetisnull(res, r, i)) {
                out.AddNull();
                continue;
            }
            const QByteArrayView cell(PQgetvalue(res, r, i), PQgetlength(res, r, i));
            const Oid type = types[size_t(i)];
            if (TextLikeType(type) || type == kByteaType) {
                const QByteArrayView kept = widths[size_t(i)] > 0 ? CutUtf8(cell, widths[size_t(i)]) : cell;
                if (kept.size() < cell.size())
                    NoteOverlongText(tables.value(i), QString::fromUtf8(PQfname(res, i)));
                out.Add(kept);
            } else
                out.Add(WholeNumberText(type, cell.data(), int(cell.size())));
        }
    }
    return true;
}

using ServerResult = std::unique_ptr<PGresult, void (*)(PGresult *)>;

// The statements one server connection keeps by name for the texts it reads, as the driver's prepared
// statements are kept: a text read again is parsed once per session, and from its sixth run the server
// may take its cached plan, which for a busy key can be twice as fast as the plan made for the values
// alone. A few dozen texts at most; past that the one run longest ago is let go on the server.
class NamedStatements {
public:
    static constexpr size_t kKept = 48;

    // The rows of the text on conn, its values bound as texts, in binary form. oneBestPlan: the plan the
    // server makes for every value is taken from the first run (see ReadWithOnePlan).
    ServerResult Exec(PGconn *conn, const QByteArray &sql, int count, const char *const *values,
                      bool oneBestPlan) {
        // A new session (a connection made again, whatever its address) knows none of the names.
        if (const int session = PQbackendPID(conn); conn != m_conn || session != m_session) {
            m_kept.clear();
            m_conn = conn;
            m_session = session;
            m_noPlanSetting = false;
        }
        // Inside a transaction a statement that fails would end it: the text runs unnamed there.
        if (PQtransactionStatus(conn) != PQTRANS_IDLE)
            return {PQexecParams(conn, sql.constData(), count, nullptr, values, nullptr, nullptr, 1),
                    PQclear};
        for (int attempt = 0;; ++attempt) {
            auto it = m_kept.find(sql);
            if (it == m_kept.end()) {
                if (m_kept.size() >= kKept) {
                    const auto oldest =
                        std::min_element(m_kept.begin(), m_kept.end(), [](const auto &x, const auto &y) {
                            return x.second.used < y.second.used;
                        });
                    Let(conn, oldest->second.name);
                    m_kept.erase(oldest);
                }
                const QByteArray name = "pelmora_read_" + QByteArray::number(++m_named);
                ServerResult prepared{PQprepare(conn, name.constData(), sql.constData(), count, nullptr),
                                      PQclear};
                if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
                    return prepared;
                it = m_kept.emplace(sql, Kept{name, 0}).first;
            }
            it->second.used = ++m_clock;
            ServerResult res = Run(conn, it->second.name, count, values, oneBestPlan);
            if (attempt > 0 || !Stale(res.get()))
                return res;
            // The session lost the statement, or a table it reads was made again with other columns.
            Let(conn, it->second.name);
            m_kept.erase(it);
            if (PQstatus(conn) != CONNECTION_OK)
                return res;
        }
    }

private:
    struct Kept {
        QByteArray name;
        quint64 used = 0;
    };
    // A run that failed because of the statement kept, not of the text: no such statement on the
    // server (26000), or a cached plan whose columns changed under it (0A000).
    static bool Stale(const PGresult *res) {
        if (PQresultStatus(res) != PGRES_FATAL_ERROR)
            return false;
        const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        return state && (qstrcmp(state, "26000") == 0 || qstrcmp(state, "0A000") == 0);
    }
    // The plan for every value is asked for in the run's own transaction, so that nothing else the
    // session runs is planned so; a server that has no such setting plans as for any statement.
    ServerResult Run(PGconn *conn, const QByteArray &name, int count, const char *const *values,
                     bool oneBestPlan) {
        bool inTransaction = false;
        if (oneBestPlan && !m_noPlanSetting) {
            ServerResult begun{PQexec(conn, "BEGIN; SET LOCAL plan_cache_mode = force_generic_plan"),
                               PQclear};
            inTransaction = PQtransactionStatus(conn) != PQTRANS_IDLE;
            if (PQresultStatus(begun.get()) != PGRES_COMMAND_OK) {
                m_noPlanSetting = PQstatus(conn) == CONNECTION_OK;
                if (inTransaction)
                    PQclear(PQexec(conn, "ROLLBACK"));
                inTransaction = false;
            }
        }
        ServerResult res{PQexecPrepared(conn, name.constData(), count, values, nullptr, nullptr, 1), PQclear};
        if (inTransaction)
            PQclear(PQexec(conn, "COMMIT"));
        return res;
    }
    static void Let(PGconn *conn, const QByteArray &name) {
        if (PQstatus(conn) == CONNECTION_OK)
            PQclear(PQexec(conn, ("DEALLOCATE " + name).constData()));
    }

    const PGconn *m_conn = nullptr;
    int m_session = 0;
    std::map<QByteArray, Kept> m_kept;
    quint64 m_clock = 0, m_named = 0;
    bool m_noPlanSetting = false; // the server has no plan_cache_mode (before version 12)
};

// A SELECT with its texts bound, its rows whole in binary form, texts of no declared width cut by the
// server; run by the connection's named statement of the text.
ServerResult ExecServer(PGconn *conn, NamedStatements &statements, const QByteArray &query,
                        const QStringList &values, QStringList *tables, bool oneBestPlan = false) {
    std::vector<QByteArray> bound;
    std::vector<const char *> params;
    bound.reserve(size_t(values.size()));
    for (const QString &v : values) {
        bound.push_back(v.toUtf8());
        params.push_back(bound.back().constData());
    }
    const QByteArray sql = ServerTextCut::ForLibpq(conn, query, int(params.size()), params.data(), tables);
    return statements.Exec(conn, sql, int(params.size()), params.data(), oneBestPlan);
}

class Reader {
public:
    virtual ~Reader() = default;
    // The rows of one run; false when it failed here (the caller runs it again elsewhere).
    virtual bool Run(const QByteArray &sql, const QStringList &values, StoredRows &out) = 0;
    // The connection is lost.
    virtual bool Broken() const { return false; }
    // Ends a run that does not end by itself; any thread.
    virtual void Cut() = 0;
    // The server's process that answers; 0 for a file.
    virtual int ServerProcess() const { return 0; }
    // The work that used the reader has ended: what it keeps for the next work is let go.
    virtual void Rest() {}
    // The bytes its page cache holds in this program (a server keeps its own).
    virtual qint64 CacheBytes() const { return 0; }
};

// The pages the readers let go were taken on their threads, in memory pools of those threads that keep
// what is freed; handed back to the system, the program's memory is what it holds.
void GiveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

class SqliteReader final : public Reader {
public:
    explicit SqliteReader(const QString &path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, 1000);
        // Each reads a share of a walk: a quarter of the layer's page cache holds it (the whole would
        // save a fifth of the time for 200 MB more).
        sqlite3_exec(m_db, kSqliteCataloguePragmas, nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    }
    ~SqliteReader() override { sqlite3_close_v2(m_db); }
    bool Ok() const { return m_db != nullptr; }
    void Cut() override { sqlite3_interrupt(m_db); }
    // The pages are the file's and the system keeps them too: held between works, every side connection
    // would keep a copy of what the layer's own cache holds for the catalogue.
    void Rest() override { sqlite3_db_release_memory(m_db); }
    qint64 CacheBytes() const override {
        int used = 0, highest = 0;
        return sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) == SQLITE_OK ? used
                                                                                                    : 0;
    }

    bool Run(const QByteArray &sql, const QStringList &values, StoredRows &out) override {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return false;
        }
        const std::vector<QByteArray> bound = BindTexts(s, values);
        const std::vector<int> widths = DeclaredWidths(s);
        out = StoredRows(sqlite3_column_count(s));
        int rc;
        const quint64 cutBefore = OverlongTextsCut();
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out.AddRow(CatalogueCells(s, nullptr, &widths));
        sqlite3_finalize(s);
        // An over-long text's overflow pages are not kept in this connection's cache.
        if (OverlongTextsCut() != cutBefore)
            sqlite3_db_release_memory(m_db);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3 *m_db = nullptr;
};

class ServerReader final : public Reader {
public:
    // Keywords and values of the layer's connection (its password included, never shown).
    ServerReader(const std::vector<QByteArray> &keys, const std::vector<QByteArray> &values) {
        std::vector<const char *> k, v;
        for (size_t i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        m_conn = PQconnectdbParams(k.data(), v.data(), 0);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            PQfinish(m_conn);
            m_conn = nullptr;
            return;
        }
        // The layer's own session settings. These connections read along indexes in their order: a
        // bitmap scan, which the planner takes when it underestimates a busy key, visits the same rows
        // several times slower and then sorts them.
        const QByteArray settings =
            "SET jit = off; SET work_mem = '32MB'; SET enable_bitmapscan = off; SET statement_timeout = " +
            QByteArray::number(StatementTimeoutSeconds() * 1000);
        PQclear(PQexec(m_conn, settings.constData()));
    }
    ~ServerReader() override { PQfinish(m_conn); }
    bool Ok() const { return m_conn != nullptr; }
    bool Broken() const override { return m_cut || PQstatus(m_conn) == CONNECTION_BAD; }
    int ServerProcess() const override { return PQbackendPID(m_conn); }
    // A server that stopped answering: the socket is shut, so the waiting read fails at once.
    void Cut() override {
        m_cut = true;
        if (const int fd = PQsocket(m_conn); fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }

    bool Run(const QByteArray &sql, const QStringList &values, StoredRows &out) override {
        QStringList tables;
        const auto res = ExecServer(m_conn, m_statements, sql, values, &tables);
        return StoreServerRows(res.get(), out, tables);
    }

private:
    PGconn *m_conn = nullptr;
    NamedStatements m_statements;
    std::atomic<bool> m_cut{false};
};

// The open catalogue's readers, opened on first use and kept while it stays the same catalogue.
struct Readers {
    QString identity; // the file, or the server connection's own parameters
    std::vector<std::unique_ptr<Reader>> readers;
    bool failed = false; // none could be opened for this catalogue
    bool restAsked = false;
    int inUse = 0; // runs on the readers' threads: a reader is never let rest under them
};
Readers &Pool() {
    static Readers pool;
    return pool;
}

void RestReaders() {
    for (auto &r : Pool().readers)
        r->Rest();
    GiveBackFreedMemory();
}

// The readers rest once the program waits for the user again: one command may read many times (a walk a
// level at a time), and its later reads find the pages its earlier ones read. Without an event loop they
// rest at once.
void RestWhenIdle() {
    Readers &p = Pool();
    if (p.restAsked)
        return;
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    if (!d) {
        RestReaders();
        return;
    }
    p.restAsked = true;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [once] {
        // A caller's event loop may wait while the readers still read for it: they rest the next time.
        if (Pool().inUse > 0)
            return;
        QObject::disconnect(*once);
        Pool().restAsked = false;
        RestReaders();
    });
}

int ThreadCount() {
    return int(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

// The readers of the open catalogue; empty when there are none to be had. Main thread.
std::vector<Reader *> OpenReaders() {
    Readers &p = Pool();
    QString identity;
    std::vector<QByteArray> keys, values;
    if (CatalogueSession.IsSql) {
        PGconn *conn = CatalogueServerConnection();
        if (!conn)
            return {};
        if (PQconninfoOption *options = PQconninfo(conn)) {
            for (const PQconninfoOption *o = options; o->keyword; ++o) {
                // Texts come as UTF-8 whatever the server keeps them in.
                if (!o->val || !*o->val || qstrcmp(o->keyword, "client_encoding") == 0)
                    continue;
                keys.emplace_back(o->keyword);
                values.emplace_back(o->val);
                identity += QString::fromUtf8(o->keyword) + QLatin1Char('=') + QString::fromUtf8(o->val) +
                            QLatin1Char('\n');
            }
            PQconninfoFree(options);
        }
        keys.emplace_back("client_encoding");
        values.emplace_back("UTF8");
    } else {
        CDaoDatabase *db = DbHandle(0);
        if (!db || !db->IsOpen())
            return {};
        identity = db->FileName();
    }
    if (identity != p.identity) {
        p.readers.clear();
        p.identity = identity;
        p.failed = false;
    }
    if (p.failed)
        return {};
    if (p.readers.empty()) {
        // Opened side by side: a server connection takes a round trip or more.
        std::vector<std::unique_ptr<Reader>> made(static_cast<size_t>(ThreadCount()));
        std::vector<std::thread> threads;
        for (size_t i = 0; i < made.size(); ++i)
            threads.emplace_back([&, i] {
                if (CatalogueSession.IsSql) {
                    auto r = std::make_unique<ServerReader>(keys, values);
                    if (r->Ok())
                        made[i] = std::move(r);
                } else {
                    auto r = std::make_unique<SqliteReader>(identity);
                    if (r->Ok())
                        made[i] = std::move(r);
                }
            });
        for (std::thread &t : threads)
            t.join();
        for (auto &r : made)
            if (r)
                p.readers.push_back(std::move(r));
        if (p.readers.empty()) {
            p.failed = true;
            qCInfo(lcData) << "no second connection to the catalogue: large reads run on one";
            return {};
        }
    }
    std::vector<Reader *> out;
    for (auto &r : p.readers)
        out.push_back(r.get());
    return out;
}

// A run on the layer's own connection.
bool RunOnLayer(const QString &sql, const QStringList &values, StoredRows &out, QString *error) {
    bool first = true;
    out = StoredRows();
    return ForEachCatalogueRow(
        sql, values,
        [&](const CatalogueCells &row) {
            if (first) {
                out = StoredRows(row.Columns());
                first = false;
            }
            out.AddRow(row);
        },
        error);
}

} // namespace

namespace {

// The named statements of the layer's own connection (used on the main thread only).
NamedStatements &LayerStatements() {
    static NamedStatements statements;
    return statements;
}

// A run read whole on the layer's own connection: on a server straight through the client library,
// elsewhere (and for columns of other types, or while a statement of the driver is still being answered
// on the connection) through the layer. False with error set when it fails.
bool StoredOnLayer(const QString &sql, const QStringList &values, StoredRows &out, QString *error,
                   bool oneBestPlan = false) {
    PGconn *conn = CatalogueServerConnection(); // a lost one is connected again first
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return RunOnLayer(sql, values, out, error);
    QStringList tables;
    const auto res =
        ExecServer(conn, LayerStatements(), NumberedPlaceholders(sql), values, &tables, oneBestPlan);
    if (StoreServerRows(res.get(), out, tables))
        return true;
    if (PQresultStatus(res.get()) == PGRES_TUPLES_OK)
        return RunOnLayer(sql, values, out, error);
    if (error)
        *error = QString::fromUtf8(res ? PQresultErrorMessage(res.get()) : PQerrorMessage(conn)).trimmed();
    qCDebug(lcData).noquote() << "query failed:" << sql;
    return false;
}

} // namespace

bool ReadWithOnePlan(const CatalogueRun &run, StoredRows &out, QString *error) {
    return StoredOnLayer(run.sql, run.values, out, error, true);
}

bool ForEachCatalogueBatch(const CatalogueRun &first,
                           const std::function<bool(const StoredRows &, CatalogueRun &)> &next,
                           const std::function<bool(const StoredRows &)> &handle, QString *error) {
    StoredRows batch;
    if (!StoredOnLayer(first.sql, first.values, batch, error))
        return false;
    // One side connection held for the walk, out of the pool, so that no other read shares it meanwhile.
    std::unique_ptr<Reader> side;
    QString identity;
    bool sideTried = !CatalogueSession.IsSql;
    const auto giveBack = qScopeGuard([&] {
        if (!side)
            return;
        if (!side->Broken() && Pool().identity == identity) {
            Pool().readers.push_back(std::move(side));
            RestWhenIdle();
        }
    });
    const int timeout = StatementTimeoutSeconds();
    for (;;) {
        CatalogueRun following;
        const bool more = next(batch, following);
        if (more && !sideTried) {
            sideTried = true;
            OpenReaders();
            Readers &pool = Pool();
            if (!pool.readers.empty()) {
                side = std::move(pool.readers.back());
                pool.readers.pop_back();
                identity = pool.identity;
            }
        }
        StoredRows ahead;
        std::future<bool> reading;
        if (more && side) {
            const QByteArray text = NumberedPlaceholders(following.sql);
            Reader *reader = side.get();
            reading = std::async(std::launch::async, [reader, text, values = following.values, &ahead] {
                return reader->Run(text, values, ahead);
            });
        }
        const bool go = handle(batch);
        bool read = false;
        if (reading.valid()) {
            if (timeout > 0 &&
                reading.wait_for(std::chrono::seconds(timeout + 2)) == std::future_status::timeout) {
                qCWarning(lcData) << "a read on a side connection had no answer: cut";
                side->Cut();
            }
            read = reading.get();
        }
        if (!go || !more)
            return true;
        if (read) {
            batch = std::move(ahead);
            continue;
        }
        // A side connection that failed (a server that went away) is left; the layer's reads the batch.
        if (side && side->Broken())
            side.reset();
        if (!StoredOnLayer(following.sql, following.values, batch, error))
            return false;
    }
}

qint64 CatalogueRowEstimate(const QString &table) {
    if (!CatalogueSession.IsSql)
        return -1;
    // A table never counted gives -1 (0 before version 14, as an empty one does).
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT CAST(reltuples AS BIGINT) FROM pg_class WHERE oid = CAST(? AS regclass)"),
        {CatalogueSession.SchemaPrefix + table});
    const qint64 n = r.ok && !r.rows.empty() ? r.rows[0].value(0).toLongLong() : -1;
    return n > 0 ? n : -1;
}

int CatalogueReaderThreads() {
    return ThreadCount();
}

bool QueryCatalogueRuns(const std::vector<CatalogueRun> &runs, RunsOn on, std::vector<StoredRows> &out,
                        const std::function<void(size_t)> &read, QString *error) {
    out.assign(runs.size(), StoredRows());
    const std::vector<Reader *> readers =
        on == RunsOn::SideConnections && !runs.empty() ? OpenReaders() : std::vector<Reader *>();
    if (readers.empty()) {
        for (size_t i = 0; i < runs.size(); ++i) {
            if (!RunOnLayer(runs[i].sql, runs[i].values, out[i], error))
                return false;
            if (read)
                read(i);
        }
        return true;
    }
    std::vector<QByteArray> texts;
    for (const CatalogueRun &r : runs)
        texts.push_back(CatalogueSession.IsSql ? NumberedPlaceholders(r.sql) : r.sql.toUtf8());
    enum State : char { Waiting, Read, Failed };
    std::vector<State> state(runs.size(), Waiting);
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    auto work = [&](Reader *reader) {
        for (size_t i; !stop && (i = next.fetch_add(1)) < runs.size();) {
            const bool ok = reader->Run(texts[i], runs[i].values, out[i]);
            const std::lock_guard<std::mutex> hold(lock);
            state[i] = ok ? Read : Failed;
            changed.notify_one();
        }
    };
    ++Pool().inUse;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < std::min(readers.size(), runs.size()); ++t)
        threads.emplace_back(work, readers[t]);
    // Each run handed on in order as soon as it is read; one that failed on its side connection (a
    // server that went away) is read again on the layer's, and one with no answer for the statement
    // timeout and two seconds more is cut first.
    const int timeout = StatementTimeoutSeconds();
    bool ok = true, sideFailed = false;
    for (size_t i = 0; i < runs.size() && ok; ++i) {
        State s;
        {
            std::unique_lock<std::mutex> hold(lock);
            const auto answered = [&] { return state[i] != Waiting; };
            if (timeout > 0 && !changed.wait_for(hold, std::chrono::seconds(timeout + 2), answered)) {
                qCWarning(lcData) << "a read on a side connection had no answer: cut";
                for (Reader *r : readers)
                    r->Cut();
            }
            changed.wait(hold, answered);
            s = state[i];
        }
        if (s == Failed) {
            sideFailed = true;
            ok = RunOnLayer(runs[i].sql, runs[i].values, out[i], error);
        }
        if (ok && read)
            read(i);
    }
    stop = true;
    for (std::thread &t : threads)
        t.join();
    --Pool().inUse;
    RestWhenIdle();
    // Lost side connections are left for new ones next time.
    if (sideFailed) {
        auto &pool = Pool().readers;
        pool.erase(std::remove_if(pool.begin(), pool.end(), [](const auto &r) { return r->Broken(); }),
                   pool.end());
    }
    return ok;
}

QString JsonRowsTable(int columns) {
    QString cells;
    for (int i = 0; i < columns; ++i)
        cells += CatalogueSession.IsSql ? QStringLiteral(", j.v->>%1 AS c%1").arg(i)
                                        : QStringLiteral(", j.value->>%1 AS c%1").arg(i);
    return CatalogueSession.IsSql
               ? QStringLiteral("(SELECT j.n - 1 AS n%1 FROM json_array_elements(CAST(? AS json)) WITH "
                                "ORDINALITY AS j(v, n))")
                     .arg(cells)
               : QStringLiteral("(SELECT j.key AS n%1 FROM json_each(?) AS j)").arg(cells);
}

void JsonRows::Row(std::initializer_list<QStringView> cells) {
    if (m_text.size() > 1)
        m_text += QLatin1Char(',');
    m_text += QLatin1Char('[');
    bool firstCell = true;
    for (const QStringView cell : cells) {
        if (!firstCell)
            m_text += QLatin1Char(',');
        firstCell = false;
        m_text += QLatin1Char('"');
        for (const QChar c : cell) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                m_text += QLatin1Char('\\');
                m_text += c;
            } else if (c.unicode() < 0x20) {
                m_text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                m_text += c;
            }
        }
        m_text += QLatin1Char('"');
    }
    m_text += QLatin1Char(']');
}

qint64 CatalogueReaderCacheBytes() {
    qint64 bytes = 0;
    for (const auto &r : Pool().readers)
        bytes += r->CacheBytes();
    return bytes;
}

std::vector<int> CatalogueReaderServerProcesses() {
    std::vector<int> out;
    for (const auto &r : Pool().readers)
        out.push_back(r->ServerProcess());
    return out;
}

void CloseCatalogueReaders() {
    Readers &p = Pool();
    p.readers.clear();
    p.identity.clear();
    p.failed = false;
}
