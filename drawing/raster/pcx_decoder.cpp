/*
 * Turns a run-length coded PCX held in memory into a QImage. The header is checked and its sizes
 * are bounded first, so nothing is allocated for a picture the data or the budget cannot support.
 * All scan lines are then unpacked into one zeroed buffer, and the pixels are picked out of it as
 * direct colour or as palette indices. A null image means refusal, and the noMemory flag tells
 * want of memory from unusable data.
 */
#include "drawing/raster/pcx_decoder.h"

#include "drawing/raster/picture_budget.h"

#include <cstdint>
#include <new>
#include <vector>

namespace {

// Low byte first. There is no bounds check here: the callers read inside the 128-byte header,
// whose presence DecodePcx has tested.
unsigned U16(QByteArrayView d, int at) {
    return std::uint8_t(d[at]) | std::uint8_t(d[at + 1]) << 8;
}

constexpr int kHeader = 128;
constexpr std::int64_t kMaxPixels = 256LL * 1024 * 1024;

} // namespace

bool IsPcxHead(QByteArrayView head) {
    return head.size() >= 2 && std::uint8_t(head[0]) == 0x0A && std::uint8_t(head[1]) <= 5;
}

QImage DecodePcx(QByteArrayView d, int *dpi, bool *noMemory) {
    if (dpi)
        *dpi = 0;
    if (noMemory)
        *noMemory = false;
    if (d.size() < kHeader || !IsPcxHead(d) || std::uint8_t(d[2]) > 1)
        return {};
    const int bits = std::uint8_t(d[3]);
    const int x0 = int(U16(d, 4)), y0 = int(U16(d, 6)), x1 = int(U16(d, 8)), y1 = int(U16(d, 10));
    const int planes = std::uint8_t(d[65]);
    const int rowBytes = int(U16(d, 66));
    // The corners are inclusive: 0 to 639 is 640 pixels. Reversed corners give zero or less and
    // are refused next.
    const int width = x1 - x0 + 1, height = y1 - y0 + 1;
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxPixels)
        return {};
    const bool oneBitPlanes = bits == 1 && planes >= 1 && planes <= 4;
    const bool packed = planes == 1 && (bits == 2 || bits == 4 || bits == 8);
    const bool rgb = bits == 8 && (planes == 3 || planes == 4);
    if (!oneBitPlanes && !packed && !rgb)
        return {};
    // Bytes per line: at least what the width needs, and no more than that padded to an even count
    // and a few bytes over (a header may not ask for lines of any length).
    const std::int64_t needed = (std::int64_t(width) * bits + 7) / 8;
    // For 641 one-bit pixels, needed is 81, so 81 to 89 bytes a line pass. The lower bound also
    // keeps the pixel loops inside their own line.
    if (rowBytes < needed || rowBytes > needed + 8)
        return {};
    // A run of up to 63 bytes takes two bytes of data: no more lines than the data can hold.
    if (std::int64_t(rowBytes) * planes * height >
        (std::int64_t(d.size()) - kHeader) * 32 + std::int64_t(rowBytes) * planes)
        return {};
    if (dpi)
        *dpi = int(U16(d, 12));

    // Run-length decoding of every scan line (all planes of a line follow each other), then the
    // picture made of them (and a one-bit page's again, as Format_Mono).
    const std::int64_t lineBytes = std::int64_t(rowBytes) * planes;
    if (!picturebudget::Fits({lineBytes * height, picturebudget::PictureBytes(width, height, rgb ? 32 : 8),
                              oneBitPlanes ? picturebudget::PictureBytes(width, height, 1) : 0})) {
        if (noMemory)
            *noMemory = true;
        return {};
    }
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(std::size_t(lineBytes * height), 0);
    } catch (const std::bad_alloc &) {
        if (noMemory)
            *noMemory = true;
        return {};
    }
    qsizetype at = kHeader;
    std::size_t out = 0;
    // Runs may cross from one line or plane into the next, as only the end of the buffer stops
    // them. Data that ends early leaves the remaining bytes zero.
    while (out < pixels.size() && at < d.size()) {
        std::uint8_t b = std::uint8_t(d[at++]);
        std::size_t run = 1;
        // Two set top bits mark a count in the low six: C5 FF writes FF five times. A count of
        // zero uses up its value byte and writes nothing.
        if ((b & 0xC0) == 0xC0) {
            run = b & 0x3F;
            if (at >= d.size())
                break;
            b = std::uint8_t(d[at++]);
        }
        for (; run > 0 && out < pixels.size(); --run)
            pixels[out++] = b;
    }

    const auto line = [&](int y, int plane) {
        return pixels.data() + lineBytes * y + std::int64_t(rowBytes) * plane;
    };
    const auto outOfMemory = [&] {
        if (noMemory)
            *noMemory = true;
        return QImage();
    };
    if (rgb) {
        QImage image(width, height, QImage::Format_RGB32);
        if (image.isNull())
            return outOfMemory();
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            // A fourth plane is unpacked, since it takes up room in each line, but does not reach
            // the picture.
            for (int x = 0; x < width; ++x)
                row[x] = qRgb(line(y, 0)[x], line(y, 1)[x], line(y, 2)[x]);
        }
        return image;
    }

    // Palette: 16 colours in the header, or 256 at the end of the file after the marker 12.
    QList<QRgb> palette;
    const int colours = oneBitPlanes ? (1 << planes) : (1 << bits);
    if (colours == 2 && oneBitPlanes) {
        palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (bits == 8 && d.size() >= kHeader + 769 && std::uint8_t(d[d.size() - 769]) == 12) {
        // The size test before this keeps the marker and its 768 bytes clear of the header.
        const qsizetype p = d.size() - 768;
        for (int i = 0; i < 256; ++i)
            palette << qRgb(std::uint8_t(d[p + 3 * i]), std::uint8_t(d[p + 3 * i + 1]),
                            std::uint8_t(d[p + 3 * i + 2]));
    } else if (bits == 8) {
        for (int i = 0; i < 256; ++i)
            palette << qRgb(i, i, i);
    } else {
        for (int i = 0; i < 16; ++i)
            palette << qRgb(std::uint8_t(d[16 + 3 * i]), std::uint8_t(d[17 + 3 * i]),
                            std::uint8_t(d[18 + 3 * i]));
        palette.resize(colours);
    }

    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return outOfMemory();
    image.setColorTable(palette);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int index = 0;
            if (oneBitPlanes) {
                // Plane p supplies bit p of the index, leftmost pixel in the top bit: x = 10 reads
                // byte 1, shifted right by 5.
                for (int p = 0; p < planes; ++p)
                    index |= ((line(y, p)[x >> 3] >> (7 - (x & 7))) & 1) << p;
            } else {
                const std::int64_t bit = std::int64_t(x) * bits;
                // With 2 bits a pixel, x = 5 starts at bit 10: byte 1, shifted right by 4, masked
                // with 3.
                index = (line(y, 0)[bit >> 3] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1);
            }
            row[x] = std::uint8_t(std::min(index, int(palette.size()) - 1));
        }
    }
    if (colours == 2 && oneBitPlanes)
        return image.convertToFormat(QImage::Format_Mono);
    return image;
}
