// Every SQLite connection a test opens, through the data layer's engine or Qt's driver, reads what a
// query leaves unordered backwards, so that a query whose order someone relies on fails its tests unless
// it says ORDER BY; a test that needs insertion order can have it back.
#include "data/dao_engine.h"
#include "tests/support/sqlite_order.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

std::string ReadThroughEngine(const QString &path) {
    CDaoDatabase db;
    db.Open(path, false, true);
    sqlite3_stmt *s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db.Handle(), "SELECT n FROM t", -1, &s, nullptr) != SQLITE_OK)
        return "prepare failed";
    while (sqlite3_step(s) == SQLITE_ROW)
        out += std::to_string(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    return out;
}

std::string ReadThroughQt(const QString &path) {
    std::string out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("unordered"));
        db.setDatabaseName(path);
        if (!db.open())
            return "open failed";
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT n FROM t")))
            return "query failed";
        while (q.next())
            out += std::to_string(q.value(0).toInt());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("unordered"));
    return out;
}

TEST(UnorderedReads, EveryConnectionReadsBackwardsUnlessATestAsksForInsertionOrder) {
    if (!support::UnorderedReadsReversed())
        GTEST_SKIP() << "PELMORA_TEST_INSERTION_ORDER=1";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.db"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(n INTEGER); INSERT INTO t VALUES (1), (2), (3)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    EXPECT_EQ(ReadThroughEngine(path), "321");
    EXPECT_EQ(ReadThroughQt(path), "321");
    {
        support::InsertionOrderReads kept;
        EXPECT_EQ(ReadThroughEngine(path), "123");
        EXPECT_EQ(ReadThroughQt(path), "123");
    }
    EXPECT_EQ(ReadThroughEngine(path), "321");
}

} // namespace
