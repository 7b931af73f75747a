// The batched present result of the SQL role: windows fetched from the front or the end must
// read as one ordered result, whatever the order of the moves, and a walk must stay a few queries.
#include "data/overlong_text.h"
#include "data/sql_row_window.h"
#include "data/sql_statements.h"
#include "platform/app_globals.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

namespace {

TEST(SqlRowWindow, SplitsPlainAscendingOrdersOnly) {
    struct Case {
        const char *text;
        bool ok;
        const char *head, *columns;
    };
    const Case cases[] = {
        {"SELECT A,B FROM T WHERE A = ? ORDER BY A,B", true, "SELECT A,B FROM T WHERE A = ?", "A|B"},
        {"SELECT A FROM T ORDER BY A ASC, s.B", true, "SELECT A FROM T", "A|s.B"},
        {"SELECT A FROM T ORDER BY A DESC", false, "", ""},
        {"SELECT A FROM T ORDER BY lower(A)", false, "", ""},
        {"SELECT A FROM T", false, "", ""},
    };
    for (const Case &c : cases) {
        QString head;
        QStringList columns;
        ASSERT_EQ(SqlRowWindow::SplitOrder(QString::fromUtf8(c.text), head, columns), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(head.toStdString(), c.head);
        EXPECT_EQ(columns.join(QLatin1Char('|')).toStdString(), c.columns);
    }
}

struct WindowCase {
    bool batched, fromEnd;
};

class SqlRowWindowPg : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        const QString conn = qEnvironmentVariable("PELMORA_TEST_PG");
        if (conn.isEmpty())
            GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
        schema = QStringLiteral("rw_%1_%2").arg(getpid()).arg(counter++);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), schema);
        db.setConnectOptions(conn);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE SCHEMA ") + schema));
        ASSERT_TRUE(
            q.exec(QStringLiteral(
                       "CREATE TABLE %1.N AS SELECT g AS K, 'row ' || g AS T, CASE WHEN g % 10 < 3 THEN NULL "
                       "ELSE g % 7 END AS G FROM generate_series(0, %2) g")
                       .arg(schema)
                       .arg(Rows - 1)));
    }
    void TearDown() override {
        if (schema.isEmpty())
            return;
        QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(schema);
    }
    static constexpr int Rows = 1000;
    static inline int counter = 0;
    QString schema;
    QSqlDatabase db;
};

TEST_P(SqlRowWindowPg, RandomMovesReadOneOrderedResult) {
    const WindowCase c = GetParam();
    SqlRowWindow w;
    SqlText sel;
    sel << "SELECT K, T FROM " << schema << ".N WHERE K >= ";
    sel.bind(0);
    sel << " ORDER BY K";
    ASSERT_FALSE(w.Run(db, sel, c.batched, c.fromEnd).isValid());
    ASSERT_TRUE(w.Fetch(c.fromEnd ? -1 : 0));
    int cur = c.fromEnd ? Rows - 1 : 0;
    std::mt19937 rng(5);
    for (int step = 0; step < 4000; ++step) {
        const int op = int(rng() % 20);
        bool got, want;
        if (op == 0) {
            got = w.Fetch(0), want = true, cur = 0;
        } else if (op == 1) {
            got = w.Fetch(-1), want = true, cur = Rows - 1;
        } else if (op < 11) {
            got = w.Fetch(1), want = cur + 1 < Rows, cur += want;
        } else {
            got = w.Fetch(-2), want = cur > 0, cur -= want;
        }
        ASSERT_EQ(got, want) << "step " << step;
        ASSERT_EQ(w.Row()[0].toInt(), cur) << "step " << step;
    }
}

TEST_P(SqlRowWindowPg, AWalkTakesFewQueries) {
    const WindowCase c = GetParam();
    SqlRowWindow w;
    SqlText sel;
    sel << "SELECT K FROM " << schema << ".N ORDER BY K";
    ASSERT_FALSE(w.Run(db, sel, c.batched, c.fromEnd).isValid());
    int seen = 0;
    for (bool ok = w.Fetch(c.fromEnd ? -1 : 0); ok; ok = w.Fetch(c.fromEnd ? -2 : 1)) {
        ASSERT_EQ(w.Row()[0].toInt(), c.fromEnd ? Rows - 1 - seen : seen);
        ++seen;
    }
    EXPECT_EQ(seen, Rows);
    EXPECT_LE(w.Queries(), c.batched ? 6 : 1);
}

// An order column holding NULL (sorted last by the server) is continued term by term.
TEST_P(SqlRowWindowPg, NullOrderValuesContinue) {
    const WindowCase c = GetParam();
    std::vector<int> expected;
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT K FROM %1.N ORDER BY G, K").arg(schema)))
            << q.lastError().text().toStdString();
        while (q.next())
            expected.push_back(q.value(0).toInt());
    }
    SqlRowWindow w;
    SqlText sel;
    sel << "SELECT K, G FROM " << schema << ".N ORDER BY G, K";
    ASSERT_FALSE(w.Run(db, sel, c.batched, c.fromEnd).isValid());
    std::vector<int> got;
    for (bool ok = w.Fetch(c.fromEnd ? -1 : 0); ok; ok = w.Fetch(c.fromEnd ? -2 : 1))
        got.push_back(w.Row()[0].toInt());
    if (c.fromEnd)
        std::reverse(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

// Text cells come as the server's UTF-8 bytes; continuing a window binds an order value of text
// again as text (as bytes the server would refuse the comparison), non-ASCII and escapes included.
TEST_P(SqlRowWindowPg, TextCellsAreBytesAndContinueAsText) {
    const WindowCase c = GetParam();
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(QStringLiteral("CREATE TABLE %1.U (T VARCHAR(20) COLLATE \"C\", B BYTEA)").arg(schema)));
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        const QString t = QStringLiteral("Z\u00fcrich\u2013%1\t\\").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO %1.U VALUES (?, ?)").arg(schema)));
        q.addBindValue(t);
        q.addBindValue(QByteArray("\x00\x01\\", 3));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        expected << t;
    }
    SqlRowWindow w;
    SqlText sel;
    sel << "SELECT T, B FROM " << schema << ".U ORDER BY T";
    ASSERT_FALSE(w.Run(db, sel, c.batched, c.fromEnd).isValid());
    QStringList got;
    for (bool ok = w.Fetch(c.fromEnd ? -1 : 0); ok; ok = w.Fetch(c.fromEnd ? -2 : 1)) {
        ASSERT_EQ(w.Row()[0].typeId(), QMetaType::QByteArray);
        ASSERT_EQ(w.Row()[1].toByteArray(), QByteArray("\x00\x01\\", 3));
        got << QString::fromUtf8(w.Row()[0].toByteArray());
    }
    if (c.fromEnd)
        std::reverse(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(w.Bindable(0, w.Row()[0]).typeId(), QMetaType::QString);
    EXPECT_EQ(w.Bindable(1, w.Row()[1]).typeId(), QMetaType::QByteArray) << "long values stay bytes";
}

// Texts of no declared width come from the server cut one character past the width the program reads, so
// that a stored text of megabytes never crosses the connection whole; the order's texts come whole (the
// moves continue from them), and a join's two columns of one name keep their names and values and the
// moves go on past the first window.
TEST_P(SqlRowWindowPg, LongTextsComeCutByTheServerOrderTextsWhole) {
    const WindowCase c = GetParam();
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(QStringLiteral("CREATE TABLE %1.L AS SELECT lpad(g::text, 300, '0') AS K, "
                              "repeat(chr(97 + g % 26), 100000) AS D, g AS N FROM generate_series(0, 199) g")
                   .arg(schema)))
        << q.lastError().text().toStdString();
    SqlRowWindow w;
    SqlText sel;
    sel << "SELECT A.K, A.D, B.D, B.N FROM " << schema << ".L A JOIN " << schema
        << ".L B ON B.N = 199 - A.N WHERE A.N >= ";
    sel.bind(0);
    sel << " ORDER BY A.K";
    ASSERT_FALSE(w.Run(db, sel, c.batched, c.fromEnd).isValid());
    EXPECT_EQ(w.ColumnNames(), QStringList({"K", "D", "D", "N"}));
    int seen = 0;
    for (bool ok = w.Fetch(c.fromEnd ? -1 : 0); ok; ok = w.Fetch(c.fromEnd ? -2 : 1)) {
        const QVariantList row = w.Row();
        const int n = c.fromEnd ? 199 - seen : seen;
        const QByteArray key = QString::number(n).rightJustified(300, QLatin1Char('0')).toUtf8();
        // A result read whole is not continued: its order's texts are cut as well.
        ASSERT_EQ(row[0].toByteArray(), c.batched ? key : key.left(kUndeclaredTextWidth + 1));
        ASSERT_EQ(row[1].toByteArray(), QByteArray(kUndeclaredTextWidth + 1, char('a' + n % 26)));
        ASSERT_EQ(row[2].toByteArray(), QByteArray(kUndeclaredTextWidth + 1, char('a' + (199 - n) % 26)));
        ASSERT_EQ(row[3].toInt(), 199 - n);
        ++seen;
    }
    EXPECT_EQ(seen, 200);
}

// A statement that runs past the timeout of "PELMORA.INI" ends with an error instead of holding the
// program for good.
TEST_P(SqlRowWindowPg, StatementsEndAtTheTimeoutOfTheIni) {
    QTemporaryDir folder;
    const QString keep = ProgramFolder;
    ProgramFolder = folder.path();
    QFile ini(folder.path() + QStringLiteral("/PELMORA.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[UserOptions]\nStatementTimeout=1\n");
    ini.close();
    EXPECT_EQ(StatementTimeoutSeconds(), 1);
    QElapsedTimer timer;
    timer.start();
    SqlRowWindow w;
    SqlText sel;
    sel << "SELECT pg_sleep(5) AS S ORDER BY S";
    const bool failed = w.Run(db, sel, GetParam().batched, false).isValid();
    ProgramFolder = keep;
    EXPECT_TRUE(failed);
    EXPECT_LT(timer.elapsed(), 4000);
}

INSTANTIATE_TEST_SUITE_P(Modes, SqlRowWindowPg,
                         ::testing::Values(WindowCase{true, false}, WindowCase{true, true},
                                           WindowCase{false, false}),
                         [](const auto &info) {
                             return std::string(info.param.batched ? "Batched" : "Whole") +
                                    (info.param.fromEnd ? "FromEnd" : "FromFront");
                         });

} // namespace
