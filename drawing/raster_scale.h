// Smooth reduction of one-bit pages: a scanned 300-dpi page shown small stays readable (grey
// area averages) instead of dropping most of its lines.
#pragma once

#include <QImage>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

// The one-bit image (white 1) reduced to `size` as 8-bit grey, each pixel the mean of the area it
// covers. Sizes at or above the source's are scaled without smoothing. `format` RGB32 gives the
// same greys ready to paint (a grey picture is converted at every paint).
QImage ReduceMono(const QImage &mono, QSize size, QImage::Format format = QImage::Format_Grayscale8);

// Any level picture (one-bit or grey) at `size`: smooth when reducing.
QImage ScaleLevel(const QImage &image, QSize size, QImage::Format format = QImage::Format_Grayscale8);

// Paints part `source` of the image onto `target`: smooth when reducing, pixels kept when enlarging.
void DrawMonoScaled(QPainter &painter, const QImage &image, const QRectF &source, const QRectF &target);

// Where each source sample goes when `from` samples are reduced to `to` (to <= from): a sample
// covers at most two output samples, the first getting `Share` (in 1/256) and the next the rest.
// Sample i covers [i * to, (i + 1) * to) and output sample c [c * from, (c + 1) * from) in units of
// 1/(from * to) of the line. Only the last sample starting in an output sample can be split, so the
// tables are by output sample: the page's own size costs nothing until its samples come.
// `totals` holds each output sample's sum of shares, so that a wholly black area gives 0 and a white
// one 255 whatever the rounding.
class AreaSplit {
public:
    AreaSplit(int from, int to);
    // The output sample where sample i starts.
    int First(int i) const { return int(qint64(i) * m_to / m_from); }
    // The first source sample starting in output sample c (c <= to).
    int Start(int c) const { return m_start[std::size_t(c)]; }
    // Sample i's share of its first output sample.
    int Share(int i) const {
        const qint64 a = qint64(i) * m_to, edge = (qint64(First(i)) + 1) * m_from;
        return a + m_to <= edge ? 256 : int(double(edge - a) * (256.0 / m_to));
    }
    std::vector<int> totals;

private:
    int m_from, m_to;
    std::vector<int> m_start;
};

// ReduceMono's area reduction made while a page is decoded: the black runs of each row in turn,
// top to bottom, and the same picture as ReduceMono of the whole page to a smaller `size` (null when
// `size` is not smaller).
class MonoRunReduction {
public:
    MonoRunReduction(QSize page, QSize size, QImage::Format format = QImage::Format_Grayscale8);
    bool IsNull() const { return m_out.isNull(); }
    // Black pixels [from, to) of the current row.
    void AddRun(int from, int to);
    // The current row is complete; the next one starts.
    void EndRow();
    // The picture once every row was given (rows not given count as white).
    QImage Finish();

private:
    void FinishOutputRow();

    QImage m_out;
    bool m_rgb = false;
    int m_width = 0, m_rows = 0, m_y = 0, m_oy = 0;
    std::optional<AreaSplit> m_xs, m_ys;
    std::vector<qint64> m_bounds;    // where each column's shares start, in 1/256 pixel
    std::vector<int> m_rowTotals;    // by output row
    std::vector<double> m_perColumn; // 255 over each column's total of shares
    quint64 m_weight[2] = {0, 0};    // the current row's shares of output rows m_oy and m_oy + 1
    std::vector<quint64> m_acc[2];   // black shares of output rows m_oy and m_oy + 1
    std::vector<quint64> m_inked[2];
};
