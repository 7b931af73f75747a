#include "drawing/raster/tiff_decoder.h"

#include "drawing/drawing_reader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t kMaxPixels = 256LL * 1024 * 1024;

struct Memory {
    QByteArrayView data;
    toff_t at = 0;
};

tmsize_t Read(thandle_t h, void *buf, tmsize_t size) {
    auto *m = static_cast<Memory *>(h);
    if (size < 0 || m->at >= toff_t(m->data.size()))
        return 0;
    const tmsize_t n = std::min<tmsize_t>(size, tmsize_t(m->data.size()) - tmsize_t(m->at));
    std::memcpy(buf, m->data.data() + m->at, size_t(n));
    m->at += toff_t(n);
    return n;
}
tmsize_t Write(thandle_t, void *, tmsize_t) {
    return 0;
}
toff_t Seek(thandle_t h, toff_t off, int whence) {
    auto *m = static_cast<Memory *>(h);
    toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? toff_t(m->data.size()) : 0;
    m->at = base + off;
    return m->at;
}
int Close(thandle_t) {
    return 0;
}
toff_t Size(thandle_t h) {
    return toff_t(static_cast<Memory *>(h)->data.size());
}
int Map(thandle_t, void **, toff_t *) {
    return 0;
}
void Unmap(thandle_t, void *, toff_t) {}

} // namespace

bool IsTiffHead(QByteArrayView head) {
    return head.size() >= 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                                (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42));
}

TiffPage DecodeTiff(QByteArrayView data) {
    TiffPage page;
    page.result = LoadDamaged;
    Memory memory{data, 0};
    TIFF *tif = TIFFClientOpen("drawing", "rm", &memory, Read, Write, Seek, Close, Size, Map, Unmap);
    if (!tif)
        return page;
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 1, spp = 1, unit = RESUNIT_INCH;
    float xres = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && xres > 0 && xres < 1e6f)
        page.dpi = int(unit == RESUNIT_CENTIMETER ? xres * 2.54f + 0.5f : xres + 0.5f);
    if (w == 0 || h == 0) {
        TIFFClose(tif);
        return page;
    }
    if (std::int64_t(w) * h > kMaxPixels) {
        TIFFClose(tif);
        page.result = LoadNoMemory;
        return page;
    }
    std::vector<std::uint32_t> rgba;
    try {
        rgba.resize(std::size_t(w) * h);
    } catch (const std::bad_alloc &) {
        TIFFClose(tif);
        page.result = LoadNoMemory;
        return page;
    }
    const int ok = TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!ok)
        return page;
    page.bitsPerPixel = bits * spp;
    const bool alpha = spp == 2 || spp == 4;
    QImage image(int(w), int(h), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        page.result = LoadNoMemory;
        return page;
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        const std::uint32_t *src = rgba.data() + std::size_t(y) * w;
        for (std::uint32_t x = 0; x < w; ++x)
            row[x] = qRgba(int(TIFFGetR(src[x])), int(TIFFGetG(src[x])), int(TIFFGetB(src[x])),
                           int(TIFFGetA(src[x])));
    }
    page.image = page.bitsPerPixel == 1 ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                        : std::move(image);
    page.result = page.image.isNull() ? LoadNoMemory : LoadOk;
    return page;
}
