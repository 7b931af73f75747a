// The parts-list pane's catalogue source on the generated catalogue, both back ends: each line's
// recommended parts are the catalogue's rows for its part, whether the part has some or none (the
// fill learns which parts have some once per assembly).
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "tests/support/generated_catalogue.h"
#include "viewer/part_list_source.h"

#include <gtest/gtest.h>

namespace {

// Checks the recommended parts that the catalogue's parts-list source gives against a direct query
// on the same table, once per back end. SetUp opens a generated catalogue and TearDown closes it.
// In between, the test picks assemblies, lets the source walk their lines, and then asks it for
// the recommended parts of the part on each line.
class CataloguePartListSource : public testing::TestWithParam<support::Backend> {
protected:
    void SetUp() override {
        SUPPORT_REQUIRE_BACKEND(GetParam());
        std::string why;
        const QString folder = support::GeneratedCatalogue(GetParam(), &why);
        ASSERT_FALSE(folder.isEmpty()) << why;
        ASSERT_TRUE(support::OpenCatalogueFolder(folder, &why)) << why;
        opened = true;
    }
    void TearDown() override {
        // TearDown also runs after SetUp has stopped at a failed assertion, so the flag limits the
        // close to a catalogue that was really opened.
        if (opened)
            CloseCatalogue();
    }
    // Every %P in the text is replaced by the session's schema prefix, so one query can name
    // several tables: %PPCSSSE becomes the prefix followed by PCSSSE.
    static CatalogueRows Rows(const QString &sql, const QStringList &values = {}) {
        return QueryCatalogue(QString(sql).replace(QLatin1String("%P"), CatalogueSession.SchemaPrefix),
                              values);
    }
    bool opened = false;
};

// The left join keeps a line without recommended parts as one row with a null SEQ_NO, which
// COUNT(r.SEQ_NO) skips and COUNT(*) counts. One line with two recommended parts and one with none
// give 2 < 3, so the assembly qualifies.
TEST_P(CataloguePartListSource, EachLineHasItsPartsRecommendedParts) {
    // Assemblies with a line whose part has recommended parts and a line whose part has none.
    const CatalogueRows assemblies = Rows(QStringLiteral(
        "SELECT a.FACTNO, a.ASSY_NO FROM %PPCSSSE a LEFT JOIN %PRECOMPARTS r ON r.FACT_NO = a.FACTNOCHIL AND "
        "r.PCS_NO = a.PCS_NO GROUP BY a.FACTNO, a.ASSY_NO HAVING COUNT(r.SEQ_NO) > 0 AND "
        "COUNT(r.SEQ_NO) < COUNT(*) ORDER BY a.FACTNO, a.ASSY_NO LIMIT 3"));
    ASSERT_TRUE(assemblies.ok) << assemblies.error.toStdString();
    ASSERT_FALSE(assemblies.rows.empty());
    std::unique_ptr<PartListSource> source = MakeCataloguePartListSource();
    ASSERT_TRUE(source->RecommendedOpen());
    for (const QVariantList &assembly : assemblies.rows) {
        const QString key = assembly[0].toString() + QLatin1Char('\t') + assembly[1].toString();
        std::vector<std::pair<QString, QString>> parts;
        source->ForEachLine(key, [&](const TPartListRow &line) {
            parts.emplace_back(line.FactNo, line.PartNo);
            return true;
        });
        ASSERT_FALSE(parts.empty()) << key.toStdString();
        int with = 0, without = 0;
        for (const auto &[fact, part] : parts) {
            const CatalogueRows expected = Rows(
                QStringLiteral("SELECT SEQ_NO FROM %PRECOMPARTS WHERE FACT_NO = ? AND PCS_NO = ? ORDER BY "
                               "SEQ_NO"),
                {fact, part});
            ASSERT_TRUE(expected.ok);
            const std::vector<PartListRecommended> got = source->Recommended(fact, part);
            // This has to stop the test on a mismatch, because the loop below indexes both lists
            // with the same i.
            ASSERT_EQ(got.size(), expected.rows.size()) << key.toStdString() << " " << part.toStdString();
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i].SeqNo, expected.rows[i][0].toString());
            (got.empty() ? without : with) += 1;
        }
        EXPECT_GT(with, 0) << key.toStdString();
        EXPECT_GT(without, 0) << key.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CataloguePartListSource, support::BothBackends, support::BackendName);

} // namespace
