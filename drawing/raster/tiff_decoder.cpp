#include "drawing/raster/tiff_decoder.h"

#include "drawing/draw_budget.h"
#include "drawing/drawing_reader.h"
#include "drawing/raster/picture_budget.h"
#include "drawing/raster_scale.h"
#include "util/image_errors.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t kMaxPixels = 256LL * 1024 * 1024;
// libtiff's fax decoder keeps run tables of 16 bytes per pixel of the width, cleared before the
// first row: a page wider than this (about 30 m at 400 dpi) is refused before they are made.
constexpr std::uint32_t kMaxFaxWidth = 1u << 22;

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

struct TiffCloser {
    void operator()(TIFF *t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// The compressed bytes of the page's strips or tiles that lie inside the data, each byte once
// however many strips point at it.
std::int64_t StoredBytes(TIFF *tif, std::int64_t dataSize) {
    const std::uint32_t n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    try {
        ranges.reserve(n);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int64_t at = std::int64_t(TIFFGetStrileOffset(tif, i));
        const std::int64_t count = std::int64_t(TIFFGetStrileByteCount(tif, i));
        if (at < 0 || at >= dataSize || count <= 0)
            continue;
        ranges.emplace_back(at, at + std::min(count, dataSize - at));
    }
    std::sort(ranges.begin(), ranges.end());
    std::int64_t total = 0, reached = 0;
    for (const auto &[from, to] : ranges) {
        total += std::max<std::int64_t>(0, to - std::max(from, reached));
        reached = std::max(reached, to);
    }
    return total;
}

// Whether `stored` compressed bytes can hold a page of `rowBytes` x `rows` at all: the least each
// compression needs (a G3/G4 row takes at least one bit; the dictionary coders expand at most a
// known factor). Compressions not listed are not judged.
bool DataCanHold(int compression, std::int64_t stored, std::int64_t rowBytes, std::int64_t rows) {
    const std::int64_t raw = rowBytes * rows;
    switch (compression) {
    case COMPRESSION_NONE:
        return stored >= raw;
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
        return stored * 8 >= rows;
    case COMPRESSION_PACKBITS:
        return stored * 64 >= raw; // two bytes give at most 128
    case COMPRESSION_LZW:
        return stored * 8 / 9 * 4096 >= raw; // a nine-bit code gives at most 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return stored * 1032 >= raw;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return stored * 1024 >= raw; // an 8 x 8 block of a sample takes two bits at least
    default:
        return true;
    }
}

// A one-bit picture turned over its diagonal (rows become columns).
QImage TransposeMono(const QImage &in) {
    QImage out(in.height(), in.width(), QImage::Format_Mono);
    if (out.isNull())
        return out;
    out.setColorTable(in.colorTable());
    out.fill(0);
    for (int y = 0; y < in.height(); ++y) {
        const uchar *src = in.constScanLine(y);
        const int byte = y >> 3;
        const uchar bit = uchar(0x80 >> (y & 7));
        for (int x = 0; x < in.width(); ++x)
            if (src[x >> 3] & (0x80 >> (x & 7)))
                out.scanLine(x)[byte] |= bit;
    }
    return out;
}

// The stored picture turned upright by the orientation tag (1..8).
QImage Upright(QImage image, int orientation) {
    if (orientation >= 5 && orientation <= 8) {
        if (image.format() == QImage::Format_Mono) {
            image = TransposeMono(image);
        } else {
            image = image.transformed(QTransform(0, 1, 1, 0, 0, 0));
        }
        if (image.isNull())
            return image;
        static const bool flipX[] = {false, true, true, false}, flipY[] = {false, false, true, true};
        const int k = orientation - 5;
        if (flipX[k] || flipY[k])
            image = image.mirrored(flipX[k], flipY[k]);
        return image;
    }
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        return image.mirrored(true, false);
    case ORIENTATION_BOTRIGHT:
        return image.mirrored(true, true);
    case ORIENTATION_BOTLEFT:
        return image.mirrored(false, true);
    default:
        return image;
    }
}

// The rows of a fax-coded page as libtiff's decoder hands over their runs (white first, then
// black, in turns): written in the picture's own sense and their black runs given to the fit.
struct FaxRows {
    uchar white = 0xFF; // a white byte of the picture
    int ink = 1;        // which run of a pair is black in the picture
    MonoRunReduction *fit = nullptr;
};
// libtiff's fill function has no context argument: the rows being read on this thread.
thread_local FaxRows *t_faxRows = nullptr;

void FlipBits(uchar *row, std::uint32_t from, std::uint32_t to) {
    const std::uint32_t first = from >> 3, last = (to - 1) >> 3;
    const uchar head = uchar(0xFF >> (from & 7)), tail = uchar(0xFF << (7 - ((to - 1) & 7)));
    if (first == last) {
        row[first] ^= uchar(head & tail);
        return;
    }
    row[first] ^= head;
    for (std::uint32_t i = first + 1; i < last; ++i)
        row[i] ^= 0xFF;
    row[last] ^= tail;
}

// Runs past the width are cut in place as libtiff's own filler does: the decoder reads them back as
// the next row's reference.
void FillFaxRow(unsigned char *buf, std::uint32_t *runs, std::uint32_t *erun, std::uint32_t lastx) {
    FaxRows &rows = *t_faxRows;
    std::memset(buf, rows.white, (std::size_t(lastx) + 7) / 8);
    if ((erun - runs) & 1)
        *erun++ = 0;
    std::uint32_t x = 0;
    for (; runs < erun; runs += 2) {
        for (int k = 0; k < 2; ++k) {
            std::uint32_t run = runs[k];
            if (x + run > lastx || run > lastx)
                run = runs[k] = lastx - x;
            if (run) {
                if (k == 1)
                    FlipBits(buf, x, x + run);
                if (k == rows.ink && rows.fit)
                    rows.fit->AddRun(int(x), int(x + run));
            }
            x += runs[k];
        }
    }
    if (rows.fit)
        rows.fit->EndRow();
}

using FaxFill = void (*)(unsigned char *, std::uint32_t *, std::uint32_t *, std::uint32_t);

bool IsFax(int compression) {
    return compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4 ||
           compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW;
}

// A one-bit page straight into a one-bit picture, row by row: bit 1 white. A fax-coded page has
// its rows written by our filler, and its fit picture made on the way when `fitSize` is not empty.
int ReadOneBit(TIFF *tif, std::uint32_t w, std::uint32_t h, bool minIsWhite, bool fax, QSize fitSize,
               TiffPage *page) {
    QImage image(int(w), int(h), QImage::Format_Mono);
    if (image.isNull())
        return LoadNoMemory;
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    const std::size_t rowBytes = (std::size_t(w) + 7) / 8;
    if (lineSize <= 0 || std::size_t(lineSize) < rowBytes)
        return LoadDamaged;
    FaxRows rows{uchar(minIsWhite ? 0xFF : 0x00), minIsWhite ? 1 : 0, nullptr};
    std::optional<MonoRunReduction> fit;
    if (fax && !fitSize.isEmpty()) {
        fit.emplace(QSize(int(w), int(h)), fitSize, QImage::Format_RGB32);
        if (!fit->IsNull())
            rows.fit = &*fit;
    }
    const bool ownFill = fax && TIFFSetField(tif, TIFFTAG_FAXFILLFUNC, FaxFill(&FillFaxRow)) == 1;
    if (!ownFill)
        rows.fit = nullptr;
    t_faxRows = &rows;
    struct Reset {
        ~Reset() { t_faxRows = nullptr; }
    } reset;
    // Rows are decoded in place when the picture's row holds libtiff's, else through a buffer.
    const std::size_t stride = std::size_t(image.bytesPerLine());
    const bool inPlace = std::size_t(lineSize) <= stride;
    std::vector<uchar> line;
    try {
        if (!inPlace)
            line.resize(std::size_t(lineSize));
    } catch (const std::bad_alloc &) {
        return LoadNoMemory;
    }
    uchar *const bits = image.bits();
    bool whole = true;
    for (std::uint32_t y = 0; y < h; ++y) {
        uchar *dst = bits + y * stride;
        uchar *src = inPlace ? dst : line.data();
        if (TIFFReadScanline(tif, src, y, 0) < 0) {
            if (y == 0)
                return LoadDamaged;
            // Rows past a damaged strip stay white.
            std::memset(dst, 0xff, stride * (h - y));
            whole = false;
            break;
        }
        if (minIsWhite && !ownFill) {
            for (std::size_t i = 0; i < rowBytes; ++i)
                dst[i] = uchar(~src[i]);
        } else if (!inPlace) {
            std::memcpy(dst, src, rowBytes);
        }
    }
    // A damaged page's rows may differ from the runs seen: its fit is made from the picture.
    if (rows.fit && whole)
        page->fit = rows.fit->Finish();
    page->image = std::move(image);
    return LoadOk;
}

// Any other page through libtiff's RGBA reader, in its stored orientation: a band of rows at a
// time straight into the picture, so the page costs its picture and one band.
int ReadRgba(TIFF *tif, std::uint32_t w, std::uint32_t h, int orientation, bool alpha, QImage *out) {
    QImage image(int(w), int(h), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return LoadNoMemory;
    char message[1024] = {};
    TIFFRGBAImage reader{};
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&reader, tif, 0, message))
        return LoadDamaged;
    struct End {
        TIFFRGBAImage *r;
        ~End() { TIFFRGBAImageEnd(r); }
    } end{&reader};
    // Asking for the page's own orientation leaves the rows as stored.
    reader.req_orientation = std::uint16_t(orientation);
    const std::uint32_t band = std::clamp<std::uint32_t>((4u << 20) / std::max<std::uint32_t>(w, 1), 1, h);
    std::vector<std::uint32_t> rgba;
    try {
        rgba.resize(std::size_t(w) * band);
    } catch (const std::bad_alloc &) {
        return LoadNoMemory;
    }
    for (std::uint32_t top = 0; top < h; top += band) {
        const std::uint32_t rows = std::min(band, h - top);
        reader.row_offset = int(top);
        reader.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader, rgba.data(), w, rows))
            return LoadDamaged;
        for (std::uint32_t y = 0; y < rows; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(int(top + y)));
            const std::uint32_t *src = rgba.data() + std::size_t(y) * w;
            for (std::uint32_t x = 0; x < w; ++x)
                row[x] = qRgba(int(TIFFGetR(src[x])), int(TIFFGetG(src[x])), int(TIFFGetB(src[x])),
                               int(TIFFGetA(src[x])));
        }
    }
    *out = std::move(image);
    return LoadOk;
}

} // namespace

bool IsTiffHead(QByteArrayView head) {
    return head.size() >= 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                                (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42));
}

TiffPage DecodeTiff(QByteArrayView data, FitPictureSize *fitSize) {
    TiffPage page;
    page.result = LoadDamaged;
    Memory memory{data, 0};
    TiffHandle tif(TIFFClientOpen("drawing", "rm", &memory, Read, Write, Seek, Close, Size, Map, Unmap));
    if (!tif)
        return page;
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 1, spp = 1, unit = RESUNIT_INCH, orientation = ORIENTATION_TOPLEFT,
                  compression = COMPRESSION_NONE, photometric = PHOTOMETRIC_MINISWHITE;
    float xres = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    const bool hasPhotometric = TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    // The stored resolution read as every raster's is (a page of no unit, or of more than 5000 dots an
    // inch, counts as 150).
    if (TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres) && xres > 0 && xres < 1e6f)
        page.dpi = GetImageResolution(int(std::lround(xres * 100)), 100,
                                      unit == RESUNIT_NONE         ? ImageUnitNone
                                      : unit == RESUNIT_CENTIMETER ? ImageUnitPerCentimetre
                                                                   : ImageUnitPerInch);
    if (w == 0 || h == 0 || bits == 0 || spp == 0)
        return page;
    if (std::int64_t(w) * h > kMaxPixels || (IsFax(compression) && w > kMaxFaxWidth)) {
        page.result = LoadNoMemory;
        return page;
    }
    // Refused before anything is allocated: a page its compressed data cannot hold.
    const std::int64_t rowBytes = (std::int64_t(w) * bits * spp + 7) / 8;
    if (!DataCanHold(compression, StoredBytes(tif.get(), data.size()), rowBytes, h))
        return page;
    if (orientation < 1 || orientation > 8)
        orientation = ORIENTATION_TOPLEFT;
    page.bitsPerPixel = bits * spp;
    QImage image;
    const bool oneBit =
        bits == 1 && spp == 1 && !TIFFIsTiled(tif.get()) &&
        (!hasPhotometric || photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
    int rc;
    if (oneBit) {
        // The fit is made on the way only for a page that is shown as stored.
        const bool fax = IsFax(compression);
        const QSize fit = fax && fitSize && orientation == ORIENTATION_TOPLEFT
                              ? fitSize->FitFor(QSize(int(w), int(h)), page.dpi)
                              : QSize();
        // The page, its fit, libtiff's line and, for a fax, its run tables.
        rc = picturebudget::Fits(
                 {picturebudget::PictureBytes(w, h, 1),
                  fit.isEmpty() ? 0 : picturebudget::PictureBytes(fit.width(), fit.height(), 32),
                  std::int64_t(TIFFScanlineSize(tif.get())), fax ? 16 * std::int64_t(w) : 0})
                 ? ReadOneBit(tif.get(), w, h, photometric == PHOTOMETRIC_MINISWHITE, fax, fit, &page)
                 : LoadNoMemory;
        image = std::exchange(page.image, QImage());
    } else {
        // Four bytes a pixel, as much again to turn a page stored on its side, and a band of rows.
        const std::int64_t picture = picturebudget::PictureBytes(w, h, 32);
        rc = picturebudget::Fits({picture, orientation >= 5 ? picture : 0, 4 << 20})
                 ? ReadRgba(tif.get(), w, h, orientation, spp == 2 || spp == 4, &image)
                 : LoadNoMemory;
    }
    tif.reset();
    if (rc != LoadOk) {
        page.result = rc;
        return page;
    }
    if (page.bitsPerPixel == 1 && image.format() != QImage::Format_Mono)
        image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    page.image = Upright(std::move(image), orientation);
    page.result = page.image.isNull() ? LoadNoMemory : LoadOk;
    return page;
}
