// The demo catalogue's pages of the other kinds: each loads through its reader, and its hotspots
// land on the balloons they stand for when mapped through the reader's own view.
#include "drawing/dgnpage/dgn_page_reader.h"
#include "drawing/dxf/dxf_library.h"
#include "drawing/raster/image_raster_reader.h"
#include "drawing/wmf/metafile_reader.h"
#include "tools/mkcatalogue/demo_drawings.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Centres of the stored rectangles, in 1/1024 of the drawing.
QList<QPointF> HotspotCentres(const QByteArray &hot) {
    // The block opens with a 16-bit count n, then n records of 14 bytes, then the points, each two
    // 16-bit numbers. With seven hotspots the points begin at byte 2 + 14 * 7 = 100.
    QList<QPointF> out;
    const auto u16 = [&](int at) { return int(qFromLittleEndian<quint16>(hot.constData() + at)); };
    const int n = u16(0);
    const int area = 2 + 14 * n;
    for (int i = 0; i < n; ++i) {
        // Offset 10 of a record holds where its points start, counted in 16-bit words and raised
        // by 4000; offset 12 holds how many there are. A stored 4008 means 8 words, so 16 bytes
        // into the points, the length of one four-point rectangle.
        const int words = u16(2 + 14 * i + 10) - 4000, count = u16(2 + 14 * i + 12);
        EXPECT_EQ(count, 4);
        double x = 0, y = 0;
        for (int k = 0; k < count; ++k) {
            x += u16(area + 2 * words + 4 * k);
            y += u16(area + 2 * words + 4 * k + 2);
        }
        // The mean of four corners is the rectangle's centre whatever order they are stored in.
        out.append(QPointF(x / count, y / count));
    }
    return out;
}

// Used both to make the drawing and to ask for its balloons; hotspot i is compared with balloon i,
// so the two must come from the same list.
const QList<int> kItems = {1, 2, 3, 4, 5, 6, 7};

TEST(DemoKinds, MetafilePageHotspotsSitOnTheBalloons) {
    QTemporaryDir dir;
    SetDemoDrawingFolder(dir.path());
    const DemoDrawingColumns c = DemoDrawing(QStringLiteral("D0000004"), 4, kItems, 1);
    // Put back at once, as the setting would otherwise point later tests at a folder that is
    // deleted with `dir`.
    SetDemoDrawingFolder(QString());
    // The row keeps the path with backslashes and capitals, while the file is opened below with
    // forward slashes.
    ASSERT_EQ(c.longDir.toByteArray(), QByteArray("DRAWINGS\\D0000004.WMF"));
    QFile f(dir.filePath(QStringLiteral("DRAWINGS/D0000004.WMF")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    MetafileReader r;
    ASSERT_EQ(r.Open({f.readAll(), {}}), LoadOk);
    const QSize client(800, 500);
    // The mapping to client pixels depends on the fitted view, so this comes before the points are
    // mapped.
    r.Fit(client);
    const QSizeF page = r.Extents();
    const QList<QPointF> centres = HotspotCentres(c.hot.toByteArray());
    // The same page size, sequence and items as the generator used give the same balloon places.
    const QList<DemoBalloon> balloons = DemoBalloons(int(page.width()), int(page.height()), 4, kItems);
    ASSERT_EQ(centres.size(), balloons.size());
    for (int i = 0; i < centres.size(); ++i) {
        const QPointF at = r.FractionToClient(centres[i]);
        const QPoint expected = r.View().LogicalToClient(int(balloons[i].x), int(balloons[i].y));
        // A stored fraction is a whole number of 1/1024, about 0.8 pixel across 800, so an exact
        // match can't be asked for.
        EXPECT_NEAR(at.x(), expected.x(), 2);
        EXPECT_NEAR(at.y(), expected.y(), 2);
    }
}

// Without a data folder the pages stay own rasters in the row.
TEST(DemoKinds, WithoutAFolderPagesStayOwnRasters) {
    // The sequences that become a DGN, WMF, TIFF and DXF file in the other tests, where a folder
    // is set.
    for (int sequence : {2, 4, 5, 7}) {
        const DemoDrawingColumns c = DemoDrawing(QStringLiteral("D0000009"), sequence, kItems, 1);
        EXPECT_TRUE(c.drawFile.endsWith(QLatin1String(".PP"))) << sequence;
        EXPECT_TRUE(c.hot.isNull()) << sequence;
    }
}

TEST(DemoKinds, TiffPageIsOneBit) {
    QTemporaryDir dir;
    SetDemoDrawingFolder(dir.path());
    const DemoDrawingColumns c = DemoDrawing(QStringLiteral("D0000005"), 5, kItems, 1);
    SetDemoDrawingFolder(QString());
    QFile f(dir.filePath(QStringLiteral("DRAWINGS/D0000005.TIF")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ImageRasterReader r;
    ASSERT_EQ(r.Open({f.readAll(), {}}), LoadOk);
    EXPECT_TRUE(r.OneBit());
    // One hotspot for each item, although the page is a raster.
    EXPECT_EQ(HotspotCentres(c.hot.toByteArray()).size(), kItems.size());
}

TEST(DemoKinds, DxfPageHotspotsSitOnTheBalloons) {
    QTemporaryDir dir;
    SetDemoDrawingFolder(dir.path());
    const DemoDrawingColumns c = DemoDrawing(QStringLiteral("D0000007"), 7, kItems, 1);
    SetDemoDrawingFolder(QString());
    ASSERT_EQ(c.drawFile, QStringLiteral("}"));
    DxfLibrary lib(false);
    QRect client(0, 0, 900, 500);
    // Gives the library its client rectangle, on which both mappings below depend.
    lib.Action(0, &client, nullptr, 0);
    ASSERT_NE(lib.DwgOpen(dir.filePath(QStringLiteral("DRAWINGS/D0000007.DXF")), nullptr, nullptr), 0);
    // The page size the generator used for this sequence.
    const QRectF box = lib.Drawing()->Extents();
    // The drawing's extents are narrower than its page, 4840 to 4960. The height is also taken
    // from the box's width, as the page has one scale: a box 4840 wide gives 4960 x 3508.
    const int width = int(std::lround(box.width() * 4960 / 4840.0)),
              height = int(std::lround(box.width() * 3508 / 4840.0));
    const QList<QPointF> centres = HotspotCentres(c.hot.toByteArray());
    const QList<DemoBalloon> balloons = DemoBalloons(width, height, 7, kItems);
    ASSERT_EQ(centres.size(), balloons.size());
    for (int i = 0; i < centres.size(); ++i) {
        QPoint at = centres[i].toPoint();
        // Action 5 rewrites `at` in place, from 1/1024 of the drawing to client pixels. It takes
        // whole numbers, so the centre was rounded first.
        lib.Action(5, nullptr, &at, 0);
        // Balloons are measured down from the page's top, DXF coordinates up from its bottom,
        // hence height - y.
        const QPointF expected = lib.WorldToClient().map(QPointF(balloons[i].x, height - balloons[i].y));
        EXPECT_NEAR(at.x(), expected.x(), 3);
        EXPECT_NEAR(at.y(), expected.y(), 3);
    }
}

// Hotspots against the base the reader fits for the drawing's own proportions: they stay on the
// balloons whatever the window's shape.
TEST(DemoKinds, DgnPageHotspotsSitOnTheBalloonsInAnyWindow) {
    QTemporaryDir dir;
    SetDemoDrawingFolder(dir.path());
    const DemoDrawingColumns c = DemoDrawing(QStringLiteral("D0000002"), 2, kItems, 1);
    SetDemoDrawingFolder(QString());
    ASSERT_EQ(c.longDir.toByteArray(), QByteArray("DRAWINGS\\D0000002.DGN"));
    DgnPageReader r;
    ASSERT_EQ(r.Open({QByteArray(), dir.filePath(QStringLiteral("DRAWINGS/D0000002.DGN"))}), LoadOk);
    const QList<QPointF> centres = HotspotCentres(c.hot.toByteArray());
    const int width = 620, height = 438; // the small page of these sizes
    const QList<DemoBalloon> balloons = DemoBalloons(width, height, 2, kItems);
    ASSERT_EQ(centres.size(), balloons.size());
    // One client wider than the page's proportions and one much taller, so the spare room falls at
    // the sides in one and above and below in the other.
    for (QSize client : {QSize(800, 500), QSize(500, 900)}) {
        r.Resized(client);
        for (int i = 0; i < centres.size(); ++i) {
            const QPointF at = r.FractionToClient(centres[i]);
            // Design file coordinates grow upwards too, so y is turned over as for the DXF page.
            const QPointF expected = r.WorldToClient(balloons[i].x, height - balloons[i].y);
            EXPECT_NEAR(at.x(), expected.x(), 2);
            EXPECT_NEAR(at.y(), expected.y(), 2);
        }
    }
}

} // namespace
