// The language bar: one column per language chosen for display, widths kept in "CWLT", the bar hidden
// without a dictionary or without columns, and no division by zero for a single-language catalogue.
#include "data/catalogue.h"
#include "data/lookups.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/panes.h"

#include <QHeaderView>
#include <QTableWidget>

using viewer_test::ViewerFixture;

namespace {

class LanguageGrid : public testing::Test {
protected:
    void SetUp() override {
        CatalogueTableFlags.Clear();
        CatalogueTableFlags.Mark(QStringLiteral("DICT"));
        SetDataLanguages({0, 1, 2});
        fixture.frame.reset();
    }
    void TearDown() override {
        fixture.frame.reset();
        CatalogueTableFlags.Clear();
        SetDataLanguages({});
    }
    static void Put(const char *section, const QString &key, int value) {
        ProfileWriteInt(QLatin1String(section), key, value);
    }
    ViewerFixture fixture;
};

TEST_F(LanguageGrid, ShownLanguagesTheirWidthsAndTheirSave) {
    Put("LFM", "NBL", 2);
    Put("LFM", "LG1", 0); // the second language is not shown
    Put("CWLT", "CW2", 333);
    TDrawViewFrame *frame = fixture.Open(false);
    QTableWidget *grid = frame->LanguageBar->Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(frame->LanguageBar->isVisible());
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->columnWidth(1), 333);
    EXPECT_EQ(frame->UpdateCommand(16120).Check, 1);

    grid->setColumnWidth(0, 222);
    fixture.Close();
    EXPECT_EQ(ProfileGetInt(QStringLiteral("CWLT"), QStringLiteral("CW0"), 0), 222);
    EXPECT_EQ(ProfileGetInt(QStringLiteral("CWLT"), QStringLiteral("CW2"), 0), 333);
    EXPECT_EQ(ProfileGetInt(QStringLiteral("CWLT"), QStringLiteral("CW1"), -1), -1);
}

TEST_F(LanguageGrid, HiddenWithoutColumnsOrWithoutDictionary) {
    TDrawViewFrame *frame = fixture.Open(false); // "NBL" not set: no columns
    ASSERT_NE(frame->LanguageBar->Grid(), nullptr);
    EXPECT_EQ(frame->LanguageBar->Grid()->columnCount(), 0);
    EXPECT_FALSE(frame->LanguageBar->isVisible());

    Put("LFM", "NBL", 3);
    CatalogueTableFlags.Clear();
    frame = fixture.Open(false);
    EXPECT_EQ(frame->LanguageBar->Grid(), nullptr);
    EXPECT_FALSE(frame->LanguageBar->isVisible());
    EXPECT_EQ(frame->UpdateCommand(16120).Check, -1); // no check mark without a dictionary
    fixture.Close();
    EXPECT_EQ(ProfileGetInt(QStringLiteral("CWLT"), QStringLiteral("CW0"), -1), -1);
}

TEST_F(LanguageGrid, SingleLanguageTakesTheGridsWidth) {
    SetDataLanguages({0});
    Put("LFM", "NBL", 1);
    TDrawViewFrame *frame = fixture.Open(false);
    QTableWidget *grid = frame->LanguageBar->Grid();
    ASSERT_EQ(grid->columnCount(), 1);
    EXPECT_GT(grid->columnWidth(0), 0);
    EXPECT_EQ(grid->columnWidth(0), grid->maximumWidth());
}

} // namespace
