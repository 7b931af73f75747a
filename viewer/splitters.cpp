/*
 * Lays out a fixed row or column of panes from stored ideal sizes on top of QSplitter.
 * CreateStatic must come first: it sets the cell counts and fills the cells with place holders,
 * which CreateView swaps for the real panes. RecalcLayout turns ideal_ and min_ into sizes; a
 * resize triggers it only while laidOut_ is false, and the first visible layout or a dragged bar
 * sets that flag.
 */
#include "viewer/splitters.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

// A flat bar in the button-face colour.
class FlatHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override {
        // The base class is not called, so the style draws no grip on the bar.
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
    }
};

} // namespace

TStaticSplitter::TStaticSplitter(QWidget *parent) : QSplitter(parent) {
    setChildrenCollapsible(true);
    // A bar the user dragged is a real layout: a later resize (a bar of the frame shown or hidden) keeps
    // the user's place instead of laying the panes out again from the ideal sizes.
    connect(this, &QSplitter::splitterMoved, this, [this] { laidOut_ = true; });
}

bool TStaticSplitter::CreateStatic(int rows, int cols) {
    // A second call is refused too, since rows_ is no longer 0.
    if (rows_ != 0 || rows < 1 || cols < 1 || (rows > 1 && cols > 1))
        return false;
    rows_ = rows;
    cols_ = cols;
    setOrientation(rows > 1 ? Qt::Vertical : Qt::Horizontal);
    const int n = std::max(rows, cols);
    ideal_.fill(0, n);
    min_.fill(0, n);
    for (int i = 0; i < n; ++i)
        addWidget(new QWidget(this));
    return true;
}

int TStaticSplitter::Index(int row, int col) const {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_)
        return -1;
    // The position along the split: in a column of three, cell (2, 0) gives 2; in a row of three,
    // cell (0, 2) does.
    return rows_ > 1 ? row : col;
}

bool TStaticSplitter::CreateView(int row, int col, QWidget *pane, int size) {
    const int i = Index(row, col);
    if (i < 0 || !pane)
        return false;
    // Fetched before the swap, because afterwards the index names the new pane. The old widget is
    // deleted, so pointers to it from GetPane become invalid.
    QWidget *old = widget(i);
    replaceWidget(i, pane);
    delete old;
    setCollapsible(i, true);
    ideal_[i] = size;
    return true;
}

QWidget *TStaticSplitter::GetPane(int row, int col) const {
    const int i = Index(row, col);
    return i < 0 ? nullptr : widget(i);
}

void TStaticSplitter::SetRowInfo(int row, int ideal, int min) {
    // Ignored unless the splitter is a column of several rows. The values are only stored and take
    // effect at the next RecalcLayout.
    if (rows_ > 1 && row >= 0 && row < rows_) {
        ideal_[row] = ideal;
        min_[row] = min;
    }
}

void TStaticSplitter::SetColumnInfo(int col, int ideal, int min) {
    // A single cell counts as a row, so its sizes are kept here and not by SetRowInfo.
    if (rows_ == 1 && col >= 0 && col < cols_) {
        ideal_[col] = ideal;
        min_[col] = min;
    }
}

bool TStaticSplitter::GetRowInfo(int row, int &current, int &min) const {
    if (row < 0 || row >= rows_)
        return false;
    if (rows_ > 1) {
        current = sizes().value(row);
        min = min_[row];
    } else {
        // Across the split a row fills the whole inner height and has no minimum of its own.
        current = contentsRect().height();
        min = 0;
    }
    return true;
}

bool TStaticSplitter::GetColumnInfo(int col, int &current, int &min) const {
    if (col < 0 || col >= cols_)
        return false;
    if (rows_ == 1) {
        current = sizes().value(col);
        min = min_[col];
    } else {
        current = contentsRect().width();
        min = 0;
    }
    return true;
}

int TStaticSplitter::Available() const {
    const int n = count();
    const int extent = orientation() == Qt::Horizontal ? contentsRect().width() : contentsRect().height();
    // Three panes in 1000 pixels with 4-pixel bars share 992; an extent smaller than the bars
    // gives 0.
    return std::max(0, extent - std::max(0, n - 1) * handleWidth());
}

void TStaticSplitter::RecalcLayout() {
    const int n = count();
    if (n == 0)
        return;
    int left = Available();
    QList<int> s(n, 0);
    for (int i = 0; i < n - 1; ++i) {
        // An ideal size below the minimum closes the pane instead of being raised to it. With 992
        // available, ideals 300 and 20 and minimums of 50, the panes get 300, 0 and, for the last,
        // 692.
        const int want = ideal_[i] < std::max(min_[i], 1) ? 0 : ideal_[i];
        // When room is short the earlier panes are served first.
        s[i] = std::min(want, left);
        left -= s[i];
    }
    s[n - 1] = left;
    setSizes(s);
}

void TStaticSplitter::resizeEvent(QResizeEvent *event) {
    QSplitter::resizeEvent(event);
    // The ideal sizes set before the splitter had its size take effect at its first real layout.
    if (!laidOut_ && isVisible()) {
        // Set before the layout, so that a further resize does not start it again.
        laidOut_ = true;
        RecalcLayout();
    }
}

TThinSplitterWnd::TThinSplitterWnd(QWidget *parent) : TStaticSplitter(parent) {
    setHandleWidth(4);
    setFrameShape(QFrame::NoFrame);
    // The margin keeps the panes out of the band that paintEvent fills. It is taken once here, so
    // a later change of TopMargin alone does not move the panes.
    setContentsMargins(0, TopMargin, 0, 0);
    // The panes are resized when the bar is released, not during the drag.
    setOpaqueResize(false);
}

QSplitterHandle *TThinSplitterWnd::createHandle() {
    // QSplitter calls this as panes are added, which CreateStatic does after construction, so the
    // override is reached.
    return new FlatHandle(orientation(), this);
}

void TThinSplitterWnd::paintEvent(QPaintEvent *event) {
    QSplitter::paintEvent(event);
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), TopMargin), palette().color(QPalette::Button));
    if (DrawTopLine) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, 0, width() - 1, 0);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, 1, width() - 1, 1);
    }
}
