/*
 * Turns a page into a one-bit raster file held in memory. EncodePp brings the page to white 1 bits
 * with ToMono, derives a reduced copy and appends both behind a zeroed header, the reduced one
 * first. Each level's offset is read from the output size just before that level is appended, so
 * those steps cannot be swapped. EncodeLevel passes a level row by row to EncodeMhRow, which
 * measures alternating runs and packs their codes through BitWriter.
 */
#include "tools/ppencode/pp_encoder.h"

#include "drawing/pp/mh_codes.h"
#include "drawing/pp/pp_header.h"
#include "drawing/raster_scale.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Packs codes most significant bit first into a borrowed array. Fewer than 8 bits wait between
// calls: with 3 waiting, a 7-bit code makes 10, one byte goes out and 2 stay. Older bits above
// them in m_acc are cut off by the cast to char.
class BitWriter {
public:
    explicit BitWriter(QByteArray &out) : m_out(out) {}
    void Put(mh::Code c) {
        m_acc = (m_acc << c.length) | c.value;
        m_n += c.length;
        while (m_n >= 8) {
            m_n -= 8;
            m_out.append(char(m_acc >> m_n));
        }
    }
    void Align() {
        if (m_n) {
            m_out.append(char(m_acc << (8 - m_n)));
            m_n = 0;
        }
    }

private:
    QByteArray &m_out;
    std::uint64_t m_acc = 0;
    int m_n = 0;
};

// The first pixel from x on that is not of the run's colour (width when none is).
int RunEnd(const uchar *bits, int x, int width, bool black) {
    const int bytes = (width + 7) / 8;
    int b = x >> 3;
    // Bits of the other colour become 1.
    unsigned v = unsigned(uchar(black ? bits[b] : ~bits[b])) & (0xFFu >> (x & 7));
    while (!v) {
        if (++b >= bytes)
            return width;
        v = unsigned(uchar(black ? bits[b] : ~bits[b]));
    }
    // Padding bits can show a colour change beyond the row, hence the cut to the width.
    return std::min(width, b * 8 + std::countl_zero(uchar(v)));
}

void Put16(QByteArray &b, int at, quint16 v) {
    qToLittleEndian<quint16>(v, b.data() + at);
}
void Put32(QByteArray &b, int at, quint32 v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}

// Rows are coded independently: bands of a large page on several threads, joined in order.
void EncodeLevel(const QImage &mono, QByteArray &out) {
    const int h = mono.height();
    // One band for each four million pixels, from 1 to 4: 2480 x 3508 is 8,699,840 pixels and
    // gives 2.
    const int bands = std::clamp(int(qint64(mono.width()) * h / 4000000), 1, 4);
    std::vector<QByteArray> parts(static_cast<std::size_t>(bands));
    const auto band = [&](int i) {
        for (int y = h * i / bands; y < h * (i + 1) / bands; ++y)
            EncodeMhRow(mono.constScanLine(y), mono.width(), parts[std::size_t(i)]);
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < bands; ++i)
        threads.emplace_back(band, i);
    band(0);
    // The parts are read only after the joins; each thread appends to its own part, so no lock is
    // needed.
    for (std::thread &t : threads)
        t.join();
    for (const QByteArray &p : parts)
        out += p;
}

} // namespace

void EncodeMhRow(const uchar *bits, int width, QByteArray &out) {
    BitWriter w(out);
    int x = 0;
    bool black = false;
    bool endsInMakeup = false;
    // A row starts with a white run. If its first pixel is black, that run is 0 long and its code
    // is still written, which keeps the colours in step. A run of 70 becomes a makeup code for 64
    // and a terminating code for 6.
    while (x < width) {
        const int run = RunEnd(bits, x, width, black) - x;
        int rest = run;
        while (rest >= 64) {
            const int m = std::min(rest / 64 * 64, mh::MaxMakeupRun);
            w.Put(mh::MakeupCode(black, m));
            rest -= m;
        }
        x += run;
        if (x == width && rest == 0 && run > 0) {
            endsInMakeup = true; // the reader ends the row here and skips one byte
            break;
        }
        w.Put(black ? mh::BlackTerminating[std::size_t(rest)] : mh::WhiteTerminating[std::size_t(rest)]);
        black = !black;
    }
    w.Align();
    // That byte holds the terminating 0 of the colour (its first eight bits for black).
    if (endsInMakeup)
        out.append(char(black ? 0x0D : 0x35));
}

QImage ToMono(const QImage &image, int threshold) {
    if (image.format() == QImage::Format_Mono) {
        QImage m = image;
        if (m.color(1) != qRgb(255, 255, 255)) {
            m.invertPixels();
            m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        }
        return m;
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QImage m(grey.size(), QImage::Format_Mono);
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *g = grey.constScanLine(y);
        uchar *o = m.scanLine(y);
        std::fill(o, o + m.bytesPerLine(), 0xFF);
        for (int x = 0; x < grey.width(); ++x)
            if (g[x] < threshold)
                o[x >> 3] &= uchar(~(0x80 >> (x & 7)));
    }
    return m;
}

QByteArray EncodePp(const QImage &page, const PpEncodeOptions &options) {
    const QImage full = ToMono(page);
    const int w = full.width(), h = full.height();
    int s = 256;
    // The scale is in 256ths: 128000 is 500 * 256 and 110080 is 430 * 256. A page of 2480 x 3508
    // gives min(51, 31) = 31 and so an overview of 301 x 425.
    if (w > 500 || h > 430)
        s = std::min(128000 / w, 110080 / h);
    const QSize overviewSize(std::max(1, (w * s + 255) / 256), std::max(1, (h * s + 255) / 256));
    // A threshold above half keeps thin lines of the reduced page.
    const QImage overview = s == 256 ? full : ToMono(ReduceMono(full, overviewSize), 224);

    QByteArray out(RasterHeaderSize, '\0');
    Put16(out, 0, RasterMagic);
    Put16(out, 2, quint16(options.kind));
    Put32(out, 32, quint32(overview.width()));
    Put32(out, 36, quint32(overview.height()));
    Put32(out, 40, quint32(out.size()));
    EncodeLevel(overview, out);
    Put32(out, 4, quint32(w));
    Put32(out, 8, quint32(h));
    Put32(out, 12, quint32(out.size()));
    EncodeLevel(full, out);
    Put16(out, 20, quint16(options.resolution));
    // Kind 3 stores the scale itself, other kinds the whole-number reduction, such as 256 / 31 =
    // 8.
    Put16(out, 48, quint16(options.kind == 3 ? s : std::max(1, 256 / std::max(1, s))));
    return out;
}
