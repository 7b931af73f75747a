// Every table class walks the generated test catalogue in each of its orders, forward and backward,
// inside and outside a search key, meeting every row once; and a step after a seek lands on the
// row next to the one sought. Rows with equal order values (equal descriptions, several links of one
// item) are where a re-select that does not continue from the whole row skips or repeats rows.
#include "tables1_catalogue.h"

#include "data/tables/assy_modif_log_table.h"
#include "data/tables/assy_part_sn_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/client_table.h"
#include "data/tables/client_top_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/interno_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"
#include "data/tables/pel_ini_table.h"
#include "data/tables/product_table.h"
#include "data/tables/recom_parts_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/serv_master_table.h"
#include "data/tables/user_field_table.h"
#include "data/tables/xref_table.h"

#include <QRegularExpression>

#include <functional>
#include <set>

namespace {

// One walk: a table class in one order, with the SQL that says how many rows it must meet. The
// name becomes part of the test's name, and its first letter also picks the table when countSql is
// the word UNION.
struct WalkCase {
    const char *name;
    std::function<TCatalogueTable *()> make;
    int index;
    // Columns whose values the search key takes from the first row of the table (none: no search key).
    QString keySql;
    // The rows the walk must meet: the table's rows, or those of the search key ("%1", "%2" its fields).
    QString countSql;
    // The first order column, whose values must not decrease along the walk.
    int orderOrdinal;
    // The catalogue's index tells rows apart, so that a seek of the Access role finds the very row
    // (a seek of the SQL role always does).
    bool uniqueIndex = true;
};

// Stands for a whole row in the comparisons: the first twelve columns joined by bars. Rows that
// differ only further right would count as repeats. The order check splits the text at the bars
// again, so a bar inside a value would shift the columns behind it.
QString Identity(const TCatalogueTable &t) {
    QStringList parts;
    for (int i = 1; i <= 12; ++i)
        parts << t.Text(i);
    return parts.join(QLatin1Char('|'));
}

// The callable makes a new object on each call and hands over ownership; the test puts it in a
// unique_ptr.
template <class T> std::function<TCatalogueTable *()> Make() {
    return [] { return new T; };
}

// The generated catalogue is written once per back end and shared by the cases; it is dropped when
// the tests end, while the database drivers are still there.
class GeneratedCatalogues : public ::testing::Environment {
public:
    void TearDown() override {
        for (auto &c : made)
            c.reset();
    }
    // Slot 0 is Sqlite and slot 1 Postgres. Once a slot has been tried, and until TearDown,
    // exactly one of catalogue and reason is filled.
    std::unique_ptr<T1Catalogue> made[2];
    std::string reasons[2];
};

// googletest takes ownership of the environment, so nothing deletes it here. The registration has
// to happen before the tests are run, which is why it sits in the initialiser of a namespace-level
// variable.
GeneratedCatalogues *const generated =
    static_cast<GeneratedCatalogues *>(::testing::AddGlobalTestEnvironment(new GeneratedCatalogues));

// Creates the catalogue on the first request for a back end and returns the same one afterwards. A
// failed generation is remembered by its reason: later cases get null and that text at once,
// without another attempt. The catalogue belongs to the environment, not to the caller.
T1Catalogue *Generated(T1Backend backend, std::string *why) {
    const int i = backend == T1Backend::Postgres;
    if (!generated->made[i] && generated->reasons[i].empty()) {
        auto c = std::make_unique<T1Catalogue>(backend);
        generated->reasons[i] = c->Generate();
        if (generated->reasons[i].empty())
            generated->made[i] = std::move(c);
    }
    *why = generated->reasons[i];
    return generated->made[i].get();
}

class TableWalk : public ::testing::TestWithParam<std::tuple<T1Backend, int>> {};

const std::vector<WalkCase> &Cases() {
    const QString pcs = QStringLiteral("SELECT COUNT(*) FROM %1PCS");
    // Built once and kept, so references into it stay valid while the tests run. Where a search
    // key fixes the leading columns, orderOrdinal names the next one: xref_of_part fixes FACTNO
    // and PCS_NO and checks column 3. UNION is no query but a mark; the test writes the real
    // count, as it differs by back end.
    static const std::vector<WalkCase> cases = {
        {"parts_key", Make<TPartTable>(), 0, {}, QStringLiteral("SELECT COUNT(*) FROM PCS"), 1},
        {"parts_description", Make<TPartTable>(), 1, {}, QStringLiteral("SELECT COUNT(*) FROM PCS"), 3},
        {"parts_internal", Make<TPartTable>(), 2, {}, QStringLiteral("UNION"), 5},
        {"parts_number", Make<TPartTable>(), 3, {}, QStringLiteral("SELECT COUNT(*) FROM PCS"), 2},
        {"assemblies_key", Make<TAssyTable>(), 0, {}, QStringLiteral("SELECT COUNT(*) FROM SSE"), 1},
        {"assemblies_description", Make<TAssyTable>(), 1, {}, QStringLiteral("SELECT COUNT(*) FROM SSE"), 3},
        {"assemblies_internal", Make<TAssyTable>(), 2, {}, QStringLiteral("UNION"), 5},
        {"assemblies_number", Make<TAssyTable>(), 3, {}, QStringLiteral("SELECT COUNT(*) FROM SSE"), 2},
        {"toplevels_description",
         Make<TProductTable>(),
         1,
         {},
         QStringLiteral("SELECT COUNT(*) FROM PRODUCT"),
         3},
        {"toplevels_number", Make<TProductTable>(), 3, {}, QStringLiteral("SELECT COUNT(*) FROM PRODUCT"), 2},
        {"dictionary_code", Make<TDictTable>(), 0, {}, QStringLiteral("SELECT COUNT(*) FROM DICT"), 1},
        {"dictionary_language2", Make<TDictTable>(), 2, {}, QStringLiteral("SELECT COUNT(*) FROM DICT"), 3},
        {"manufacturers", Make<TManufTable>(), 0, {}, QStringLiteral("SELECT COUNT(*) FROM FACT"), 1},
        {"xref_of_part", Make<TXrefTable>(), 0, QStringLiteral("FACTNO,PCS_NO FROM XREF"),
         QStringLiteral("SELECT COUNT(*) FROM XREF WHERE FACTNO='%1' AND PCS_NO='%2'"), 3},
        {"xref_all", Make<TXrefTable>(), 0, {}, QStringLiteral("SELECT COUNT(*) FROM XREF"), 1},
        {"sets_members", Make<TPartSetTable>(), 0, QStringLiteral("FACTNO,PCS_NO FROM SETS"),
         QStringLiteral("SELECT COUNT(*) FROM SETS WHERE FACTNO='%1' AND PCS_NO='%2'"), 3},
        {"sets_all", Make<TPartSetTable>(), 0, {}, QStringLiteral("SELECT COUNT(*) FROM SETS"), 1},
        {"sets_holding_member", Make<TPartSetTable>(), 1, QStringLiteral("FCHIL,PCS_LINK FROM SETS"),
         QStringLiteral("SELECT COUNT(*) FROM SETS WHERE FCHIL='%1' AND PCS_LINK='%2'"), 1, false},
        {"interno_of_part", Make<TInternoTable>(), 0, QStringLiteral("FACTNO,PCS_NO FROM INTERNO"),
         QStringLiteral("SELECT COUNT(*) FROM INTERNO WHERE FACTNO='%1' AND PCS_NO='%2'"), 3},
        {"interno_by_number",
         Make<TInternoTable>(),
         1,
         {},
         QStringLiteral("SELECT COUNT(*) FROM INTERNO"),
         4,
         false},
        {"user_fields", Make<TUserFieldTable>(), 0, {}, QStringLiteral("SELECT COUNT(*) FROM SPECIAL"), 1},
        {"manuals_key",
         Make<TServMasterTable>(),
         0,
         {},
         QStringLiteral("SELECT COUNT(*) FROM SERV_MASTER"),
         1},
        {"manuals_description",
         Make<TServMasterTable>(),
         1,
         {},
         QStringLiteral("SELECT COUNT(*) FROM SERV_MASTER"),
         3,
         false},
        {"manual_links_of_item", Make<TServLinkTable>(), 0, QStringLiteral("FACTNO,ASSYNO FROM SERV_LINK"),
         QStringLiteral("SELECT COUNT(*) FROM SERV_LINK WHERE FACTNO='%1' AND ASSYNO='%2'"), 3, false},
        {"manual_links_of_manual", Make<TServLinkTable>(), 1,
         QStringLiteral("MASTERFACTNO,CODE FROM SERV_LINK"),
         QStringLiteral("SELECT COUNT(*) FROM SERV_LINK WHERE MASTERFACTNO='%1' AND CODE='%2'"), 1, false},
        {"manual_links_all",
         Make<TServLinkTable>(),
         1,
         {},
         QStringLiteral("SELECT COUNT(*) FROM SERV_LINK"),
         5,
         false},
        {"clients", Make<TClientTable>(), 0, {}, QStringLiteral("SELECT COUNT(*) FROM CLIENT"), 1},
        {"client_toplevels",
         Make<TClientTopTable>(),
         0,
         {},
         QStringLiteral("SELECT COUNT(*) FROM CLIENT_TOP"),
         1},
        {"modification_notes", Make<TAssyModifLogTable>(), 0,
         QStringLiteral("FACTNO,ASSYNO FROM ASSYMODIFLOG"),
         QStringLiteral("SELECT COUNT(*) FROM ASSYMODIFLOG WHERE FACTNO='%1' AND ASSYNO='%2'"), 3},
        {"recommended_parts", Make<TRecomPartsTable>(), 0, QStringLiteral("FACT_NO,PCS_NO FROM RECOMPARTS"),
         QStringLiteral("SELECT COUNT(*) FROM RECOMPARTS WHERE FACT_NO='%1' AND PCS_NO='%2'"), 3},
        {"line_serial_ranges", Make<TAssyPartSnTable>(), 0, QStringLiteral("FACTNO,ASSY_NO FROM ASSYPARTSN"),
         QStringLiteral("SELECT COUNT(*) FROM ASSYPARTSN WHERE FACTNO='%1' AND ASSY_NO='%2'"), 3},
        {"catalogue_settings", Make<TPelIniTable>(), 0, {}, QStringLiteral("SELECT COUNT(*) FROM PELINI"), 1},
    };
    (void)pcs;
    return cases;
}

// Postgres keeps the tables in the catalogue's schema, so names after FROM and JOIN get it as a
// prefix; for the other back end the text is returned unchanged. Columns named like a table, such
// as INTERNO in the union query, are left alone because neither word stands before them. A table
// new to Cases() must be added to the list.
QString WithSchema(QString sql, const T1Catalogue &c) {
    if (!c.IsPg())
        return sql;
    for (const char *t :
         {"PCS", "SSE", "PRODUCT", "DICT", "FACT", "XREF", "SETS", "INTERNO", "SPECIAL", "SERV_MASTER",
          "SERV_LINK", "CLIENT_TOP", "CLIENT", "ASSYMODIFLOG", "RECOMPARTS", "ASSYPARTSN", "PELINI"}) {
        const QString name = QString::fromLatin1(t);
        // The word boundary keeps CLIENT from matching inside CLIENT_TOP, as an underscore counts
        // as a word character.
        sql.replace(QRegularExpression(QStringLiteral("FROM %1\\b").arg(name)),
                    QStringLiteral("FROM %1.%2").arg(c.schema, name));
        sql.replace(QRegularExpression(QStringLiteral("JOIN %1\\b").arg(name)),
                    QStringLiteral("JOIN %1.%2").arg(c.schema, name));
    }
    return sql;
}

TEST_P(TableWalk, MeetsEveryRowOnceEachWay) {
    const auto [backend, n] = GetParam();
    const WalkCase &wc = Cases()[size_t(n)];
    std::string why;
    T1Catalogue *cat = Generated(backend, &why);
    // Skips just when Postgres has no connection set up. A generation that fails on Sqlite, or on
    // a configured Postgres, fails the test.
    if (!cat && backend == T1Backend::Postgres && T1PgConnInfo().isEmpty())
        GTEST_SKIP() << why;
    ASSERT_NE(cat, nullptr) << why;
    ASSERT_TRUE(cat->Open());
    MessageBoxRecorder boxes;

    QString countSql = wc.countSql;
    if (countSql == QLatin1String("UNION")) {
        const QString t = wc.name[0] == 'p' ? QStringLiteral("PCS") : QStringLiteral("SSE");
        const QString num = t == QLatin1String("PCS") ? QStringLiteral("PCS_NO") : QStringLiteral("ASSY_NO");
        // On Postgres the walk by internal number also meets the further numbers in INTERNO: the
        // count is the table's own rows joined by UNION with those, which drops exact duplicates.
        // On Sqlite the table's own rows are the whole walk.
        countSql = cat->IsPg()
                       ? QStringLiteral("SELECT COUNT(*) FROM (SELECT FACTNO,%2,INTERNO FROM %1 UNION SELECT "
                                        "A.FACTNO,A.PCS_NO,A.INTERBIS FROM INTERNO A JOIN %1 B ON A.FACTNO = "
                                        "B.FACTNO AND A.PCS_NO = B.%2) U")
                             .arg(t, num)
                       : QStringLiteral("SELECT COUNT(*) FROM %1").arg(t);
    }
    QStringList key;
    if (!wc.keySql.isEmpty()) {
        // The key comes from the data, so it has at least the row it was read from. Query
        // separates the columns of a row by tabs.
        const QStringList first = cat->Query(WithSchema(QStringLiteral("SELECT ") + wc.keySql, *cat));
        ASSERT_FALSE(first.isEmpty());
        key = first.front().split(QLatin1Char('\t'));
        countSql = countSql.arg(key[0], key[1]);
    }
    const int expected = cat->Query(WithSchema(countSql, *cat)).value(0).toInt();
    // An empty table or a count without a result would otherwise let empty walks pass as correct.
    ASSERT_GT(expected, 0);

    std::unique_ptr<TCatalogueTable> t(wc.make());
    ASSERT_EQ(t->Open(0, 1, wc.index), 1) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    if (!key.isEmpty())
        t->SetSearchKey2(key[0], key[1]);

    QStringList forward, orderTexts;
    // The size limit ends a walk that goes round in circles: it stops after one row too many, and
    // the count check then fails. With 10 rows expected, at most 11 are collected.
    for (int ok = t->recfirst(); ok && forward.size() <= expected; ok = t->recnext()) {
        ASSERT_TRUE(t->ReadRecord());
        forward << Identity(*t);
        t->CopyCurrentKey();
        orderTexts << t->CurrentOrderText();
    }
    QStringList backward;
    for (int ok = t->reclast(); ok && backward.size() <= expected; ok = t->recprev()) {
        ASSERT_TRUE(t->ReadRecord());
        backward.prepend(Identity(*t));
    }
    EXPECT_EQ(forward.size(), expected);
    // The count alone would miss one row skipped and another met twice; the set drops the repeat
    // and comes out smaller.
    EXPECT_EQ(int(std::set<QString>(forward.begin(), forward.end()).size()), forward.size())
        << "a row was repeated";
    EXPECT_EQ(backward, forward);
    // Compares the UTF-8 bytes of the first order column of neighbouring rows. Equal values are
    // allowed, since several rows may share one. orderOrdinal counts from 1, the split list from
    // 0.
    for (int i = 1; i < forward.size(); ++i) {
        const QByteArray a = forward[i - 1].split(QLatin1Char('|'))[wc.orderOrdinal - 1].toUtf8();
        const QByteArray b = forward[i].split(QLatin1Char('|'))[wc.orderOrdinal - 1].toUtf8();
        EXPECT_LE(a, b) << "out of order at row " << i;
    }

    // A seek into the middle, then one step each way.
    if (forward.size() >= 3 && (cat->IsPg() || wc.uniqueIndex)) {
        // Three rows are the least that give the middle a neighbour on both sides: 3 rows give 1,
        // with 0 and 2 beside it; 4 give 2, with 1 and 3.
        const int mid = int(forward.size()) / 2;
        ASSERT_EQ(t->dbseek(orderTexts[mid], 1, 99), 1);
        ASSERT_TRUE(t->ReadRecord());
        EXPECT_EQ(Identity(*t), forward[mid]);
        ASSERT_EQ(t->recnext(), 1);
        t->ReadRecord();
        EXPECT_EQ(Identity(*t), forward[mid + 1]);
        // The seek is repeated because recnext has moved on; from there recprev would give the
        // middle row itself.
        ASSERT_EQ(t->dbseek(orderTexts[mid], 1, 99), 1);
        ASSERT_EQ(t->recprev(), 1);
        t->ReadRecord();
        EXPECT_EQ(Identity(*t), forward[mid - 1]);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Generated, TableWalk,
                         ::testing::Combine(::testing::Values(T1Backend::Sqlite, T1Backend::Postgres),
                                            ::testing::Range(0, int(Cases().size()))),
                         [](const auto &info) {
                             // Gives names such as Sqlite_parts_key. googletest accepts only
                             // letters, digits and underscores there, and no name twice, which
                             // binds the name field of WalkCase.
                             return std::string(std::get<0>(info.param) == T1Backend::Sqlite ? "Sqlite_"
                                                                                             : "Postgres_") +
                                    Cases()[size_t(std::get<1>(info.param))].name;
                         });

} // namespace
