// What the readers' budget checks share with the drawing benchmark: a metafile made in memory that
// fills the object table, and the fit of a window of 640 x 480 as the drawing window asks it; the
// measure of a child process is in budget_child.h.
#pragma once

#include "drawing/raster/tiff_decoder.h"
#include "tests/support/budget_child.h"

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace testfiles {

// A TIFF written by libtiff: `write` sets the tags and writes the data.
template <class Write> QByteArray LibTiff(Write &&write) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("page.tif")).toLocal8Bit();
    TIFF *t = TIFFOpen(path.constData(), "w");
    if (!t)
        return {};
    write(t);
    TIFFClose(t);
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A little-endian TIFF of one page: `blob` at offset 8, then the directory of `tags` (rising, each
// of LONG values; offsets into the file are the caller's).
inline QByteArray HandTiff(const QByteArray &blob,
                           const std::vector<std::pair<int, std::vector<quint32>>> &tags) {
    QByteArray out("II*\0\0\0\0\0", 8);
    out += blob;
    if (out.size() & 1)
        out += '\0';
    qToLittleEndian<quint32>(quint32(out.size()), out.data() + 4);
    const qsizetype ifd = out.size();
    qsizetype arrays = ifd + 2 + 12 * qsizetype(tags.size()) + 4;
    QByteArray dir(arrays - ifd, '\0'), more;
    qToLittleEndian<quint16>(quint16(tags.size()), dir.data());
    for (std::size_t i = 0; i < tags.size(); ++i) {
        char *e = dir.data() + 2 + 12 * i;
        const auto &[tag, values] = tags[i];
        qToLittleEndian<quint16>(quint16(tag), e);
        qToLittleEndian<quint16>(4, e + 2);
        qToLittleEndian<quint32>(quint32(values.size()), e + 4);
        if (values.size() == 1) {
            qToLittleEndian<quint32>(values[0], e + 8);
            continue;
        }
        qToLittleEndian<quint32>(quint32(arrays + more.size()), e + 8);
        for (quint32 v : values) {
            char b[4];
            qToLittleEndian<quint32>(v, b);
            more.append(b, 4);
        }
    }
    return out + dir + more;
}

// A one-bit page 2^26 pixels wide and 4 high at 300 dpi, white, in 32 KB of Deflate.
inline QByteArray WideDeflateTiff() {
    return LibTiff([](TIFF *t) {
        const quint32 w = 1u << 26;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, 9);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        std::vector<uchar> row(w / 8, 0);
        for (quint32 y = 0; y < 4; ++y)
            TIFFWriteScanline(t, row.data(), y, 0);
    });
}

// A one-bit page of 16384 x 16384 in one tile of Group 4, white: 2 KB.
inline QByteArray TiledG4Tiff() {
    return LibTiff([](TIFF *t) {
        const quint32 w = 16384;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, w);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_TILEWIDTH, w);
        TIFFSetField(t, TIFFTAG_TILELENGTH, w);
        std::vector<uchar> tile(std::size_t(w) * w / 8, 0);
        TIFFWriteEncodedTile(t, 0, tile.data(), tmsize_t(tile.size()));
    });
}

// A grey page of 16384 x 16384 in 64 LZW strips that all point at one blob of about 5 KB.
inline QByteArray StripsOnOneBlobTiff() {
    const quint32 w = 16384, rows = 256;
    const QByteArray one = LibTiff([&](TIFF *t) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, rows);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
        std::vector<uchar> strip(std::size_t(w) * rows, 0x80);
        TIFFWriteEncodedStrip(t, 0, strip.data(), tmsize_t(strip.size()));
    });
    // libtiff puts the strip right after the header.
    const quint32 size = qFromLittleEndian<quint32>(one.constData() + 4) - 8;
    const QByteArray blob = one.mid(8, size);
    const std::vector<quint32> offsets(64, 8), counts(64, quint32(blob.size()));
    return HandTiff(blob, {{256, {w}},
                           {257, {64 * rows}},
                           {258, {8}},
                           {259, {COMPRESSION_LZW}},
                           {262, {PHOTOMETRIC_MINISBLACK}},
                           {273, offsets},
                           {277, {1}},
                           {278, {rows}},
                           {279, counts}});
}

// A JPEG-compressed grey page of 16384 x 16384 claimed in 186 bytes.
inline QByteArray JpegClaimTiff() {
    const QByteArray blob("\xFF\xD8\xFF\xDB\x00\x43\x00\x10\x0B\x0C\x0E\x0C\x0A\x10\x0E\x0D", 16);
    return HandTiff(blob, {{256, {16384}},
                           {257, {16384}},
                           {258, {8}},
                           {259, {COMPRESSION_JPEG}},
                           {262, {PHOTOMETRIC_MINISBLACK}},
                           {273, {8}},
                           {277, {1}},
                           {278, {16384}},
                           {279, {16}}});
}

// A metafile's records as the player reads them.
class MetafileRecords {
public:
    void Record(int function, const std::vector<int> &params) {
        Word(int(3 + params.size()) & 0xFFFF);
        Word(int(3 + params.size()) >> 16);
        Word(function);
        for (int p : params)
            Word(p);
        m_longest = std::max(m_longest, int(3 + params.size()));
        ++m_count;
    }
    // The records in the "QQ" wrapper over a box of 1000 x 800, with an object table of `objects`.
    QByteArray Wrapped(int objects) {
        Record(0, {});
        QByteArray wmf;
        const auto put = [&wmf](qint64 v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                wmf.append(char((v >> (8 * i)) & 0xFF));
        };
        put(1, 2);
        put(9, 2);
        put(0x300, 2);
        put((18 + m_body.size()) / 2, 4);
        put(objects, 2);
        put(m_longest, 4);
        put(0, 2);
        QByteArray qq(76, '\0');
        qq[0] = 'Q';
        qq[1] = 'Q';
        qToLittleEndian<qint16>(1, qq.data() + 2);
        qToLittleEndian<qint32>(1000, qq.data() + 16);
        qToLittleEndian<qint32>(800, qq.data() + 20);
        qToLittleEndian<qint32>(1000, qq.data() + 56);
        return qq + wmf + m_body;
    }

private:
    void Word(int v) {
        char b[2];
        qToLittleEndian<qint16>(qint16(v), b);
        m_body.append(b, 2);
    }
    QByteArray m_body;
    int m_longest = 3, m_count = 0;
};

// A metafile of 65,535 pens, each made and none deleted: every one takes a new slot of the object
// table.
inline QByteArray ManyPensMetafile() {
    MetafileRecords m;
    for (int i = 0; i < 65535; ++i)
        m.Record(0x02FA, {0, 1, 0, i & 0xFF, 0});
    m.Record(0x012D, {65534});
    m.Record(0x041B, {700, 900, 100, 100});
    return m.Wrapped(65535);
}

// One filled polygon of 16,000 points that cross each other all over the box (64 KB).
inline QByteArray SelfCrossingPolygonMetafile() {
    MetafileRecords m;
    m.Record(0x02FC, {0, 0, 0, 0}); // a solid black brush
    m.Record(0x012D, {0});
    std::vector<int> params{16000};
    for (int i = 0; i < 16000; ++i) {
        const double a = i * 2.399963; // the golden angle: every edge crosses the box
        params.push_back(int(500 + 480 * std::cos(a)));
        params.push_back(int(400 + 380 * std::sin(a * 1.0001)));
    }
    m.Record(0x0324, params);
    return m.Wrapped(1);
}

// One ExtTextOut of 32,000 glyphs, each advancing nothing, in a font as high as the box (96 KB).
inline QByteArray GiantTextMetafile() {
    MetafileRecords m;
    std::vector<int> font{-800, 0, 0, 0, 400, 0, 0, 0, 0};
    for (const char *c = "Arial\0\0"; c[0] || c[1]; c += 2)
        font.push_back(uchar(c[0]) | uchar(c[1]) << 8);
    font.push_back(0);
    m.Record(0x02FB, font);
    m.Record(0x012D, {0});
    std::vector<int> text{0, 100, 32000, 0};
    for (int i = 0; i < 16000; ++i)
        text.push_back('W' | 'M' << 8);
    for (int i = 0; i < 32000; ++i)
        text.push_back(0);
    m.Record(0x0A32, text);
    return m.Wrapped(1);
}

// DXF text of the given sections.
inline QByteArray Dxf(const QByteArray &blocks, const QByteArray &entities) {
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

inline QByteArray DxfBlock(const char *name, const QByteArray &entities) {
    return QByteArray("0\nBLOCK\n8\n0\n2\n") + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n" + entities +
           "0\nENDBLK\n";
}

// A MINSERT of `block`: `n` x `n` copies `spacing` apart.
inline QByteArray DxfMinsert(const char *block, int n, double spacing) {
    return QByteArray("0\nINSERT\n8\n0\n2\n") + block + "\n10\n0\n20\n0\n30\n0\n70\n" +
           QByteArray::number(n) + "\n71\n" + QByteArray::number(n) + "\n44\n" + QByteArray::number(spacing) +
           "\n45\n" + QByteArray::number(spacing) + "\n";
}

inline QByteArray DxfLine(double x0, double y0, double x1, double y1) {
    return "0\nLINE\n8\n0\n10\n" + QByteArray::number(x0) + "\n20\n" + QByteArray::number(y0) + "\n11\n" +
           QByteArray::number(x1) + "\n21\n" + QByteArray::number(y1) + "\n";
}

// Entities whose counts claim far more than they hold (and, for some, more than an int holds
// times the size of a point), between two good lines.
inline QByteArray DxfClaimedCounts() {
    return Dxf({}, DxfLine(0, 0, 10, 10) +
                       "0\nLWPOLYLINE\n8\n0\n90\n536870912\n70\n0\n10\n1\n20\n1\n10\n2\n20\n2\n"
                       "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n1000000000\n73\n1500000000\n74\n900000000\n"
                       "40\n0\n10\n0\n20\n0\n10\n1\n20\n1\n"
                       "0\nLEADER\n8\n0\n76\n2000000000\n10\n0\n20\n0\n10\n5\n20\n5\n" +
                       DxfLine(10, 0, 0, 10));
}

// 400 MINSERTs of 100 x 100 copies each: four million copies from 24 KB.
inline QByteArray DxfManyMinserts() {
    QByteArray entities;
    for (int i = 0; i < 400; ++i)
        entities += DxfMinsert("A", 100, 1);
    return Dxf(DxfBlock("A", DxfLine(0, 0, 0.5, 0.5)), entities);
}

// A circle as wide as the drawing copied 100 x 100 times, that copied 100 x 100 times, every copy
// on the same spot.
inline QByteArray DxfNestedCirclesOnOneSpot() {
    return Dxf(DxfBlock("A", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n100\n") +
                   DxfBlock("B", DxfMinsert("A", 100, 0)),
               DxfMinsert("B", 100, 0));
}

// A polyline of 3,000 half circles (bulge 1) in a block copied 100 x 100 times, that 100 x 100 times.
inline QByteArray DxfBulgedBlock() {
    QByteArray poly = "0\nLWPOLYLINE\n8\n0\n90\n3000\n70\n0\n";
    for (int i = 0; i < 3000; ++i)
        poly += "10\n" + QByteArray::number(i) + "\n20\n0\n42\n1\n";
    return Dxf(DxfBlock("A", poly) + DxfBlock("B", DxfMinsert("A", 100, 5000)), DxfMinsert("B", 100, 1));
}

// An MTEXT of 1 MB of formatting codes that never end with ';'.
inline QByteArray DxfEndlessCodes() {
    QByteArray mtext = "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n";
    const QByteArray chunk = QByteArray("\\H2x").repeated(62) + "AB";
    for (int i = 0; i < 4000; ++i)
        mtext += "3\n" + chunk + "\n";
    return Dxf({}, mtext + "1\nend\n");
}

// The fit of a window of 640 x 480, as the drawing window asks it.
class WindowFit : public FitPictureSize {
public:
    QSize FitFor(QSize page, int) override {
        const double s = std::min(640.0 / page.width(), 480.0 / page.height());
        return QSize(std::max(1, int(page.width() * s)), std::max(1, int(page.height() * s)));
    }
};

} // namespace testfiles
