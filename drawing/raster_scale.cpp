#include "drawing/raster_scale.h"

#include "drawing/draw_budget.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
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
    // Bits past the width go to a spare bucket.
    const auto column = [w, k, ow](int x) { return x < w ? x / k : ow; };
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
                    const int c0 = column(x);
                    if (c0 == column(x + 7)) {
                        sums[std::size_t(c0)] += std::popcount(v);
                    } else {
                        for (int i = 0; i < 8; ++i)
                            if (v & (0x80u >> i))
                                ++sums[std::size_t(column(x + i))];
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

// The set bits of a word, without the processor's own instruction (not in the base x86-64 set).
inline quint64 Ones(quint64 v) {
    v -= (v >> 1) & 0x5555555555555555u;
    v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return (v * 0x0101010101010101u) >> 56;
}

const std::array<quint8, 256> kOnes = [] {
    std::array<quint8, 256> t{};
    for (unsigned v = 0; v < 256; ++v)
        t[v] = quint8(std::popcount(v));
    return t;
}();

// A one-bit page (white 1) reduced to any smaller size by area averaging, the work going to black
// pixels only. Output row by output row: the source rows wholly inside it are first added bit by
// bit into a few words of counts (64 pixels at a time), the rows it shares with its neighbours kept
// apart with their shares; then each group of pixels of one output column is counted from those
// words at once. A white word costs a test per row.
// One output row from the black shares of its columns: grey where a column is marked inked, white
// elsewhere. The shares and marks are cleared for the next row.
void WriteGreyRow(uchar *o, int ow, bool rgb, int rowTotal, const std::vector<double> &perColumn,
                  std::vector<quint64> &acc, std::vector<quint64> &inked) {
    std::memset(o, 255, std::size_t(ow) * (rgb ? 4 : 1));
    const double perRow = rowTotal > 0 ? 1.0 / rowTotal : 0.0;
    for (std::size_t m = 0; m < inked.size(); ++m) {
        for (quint64 bits = inked[m]; bits; bits &= bits - 1) {
            const int x = int(64 * m) + std::countr_zero(bits);
            const double black = double(acc[std::size_t(x)]) * perColumn[std::size_t(x)] * perRow;
            const int grey = 255 - std::min(255, int(black + 0.5));
            if (x < ow && rgb)
                reinterpret_cast<QRgb *>(o)[x] = qRgb(grey, grey, grey);
            else if (x < ow)
                o[x] = uchar(grey);
            acc[std::size_t(x)] = 0;
        }
        inked[m] = 0;
    }
}

QImage AreaReduceMono(const QImage &mono, QSize size, QImage::Format format) {
    const int w = mono.width(), h = mono.height(), ow = size.width(), oh = size.height();
    const bool rgb = format == QImage::Format_RGB32;
    QImage out(size, rgb ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const AreaSplit xs(w, ow), ys(h, oh);
    // The pixels of a word (bit 63 its first) whose first output column is `column`, and of those
    // the one split with the next column (if any) with its share of `column` (256 when none). A
    // group of at most eight pixels is counted by a table (`shift` brings it to the low byte).
    struct Group {
        quint64 bits = 0, split = 0;
        int column = 0;
        quint32 share = 256;
        int shift = 0;
        bool wide = false;
    };
    // The share of each column's last pixel (256: not split).
    std::vector<quint32> lastShare(std::size_t(ow) + 1, 256);
    for (int c = 0; c < ow; ++c)
        lastShare[std::size_t(c)] = quint32(xs.Share(xs.Start(c + 1) - 1));
    // The group of word k that holds pixel x, whose column is at or after `column` (moved on to it:
    // along a row the columns come in order, so finding them costs a step per column at most).
    const auto groupAt = [&](int k, int x, int &column) {
        while (xs.Start(column + 1) <= x)
            ++column;
        Group g;
        g.column = column;
        const int start = std::max(xs.Start(g.column), 64 * k), next = xs.Start(g.column + 1);
        const int end = std::min({next, 64 * k + 64, w});
        const int lo = start - 64 * k, hi = end - 64 * k;
        g.bits = (~quint64(0) >> lo) & (hi == 64 ? ~quint64(0) : ~(~quint64(0) >> hi));
        if (lastShare[std::size_t(g.column)] < 256 && next - 1 < end) {
            g.split = quint64(1) << (63 - ((next - 1) & 63));
            g.share = lastShare[std::size_t(g.column)];
        }
        g.shift = 63 - ((end - 1) & 63);
        g.wide = end - start > 8;
        return g;
    };
    // A reduction by a factor of 16 or less finds its groups in a table by pixel (at most 16 entries
    // per output column): the common pages reduce at the speed of a lookup.
    std::vector<Group> groups;
    std::vector<quint32> groupOf;
    if (qint64(w) <= 16 * qint64(ow)) {
        groupOf.resize(std::size_t(w));
        int column = 0;
        for (int x = 0; x < w;) {
            const Group g = groupAt(x >> 6, x, column);
            const int end = 64 * (x >> 6) + 64 - g.shift;
            std::fill(groupOf.begin() + x, groupOf.begin() + end, quint32(groups.size()));
            groups.push_back(g);
            x = end;
        }
    }
    // The source rows of an output row: those wholly inside it, and the rows split with the row
    // above and below, each with its share of this one.
    struct Rows {
        int top = -1, bottom = -1, first = 0, end = 0;
        quint32 topShare = 0, bottomShare = 0;
    };
    const auto rowsOf = [&](int oy) {
        Rows r;
        r.first = ys.Start(oy);
        r.end = ys.Start(oy + 1);
        if (const int share = ys.Share(r.end - 1); share < 256) {
            r.bottom = --r.end;
            r.bottomShare = quint32(share);
        }
        if (oy > 0) {
            if (const int share = ys.Share(r.first - 1); share < 256) {
                r.top = r.first - 1;
                r.topShare = quint32(256 - share);
            }
        }
        return r;
    };
    // Black shares of the output row by column, with a bit per column that may hold black.
    const std::size_t masks = std::size_t(ow) / 64 + 1;
    std::vector<quint64> acc(std::size_t(ow) + 2, 0), inked(masks, 0);
    // 255 over each output column's total of shares, by which its black sums are turned into grey.
    std::vector<double> perColumn(std::size_t(ow) + 2, 0.0);
    for (int x = 0; x < ow; ++x)
        if (xs.totals[std::size_t(x)] > 0)
            perColumn[std::size_t(x)] = 255.0 / xs.totals[std::size_t(x)];
    const int bytes = (w + 7) / 8, words = (w + 63) / 64, fullWords = w / 64;
    const quint64 tailMask = w % 64 ? ~(~quint64(0) >> (w % 64)) : 0;
    // Black pixels of word k of a row, the first the highest bit.
    const auto blackOf = [&](const uchar *line, int k) {
        quint64 word = ~quint64(0);
        if (k < fullWords) {
            std::memcpy(&word, line + 8 * k, 8);
            return ~qFromBigEndian(word);
        }
        std::memcpy(&word, line + 8 * k, std::size_t(bytes - 8 * k));
        return ~qFromBigEndian(word) & tailMask;
    };
    std::vector<const uchar *> whole;
    std::vector<quint64> white(static_cast<std::size_t>(fullWords));
    std::array<quint64, 32> count{}; // bit j of the number of whole rows black at each pixel
    for (int oy = 0; oy < oh; ++oy) {
        const Rows r = rowsOf(oy);
        const uchar *top = r.top >= 0 ? mono.constScanLine(r.top) : nullptr;
        const uchar *bottom = r.bottom >= 0 ? mono.constScanLine(r.bottom) : nullptr;
        whole.clear();
        for (int y = r.first; y < r.end; ++y)
            whole.push_back(mono.constScanLine(y));
        const int used = std::bit_width(unsigned(whole.size()));
        const quint64 topShare = r.topShare, bottomShare = r.bottomShare;
        // Most words are white in every row of the output row: a pass along each row finds them.
        std::fill(white.begin(), white.end(), ~quint64(0));
        const auto mark = [&](const uchar *line) {
            for (int k = 0; k < fullWords; ++k) {
                quint64 word;
                std::memcpy(&word, line + 8 * k, 8);
                white[std::size_t(k)] &= word;
            }
        };
        if (top)
            mark(top);
        if (bottom)
            mark(bottom);
        for (const uchar *line : whole)
            mark(line);
        int column = 0;
        for (int k = 0; k < words; ++k) {
            if (k < fullWords && white[std::size_t(k)] == ~quint64(0))
                continue;
            const quint64 t = top ? blackOf(top, k) : 0, b = bottom ? blackOf(bottom, k) : 0;
            quint64 any = t | b;
            for (int j = 0; j < used; ++j)
                count[std::size_t(j)] = 0;
            for (const uchar *line : whole) {
                quint64 carry = blackOf(line, k);
                any |= carry;
                for (int j = 0; j < used; ++j) {
                    const quint64 next = count[std::size_t(j)] & carry;
                    count[std::size_t(j)] ^= carry;
                    carry = next;
                }
            }
            while (any) {
                const int x = 64 * k + std::countl_zero(any);
                Group found;
                const Group &g =
                    groupOf.empty() ? (found = groupAt(k, x, column)) : groups[groupOf[std::size_t(x)]];
                // Shares of the pixels wholly inside the column, and of the split one.
                const auto shares = [&](auto ones) {
                    quint64 inner = topShare * ones(t) + bottomShare * ones(b);
                    quint64 split = topShare * ((t & g.split) != 0) + bottomShare * ((b & g.split) != 0);
                    for (int j = 0; j < used; ++j) {
                        inner += (quint64(256) << j) * ones(count[std::size_t(j)]);
                        split += (quint64(256) << j) * ((count[std::size_t(j)] & g.split) != 0);
                    }
                    return std::pair(inner, split);
                };
                const quint64 inside = g.bits & ~g.split;
                const int shift = g.shift;
                const auto [inner, split] =
                    g.wide
                        ? shares([&](quint64 v) { return Ones(v & inside); })
                        : shares([&](quint64 v) { return quint64(kOnes[((v & inside) >> shift) & 0xFF]); });
                acc[std::size_t(g.column)] += 256 * inner + g.share * split;
                acc[std::size_t(g.column) + 1] += (256 - g.share) * split;
                inked[std::size_t(g.column) >> 6] |= quint64(1) << (g.column & 63);
                inked[std::size_t(g.column + 1) >> 6] |= quint64(1) << ((g.column + 1) & 63);
                any &= ~g.bits;
            }
        }
        WriteGreyRow(out.scanLine(oy), ow, rgb, ys.totals[std::size_t(oy)], perColumn, acc, inked);
    }
    return out;
}

} // namespace

AreaSplit::AreaSplit(int from, int to) : m_from(from), m_to(to) {
    m_start.resize(std::size_t(to) + 1);
    for (int c = 0; c <= to; ++c)
        m_start[std::size_t(c)] = int((qint64(c) * from + to - 1) / to);
    totals.assign(std::size_t(to) + 1, 0);
    for (int c = 0; c < to; ++c) {
        // Every output sample holds the start of at least one source sample (to <= from).
        const int n = m_start[std::size_t(c) + 1] - m_start[std::size_t(c)];
        const int share = Share(m_start[std::size_t(c) + 1] - 1);
        totals[std::size_t(c)] += 256 * (n - 1) + share;
        totals[std::size_t(c) + 1] += 256 - share;
    }
}

MonoRunReduction::MonoRunReduction(QSize page, QSize size, QImage::Format format) {
    const int w = page.width(), h = page.height(), ow = size.width(), oh = size.height();
    if (w <= 0 || h <= 0 || ow <= 0 || oh <= 0 || ow > w || oh > h || (ow == w && oh == h))
        return;
    m_rgb = format == QImage::Format_RGB32;
    m_out = QImage(size, m_rgb ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    if (m_out.isNull())
        return;
    try {
        m_width = w;
        m_rows = h;
        m_xs.emplace(w, ow);
        m_ys.emplace(h, oh);
        const AreaSplit &xs = *m_xs, &ys = *m_ys;
        // A pixel's shares go to its columns in order, so that the shares of the pixels before x fill the
        // columns one after another: a run's share of a column is where the two ranges meet.
        m_bounds.assign(std::size_t(ow) + 2, 0);
        for (int c = 0; c <= ow; ++c)
            m_bounds[std::size_t(c) + 1] = m_bounds[std::size_t(c)] + xs.totals[std::size_t(c)];
        m_rowTotals = ys.totals;
        m_perColumn.assign(std::size_t(ow) + 2, 0.0);
        for (int x = 0; x < ow; ++x)
            if (xs.totals[std::size_t(x)] > 0)
                m_perColumn[std::size_t(x)] = 255.0 / xs.totals[std::size_t(x)];
        for (int i = 0; i < 2; ++i) {
            m_acc[i].assign(std::size_t(ow) + 2, 0);
            m_inked[i].assign(std::size_t(ow) / 64 + 1, 0);
        }
        m_weight[0] = quint64(ys.Share(0));
        m_weight[1] = oh > 1 ? quint64(256 - ys.Share(0)) : 0;

    } catch (const std::bad_alloc &) {
        m_out = QImage(); // no fit made on the way: the window makes it from the page
    }
}

void MonoRunReduction::AddRun(int from, int to) {
    if (m_out.isNull() || m_y >= m_rows)
        return;
    from = std::clamp(from, 0, m_width);
    to = std::clamp(to, from, m_width);
    if (from == to)
        return;
    const int last = m_out.width();
    int c = m_xs->First(from);
    qint64 at = qint64(from) * 256;
    const qint64 end = qint64(to) * 256;
    quint64 *acc0 = m_acc[0].data(), *acc1 = m_acc[1].data();
    quint64 *ink0 = m_inked[0].data(), *ink1 = m_inked[1].data();
    const quint64 w0 = m_weight[0], w1 = m_weight[1];
    while (at < end && c <= last) {
        const qint64 next = std::min(end, m_bounds[std::size_t(c) + 1]);
        const quint64 share = quint64(next - at);
        if (share) {
            acc0[c] += w0 * share;
            ink0[c >> 6] |= quint64(1) << (c & 63);
            if (w1) {
                acc1[c] += w1 * share;
                ink1[c >> 6] |= quint64(1) << (c & 63);
            }
        }
        at = next;
        ++c;
    }
}

void MonoRunReduction::EndRow() {
    if (m_out.isNull() || m_y >= m_rows)
        return;
    if (++m_y == m_rows)
        return;
    const int first = m_ys->First(m_y), share = m_ys->Share(m_y);
    while (m_oy < first)
        FinishOutputRow();
    m_weight[0] = quint64(share);
    m_weight[1] = first + 1 < m_out.height() ? quint64(256 - share) : 0;
}

void MonoRunReduction::FinishOutputRow() {
    const int ow = m_out.width();
    WriteGreyRow(m_out.scanLine(m_oy), ow, m_rgb, m_rowTotals[std::size_t(m_oy)], m_perColumn, m_acc[0],
                 m_inked[0]);
    std::swap(m_acc[0], m_acc[1]);
    std::swap(m_inked[0], m_inked[1]);
    ++m_oy;
}

QImage MonoRunReduction::Finish() {
    if (m_out.isNull())
        return {};
    while (m_oy < m_out.height())
        FinishOutputRow();
    return std::exchange(m_out, QImage());
}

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

// A one-bit picture at `size` by the nearest pixel, a row at a time: no tables, and no picture
// of more than a bit a pixel on the way.
static QImage SampleMono(const QImage &mono, QSize size) {
    QImage out(size, QImage::Format_Mono);
    if (out.isNull())
        return out;
    out.setColorTable(mono.colorTable());
    const qint64 w = mono.width(), h = mono.height(), ow = size.width(), oh = size.height();
    for (qint64 oy = 0; oy < oh; ++oy) {
        const uchar *src = mono.constScanLine(int(oy * h / oh));
        uchar *dst = out.scanLine(int(oy));
        std::memset(dst, 0, std::size_t(out.bytesPerLine()));
        for (qint64 ox = 0; ox < ow; ++ox) {
            const qint64 sx = ox * w / ow;
            if (src[sx >> 3] & (0x80 >> (sx & 7)))
                dst[ox >> 3] |= uchar(0x80 >> (ox & 7));
        }
    }
    return out;
}

// ScaleLevel, its tables' allocation failures left to the caller.
static QImage ScaleLevelOrThrow(const QImage &image, QSize size, QImage::Format format) {
    // A smooth reduction keeps tables by the output's columns and rows (and, for small factors, by
    // the page's columns): a level whose tables are over the memory budget (a page tens of millions
    // of pixels wide) is made by dropping pixels instead.
    const qint64 tables =
        (qint64(size.width()) + size.height()) * 64 +
        (qint64(image.width()) <= 16 * qint64(size.width()) ? qint64(image.width()) * 4 : 0);
    const qint64 pixels = qint64(size.width()) * size.height() * (format == QImage::Format_RGB32 ? 4 : 1);
    if (!drawbudget::Fits(tables + pixels)) {
        if (image.format() != QImage::Format_Mono)
            return image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return SampleMono(image, size);
    }
    if (image.format() == QImage::Format_Mono)
        return ReduceMono(image, size, format);
    if (image.format() == QImage::Format_Grayscale8 && size.width() <= image.width() &&
        size.height() <= image.height())
        return ScaleGrey(image, size);
    const bool reduce = size.width() < image.width() || size.height() < image.height();
    return image.scaled(size, Qt::IgnoreAspectRatio,
                        reduce ? Qt::SmoothTransformation : Qt::FastTransformation);
}

QImage ScaleLevel(const QImage &image, QSize size, QImage::Format format) {
    try {
        return ScaleLevelOrThrow(image, size, format);
    } catch (const std::bad_alloc &) {
        return {}; // the caller says there is not enough memory
    }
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
