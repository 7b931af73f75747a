/*
 * Checks saving a drawing to disk and when the command is enabled. The file dialog is replaced by
 * a function that takes its replies from a queue and records the filter and start folder it was
 * given; message boxes are answered by a recorder. Each test queues the names, calls SaveDrawingAs
 * and then reads the files back, through libtiff for type 0 and Qt's image readers for type 1.
 */
#include "platform/message_box.h"
#include "shopping/save_drawing.h"
#include "shopping/shop_services.h"
#include "tests/shopping/shop_services_double.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

// 203 pixels is 25 whole bytes and 3 bits, so each row ends in a partly used byte. The slanted
// pattern with the diagonal makes shifted or mirrored pixels show up as differences. Index 1 is
// black.
QImage Drawing() {
    QImage image(203, 61, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((x * 7 + y * 3) % 11 < 4 || x == y)
                image.setPixel(x, y, 1);
    return image;
}

// The TIFF read back through libtiff: its compression and its pixels (true for black).
bool ReadTiff(const QString &path, uint16_t &compression, QImage &black) {
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return false;
    uint32_t w = 0, h = 0;
    uint16_t photometric = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    black = QImage(int(w), int(h), QImage::Format_Grayscale8);
    std::vector<unsigned char> row(size_t(TIFFScanlineSize(tif)));
    for (uint32_t y = 0; y < h; ++y) {
        // The comma operator closes the file before false is returned.
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
            return TIFFClose(tif), false;
        for (uint32_t x = 0; x < w; ++x) {
            // Pixels are packed with the leftmost in the highest bit: x = 10 is in byte 1 under
            // mask 0x20.
            const bool bit = row[x / 8] & (0x80 >> (x % 8));
            // With MINISWHITE a set bit is black, otherwise a clear bit is; comparing the two
            // truths covers both cases.
            black.setPixel(int(x), int(y), (bit == (photometric == PHOTOMETRIC_MINISWHITE)) ? 0 : 255);
        }
    }
    TIFFClose(tif);
    return true;
}

// `program` is declared before `installed`, so the service is uninstalled before the object it
// points to is destroyed.
class SaveDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.saveFileName = [this](QWidget *, const QString &, const QString &filter,
                                      const QString &start) {
            filters << filter;
            starts << start;
            // Once the queue is empty the reply is an empty name, so a repeated question cannot
            // loop on an old answer.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
    QString Path(const QString &name) { return dir.filePath(name); }

    QTemporaryDir dir;
    QStringList answers, filters, starts;
    ShopServicesDouble program;
    ScopedService<ShopServices> installed{&program};
};

TEST_F(SaveDrawingTest, OwnRasterIsWrittenAsG4WithTheSamePixels) {
    const QImage image = Drawing();
    // The name has no extension; the file is looked for as d1.TIF, so saving has to add it.
    answers << Path(QStringLiteral("d1"));
    SaveDrawingAs(nullptr, 0, true, image);
    EXPECT_EQ(filters, QStringList{QStringLiteral("TIFF (*.TIF)")});
    uint16_t compression = 0;
    QImage back;
    ASSERT_TRUE(ReadTiff(Path(QStringLiteral("d1.TIF")), compression, back));
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    ASSERT_EQ(back.size(), image.size());
    int wrong = 0;
    // Differences are counted, so a bad file gives one failure rather than up to 12383, one per
    // pixel.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            wrong += (image.pixelIndex(x, y) == 1) != (qGray(back.pixel(x, y)) == 0);
    EXPECT_EQ(wrong, 0);
}

TEST_F(SaveDrawingTest, ReplaceQuestionNoAsksAgainAndTheFolderIsRemembered) {
    // The file must already exist for the replace question to come up, and its content shows
    // whether it was left alone.
    QFile first(Path(QStringLiteral("old.JPG")));
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    first.write("keep");
    first.close();
    QImage colour(40, 30, QImage::Format_RGB32);
    colour.fill(Qt::darkCyan);
    answers << Path(QStringLiteral("old.JPG")) << Path(QStringLiteral("new.JPG"));
    MessageBoxRecorder boxes;
    // One answer is enough: No leads back to the dialog, and the second name, new.JPG, does not
    // exist yet.
    boxes.setAnswers({IDNO});
    SaveDrawingAs(nullptr, 1, true, colour);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(Path(QStringLiteral("old.JPG"))));
    QFile kept(Path(QStringLiteral("old.JPG")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    QImageReader reader(Path(QStringLiteral("new.JPG")));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.read().size(), colour.size());
    // Cancel on the question saves nothing; the next dialog starts in the folder of the last save.
    answers << Path(QStringLiteral("new.JPG"));
    boxes.setAnswers({IDCANCEL});
    // The null image makes sure that the picture found in new.JPG afterwards can only be that of
    // the earlier save.
    SaveDrawingAs(nullptr, 1, true, QImage());
    EXPECT_EQ(starts.last(), dir.path());
    EXPECT_TRUE(QImage(Path(QStringLiteral("new.JPG"))).size() == colour.size());
}

TEST(SaveDrawingEnabled, OnlyLoadedRasterKinds) {
    EXPECT_TRUE(SaveDrawingEnabled(true, 0));
    EXPECT_TRUE(SaveDrawingEnabled(true, 1));
    for (int type : {2, 3, 4, 5})
        EXPECT_FALSE(SaveDrawingEnabled(true, type)) << type;
    EXPECT_FALSE(SaveDrawingEnabled(false, 0));
}

} // namespace
