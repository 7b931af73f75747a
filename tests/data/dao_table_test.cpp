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
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("table TPCS ")) &&
                boxes.texts()[0].contains(QStringLiteral("index TPCS_2 is missing")))
        << boxes.texts()[0].toStdString();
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

namespace {

// A file of one table T (K, V) of `rows` rows with the index T_0 on K.
QString SmallDatabase(const QString &folder, int rows) {
    const QString path = folder + QStringLiteral("/PELMORA.MDB");
    sqlite3 *raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    sqlite3_exec(
        raw,
        QStringLiteral("CREATE TABLE T (K TEXT, V TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                       "SELECT i + 1 FROM n WHERE i < %1) INSERT INTO T SELECT printf('%06d', i), 'v' "
                       "FROM n; CREATE UNIQUE INDEX T_0 ON T (K)")
            .arg(rows)
            .toUtf8()
            .constData(),
        nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    return path;
}

} // namespace

// A recordset standing on a row keeps a read of the file open, which keeps every other program from
// writing to it; the reads end when the thread waits for its next event, and the walk goes on where it was.
TEST(DaoEngine, OpenReadsEndAndTheWalkGoesOn) {
    QTemporaryDir dir;
    const QString path = SmallDatabase(dir.path(), 500);
    CDaoDatabase db;
    db.Open(path, false, false);
    CDaoTableDef def(&db);
    def.Open(QStringLiteral("T"));
    CDaoRecordset rs(&db);
    rs.OpenTable(&def, true);
    rs.SetCurrentIndex(QStringLiteral("T_0"));
    rs.MoveFirst();
    rs.MoveNext();
    ASSERT_EQ(rs.Bytes(0), QByteArrayView("000002"));

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    auto write = [&] {
        return sqlite3_exec(other, "UPDATE T SET V = 'w' WHERE K = '000400'", nullptr, nullptr, nullptr);
    };
    EXPECT_TRUE(rs.ReadOpen());
    EXPECT_EQ(write(), SQLITE_BUSY) << "the recordset's read did not hold the file";
    EndOpenReads();
    EXPECT_FALSE(rs.ReadOpen());
    EXPECT_EQ(write(), SQLITE_OK) << sqlite3_errmsg(other);
    sqlite3_close(other);
    EXPECT_EQ(rs.Bytes(0), QByteArrayView("000002"));
    rs.MoveNext();
    EXPECT_EQ(rs.Bytes(0), QByteArrayView("000003"));
    rs.MovePrev();
    rs.MovePrev();
    EXPECT_EQ(rs.Bytes(0), QByteArrayView("000001"));
}

// A folder longer than the engine takes is refused naming it; one past 255 characters opens whole.
TEST(DaoEngine, LongFoldersOpenWholeOrAreRefusedByName) {
    QTemporaryDir dir;
    const QString part = QString(120, 'f');
    const QString longer = dir.path() + "/" + part + "/" + part + "/" + part; // over 360
    const QString tooLong = longer + "/" + part + "/" + part;                 // over 600
    ASSERT_TRUE(QDir().mkpath(tooLong));
    const QString path = SmallDatabase(longer, 3);
    CDaoDatabase db;
    db.Open(path, false, false);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.FileName(), path);
    db.Close();
    ASSERT_TRUE(QFile::copy(path, tooLong + "/PELMORA.MDB"));
    try {
        db.Open(tooLong + "/PELMORA.MDB", false, false);
        ADD_FAILURE() << "a folder of " << tooLong.size() << " characters opened";
    } catch (const CDaoException &e) {
        EXPECT_TRUE(e.description().contains(tooLong)) << e.description().toStdString();
    }
}

namespace {

struct WriteBackCase {
    const char *name;
    QVariantList written; // K, N (REAL), I (INTEGER), V (TEXT), B (BLOB), Z (TEXT, NULL)
    QStringList changed;  // the columns the update may touch
};

void PrintTo(const WriteBackCase &c, std::ostream *os) {
    *os << c.name;
}

class DaoWriteBack : public ::testing::TestWithParam<WriteBackCase> {};

// A row written back whole changes only the columns whose values differ; the others, and the indexes over
// them, stay untouched (a trigger on each column tells which ones the update named), and the row reads back
// as written.
TEST_P(DaoWriteBack, OnlyTheColumnsThatDifferAreWritten) {
    const WriteBackCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/PELMORA.MDB");
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    QByteArray schema =
        "CREATE TABLE T (K TEXT, N REAL, I INTEGER, V TEXT, B BLOB, Z TEXT); CREATE UNIQUE INDEX "
        "T_0 ON T (K); CREATE INDEX T_1 ON T (V); CREATE TABLE LOG (C TEXT); INSERT INTO T "
        "VALUES ('k1', 2.5, 7, 'v', x'0102', NULL);";
    for (const char *col : {"K", "N", "I", "V", "B", "Z"})
        schema += QByteArray("CREATE TRIGGER T_") + col + " AFTER UPDATE OF " + col +
                  " ON T BEGIN INSERT INTO LOG VALUES ('" + col + "'); END;";
    ASSERT_EQ(sqlite3_exec(raw, schema.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    CDaoDatabase db;
    db.Open(path, false, false);
    CDaoTableDef def(&db);
    def.Open(QStringLiteral("T"));
    CDaoRecordset rs(&db);
    rs.OpenTable(&def, false);
    rs.SetCurrentIndex(QStringLiteral("T_0"));
    rs.MoveFirst();
    rs.Edit();
    for (int i = 0; i < c.written.size(); ++i)
        rs.SetField(i, c.written[i]);
    rs.Update();
    for (int i = 0; i < c.written.size(); ++i) {
        const QVariant v = rs.Value(i), w = c.written[i];
        if (w.isNull())
            EXPECT_TRUE(v.isNull()) << "column " << i;
        else if (w.typeId() == QMetaType::QByteArray)
            EXPECT_EQ(v.toByteArray(), w.toByteArray()) << "column " << i;
        else
            EXPECT_EQ(v.toString(), w.toString()) << "column " << i;
    }
    rs.Close();
    db.Close();

    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    QStringList named;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT C FROM LOG ORDER BY rowid", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        named << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(raw);
    named.sort();
    EXPECT_EQ(named, c.changed);
}

const QVariant kNull;
const QByteArray kBlob("\x01\x02", 2);

INSTANTIATE_TEST_SUITE_P(
    Cases, DaoWriteBack,
    ::testing::Values(WriteBackCase{"Same", {"k1", 2.5, qint64(7), "v", kBlob, kNull}, {}},
                      WriteBackCase{"WholeNumberAsFloating", {"k1", 2.5, 7.0, "v", kBlob, kNull}, {}},
                      WriteBackCase{"OneNumber", {"k1", 3.5, qint64(7), "v", kBlob, kNull}, {"N"}},
                      WriteBackCase{"TextCase", {"k1", 2.5, qint64(7), "V", kBlob, kNull}, {"V"}},
                      WriteBackCase{"NumberAsText", {"k1", "2.5", qint64(7), "v", kBlob, kNull}, {"N"}},
                      WriteBackCase{"NullToText", {"k1", 2.5, qint64(7), "v", kBlob, ""}, {"Z"}},
                      WriteBackCase{"TextToNull", {"k1", 2.5, qint64(7), kNull, kBlob, kNull}, {"V"}},
                      WriteBackCase{
                          "Blob", {"k1", 2.5, qint64(7), "v", QByteArray("\x01\x03", 2), kNull}, {"B"}},
                      WriteBackCase{"KeyAndPrice", {"k2", 9.0, qint64(7), "v", kBlob, kNull}, {"K", "N"}}),
    [](const ::testing::TestParamInfo<WriteBackCase> &info) { return std::string(info.param.name); });

} // namespace
