// Opening the catalogue's shared tables from the options: the current manufacturer on a first start
// and annotations kept in a folder of their own.
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/annot_table.h"
#include "data/tables/part_table.h"
#include "platform/message_box.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "tests/support/generated_catalogue.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class OpenDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(copy.Folder().isEmpty()) << copy.Why();
        options = std::make_unique<OptionsRecord>();
        Options = options.get();
        Options->DD = copy.Folder();
    }
    void TearDown() override {
        CloseDatabase(nullptr);
        CloseCatalogue();
        Options = nullptr;
    }

    support::CatalogueCopy copy{support::Backend::Sqlite};
    std::unique_ptr<OptionsRecord> options;
    MessageBoxRecorder boxes;
};

// A new annotations database takes the assembly-number width of the parts table, so that two
// assemblies that share a first letter do not share their annotations.
TEST_F(OpenDatabaseTest, NewAnnotationsFolderGetsTheFullAssemblyNumberWidth) {
    QTemporaryDir annotations;
    Options->AF = 1;
    Options->AD = annotations.path();
    ASSERT_TRUE(OpenDatabase(nullptr, nullptr)) << boxes.texts().join(" | ").toStdString();
    ASSERT_TRUE(QFile::exists(annotations.filePath("ANNOT.MDB")));
    ASSERT_NE(TabAnnot, nullptr);
    ASSERT_NE(TabPcs1, nullptr);
    ASSERT_GT(TabPcs1->partNoSize, 2);
    EXPECT_EQ(TabAnnot->ASSY_NO.Size(), TabPcs1->partNoSize);
}

// A current manufacturer that is not in the catalogue gives way to the first one in key order.
TEST_F(OpenDatabaseTest, UnknownManufacturerBecomesTheFirstOne) {
    Options->DN = QStringLiteral("????");
    ASSERT_TRUE(OpenDatabase(nullptr, nullptr)) << boxes.texts().join(" | ").toStdString();
    const CatalogueRows first = QueryCatalogue(QStringLiteral("SELECT FACTNO FROM FACT ORDER BY FACTNO"), {});
    ASSERT_TRUE(first.ok && !first.rows.empty());
    EXPECT_EQ(Options->DN, first.rows.front().value(0).toString());
}

// The font slots take the catalogue's language numbers, so that each slot's "NL" names its language.
TEST_F(OpenDatabaseTest, FontSlotsTakeTheCatalogueLanguageNumbers) {
    LanguageNumbers.fill(0);
    ASSERT_TRUE(OpenDatabase(nullptr, nullptr)) << boxes.texts().join(" | ").toStdString();
    const QList<int> &languages = DataLanguages();
    ASSERT_GT(languages.size(), 1) << "the generated dictionary has several languages";
    for (int i = 0; i < languages.size(); ++i)
        EXPECT_EQ(LanguageNumbers[size_t(i)], languages[i]) << i;
    EXPECT_NE(LanguageNumbers[1], 0);
}

} // namespace
