// The sample catalogue's drawings: every page decodes, test sizes keep small pages, the demo size
// draws A3 at 300 dpi, files follow the path rule, and the same arguments give the same bytes.
#include "drawing/drawing_source.h"
#include "drawing/pp/pp_reader.h"
#include "tools/mkcatalogue/demo_drawings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Reads level 2, which it returns, and level 0, so both stored levels must decode. It uses EXPECT,
// not ASSERT, so a failed load is reported and the caller still gets an image, possibly a null
// one.
QImage Decode(const QByteArray &pp, RasterHeader *header = nullptr) {
    PpReader reader;
    EXPECT_EQ(reader.Open({pp, {}}), LoadOk);
    QImage full;
    EXPECT_EQ(reader.LoadLevel(2, full), LoadOk);
    QImage overview;
    EXPECT_EQ(reader.LoadLevel(0, overview), LoadOk);
    if (header)
        *header = reader.Header();
    return full;
}

TEST(DemoDrawings, StoredPagesDecodeAndTestSizesStaySmall) {
    // The folder setting outlasts the call, so each test here sets it first; with an empty one the
    // page comes back in drawBlob.
    SetDemoDrawingFolder({});
    const DemoDrawingColumns c = DemoDrawing(QStringLiteral("D0000003"), 3, {1, 2, 3}, 300);
    EXPECT_EQ(c.isDir, QStringLiteral("F"));
    ASSERT_TRUE(c.drawBlob.isValid());
    RasterHeader h;
    const QImage page = Decode(c.drawBlob.toByteArray(), &h);
    EXPECT_LE(page.width(), 1000);
    EXPECT_EQ(h.resolution, 300);
    EXPECT_EQ(c.drawBlob.toByteArray(),
              DemoDrawing(QStringLiteral("D0000003"), 3, {1, 2, 3}, 300).drawBlob.toByteArray());
}

TEST(DemoDrawings, TheDemoSizeDrawsA3At300Dpi) {
    SetDemoDrawingFolder({});
    RasterHeader h;
    const QImage page =
        Decode(DemoDrawing(QStringLiteral("D0000001"), 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6000)
                   .drawBlob.toByteArray(),
               &h);
    // A3 is 420 x 297 mm: 420 / 25.4 * 300 gives about 4960 pixels, 297 / 25.4 * 300 about 3508.
    EXPECT_EQ(page.size(), QSize(4960, 3508));
    EXPECT_LE(h.overview.width, 500);
    EXPECT_LE(h.overview.height, 430);
}

TEST(DemoDrawings, EveryThirdIsAFileUnderThePathRule) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetDemoDrawingFolder(dir.path());
    const DemoDrawingColumns c = DemoDrawing(QStringLiteral("D0000006"), 6, {13, 14}, 300);
    // Cleared before the first ASSERT after it, which could leave the test with the folder still
    // set.
    SetDemoDrawingFolder({});
    ASSERT_FALSE(c.drawBlob.isValid());
    DrawingRow row;
    row.drawFile = c.drawFile;
    row.isDir = c.isDir;
    row.longDir = QString::fromLatin1(c.longDir.toByteArray());
    // Goes from the row back to the file as a reader of the catalogue would, so the row's columns
    // and the name written to disk must agree.
    const DrawingPath p = BuildDrawingPath(row, true, dir.path());
    QFile f(DrawingFileOnDisk(p.path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << p.path.toStdString();
    Decode(f.readAll());
}

TEST(DemoDrawings, NotePagesArePackedItems) {
    const QByteArray packed = DemoNotePages(3, 300);
    // Room for the count and the first item's size, the least that can be read below.
    ASSERT_GE(packed.size(), 8);
    const quint32 count = qFromLittleEndian<quint32>(packed.constData());
    EXPECT_EQ(count, 2u);
    // After the 4-byte count each item is a 4-byte little-endian size followed by that many bytes
    // of page.
    qsizetype at = 4;
    for (quint32 i = 0; i < count; ++i) {
        // Both bounds are checked before the bytes are touched, so a wrong size ends the test
        // instead of reading past the end.
        ASSERT_LE(at + 4, packed.size());
        const quint32 size = qFromLittleEndian<quint32>(packed.constData() + at);
        ASSERT_LE(at + 4 + qsizetype(size), packed.size());
        Decode(packed.mid(at + 4, size));
        at += 4 + size;
    }
    // The items fill the block exactly, with nothing left over.
    EXPECT_EQ(at, packed.size());
}

} // namespace
