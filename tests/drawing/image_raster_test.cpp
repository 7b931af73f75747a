// Rasters of other formats: decodes against outside files and their reference decodes, the levels
// a one-bit page and a colour image get in the window, and the fit arithmetic.
#include "drawing_test_support.h"
#include "reader_conformance.h"

#include "drawing/draw_options.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pel_draw_window.h"
#include "drawing/raster/image_raster_reader.h"
#include "drawing/raster/pcx_decoder.h"
#include "drawing/raster/tiff_decoder.h"
#include "drawing/raster_scale.h"
#include "drawing/raster_zoom.h"
#include "platform/message_box.h"
#include "tests/support/outside_files.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <random>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <tiffio.h>

namespace {

using testfiles::ReadOutside;

QImage Flat(const QImage &image) {
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(0, 0, image);
    return out;
}

int DifferentPixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return -1;
    const QImage x = Flat(a), y = Flat(b);
    int n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            n += x.pixel(c, r) != y.pixel(c, r);
    return n;
}

// ---- decodes against the reference decodes (every format here is lossless) ----

struct Decode {
    const char *file;
    const char *reference;
    int bits;
    int turn = 0; // degrees clockwise the reference decode (which ignores the orientation) is turned
};

class OutsideDecode : public testing::TestWithParam<Decode> {};

TEST_P(OutsideDecode, IsPixelEqualToTheReference) {
    const QByteArray data = ReadOutside(QLatin1String(GetParam().file));
    const QImage reference = testfiles::ReadOutsideImage(QLatin1String(GetParam().reference));
    ASSERT_FALSE(HasFailure());
    ImageRasterReader r;
    ASSERT_EQ(r.Open({data, {}}), LoadOk);
    EXPECT_EQ(r.ImageBits(), GetParam().bits);
    const QImage upright =
        GetParam().turn ? reference.transformed(QTransform().rotate(GetParam().turn)) : reference;
    EXPECT_EQ(r.Image().size(), upright.size());
    EXPECT_EQ(DifferentPixels(r.Image(), upright), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rasters, OutsideDecode,
    testing::Values(Decode{"tiff-g4/bw-gopher_ccittGroup4.tiff", "tiff-g4/bw-gopher.png", 1},
                    Decode{"tiff-g4/g4-fillorder-test.tif", "tiff-g4/g4-fillorder-test.tif.page0.png", 1},
                    Decode{"tiff-g4/g4-multi.tiff", "tiff-g4/g4-multi.tiff.page0.png", 1},
                    Decode{"tiff-g4/compression.tif", "tiff-g4/compression.tif.page0.png", 1},
                    Decode{"tiff-g4/g4_orientation_1.tif", "tiff-g4/g4_orientation_1.tif.page0.png", 1},
                    Decode{"tiff-g4/g4_orientation_6.tif", "tiff-g4/g4_orientation_6.tif.page0.png", 1, 90},
                    Decode{"bmp/rgb24.bmp", "bmp/rgb24.bmp.imagemagick.png", 32},
                    Decode{"bmp/pal8rle.bmp", "bmp/pal8rle.bmp.imagemagick.png", 8},
                    Decode{"bmp/bmp_1bpp.bmp", "bmp/bmp_1bpp.bmp.imagemagick.png", 1},
                    Decode{"pcx/odd_stride.pcx", "pcx/odd_stride.pcx.imagemagick.png", 8}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(ImageRasterReader, DamagedOutsideFilesAreRefusedOrShown) {
    for (const char *file :
         {"tiff-g4/crash-0da013a13571cc8eb457a39fee8db18f8a3c7127.tif", "pcx/ossfuzz-4836216264589312.pcx",
          "bmp/badrle.bmp", "pcx/01r_00.pcx", "tiff-g4/g4_orientation_6.tif"}) {
        const QByteArray data = ReadOutside(QLatin1String(file));
        if (data.isEmpty())
            continue;
        ImageRasterReader r;
        const int rc = r.Open({data, {}});
        EXPECT_TRUE(rc == LoadOk || rc == LoadDamaged) << file << " " << rc;
        if (rc == LoadOk)
            conformance::RenderWhole(r, QSize(40, 30));
    }
    ImageRasterReader empty;
    EXPECT_EQ(empty.Open({QByteArray(), {}}), LoadMissing);
}

// ---- the suite every reader passes ----

conformance::ReaderSample Sample(const char *name, const char *file, const char *reference) {
    conformance::ReaderSample s;
    s.name = name;
    s.drawingType = DrawingImageRaster;
    s.data = ReadOutside(QLatin1String(file));
    s.reference = Flat(testfiles::ReadOutsideImage(QLatin1String(reference)));
    s.extents = s.reference.size();
    s.tolerance = 0.5;
    s.ownHeads = {QByteArray("\x0a\x05", 2)};
    return s;
}

conformance::ReaderSample PcxSample() {
    conformance::ReaderSample s = Sample("pcx", "pcx/odd_stride.pcx", "pcx/odd_stride.pcx.imagemagick.png");
    if (s.data.size() < 128)
        return s;
    // Bytes per line shorter than the width, a box turned over, a huge box.
    QByteArray d = s.data;
    d[66] = 1;
    d[67] = 0;
    s.hostile.push_back(d);
    d = s.data;
    d[8] = 0;
    d[9] = 0;
    d[4] = 10;
    s.hostile.push_back(d);
    d = s.data;
    d[8] = char(0xff);
    d[9] = char(0xff);
    d[10] = char(0xff);
    d[11] = char(0xff);
    s.hostile.push_back(d);
    return s;
}

// A JPEG of the picture as Qt's writer makes it, progressive or not.
QByteArray JpegOf(const QImage &image, bool progressive) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? out : QByteArray();
}

// A CMYK JPEG (the inverted inks Adobe's writers store) of bands of ink, through libjpeg.
QByteArray CmykJpeg() {
    constexpr int w = 64, h = 48;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(4 * w);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < w; ++x) {
            row[std::size_t(4 * x)] = JSAMPLE(x < w / 3 ? 60 : 255);
            row[std::size_t(4 * x + 1)] = JSAMPLE(x >= w / 3 && x < 2 * w / 3 ? 90 : 255);
            row[std::size_t(4 * x + 2)] = JSAMPLE(x >= 2 * w / 3 ? 30 : 255);
            row[std::size_t(4 * x + 3)] = JSAMPLE(255 - 3 * y);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(size));
    std::free(bytes);
    return out;
}

// A JPEG sample, its reference Qt's own decoding of the same bytes.
conformance::ReaderSample JpegSample(const char *name, QByteArray data) {
    conformance::ReaderSample s;
    s.name = name;
    s.drawingType = DrawingImageRaster;
    s.data = std::move(data);
    s.reference = Flat(QImage::fromData(s.data));
    s.extents = s.reference.size();
    s.tolerance = 0.5;
    s.ownHeads = {QByteArray("\x0a\x05", 2)};
    return s;
}

using conformance::ReaderConformance;
using conformance::SampleSource;
INSTANTIATE_TEST_SUITE_P(
    ImageRaster, ReaderConformance,
    testing::Values(
        SampleSource{
            "tiff_g4",
            [] { return Sample("tiff_g4", "tiff-g4/bw-gopher_ccittGroup4.tiff", "tiff-g4/bw-gopher.png"); }},
        SampleSource{"bmp", [] { return Sample("bmp", "bmp/rgb24.bmp", "bmp/rgb24.bmp.imagemagick.png"); }},
        SampleSource{"pcx", PcxSample},
        SampleSource{"jpeg_baseline",
                     [] {
                         return JpegSample(
                             "jpeg_baseline",
                             JpegOf(testfiles::ReadOutsideImage(QStringLiteral("bmp/rgb24.bmp")), false));
                     }},
        SampleSource{"jpeg_progressive_grey",
                     [] {
                         const QImage grey = testfiles::ReadOutsideImage(QStringLiteral("bmp/rgb24.bmp"))
                                                 .convertToFormat(QImage::Format_Grayscale8);
                         return JpegSample("jpeg_progressive_grey", JpegOf(grey, true));
                     }},
        SampleSource{"jpeg_cmyk", [] { return JpegSample("jpeg_cmyk", CmykJpeg()); }}),
    conformance::SampleName);

// ---- fit arithmetic ----

TEST(FitImageLevels, ScaleAndFittedSize) {
    struct Case {
        int w, h, W, H;
        int scale;
        QSize fitted;
    };
    const Case cases[] = {
        {1280, 960, 640, 480, 128, {640, 480}}, // larger: reduced
        {320, 100, 640, 480, 512, {640, 200}},  // smaller: enlarged to the width
        {100, 320, 640, 480, 384, {150, 480}},  // smaller: enlarged to the height
        {999, 333, 640, 480, 164, {640, 214}},  // sides taken to the next whole pixel
        {900000, 10, 640, 480, 1, {3516, 1}},   // never a scale of 0
    };
    for (const Case &c : cases) {
        const ImageFit fit = FitImageLevels(c.w, c.h, c.W, c.H);
        EXPECT_EQ(fit.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(fit.fitted, c.fitted) << c.w << "x" << c.h;
    }
}

// ---- in the window ----

QByteArray OneBitTiff(int w, int h, float dpi, const QString &path, std::uint16_t unit = RESUNIT_INCH) {
    TIFF *t = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, dpi);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    std::vector<unsigned char> row(std::size_t((w + 7) / 8));
    for (int y = 0; y < h; ++y) {
        std::fill(row.begin(), row.end(), 0);
        if (y % 40 < 3)
            std::fill(row.begin(), row.end(), 0xff); // black lines (min-is-white)
        TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(t);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ImageWindow : public testing::Test, protected drawtest::DrawProfile {
protected:
    drawtest::FakeStore store;
};

// A page wider than a reader may hold is refused at once, said in one box naming the drawing.
TEST_F(ImageWindow, PageOverTheBudgetIsRefusedInOneBox) {
    MessageBoxRecorder boxes;
    store.Blob = testfiles::Read(testfiles::DataDir() + QStringLiteral("/drawing/budget/wide_g4.tif"));
    ASSERT_FALSE(store.Blob.isEmpty());
    auto w = drawtest::StoreWindow(store, QSize(400, 300));
    EXPECT_EQ(w->LoadDrawing(), 0);
    EXPECT_EQ(w->LoadResult, LoadNoMemory);
    ASSERT_EQ(boxes.texts().size(), 1);
    const QString name = QFileInfo(w->DrawingPath).fileName();
    EXPECT_TRUE(boxes.texts().front().startsWith(name.isEmpty() ? QStringLiteral("The drawing") : name))
        << qPrintable(boxes.texts().front());
}

// The scans of a JPEG file: where each begins (its SOS marker) and ends (the next marker), with its
// spectral band and successive approximation. Empty when the markers cannot be followed.
struct JpegScan {
    qsizetype from, to;
    int bandStart, high;
};
std::vector<JpegScan> ScansOf(const QByteArray &j) {
    std::vector<JpegScan> scans;
    const auto byte = [&](qsizetype at) { return at < j.size() ? quint8(j[at]) : 0; };
    for (qsizetype at = 2; at + 4 <= j.size() && byte(at) == 0xFF && byte(at + 1) != 0xD9;) {
        const qsizetype end = at + 2 + (byte(at + 2) << 8 | byte(at + 3));
        if (byte(at + 1) != 0xDA) {
            at = end;
            continue;
        }
        const int components = byte(at + 4);
        qsizetype next = end;
        while (next + 1 < j.size() && !(byte(next) == 0xFF && byte(next + 1) != 0 &&
                                        (byte(next + 1) < 0xD0 || byte(next + 1) > 0xD7)))
            ++next;
        scans.push_back({at, next, byte(at + 5 + 2 * components), byte(at + 7 + 2 * components) >> 4});
        at = next;
    }
    return scans;
}

// A JPEG of many scans (a decoder takes a scan of a band again, warning) costs each scan's blocks:
// past the budget of work the picture shows as the scans read make it, said once naming the
// drawing; the same picture in its own few scans shows without a word.
TEST_F(ImageWindow, JpegOfManyScansShowsAsFarAsTheBudgetGoes) {
    QImage flat(2048, 2048, QImage::Format_Grayscale8);
    flat.fill(0x80);
    const QByteArray progressive = JpegOf(flat, true);
    const std::vector<JpegScan> scans = ScansOf(progressive);
    const auto band = std::find_if(scans.begin(), scans.end(),
                                   [](const JpegScan &s) { return s.bandStart > 0 && s.high == 0; });
    ASSERT_TRUE(band != scans.end()) << "a first scan of the higher frequencies";
    // 1,500 more scans of 65,536 blocks each, a few dozen bytes apiece: some 100 million blocks.
    const QByteArray repeated = progressive.mid(band->from, band->to - band->from).repeated(1500);
    const QByteArray many = progressive.left(band->to) + repeated + progressive.mid(band->to);
    ASSERT_LT(many.size(), 100'000);
    for (const QByteArray &jpeg : {progressive, many}) {
        SCOPED_TRACE(jpeg.size());
        MessageBoxRecorder boxes;
        store.Blob = jpeg;
        auto w = drawtest::StoreWindow(store, QSize(400, 300));
        EXPECT_EQ(w->LoadDrawing(), 1);
        ASSERT_EQ(w->LoadResult, LoadOk);
        const QImage full = w->LevelImage(2);
        EXPECT_EQ(full.size(), QSize(2048, 2048));
        EXPECT_NEAR(qGray(full.pixel(1000, 1000)), 0x80, 2);
        if (jpeg.size() == progressive.size()) {
            EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
            continue;
        }
        ASSERT_EQ(boxes.texts().size(), 1);
        const QString name = QFileInfo(w->DrawingPath).fileName();
        EXPECT_TRUE(boxes.texts().front().startsWith(name.isEmpty() ? QStringLiteral("The drawing") : name))
            << qPrintable(boxes.texts().front());
        EXPECT_TRUE(boxes.texts().front().contains(QLatin1String("only part of it is shown")));
    }
}

TEST_F(ImageWindow, OneBitTiffGetsTheOwnRasterLevels) {
    // A resolution without a unit, or above 5000 dots an inch, counts as 150.
    struct Case {
        float dpi;
        int resolution;
        bool half;
        std::uint16_t unit = RESUNIT_INCH;
    };
    for (const Case c :
         {Case{300, 300, true}, Case{72, 150, false}, Case{200, 300, true}, Case{6000, 150, false},
          Case{300, 150, false, RESUNIT_NONE}, Case{118.11f, 300, true, RESUNIT_CENTIMETER}}) {
        store.Blob = OneBitTiff(2400, 1700, c.dpi, dir.filePath(QStringLiteral("p.tif")), c.unit);
        auto w = drawtest::StoreWindow(store, QSize(400, 300));
        ASSERT_EQ(w->LoadDrawing(), 1) << c.dpi;
        EXPECT_EQ(w->DrawingType, DrawingOwnRaster);
        EXPECT_EQ(w->Zoom.Resolution, c.resolution);
        EXPECT_TRUE(w->Zoom.Levels[0].present);
        EXPECT_TRUE(w->Zoom.Levels[2].present);
        EXPECT_EQ(w->Zoom.Levels[1].present, c.half) << c.dpi;
        EXPECT_EQ(w->LevelImage(2).size(), QSize(2400, 1700));
        // The page shows: lines across the window.
        const QImage shot = drawtest::Rendered(*w);
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            dark += qGray(shot.pixel(200, y)) < 200;
        EXPECT_GT(dark, 10);
    }
}

TEST_F(ImageWindow, ColourImageLevels) {
    struct Case {
        QSize image;
        QSize window;
        QSize level0, level2;
    };
    const Case cases[] = {
        // Larger than the window: level 2 the image, level 0 the fit.
        {{800, 600}, {400, 300}, {400, 300}, {800, 600}},
        // Smaller: level 0 the image, level 2 the enlargement; zoom in shows it.
        {{100, 50}, {400, 300}, {100, 50}, {400, 200}},
        // Never sized: the size last written to TDW, 640 x 480 when none.
        {{1280, 960}, {0, 0}, {640, 480}, {1280, 960}},
    };
    for (const Case &c : cases) {
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        store.Blob = b.data();
        auto w = std::make_unique<TPelDrawWindow>(TPelDrawWindow::Role{true, true, true, false});
        w->SetDrawingStore(&store);
        if (!c.window.isEmpty())
            w->resize(c.window);
        ASSERT_EQ(w->LoadDrawing(), 1);
        EXPECT_EQ(w->DrawingType, DrawingImageRaster);
        EXPECT_EQ(w->LevelImage(0).size(), c.level0);
        EXPECT_EQ(w->LevelImage(2).size(), c.level2);
        EXPECT_EQ(w->Zoom.CurrentLevel, 0);
        EXPECT_TRUE(w->Zoom.CanZoomIn);
        EXPECT_FALSE(w->Zoom.CanZoomOut);
        if (!c.window.isEmpty()) {
            w->ZoomIn(QPoint(c.window.width() / 2, c.window.height() / 2), false);
            EXPECT_EQ(w->Zoom.CurrentLevel, 2);
        }
    }
}

} // namespace

namespace {

// ---- orientation, bounded memory, hostile headers ----

// A little-endian TIFF of `w` x `h` written by libtiff from `pixel(x, y)` (0 or 1), one bit or eight.
QByteArray SmallTiff(int w, int h, int bits, int orientation, int compression,
                     const std::function<int(int, int)> &pixel) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.tif"));
    TIFF *t = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    std::vector<unsigned char> row(std::size_t(bits == 1 ? (w + 7) / 8 : w));
    for (int y = 0; y < h; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x)
            if (pixel(x, y)) {
                if (bits == 1)
                    row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
                else
                    row[std::size_t(x)] = 255;
            }
        TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(t);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets a SHORT or LONG tag of the first directory of a little-endian TIFF.
void PatchTag(QByteArray &d, int tag, quint32 value) {
    const quint32 ifd = qFromLittleEndian<quint32>(d.constData() + 4);
    const int n = qFromLittleEndian<quint16>(d.constData() + ifd);
    for (int i = 0; i < n; ++i) {
        char *e = d.data() + ifd + 2 + 12 * i;
        if (qFromLittleEndian<quint16>(e) != tag)
            continue;
        if (qFromLittleEndian<quint16>(e + 2) == 3)
            qToLittleEndian<quint16>(quint16(value), e + 8);
        else
            qToLittleEndian<quint32>(value, e + 8);
    }
}

struct Turn {
    int orientation;
    int bits;
};

class TiffOrientation : public testing::TestWithParam<Turn> {};

// The stored rows as the tag says: 2-4 mirror, 5-8 swap rows and columns (row 0 on the left or
// right, column 0 at the top or bottom), for one-bit pages and others alike.
TEST_P(TiffOrientation, PageIsTurnedUpright) {
    const int w = 7, h = 3, o = GetParam().orientation;
    const auto stored = [](int x, int y) { return int((x * 5 + y * 3) % 4 == 0 || (x == 0 && y == 0)); };
    const QByteArray data = SmallTiff(
        w, h, GetParam().bits, o, GetParam().bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE, stored);
    ImageRasterReader r;
    ASSERT_EQ(r.Open({data, {}}), LoadOk);
    const bool swap = o >= 5;
    const QSize size = swap ? QSize(h, w) : QSize(w, h);
    ASSERT_EQ(r.Image().size(), size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            int row = y, col = x;
            switch (o) {
            case 2:
                col = w - 1 - x;
                break;
            case 3:
                col = w - 1 - x, row = h - 1 - y;
                break;
            case 4:
                row = h - 1 - y;
                break;
            case 5:
                row = x, col = y;
                break;
            case 6:
                row = h - 1 - x, col = y;
                break;
            case 7:
                row = h - 1 - x, col = w - 1 - y;
                break;
            case 8:
                row = x, col = w - 1 - y;
                break;
            default:
                break;
            }
            const bool light = qGray(r.Image().pixel(x, y)) > 128;
            EXPECT_EQ(light, stored(col, row) == 1) << "orientation " << o << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Rasters, TiffOrientation,
                         testing::Values(Turn{1, 1}, Turn{2, 1}, Turn{3, 1}, Turn{4, 1}, Turn{5, 1},
                                         Turn{6, 1}, Turn{7, 1}, Turn{8, 1}, Turn{3, 8}, Turn{6, 8},
                                         Turn{8, 8}),
                         [](const auto &info) {
                             return "o" + std::to_string(info.param.orientation) + "b" +
                                    std::to_string(info.param.bits);
                         });

// Headers claiming more than the data can hold are refused before anything that size is made.
TEST(ImageRasterReader, HeadersTheDataCannotHoldAreRefusedAtOnce) {
    struct Case {
        const char *what;
        QByteArray data;
    };
    const auto blank = [](int, int) { return 0; };
    QByteArray g4 = SmallTiff(8, 8, 1, 1, COMPRESSION_CCITTFAX4, blank);
    PatchTag(g4, 256, 16384);
    PatchTag(g4, 257, 16384);
    QByteArray raw = SmallTiff(64, 64, 8, 1, COMPRESSION_NONE, blank);
    PatchTag(raw, 257, 6400);
    PatchTag(raw, 278, 6400);
    // A PCX of 144 bytes whose bytes per line would make 17 GB of lines.
    QByteArray pcx(144, '\0');
    pcx[0] = 0x0a, pcx[1] = 5, pcx[2] = 1, pcx[3] = 1;
    qToLittleEndian<quint16>(7, pcx.data() + 8);
    qToLittleEndian<quint16>(65534, pcx.data() + 10);
    pcx[65] = 4;
    qToLittleEndian<quint16>(65535, pcx.data() + 66);
    QByteArray pcxTall = pcx;
    qToLittleEndian<quint16>(1, pcxTall.data() + 66); // lines as short as the width needs: still 64K rows
    const Case cases[] = {
        {"G4 of 16384 x 16384 in 150 bytes", g4},
        {"uncompressed page longer than its strip", raw},
        {"PCX bytes per line beyond its width", pcx},
        {"PCX rows beyond what its data holds", pcxTall},
    };
    for (const Case &c : cases) {
        QElapsedTimer clock;
        clock.start();
        ImageRasterReader r;
        EXPECT_EQ(r.Open({c.data, {}}), LoadDamaged) << c.what;
        EXPECT_LT(clock.elapsed(), testfiles::kReadLimitMs) << c.what;
    }
}

// A one-bit page is held in one bit per pixel, read straight from its strips.
TEST(ImageRasterReader, OneBitPagesStayOneBit) {
    const QByteArray page = SmallTiff(2480, 3508, 1, 1, COMPRESSION_CCITTFAX4,
                                      [](int x, int y) { return int(y % 50 < 2 || x % 70 < 2); });
    ImageRasterReader r;
    ASSERT_EQ(r.Open({page, {}}), LoadOk);
    EXPECT_EQ(r.ImageBits(), 1);
    EXPECT_EQ(r.Image().format(), QImage::Format_Mono);
    EXPECT_EQ(r.Image().size(), QSize(2480, 3508));
    EXPECT_EQ(qGray(r.Image().pixel(0, 0)), 255); // minimum is black: set bits are light
    EXPECT_EQ(qGray(r.Image().pixel(3, 3)), 0);
}

// A fax-coded page read with a fit size asked: the page as read without one, each pixel as written,
// and its fit picture the reduction of that page; no picture where the page is turned, is not
// fax-coded or the fit is not smaller.
struct FitCase {
    const char *name;
    int compression, photometric, orientation;
    QSize page, fit;
    bool made;
};

class TiffFit : public testing::TestWithParam<FitCase> {};

class FixedFit : public FitPictureSize {
public:
    explicit FixedFit(QSize size) : m_size(size) {}
    QSize FitFor(QSize page, int) override {
        asked = page;
        return m_size;
    }
    QSize asked;

private:
    QSize m_size;
};

TEST_P(TiffFit, IsTheReductionOfThePage) {
    const FitCase &c = GetParam();
    const int w = c.page.width(), h = c.page.height();
    const auto pattern = [w](int x, int y) {
        return int((x + 2 * y) % 37 < 3 || y % 29 == 0 || x % 41 < 2 || x >= w - 5);
    };
    QByteArray data = SmallTiff(w, h, 1, c.orientation, c.compression, pattern);
    ASSERT_FALSE(data.isEmpty());
    PatchTag(data, TIFFTAG_PHOTOMETRIC, quint32(c.photometric));
    const TiffPage plain = DecodeTiff(data);
    FixedFit fit(c.fit);
    const TiffPage page = DecodeTiff(data, &fit);
    ASSERT_EQ(page.result, LoadOk);
    EXPECT_TRUE(page.image == plain.image);
    if (c.orientation == 1) {
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool black = (pattern(x, y) != 0) == (c.photometric == PHOTOMETRIC_MINISWHITE);
                wrong += (page.image.pixelIndex(x, y) == 0) != black;
            }
        EXPECT_EQ(wrong, 0);
    }
    if (!c.made) {
        EXPECT_TRUE(page.fit.isNull());
        return;
    }
    EXPECT_EQ(fit.asked, c.page);
    ASSERT_EQ(page.fit.size(), c.fit);
    EXPECT_TRUE(page.fit == ReduceMono(page.image, c.fit, QImage::Format_RGB32));
}

INSTANTIATE_TEST_SUITE_P(
    Rasters, TiffFit,
    testing::Values(
        FitCase{"g4White", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, {1003, 1400}, {283, 396}, true},
        FitCase{"g4Black", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISBLACK, 1, {1000, 700}, {333, 233}, true},
        FitCase{"g3", COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, {517, 300}, {100, 59}, true},
        FitCase{"rle", COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, 1, {517, 300}, {100, 59}, true},
        FitCase{"oneRowOfOutput", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, {64, 9}, {63, 1}, true},
        FitCase{"turned", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 6, {300, 200}, {100, 66}, false},
        FitCase{"sameSize", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, {300, 200}, {300, 200}, false},
        FitCase{"notFax", COMPRESSION_PACKBITS, PHOTOMETRIC_MINISWHITE, 1, {300, 200}, {100, 66}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Damaged fax data read with a fit asked: rows stay inside the page, and a fit picture that is made
// is the reduction of the page as read.
TEST(TiffFitDamaged, FitIsThePageAsRead) {
    const QByteArray good = SmallTiff(300, 200, 1, 1, COMPRESSION_CCITTFAX4, [](int x, int y) {
        return int((x * 7 + y * 3) % 23 < 4 || y % 17 == 0);
    });
    std::mt19937 rng(46);
    int made = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray data = good;
        // The strip follows the eight-byte header; the directory is left whole.
        const quint32 ifd = qFromLittleEndian<quint32>(data.constData() + 4);
        for (int i = 0; i < 3; ++i) {
            const int at = 8 + int(rng() % std::max<quint32>(1, ifd - 8));
            data[at] = char(data[at] ^ char(1 << (rng() % 8)));
        }
        FixedFit fit(QSize(97, 64));
        const TiffPage page = DecodeTiff(data, &fit);
        if (page.result != LoadOk || page.fit.isNull())
            continue;
        ++made;
        EXPECT_TRUE(page.fit == ReduceMono(page.image, QSize(97, 64), QImage::Format_RGB32)) << round;
    }
    EXPECT_GT(made, 0);
}

// The window shows the fit picture the reader made: the reduction of the page it holds.
TEST_F(ImageWindow, FitPictureMadeOnTheWayIsThePagesReduction) {
    store.Blob = OneBitTiff(2480, 3508, 300, dir.filePath(QStringLiteral("p.tif")));
    auto w = drawtest::StoreWindow(store, QSize(1600, 1000));
    ASSERT_EQ(w->LoadDrawing(), 1);
    ASSERT_EQ(w->Zoom.CurrentLevel, 4);
    const RasterLevel fit = w->Zoom.Levels[4];
    const QImage expected = ReduceMono(w->LevelImage(2), QSize(fit.width, fit.height), QImage::Format_RGB32);
    EXPECT_TRUE(w->LevelImage(4) == expected);
}

} // namespace

namespace {

// Every outside raster opens within a second or is refused with a message; one that opens is
// pixel-exact against its reference decode, turned upright when its orientation says so (the
// reference decodes keep the stored orientation).
TEST(ImageRasterConformance, EveryOutsideRasterOpensInTimeAndMatchesItsReference) {
    int compared = 0;
    for (const char *folder : {"bmp", "pcx", "tiff-g4"}) {
        const QDir dir(testfiles::OutsidePath(QLatin1String(folder)));
        const QStringList files = dir.entryList({"*.bmp", "*.pcx", "*.tif", "*.tiff"}, QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << folder;
        for (const QString &f : files) {
            const QByteArray data = testfiles::Read(dir.filePath(f));
            QElapsedTimer clock;
            clock.start();
            ImageRasterReader r;
            const int rc = r.Open({data, {}});
            EXPECT_LT(clock.elapsed(), testfiles::kReadLimitMs) << qPrintable(f);
            EXPECT_TRUE(rc == LoadOk || !LoadResultText(rc).isEmpty()) << qPrintable(f) << " " << rc;
            if (rc != LoadOk)
                continue;
            QString reference;
            for (const char *suffix : {".imagemagick.png", ".page0.png"})
                if (QFileInfo::exists(dir.filePath(f + QLatin1String(suffix))))
                    reference = dir.filePath(f + QLatin1String(suffix));
            if (reference.isEmpty())
                continue;
            QImage expected = testfiles::ReadImage(reference);
            QFile info(dir.filePath(f + QStringLiteral(".tiffinfo.txt")));
            if (info.open(QIODevice::ReadOnly) &&
                info.readAll().contains("Orientation: row 0 rhs, col 0 top"))
                expected = expected.transformed(QTransform().rotate(90));
            // A broken run-length bitmap: Qt's decoder and the reference fill what is missing apart.
            if (f == QLatin1String("badrle.bmp"))
                continue;
            EXPECT_EQ(DifferentPixels(r.Image(), expected), 0) << qPrintable(f);
            ++compared;
        }
    }
    EXPECT_GE(compared, 9);
}

} // namespace
