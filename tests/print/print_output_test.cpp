// Where drawings, note pages and screen pictures land on the page, and the note data they are read from.
#include "drawing/drawing_reader.h"
#include "print/drawing_page.h"
#include "print/note_pages.h"
#include "print/print_canvas.h"
#include "print/print_job.h"
#include "print/print_metrics.h"
#include "print/print_screen.h"
#include "tests/print/print_test_support.h"
#include "tests/support/outside_files.h"
#include "tools/ppencode/pp_encoder.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The printable area in device pixels: 8 by 10.5 inches at the 300 per inch used by the recording
// canvases below.
constexpr QSize Page{2400, 3150};

// A negative printY means that the case makes no claim about it. The turned flag is also the
// expected value of takesPage, since a turned drawing keeps the page to itself.
struct RasterCase {
    const char *name;
    QSize size;
    bool maximize;
    QRect rect;
    bool turned;
    int printY;
};

class OwnRaster : public testing::TestWithParam<RasterCase> {};

TEST_P(OwnRaster, Placement) {
    const RasterCase &c = GetParam();
    const DrawingPlacement p = PlaceOwnRaster(c.size, Page, 76, c.maximize);
    EXPECT_EQ(p.rect, c.rect);
    EXPECT_EQ(p.turned, c.turned);
    EXPECT_EQ(p.takesPage, c.turned);
    if (c.printY >= 0) {
        EXPECT_EQ(p.printY, c.printY);
    }
}

// An image of 2600 x 2000 is too wide, so it is turned to 2000 x 2600 and centred: (2400 - 2000) /
// 2 = 200 and (3150 - 2600) / 2 = 275. One of 3000 x 6000 is scaled by 3150 / 6000 to 1575 x 3150
// and starts at 412, the half dropped. Maximizing 3000 x 1000 turns it and enlarges it by 1.05 to
// 1050 x 3150; its left edge is one more than the centred 675.
INSTANTIATE_TEST_SUITE_P(
    Drawing, OwnRaster,
    testing::Values(RasterCase{"fitsUnscaled", {2400, 3000}, false, {0, 76, 2400, 3000}, false, 3000},
                    RasterCase{"turnedUnscaled", {2600, 2000}, false, {200, 275, 2000, 2600}, true, -1},
                    RasterCase{"maximizeEnlarges", {240, 300}, true, {1, 76, 2400, 3000}, false, -1},
                    RasterCase{
                        "tooLargeIsScaledAndTurned", {4800, 3000}, false, {216, 76, 1968, 3150}, true, -1},
                    RasterCase{"tooLargeIsScaled", {3000, 6000}, false, {412, 76, 1575, 3150}, false, 3150},
                    RasterCase{"maximizeTurnsWideImage", {3000, 1000}, true, {676, 1, 1050, 3150}, true, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DrawingPage, PrintSizes) {
    EXPECT_EQ(OwnRasterPrintSize({2400, 3000}, 300, 300, 300), QSize(2400, 3000));
    // Each direction is scaled by the canvas resolution over the drawing's: 1200 x 1500 at 150
    // doubles on a 300 canvas. The two canvas resolutions may differ, in which case width and
    // height get different factors.
    EXPECT_EQ(OwnRasterPrintSize({1200, 1500}, 150, 300, 300), QSize(2400, 3000));
    EXPECT_EQ(OwnRasterPrintSize({1201, 100}, 300, 300, 600), QSize(1200, 200)); // odd width loses 1
    EXPECT_EQ(OwnRasterPrintSize({600, 300}, 300, 600, 600), QSize(1200, 600));
}

TEST(DrawingPage, OtherRastersFillNinetyPercentAndMetafilesFit) {
    const DrawingPlacement raster = PlaceImageRaster(QSizeF(1000, 500), Page, 100);
    // 90 % of 2400 is 2160, the height follows the 2:1 shape with 1080, and the rest of the width
    // is split into 120 on each side. printY is the picture's height without the top margin.
    EXPECT_EQ(raster.rect, QRect(120, 100, 2160, 1080));
    EXPECT_EQ(raster.printY, 1080);
    const DrawingPlacement tall = PlaceImageRaster(QSizeF(100, 1000), Page, 100);
    EXPECT_EQ(tall.rect.height(), 2835); // 90 % of the page height
    const DrawingPlacement metafile = PlaceMetafile(QSizeF(300, 100), Page, 100);
    // A metafile gets the full width instead of 90 %: 300 x 100 is enlarged eight times to 2400 x
    // 800 and starts at the left edge.
    EXPECT_EQ(metafile.rect, QRect(0, 100, 2400, 800));
    EXPECT_EQ(metafile.printY, 800);
}

// A reader of a plain picture, as every drawing kind offers it.
class PictureReader : public DrawingReader {
public:
    explicit PictureReader(QSize size) : m_size(size) {}
    int DrawingType() const override { return DrawingImageRaster; }
    int Open(const DrawingData &) override { return LoadOk; }
    QSizeF Extents() const override { return m_size; }
    // The black area stays 10 pixels inside the target on every side, so the edge of a placed
    // drawing is unpainted. The counter tells a test whether the drawing was painted at all.
    void Render(QPainter &painter, const QRectF &, const QRectF &target) override {
        ++renders;
        painter.fillRect(target.adjusted(10, 10, -10, -10), Qt::black);
    }
    int renders = 0;

private:
    QSize m_size;
};

TEST(DrawingPage, ATurnedDrawingIsPaintedAlongThePage) {
    // A tenth of the page, 240 x 315 pixels, goes with a tenth of the resolution, so the
    // proportions are those of the full page while the image stays small.
    QImage paper(Page / 10, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    PainterCanvas canvas(painter, nullptr, paper.size(), 30, 30);
    PictureReader reader({2600, 2000}); // at 300 per inch: 260 x 200 at 30 per inch
    DrawingPlacement p;
    ASSERT_TRUE(PrintDrawing(canvas, reader, DrawingOwnRaster, 8, false, p));
    // Painting is finished before the pixels of the paper are read.
    painter.end();
    EXPECT_TRUE(p.turned);
    EXPECT_EQ(reader.renders, 1);
    // The black picture covers the turned rectangle: 200 wide, 260 high, centred.
    EXPECT_EQ(paper.pixelColor(p.rect.center()), QColor(Qt::black));
    // Two pixels left of the rectangle must be bare. An unturned picture would be 260 wide and
    // cover this point.
    EXPECT_EQ(paper.pixelColor(p.rect.left() - 2, p.rect.center().y()), QColor(Qt::white));
    // The turned 200 x 260 picture is centred on 240 x 315: 20 from the left and 27 from the top,
    // the half dropped. The margin of 8 passed in plays no part.
    EXPECT_EQ(p.rect, QRect(20, 27, 200, 260));
}

TEST(DrawingJob, MaximizeOrDrawingOnlyPrintsNoList) {
    PartsListData d;
    // The list has a line to print, so if the request's printPartsList were ignored, more than the
    // single drawing operation would be recorded.
    d.lines.push_back({});
    PictureReader reader({100, 100});
    DrawingJobRequest r;
    r.printPartsList = false;
    RecordingCanvas c(Page, 300, 300);
    EXPECT_EQ(RunDrawingJob(c, PrintLayoutData{}, r, &reader, DrawingImageRaster, &d), 1);
    ASSERT_EQ(c.ops.size(), 1u);
    EXPECT_EQ(c.ops[0].kind, RecordingCanvas::Op::Drawing);
}

TEST(DrawingJob, AllDrawingsOnePerPageThenTheShownOneAgain) {
    PictureReader reader({100, 100});
    std::vector<int> loaded;
    DrawingJobRequest r;
    r.printPartsList = false;
    r.allDrawings = true;
    r.drawingCount = 3;
    r.currentDrawing = 1;
    RecordingCanvas c(Page, 300, 300);
    PrintLayoutData layout;
    layout.LineHeight = 50;
    const int pages =
        RunDrawingJob(c, layout, r, &reader, DrawingImageRaster, nullptr, [&](int i, int *type) {
            loaded.push_back(i);
            // The job may ask for a drawing without wanting its type, so the pointer is checked
            // before it is written to.
            if (type)
                *type = DrawingImageRaster;
            return i == 5 ? nullptr : static_cast<DrawingReader *>(&reader);
        });
    EXPECT_EQ(pages, 3);
    // After drawings 0 to 2 the job loads number 1 once more, the one that was on view, so that
    // the caller is left with the same drawing as before. This last load adds no page.
    EXPECT_EQ(loaded, (std::vector<int>{0, 1, 2, 1}));
    EXPECT_EQ(reader.renders, 0); // the recorder does not paint
    // Each page carries its number, padded to three places.
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(c.texts(p).contains(QString::asprintf("%3d", p)));
}

// A drawing that does not load says so on its page and the job goes on with the next; the list after
// the last drawing starts at the top margin, not where an earlier drawing ended.
TEST(DrawingJob, ADrawingThatDoesNotLoadIsSaidOnItsPageAndTheJobGoesOn) {
    PictureReader reader({100, 100});
    DrawingJobRequest r;
    r.printPartsList = false;
    r.allDrawings = true;
    r.drawingCount = 3;
    PrintLayoutData layout;
    layout.LineHeight = 50;
    // The first and the last drawing fail in turn, so the job has to cope both with a bad start
    // and with a bad end.
    for (int failing : {0, 2}) {
        RecordingCanvas c(Page, 300, 300);
        const int pages =
            RunDrawingJob(c, layout, r, &reader, DrawingImageRaster, nullptr, [&](int i, int *type) {
                if (type)
                    *type = DrawingImageRaster;
                return i == failing ? nullptr : static_cast<DrawingReader *>(&reader);
            });
        EXPECT_EQ(pages, 3) << failing;
        for (int p = 1; p <= 3; ++p) {
            const auto ops = c.page(p);
            const bool drawn = std::any_of(ops.begin(), ops.end(), [](const auto &op) {
                return op.kind == RecordingCanvas::Op::Drawing;
            });
            // Pages count from 1 and drawings from 0, hence the p - 1. The failed drawing still
            // uses up its page, which keeps the others on their own pages.
            EXPECT_EQ(drawn, p - 1 != failing) << "page " << p;
            EXPECT_EQ(c.texts(p).contains(QStringLiteral("This drawing could not be printed.")),
                      p - 1 == failing)
                << "page " << p;
        }
    }
}

// A DWG or DXF drawing is handed the whole page below the top margin; its library fits it there.
TEST(DrawingPage, AVectorDrawingTakesThePageBelowTheMargin) {
    // The extents are empty on purpose: the placement must come from the page alone, 3150 - 100 =
    // 3050 high, and not from the size of the drawing.
    PictureReader reader({0, 0});
    RecordingCanvas c(Page, 300, 300);
    DrawingPlacement p;
    ASSERT_TRUE(PrintDrawing(c, reader, DrawingVector, 100, false, p));
    EXPECT_EQ(p.rect, QRect(0, 100, 2400, 3050));
    EXPECT_TRUE(p.takesPage);
}

// The scale is n sixteenths, and a band of 16 image rows therefore becomes n rows on paper. That
// is why band equals n in each case and why the bands meet without fractions.
struct NoteCase {
    const char *name;
    int width, height, resolution;
    bool turned;
    int n, w, h, x, y, band;
};

class NoteLayout : public testing::TestWithParam<NoteCase> {};

TEST_P(NoteLayout, BandsAndTurning) {
    const NoteCase &c = GetParam();
    const NoteImageLayout L = LayoutNoteRaster(c.width, c.height, c.resolution, Page, 300, 300);
    EXPECT_EQ(L.turned, c.turned);
    EXPECT_EQ(L.n, c.n);
    EXPECT_EQ(QSize(L.w, L.h), QSize(c.w, c.h));
    EXPECT_EQ(QPoint(L.x, L.y), QPoint(c.x, c.y));
    EXPECT_EQ(L.band, c.band);
}

// At 15/16 an image of 2400 x 3300 becomes 2250 x 3093, with 75 left over on each side. The limit
// for turning is 2550, which is 8.5 inches at 300: that width stays upright and shrinks to 2390,
// while 2551 is turned and centred at 700, 299. A resolution of 150 gives n = 32, twice the size.
INSTANTIATE_TEST_SUITE_P(
    Notes, NoteLayout,
    testing::Values(NoteCase{"scaledToFit", 2400, 3300, 300, false, 15, 2250, 3093, 75, 100, 15},
                    NoteCase{"unscaled", 2400, 3000, 300, false, 16, 2400, 3000, 0, 100, 16},
                    NoteCase{"widerThanLetterTurns", 2551, 1000, 300, true, 16, 1000, 2551, 700, 299, 16},
                    NoteCase{"letterWidthStays", 2550, 1000, 300, false, 15, 2390, 937, 5, 100, 15},
                    NoteCase{"otherResolutionDoubles", 1000, 1500, 150, false, 32, 2000, 3000, 200, 100, 32}),
    [](const auto &info) { return std::string(info.param.name); });

// Builds the stored form: a four-byte count, then for each page its four-byte size and its bytes,
// with the numbers in little-endian order. Passing a count lets a test announce more pages than
// follow.
QByteArray Blob(const std::vector<QByteArray> &pages, int count = -1) {
    QByteArray b(4, 0);
    qToLittleEndian<qint32>(count < 0 ? qint32(pages.size()) : count, b.data());
    for (const QByteArray &p : pages) {
        QByteArray size(4, 0);
        qToLittleEndian<quint32>(quint32(p.size()), size.data());
        b += size + p;
    }
    return b;
}

TEST(NoteData, BlobItemsAreBoundsChecked) {
    const QByteArray good = Blob({"abc", "de"});
    EXPECT_EQ(NoteBlob(good).PageCount(), 2);
    EXPECT_EQ(NoteBlob(good).Page(2).toByteArray(), QByteArray("de"));
    // Pages are numbered from 1, so both 3 and 0 lie outside a blob of two and give an empty page.
    EXPECT_TRUE(NoteBlob(good).Page(3).isEmpty());
    EXPECT_TRUE(NoteBlob(good).Page(0).isEmpty());
    QByteArray cut = good;
    // With its last byte gone, page 2 no longer holds the size it states. It comes back empty and
    // not shortened to "d".
    cut.chop(1);
    EXPECT_TRUE(NoteBlob(cut).Page(2).isEmpty());
    // PageCount reports the stored count without looking at the pages, so callers must expect Page
    // to return nothing for a number within it.
    EXPECT_EQ(NoteBlob(Blob({"x"}, 5)).PageCount(), 5);
    EXPECT_TRUE(NoteBlob(Blob({"x"}, 5)).Page(2).isEmpty());
    EXPECT_EQ(NoteBlob(Blob({}, -3)).PageCount(), 0);
    EXPECT_EQ(NoteBlob(QByteArray("ab")).PageCount(), 0);
    QByteArray huge = Blob({"x"});
    // Byte 4 is the size of the first page. Taken as a signed 32-bit number this value would be
    // -16, and a check that merely compared the end of the page with the end of the blob would let
    // it pass.
    qToLittleEndian<quint32>(0xFFFFFFF0u, huge.data() + 4);
    EXPECT_TRUE(NoteBlob(huge).Page(1).isEmpty());
}

TEST(NoteData, FileNamesNamePlainFilesOnly) {
    // Each entry takes seven characters, four for the name and three for the extension, with
    // nothing between entries. "AB01TIF" becomes NOTEAB01.TIF, and the second entry starts at
    // character 7.
    const QString list = QStringLiteral("AB01TIFCD02PCX");
    EXPECT_EQ(NoteFileName(QStringLiteral("/d"), list, 1), QStringLiteral("/d/NOTEAB01.TIF"));
    EXPECT_EQ(NoteFileName(QStringLiteral("/d"), list, 2), QStringLiteral("/d/NOTECD02.PCX"));
    EXPECT_EQ(NoteFileName(QString(), list, 2), QStringLiteral("NOTECD02.PCX"));
    // Separators, dots and spaces are refused, since the name is joined to a folder and could
    // otherwise lead out of it.
    for (const char *bad : {"../x123", "AB/1TIF", "AB\\1TIF", "AB..TIF", "AB 1TIF"})
        EXPECT_TRUE(NoteFileName(QStringLiteral("/d"), QString::fromLatin1(bad), 1).isEmpty()) << bad;
    EXPECT_TRUE(NoteFileName(QStringLiteral("/d"), list, 3).isEmpty());
    // Ten characters hold one whole entry and three characters of the next, so entry 2 counts as
    // absent.
    EXPECT_TRUE(NoteFileName(QStringLiteral("/d"), list.left(10), 2).isEmpty());
}

// A page of `w` x `h` pixels, black border and one black row at `blackRow`.
QByteArray PpPage(int w, int h, int resolution = 300) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Only the left quarter is black, which makes the page lopsided: a test can tell from a few
    // pixels whether it was turned, and in which direction.
    p.fillRect(0, 0, w / 4, h, Qt::black);
    p.end();
    PpEncodeOptions o;
    o.resolution = resolution;
    return EncodePp(img, o);
}

TEST(NotePages, AnOwnRasterPrintsInBandsWithTheLastOnePadded) {
    RecordingCanvas c(Page, 300, 300);
    ASSERT_TRUE(PrintNoteImage(c, PpPage(400, 37)));
    ASSERT_EQ(c.ops.size(), 3u); // 16 + 16 + 5 rows
    // The image is centred, (2400 - 400) / 2 = 1000, and its band is two pixels wider than the 400
    // of the image. The third band starts two bands of 16 below the margin of 100.
    EXPECT_EQ(c.ops[0].rect, QRect(1000, 100, 400 + 2, 16));
    EXPECT_EQ(c.ops[2].rect.top(), 132);
    const QImage last = c.ops[2].image;
    // The last band holds image rows 32 to 36 as its rows 0 to 4. Column 10 lies in the black
    // quarter, so row 5 would be black too if the padding were not white.
    EXPECT_EQ(last.pixelIndex(10, 4), 0);  // decoded row: black part
    EXPECT_EQ(last.pixelIndex(10, 5), 1);  // beyond the image: white
    EXPECT_EQ(last.pixelIndex(300, 0), 1); // white part
}

TEST(NotePages, AWideRasterIsTurnedAnticlockwise) {
    RecordingCanvas c(Page, 300, 300);
    // 2560 pixels exceed the 2550 at which a page is turned. Its 20 rows need two bands, which now
    // stand side by side as upright strips 16 wide.
    ASSERT_TRUE(PrintNoteImage(c, PpPage(2560, 20)));
    ASSERT_EQ(c.ops.size(), 2u);
    const QImage band = c.ops[0].image;
    ASSERT_EQ(band.size(), QSize(16, 2560));
    // The image's left quarter (black) runs along the bottom of the paper.
    EXPECT_EQ(band.pixelColor(3, 2559), QColor(Qt::black));
    EXPECT_EQ(band.pixelColor(3, 0), QColor(Qt::white));
    // The second strip must begin exactly where the first ends, without a gap or an overlap.
    EXPECT_EQ(c.ops[0].rect.width(), c.ops[1].rect.left() - c.ops[0].rect.left());
}

// A note page of another raster kind prints as the note window shows it, PCX among them.
TEST(NotePages, APcxPagePrintsAtNinetyPercent) {
    const QByteArray pcx = testfiles::ReadOutside(QStringLiteral("pcx/odd_stride.pcx"));
    // Makes sure that the sample picture was found, so that a missing file is not taken for a
    // printing fault.
    ASSERT_FALSE(pcx.isEmpty());
    RecordingCanvas c(Page, 300, 300);
    ASSERT_TRUE(PrintNoteImage(c, pcx)) << "the PCX page printed nothing";
    ASSERT_EQ(c.ops.size(), 1u);
    EXPECT_EQ(c.ops[0].kind, RecordingCanvas::Op::Image);
    EXPECT_EQ(c.ops[0].rect.y(), 100);
    EXPECT_FALSE(c.ops[0].image.isNull());
}

TEST(NotePages, MutatedPagesNeverReadOutside) {
    const QByteArray page = PpPage(300, 40);
    // The fixed seed gives the same 300 damaged pages on every run.
    QRandomGenerator rng(37);
    for (int round = 0; round < 300; ++round) {
        QByteArray m = page;
        const int edits = 1 + int(rng.bounded(8));
        for (int e = 0; e < edits; ++e)
            m[int(rng.bounded(qint64(m.size())))] = char(rng.bounded(256));
        // Every third round also cuts the page short, possibly to nothing.
        if (round % 3 == 0)
            m.truncate(int(rng.bounded(qint64(m.size()))));
        RecordingCanvas c(Page, 300, 300);
        PrintNoteImage(c, m);
        const QByteArray stored = Blob({m, m.left(10)});
        NoteBlob blob(stored);
        // The round picks page 1, 2 or 3: the damaged page, its first ten bytes, or a number
        // beyond the two in the blob.
        PrintNoteImage(c, blob.Page(1 + round % 3));
    }
    // Whether a damaged page prints is left open, so the results are not looked at; the test
    // passes if every round runs to its end.
    SUCCEED();
}

TEST(NotePages, CurrentPageOrAllPages) {
    struct Case {
        const char *name;
        bool all;
        int count, current;
        std::vector<int> printed;
    } cases[] = {{"current", false, 5, 3, {3}}, {"all", true, 3, 2, {1, 2, 3}}};
    for (const Case &k : cases) {
        NotePrintState state;
        state.code = QStringLiteral("N1");
        state.description = QStringLiteral("Lubrication");
        state.pageCount = k.count;
        state.currentPage = k.current;
        state.allPages = k.all;
        std::vector<int> printed;
        RecordingCanvas c(Page, 300, 300);
        const int pages = RunNotesJob(c, state, [&](int p) {
            printed.push_back(p);
            // The page source returns no image data, yet each page still gets its heading and
            // number and counts as printed.
            return QByteArray();
        });
        EXPECT_EQ(printed, k.printed) << k.name;
        EXPECT_EQ(pages, int(k.printed.size())) << k.name;
        // Printing all pages must not move the note window's current page.
        EXPECT_EQ(state.currentPage, k.current) << k.name;
        // The number is that of the sheet, not of the note page: note page 3 printed alone is
        // numbered 1.
        for (int p = 1; p <= pages; ++p)
            EXPECT_EQ(c.texts(p), QStringList({"N1  Lubrication", QString::asprintf("%3d", p)})) << k.name;
    }
}

TEST(PrintScreenTest, ThePictureFillsOneDirection) {
    // One pixel is dropped on each side, so 1000 x 500 gives a source of 998 x 498. Enlarged to
    // the width of 4800 it is 2395 high and starts at (6600 - 2395) / 2 = 2102. A 2 x 2 area has
    // nothing left after the trim and is invalid, whereas a width of 3 leaves one column and is
    // accepted.
    struct Case {
        QRect client;
        QRect target;
        bool valid;
    } cases[] = {{{0, 0, 1000, 500}, {0, 2102, 4800, 2395}, true},
                 {{0, 0, 400, 1000}, {1084, 0, 2632, 6600}, true},
                 {{0, 0, 2, 2}, {}, false},
                 {{0, 0, 3, 500}, {}, true}};
    for (const Case &c : cases) {
        const PrintScreenPlacement p = PlacePrintScreen(c.client, {4800, 6600});
        EXPECT_EQ(p.valid, c.valid) << c.client.width();
        // The last case leaves its target empty, which means that only its validity is checked.
        if (c.valid && !c.target.isNull()) {
            EXPECT_EQ(p.target, c.target) << c.client.width();
        }
    }
    EXPECT_EQ(PlacePrintScreen({0, 0, 1000, 500}, {4800, 6600}).source, QRect(1, 1, 998, 498));
}

TEST(PrintScreenTest, AWindowAreaGoesOnOnePage) {
    EnsureApp();
    QWidget window;
    window.resize(300, 200);
    window.setStyleSheet(QStringLiteral("background: black"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.pdf"));
    {
        // The writer lives in an inner block because the PDF is completed when it is destroyed;
        // the size of the file is measured after that.
        QPdfWriter pdf(path);
        pdf.setResolution(150);
        // The refused area comes first and must not stop the same writer from printing the next
        // one.
        EXPECT_FALSE(PrintScreen(&window, QRect(0, 0, 2, 2), &pdf));
        EXPECT_TRUE(PrintScreen(&window, QRect(0, 0, 300, 200), &pdf));
    }
    EXPECT_GT(QFileInfo(path).size(), 500);
}

} // namespace
