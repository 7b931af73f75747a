// The viewer's static splitters: a fixed row or column of panes whose sizes the frame sets as ideal
// sizes; a pane given 0 disappears and the last pane takes what is left.
#pragma once

#include <QSplitter>
#include <QVector>

class TDrawViewFrame;

class TStaticSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TStaticSplitter(QWidget *parent = nullptr);

    // One row of `cols` panes or one column of `rows` panes, each an empty place holder until
    // CreateView fills it; false for any other shape.
    bool CreateStatic(int rows, int cols);
    // Puts `pane` into the cell; its initial ideal size along the split is `size` (0: none).
    bool CreateView(int row, int col, QWidget *pane, int size = 0);
    QWidget *GetPane(int row, int col) const;
    int Rows() const { return rows_; }
    int Columns() const { return cols_; }

    void SetRowInfo(int row, int ideal, int min);
    void SetColumnInfo(int col, int ideal, int min);
    // The current size of a row (height) or column (width); false for a cell that does not exist.
    bool GetRowInfo(int row, int &current, int &min) const;
    bool GetColumnInfo(int col, int &current, int &min) const;
    // Lays the panes out from their ideal sizes.
    void RecalcLayout();

    TDrawViewFrame *OwnerFrame = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    int Index(int row, int col) const;
    // The room the panes share along the split, without the bars.
    int Available() const;

    int rows_ = 0;
    int cols_ = 0;
    QVector<int> ideal_;
    QVector<int> min_;
    bool laidOut_ = false;
};

// The main splitter between the drawing side and the list side.
class TMainSplitterWnd : public TStaticSplitter {
    Q_OBJECT
public:
    using TStaticSplitter::TStaticSplitter;
};

// The tree, service and side-scroll splitters.
class TPartTreeSplitter : public TStaticSplitter {
    Q_OBJECT
public:
    using TStaticSplitter::TStaticSplitter;
};

// The outer splitter of big-button mode: 4-pixel flat bars, no border, and an 8-pixel band with an
// etched line above the panes.
class TThinSplitterWnd : public TStaticSplitter {
    Q_OBJECT
public:
    explicit TThinSplitterWnd(QWidget *parent = nullptr);

    int TopMargin = 8;
    bool DrawTopLine = true;

protected:
    QSplitterHandle *createHandle() override;
    void paintEvent(QPaintEvent *event) override;
};
