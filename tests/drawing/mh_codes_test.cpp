// The Modified Huffman decoder: the row vectors of the format, the decoding table, and a cross-check
// with libtiff's own CCITT RLE coder in both directions.
#include "drawing_test_support.h"

#include "drawing/pp/mh_codes.h"
#include "tools/ppencode/pp_encoder.h"

#include <QTemporaryDir>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// "0011 0101 ..." as bytes, the last one padded with zeros.
QByteArray Bits(const char *text) {
    QByteArray out;
    int n = 0;
    quint8 acc = 0;
    for (const char *p = text; *p; ++p) {
        // Anything but 0 and 1 is skipped, so the vectors can put spaces between codes without
        // changing the bits.
        if (*p != '0' && *p != '1')
            continue;
        // Bits enter from the right, so the first digit of each eight ends as the top bit, the
        // order in which the decoder reads.
        acc = quint8(acc << 1 | (*p - '0'));
        if (++n == 8) {
            out.append(char(acc));
            n = 0;
            acc = 0;
        }
    }
    // The leftover bits move to the top of the last byte. "00111" leaves acc at 7 with n at 5, and
    // 7 << 3 stores 0x38.
    if (n)
        out.append(char(acc << (8 - n)));
    return out;
}

// One vector of the table below. The name becomes part of the test's name, so it must be unique
// and hold only characters that gtest allows there.
struct RowCase {
    const char *name;
    int width;
    const char *codes;
    std::vector<int> bytes; // the decoded row; empty when the row must fail
    int next;               // byte where the next row starts
};

class DecodeRow : public testing::TestWithParam<RowCase> {};

TEST_P(DecodeRow, GivesTheRowOrFails) {
    const RowCase &c = GetParam();
    const QByteArray data = Bits(c.codes);
    mh::RowDecoder decoder(reinterpret_cast<const quint8 *>(data.constData()), std::size_t(data.size()), 0);
    // The size is rounded up to whole bytes: a width of 10 needs 2 bytes, the second with 6
    // padding bits.
    std::vector<quint8> row(std::size_t((c.width + 7) / 8));
    const bool ok = decoder.DecodeRow(c.width, row.data());
    // An empty byte list stands for a row that must be refused, so this one check covers both
    // outcomes.
    ASSERT_EQ(ok, !c.bytes.empty());
    // After a refusal neither the row buffer nor the position is looked at; the 0 in the next
    // field of the failing vectors is a filler.
    if (!ok)
        return;
    for (std::size_t i = 0; i < row.size(); ++i)
        EXPECT_EQ(row[i], c.bytes[i]) << "byte " << i;
    // Rows start on byte borders, so the position must have moved past the unused bits of the last
    // code's byte.
    EXPECT_EQ(decoder.Position(), std::size_t(c.next));
}

// Rows start with a white run, of length 0 if the first pixel is black, and white is 1. In
// white3black3white4 the pixels are 111 000 1111, giving 0xE3 and then 0xFF, as the padding comes
// out white too; its 10 code bits take 2 bytes, so next is 2. runPassesEnd codes 11 white pixels
// for a width of 10, and dataEndsEarly stops after 6 of 10.
INSTANTIATE_TEST_SUITE_P(
    Vectors, DecodeRow,
    testing::Values(
        RowCase{"white10", 10, "00111", {0xFF, 0xFF}, 1},
        RowCase{"black3white7", 10, "00110101 10 1111", {0x1F, 0xFF}, 2},
        RowCase{"white3black3white4", 10, "1000 10 1011", {0xE3, 0xFF}, 2},
        // The makeup ends the row; its byte and the next one belong to it.
        RowCase{"makeupEndsRow", 64, "11011 00110101", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 2},
        // The last row's makeup ends the data: the row is whole, with no byte after it to skip.
        RowCase{"makeupEndsTheData", 64, "11011", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1},
        RowCase{"runPassesEnd", 10, "01000", {}, 0}, RowCase{"noCode", 10, "00000000 00000000", {}, 0},
        RowCase{"dataEndsEarly", 10, "1000 10", {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DecodeRow, ExtendedAndBlackMakeupCodesDecode) {
    {
        // white 1792 + 18
        const QByteArray data = Bits("00000001000 0100111");
        mh::RowDecoder d(reinterpret_cast<const quint8 *>(data.constData()), std::size_t(data.size()), 0);
        // 1810 pixels take 227 bytes, the last with only 2 pixels in it. Its padding is expected
        // white as well, so the loop can compare whole bytes.
        std::vector<quint8> row((1810 + 7) / 8);
        ASSERT_TRUE(d.DecodeRow(1810, row.data()));
        for (quint8 b : row)
            EXPECT_EQ(b, 0xFF);
    }
    {
        // white 0, black 64 + 10, white 6 = 80 pixels.
        const QByteArray data = Bits("00110101 0000001111 0000100 1110");
        mh::RowDecoder d(reinterpret_cast<const quint8 *>(data.constData()), std::size_t(data.size()), 0);
        std::vector<quint8> row(10);
        ASSERT_TRUE(d.DecodeRow(80, row.data()));
        // The 74 black pixels fill nine bytes, which is 72 pixels, and the top 2 bits of the
        // tenth; the 6 white ones leave 0x3F there.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(row[std::size_t(i)], 0x00) << i;
        EXPECT_EQ(row[9], 0x3F);
    }
}

TEST(FaxDecodeTable, HoldsEveryCodeOnceAndNoCodeIsAnothersPrefix) {
    // The table is two halves, white codes from 0 and black codes from 3600. Within a half a code
    // sits at length * 256 + value, so the last used index is 13 * 256 + 255 = 3583, below the
    // start of the next half.
    std::vector<quint8> table(mh::CodeTableSize);
    mh::BuildFaxDecodeTable(table.data());
    for (int half = 0; half < 2; ++half) {
        const quint8 *t = table.data() + half * 3600;
        int entries = 0;
        // Leading zeros count towards the length, so codes with equal value and different lengths
        // have separate entries. The values run to 255 for short lengths too: a stray entry at a
        // value that does not fit its length would raise the count below.
        for (int length = 1; length <= 13; ++length)
            for (int value = 0; value < 256; ++value) {
                const quint8 e = t[length * 256 + value];
                // 0xFF marks a place without a code.
                if (e == 0xFF)
                    continue;
                ++entries;
                EXPECT_EQ((e & 0x80) != 0, half == 1);
                // Each shorter beginning of the code must be an empty place, since a decoder that
                // adds one bit at a time stops at the first entry it finds. For 11011 these are
                // 1101, 110, 11 and 1 at lengths 4 to 1.
                for (int l = 1; l < length; ++l)
                    EXPECT_EQ(t[l * 256 + (value >> (length - l))], 0xFF)
                        << "a shorter code is a prefix of length " << length << " value " << value;
            }
        // Each colour has the 64 runs from 0 to 63 and 40 makeup codes: 27 for 64 to 1728 and 13
        // extended ones for 1792 to 2560.
        EXPECT_EQ(entries, 64 + 40);
    }
    // An entry holds the run, or for a makeup code 0x40 plus its number counted from 0 for 64;
    // black adds 0x80. So 1792 is number 1792 / 64 - 1 = 27, and as black makeup it reads 0xC0 +
    // 27.
    EXPECT_EQ(table[4 * 256 + 0b0111], 2);                 // white run 2
    EXPECT_EQ(table[3600 + 2 * 256 + 0b11], 0x80 + 2);     // black run 2
    EXPECT_EQ(table[5 * 256 + 0b11011], 0x40);             // white makeup 64
    EXPECT_EQ(table[3600 + 11 * 256 + 0b1000], 0xC0 + 27); // extended makeup 1792 in the black list
}

// libtiff writes and reads CCITT RLE; its rows must equal ours, bit for bit.
class LibtiffCrossCheck : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        mono = ToMono(drawtest::TestPage(1000, 700));
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    static void Header(TIFF *t, int w, int h) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        // This scheme is Modified Huffman with each row starting on a byte border and no
        // end-of-line codes, which is the layout the row decoder walks through.
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        // The whole page goes into one strip, so that strip 0 holds all the coded rows when the
        // tests read or write it raw.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    }

    // Our rows with 0 for white, as libtiff has them for MINISWHITE.
    std::vector<quint8> Inverted(int y) const {
        // Only the bytes that hold pixels are copied; QImage pads its scan lines further, to 32
        // bits.
        const int n = (mono.width() + 7) / 8;
        std::vector<quint8> row(mono.constScanLine(y), mono.constScanLine(y) + n);
        for (quint8 &b : row)
            b = quint8(~b);
        return row;
    }
    // Selects the bits of a row's last byte that are pixels. A width of 10 leaves 2 of them,
    // giving 0xC0; a multiple of 8 keeps the whole byte.
    static quint8 LastMask(int width) { return width % 8 ? quint8(0xFF << (8 - width % 8)) : 0xFF; }

    QTemporaryDir dir;
    QImage mono;
};

TEST_F(LibtiffCrossCheck, OurDecoderReadsLibtiffsCodes) {
    const int w = mono.width(), h = mono.height();
    TIFF *out = TIFFOpen(Path("lib.tif").toLocal8Bit().constData(), "w");
    ASSERT_NE(out, nullptr);
    Header(out, w, h);
    for (int y = 0; y < h; ++y) {
        std::vector<quint8> row = Inverted(y);
        ASSERT_EQ(TIFFWriteScanline(out, row.data(), std::uint32_t(y), 0), 1);
    }
    // Closing writes the strip and the directory to disk, so it has to come before the file is
    // opened for reading.
    TIFFClose(out);

    TIFF *in = TIFFOpen(Path("lib.tif").toLocal8Bit().constData(), "r");
    ASSERT_NE(in, nullptr);
    // For a raw strip this is the size of the coded data, not of the decoded rows.
    const tmsize_t size = tmsize_t(TIFFRawStripSize(in, 0));
    QByteArray raw(int(size), '\0');
    ASSERT_EQ(TIFFReadRawStrip(in, 0, raw.data(), size), size);
    TIFFClose(in);

    // One decoder runs through the whole strip, each row starting where the last one ended, so a
    // wrong step at a row's end also shows up in the rows after it.
    mh::RowDecoder decoder(reinterpret_cast<const quint8 *>(raw.constData()), std::size_t(raw.size()), 0);
    std::vector<quint8> row(std::size_t((w + 7) / 8));
    for (int y = 0; y < h; ++y) {
        ASSERT_TRUE(decoder.DecodeRow(w, row.data())) << "row " << y;
        const uchar *expect = mono.constScanLine(y);
        // The last byte is left to the masked check below, because its padding bits are not pixels
        // and may differ.
        for (std::size_t i = 0; i + 1 < row.size(); ++i)
            ASSERT_EQ(row[i], expect[i]) << "row " << y << " byte " << i;
        ASSERT_EQ(row.back() & LastMask(w), expect[row.size() - 1] & LastMask(w)) << "row " << y;
    }
}

TEST_F(LibtiffCrossCheck, LibtiffReadsOurCodes) {
    const int w = mono.width(), h = mono.height();
    QByteArray coded;
    for (int y = 0; y < h; ++y)
        EncodeMhRow(mono.constScanLine(y), w, coded);
    TIFF *out = TIFFOpen(Path("ours.tif").toLocal8Bit().constData(), "w");
    ASSERT_NE(out, nullptr);
    Header(out, w, h);
    // The raw call stores our bytes as they are, past libtiff's own coder; only the header tells
    // libtiff how to read them back.
    ASSERT_EQ(TIFFWriteRawStrip(out, 0, coded.data(), coded.size()), coded.size());
    TIFFClose(out);

    TIFF *in = TIFFOpen(Path("ours.tif").toLocal8Bit().constData(), "r");
    ASSERT_NE(in, nullptr);
    std::vector<quint8> row(std::size_t(TIFFScanlineSize(in)));
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(TIFFReadScanline(in, row.data(), std::uint32_t(y), 0), 1) << "row " << y;
        const std::vector<quint8> expect = Inverted(y);
        for (std::size_t i = 0; i + 1 < expect.size(); ++i)
            ASSERT_EQ(row[i], expect[i]) << "row " << y << " byte " << i;
        ASSERT_EQ(row[expect.size() - 1] & LastMask(w), expect.back() & LastMask(w));
    }
    TIFFClose(in);
}

TEST(EncodeDecode, RandomRowsOfManyWidthsRoundTrip) {
    // The seed is fixed, so a failing row comes back on the next run.
    std::mt19937 rng(7);
    // The widths lie around byte borders, around 64 where makeup codes begin, around 1792 where
    // the extended ones begin, and around 2560, the longest makeup run.
    for (int width : {1, 7, 8, 9, 63, 64, 65, 127, 128, 1728, 1792, 2560, 2561, 4960, 5200}) {
        for (int trial = 0; trial < 20; ++trial) {
            const int bytes = (width + 7) / 8;
            std::vector<quint8> row(std::size_t(bytes), 0xFF);
            // Runs of random lengths, long ones too, and rows ending in a run of 64 multiples.
            int x = 0;
            // Odd trials begin with black, which forces a white run of length 0 at the start of
            // the row.
            bool black = trial % 2 == 1;
            while (x < width) {
                // One trial in three uses runs of 1 to 8 pixels, the others up to 3000, which can
                // need two makeup codes in a row: 2624 is 2560 + 64.
                const int run = trial % 3 == 0 ? 1 + int(rng() % 8) : 1 + int(rng() % 3000);
                // A run may pass the row's end; the part beyond the width is dropped, and x then
                // ends the outer loop.
                for (int i = x; i < std::min(width, x + run); ++i)
                    if (black)
                        row[std::size_t(i >> 3)] &= quint8(~(0x80 >> (i & 7)));
                x += run;
                black = !black;
            }
            QByteArray coded;
            EncodeMhRow(row.data(), width, coded);
            EncodeMhRow(row.data(), width, coded); // twice: the second row starts where the first ends
            mh::RowDecoder d(reinterpret_cast<const quint8 *>(coded.constData()), std::size_t(coded.size()),
                             0);
            std::vector<quint8> back(static_cast<std::size_t>(bytes));
            for (int r = 0; r < 2; ++r) {
                ASSERT_TRUE(d.DecodeRow(width, back.data())) << width << "/" << trial;
                // Pixels are compared one by one up to the width, so the padding bits play no
                // part. Pixel 10 is bit 5 of byte 1.
                for (int i = 0; i < width; ++i)
                    ASSERT_EQ((back[std::size_t(i >> 3)] >> (7 - (i & 7))) & 1,
                              (row[std::size_t(i >> 3)] >> (7 - (i & 7))) & 1)
                        << "width " << width << " pixel " << i;
            }
            // The second row must use up the data exactly, with no byte left over or skipped too
            // many.
            EXPECT_EQ(d.Position(), std::size_t(coded.size()));
        }
    }
}

} // namespace
