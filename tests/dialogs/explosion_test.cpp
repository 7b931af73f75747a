// The explosion into PARTPROP on a small structure: quantities plain and multiplied, per top level, a
// sub-assembly walked once per revision, sets, the type selection that still walks below an unlisted
// item, a loop that stops, and the rows written into "DBTEMP.MDB".
#include "dialogs/explosion.h"
#include <gtest/gtest.h>

#include "tests/dialogs/catalogue_fixture.h"
#include "tools/mkcatalogue/packed.h"

#include "data/tables/assy_assy_table.h"
#include "data/working_db.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"

#include <sqlite3.h>

namespace {

QString RevisionBlob() {
    return QString::fromLatin1(PackRevisions({{"RA", "First"}, {"RB", "Second"}}).toHex());
}

// T1: S1 x3, P1 x1 and x2, set K1 x1 (P5 x4), R1 x1 (two revisions, P6 x1); S1: P2 x2; T2: S1 x1.
// Loop: L1 -> L2 -> L1, L1 holds P1.
QStringList ExplosionRows() {
    return {
        "DELETE FROM PCS",
        "DELETE FROM PCSSSE",
        "DELETE FROM SSESSE",
        "DELETE FROM SSE",
        "DELETE FROM PRODUCT",
        "DELETE FROM SETS",
        "INSERT INTO PCS (FACTNO,PCS_NO,DESCR,SPEC,ISSET,ISASSY,TYPE,MTYPE,VARIOUS) VALUES "
        "('A','P1','00001','S1','F','F','1','A',''),('A','P2','00002','S2','F','F','2','E',''),"
        "('A','P5','00001','','F','F','3','B',''),('A','P6','00002','','F','F','4','C',''),"
        "('A','K1','00001','','T','F','5','D',''),('A','S1','00002','','F','T','5','',''),"
        "('A','R1','00001','','F','T','','',''),('A','T1','00001','','F','T','','',''),"
        "('B','T2','00002','','F','T','','',''),('A','L1','00001','','F','T','','',''),"
        "('A','L2','00001','','F','T','','','')",
        QStringLiteral("INSERT INTO SSE (FACTNO,ASSY_NO,DESCR,ISPROD,HASSER,SER) VALUES "
                       "('A','S1','00002','L','F',NULL),('A','T1','00001','T','F',NULL),"
                       "('B','T2','00002','T','F',NULL),('A','R1','00001','L','T',X'%1'),"
                       "('A','L1','00001','L','F',NULL),('A','L2','00001','L','F',NULL)")
            .arg(RevisionBlob()),
        "INSERT INTO PRODUCT (FACTNO,ASSY_NO,DESCR,SPEC) VALUES ('A','T1','00001','X'),('B','T2','00002','')",
        "INSERT INTO PCSSSE (FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,"
        "QTY,NOTINTREE) VALUES "
        "('A','T1','01','01','','','','A','S1','','3','F'),('A','T1','01','02','','','','A','P1','','1','F'),"
        "('A','T1','01','03','','','','A','P1','','2','F'),('A','T1','01','04','','','','A','K1','','1','F'),"
        "('A','T1','01','05','','','','A','R1','','1','F'),('A','T1','01','06','','','','A','P2','','9','T'),"
        "('A','S1','01','01','','','','A','P2','','2','F'),('B','T2','01','01','','','','A','S1','','1','F'),"
        "('A','R1','01','01','','','','A','P6','','1','F'),('A','L1','01','01','','','','A','P1','','1','F'),"
        "('A','L1','01','02','','','','A','L2','','1','F'),('A','L2','01','01','','','','A','L1','','1','F')",
        "INSERT INTO SSESSE (FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,"
        "NOTINTREE) VALUES "
        "('A','T1','01','01','','','','A','S1','','F'),('A','T1','01','05','','','','A','R1','','F'),"
        "('B','T2','01','01','','','','A','S1','','F'),('A','L1','01','02','','','','A','L2','','F'),"
        "('A','L2','01','01','','','','A','L1','','F')",
        "INSERT INTO SETS (FACTNO,PCS_NO,ITEM_SET,QTY,FCHIL,PCS_LINK) VALUES ('A','K1','1','4','A','P5')",
    };
}

class Explosion : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        error = test_catalogue::Make(dir->path(), ExplosionRows());
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(dir->path(), mode), 1);
        ASSERT_TRUE(tables.Open());
        ASSERT_EQ(sseSse.Open(0, 1, 0), 1);
        ASSERT_EQ(sets.Open(0, 1, 0), 1);
        TabSseSse1 = &sseSse;
        TabSets3 = &sets;
        TabPcsSse1 = tables.Get<TAssyPartTable>("TabPcsSse1");
    }
    void TearDown() override {
        TabSseSse1 = nullptr;
        TabSets3 = nullptr;
        TabPcsSse1 = nullptr;
        sseSse.Close();
        sets.Close();
        tables.Close();
        CloseCatalogue();
    }
    // Each row as "type|part|parent|top|quantity".
    static QStringList Lines(const PartPropTable &t) {
        QStringList out;
        for (const PartPropRow &r : t.Rows())
            out << QStringLiteral("%1|%2 %3|%4 %5|%6 %7|%8")
                       .arg(r.partType, r.factNo, r.partNo, r.parentFactNo, r.parentNo, r.topFactNo, r.topNo)
                       .arg(r.quantity);
        return out;
    }

    static QTemporaryDir *dir;
    static QString error;
    test_catalogue::Tables tables;
    TAssyAssyTable sseSse;
    TPartSetTable sets;
    MessageBoxRecorder boxes;
};
QTemporaryDir *Explosion::dir = nullptr;
QString Explosion::error;

struct ExplosionCase {
    const char *name;
    int selection;
    bool noAssemblies, cumulative, byTop;
    QStringList tops;
    QStringList rows;
};

void PrintTo(const ExplosionCase &c, std::ostream *os) {
    *os << c.name;
}

class ExplosionCases : public Explosion, public testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionCases, RowsAndQuantities) {
    const ExplosionCase &c = GetParam();
    PartPropTable t;
    t.selection = c.selection;
    t.noAssemblies = c.noAssemblies;
    t.cumulative = c.cumulative;
    t.cumulativeByTopLevel = c.byTop;
    for (const QString &top : c.tops) {
        const QString fact = top.section(QLatin1Char(' '), 0, 0), no = top.section(QLatin1Char(' '), 1, 1);
        EXPECT_TRUE(
            t.ExplodeAssembly(fact + QLatin1Char('\t') + no + QLatin1Char('\t'), fact, no, {}, {}, 1, 1));
    }
    EXPECT_EQ(Lines(t), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ExplosionCases,
    testing::Values(
        // Plain: line quantities summed per parent; R1's part once per revision; the set and its member.
        ExplosionCase{"Plain",
                      0,
                      false,
                      false,
                      false,
                      {"A T1"},
                      {" |A K1|A T1|A T1|1", " |A P1|A T1|A T1|3", " |A P2|A S1|A T1|2", " |A P5|A T1|A T1|4",
                       " |A P6|A R1|A T1|2", " |A R1|A T1|A T1|1", " |A S1|A T1|A T1|3"}},
        // Cumulative: P2 is 2 in S1, S1 is 3 in T1: 6.
        ExplosionCase{"Cumulative",
                      0,
                      false,
                      true,
                      false,
                      {"A T1"},
                      {" |A K1|A T1|A T1|1", " |A P1|A T1|A T1|3", " |A P2|A S1|A T1|6", " |A P5|A T1|A T1|4",
                       " |A P6|A R1|A T1|2", " |A R1|A T1|A T1|1", " |A S1|A T1|A T1|3"}},
        ExplosionCase{"CumulativeOverTwoTops",
                      0,
                      true,
                      true,
                      false,
                      {"A T1", "B T2"},
                      {" |A K1|A T1|A T1|1", " |A P1|A T1|A T1|3", " |A P2|A S1|A T1|8", " |A P5|A T1|A T1|4",
                       " |A P6|A R1|A T1|2"}},
        ExplosionCase{"CumulativeByTopLevel",
                      0,
                      true,
                      false,
                      true,
                      {"A T1", "B T2"},
                      {" |A K1|A T1|A T1|1", " |A P1|A T1|A T1|3", " |A P2|A S1|A T1|6", " |A P2|A S1|B T2|2",
                       " |A P5|A T1|A T1|4", " |A P6|A R1|A T1|2"}},
        // TYPE 1..4 only: the set K1 and sub-assembly S1 (type 5) are left out, what is below them is not.
        ExplosionCase{
            "ByType",
            1,
            false,
            true,
            false,
            {"A T1"},
            {"1|A P1|A T1|A T1|3", "2|A P2|A S1|A T1|6", "3|A P5|A T1|A T1|4", "4|A P6|A R1|A T1|2"}},
        ExplosionCase{
            "ByManufacturerType",
            2,
            false,
            false,
            false,
            {"A T1"},
            {"A|A P1|A T1|A T1|3", "B|A P5|A T1|A T1|4", "C|A P6|A R1|A T1|2", "D|A K1|A T1|A T1|1"}},
        ExplosionCase{"NotAnAssembly", 0, false, false, false, {"A P1"}, {}}),
    [](const testing::TestParamInfo<ExplosionCase> &i) { return std::string(i.param.name); });

TEST_F(Explosion, SharedSubAssemblyIsReadOnceAndALoopStops) {
    PartPropTable t;
    t.cumulative = true;
    ASSERT_TRUE(t.ExplodeAssembly(QStringLiteral("A\tT1\t"), "A", "T1", {}, {}, 1, 1));
    const qint64 first = t.LinesRead();
    ASSERT_TRUE(t.ExplodeAssembly(QStringLiteral("B\tT2\t"), "B", "T2", {}, {}, 1, 1));
    // T2's own line and its sub-assembly line; S1 comes from memory.
    EXPECT_EQ(t.LinesRead() - first, 2);

    PartPropTable loop;
    loop.cumulative = true;
    EXPECT_FALSE(loop.ExplodeAssembly(QStringLiteral("A\tL1\t"), "A", "L1", {}, {}, 1, 1));
    // What was collected before the loop closed stays.
    EXPECT_EQ(Lines(loop), (QStringList{" |A L1|A L2|A L1|1", " |A L2|A L1|A L1|1", " |A P1|A L1|A L1|1"}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(Explosion, RowsAreWrittenIntoTheTemporaryDatabase) {
    PartPropTable t;
    ASSERT_EQ(t.CreateTempDatabase(), 1);
    ASSERT_TRUE(t.ExplodeAssembly(QStringLiteral("A\tT1\t"), "A", "T1", "SN1", "M1", 1, 1));
    ASSERT_TRUE(t.WriteTable());
    sqlite3 *h = DbHandle(TempDbNumber)->Handle();
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h,
                                 "SELECT PCSNO, PPCSNO, SERIAL, MODEL, QUANTIY FROM PARTPROP ORDER BY PCSNO",
                                 -1, &s, nullptr),
              SQLITE_OK);
    QStringList got;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < 5; ++i)
            cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
        got << cells.join(u'|');
    }
    sqlite3_finalize(s);
    t.CloseTempDatabase();
    EXPECT_EQ(got, (QStringList{"K1|T1|SN1|M1|1", "P1|T1|SN1|M1|3", "P2|S1|SN1|M1|2", "P5|T1|SN1|M1|4",
                                "P6|R1|SN1|M1|2", "R1|T1|SN1|M1|1", "S1|T1|SN1|M1|3"}));
}

TEST(QuantityValue, LeadingIntegerElseZero) {
    EXPECT_EQ(QuantityValue(QStringLiteral("12")), 12);
    EXPECT_EQ(QuantityValue(QStringLiteral(" 7 pcs")), 7);
    EXPECT_EQ(QuantityValue(QStringLiteral("AR")), 0);
    EXPECT_EQ(QuantityValue(QString()), 0);
}

} // namespace
