// Rules of the Access role that the server role does not share: the neighbour after a delete
// inside a search key, the ">=" seek past every row, statement reuse, dynasets.
#include "test_part_table.h"

namespace {

class DaoTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fx.Create(), "");
        ASSERT_TRUE(fx.Open());
        ASSERT_EQ(t.Open(0, 0, 0), 1);
    }
    CatalogueFixture fx{Backend::Sqlite};
    MessageBoxRecorder boxes;
    TTestPartTable t;
};

TEST_F(DaoTable, DeletingTheLastRowOfARangeMakesThePreviousRowOfTheRangeCurrent) {
    t.SetSearchKey(QStringLiteral("F1"));
    ASSERT_EQ(t.reclast(), 1);
    ASSERT_EQ(t.Key(), "F1|a");
    ASSERT_EQ(t.recdelete(), 1);
    EXPECT_FALSE(t.AtEnd());
    EXPECT_EQ(t.Key(), "F1|ABC");

    t.SetSearchKey(QStringLiteral("G"));
    ASSERT_EQ(t.recfirst(), 1);
    ASSERT_EQ(t.recdelete(), 1); // the only row of its range, at the end of the table
    EXPECT_TRUE(t.AtEnd());
}

TEST_F(DaoTable, SeekPastEveryRowLandsOnTheFirstRow) {
    EXPECT_EQ(t.dbseek(QStringLiteral("ZZZ"), 1, 0), 1);
    EXPECT_EQ(t.Key(), "|A1");
    EXPECT_EQ(t.dbseek(QStringLiteral("A"), 2, 0), 0); // no such mode
}

TEST_F(DaoTable, FirstWithAnUnmatchedSearchKeyStaysOnTheFirstRow) {
    t.SetSearchKey(QStringLiteral("F3"));
    EXPECT_EQ(t.recfirst(), 0);
    EXPECT_TRUE(t.AtEnd());
    EXPECT_EQ(t.Key(), "|A1");
}

TEST_F(DaoTable, IndexBeyondTheTablesIndexesFailsToOpen) {
    TTestPartTable u;
    EXPECT_EQ(u.Open(0, 0, 2), 0);
    ASSERT_EQ(boxes.captions().size(), 1);
    EXPECT_EQ(boxes.captions()[0], QStringLiteral("Unable to open : TPCS"));
    EXPECT_EQ(u.Open(5, 0, 0), 0); // a number that names no open database
}

TEST_F(DaoTable, MovesReuseTheirPreparedStatements) {
    t.recfirst();
    while (t.recnext()) {
    }
    while (t.recprev()) {
    }
    t.dbseek(QStringLiteral("F1\t200"), 0, 0);
    t.recnext();
    t.recprev();
    t.recnext();
    const int prepared = t.Recordset()->StatementCount();
    for (int i = 0; i < 20; ++i) {
        t.recnext();
        t.recprev();
        t.dbseek(QStringLiteral("F2\t100"), 1, 0);
    }
    t.recfirst();
    while (t.recnext()) {
    }
    EXPECT_EQ(t.Recordset()->StatementCount(), prepared);
}

TEST_F(DaoTable, OpenSqlReadsAQueryWithBoundValues) {
    TTestPartTable q;
    SqlText sel;
    sel << "SELECT FACTNO, PCS_NO, DESCR, SPEC FROM TPCS WHERE DESCR = ";
    sel.bind(QStringLiteral("O'BRIEN plate"));
    sel << " OR FACTNO = ";
    sel.bind(QStringLiteral("G"));
    sel << " ORDER BY FACTNO";
    ASSERT_EQ(q.OpenSQL(sel), 1);
    std::vector<std::string> got;
    for (int ok = q.recfirst(); ok; ok = q.recnext())
        got.push_back(q.Key());
    EXPECT_EQ(got, (std::vector<std::string>{"F1|ABC", "G|1"}));
}

TEST_F(DaoTable, LockAndUnlockLeaveTheRowAsItWas) {
    ASSERT_EQ(t.dbseek(QStringLiteral("F1\t100"), 0, 0), 1);
    ASSERT_EQ(t.Lock(), 1);
    t.Unlock();
    EXPECT_EQ(t.Key(), "F1|100");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Rows whose index column is NULL sort first; moves that change direction on them continue from
// the right row instead of stopping.
TEST_F(DaoTable, NullIndexValuesAreNeitherSkippedNorRepeated) {
    DbHandle(0)->Execute(QStringLiteral("INSERT INTO TPCS (FACTNO,PCS_NO,DESCR) VALUES "
                                        "('N1','1',NULL),('N1','2',NULL),('N0','9',NULL)"));
    TTestPartTable u;
    ASSERT_EQ(u.Open(0, 0, 1), 1);
    std::vector<std::string> order;
    for (int ok = u.recfirst(); ok; ok = u.recnext())
        order.push_back(u.Key());
    ASSERT_EQ(order.size(), FixtureRows().size() + 3);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string>{"N0|9", "N1|1", "N1|2"}));
    // Zig-zag: two steps on, one back, over the whole order.
    ASSERT_EQ(u.recfirst(), 1);
    size_t at = 0;
    while (at + 2 < order.size()) {
        ASSERT_EQ(u.recnext(), 1);
        ASSERT_EQ(u.recnext(), 1);
        ASSERT_EQ(u.recprev(), 1);
        ++at;
        ASSERT_EQ(u.Key(), order[at]) << at;
    }
    // And back from the end to the first NULL row.
    ASSERT_EQ(u.reclast(), 1);
    size_t back = order.size() - 1;
    while (u.recprev())
        ASSERT_EQ(u.Key(), order[--back]);
    EXPECT_EQ(back, 0u);
}

} // namespace

// A catalogue that shrinks while open (an update copying a newer, smaller file over it) gives an
// engine error on the next read, never a bus error: the file is read, not mapped.
TEST(DaoEngine, AFileThatShrinksWhileOpenGivesAnError) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/PELMORA.MDB");
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "CREATE TABLE T (K TEXT, V TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                               "SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO T SELECT printf('%06d', i), "
                               "hex(randomblob(60)) FROM n; CREATE UNIQUE INDEX T_0 ON T (K)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    CDaoDatabase db;
    db.Open(path, false, true);
    CDaoTableDef def(&db);
    def.Open(QStringLiteral("T"));
    CDaoRecordset rs(&db);
    rs.OpenTable(&def, true);
    rs.SetCurrentIndex(QStringLiteral("T_0"));
    rs.MoveFirst();
    ASSERT_EQ(rs.Bytes(0), QByteArrayView("000001"));
    ASSERT_EQ(::truncate(path.toUtf8().constData(), 8192), 0);
    int rows = 0;
    bool failed = false;
    try {
        for (; !rs.IsEOF(); rs.MoveNext())
            rows += rs.Bytes(1).isEmpty() ? 0 : 1;
    } catch (const CDaoException &) {
        failed = true;
    }
    EXPECT_TRUE(failed) << rows << " rows read from a file cut to 8 KiB";
    EXPECT_LT(rows, 20000);
}
