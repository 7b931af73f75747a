// The explosion into PARTPROP on a small structure: quantities plain and multiplied, per top level, a
// sub-assembly walked once per revision, sets, the type selection that still walks below an unlisted
// item, a loop that stops, and the rows written into "DBTEMP.MDB".
#include "dialogs/explosion.h"
#include <gtest/gtest.h>

#include "tests/dialogs/index_of_parts_fixture.h"

#include "data/working_db.h"
#include "tests/support/sqlite_order.h"

#include <sqlite3.h>

#include <optional>

namespace {

using index_fixture::Explosion;
using index_fixture::ExplosionPg;
using index_fixture::ExplosionRows;
using index_fixture::Lines;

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

void ExpectRows(const ExplosionCase &c) {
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

class ExplosionCases : public Explosion, public testing::WithParamInterface<ExplosionCase> {};
class ExplosionCasesPg : public index_fixture::ExplosionPg,
                         public testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionCases, RowsAndQuantities) {
    ExpectRows(GetParam());
}

TEST_P(ExplosionCasesPg, RowsAndQuantities) {
    ExpectRows(GetParam());
}

const ExplosionCase kCases[] = {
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
    ExplosionCase{"ByType",
                  1,
                  false,
                  true,
                  false,
                  {"A T1"},
                  {"1|A P1|A T1|A T1|3", "2|A P2|A S1|A T1|6", "3|A P5|A T1|A T1|4", "4|A P6|A R1|A T1|2"}},
    ExplosionCase{"ByManufacturerType",
                  2,
                  false,
                  false,
                  false,
                  {"A T1"},
                  {"A|A P1|A T1|A T1|3", "B|A P5|A T1|A T1|4", "C|A P6|A R1|A T1|2", "D|A K1|A T1|A T1|1"}},
    ExplosionCase{"NotAnAssembly", 0, false, false, false, {"A P1"}, {}}};

std::string CaseName(const testing::TestParamInfo<ExplosionCase> &i) {
    return i.param.name;
}
INSTANTIATE_TEST_SUITE_P(Modes, ExplosionCases, testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Modes, ExplosionCasesPg, testing::ValuesIn(kCases), CaseName);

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

// On a server every seek and range of the shared tables is a query of its own: the structure below a top
// is read by the explosion's own two queries instead, whatever its size.
TEST_F(ExplosionPg, StructureIsReadAtOnceNotSeekBySeek) {
    auto queries = [] {
        qint64 n = 0;
        for (TDbTable *t : std::initializer_list<TDbTable *>{TabPcs1, TabSse1, TabPcsSse1, TabSseSse1})
            n += t ? t->SqlQueryCount() : 0;
        return n;
    };
    const qint64 before = queries();
    PartPropTable t;
    ASSERT_TRUE(t.ExplodeAssembly(QStringLiteral("A\tT1\t"), "A", "T1", {}, {}, 1, 1));
    EXPECT_EQ(Lines(t).size(), 7);
    EXPECT_LE(queries() - before, 6); // the top level and the set member sought, the tables given back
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

// V1 holds V2, which has the revisions RA and RB: V2's item 01 is P1 for every revision and P2 for RA, item
// 02 is P5 for RB alone, item 03 is P6 for every revision.
QStringList VariantRows() {
    return ExplosionRows()
           << "INSERT INTO PCS (FACTNO,PCS_NO,DESCR,SPEC,ISSET,ISASSY,TYPE,MTYPE,VARIOUS) VALUES "
              "('A','V1','00001','','F','T','','',''),('A','V2','00002','','F','T','','','')"
           << QStringLiteral("INSERT INTO SSE (FACTNO,ASSY_NO,DESCR,ISPROD,HASSER,SER) VALUES "
                             "('A','V1','00001','T','F',NULL),('A','V2','00002','L','T',X'%1')")
                  .arg(index_fixture::RevisionBlob())
           << "INSERT INTO SSESSE "
              "(FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,"
              "NOTINTREE) VALUES ('A','V1','01','01','','','','A','V2','','F')"
           << "INSERT INTO PCSSSE "
              "(FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,"
              "QTY,NOTINTREE) VALUES ('A','V1','01','01','','','','A','V2','','1','F'),"
              "('A','V2','01','01','','','','A','P1','','1','F'),('A','V2','01','01','','','RA','A','P2','','"
              "1','F'),"
              "('A','V2','01','02','','','RB','A','P5','','1','F'),('A','V2','01','03','','','','A','P6','','"
              "1','F')";
}

class Variants : public Explosion {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        error = test_catalogue::Make(dir->path(), VariantRows());
    }
};
class VariantsPg : public ExplosionPg {
protected:
    static void SetUpTestSuite() { MakeServerCatalogue(QStringLiteral("dialogs_variants"), VariantRows()); }
};

// The lines read at once below a top are chosen per revision as the tables' walk chooses them (a serial
// number sends the walk through the tables): RA takes P2 for item 01 and no item 02, RB keeps P1 and
// takes P5.
void ExpectVariantsChosen() {
    const QStringList expected{" |A P1|A V2|A V1|1", " |A P2|A V2|A V1|1", " |A P5|A V2|A V1|1",
                               " |A P6|A V2|A V1|2", " |A V2|A V1|A V1|1"};
    PartPropTable read, walked;
    ASSERT_TRUE(read.ExplodeAssembly(QStringLiteral("A\tV1\t"), "A", "V1", {}, {}, 1, 1));
    ASSERT_TRUE(walked.ExplodeAssembly(QStringLiteral("A\tV1\t"), "A", "V1", "SN1", {}, 1, 1));
    EXPECT_EQ(Lines(read), expected);
    EXPECT_EQ(Lines(walked), expected);
}

TEST_F(Variants, RevisionChoosesAmongAnItemsLines) {
    ExpectVariantsChosen();
}

TEST_F(VariantsPg, RevisionChoosesAmongAnItemsLines) {
    ExpectVariantsChosen();
}

// A file catalogue's query of the part lines does not sort them. In the engine's own order (the tests
// otherwise read what a query leaves unordered backwards) they come as the plan's index gives them and are
// taken as they come; where the first index runs another way (SN_NO descending: V2's item 01 comes as RA
// before the common line, and RB would lose P1) they are read again sorted.
template <bool SerialDescending> class VariantsInEngineOrder : public Explosion {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        QStringList rows = VariantRows();
        if (SerialDescending)
            rows << "DROP INDEX PCSSSE_0"
                 << "CREATE UNIQUE INDEX PCSSSE_0 ON PCSSSE (FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO "
                    "DESC)";
        error = test_catalogue::Make(dir->path(), rows);
    }
    void SetUp() override {
        engineOrder.emplace(); // before the catalogue is opened
        Explosion::SetUp();
    }
    std::optional<support::InsertionOrderReads> engineOrder;
};
using VariantsInIndexOrder = VariantsInEngineOrder<false>;
using VariantsInAnotherIndexOrder = VariantsInEngineOrder<true>;

TEST_F(VariantsInIndexOrder, RevisionChoosesAmongAnItemsLines) {
    ExpectVariantsChosen();
}

TEST_F(VariantsInAnotherIndexOrder, RevisionChoosesAmongAnItemsLines) {
    ExpectVariantsChosen();
}

TEST(QuantityValue, LeadingIntegerElseZero) {
    EXPECT_EQ(QuantityValue(QStringLiteral("12")), 12);
    EXPECT_EQ(QuantityValue(QStringLiteral(" 7 pcs")), 7);
    EXPECT_EQ(QuantityValue(QStringLiteral("AR")), 0);
    EXPECT_EQ(QuantityValue(QString()), 0);
}

} // namespace
