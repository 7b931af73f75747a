// The header of the own raster: its fields, short and foreign headers, and sizes the data cannot hold.
#include "drawing_test_support.h"

#include "drawing/pp/pp_header.h"
#include "drawing/pp/pp_reader.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray Header(qint16 kind, quint16 scale, int w2, int h2, int w0, int h0, qint16 dpi = 300) {
    QByteArray b(RasterHeaderSize, '\0');
    qToLittleEndian<quint16>(RasterMagic, b.data());
    qToLittleEndian<qint16>(kind, b.data() + 2);
    qToLittleEndian<quint32>(quint32(w2), b.data() + 4);
    qToLittleEndian<quint32>(quint32(h2), b.data() + 8);
    qToLittleEndian<quint32>(82, b.data() + 12);
    qToLittleEndian<qint16>(dpi, b.data() + 20);
    qToLittleEndian<quint32>(quint32(w0), b.data() + 32);
    qToLittleEndian<quint32>(quint32(h0), b.data() + 36);
    qToLittleEndian<quint32>(82, b.data() + 40);
    qToLittleEndian<quint16>(scale, b.data() + 48);
    return b;
}

struct HeaderCase {
    const char *name;
    QByteArray bytes;
    int result;
    int levelScale;
    int rowBytes2;
    bool pad2;
};

class HeaderTable : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTable, ParsesOrRefuses) {
    const HeaderCase &c = GetParam();
    RasterHeader h;
    ASSERT_EQ(ParseRasterHeader(c.bytes, h), c.result);
    if (c.result != 0)
        return;
    EXPECT_EQ(h.levelScale, c.levelScale);
    EXPECT_EQ(h.full.rowBytes, c.rowBytes2);
    EXPECT_EQ(h.full.pad, c.pad2);
}

QByteArray Foreign() {
    QByteArray b = Header(3, 64, 10, 10, 5, 5);
    b[0] = 'Q';
    b[1] = 'Q';
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HeaderTable,
    testing::Values(HeaderCase{"kind3ScaleItself", Header(3, 64, 10, 10, 3, 3), 0, 64, 2, false},
                    HeaderCase{"kind0ReductionFactor", Header(0, 4, 20, 10, 5, 3), 0, 64, 4, true},
                    HeaderCase{"short81", Header(3, 64, 10, 10, 3, 3).left(81), 2, 0, 0, false},
                    HeaderCase{"badMagic", Foreign(), 3, 0, 0, false},
                    // Only the low 16 bits of a size count.
                    HeaderCase{"highBitsIgnored", Header(3, 64, 0x10000 + 16, 8, 4, 2), 0, 64, 2, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PpReader, RefusesSizesTheDataCannotHold) {
    // A real page's header with its sizes raised: the data is far too small for them.
    const QByteArray good = drawtest::TestPagePp(200, 100);
    struct Case {
        int at;
        quint32 value;
    } cases[] = {{4, 0xFFFF}, {8, 0xFFFF}, {36, 60000}, {12, quint32(good.size())}, {40, 0xFFFFFFFF}, {4, 0}};
    for (const Case &c : cases) {
        QByteArray bad = good;
        qToLittleEndian<quint32>(c.value, bad.data() + c.at);
        PpReader reader;
        EXPECT_EQ(reader.Open({bad, {}}), LoadDamaged) << "field at " << c.at;
    }
    PpReader reader;
    EXPECT_EQ(reader.Open({good, {}}), LoadOk);
}

TEST(PpReader, DataEndingEarlyIsDamagedNeverReadPast) {
    const QByteArray good = drawtest::TestPagePp(300, 200);
    PpReader whole;
    ASSERT_EQ(whole.Open({good, {}}), LoadOk);
    QImage full;
    ASSERT_EQ(whole.LoadLevel(2, full), LoadOk);
    // Cut inside level 2's rows: the header still opens, the level does not decode.
    const QByteArray cut = good.left(good.size() - 40);
    PpReader reader;
    if (reader.Open({cut, {}}) == LoadOk) {
        QImage image;
        EXPECT_EQ(reader.LoadLevel(2, image), LoadDamaged);
        EXPECT_TRUE(image.isNull());
    }
}

TEST(PpReader, LevelsComeBackAsTheyWereWritten) {
    const QImage page = ToMono(drawtest::TestPage(333, 211));
    PpReader reader;
    ASSERT_EQ(reader.Open({EncodePp(page), {}}), LoadOk);
    EXPECT_EQ(reader.Resolution(), 300);
    QImage full;
    ASSERT_EQ(reader.LoadLevel(2, full), LoadOk);
    ASSERT_EQ(full.size(), page.size());
    EXPECT_EQ(full.format(), QImage::Format_Mono);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ASSERT_EQ(full.pixelIndex(x, y), page.pixelIndex(x, y)) << x << "," << y;
    QImage overview;
    ASSERT_EQ(reader.LoadLevel(0, overview), LoadOk);
    EXPECT_EQ(overview.size(), reader.LevelSize(0));
}

} // namespace
