/*
 * Prints a note page: header text, page number, then the image, whose first two bytes decide how
 * it is decoded. Rasters marked with RasterMagic are decoded row by row and drawn in bands placed
 * by LayoutNoteRaster; others, metafiles excepted, go through ImageRasterReader in one piece.
 * NoteBlob and NoteFileName locate a page's bytes for a caller, and PrintNotePage fetches them
 * through the callback it is given. PrintNotePage also steps NotePrintState, which tells the
 * caller whether to print another page.
 */
#include "print/note_pages.h"

#include "drawing/pp/mh_codes.h"
#include "drawing/pp/pp_header.h"
#include "drawing/raster/image_raster_reader.h"
#include "print/drawing_page.h"
#include "print/print_canvas.h"
#include "print/print_metrics.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>

namespace {

quint32 Le32(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.data() + at);
}
quint16 Le16(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.data() + at);
}

// A row that fails to decode still gives true, since the bands up to there are drawn; false means
// nothing was drawn.
bool PrintOwnRaster(PrintCanvas &canvas, QByteArrayView bytes, const NoteRasterHeader &hd) {
    const QSize page = canvas.PageSize();
    const NoteImageLayout L =
        LayoutNoteRaster(hd.width, hd.height, hd.resolution, page, canvas.DpiX(), canvas.DpiY());
    if (L.w <= 0 || L.h <= 0 || L.band <= 0)
        return false;
    constexpr int BandRows = 16;
    QImage band(hd.width, BandRows, QImage::Format_Mono);
    if (band.isNull())
        return false;
    band.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mh::RowDecoder rows(reinterpret_cast<const quint8 *>(bytes.data()), std::size_t(bytes.size()),
                        hd.rowOffset);
    int along = L.turned ? L.x : L.y;
    bool ok = true;
    for (int row = 0; row < hd.height && ok; row += BandRows) {
        // Index 1 is white, so rows missing from a short last band stay blank; that band is still
        // drawn at full depth.
        band.fill(1);
        for (int r = 0; r < BandRows && row + r < hd.height; ++r) {
            if (!rows.DecodeRow(hd.width, band.scanLine(r))) {
                // The band in progress ends here and the rest of the image is not printed.
                ok = false;
                break;
            }
        }
        if (!L.turned) {
            const int dw = L.w == hd.width ? L.w + 2 : L.w;
            canvas.DrawImage(QRect(L.x, along, dw, L.band), band);
        } else {
            const int dh = L.h == hd.width ? L.h + 2 : L.h;
            // Turning counterclockwise puts the image's top at the left, so the bands advance in
            // x.
            canvas.DrawImage(QRect(along, L.y, L.band, dh), band.transformed(QTransform().rotate(-90)));
        }
        along += L.band;
    }
    return true;
}

bool PrintOtherRaster(PrintCanvas &canvas, QByteArrayView bytes, int imageTop) {
    // Read as the note window reads it: one-bit TIFF and PCX too, which Qt's plugins do not read.
    ImageRasterReader reader;
    if (reader.Open({bytes.toByteArray(), {}}) != LoadOk || reader.Image().isNull())
        return false;
    const QImage &image = reader.Image();
    const QSize page = canvas.PageSize();
    DrawingPlacement p = PlaceImageRaster(QSizeF(image.size()), page, imageTop);
    p.rect.moveLeft(std::max(0, page.width() - p.rect.width()) / 2);
    canvas.DrawImage(p.rect, image);
    return true;
}

} // namespace

int NoteBlob::PageCount() const {
    if (m_blob.size() < 4)
        return 0;
    const qint32 n = qint32(Le32(m_blob, 0));
    return std::max(0, n);
}

// There is no table of offsets, so the sizes are walked from the start: if page 1 has 10 bytes,
// page 2's size stands at offset 18 and its data at 22.
QByteArrayView NoteBlob::Page(int p) const {
    if (p < 1 || p > PageCount())
        return {};
    qsizetype at = 4;
    for (int i = 1; i <= p; ++i) {
        if (m_blob.size() - at < 4)
            return {};
        const quint32 size = Le32(m_blob, at);
        at += 4;
        // Comparing with the bytes left keeps the position inside the blob, which sliced requires.
        if (qint64(size) > m_blob.size() - at)
            return {};
        if (i == p)
            return m_blob.sliced(at, qsizetype(size));
        at += qsizetype(size);
    }
    return {};
}

int NoteBlob::IntactPages() const {
    const int count = PageCount();
    qsizetype at = 4;
    for (int i = 0; i < count; ++i) {
        if (m_blob.size() - at < 4)
            return i;
        const quint32 size = Le32(m_blob, at);
        at += 4;
        if (qint64(size) > m_blob.size() - at)
            return i;
        at += qsizetype(size);
    }
    return count;
}

QString NoteFileName(const QString &dataFolder, const QString &fileList, int page) {
    // Entries have a fixed 7 characters: page 2 needs a list of 14 and takes characters 7 to 13,
    // where 0012A01 gives NOTE0012.A01. The product is 64-bit, so a huge page number cannot
    // overflow it.
    if (page < 1 || qint64(page) * 7 > fileList.size())
        return {};
    const QString entry = fileList.mid((page - 1) * 7, 7);
    // A separator or colon in the entry could make the name point out of the data folder.
    for (QChar c : entry)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('.') ||
            c == QLatin1Char(':') || c.unicode() < 0x20 || c.isSpace())
            return {};
    const QString name = QStringLiteral("NOTE") + entry.left(4) + QLatin1Char('.') + entry.mid(4, 3);
    return dataFolder.isEmpty() ? name : dataFolder + QLatin1Char('/') + name;
}

std::optional<NoteRasterHeader> ReadNoteRasterHeader(QByteArrayView bytes) {
    if (bytes.size() < RasterHeaderSize || Le16(bytes, 0) != RasterMagic)
        return std::nullopt;
    NoteRasterHeader h;
    // Only the low 16 bits of the sizes count, as for the drawing window.
    const quint32 w = Le16(bytes, 4), hgt = Le16(bytes, 8);
    h.rowOffset = Le32(bytes, 12);
    h.resolution = qint16(Le16(bytes, 20));
    // The area is limited as well as the sides, and the rows must begin inside the bytes.
    if (w == 0 || hgt == 0 || w > quint32(RasterMaxSide) || hgt > quint32(RasterMaxSide) ||
        qint64(w) * hgt > RasterMaxPixels || qint64(h.rowOffset) >= bytes.size())
        return std::nullopt;
    h.width = int(w);
    h.height = int(hgt);
    return h;
}

NoteImageLayout LayoutNoteRaster(int width, int height, int resolution, QSize page, int dpiX, int dpiY) {
    NoteImageLayout L;
    const int W = page.width(), H = page.height();
    const int f = resolution == 300 ? 1 : 2;
    const int u = resolution == 300 ? 16 : 32;
    // Sizes are counted in 1/300 inch, and any resolution but 300 doubles them: a width of 1300
    // then gives 2600 and is turned, while 2480 at 300 is not.
    L.turned = qint64(f) * width > 2550;
    qint64 w = qint64(dpiX) * f * width / 300, h = qint64(dpiY) * f * height / 300;
    if (L.turned) {
        w = qint64(dpiX) * f * height / 300;
        h = qint64(dpiY) * f * width / 300;
    }
    if (w <= 0 || h <= 0)
        return L;
    int n = u;
    if (w > W || h > H) {
        const double s = std::min(double(W) / double(w), double(H) / double(h));
        // n is rounded down first and the size recomputed from it, so that size and band depth
        // shrink together: a factor of 0.97 makes 16 into 15 and the width 15/16 of itself. When n
        // falls to 0 the size does too, and PrintOwnRaster draws nothing.
        n = int(u * s);
        w = n * w / u;
        h = n * h / u;
    }
    L.n = n;
    L.w = int(w);
    L.h = int(h);
    L.band = int(qint64(dpiY) * n / 300);
    const int imageTop = int(qint64(dpiX) * 100 / 300);
    L.x = std::max(0, W - L.w) / 2;
    L.y = L.turned ? std::max(imageTop, std::max(0, H - L.h) / 2) : imageTop;
    return L;
}

bool PrintNoteImage(PrintCanvas &canvas, QByteArrayView bytes) {
    if (bytes.size() < 2)
        return false;
    if (Le16(bytes, 0) == RasterMagic) {
        const auto header = ReadNoteRasterHeader(bytes);
        return header && PrintOwnRaster(canvas, bytes, *header);
    }
    if (bytes.size() >= 2 && Le16(bytes, 0) == 0x5151) // a metafile: not printed on note pages
        return false;
    return PrintOtherRaster(canvas, bytes, int(qint64(canvas.DpiX()) * 100 / 300));
}

void PrintNotePage(PrintCanvas &canvas, PrintFontCache &fonts, NotePrintState &state, int pageNumber,
                   const NotePageBytes &bytes) {
    const QSize page = canvas.PageSize();
    const int headerLeft = int(qint64(canvas.DpiX()) * 150 / 300);
    const int footerRise = int(qint64(canvas.DpiX()) * 38 / 300);
    fonts.Select(JobTitleFont());
    canvas.DrawText(headerLeft, 0, state.code + QStringLiteral("  ") + state.description);
    fonts.Select(JobTextFont());
    canvas.DrawText(page.width() / 2, page.height() - footerRise, QString::asprintf("%3d", pageNumber));
    if (bytes) {
        const QByteArray data = bytes(state.currentPage);
        PrintNoteImage(canvas, data);
    }
    // With allPages the state advances after printing: for 3 pages starting at 1, the calls for 1
    // and 2 ask for another, and the call for 3 clears allPages and returns to savedPage, which
    // the caller must have set beforehand.
    if (state.allPages) {
        state.continuePrinting = state.currentPage < state.pageCount;
        ++state.currentPage;
        if (!state.continuePrinting) {
            state.allPages = false;
            state.currentPage = state.savedPage;
        }
    } else {
        state.continuePrinting = false;
    }
}
