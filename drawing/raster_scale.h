// Smooth reduction of one-bit pages: a scanned 300-dpi page shown small stays readable (grey
// area averages) instead of dropping most of its lines.
#pragma once

#include <QImage>
#include <QRectF>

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
    std::vector<int> m_columnOf;                          // each pixel's first output column
    std::vector<qint64> m_bounds;                         // where each column's shares start, in 1/256 pixel
    std::vector<int> m_rowFirst, m_rowShare, m_rowTotals; // by source row; totals by output row
    std::vector<double> m_perColumn;                      // 255 over each column's total of shares
    quint64 m_weight[2] = {0, 0};  // the current row's shares of output rows m_oy and m_oy + 1
    std::vector<quint64> m_acc[2]; // black shares of output rows m_oy and m_oy + 1
    std::vector<quint64> m_inked[2];
};
