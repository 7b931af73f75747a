// The list and report grid: a table view over a model of ours, driven by cell operations on rows and
// columns numbered from 1 (row 0 holds the column headings, column 0 the row headings). -1 for a row
// or a column means all of them. Every grid of the program is one of these.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QMarginsF>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QTextLayout;

// A number as a user types it into a cell: digits with one decimal point or decimal comma (read as the
// point), an optional leading minus; nothing else. Empty when the text is not such a number.
std::optional<double> ReadTypedNumber(const QString &text);

// Where margins measured from the paper's edge lie inside a device's printable area, given the
// printer's unprintable border on each side (inches): each margin less its border, 0 where the border
// is as wide or wider.
QMarginsF InsetFromPaperEdge(const QMarginsF &fromEdgeInches, const QMarginsF &borderInches);

enum class GridCellType : signed char { Inherit = -1, StaticText, Edit, Float, CheckBox, OwnerDraw };

struct GridCell {
    QString text;
    QString formula;
    QColor back, fore; // invalid: the row's stripe colour, black text
    GridCellType type = GridCellType::Inherit;
    signed char locked = -1; // -1 the column's lock
};

// A cell's formula read once and computed for any row: numbers, cell names (letters, then a row number or
// "#" for the computed cell's own row), + - * /, a leading minus, brackets and SUM(A1:B2).
class GridFormula {
public:
    explicit GridFormula(const QString &text);
    // The value in `row`, each cell's number from `cell(col, row)`; 0 and false in *ok for a text that is
    // not such a formula or a division by zero.
    double Value(int row, const std::function<double(int, int)> &cell, bool *ok) const;

private:
    enum class Op : unsigned char { Number, Cell, Sum, Negate, Add, Subtract, Multiply, Divide };
    struct CellName {
        int col = 0, row = 0;
        bool ownRow = false; // "#": the computed cell's row
        int In(int computed) const { return ownRow ? computed : row; }
    };
    struct Step {
        Op op = Op::Number;
        double number = 0.0;
        CellName from, to;
    };
    class Reader;
    std::vector<Step> m_steps; // postfix, left to right as written
    int m_depth = 0;           // values stacked at most
    bool m_read = false;
};

// One sort key: column and 1 ascending, 2 descending (0 unused).
struct GridSortKey {
    int col = 0;
    int order = 0;
};

// A cell's place in a sort: empty cells first, then numbers by their value, then the other texts in
// byte order; a number written two ways ("5", "05") by its text. A total order over texts, so that a
// second sort of the same rows moves none of them, whatever a column mixes.
class GridSortValue {
public:
    GridSortValue() = default;
    explicit GridSortValue(const QString &text);
    // Below zero when a comes first, zero for the same text, above zero when b comes first.
    static int Compare(const GridSortValue &a, const GridSortValue &b);

private:
    enum Rank : quint8 { Empty, Number, Text };
    QString m_text;
    double m_number = 0;
    Rank m_rank = Empty;
};

// Rows whose texts are kept outside the grid and made when asked for (when painted, read, sorted):
// the grid stores for such a row only which row of the source it is, until a cell of it is changed.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    // The text of grid column `col` (1-based) of the source's row `row` (0-based).
    virtual QString SourceText(int row, int col) const = 0;
};

// What a cell shows, as data() gives its display, colour, font and alignment roles, read at once for
// painting. font: the column's own font, null for the view's.
struct GridCellLook {
    QString text;
    QColor back, fore;
    const QFont *font = nullptr;
    bool alignRight = false;
};

class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // False for a cell that is not plain text (a check box, owner-drawn) or not in the grid.
    bool PlainLook(int col, int row, GridCellLook &look) const;

    // Grid numbering (1-based; 0 the headings).
    void SetMaxRows(int rows);
    void SetMaxCols(int cols);
    int MaxRows() const { return int(m_rows.size()); }
    int MaxCols() const { return m_cols; }
    void InsRow(int row);
    void DelRowRange(int row1, int row2);
    // Rows from `source` (which outlives them or is set again to null after SetMaxRows(0)): AddSourceRows
    // appends the source's next `count` rows after the grid's last row.
    void SetRowSource(const GridRowSource *source);
    void AddSourceRows(int count);
    bool SetText(int col, int row, const QString &text);
    QString Text(int col, int row) const;
    void SetType(int col, int row, GridCellType type, int decimals);
    GridCellType Type(int col, int row) const;
    void SetLock(int col, int row, bool locked);
    bool Locked(int col, int row) const;
    void SetColor(int col, int row, const QColor &back, const QColor &fore);
    // The cells of a column in a font of their own instead of the grid's.
    void SetColFont(int col, const QFont &font);
    // The text colour of a column's cells that have none of their own (invalid: the stripe's).
    void SetColFore(int col, const QColor &fore);
    void SetOddEven(const QColor &oddBack, const QColor &oddFore, const QColor &evenBack,
                    const QColor &evenFore);
    // Flipped by a caller that shifts rows by one, so that every row keeps its shade.
    void SetStripePhase(bool phase);
    bool StripePhase() const { return m_phase; }
    QColor StripeColor(int row) const;
    void SetFormula(int col, int row, const QString &formula);
    QString Formula(int col, int row) const;
    void ReCalc();
    void Sort(int row1, int row2, const GridSortKey *keys, int keyCount);
    void SetDecimals(int col, int decimals);
    // The numbers a column's number cells take from the editor; others are refused.
    void SetNumberRange(int col, double lowest, double highest);
    void SetTextTips(bool on) { m_tips = on; }
    bool Editable(int col, int row) const;
    // Between these (they nest), cell changes are told to the views once, at the end, as one range: a
    // grid filled cell by cell is not laid out and repainted per cell.
    void BeginChanges() { ++m_holdChanges; }
    void EndChanges();

signals:
    // A cell's text changed through the editor (not through SetText).
    void CellEdited(int col, int row);
    // The editor gave a number cell a text it does not take; the cell keeps its text. `why` says why.
    void EditRefused(int col, int row, const QString &why);

private:
    const GridCell *Cell(int col, int row) const;
    // A source row gets cells of its own, holding its texts, when one is changed.
    GridCell *MutableCell(int col, int row);
    bool SourceRow(int row) const;
    void ChangedRange(int col1, int row1, int col2, int row2);
    double CellNumber(int col, int row) const;
    // The read form of a formula text, kept while the grid lives: the lines of a list share theirs.
    const GridFormula &FormulaOf(const QString &text) const;

    // A row's cells; empty for a row with none of its own yet (a source row, or a blank one).
    using Row = std::pmr::vector<GridCell>;
    Row NewRow();

    int m_cols = 0;
    // The rows' cells come from the model's own pool: a list makes hundreds of rows at once, each one
    // allocation, and gives them all back together.
    std::pmr::unsynchronized_pool_resource m_cellPool;
    std::vector<Row> m_rows;       // rows 1..n; a source row's is empty until changed
    std::vector<int> m_sourceRows; // per row its source row or -1; empty: no source rows
    const GridRowSource *m_source = nullptr;
    int m_sourceAdded = 0;
    std::vector<QString> m_colHeads;      // columns 1..n
    std::vector<GridCellType> m_colTypes; // columns 1..n
    std::vector<bool> m_colLocks;
    std::vector<int> m_colDecimals;
    QHash<int, std::pair<double, double>> m_colRanges; // by column
    QHash<int, QFont> m_colFonts;                      // by column
    QHash<int, QColor> m_colFores;                     // by column
    QColor m_oddBack = Qt::white, m_oddFore = Qt::black, m_evenBack = Qt::white, m_evenFore = Qt::black;
    bool m_phase = false;
    bool m_tips = false;
    int m_holdChanges = 0;
    int m_heldCol1 = 0, m_heldRow1 = 0, m_heldCol2 = -1, m_heldRow2 = -1; // empty when col2 < col1
    mutable QHash<QString, std::shared_ptr<const GridFormula>> m_formulas;

    friend class TSpread;
};

// A model's cell changes held back while one lives (BeginChanges/EndChanges).
class GridChangeBatch {
public:
    explicit GridChangeBatch(TGridModel *model) : m_model(model) { m_model->BeginChanges(); }
    ~GridChangeBatch() { m_model->EndChanges(); }
    GridChangeBatch(const GridChangeBatch &) = delete;
    GridChangeBatch &operator=(const GridChangeBatch &) = delete;

private:
    TGridModel *m_model;
};

class TSpread;

// The heading row of a grid: a section narrower than its heading shows the heading's start, cut at the
// right edge (centred headings lose both ends); the tip holds the whole heading.
class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TGridHeader(QWidget *parent = nullptr);
    // Where a column's heading is drawn, in the header's coordinates: the section less the style's
    // margins, or less one pixel a side when the style's margins would cut a heading that fits.
    QRect LabelRect(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    // As Qt measures a heading, taken from the sizes its style measured before for the same text and font.
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    struct PaintedSection {
        int logicalIndex = -1;
        QString text;
        int advance = 0;
        QRect label;
    };
    QRect LabelRect(int logicalIndex, int advance) const;
    int StyleMargin() const;
    mutable bool m_sectionOnly = false;
    // The section being painted, its heading measured.
    mutable const PaintedSection *m_painted = nullptr;
};

class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TSpread *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The ink of a font's characters past their advance (grid.cpp).
    struct FontInk;

private:
    bool PaintOneLine(QPainter *painter, const QStyleOptionViewItem &option, int col, int row) const;
    bool InkInside(const QTextLayout &layout, const QFont &font, const QRect &cell, QPointF at) const;
    bool OnViewBase(const QPainter *painter, const QStyleOptionViewItem &option, const QColor &back) const;
    FontInk *InkOf(const QFont &font) const;

    TSpread *m_grid;
    // The fonts this grid's cells were last drawn in, with their characters' ink.
    mutable std::vector<std::pair<QFont, FontInk *>> m_inks;
};

// Notifications (the platform's numbers in brackets): click (0x501), data change (0x502), the
// current cell about to move (0x509), right click (0x50A), key down (0x50B, through the key
// handler), double click (0x50D), column widths changed (0x50F), owner-drawn cell (0x511, through
// the paint handler).
class TSpread : public QTableView {
    Q_OBJECT
public:
    explicit TSpread(QWidget *parent = nullptr);

    // A grid in code: placed at `rect` in `parent`, carrying the control number `id`.
    static TSpread *Create(const QRect &rect, QWidget *parent, int id);

    TGridModel *Model() const { return m_model; }

    // Shape.
    void SetMaxRows(int rows) { m_model->SetMaxRows(rows); }
    void SetMaxCols(int cols);
    int GetMaxRows() const { return m_model->MaxRows(); }
    int GetMaxCols() const { return m_model->MaxCols(); }
    void InsRow(int row) { m_model->InsRow(row); }
    void DelRow(int row) { m_model->DelRowRange(row, row); }
    void DelRowRange(int row1, int row2) { m_model->DelRowRange(row1, row2); }

    // Cell texts; row 0 holds the headings.
    bool SetData(int col, int row, const QString &text) { return m_model->SetText(col, row, text); }
    QString GetData(int col, int row) const { return m_model->Text(col, row); }

    // Cell kinds and locks.
    // Float cells: decimals, or -1 for as many as the value has.
    // The numbers a column's number cells take from the editor (others are refused in a box).
    void SetNumberRange(int col, double lowest, double highest) {
        m_model->SetNumberRange(col, lowest, highest);
    }
    void SetCellType(int col, int row, GridCellType type, int decimals = 2) {
        m_model->SetType(col, row, type, decimals);
    }
    void SetCellTypeRange(int col1, int row1, int col2, int row2, GridCellType type, int decimals = 2);
    GridCellType GetCellType(int col, int row) const { return m_model->Type(col, row); }
    void SetLock(int col, int row, bool locked) { m_model->SetLock(col, row, locked); }
    void SetLockRange(int col1, int row1, int col2, int row2, bool locked);
    bool GetLock(int col, int row) const { return m_model->Locked(col, row); }

    // Formulas: cell names as "D4", "#" for the formula's own row, + - * / ( ), SUM(F1:F12).
    void SetFormula(int col, int row, const QString &formula) { m_model->SetFormula(col, row, formula); }
    void SetFormulaRange(int col1, int row1, int col2, int row2, const QString &formula);
    void ReCalc() { m_model->ReCalc(); }

    // Look.
    void SetColWidthInPixels(int col, int pixels);
    int GetColWidthInPixels(int col) const;
    // Width in characters of the grid's font.
    void SetColWidth(int col, double characters);
    void ShowCol(int col, bool show);
    bool IsColHidden(int col) const;
    // row -1: every row.
    void SetRowHeightInPixels(int row, int pixels);
    int GetRowHeightInPixels(int row) const;
    void SetGridFont(const QFont &font);
    // An invalid colour gives the cell back its stripe (background) or black (text).
    void SetColor(int col, int row, const QColor &back, const QColor &fore) {
        m_model->SetColor(col, row, back, fore);
    }
    void SetColorRange(int col1, int row1, int col2, int row2, const QColor &back, const QColor &fore);
    void SetColFont(int col, const QFont &font) { m_model->SetColFont(col, font); }
    void SetColFore(int col, const QColor &fore) { m_model->SetColFore(col, fore); }
    void SetOddEvenRowColor(const QColor &oddBack, const QColor &oddFore, const QColor &evenBack,
                            const QColor &evenFore) {
        m_model->SetOddEven(oddBack, oddFore, evenBack, evenFore);
    }
    void SetStripePhase(bool phase) { m_model->SetStripePhase(phase); }
    bool StripePhase() const { return m_model->StripePhase(); }
    void SetTextTip(bool on, int delayMs);
    void SetRedraw(bool on) { setUpdatesEnabled(on); }
    void ShowRowHeaders(bool show);

    // Position.
    void SetActiveCell(int col, int row);
    void GetActiveCell(int *col, int *row) const;
    // Rows that fit in the visible area (at least 1).
    int VisibleRows() const;

    // Output. Sort keeps rows whole; print pages the rows with the title above them (margins in
    // inches from the paper's edge); false when the device cannot be painted on.
    void Sort(int row1, int row2, const GridSortKey *keys, int keyCount) {
        m_model->Sort(row1, row2, keys, keyCount);
    }
    bool Print(QPagedPaintDevice *device, const QString &title, const QMarginsF &fromEdgeInches) const;

    // 0x50B: the handler answers true when it handled the key itself (Qt key code).
    std::function<bool(int key)> keyHandler;
    // 0x511: paints an owner-drawn cell.
    std::function<void(QPainter *, const QRect &, int col, int row, const QString &value)> ownerDraw;

signals:
    void Click(int col, int row);
    void DataChange(int col, int row);
    void LeaveCell(int oldCol, int oldRow, int newCol, int newRow);
    void RightClick(int col, int row);
    void DblClick(int col, int row);
    void ColWidthChange(int col1, int col2);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    TGridModel *m_model;
    int m_tipDelay = -1;
    QHash<int, int> m_hiddenWidths;
};
