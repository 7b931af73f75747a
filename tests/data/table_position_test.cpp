// A guard over a shared table object puts back what a walk changed, whatever way the walk ends: the row
// and its values, the search range, the serial filter, the description filter and the item comparison.
// A table destroyed under the guard (the catalogue closed while a dialog ran) is left alone.
#include "tests/support/generated_catalogue.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/part_table.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

using support::Backend;

namespace {

class TablePositionTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        SUPPORT_REQUIRE_BACKEND(GetParam());
        std::string why;
        const QString folder = support::GeneratedCatalogue(GetParam(), &why);
        ASSERT_FALSE(folder.isEmpty()) << why;
        ASSERT_TRUE(support::OpenCatalogueFolder(folder, &why)) << why;
        ASSERT_TRUE(CatalogueTables().Open({}).ok);
    }
    void TearDown() override {
        CatalogueTables().Close();
        CloseCatalogue();
    }

    // Two assemblies with lines, in key order.
    static QStringList Assemblies() {
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral(
                "SELECT FACTNO, ASSY_NO FROM %1PCSSSE GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) > 3 "
                "ORDER BY FACTNO, ASSY_NO")
                .arg(CatalogueSession.SchemaPrefix),
            {});
        QStringList out;
        for (size_t i = 0; i < 2 && i < r.rows.size(); ++i)
            out << r.rows[i].value(0).toString() + QLatin1Char('\t') + r.rows[i].value(1).toString();
        return out;
    }

    MessageBoxRecorder boxes;
};

// The lines of the first assembly, second line current, with a serial filter and the item comparison
// with POS2; a walk of the second assembly under a guard that sets its own of each and leaves early.
TEST_P(TablePositionTest, AWalkThatLeavesEarlyPutsEverythingBack) {
    const QStringList assemblies = Assemblies();
    ASSERT_EQ(assemblies.size(), 2);
    TAssyPartTable &t = *TabPcsSse1;
    ApplicabilityFilter filter;
    filter.serial = QStringLiteral("12345");
    t.filter = filter;
    t.SetPos2InItemKey(true);
    t.SetSearchKey(assemblies[0]);
    ASSERT_TRUE(t.recfirst() && t.recnext() && t.ReadRecord());
    const QString item = t.ITEM_NO.Text(), part = t.PCS_NO.Text();
    ASSERT_TRUE(t.recnext() && t.ReadRecord());
    const QString nextItem = t.ITEM_NO.Text();
    ASSERT_TRUE(t.recfirst() && t.recnext() && t.ReadRecord());

    const auto walk = [&] {
        TablePositionGuard keep(&t);
        t.filter = {};
        t.SetPos2InItemKey(false);
        t.SetSearchKey(assemblies[1]);
        for (int ok = t.recfirst(); ok; ok = t.recnext())
            if (t.ReadRecord() && t.ITEM_NO.Text() == item)
                return; // found: the walk ends here
    };
    walk();
    EXPECT_EQ(t.SearchKey(), assemblies[0]);
    EXPECT_EQ(t.filter.serial, filter.serial);
    EXPECT_TRUE(t.Pos2InItemKey());
    EXPECT_EQ(t.ITEM_NO.Text(), item) << "the row's values";
    EXPECT_EQ(t.PCS_NO.Text(), part);
    EXPECT_FALSE(t.AtEnd());
    ASSERT_TRUE(t.recnext() && t.ReadRecord());
    EXPECT_EQ(t.ITEM_NO.Text(), nextItem) << "the next move goes on from the row put back";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

// The description filter of the parts table is part of where it stands: the walk's own filter goes.
TEST_P(TablePositionTest, TheDescriptionFilterIsPutBack) {
    TPartTable &t = *TabPcs1;
    t.SetSecondaryFilter(QStringLiteral("valve"));
    ASSERT_TRUE(t.recfirst() && t.ReadRecord());
    const QString first = t.PartNo();
    {
        TablePositionGuard keep(&t);
        t.SetSecondaryFilter({});
        ASSERT_TRUE(t.reclast());
    }
    EXPECT_EQ(t.SecondaryFilter(), QStringLiteral("valve"));
    EXPECT_EQ(t.PartNo(), first);
    ASSERT_TRUE(t.recfirst() && t.ReadRecord());
    EXPECT_EQ(t.PartNo(), first) << "the filter's first row again";
    t.SetSecondaryFilter({});
}

TEST_P(TablePositionTest, ATableClosedUnderTheGuardIsLeftAlone) {
    {
        TablePositionGuard keep(TabPcsSse1);
        TabPcsSse1->recfirst();
        CatalogueTables().Close();
    }
    EXPECT_EQ(TabPcsSse1, nullptr);
    TablePositionGuard none(nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, TablePositionTest, support::BothBackends, support::BackendName);

} // namespace
