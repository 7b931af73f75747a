// The shared table description: the index-number rule and DDL that both back ends accept.
#include "data/schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// One name to parse and the number expected for it; -1 stands for a name that is no index of the
// table.
struct IndexNameCase {
    const char *table;
    const char *name;
    int number;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const IndexNameCase &c, std::ostream *os) {
    *os << c.table << " / " << c.name;
}

class IndexNumberTest : public testing::TestWithParam<IndexNameCase> {};

TEST_P(IndexNumberTest, ReadsOnlyTheCanonicalName) {
    const IndexNameCase &c = GetParam();
    EXPECT_EQ(IndexNumber(QString::fromLatin1(c.table), QString::fromLatin1(c.name)), c.number);
}

// The table name matches in any case, so pcs_3 gives 3 for PCS. PCS_01 is refused, which leaves
// index 1 a single spelling, and so are a missing number and trailing letters. PCSSSE_0 begins
// with PCS but belongs to another table, so a bare prefix test would not do.
INSTANTIATE_TEST_SUITE_P(Names, IndexNumberTest,
                         testing::Values(IndexNameCase{"PCS", "PCS_0", 0}, IndexNameCase{"PCS", "pcs_3", 3},
                                         IndexNameCase{"SERV_MASTER", "SERV_MASTER_1", 1},
                                         IndexNameCase{"PCS", "PCS_01", -1}, IndexNameCase{"PCS", "PCS_", -1},
                                         IndexNameCase{"PCS", "PCSSSE_0", -1},
                                         IndexNameCase{"SSE", "SSESSE_0", -1},
                                         IndexNameCase{"PCS", "PCS_1a", -1},
                                         IndexNameCase{"PCS", "PCS", -1}));

// An index has no stored number: its place in the list is its number, so reordering a table's
// indexes renames them.
TEST(IndexNameRuleTest, RoundTripsEveryIndexOfEveryTable) {
    for (const TableDef &t : CatalogueTables({}))
        for (int n = 0; n < t.indexes.size(); ++n)
            EXPECT_EQ(IndexNumber(t.name, IndexName(t.name, n)), n) << t.name.toStdString();
}

TEST(CatalogueTablesTest, KeyColumnsLeadAndIndexesNameRealColumns) {
    // The set of tables and columns depends on dict, so both shapes are walked.
    for (bool dict : {false, true}) {
        CatalogueShape shape;
        shape.dict = dict;
        for (const TableDef &t : CatalogueTables(shape)) {
            SCOPED_TRACE(t.name.toStdString());
            ASSERT_GT(t.keyColumnCount, 0);
            // keyColumnCount is the length of the leading run of key columns. A key flag found at
            // or beyond that position would be missed by code that takes the first keyColumnCount
            // columns as the key.
            for (int i = t.keyColumnCount; i < t.columns.size(); ++i)
                EXPECT_FALSE(t.columns[i].key) << "key column after a data column";
            ASSERT_FALSE(t.indexes.isEmpty());
            for (const IndexDef &index : t.indexes)
                for (const QString &c : index.columns)
                    EXPECT_GE(t.ColumnIndex(c), 0) << c.toStdString();
        }
    }
}

struct KeyCase {
    const char *table;
    int keyColumns;
    bool optional;
};

class TableKeyTest : public testing::TestWithParam<KeyCase> {};

void PrintTo(const KeyCase &c, std::ostream *os) {
    *os << c.table;
}

TEST_P(TableKeyTest, KeyAndPresenceAsTheTableClassesExpect) {
    // Kept in a local because FindTable returns a pointer, which the lines below still read.
    const QList<TableDef> tables = CatalogueTables({});
    const TableDef *t = FindTable(tables, QString::fromLatin1(GetParam().table));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->keyColumnCount, GetParam().keyColumns);
    EXPECT_EQ(t->optional, GetParam().optional);
}

// The last argument names each case after its table. GoogleTest wants these names unique and made
// of letters, digits and underscores, so a table may be listed only once.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableKeyTest,
    testing::Values(KeyCase{"PCS", 2, false}, KeyCase{"PCSSSE", 7, false}, KeyCase{"SSESSE", 7, false},
                    KeyCase{"SSE", 2, false}, KeyCase{"PRODUCT", 2, false}, KeyCase{"DRAWING", 2, false},
                    KeyCase{"SSEDRAW", 6, false}, KeyCase{"NOTES", 1, false}, KeyCase{"SSENOTE", 3, false},
                    KeyCase{"ANNOT", 6, false}, KeyCase{"FACT", 1, false}, KeyCase{"SETS", 3, false},
                    KeyCase{"XREF", 4, false}, KeyCase{"DICT", 1, true}, KeyCase{"SPECIAL", 2, true},
                    KeyCase{"INTERNO", 4, true}, KeyCase{"SEARCHSN", 4, true}, KeyCase{"SERVDB", 4, true},
                    KeyCase{"SERV_MASTER", 2, true}, KeyCase{"SERV_LINK", 2, true},
                    KeyCase{"CLIENT", 1, true}, KeyCase{"CLIENT_TOP", 2, true},
                    KeyCase{"ASSYMODIFLOG", 3, true}, KeyCase{"RECOMPARTS", 3, true},
                    KeyCase{"ASSYPARTSN", 7, true}, KeyCase{"PELINI", 1, true}),
    [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.table); });

TEST(CatalogueTablesTest, PartLanguageColumnsFollowTheShape) {
    CatalogueShape shape;
    // Each language adds one ISTEXT and one BTEXT column after the 13 fixed ones, so three
    // languages give 13 + 6 = 19. The numbers are not consecutive, which shows that the suffix is
    // the language number and not its position.
    shape.languages = {1, 3, 7};
    // The definition is copied within this statement, while the list returned by CatalogueTables
    // still exists.
    const TableDef pcs = *FindTable(CatalogueTables(shape), QStringLiteral("PCS"));
    ASSERT_EQ(pcs.columns.size(), 13 + 6);
    EXPECT_EQ(pcs.columns[13].name, QStringLiteral("ISTEXT1"));
    EXPECT_EQ(pcs.columns[15].name, QStringLiteral("ISTEXT7"));
    // All ISTEXT columns come before the first BTEXT: 13 to 15 hold ISTEXT1, 3 and 7, then 16 to
    // 18 hold BTEXT1, 3 and 7.
    EXPECT_EQ(pcs.columns[17].name, QStringLiteral("BTEXT3"));
    EXPECT_EQ(pcs.columns[17].type, ColumnType::Binary);

    // Without the dictionary the three languages still set in the shape no longer count: one
    // unnumbered pair remains, 13 + 2 = 15.
    shape.dict = false;
    const QList<TableDef> plain = CatalogueTables(shape);
    EXPECT_EQ(FindTable(plain, QStringLiteral("DICT")), nullptr);
    // The lower-case name checks that the lookup ignores case.
    const TableDef *pcsPlain = FindTable(plain, QStringLiteral("pcs"));
    ASSERT_NE(pcsPlain, nullptr);
    ASSERT_EQ(pcsPlain->columns.size(), 15);
    EXPECT_EQ(pcsPlain->columns[13].name, QStringLiteral("ISTEXT"));
    EXPECT_EQ(pcsPlain->columns[14].name, QStringLiteral("BTEXT"));
}

TEST(CatalogueTablesTest, DictionaryLongColumnOnlyOnTheFileCatalogue) {
    CatalogueShape shape;
    shape.languages = {0, 4};
    const TableDef file = *FindTable(CatalogueTables(shape), QStringLiteral("DICT"));
    shape.dialect = SqlDialect::Postgres;
    const TableDef server = *FindTable(CatalogueTables(shape), QStringLiteral("DICT"));
    // d = columns - 3 on the file catalogue, columns - 2 on the server.
    EXPECT_EQ(file.columns.size() - 3, 2);
    EXPECT_EQ(server.columns.size() - 2, 2);
    ASSERT_EQ(file.indexes.size(), 3);
    // Index 0 is followed by one index per language, so index 2 belongs to the second language in
    // the list, number 4.
    EXPECT_EQ(file.indexes[2].columns, QStringList({QStringLiteral("DESC4"), QStringLiteral("CODE")}));
}

TEST(CreateTableSqlTest, SqliteAcceptsEveryTableAndKeepsKeysNotNull) {
    // Connection names are global to the process, so a fresh one cannot replace a connection that
    // is in use elsewhere.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const TableDef &t : CatalogueTables({}))
            for (const QString &sql : CreateTableSql(t, SqlDialect::Sqlite))
                ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();

        // Leaves out both key columns, so the row gets their defaults.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PCS (DESCR) VALUES ('X')")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT FACTNO, PCS_NO FROM PCS")));
        ASSERT_TRUE(q.next());
        // The null test is needed besides the next one, because an empty QString and a null
        // QString compare equal.
        EXPECT_FALSE(q.value(0).isNull());
        EXPECT_EQ(q.value(1).toString(), QString());
        // This row gets the same default key of two empty strings as the first one, so the insert
        // has to fail.
        EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO PCS (DESCR) VALUES ('Y')")))
            << "index 0 must be unique";
        // An explicit NULL bypasses the default, so NOT NULL must stop it. A unique index would
        // not, since SQLite treats NULLs in it as distinct.
        EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO PCS (FACTNO, PCS_NO) VALUES (NULL, 'A')")));
    }
    // Done after the block has destroyed the database handle and the query; Qt warns and leaves
    // queries unusable if a connection is removed while still in use.
    QSqlDatabase::removeDatabase(name);
}

TEST(CreateTableSqlTest, PostgresTextsCompareInByteOrderAndIndexZeroIsTheKey) {
    const TableDef pcs = *FindTable(CatalogueTables({}), QStringLiteral("PCS"));
    const QStringList sql = CreateTableSql(pcs, SqlDialect::Postgres, QStringLiteral("s1"));
    ASSERT_EQ(sql.size(), 5); // the table, its key constraint, then indexes 1 to 3
    // COLLATE "C" orders text by byte value, whatever locale the database was created with.
    EXPECT_TRUE(sql[0].startsWith(
        QStringLiteral("CREATE TABLE s1.PCS (FACTNO VARCHAR(4) COLLATE \"C\" NOT NULL DEFAULT ''")));
    EXPECT_EQ(sql[1], QStringLiteral("ALTER TABLE s1.PCS ADD CONSTRAINT PCS_0 PRIMARY KEY (FACTNO,PCS_NO)"));
    // The index name carries no schema: Postgres puts an index in the schema of its table. The key
    // columns close the list, and the index is not unique.
    EXPECT_EQ(sql[2], QStringLiteral("CREATE INDEX PCS_1 ON s1.PCS (DESCR,SPEC,FACTNO,PCS_NO)"));
}

} // namespace
