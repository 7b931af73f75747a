// The printed parts list read from the generated catalogue on both back ends: recommended parts, set
// members and remark texts come with the lines that name them, and the list prints to its end.
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "print/parts_list_pages.h"
#include "print/print_canvas.h"
#include "print/print_job.h"
#include "tests/print/print_test_support.h"
#include "tests/support/generated_catalogue.h"

#include <gtest/gtest.h>

namespace {

class CollectPartsListOn : public testing::TestWithParam<support::Backend> {
protected:
    void SetUp() override {
        SUPPORT_REQUIRE_BACKEND(GetParam());
        EnsureApp();
        std::string why;
        const QString folder = support::GeneratedCatalogue(GetParam(), &why);
        ASSERT_FALSE(folder.isEmpty()) << why;
        ASSERT_TRUE(support::OpenCatalogueFolder(folder, &why)) << why;
        ASSERT_TRUE(CatalogueTables().Open({}).ok);
        opened = true;
    }
    void TearDown() override {
        if (opened) {
            CatalogueTables().Close();
            CloseCatalogue();
        }
    }
    // The first row of a query on the open catalogue.
    static QStringList First(const QString &sql) {
        const CatalogueRows r = QueryCatalogue(sql.arg(CatalogueSession.SchemaPrefix), {});
        QStringList out;
        if (r.ok && !r.rows.empty())
            for (const QVariant &v : r.rows.front())
                out << v.toString();
        return out;
    }
    bool opened = false;
    PrintServicesDouble program;
    ScopedService<PrintServices> installed{&program};
};

TEST_P(CollectPartsListOn, RecommendedPartsSetsAndRemarksComeWithTheLines) {
    // An assembly line whose part has recommended parts.
    const QStringList recom = First(QStringLiteral(
        "SELECT a.FACTNO, a.ASSY_NO, a.PCS_NO, COUNT(*) FROM %1PCSSSE a JOIN %1RECOMPARTS r ON r.FACT_NO = "
        "a.FACTNOCHIL AND r.PCS_NO = a.PCS_NO GROUP BY a.FACTNO, a.ASSY_NO, a.PCS_NO ORDER BY a.FACTNO, "
        "a.ASSY_NO"));
    ASSERT_EQ(recom.size(), 4);
    PartsListData d = CollectPartsList(recom[0] + '\t' + recom[1]);
    ASSERT_FALSE(d.lines.empty());
    const PrintPart *part = d.FindPart(recom[0], recom[2]);
    ASSERT_NE(part, nullptr);
    if (d.searchSnFiveColumns || d.searchSnSixColumns) {
        const auto *rows = d.RecommendedShown(part);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(int(rows->size()), recom[3].toInt());
    }

    // An assembly line whose part is a set to expand.
    const QStringList set = First(
        QStringLiteral("SELECT a.FACTNO, a.ASSY_NO, a.PCS_NO FROM %1PCSSSE a JOIN %1PCS p ON p.FACTNO = "
                       "a.FACTNOCHIL AND p.PCS_NO = "
                       "a.PCS_NO WHERE p.ISSET = 'T' AND p.VARIOUS LIKE '_1%' ORDER BY a.FACTNO, a.ASSY_NO"));
    if (set.size() == 3) {
        d = CollectPartsList(set[0] + '\t' + set[1]);
        const auto members = d.setMembers.find(PartsListData::Key(set[0], set[2]));
        ASSERT_NE(members, d.setMembers.end());
        EXPECT_FALSE(members->second.empty());
    }

    // A line with a global remark: its text is read.
    const QStringList remark = First(QStringLiteral(
        "SELECT FACTNO, ASSY_NO, GREM FROM %1PCSSSE WHERE GREM <> '' ORDER BY FACTNO, ASSY_NO"));
    ASSERT_EQ(remark.size(), 3);
    d = CollectPartsList(remark[0] + '\t' + remark[1]);
    const QString code = remark[2].left(1);
    ASSERT_TRUE(d.globalRemarks.count(code));
    EXPECT_FALSE(d.globalRemarks[code].isEmpty());

    // The list prints to its end.
    PrintLayoutData layout;
    SetDefaultPrintLayout(layout, PrintLayoutOptions{}, CatalogueFields{});
    PartsListPages pages(d, layout);
    pages.Plan();
    RecordingCanvas canvas({2400, 3150}, 300, 300);
    DrawingJobRequest request;
    request.printDrawing = false;
    const int printed = RunDrawingJob(canvas, layout, request, nullptr, 0, &d);
    EXPECT_GE(printed, 1);
    EXPECT_LT(printed, 20);
    QStringList all;
    for (int p = 1; p <= canvas.pageCount(); ++p)
        all << canvas.texts(p);
    EXPECT_TRUE(all.contains(code + QStringLiteral(") ") + d.globalRemarks[code].left(97)));
}

// With a list open, the header ends with the list's name and a part the list holds is marked "#" on its
// line; without one, neither.
TEST_P(CollectPartsListOn, TheOpenListNamesTheHeaderAndMarksItsParts) {
    const QStringList line = First(QStringLiteral(
        "SELECT a.FACTNO, a.ASSY_NO, a.FACTNOCHIL, a.PCS_NO FROM %1PCSSSE a JOIN %1PCS p ON p.FACTNO = "
        "a.FACTNOCHIL AND p.PCS_NO = a.PCS_NO WHERE a.ITEM_SET = '' AND p.HIDEPARTNO <> 'T' ORDER BY "
        "a.FACTNO, a.ASSY_NO, a.ITEM_NO"));
    ASSERT_EQ(line.size(), 4);
    const QString assembly = line[0] + '\t' + line[1];
    program.header = QStringLiteral("TITLE  ");
    PrintLayoutData layout;
    SetDefaultPrintLayout(layout, PrintLayoutOptions{}, CatalogueFields{});
    DrawingJobRequest request;
    request.printDrawing = false;
    const auto marks = [&](const PartsListData &d) {
        RecordingCanvas canvas({2400, 3150}, 300, 300);
        RunDrawingJob(canvas, layout, request, nullptr, 0, &d);
        int n = 0;
        for (int p = 1; p <= canvas.pageCount(); ++p)
            n += int(canvas.texts(p).count(QStringLiteral("#")));
        return n;
    };

    PartsListData d = CollectPartsList(assembly);
    EXPECT_EQ(d.headerText, QStringLiteral("TITLE  "));
    EXPECT_EQ(marks(d), 0);

    program.listName = QStringLiteral("L1");
    program.listed = {line[2] + '\t' + line[3]};
    d = CollectPartsList(assembly);
    EXPECT_EQ(d.headerText, QStringLiteral("TITLE  ( Shopping List: L1 )"));
    EXPECT_EQ(PageHeaderText(assembly), d.headerText);
    int lines = 0;
    for (const PrintLink &l : d.lines)
        lines += l.factNoChil == line[2] && l.pcsNo == line[3];
    EXPECT_GE(marks(d), 1);
    EXPECT_EQ(marks(d), lines);
}

// A description or specification the dictionary does not hold prints as stored, as the screens show it;
// one it holds prints in its words.
TEST_P(CollectPartsListOn, AValueTheDictionaryDoesNotHoldPrintsAsStored) {
    const QStringList assembly =
        First(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1PCSSSE ORDER BY FACTNO, ASSY_NO"));
    ASSERT_EQ(assembly.size(), 2);
    const PartsListData d = CollectPartsList(assembly[0] + '\t' + assembly[1]);
    if (!d.hasDictionary)
        GTEST_SKIP() << "the catalogue has no dictionary";
    const QStringList known =
        First(QStringLiteral("SELECT CODE FROM %1DICT WHERE DESC0 <> '' ORDER BY CODE"));
    ASSERT_EQ(known.size(), 1);
    const QString words = GetDictText(known[0], d.dataLanguage);
    ASSERT_FALSE(words.isEmpty());
    const QString unknown = QStringLiteral("NOT A CODE 17");
    EXPECT_EQ(d.DictText(unknown).toStdString(), unknown.toStdString());
    EXPECT_EQ(d.SpecText(unknown).toStdString(), unknown.toStdString());
    EXPECT_EQ(d.DictText(known[0]).toStdString(), words.toStdString());
    EXPECT_EQ(d.SpecText(known[0]).toStdString(), words.toStdString());
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, CollectPartsListOn, support::BothBackends, support::BackendName);

} // namespace
