// The language bar: one column per language chosen for display, widths kept in "CWLT", the bar hidden
// without a dictionary or without columns, and no division by zero for a single-language catalogue.
#include "data/catalogue.h"
#include "data/lookups.h"
#include "tests/viewer/viewer_fixture.h"
#include "util/widgets/grid.h"
#include "viewer/panes.h"

#include <QHeaderView>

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
    const char *names[] = {"first", "second", "third"};
    fixture.viewerHost.host.languageName = [names](int slot) { return QString::fromLatin1(names[slot]); };
    fixture.viewerHost.host.languageColour = [](int slot) { return QColor(0, 0, slot); };
    TDrawViewFrame *frame = fixture.Open(false);
    TSpread *grid = frame->LanguageBar->Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(frame->LanguageBar->isVisible());
    ASSERT_EQ(grid->GetMaxCols(), 2);
    EXPECT_EQ(grid->GetMaxRows(), 0);
    EXPECT_EQ(grid->GetColWidthInPixels(2), 333);
    // Headings: the shown languages' names, in the languages' colours.
    EXPECT_EQ(grid->GetData(1, 0), "first");
    EXPECT_EQ(grid->GetData(2, 0), "third");
    auto *header = qobject_cast<TLanguageHeader *>(grid->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Looks.value(1).colour, QColor(0, 0, 2));
    EXPECT_EQ(frame->UpdateCommand(16120).Check, 1);

    grid->SetColWidthInPixels(1, 222);
    fixture.Close();
    EXPECT_EQ(ProfileGetInt(QStringLiteral("CWLT"), QStringLiteral("CW0"), 0), 222);
    EXPECT_EQ(ProfileGetInt(QStringLiteral("CWLT"), QStringLiteral("CW2"), 0), 333);
    EXPECT_EQ(ProfileGetInt(QStringLiteral("CWLT"), QStringLiteral("CW1"), -1), -1);
}

TEST_F(LanguageGrid, HiddenWithoutColumnsOrWithoutDictionary) {
    // "NBL" not set: the bar is hidden; its grid keeps the first language for Options > Language Bar.
    TDrawViewFrame *frame = fixture.Open(false);
    ASSERT_NE(frame->LanguageBar->Grid(), nullptr);
    EXPECT_EQ(frame->LanguageBar->Grid()->GetMaxCols(), 1);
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
    TSpread *grid = frame->LanguageBar->Grid();
    ASSERT_EQ(grid->GetMaxCols(), 1);
    EXPECT_GT(grid->GetColWidthInPixels(1), 0);
    EXPECT_EQ(grid->GetColWidthInPixels(1), grid->maximumWidth());
}

} // namespace
