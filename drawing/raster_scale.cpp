#include "drawing/raster_scale.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Whole-factor box reduction of a one-bit image to grey: each output pixel counts the black
// pixels of a k x k block (the last blocks may be partial).
// Halving of a page whose sides are even and whose rows are whole bytes: a table gives the black
// counts of the four pixel pairs of a byte at once.
QImage HalveMono(const QImage &mono) {
    static const std::array<quint32, 256> pairs = [] {
        std::array<quint32, 256> t{};
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned i = 0; i < 4; ++i)
                t[v] |= quint32(std::popcount((v >> (6 - 2 * i)) & 3u)) << (8 * i);
        return t;
    }();
    const int ow = mono.width() / 2, oh = mono.height() / 2, bytes = mono.width() / 8;
    QImage out(ow, oh, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    static const std::array<uchar, 5> grey = {255, 191, 128, 64, 0};
    for (int oy = 0; oy < oh; ++oy) {
        const uchar *a = mono.constScanLine(2 * oy), *b = mono.constScanLine(2 * oy + 1);
        uchar *o = out.scanLine(oy);
        for (int x = 0; x < bytes; ++x) {
            const quint32 n = pairs[uchar(~a[x])] + pairs[uchar(~b[x])];
            o[4 * x] = grey[n & 0xFF];
            o[4 * x + 1] = grey[(n >> 8) & 0xFF];
            o[4 * x + 2] = grey[(n >> 16) & 0xFF];
            o[4 * x + 3] = grey[n >> 24];
        }
    }
    return out;
}

QImage BoxReduce(const QImage &mono, int k) {
    if (k == 2 && mono.width() % 8 == 0 && mono.height() % 2 == 0)
        return HalveMono(mono);
    const int w = mono.width(), h = mono.height();
    const int ow = (w + k - 1) / k, oh = (h + k - 1) / k;
    QImage out(ow, oh, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    std::vector<int> column(std::size_t(w) + 8);
    for (int x = 0; x < w + 8; ++x)
        column[std::size_t(x)] = x < w ? x / k : ow; // bits past the width go to a spare bucket
    const int bytes = (w + 7) / 8;
    const auto rowsOf = [&](int from, int to) {
        std::vector<int> sums(std::size_t(ow) + 1);
        for (int oy = from; oy < to; ++oy) {
            std::fill(sums.begin(), sums.end(), 0);
            const int y0 = oy * k, y1 = std::min(h, y0 + k);
            for (int y = y0; y < y1; ++y) {
                const uchar *row = mono.constScanLine(y);
                for (int b = 0; b < bytes; ++b) {
                    // Black pixels are counted: most bytes of a drawing are all white.
                    const unsigned v = unsigned(uchar(~row[b]));
                    if (!v)
                        continue;
                    const int x = b * 8;
                    const int c0 = column[std::size_t(x)];
                    if (c0 == column[std::size_t(x + 7)]) {
                        sums[std::size_t(c0)] += std::popcount(v);
                    } else {
                        for (int i = 0; i < 8; ++i)
                            if (v & (0x80u >> i))
                                ++sums[std::size_t(column[std::size_t(x + i)])];
                    }
                }
            }
            uchar *o = out.scanLine(oy);
            const int rows = y1 - y0;
            for (int ox = 0; ox < ow; ++ox) {
                const int cols = std::min(w, (ox + 1) * k) - ox * k;
                const int black = sums[std::size_t(ox)];
                o[ox] = uchar(255 - std::min(255, black * 255 / std::max(1, cols * rows)));
            }
        }
    };
    // Bands of output rows on several threads for large pages.
    const int bands = std::clamp(int(qint64(w) * h / 4000000), 1, 4);
    std::vector<std::thread> threads;
    for (int i = 1; i < bands; ++i)
        threads.emplace_back(rowsOf, oh * i / bands, oh * (i + 1) / bands);
    rowsOf(0, oh / bands);
    for (std::thread &t : threads)
        t.join();
    return out;
}

// Whole-factor box reduction of a grey picture.
QImage BoxReduceGrey(const QImage &grey, int k) {
    const int w = grey.width(), h = grey.height();
    const int ow = (w + k - 1) / k, oh = (h + k - 1) / k;
    QImage out(ow, oh, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    std::vector<int> sums(static_cast<std::size_t>(ow));
    for (int oy = 0; oy < oh; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = oy * k, y1 = std::min(h, y0 + k);
        for (int y = y0; y < y1; ++y) {
            const uchar *row = grey.constScanLine(y);
            for (int x = 0; x < w; ++x)
                sums[std::size_t(x / k)] += row[x];
        }
        uchar *o = out.scanLine(oy);
        for (int ox = 0; ox < ow; ++ox) {
            const int cols = std::min(w, (ox + 1) * k) - ox * k;
            o[ox] = uchar(sums[std::size_t(ox)] / std::max(1, cols * (y1 - y0)));
        }
    }
    return out;
}

// Area weights of a reduction from `from` to `to` samples: for each output sample the source
// samples it covers and their shares (in 1/4096).
struct Span {
    int first = 0;
    std::vector<int> weights;
};

std::vector<Span> AreaSpans(int from, int to) {
    std::vector<Span> spans(static_cast<std::size_t>(to));
    const double step = double(from) / to;
    for (int o = 0; o < to; ++o) {
        const double a = o * step, b = std::min(double(from), (o + 1) * step);
        Span &s = spans[static_cast<std::size_t>(o)];
        s.first = std::min(int(a), from - 1);
        int total = 0;
        for (int i = s.first; i < from && i < b; ++i) {
            const double cover = std::min(b, i + 1.0) - std::max(a, double(i));
            const int w = int(cover / (b - a) * 4096 + 0.5);
            s.weights.push_back(w);
            total += w;
        }
        if (!s.weights.empty())
            s.weights.back() += 4096 - total; // the shares sum to one
    }
    return spans;
}

// A grey picture reduced to any size in eight bits, never through a 32-bit copy: each output pixel
// the average of the area it covers.
QImage ScaleGrey(const QImage &grey, QSize size) {
    if (grey.isNull() || size.isEmpty())
        return {};
    const int k = std::max(1, std::min(grey.width() / size.width(), grey.height() / size.height()));
    const QImage src = k > 1 ? BoxReduceGrey(grey, k) : grey;
    if (src.isNull() || src.size() == size)
        return src;
    QImage out(size, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const std::vector<Span> xs = AreaSpans(src.width(), size.width()),
                            ys = AreaSpans(src.height(), size.height());
    std::vector<int> row(static_cast<std::size_t>(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        std::fill(row.begin(), row.end(), 0);
        const Span &sy = ys[static_cast<std::size_t>(y)];
        for (std::size_t j = 0; j < sy.weights.size(); ++j) {
            const uchar *line = src.constScanLine(sy.first + int(j));
            for (int x = 0; x < size.width(); ++x) {
                const Span &sx = xs[static_cast<std::size_t>(x)];
                int v = 0;
                for (std::size_t i = 0; i < sx.weights.size(); ++i)
                    v += line[sx.first + int(i)] * sx.weights[i];
                row[static_cast<std::size_t>(x)] += (v >> 6) * sy.weights[j];
            }
        }
        uchar *o = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            o[x] = uchar(std::clamp((row[static_cast<std::size_t>(x)] + (1 << 17)) >> 18, 0, 255));
    }
    return out;
}

// Where each source sample goes when `from` samples are reduced to `to` (to <= from): a sample
// covers at most two output samples, `first` getting `share` (in 1/256) and the next the rest.
// `totals` holds each output sample's sum of shares, so that a wholly black area gives 0 and a white
// one 255 whatever the rounding.
struct Split {
    struct Sample {
        int first, share;
    };
    std::vector<Sample> samples;
    std::vector<int> totals;
};

Split SplitOf(int from, int to) {
    Split s;
    s.samples.resize(std::size_t(from));
    s.totals.assign(std::size_t(to) + 1, 0);
    const double toShare = 256.0 / to;
    int c = 0;
    qint64 edge = from; // the end of output sample c
    for (int i = 0; i < from; ++i) {
        // Sample i covers [i * to, (i + 1) * to) in output units of 1/from.
        const qint64 a = qint64(i) * to, b = a + to;
        if (a >= edge) {
            ++c;
            edge += from;
        }
        const int share = b <= edge ? 256 : int(double(edge - a) * toShare);
        s.samples[std::size_t(i)] = {c, share};
        s.totals[std::size_t(c)] += share;
        s.totals[std::size_t(c) + 1] += 256 - share;
    }
    return s;
}

// The first word of eight bytes from `k` on holding a black pixel, `words` when none does.
int NextInked(const uchar *line, int k, int words) {
    for (; k < words; ++k) {
        quint64 word;
        std::memcpy(&word, line + 8 * k, 8);
        if (word != ~quint64(0))
            return k;
    }
    return words;
}

// A one-bit page (white 1) reduced to any smaller size by area averaging, the work going to black
// pixels only: a white run of the page (most of a drawing) costs one test per eight bytes.
QImage AreaReduceMono(const QImage &mono, QSize size, QImage::Format format) {
    static const std::array<uchar, 256> ones = [] {
        std::array<uchar, 256> t{};
        for (unsigned v = 0; v < 256; ++v)
            t[v] = uchar(std::popcount(v));
        return t;
    }();
    const int w = mono.width(), h = mono.height(), ow = size.width(), oh = size.height();
    const bool rgb = format == QImage::Format_RGB32;
    QImage out(size, rgb ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const Split xs = SplitOf(w, ow), ys = SplitOf(h, oh);
    // Per byte of a row (the last one partial): the output columns its pixels reach, for each of
    // them the pixels wholly inside it, and the pixels split between two.
    const int bytes = (w + 7) / 8;
    struct ByteSpan {
        int lo = 0, hi = 0, parts = 0;
        std::array<uchar, 9> whole{};
        uchar split = 0;
    };
    std::vector<ByteSpan> spans(static_cast<std::size_t>(bytes));
    for (int b = 0; b < bytes; ++b) {
        ByteSpan &span = spans[std::size_t(b)];
        const int x0 = 8 * b, x1 = std::min(w, x0 + 8) - 1;
        span.lo = xs.samples[std::size_t(x0)].first;
        span.hi = xs.samples[std::size_t(x1)].first + 1;
        for (int x = x0; x <= x1; ++x) {
            const Split::Sample &sample = xs.samples[std::size_t(x)];
            const uchar bit = uchar(0x80u >> (x - x0));
            if (sample.share < 256) {
                span.split |= bit;
            } else {
                const int d = sample.first - span.lo;
                span.whole[std::size_t(d)] |= bit;
                span.parts = std::max(span.parts, d + 1);
            }
        }
    }
    const unsigned lastMask = w % 8 ? (0xFF00u >> (w % 8)) & 0xFFu : 0xFFu;
    // Black shares of one source row by output column, and of the two output rows it reaches.
    std::vector<quint32> row(std::size_t(ow) + 2, 0);
    std::vector<quint64> acc0(std::size_t(ow) + 2, 0), acc1(std::size_t(ow) + 2, 0);
    std::vector<int> inked0, inked1, rowBytes; // columns of acc0, acc1 holding black; bytes of the row
    int current = 0;                           // the output row acc0 holds
    // 255 over each output column's total of shares, by which its black sums are turned into grey.
    std::vector<double> perColumn(std::size_t(ow) + 2, 0.0);
    for (int x = 0; x < ow; ++x)
        if (xs.totals[std::size_t(x)] > 0)
            perColumn[std::size_t(x)] = 255.0 / xs.totals[std::size_t(x)];
    const auto finish = [&] {
        uchar *o = out.scanLine(current);
        std::memset(o, 255, std::size_t(ow) * (rgb ? 4 : 1));
        const int rowTotal = ys.totals[std::size_t(current)];
        const double perRow = rowTotal > 0 ? 1.0 / rowTotal : 0.0;
        for (int x : inked0) {
            const double black = double(acc0[std::size_t(x)]) * perColumn[std::size_t(x)] * perRow;
            const int grey = 255 - std::min(255, int(black + 0.5));
            if (x < ow && rgb)
                reinterpret_cast<QRgb *>(o)[x] = qRgb(grey, grey, grey);
            else if (x < ow)
                o[x] = uchar(grey);
            acc0[std::size_t(x)] = 0;
        }
        inked0.clear();
        std::swap(acc0, acc1);
        std::swap(inked0, inked1);
        ++current;
    };
    const auto addByte = [&](int b, unsigned v) { // v: black bits, the first pixel the highest
        rowBytes.push_back(b);
        const ByteSpan &span = spans[std::size_t(b)];
        quint32 *at = row.data() + span.lo;
        for (int d = 0; d < span.parts; ++d)
            at[d] += quint32(ones[v & span.whole[std::size_t(d)]]) * 256;
        for (unsigned bits = v & span.split; bits; bits &= bits - 1) {
            const Split::Sample x = xs.samples[std::size_t(8 * b + 7 - std::countr_zero(bits))];
            row[std::size_t(x.first)] += quint32(x.share);
            row[std::size_t(x.first) + 1] += quint32(256 - x.share);
        }
    };
    const int words = (bytes - 1) / 8; // whole words before the last byte
    for (int y = 0; y < h; ++y) {
        const Split::Sample &ry = ys.samples[std::size_t(y)];
        while (current < ry.first)
            finish();
        const uchar *line = mono.constScanLine(y);
        for (int k = NextInked(line, 0, words); k < words; k = NextInked(line, k + 1, words))
            for (int i = 0; i < 8; ++i)
                if (const unsigned v = unsigned(uchar(~line[8 * k + i])))
                    addByte(8 * k + i, v);
        for (int b = 8 * words; b < bytes; ++b) {
            const unsigned v = unsigned(uchar(~line[b])) & (b == bytes - 1 ? lastMask : 0xFFu);
            if (v)
                addByte(b, v);
        }
        const quint64 share = quint64(ry.share);
        for (int b : rowBytes) {
            const ByteSpan &span = spans[std::size_t(b)];
            for (int x = span.lo; x <= span.hi; ++x) {
                const quint64 v = row[std::size_t(x)];
                if (!v)
                    continue;
                row[std::size_t(x)] = 0;
                if (share) {
                    if (!acc0[std::size_t(x)])
                        inked0.push_back(x);
                    acc0[std::size_t(x)] += v * share;
                }
                if (share < 256) {
                    if (!acc1[std::size_t(x)])
                        inked1.push_back(x);
                    acc1[std::size_t(x)] += v * (256 - share);
                }
            }
        }
        rowBytes.clear();
    }
    while (current < oh)
        finish();
    return out;
}

} // namespace

QImage ReduceMono(const QImage &mono, QSize size, QImage::Format format) {
    if (mono.isNull() || size.isEmpty())
        return {};
    if (size.width() >= mono.width() && size.height() >= mono.height())
        return mono.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (size.width() <= mono.width() && size.height() <= mono.height() &&
        mono.colorTable() == QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)})
        return AreaReduceMono(mono, size, format);
    // A whole-factor box first (fast on one-bit rows), then a smooth scale of the remainder.
    const int k = std::max(1, std::min(mono.width() / size.width(), mono.height() / size.height()));
    QImage grey = k > 1 ? BoxReduce(mono, k) : mono.convertToFormat(QImage::Format_Grayscale8);
    if (grey.size() == size)
        return grey;
    return ScaleGrey(grey, size);
}

QImage ScaleLevel(const QImage &image, QSize size, QImage::Format format) {
    if (image.format() == QImage::Format_Mono)
        return ReduceMono(image, size, format);
    if (image.format() == QImage::Format_Grayscale8 && size.width() <= image.width() &&
        size.height() <= image.height())
        return ScaleGrey(image, size);
    const bool reduce = size.width() < image.width() || size.height() < image.height();
    return image.scaled(size, Qt::IgnoreAspectRatio,
                        reduce ? Qt::SmoothTransformation : Qt::FastTransformation);
}

void DrawMonoScaled(QPainter &painter, const QImage &image, const QRectF &source, const QRectF &target) {
    const QRect src = source.toAlignedRect().intersected(image.rect());
    if (src.isEmpty() || target.isEmpty())
        return;
    if (target.width() < src.width() || target.height() < src.height()) {
        const QSize size = target.toAlignedRect().size();
        painter.drawImage(target.topLeft(), ScaleLevel(image.copy(src), size));
    } else {
        painter.drawImage(target, image, src);
    }
}
