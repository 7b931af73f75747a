// The PDF pane: opening with a bookmark, clamped paging, zoom memory, view modes and printing.
#include "viewer/pdf_pane.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "tools/mkcatalogue/demo_manuals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// One row per stored profile value: the value itself, then the zoom and the zoom type it has to
// give.
struct ZoomCase {
    int stored;
    int zoom;
    int zoomType;
};

class PdfOpenZoomTest : public testing::TestWithParam<ZoomCase> {};

TEST_P(PdfOpenZoomTest, StoredZoomGivesZoomAndType) {
    const ZoomCase c = GetParam();
    const PdfOpenZoom z = PdfZoomFromProfile(c.stored);
    EXPECT_EQ(z.zoom, c.zoom);
    EXPECT_EQ(z.zoomType, c.zoomType);
}

// A stored -1 stands for nothing stored and gives zoom 0 with type 4, the page width. 150 and 1600
// come back unchanged with type 0. 1700 is not cut down to 1600 but replaced by 100.
INSTANTIATE_TEST_SUITE_P(Values, PdfOpenZoomTest,
                         testing::Values(ZoomCase{-1, 0, 4}, ZoomCase{150, 150, 0}, ZoomCase{1600, 1600, 0},
                                         ZoomCase{1700, 100, 0}));

// from and to count pages from one, as a user enters them, while first and last count from zero
// and are both included. Pages 2 to 3 of 5 therefore become 1 to 2.
struct RangeCase {
    bool all;
    int from, to, pages;
    int first, last;
};

class PdfPrintRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(PdfPrintRangeTest, PagesFromZeroLimitedToTheDocument) {
    const RangeCase c = GetParam();
    const PdfPageRange r = PdfPrintRange(c.all, c.from, c.to, c.pages);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.last, c.last);
}

// With all set, from and to do not matter: 5 pages give 0 to 4. An end past the document is
// limited, so 4 to 99 of 5 gives 3 to 4. A range wholly outside, 7 to 9 of 5, gives 6 to 4, and an
// empty document gives 0 to -1. In both of these last is below first, which means no pages.
INSTANTIATE_TEST_SUITE_P(Ranges, PdfPrintRangeTest,
                         testing::Values(RangeCase{true, 0, 0, 5, 0, 4}, RangeCase{false, 2, 3, 5, 1, 2},
                                         RangeCase{false, 4, 99, 5, 3, 4}, RangeCase{false, 7, 9, 5, 6, 4},
                                         RangeCase{true, 0, 0, 0, 0, -1}));

class PdfPaneTest : public testing::Test {
protected:
    // The asserts are fatal, so a test body does not run when the directory or the manual could
    // not be made.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The profile lies in the test's own directory, so a zoom stored by one test cannot become
        // the starting zoom of another. It has to be set before a pane opens a document.
        qputenv("PELMORA_PROFILE", dir.filePath(QStringLiteral("profile.ini")).toUtf8());
        path = dir.filePath(QStringLiteral("manual.pdf"));
        // The file is local, so it is flushed and closed when SetUp returns, before a pane reads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each entry makes one page, four in all. The last number is the bookmark's depth: the 1
        // puts CHAPTER 1.1 under CHAPTER 1. Its text holds parentheses and a backslash, which have
        // to be escaped in a PDF string.
        file.write(DemoPdf({{QStringLiteral("CONTENTS"), {QStringLiteral("Manual")}, 0},
                            {QStringLiteral("CHAPTER 1"), {}, 0},
                            {QStringLiteral("CHAPTER 1.1"), {QStringLiteral("Seals (old) \\ new")}, 1},
                            {QStringLiteral("CHAPTER 2"), {}, 0}}));
    }

    // Removes the directory with everything in it when the fixture goes, after the panes local to
    // the test body.
    QTemporaryDir dir;
    QString path;
};

TEST_F(PdfPaneTest, OpensAndJumpsToABookmarkOnlyWhenNewlyShown) {
    TServiceReader pane;
    pane.resize(600, 400);
    ASSERT_EQ(pane.OpenPdfDocument(path, QStringLiteral("CHAPTER 1.1")), 1);
    EXPECT_EQ(pane.PageCount, 4);
    EXPECT_EQ(pane.DocumentPath, path);
    // Pages count from zero, so the third page, CHAPTER 1.1, is 2.
    EXPECT_EQ(pane.GetCurrentPage(), 2);
    // The document already shown: no jump to the new bookmark.
    EXPECT_EQ(pane.OpenPdfDocument(path, QStringLiteral("CHAPTER 2")), 1);
    EXPECT_EQ(pane.GetCurrentPage(), 2);
    // A missing bookmark leaves a newly opened document at its first page.
    pane.CloseDocument();
    // Closing empties the path, so that the same file counts as newly opened in the next call.
    EXPECT_TRUE(pane.DocumentPath.isEmpty());
    ASSERT_EQ(pane.OpenPdfDocument(path, QStringLiteral("NO SUCH CHAPTER")), 1);
    EXPECT_EQ(pane.GetCurrentPage(), 0);
}

TEST_F(PdfPaneTest, UnreadableFilesAreReportedAndFail) {
    const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\nnot really");
    // Closing flushes the buffered bytes, so the pane meets the broken content and not an empty
    // file.
    file.close();
    for (const QString &p : {broken, dir.filePath(QStringLiteral("missing.pdf"))}) {
        // A new recorder for each file lets the check below demand exactly one message per failed
        // open.
        MessageBoxRecorder boxes;
        TServiceReader pane;
        EXPECT_EQ(pane.OpenPdfDocument(p, {}), 0) << p.toStdString();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Unable to open file")});
        EXPECT_EQ(pane.PageCount, 0);
        pane.NextPage(); // no document: nothing to move
        EXPECT_EQ(pane.GetCurrentPage(), 0);
    }
}

TEST_F(PdfPaneTest, PagingStaysInsideTheDocument) {
    TServiceReader pane;
    ASSERT_EQ(pane.OpenPdfDocument(path, {}), 1);
    pane.PreviousPage();
    EXPECT_EQ(pane.GetCurrentPage(), 0);
    pane.NextPage();
    EXPECT_EQ(pane.GetCurrentPage(), 1);
    pane.LastPage();
    EXPECT_EQ(pane.GetCurrentPage(), 3);
    pane.NextPage();
    EXPECT_EQ(pane.GetCurrentPage(), 3);
    // Out-of-range targets go to the nearest end: -7 to page 0, and 99 to page 3, the last of
    // four.
    pane.GoToPage(-7);
    EXPECT_EQ(pane.GetCurrentPage(), 0);
    pane.GoToPage(99);
    EXPECT_EQ(pane.GetCurrentPage(), 3);
    pane.FirstPage();
    EXPECT_EQ(pane.GetCurrentPage(), 0);
}

TEST_F(PdfPaneTest, ZoomIsRememberedInTheProfile) {
    {
        TServiceReader pane;
        ASSERT_EQ(pane.OpenPdfDocument(path, {}), 1);
        EXPECT_EQ(pane.ZoomType, 4); // nothing stored yet: the page width
        pane.ZoomTo(150);
        EXPECT_EQ(pane.GetZoomPercent(), 150);
        pane.CloseDocument();
        // The -1 is the default handed back for a missing key, so it cannot be mistaken for a
        // stored zoom.
        EXPECT_EQ(ProfileGetInt(QStringLiteral("PDFI"), QStringLiteral("ZOOM"), -1), 150);
        ASSERT_EQ(pane.OpenPdfDocument(path, {}), 1);
        EXPECT_EQ(pane.GetZoomPercent(), 150);
        // No CloseDocument follows, so only the destructor at the end of the block can store the
        // 80.
        pane.ZoomTo(80);
    }
    // Destroying the pane with a document shown stores its zoom too.
    EXPECT_EQ(ProfileGetInt(QStringLiteral("PDFI"), QStringLiteral("ZOOM"), -1), 80);
    // A value beyond the accepted range, written behind the pane's back, has to open at 100 per
    // cent.
    ProfileWriteInt(QStringLiteral("PDFI"), QStringLiteral("ZOOM"), 1700);
    TServiceReader pane;
    ASSERT_EQ(pane.OpenPdfDocument(path, {}), 1);
    EXPECT_EQ(pane.GetZoomPercent(), 100);
}

TEST_F(PdfPaneTest, ViewModesShowBookmarksThumbnailsOrThePageOnly) {
    TServiceReader pane;
    ASSERT_EQ(pane.OpenPdfDocument(path, {}), 1);
    pane.ShowThumbnailsAndPage();
    EXPECT_EQ(pane.PageMode, 2);
    // The count is read as a Qt property, so the list's class need not be known here.
    EXPECT_EQ(pane.findChild<QWidget *>(QStringLiteral("PdfThumbnails"))->property("count").toInt(), 4);
    pane.ShowPageOnly();
    EXPECT_EQ(pane.PageMode, 1);
    pane.ShowBookmarksAndPage();
    EXPECT_EQ(pane.PageMode, 3);
    EXPECT_EQ(pane.Bookmarks()->rowCount(), 3); // CONTENTS, CHAPTER 1 (with 1.1 under it), CHAPTER 2
}

// A failed open shows nothing: opening the path again tries again (it answered success at once), and
// closing stores no zoom over the one kept (it wrote 100 over the stored page width).
TEST_F(PdfPaneTest, AFailedOpenIsNotKeptAndStoresNoZoom) {
    const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\nnot really");
    file.close();
    MessageBoxRecorder boxes;
    {
        TServiceReader pane;
        EXPECT_EQ(pane.OpenPdfDocument(broken, {}), 0);
        EXPECT_EQ(pane.OpenPdfDocument(broken, {}), 0) << "the second open of the failed path";
        // Two messages show that the second call tried the file again.
        EXPECT_EQ(boxes.texts().size(), 2);
        EXPECT_TRUE(pane.DocumentPath.isEmpty());
        pane.CloseDocument();
        EXPECT_EQ(ProfileGetInt(QStringLiteral("PDFI"), QStringLiteral("ZOOM"), -1), -1);
        // The failure does not stand in the way of a good document.
        ASSERT_EQ(pane.OpenPdfDocument(path, {}), 1);
        EXPECT_EQ(pane.PageCount, 4);
        EXPECT_EQ(pane.ZoomType, 4);
        // The pane is destroyed right after a failed open that followed a good one. The profile
        // must still have no zoom afterwards.
        ASSERT_EQ(pane.OpenPdfDocument(broken, {}), 0);
    }
    EXPECT_EQ(ProfileGetInt(QStringLiteral("PDFI"), QStringLiteral("ZOOM"), -1), -1);
}

// "Thumbnails and page" draws the shown document's pages, also after another one of as many pages.
TEST_F(PdfPaneTest, ThumbnailsAreTheShownDocumentsOwn) {
    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This document has four pages as well, so the page count cannot tell the two apart; only the
    // drawn text differs.
    file.write(
        DemoPdf({{QStringLiteral("INDEX"), {QStringLiteral("A B C D E F G H"), QStringLiteral("I J K")}, 0},
                 {QStringLiteral("PART A"), {QStringLiteral("Wheels and hubs, front and rear")}, 0},
                 {QStringLiteral("PART B"), {QStringLiteral("Brakes")}, 0},
                 {QStringLiteral("PART C"), {QStringLiteral("Axles and bearings")}, 0}}));
    file.close();
    TServiceReader pane;
    pane.resize(600, 400);
    // Gives a null image when the list is missing or empty, which the asserts below tell apart
    // from a wrong picture.
    const auto firstThumbnail = [&pane] {
        auto *list = pane.findChild<QListWidget *>(QStringLiteral("PdfThumbnails"));
        return list && list->count() > 0 ? list->item(0)->icon().pixmap(QSize(96, 128)).toImage() : QImage();
    };
    ASSERT_EQ(pane.OpenPdfDocument(path, {}), 1);
    pane.ShowThumbnailsAndPage();
    const QImage first = firstThumbnail();
    ASSERT_FALSE(first.isNull());
    // The view mode is not chosen again, so opening the document has to redraw the thumbnails by
    // itself.
    ASSERT_EQ(pane.OpenPdfDocument(other, {}), 1);
    ASSERT_EQ(pane.PageCount, 4);
    const QImage second = firstThumbnail();
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first, second) << "the thumbnails are still the first document's";
}

TEST_F(PdfPaneTest, PrintsTheChosenPagesToAPdfFile) {
    TServiceReader pane;
    ASSERT_EQ(pane.OpenPdfDocument(path, {}), 1);
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    // Pages 2 to 40 of four become 1 to 3 counted from zero, hence three printed pages.
    const PdfPageRange range = PdfPrintRange(false, 2, 40, pane.PageCount);
    ASSERT_TRUE(pane.PrintPages(printer, range.first, range.last));
    // Loading the output back straight away also requires the file to be complete when PrintPages
    // returns.
    QPdfDocument printed;
    ASSERT_EQ(printed.load(out), QPdfDocument::Error::None);
    EXPECT_EQ(printed.pageCount(), 3);
}

} // namespace
