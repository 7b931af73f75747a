#include "drawing/raster_scale.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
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

} // namespace

QImage ReduceMono(const QImage &mono, QSize size) {
    if (mono.isNull() || size.isEmpty())
        return {};
    if (size.width() >= mono.width() && size.height() >= mono.height())
        return mono.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // A whole-factor box first (fast on one-bit rows), then a smooth scale of the remainder.
    const int k = std::max(1, std::min(mono.width() / size.width(), mono.height() / size.height()));
    QImage grey = k > 1 ? BoxReduce(mono, k) : mono.convertToFormat(QImage::Format_Grayscale8);
    if (grey.size() == size)
        return grey;
    return ScaleGrey(grey, size);
}

QImage ScaleLevel(const QImage &image, QSize size) {
    if (image.format() == QImage::Format_Mono)
        return ReduceMono(image, size);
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
