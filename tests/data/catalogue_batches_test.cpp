// A SELECT read in batches, each going on from the last key of the one before: the same cells as the rows
// handed one by one on both back ends, a handler free to run its own statements, a read ahead on a side
// connection that fails read again on the layer's, and on a server a session that ends in the middle of
// a read: the read fails, the loss is told once, and the next read connects again. On a server a text read
// again runs the statement its session keeps, also after a new session or its table was made again.
#include "tests/support/generated_catalogue.h"

#include "data/catalogue.h"
#include "data/catalogue_readers.h"
#include "data/catalogue_rows.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using support::Backend;

// What the side connections' caches may hold between reads: the engine's own bookkeeping, no pages.
constexpr qint64 kPagesLeft = 64 * 1024;

class CatalogueBatches : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        SUPPORT_REQUIRE_BACKEND(GetParam());
        copy = std::make_unique<support::CatalogueCopy>(GetParam());
        ASSERT_FALSE(copy->Folder().isEmpty()) << copy->Why();
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(copy->Folder(), mode), 1);
    }
    void TearDown() override {
        CloseCatalogue();
        copy.reset();
    }
    static QString Sql(const QString &text) { return QString(text).arg(CatalogueSession.SchemaPrefix); }
    // A row's cells as Text and Utf8 give them, NULL marked.
    static QString Line(const CatalogueCells &row) {
        QString line;
        for (int i = 0; i < row.Columns(); ++i)
            line += (row.IsNull(i) ? QStringLiteral("<null>") : row.Text(i)) + QLatin1Char('|') +
                    QString::fromUtf8(row.Utf8(i)) + QLatin1Char(';');
        return line;
    }
    // The rows of `select` (its first two columns the key, "%2" where the key condition goes) handed one
    // by one from the key ('', '') on.
    static QStringList Whole(const QString &select) {
        QStringList out;
        EXPECT_TRUE(ForEachCatalogueRow(Sql(select).arg(QStringLiteral("WHERE (FACTNO, PCS_NO) > (?, ?)")),
                                        {QStringLiteral(""), QStringLiteral("")},
                                        [&](const CatalogueCells &row) { out << Line(row); }));
        return out;
    }
    // The same in batches of `size` rows; `between` runs as each next batch's run is made.
    static QStringList Batched(const QString &select, int size, bool *ok = nullptr, QString *error = nullptr,
                               const std::function<void()> &between = {}) {
        const QString text = Sql(select).arg(QStringLiteral("WHERE (FACTNO, PCS_NO) > (?, ?)")) +
                             QStringLiteral(" LIMIT %1").arg(size);
        QStringList out;
        const bool read = ForEachCatalogueBatch(
            {text, {QStringLiteral(""), QStringLiteral("")}},
            [&](const StoredRows &rows, CatalogueRun &next) {
                if (rows.Size() < size_t(size))
                    return false;
                if (between)
                    between();
                const CatalogueCells last(rows, rows.Size() - 1);
                next = {text, {last.Text(0), last.Text(1)}};
                return true;
            },
            [&](const StoredRows &rows) {
                for (size_t r = 0; r < rows.Size(); ++r)
                    out << Line(CatalogueCells(rows, r));
                return true;
            },
            error);
        if (ok)
            *ok = read;
        return out;
    }
    std::unique_ptr<support::CatalogueCopy> copy;
};

// Texts as stored and joined, an empty text, NULL, whole numbers, and a decimal (which only the layer's
// driver reads): batches give every row once, in order, with the cells of the rows handed one by one.
TEST_P(CatalogueBatches, GiveTheCellsOfTheRowsHandedOneByOne) {
    for (const char *decimal : {"8", "2.5"}) {
        const QString select =
            QStringLiteral("SELECT FACTNO || '', PCS_NO, DESCR, '', CAST(NULL AS VARCHAR(4)), "
                           "7, ") +
            QLatin1String(decimal) + QStringLiteral(" FROM %1PCS %2 ORDER BY FACTNO, PCS_NO");
        const QStringList want = Whole(select);
        ASSERT_GT(want.size(), 50) << decimal;
        bool ok = false;
        QString error;
        EXPECT_EQ(Batched(select, 7, &ok, &error), want) << decimal;
        EXPECT_TRUE(ok) << error.toStdString();
    }
    bool ok = true;
    QString error;
    EXPECT_TRUE(Batched(QStringLiteral("SELECT NOSUCH FROM %1PCS %2"), 7, &ok, &error).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
}

// The handler runs statements of its own on the same connection while the batches are read; its false
// stops the walk.
TEST_P(CatalogueBatches, LetTheHandlerRunItsOwnStatementsAndStop) {
    const QString text =
        Sql(QStringLiteral("SELECT FACTNO, PCS_NO FROM %1PCS WHERE (FACTNO, PCS_NO) > (?, ?) "
                           "ORDER BY FACTNO, PCS_NO LIMIT 5"));
    int batches = 0, rows = 0, found = 0;
    EXPECT_TRUE(ForEachCatalogueBatch(
        {text, {QStringLiteral(""), QStringLiteral("")}},
        [&](const StoredRows &batch, CatalogueRun &next) {
            const CatalogueCells last(batch, batch.Size() - 1);
            next = {text, {last.Text(0), last.Text(1)}};
            return batch.Size() == 5;
        },
        [&](const StoredRows &batch) {
            for (size_t r = 0; r < batch.Size(); ++r) {
                const CatalogueCells row(batch, r);
                ++rows;
                const CatalogueRows same = QueryCatalogue(
                    Sql(QStringLiteral("SELECT PCS_NO FROM %1PCS WHERE FACTNO = ? AND PCS_NO = ?")),
                    {row.Text(0), row.Text(1)});
                found += same.ok && same.rows.size() == 1 ? 1 : 0;
            }
            return ++batches < 3;
        }));
    EXPECT_EQ(batches, 3);
    EXPECT_EQ(rows, 15);
    EXPECT_EQ(found, 15);
}

const QString kKeys = QStringLiteral("SELECT FACTNO, PCS_NO FROM %1PCS %2 ORDER BY FACTNO, PCS_NO");

// The side connections' sessions end while a batch is read ahead: the layer's connection reads it, every
// row comes once, nothing is told, and the lost side connection is not used again.
TEST_P(CatalogueBatches, AReadAheadThatFailsIsReadAgainOnTheLayer) {
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "a file has no session";
    MessageBoxRecorder boxes;
    const QStringList want = Whole(kKeys);
    ASSERT_EQ(Batched(kKeys, 40), want);
    const std::vector<int> sides = CatalogueReaderServerProcesses();
    ASSERT_FALSE(sides.empty()) << "no side connection was opened";
    bool ended = false, ok = false;
    QString error;
    EXPECT_EQ(Batched(kKeys, 40, &ok, &error,
                      [&] {
                          if (ended)
                              return;
                          ended = true;
                          for (int pid : sides)
                              QueryCatalogue(
                                  QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER))"),
                                  {QString::number(pid)});
                          QThread::msleep(200);
                      }),
              want);
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(CatalogueReaderServerProcesses().size(), sides.size() - 1);
}

// A session that ends while a read is being answered: that read fails with no rows and nothing said; the
// next statement tells the loss once and reads on a new connection, and later ones say nothing more.
TEST_P(CatalogueBatches, ASessionEndedMidReadIsToldOnceAndTheNextReadWorks) {
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "a file has no session";
    MessageBoxRecorder boxes;
    const QStringList want = Whole(kKeys);
    ASSERT_GT(want.size(), 10);
    bool ok = true;
    QString error;
    EXPECT_TRUE(Batched(QStringLiteral(
                            "SELECT FACTNO, PCS_NO FROM %1PCS %2 AND pg_terminate_backend(pg_backend_pid()) "
                            "ORDER BY FACTNO, PCS_NO"),
                        40, &ok, &error)
                    .isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
    for (int read = 1; read <= 2; ++read) {
        EXPECT_EQ(Batched(kKeys, 40, &ok, &error), want) << "read " << read;
        EXPECT_TRUE(ok) << error.toStdString();
        ASSERT_EQ(boxes.texts().size(), 1) << "read " << read;
        EXPECT_TRUE(boxes.texts().front().startsWith(
            QStringLiteral("The connection to the catalogue server was lost")));
    }
}

// A server's statements kept for the texts read again, as the layer's connection session sees them.
class KeptStatements : public CatalogueBatches {
protected:
    void SetUp() override {
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "a file keeps no statements on a server";
        CatalogueBatches::SetUp();
    }
    // The rows of one run of the text, read on the layer's connection.
    static QStringList Read(const QString &text, const QStringList &values, bool *ok = nullptr) {
        QStringList out;
        QString error;
        const bool read = ForEachCatalogueBatch(
            {text, values}, [](const StoredRows &, CatalogueRun &) { return false; },
            [&](const StoredRows &rows) {
                for (size_t r = 0; r < rows.Size(); ++r)
                    out << Line(CatalogueCells(rows, r));
                return true;
            },
            &error);
        if (ok)
            *ok = read;
        EXPECT_TRUE(read || ok) << error.toStdString();
        return out;
    }
    // The session's statements of texts that hold `marker`, each with the times it ran.
    static QList<qint64> Kept(const QString &marker) {
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral("SELECT custom_plans + generic_plans FROM pg_prepared_statements WHERE "
                           "strpos(statement, ?) > 0 ORDER BY name"),
            {marker});
        QList<qint64> runs;
        for (const auto &row : r.rows)
            runs.push_back(row.value(0).toLongLong());
        return runs;
    }
    static int Session() {
        const CatalogueRows r = QueryCatalogue(QStringLiteral("SELECT pg_backend_pid()"), {});
        return r.ok && !r.rows.empty() ? r.rows[0].value(0).toInt() : 0;
    }
};

// A text read again runs the one statement its session keeps for it; one kept before the session was lost
// is made again on the next session, where it is kept and run again in the same way.
TEST_P(KeptStatements, AReadAgainRunsTheStatementKeptAlsoAfterTheSessionWasLost) {
    MessageBoxRecorder boxes;
    const QString text = Sql(
        QStringLiteral("SELECT FACTNO AS kept_probe, PCS_NO FROM %1PCS WHERE FACTNO >= ? ORDER BY FACTNO, "
                       "PCS_NO LIMIT 30"));
    const QStringList want = Read(text, {QStringLiteral("")});
    ASSERT_EQ(want.size(), 30);
    for (int read = 2; read <= 6; ++read)
        EXPECT_EQ(Read(text, {QStringLiteral("")}), want) << "read " << read;
    EXPECT_EQ(Kept(QStringLiteral("kept_probe")), QList<qint64>{6});
    const int before = Session();
    ASSERT_TRUE(support::EndServerSession(before));
    QThread::msleep(200);
    bool ok = false;
    Read(text, {QStringLiteral("")}, &ok); // the read that finds the session gone fails, as any read does
    for (int read = 1; read <= 3; ++read) {
        EXPECT_EQ(Read(text, {QStringLiteral("")}, &ok), want) << "read " << read << " after the loss";
        EXPECT_TRUE(ok);
    }
    EXPECT_NE(Session(), before);
    EXPECT_EQ(Kept(QStringLiteral("kept_probe")).size(), 1);
    EXPECT_GE(Kept(QStringLiteral("kept_probe")).value(0, 0), 3);
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
}

// The table of a kept statement made again by another session, with the same columns, a wider one or
// one of another type: the next read gives the new table's rows, never the old statement's failure.
TEST_P(KeptStatements, AReadAfterItsTableWasMadeAgainGivesTheNewTablesRows) {
    const QString table = CatalogueSession.SchemaPrefix + QStringLiteral("REMADE");
    const auto remake = [&](const QString &columns, const QString &rows) {
        const QString name = QStringLiteral("pelmora_table_remaker");
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setConnectOptions(support::PgConnInfo());
            QSqlQuery q(db);
            done = db.open() && q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table)) &&
                   q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns)) &&
                   q.exec(QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, rows));
            EXPECT_TRUE(done) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
        return done;
    };
    const QString text = QStringLiteral("SELECT K, V FROM %1 WHERE K >= ? ORDER BY K").arg(table);
    const struct {
        const char *change, *columns, *rows, *want;
    } cases[] = {
        {"the same columns", "K VARCHAR(4), V VARCHAR(10)", "('c', 'three')", "c|c;three|three;"},
        {"a wider column", "K VARCHAR(4), V VARCHAR(30)", "('d', 'a longer text than ten')",
         "d|d;a longer text than ten|a longer text than ten;"},
        {"a column of another type", "K VARCHAR(4), V INTEGER", "('e', 5)", "e|e;5|5;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(remake(QStringLiteral("K VARCHAR(4), V VARCHAR(10)"),
                           QStringLiteral("('a', 'one'), ('b', 'two')")));
        for (int read = 0; read < 2; ++read)
            ASSERT_EQ(Read(text, {QStringLiteral("")}),
                      (QStringList{QStringLiteral("a|a;one|one;"), QStringLiteral("b|b;two|two;")}));
        ASSERT_TRUE(remake(QLatin1String(c.columns), QLatin1String(c.rows)));
        bool ok = false;
        EXPECT_EQ(Read(text, {QStringLiteral("")}, &ok), QStringList{QLatin1String(c.want)});
        EXPECT_TRUE(ok);
    }
}

// A read with one plan gives the rows the plain read gives, by the plan made for every value from its first
// run, and leaves the session planning its other statements as before.
TEST_P(KeptStatements, AReadWithOnePlanRunsThePlanForEveryValueFromItsFirstRun) {
    const QString text =
        Sql(QStringLiteral("SELECT FACTNO AS one_plan, PCS_NO, DESCR FROM %1PCS WHERE FACTNO >= ? AND PCS_NO "
                           ">= ? ORDER BY FACTNO, PCS_NO LIMIT 25"));
    const QStringList values{QStringLiteral(""), QStringLiteral("1")};
    const QStringList want = Read(text, values);
    ASSERT_EQ(want.size(), 25);
    const auto plans = [] {
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral("SELECT custom_plans, generic_plans FROM pg_prepared_statements WHERE "
                           "strpos(statement, ?) > 0"),
            {QStringLiteral("one_plan")});
        return r.ok && r.rows.size() == 1
                   ? QStringLiteral("%1 custom, %2 generic")
                         .arg(r.rows[0].value(0).toString(), r.rows[0].value(1).toString())
                   : QStringLiteral("%1 statements").arg(r.rows.size());
    };
    EXPECT_EQ(plans(), QStringLiteral("1 custom, 0 generic"));
    StoredRows rows;
    QString error;
    ASSERT_TRUE(ReadWithOnePlan({text, values}, rows, &error)) << error.toStdString();
    QStringList got;
    for (size_t r = 0; r < rows.Size(); ++r)
        got << Line(CatalogueCells(rows, r));
    EXPECT_EQ(got, want);
    EXPECT_EQ(plans(), QStringLiteral("1 custom, 1 generic"));
    EXPECT_EQ(Read(text, values), want);
    EXPECT_EQ(plans(), QStringLiteral("2 custom, 1 generic"));
    const CatalogueRows mode =
        QueryCatalogue(QStringLiteral("SELECT current_setting('plan_cache_mode')"), {});
    ASSERT_TRUE(mode.ok && !mode.rows.empty());
    EXPECT_EQ(mode.rows[0].value(0).toString(), QStringLiteral("auto"));
}

// Texts read once each are not all kept: the session holds a few dozen statements at most.
TEST_P(KeptStatements, ASessionKeepsAFewDozenStatementsAtMost) {
    for (int n = 1; n <= 120; ++n) {
        const QString text =
            Sql(QStringLiteral("SELECT FACTNO AS kept_bound, PCS_NO FROM %1PCS WHERE FACTNO >= ? ORDER BY "
                               "FACTNO, PCS_NO LIMIT %2"))
                .arg(n);
        ASSERT_EQ(Read(text, {QStringLiteral("")}).size(), n);
    }
    const qsizetype kept = Kept(QStringLiteral("kept_bound")).size();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 64);
}

// Between commands the side connections keep no pages of the file: each would otherwise keep its own copy
// of what the layer's cache holds, on a large catalogue a quarter of that cache each. Within a command
// (a walk that reads a level at a time) they keep them; they let them go once the program waits for the
// user. Runs shared among them and a walk in batches alike; read again, the same rows come.
TEST_P(CatalogueBatches, SideConnectionsKeepNoPagesBetweenCommands) {
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "a server keeps its own cache";
    static int argc = 1;
    static char name[] = "data_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    const auto waitForTheUser = [] {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // A sort on a column no index keeps reads every page of the table.
    const CatalogueRun whole{Sql(QStringLiteral("SELECT * FROM %1PCS ORDER BY DESCR, PCS_NO")), {}};
    const std::vector<CatalogueRun> runs(size_t(CatalogueReaderThreads()) * 2, whole);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<StoredRows> out;
        QString error;
        ASSERT_TRUE(QueryCatalogueRuns(runs, RunsOn::SideConnections, out, {}, &error))
            << error.toStdString();
        ASSERT_GT(out.front().Size(), 50u);
        for (const StoredRows &rows : out)
            EXPECT_EQ(rows.Size(), out.front().Size()) << "pass " << pass;
        EXPECT_GT(CatalogueReaderCacheBytes(), kPagesLeft)
            << "pass " << pass << ": nothing kept within the command";
        waitForTheUser();
        EXPECT_LE(CatalogueReaderCacheBytes(), kPagesLeft) << "pass " << pass;
    }
    const QString select =
        QStringLiteral("SELECT FACTNO, PCS_NO, DESCR FROM %1PCS %2 ORDER BY FACTNO, PCS_NO");
    EXPECT_EQ(Batched(select, 7), Whole(select));
    waitForTheUser();
    EXPECT_LE(CatalogueReaderCacheBytes(), kPagesLeft);
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogueBatches, support::BothBackends, support::BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, KeptStatements, support::BothBackends, support::BackendName);

} // namespace
