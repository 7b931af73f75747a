/*
 * Shows, edits, computes, sorts and prints a table whose cells are counted from 1, with row 0
 * standing for the column headings. TSpread is the view; it hands cell changes to its TGridModel,
 * which holds the cells, the column defaults and the numbers of rows read from an outside source.
 * Edits come back through setData, which checks and stores them and reports by signals. Formulas
 * are kept as texts and turned into step lists, which run when ReCalc is called. TGridDelegate and
 * TGridHeader paint from the model and keep text measurements between paints.
 */
#include "util/widgets/grid.h"

#include "platform/message_box.h"
#include "util/text_helpers.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// Column letters: A..Z, AA..
int ColumnOfLetters(QStringView letters) {
    // Reads the letters as base-26 digits that run from 1 to 26, in either case: "AB" gives 0*26+1
    // = 1, then 1*26+2 = 28, the column after AA.
    int col = 0;
    for (QChar c : letters)
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    return col;
}

// Decimals below 0: as many as the value has (QuantityText).
QString FormatNumber(double v, int decimals) {
    return decimals < 0 ? QuantityText(v, 0) : FixedText(v, std::min(decimals, 15), 0);
}

} // namespace

// A small recursive-descent reader of the formulas the lists use, writing their steps.
class GridFormula::Reader {
public:
    // Steps go into the formula while the text is still being read, so a text that fails halfway
    // leaves some behind; the GridFormula constructor clears them.
    Reader(const QString &text, GridFormula *out) : m_text(WithoutBlanks(text)), m_out(out) {}

    // The whole text must be used up: "A1)" yields a cell step, but reading stops at the bracket
    // and the position test fails it.
    bool Read() {
        Sum();
        return m_ok && m_pos == m_text.size();
    }

private:
    // Every white space taken out; a formula written without any is shared, not copied.
    static QString WithoutBlanks(const QString &text) {
        if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
            return text;
        // simplified() first turns tabs and line ends into plain spaces, so removing that one
        // character is enough.
        return text.simplified().remove(QLatin1Char(' '));
    }
    // Past the end a null character comes back, which matches no operator, letter or digit, so
    // callers may look ahead without checking the length.
    QChar Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }
    // Steps are stored operands first, and m_depth follows how many values the stack would hold
    // after each: operands add one, Negate keeps the count, two-sided operators take one off.
    // "A1+B1*2" becomes A1, B1, 2, Multiply, Add with counts 1, 2, 3, 2, 1, so the formula's depth
    // is 3.
    void Put(Op op, double number = 0.0, const CellName &from = {}, const CellName &to = {}) {
        Step step;
        step.op = op;
        step.number = number;
        step.from = from;
        step.to = to;
        m_depth += step.op == Op::Number || step.op == Op::Cell || step.op == Op::Sum ? 1
                   : step.op == Op::Negate                                            ? 0
                                                                                      : -1;
        m_out->m_depth = std::max(m_out->m_depth, m_depth);
        m_out->m_steps.push_back(step);
    }
    // An operator is put right after its second term, so chains work from the left: "8-3-2" runs
    // as (8-3)-2 = 3, not as 8-(3-2) = 7.
    void Sum() {
        Product();
        while (m_ok && (Peek() == QLatin1Char('+') || Peek() == QLatin1Char('-'))) {
            const bool plus = m_text[m_pos++] == QLatin1Char('+');
            Product();
            Put(plus ? Op::Add : Op::Subtract);
        }
    }
    // Sum calls this for its terms, so multiplication and division bind tighter: in "2+3*4" the
    // Multiply step comes before the Add, giving 14.
    void Product() {
        Unary();
        while (m_ok && (Peek() == QLatin1Char('*') || Peek() == QLatin1Char('/'))) {
            const bool times = m_text[m_pos++] == QLatin1Char('*');
            Unary();
            Put(times ? Op::Multiply : Op::Divide);
        }
    }
    // Calls itself so that repeated minus signs work. Product calls it for both factors, so "2*-3"
    // is accepted. There is no leading plus: it would reach Atom and fail there as a number.
    void Unary() {
        if (Peek() == QLatin1Char('-')) {
            ++m_pos;
            Unary();
            Put(Op::Negate);
            return;
        }
        Atom();
    }
    // A cell name at the position: letters then digits or "#"; false when there is none.
    bool Name(CellName *name) {
        // Local positions are used and m_pos moves only once a whole name is found, so a failure
        // leaves the reader where it was. "D#" is column 4 in the row being computed, "D12" is
        // column 4 in row 12.
        int p = m_pos;
        while (p < m_text.size() && m_text[p].isLetter())
            ++p;
        if (p == m_pos)
            return false;
        const QStringView letters = QStringView(m_text).mid(m_pos, p - m_pos);
        int q = p;
        if (q < m_text.size() && m_text[q] == QLatin1Char('#')) {
            name->ownRow = true;
            ++q;
        } else {
            while (q < m_text.size() && m_text[q].isDigit())
                ++q;
            if (q == p)
                return false;
            name->row = QStringView(m_text).mid(p, q - p).toInt();
        }
        name->col = ColumnOfLetters(letters);
        m_pos = q;
        return true;
    }
    // Reads one operand: a bracketed formula, a SUM range, a cell name or a number. An error just
    // clears m_ok; the loops in Sum and Product stop on it and Read returns false.
    void Atom() {
        if (Peek() == QLatin1Char('(')) {
            ++m_pos;
            Sum();
            if (Peek() != QLatin1Char(')'))
                m_ok = false;
            // Steps on even when the bracket is missing; the position may then lie beyond the
            // text, which Peek allows for.
            ++m_pos;
            return;
        }
        // Tested before cell names, because "SUM" would otherwise be taken for column letters and
        // fail for want of a row after them.
        if (QStringView(m_text).mid(m_pos, 4).compare(QLatin1String("SUM("), Qt::CaseInsensitive) == 0) {
            m_pos += 4;
            CellName from, to;
            if (!Name(&from) || Peek() != QLatin1Char(':')) {
                m_ok = false;
                return;
            }
            ++m_pos;
            if (!Name(&to) || Peek() != QLatin1Char(')')) {
                m_ok = false;
                return;
            }
            ++m_pos;
            Put(Op::Sum, 0.0, from, to);
            return;
        }
        if (Peek().isLetter()) {
            CellName cell;
            if (Name(&cell))
                Put(Op::Cell, 0.0, cell);
            else
                m_ok = false;
            return;
        }
        int p = m_pos;
        while (p < m_text.size() && (m_text[p].isDigit() || m_text[p] == QLatin1Char('.')))
            ++p;
        bool ok = false;
        const double v = QStringView(m_text).mid(m_pos, p - m_pos).toDouble(&ok);
        if (!ok)
            m_ok = false;
        m_pos = p;
        Put(Op::Number, v);
    }

    QString m_text;
    GridFormula *m_out;
    int m_pos = 0;
    int m_depth = 0;
    bool m_ok = true;
};

// An unreadable text raises no error here: the formula is left without steps, and Value then
// reports the failure through its `ok`.
GridFormula::GridFormula(const QString &text) {
    m_read = Reader(text, this).Read();
    if (!m_read)
        m_steps.clear();
}

// Runs the steps on a stack of values. With A1 = 3 and B1 = 4, "A1+B1*2" fills it with 3, 4, 2;
// Multiply leaves 3, 8 and Add leaves 11 in the bottom place, which is the result. `ok` stays
// false for an unreadable text or a zero divisor. The callback takes the column first, then the
// row.
double GridFormula::Value(int row, const std::function<double(int, int)> &cell, bool *ok) const {
    *ok = false;
    if (!m_read)
        return 0.0;
    // As large as the greatest depth the reader counted, so the pushes below go without a bounds
    // check. A new kind of step must be counted rightly in Put, or this stack is overrun.
    QVarLengthArray<double, 16> stack(m_depth);
    int n = 0;
    for (const Step &s : m_steps) {
        switch (s.op) {
        case Op::Number:
            stack[n++] = s.number;
            break;
        case Op::Cell:
            stack[n++] = cell(s.from.col, s.from.In(row));
            break;
        case Op::Sum: {
            // The corners are put in order, so "SUM(B5:A1)" adds the same cells as "SUM(A1:B5)". A
            // corner with "#" moves along: "SUM(A1:A#)" adds A1 to A4 when computed for row 4.
            const int r1 = s.from.In(row), r2 = s.to.In(row);
            double total = 0.0;
            for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
                for (int c = std::min(s.from.col, s.to.col); c <= std::max(s.from.col, s.to.col); ++c)
                    total += cell(c, r);
            stack[n++] = total;
            break;
        }
        case Op::Negate:
            stack[n - 1] = -stack[n - 1];
            break;
        default: {
            const double r = stack[--n];
            double &v = stack[n - 1];
            // Ends the run with `ok` still false, so the caller can show an error and no infinity
            // gets into a cell.
            if (s.op == Op::Divide && r == 0.0)
                return 0.0;
            v = s.op == Op::Add ? v + r : s.op == Op::Subtract ? v - r : s.op == Op::Multiply ? v * r : v / r;
        }
        }
    }
    *ok = true;
    return stack[0];
}

// Rows whose cells take up to 16 KiB come from the pool; wider ones from the heap one by one.
TGridModel::TGridModel(QObject *parent)
    : QAbstractTableModel(parent), m_cellPool(std::pmr::pool_options{0, 16 * 1024}) {}

// A valid parent is a cell, and cells of a table have no rows below them; Qt's views rely on the
// 0.
int TGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_cols;
}

// Gives null outside the table, and row 0 counts as outside, so headings are not reached this way.
// The pointer holds only until rows or columns change.
const GridCell *TGridModel::Cell(int col, int row) const {
    if (row < 1 || row > int(m_rows.size()) || col < 1 || col > m_cols)
        return nullptr;
    const Row &cells = m_rows[size_t(row - 1)];
    if (cells.empty()) {
        // A source row's cells look as new ones do; its texts come from the source.
        static const GridCell blank;
        return &blank;
    }
    return &cells[size_t(col - 1)];
}

// Gives a cell to write to. The first call for an untouched source row copies the source's texts
// for the whole row into cells of its own, and from then on the row no longer follows the source.
// Code that only reads should use Cell.
GridCell *TGridModel::MutableCell(int col, int row) {
    if (row < 1 || row > int(m_rows.size()) || col < 1 || col > m_cols)
        return nullptr;
    Row &cells = m_rows[size_t(row - 1)];
    if (cells.empty()) {
        // Asked before the resize, because SourceRow recognises such a row by its having no cells;
        // afterwards it would answer false and the texts would not be copied.
        const bool source = SourceRow(row);
        cells.resize(size_t(m_cols));
        if (source)
            for (int c = 1; c <= m_cols; ++c)
                cells[size_t(c - 1)].text = m_source->SourceText(m_sourceRows[size_t(row - 1)], c);
    }
    return &cells[size_t(col - 1)];
}

// True for a row still shown straight from the source: it has a source number and no cells yet.
// m_sourceRows may be empty, and -1 in it marks an ordinary row, so both are tested before the
// number counts.
bool TGridModel::SourceRow(int row) const {
    return m_source && row >= 1 && size_t(row) <= m_sourceRows.size() && m_sourceRows[size_t(row - 1)] >= 0 &&
           m_rows[size_t(row - 1)].empty();
}

// Keeps just the pointer. Untouched source rows read through it at each access, so the source must
// outlive them. No change signal is sent from here.
void TGridModel::SetRowSource(const GridRowSource *source) {
    m_source = source;
}

// Appends rows that fetch their texts from the source on demand. They are left without cells, so a
// long list takes little memory until its rows are written to.
void TGridModel::AddSourceRows(int count) {
    if (count <= 0 || !m_source)
        return;
    const int have = int(m_rows.size());
    beginInsertRows({}, have, have + count - 1);
    // Ordinary rows already present get -1, so that both lists have one entry per row; inserting,
    // deleting and sorting then change them together.
    if (m_sourceRows.empty())
        m_sourceRows.assign(size_t(have), -1);
    m_rows.reserve(size_t(have + count));
    while (int(m_rows.size()) < have + count)
        m_rows.emplace_back(&m_cellPool);
    m_sourceRows.reserve(m_rows.size());
    // Source numbers run on from the last one given, whatever was deleted since: after three rows
    // (0, 1, 2) and one deletion, the next row still shows source row 3.
    for (int i = 0; i < count; ++i)
        m_sourceRows.push_back(m_sourceAdded++);
    endInsertRows();
}

// With the phase off, row 1 takes the odd colours and row 2 the even ones; with it on, the two
// change places.
QColor TGridModel::StripeColor(int row) const {
    return ((row % 2 == 1) != m_phase) ? m_oddBack : m_evenBack;
}

// Turns the view's indexes, counted from 0, into the model's numbers. For text colour the cell's
// own comes first, then the column's, then the stripe's. PlainLook works out the same look in one
// call, so a change to these rules must be made in both.
QVariant TGridModel::data(const QModelIndex &index, int role) const {
    const int col = index.column() + 1, row = index.row() + 1;
    const GridCell *cell = Cell(col, row);
    if (!cell)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // An empty answer keeps the "1" or "0" of a check box from being drawn as text beside it.
        if (Type(col, row) == GridCellType::CheckBox || Type(col, row) == GridCellType::OwnerDraw)
            return {};
        return Text(col, row);
    case Qt::EditRole:
        return Text(col, row);
    case Qt::ToolTipRole:
        return m_tips ? QVariant(Text(col, row)) : QVariant();
    case Qt::CheckStateRole:
        if (Type(col, row) != GridCellType::CheckBox)
            return {};
        return Text(col, row) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        return cell->back.isValid() ? cell->back : StripeColor(row);
    case Qt::ForegroundRole: {
        if (cell->fore.isValid())
            return cell->fore;
        if (const auto fore = m_colFores.constFind(col); fore != m_colFores.constEnd())
            return *fore;
        return ((row % 2 == 1) != m_phase) ? m_oddFore : m_evenFore;
    }
    case Qt::FontRole: {
        const auto font = m_colFonts.constFind(col);
        return font != m_colFonts.constEnd() ? QVariant(*font) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (Type(col, row) == GridCellType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

// Collects a text cell's look with one lookup of the cell, where data() would need one per role.
// On false, `look` has not been filled and the caller has to draw the cell another way.
bool TGridModel::PlainLook(int col, int row, GridCellLook &look) const {
    const GridCell *cell = Cell(col, row);
    if (!cell)
        return false;
    const GridCellType type = cell->type != GridCellType::Inherit ? cell->type : m_colTypes[size_t(col - 1)];
    if (type == GridCellType::CheckBox || type == GridCellType::OwnerDraw)
        return false;
    look.text = SourceRow(row) ? m_source->SourceText(m_sourceRows[size_t(row - 1)], col) : cell->text;
    look.back = cell->back.isValid() ? cell->back : StripeColor(row);
    if (cell->fore.isValid())
        look.fore = cell->fore;
    else if (const auto fore = m_colFores.constFind(col); fore != m_colFores.constEnd())
        look.fore = *fore;
    else
        look.fore = ((row % 2 == 1) != m_phase) ? m_oddFore : m_evenFore;
    const auto font = m_colFonts.constFind(col);
    // Points into m_colFonts, so it is good only until the column fonts next change; null leaves
    // the view's own font in force.
    look.font = font != m_colFonts.constEnd() ? &*font : nullptr;
    look.alignRight = type == GridCellType::Float;
    return true;
}

// Takes an edit from the view; on false the old text stands. CellEdited is sent from here and not
// from SetText, so listeners hear of edits made through the view but not of texts the program
// sets.
bool TGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    const int col = index.column() + 1, row = index.row() + 1;
    // Fetched as a writable cell before the checks, so that for a source row the old text is
    // already in `cell` when the messages and the comparison below use it.
    GridCell *cell = MutableCell(col, row);
    if (!cell || !Editable(col, row))
        return false;
    QString text;
    if (role == Qt::CheckStateRole) {
        text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    } else if (role == Qt::EditRole) {
        text = value.toString();
        // An empty text skips the number check, so a number cell can be cleared.
        if (Type(col, row) == GridCellType::Float && !text.isEmpty()) {
            const std::optional<double> v = ReadTypedNumber(text);
            const QString kept =
                cell->text.trimmed().isEmpty() ? QStringLiteral("its value") : cell->text.trimmed();
            if (!v) {
                emit EditRefused(
                    col, row,
                    QStringLiteral("\"%1\" is not a number. The cell keeps %2.").arg(text.trimmed(), kept));
                return false;
            }
            // Both limits are themselves allowed: with 1 to 10 set, 10 is stored and 10.5 is
            // refused.
            if (const auto range = m_colRanges.constFind(col);
                range != m_colRanges.cend() && (*v < range->first || *v > range->second)) {
                emit EditRefused(
                    col, row,
                    QStringLiteral("%1 is not taken here: enter a number from %2 to %3. The cell keeps %4.")
                        .arg(text.trimmed(), QString::number(range->first), QString::number(range->second),
                             kept));
                return false;
            }
            // The number is written anew with the column's decimals, so the stored text may differ
            // from the keys typed.
            text = FormatNumber(*v, m_colDecimals[size_t(col - 1)]);
        }
    } else {
        return false;
    }
    // Compared after formatting: retyping the value the cell already shows succeeds without any
    // signal.
    if (text == cell->text)
        return true;
    cell->text = text;
    ChangedRange(col, row, col, row);
    emit CellEdited(col, row);
    return true;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The tip repeats the heading in full, for columns too narrow to show it.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal)
        return headerData(section, orientation, Qt::DisplayRole);
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && size_t(section) < m_colHeads.size() ? m_colHeads[size_t(section)] : QString();
    return section + 1;
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const {
    const int col = index.column() + 1, row = index.row() + 1;
    if (!Cell(col, row))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A check box gets the checkable flag in place of the editable one, so a click switches it and
    // no text editor opens.
    if (Editable(col, row))
        f |= Type(col, row) == GridCellType::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

// Static and owner-drawn cells refuse edits even when unlocked. Type reports a column outside the
// table as static, so it is refused too.
bool TGridModel::Editable(int col, int row) const {
    const GridCellType t = Type(col, row);
    if (t == GridCellType::StaticText || t == GridCellType::OwnerDraw)
        return false;
    return !Locked(col, row);
}

// The font is remembered even for a column the table does not have yet; the signal waits for real
// cells, since index() gives nothing valid without them.
void TGridModel::SetColFont(int col, const QFont &font) {
    m_colFonts.insert(col, font);
    if (col >= 1 && col <= m_cols && !m_rows.empty())
        emit dataChanged(index(0, col - 1), index(int(m_rows.size()) - 1, col - 1), {Qt::FontRole});
}

// An invalid colour removes the column's entry, and its cells fall back to the stripe's text
// colour unless they have one of their own.
void TGridModel::SetColFore(int col, const QColor &fore) {
    if (fore.isValid())
        m_colFores.insert(col, fore);
    else
        m_colFores.remove(col);
    if (col >= 1 && col <= m_cols && !m_rows.empty())
        emit dataChanged(index(0, col - 1), index(int(m_rows.size()) - 1, col - 1), {Qt::ForegroundRole});
}

// An ordinary row gets its cells at once: Cell answers for a row without any with one shared blank
// cell.
TGridModel::Row TGridModel::NewRow() {
    return Row(size_t(m_cols), &m_cellPool);
}

// Resets the model, so views forget their current cell; the contents of the columns that stay are
// kept. New columns start as editable, unlocked and with 2 decimals.
void TGridModel::SetMaxCols(int cols) {
    cols = std::max(0, cols);
    if (cols == m_cols)
        return;
    beginResetModel();
    // Untouched source rows stay without cells, since cells added here would be blank and hide the
    // source's texts. Ordinary rows are resized even when empty, as they are if they were added
    // while the table had no columns.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].empty() || m_sourceRows.empty() || m_sourceRows[i] < 0)
            m_rows[i].resize(size_t(cols));
    m_cols = cols;
    m_colHeads.resize(size_t(cols));
    m_colTypes.resize(size_t(cols), GridCellType::Edit);
    m_colLocks.resize(size_t(cols), false);
    m_colDecimals.resize(size_t(cols), 2);
    m_colFonts.removeIf([cols](const auto &font) { return font.key() > cols; });
    m_colFores.removeIf([cols](const auto &fore) { return fore.key() > cols; });
    endResetModel();
}

// Rows are added or cut at the end, and negative counts become 0. The source list changes with the
// rows; added ones are ordinary and get -1 there.
void TGridModel::SetMaxRows(int rows) {
    rows = std::max(0, rows);
    const int have = int(m_rows.size());
    if (rows > have) {
        beginInsertRows({}, have, rows - 1);
        // Each row made in the pool (a copy of a row would take the copy's allocator, not the pool).
        m_rows.reserve(size_t(rows));
        while (int(m_rows.size()) < rows)
            m_rows.push_back(NewRow());
        endInsertRows();
        if (!m_sourceRows.empty())
            m_sourceRows.resize(m_rows.size(), -1);
    } else if (rows < have) {
        beginRemoveRows({}, rows, have - 1);
        m_rows.resize(size_t(rows));
        if (!m_sourceRows.empty())
            m_sourceRows.resize(m_rows.size());
        if (rows == 0) {
            // An emptied grid gives its rows' memory back.
            std::vector<Row>().swap(m_rows);
            // Comes after the rows are gone: their cells lie in the pool's memory, and releasing
            // it first would have them destroyed in memory already given back.
            m_cellPool.release();
            std::vector<int>().swap(m_sourceRows);
            // Numbering starts again, so an emptied grid can be filled from the source's first
            // row.
            m_sourceAdded = 0;
        }
        endRemoveRows();
    }
}

// Row `have + 1` is accepted and appends; anything further out is ignored. The -1 keeps the new
// row ordinary even between source rows.
void TGridModel::InsRow(int row) {
    const int have = int(m_rows.size());
    if (row < 1 || row > have + 1)
        return;
    beginInsertRows({}, row - 1, row - 1);
    m_rows.insert(m_rows.begin() + (row - 1), NewRow());
    if (!m_sourceRows.empty())
        m_sourceRows.insert(m_sourceRows.begin() + (row - 1), -1);
    endInsertRows();
}

// The limits are cut to the table: 5 to 1000 in a grid of 10 rows deletes rows 5 to 10, which are
// places 4 to 9 in the vector. A reversed range deletes nothing.
void TGridModel::DelRowRange(int row1, int row2) {
    row1 = std::max(row1, 1);
    row2 = std::min(row2, int(m_rows.size()));
    if (row1 > row2)
        return;
    beginRemoveRows({}, row1 - 1, row2 - 1);
    m_rows.erase(m_rows.begin() + (row1 - 1), m_rows.begin() + row2);
    if (!m_sourceRows.empty())
        m_sourceRows.erase(m_sourceRows.begin() + (row1 - 1), m_sourceRows.begin() + row2);
    endRemoveRows();
}

// Stores the text as given: the lock, the number check and the range that setData applies are not
// looked at. Row 0 sets a heading and is reported by the header's own signal.
bool TGridModel::SetText(int col, int row, const QString &text) {
    if (row == 0) {
        if (col < 1 || col > m_cols)
            return false;
        m_colHeads[size_t(col - 1)] = text;
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return true;
    }
    GridCell *cell = MutableCell(col, row);
    if (!cell)
        return false;
    cell->text = text;
    ChangedRange(col, row, col, row);
    return true;
}

// An untouched source row asks the source at each call, so nothing is cached and a change in the
// source shows at the next read.
QString TGridModel::Text(int col, int row) const {
    if (row == 0)
        return col >= 1 && col <= m_cols ? m_colHeads[size_t(col - 1)] : QString();
    if (SourceRow(row))
        return col >= 1 && col <= m_cols ? m_source->SourceText(m_sourceRows[size_t(row - 1)], col)
                                         : QString();
    const GridCell *cell = Cell(col, row);
    return cell ? cell->text : QString();
}

// Row -1 sets column defaults and column -1 stands for all columns. Setting a default wipes the
// types given to single cells of that column, so set the column first and its exceptions
// afterwards.
void TGridModel::SetType(int col, int row, GridCellType type, int decimals) {
    if (row == -1) {
        // A whole column: its default, and every cell follows it.
        for (int c = col == -1 ? 1 : col; c <= (col == -1 ? m_cols : std::min(col, m_cols)); ++c) {
            m_colTypes[size_t(c - 1)] = type;
            m_colDecimals[size_t(c - 1)] = decimals;
            // Rows without cells are passed over: they follow the column anyway, and giving them
            // cells would cut them off from the source.
            for (auto &r : m_rows)
                if (!r.empty())
                    r[size_t(c - 1)].type = GridCellType::Inherit;
        }
        ChangedRange(1, 1, m_cols, int(m_rows.size()));
        return;
    }
    for (int c = col == -1 ? 1 : col; c <= (col == -1 ? m_cols : std::min(col, m_cols)); ++c)
        if (GridCell *cell = MutableCell(c, row))
            cell->type = type;
    // Decimals belong to the column, so giving them for one cell changes them for its whole
    // column; with column -1 and a single row they are left alone.
    if (col > 0 && col <= m_cols)
        m_colDecimals[size_t(col - 1)] = decimals;
    ChangedRange(1, row, m_cols, row);
}

GridCellType TGridModel::Type(int col, int row) const {
    const GridCell *cell = Cell(col, row);
    if (cell && cell->type != GridCellType::Inherit)
        return cell->type;
    return col >= 1 && col <= m_cols ? m_colTypes[size_t(col - 1)] : GridCellType::StaticText;
}

// Row -1 sets the column's lock and clears those of its single cells, as SetType does with types.
// No change signal is sent; the view learns of the lock when it asks for flags.
void TGridModel::SetLock(int col, int row, bool locked) {
    for (int c = col == -1 ? 1 : col; c <= (col == -1 ? m_cols : std::min(col, m_cols)); ++c) {
        if (c < 1)
            continue;
        if (row == -1) {
            m_colLocks[size_t(c - 1)] = locked;
            for (auto &r : m_rows)
                if (!r.empty())
                    r[size_t(c - 1)].locked = -1;
        } else if (GridCell *cell = MutableCell(c, row)) {
            cell->locked = locked ? 1 : 0;
        }
    }
}

// A cell's value has three states: -1 follows the column, 0 unlocks and 1 locks whatever the
// column says.
bool TGridModel::Locked(int col, int row) const {
    const GridCell *cell = Cell(col, row);
    if (cell && cell->locked >= 0)
        return cell->locked == 1;
    return col >= 1 && col <= m_cols && m_colLocks[size_t(col - 1)];
}

// -1 stands for all rows or all columns. Writing goes through MutableCell, so colouring a source
// row gives it its own copy of the texts. Invalid colours hand the cells back to the column and
// stripe colours.
void TGridModel::SetColor(int col, int row, const QColor &back, const QColor &fore) {
    const int r1 = row == -1 ? 1 : row, r2 = row == -1 ? int(m_rows.size()) : row;
    const int c1 = col == -1 ? 1 : col, c2 = col == -1 ? m_cols : col;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            if (GridCell *cell = MutableCell(c, r)) {
                cell->back = back;
                cell->fore = fore;
            }
    ChangedRange(c1, r1, c2, r2);
}

void TGridModel::SetOddEven(const QColor &oddBack, const QColor &oddFore, const QColor &evenBack,
                            const QColor &evenFore) {
    m_oddBack = oddBack;
    m_oddFore = oddFore;
    m_evenBack = evenBack;
    m_evenFore = evenFore;
    ChangedRange(1, 1, m_cols, int(m_rows.size()));
}

void TGridModel::SetStripePhase(bool phase) {
    if (phase == m_phase)
        return;
    m_phase = phase;
    ChangedRange(1, 1, m_cols, int(m_rows.size()));
}

// Texts already in the column are not rewritten; the new count is used at the next edit or ReCalc.
void TGridModel::SetDecimals(int col, int decimals) {
    if (col >= 1 && col <= m_cols)
        m_colDecimals[size_t(col - 1)] = decimals;
}

// Stores the formula only; the cell's text changes when ReCalc runs. Storing it gives the row its
// cells, which is why ReCalc can skip rows without any.
void TGridModel::SetFormula(int col, int row, const QString &formula) {
    if (GridCell *cell = MutableCell(col, row))
        cell->formula = formula;
}

QString TGridModel::Formula(int col, int row) const {
    const GridCell *cell = Cell(col, row);
    return cell ? cell->formula : QString();
}

double TGridModel::CellNumber(int col, int row) const {
    return CellTextNumber(Text(col, row));
}

// Reads a formula's text once and keeps the result. A later call may clear the full cache and end
// the life of the reference, so a caller must not hold it across calls for other texts; ReCalc
// replaces its pointer whenever it calls here again.
const GridFormula &TGridModel::FormulaOf(const QString &text) const {
    auto it = m_formulas.constFind(text);
    if (it == m_formulas.constEnd()) {
        // A grid whose formulas are all different keeps a bounded number of them.
        if (m_formulas.size() >= 256)
            m_formulas.clear();
        it = m_formulas.insert(text, std::make_shared<const GridFormula>(text));
    }
    return **it;
}

// Rows top to bottom, columns left to right: a total below its lines sees them computed.
void TGridModel::ReCalc() {
    // Reads the cells as they stand at that moment, so a formula that names a cell further down
    // sees the value from before this run.
    const std::function<double(int, int)> number = [this](int c, int r) { return CellNumber(c, r); };
    const QString *lastText = nullptr;
    const GridFormula *last = nullptr;
    for (int r = 1; r <= int(m_rows.size()); ++r)
        for (int c = 1; c <= m_cols && !m_rows[size_t(r - 1)].empty(); ++c) {
            GridCell &cell = m_rows[size_t(r - 1)][size_t(c - 1)];
            if (cell.formula.isEmpty())
                continue;
            bool ok = false;
            // The lines of a list share one formula text.
            if (!lastText || *lastText != cell.formula) {
                last = &FormulaOf(cell.formula);
                lastText = &cell.formula;
            }
            const double v = last->Value(r, number, &ok);
            // The result goes into the cell's text while the formula stays in its own field, so
            // the next run computes it afresh, also after an error.
            cell.text = ok ? FormatNumber(v, m_colDecimals[size_t(c - 1)]) : QStringLiteral("#ERR");
        }
    // One signal for the whole table instead of one for each formula.
    ChangedRange(1, 1, m_cols, int(m_rows.size()));
}

namespace {
// A plain decimal number: a sign, digits with at most one point, blanks around. No exponent, no
// "inf" or "nan": part numbers such as "1E5" or "NAN" are texts.
bool PlainNumber(const QString &t) {
    // "-12.5" passes; "." fails because it has no digit, and "1.2.3" fails at its second point.
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    return digits;
}
} // namespace

// The trimmed text decides the rank, while the text as given is kept for comparing. A blank text
// keeps the default rank and is not compared as a number.
GridSortValue::GridSortValue(const QString &text) : m_text(text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    m_rank = Text;
    bool ok = false;
    const double v = PlainNumber(t) ? t.toDouble(&ok) : 0;
    if (ok && std::isfinite(v)) {
        m_rank = Number;
        m_number = v;
    }
}

// Ranks are compared first, then numbers, then texts. Equal numbers written differently, such as
// "1" and "1.0", are still told apart by their texts, so within one rank 0 means the same text.
int GridSortValue::Compare(const GridSortValue &a, const GridSortValue &b) {
    if (a.m_rank != b.m_rank)
        return a.m_rank < b.m_rank ? -1 : 1;
    if (a.m_rank == Number && a.m_number != b.m_number)
        return a.m_number < b.m_number ? -1 : 1;
    return a.m_text.compare(b.m_text);
}

// Sorts the rows from row1 to row2 by up to three keys and leaves the others in place; -1 as a
// limit means the table's first or last row. Order 0 switches a key off, 2 sorts downwards, any
// other value upwards.
void TGridModel::Sort(int row1, int row2, const GridSortKey *keys, int keyCount) {
    row1 = std::max(row1 == -1 ? 1 : row1, 1);
    row2 = std::min(row2 == -1 ? int(m_rows.size()) : row2, int(m_rows.size()));
    if (row1 >= row2 || keyCount <= 0)
        return;
    keyCount = std::min(keyCount, 3);
    // Each row's keys are made once, not at every comparison.
    const size_t n = size_t(row2 - row1 + 1);
    std::vector<std::vector<GridSortValue>> values(static_cast<size_t>(keyCount));
    for (int k = 0; k < keyCount; ++k) {
        const int col = keys[k].col;
        // A key that is off or names no column keeps an empty list, which `less` takes as a sign
        // to go on to the next key. Lists in use hold at least two values, since row1 is below
        // row2 here.
        if (keys[k].order == 0 || col < 1 || col > m_cols)
            continue;
        values[size_t(k)].resize(n);
        for (size_t i = 0; i < n; ++i)
            values[size_t(k)][i] = GridSortValue(Text(col, row1 + int(i)));
    }
    auto less = [&](size_t a, size_t b) {
        for (int k = 0; k < keyCount; ++k) {
            if (values[size_t(k)].empty())
                continue;
            const int cmp = GridSortValue::Compare(values[size_t(k)][a], values[size_t(k)][b]);
            if (cmp != 0)
                return keys[k].order == 2 ? cmp > 0 : cmp < 0;
        }
        return false;
    };
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Stable, so rows equal in all keys keep their present order. `order` then tells which old row
    // comes to each new place: the texts C, A, B give 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), less);
    values.clear();
    emit layoutAboutToBeChanged();
    // Moved, not assigned, out and back: a row keeps its cells in the pool.
    std::vector<Row> rows;
    rows.reserve(n);
    // The source numbers travel with their rows; otherwise an untouched row would show the texts
    // of another one after the sort.
    std::vector<int> sources(m_sourceRows.empty() ? 0 : n);
    const size_t first = size_t(row1 - 1);
    for (size_t i = 0; i < n; ++i) {
        rows.push_back(std::move(m_rows[first + order[i]]));
        if (!sources.empty())
            sources[i] = m_sourceRows[first + order[i]];
    }
    std::move(rows.begin(), rows.end(), m_rows.begin() + qsizetype(first));
    if (!sources.empty())
        std::copy(sources.begin(), sources.end(), m_sourceRows.begin() + qsizetype(first));
    emit layoutChanged();
}

// Holds can be nested: only the call that ends the outermost one sends the gathered change, and a
// call with no hold open does nothing.
void TGridModel::EndChanges() {
    if (m_holdChanges == 0 || --m_holdChanges > 0)
        return;
    const int col1 = m_heldCol1, row1 = m_heldRow1, col2 = m_heldCol2, row2 = m_heldRow2;
    // A last column of -1 lies before the first one, which marks the held range as empty for the
    // next hold.
    m_heldCol2 = -1;
    if (col2 >= col1)
        ChangedRange(col1, row1, col2, row2);
}

// While changes are held, one rectangle grows around them: cell (2, 3) and then cell (5, 1) make
// columns 2 to 5, rows 1 to 3. Some unchanged cells may be repainted for it, but a single signal
// goes out.
void TGridModel::ChangedRange(int col1, int row1, int col2, int row2) {
    if (m_holdChanges > 0) {
        if (m_heldCol2 < m_heldCol1) {
            m_heldCol1 = col1, m_heldRow1 = row1, m_heldCol2 = col2, m_heldRow2 = row2;
        } else {
            m_heldCol1 = std::min(m_heldCol1, col1), m_heldRow1 = std::min(m_heldRow1, row1);
            m_heldCol2 = std::max(m_heldCol2, col2), m_heldRow2 = std::max(m_heldRow2, row2);
        }
        return;
    }
    if (m_cols == 0 || m_rows.empty())
        return;
    // Cut to the table at sending time, because rows or columns may have gone since the range was
    // held. The test above assures that the upper limits are at least 1, as std::clamp needs.
    col1 = std::clamp(col1, 1, m_cols);
    col2 = std::clamp(col2, 1, m_cols);
    row1 = std::clamp(row1, 1, int(m_rows.size()));
    row2 = std::clamp(row2, 1, int(m_rows.size()));
    emit dataChanged(index(row1 - 1, col1 - 1), index(row2 - 1, col2 - 1));
}

TGridHeader::TGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
}

// During a paint the measurement made by paintSection is used, provided the section, text and font
// still match; otherwise the text is measured here. A heading wider than its place is set to the
// left so that its beginning stays readable.
void TGridHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    const bool measured = m_painted && m_painted->logicalIndex == logicalIndex &&
                          option->text == m_painted->text && option->fontMetrics == fontMetrics();
    const int advance = measured ? m_painted->advance : option->fontMetrics.horizontalAdvance(option->text);
    if (advance > (measured ? m_painted->label.width() : LabelRect(logicalIndex).width()))
        option->textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (m_sectionOnly)
        option->text.clear();
}

QRect TGridHeader::LabelRect(int logicalIndex) const {
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    return LabelRect(logicalIndex, fontMetrics().horizontalAdvance(text));
}

// The margin shrinks from the style's own down to 1 pixel as room runs out. With a style margin of
// 4 and a section of 40, a text of 30 gets 4, a text of 36 gets 2, and one of 50 gets 1 and is
// cut. The inner std::max keeps the upper limit from falling below the lower, which std::clamp
// does not allow.
QRect TGridHeader::LabelRect(int logicalIndex, int advance) const {
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    const int room = section.width() - advance;
    const int margin = std::clamp(room / 2, 1, std::max(1, StyleMargin()));
    return section.adjusted(margin, 0, -margin, 0);
}

int TGridHeader::StyleMargin() const {
    return style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
}

namespace {

// What a plain heading's size depends on: its text, the header's font at its resolution, the sort arrow.
struct HeadingKey {
    QString text;
    QFont font;
    int dpi = 0;
    bool sortIndicator = false;
    bool operator==(const HeadingKey &o) const {
        return dpi == o.dpi && sortIndicator == o.sortIndicator && text == o.text && font == o.font;
    }
};

// Takes in the fields that operator== compares; a field hashed here but not compared there would
// give equal keys different hashes.
size_t qHash(const HeadingKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font, key.dpi, key.sortIndicator);
}

// The heading sizes one style measured, living as long as the style. A header measures every heading
// after each change of its sections (its height from all of them), and each dialog makes its grids anew:
// each heading's bold text was measured again and again, each time loading the bold font.
class HeadingSizes : public QObject {
public:
    explicit HeadingSizes(QStyle *style) : QObject(style) {}
    // Searches with dynamic_cast because the class has no Q_OBJECT macro, which qobject_cast would
    // need. The table is made at the first request and belongs to the style as its child.
    static HeadingSizes *Of(QStyle *style) {
        for (QObject *child : style->children())
            if (auto *sizes = dynamic_cast<HeadingSizes *>(child))
                return sizes;
        return new HeadingSizes(style);
    }
    QHash<HeadingKey, QSize> sizes;
};

} // namespace

QSize TGridHeader::sectionSizeFromContents(int logicalIndex) const {
    // Polishing can change the header's font, which is part of the key below, so it has to come
    // first.
    ensurePolished();
    QStyle *const s = style();
    // Headings of our model are plain texts; a style sheet may size a section by anything about it.
    const auto *grid = qobject_cast<const TGridModel *>(model());
    if (!grid || s->inherits("QStyleSheetStyle"))
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    HeadingKey key{grid->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString(), font(),
                   logicalDpiY(), isSortIndicatorShown()};
    QHash<HeadingKey, QSize> &sizes = HeadingSizes::Of(s)->sizes;
    if (const auto it = sizes.constFind(key); it != sizes.constEnd())
        return *it;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Headings are few; a grid that names its columns by data is kept from filling the table.
    if (sizes.size() >= 4096)
        sizes.clear();
    sizes.insert(std::move(key), size);
    return size;
}

// The lists give narrow columns short headings ("Item No" in 40 pixels): drawn between the style's
// margins they would lose their last letter, so such a heading is drawn between narrower ones.
void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    // The heading is measured once for the section's paint, not again by each step of it.
    PaintedSection painted;
    painted.logicalIndex = logicalIndex;
    painted.text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painted.advance = fontMetrics().horizontalAdvance(painted.text);
    painted.label = LabelRect(logicalIndex, painted.advance);
    const QRect label = painted.label;
    // Points to a local object, so the guard clears it on both ways out; a later measurement would
    // otherwise read an object that no longer exists.
    m_painted = &painted;
    const auto done = qScopeGuard([this] { m_painted = nullptr; });
    if (label.left() - sectionViewportPosition(logicalIndex) >= StyleMargin()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The first pass draws the section with its text blanked. The flag must be off again before
    // the option is filled for the second pass, or the label would lose its text as well.
    m_sectionOnly = true;
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    m_sectionOnly = false;
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    // The label was placed from the section's position in the viewport; taking that off leaves the
    // margin, which is added to `rect`. With a margin of 2 and `rect` at 100, the label begins at
    // 102.
    option.rect = QRect(rect.x() + label.left() - sectionViewportPosition(logicalIndex), rect.y(),
                        label.width(), rect.height());
    painter->save();
    // A heading that is too wide even for the narrow margins is kept out of the next section.
    painter->setClipRect(rect);
    style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, this);
    painter->restore();
}

// How far each Latin-1 character's ink reaches past its advance box in one font: left of its origin,
// right of its advance, above and below its baseline, measured when first drawn. A character the font
// lacks (another font would draw it) has none known, nor has any character of a font Qt slants, thickens
// or recases itself.
struct TGridDelegate::FontInk {
    struct Reach {
        // Unknown differs from Unmeasured so that a character without known ink is not measured
        // again at each paint.
        enum State : quint8 { Unmeasured, Known, Unknown };
        qreal left = 0, right = 0, up = 0, down = 0;
        State state = Unmeasured;
    };
    bool made = false;
    std::array<Reach, 256> reach;
};

namespace {

// The fonts' ink, kept for the thread's life: the fonts are few, and each new grid draws in them again.
TGridDelegate::FontInk *InkTable(const QFont &font) {
    // Shared pointers keep the tables at fixed addresses when the hash grows, so the delegates may
    // hold plain pointers to them. One hash per thread needs no lock.
    thread_local QHash<QString, std::shared_ptr<TGridDelegate::FontInk>> fonts;
    // A font in points has as many pixels as the screen's resolution gives it.
    const QString key = font.key() + QLatin1Char('/') + QString::number(QFontInfo(font).pixelSize());
    if (const auto known = fonts.constFind(key); known != fonts.constEnd())
        return known->get();
    auto ink = std::make_shared<TGridDelegate::FontInk>();
    const QRawFont face = QRawFont::fromFont(font);
    // A bold font for which only a regular face is found is one such case: the face's weight is
    // below the weight asked for.
    ink->made = !face.isValid() || font.capitalization() != QFont::MixedCase ||
                face.weight() < font.weight() ||
                (font.style() != QFont::StyleNormal && face.style() == QFont::StyleNormal);
    return fonts.insert(key, std::move(ink))->get();
}

// Reaches are distances of 0 or more. A box from -1 to 8.5 with an advance of 8 gives 1 on the
// left and 0.5 on the right; a top of -7 and a bottom of 2, counted from the baseline, give 7 up
// and 2 down.
void MeasureInk(const QFontMetricsF &metrics, QChar c, TGridDelegate::FontInk::Reach &reach) {
    using Reach = TGridDelegate::FontInk::Reach;
    if (!metrics.inFont(c)) {
        reach.state = Reach::Unknown;
        return;
    }
    const QRectF box = metrics.boundingRect(c);
    reach.left = std::max<qreal>(0, -box.left());
    reach.right = std::max<qreal>(0, box.right() - metrics.horizontalAdvance(c));
    reach.up = std::max<qreal>(0, -box.top());
    reach.down = std::max<qreal>(0, box.bottom());
    reach.state = Reach::Known;
}

} // namespace

TGridDelegate::TGridDelegate(TSpread *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// Three ways are tried in order: the owner's callback on a filled background, the quick drawing of
// one line, and Qt's own delegate for what is left, such as check boxes.
void TGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const {
    const int col = index.column() + 1, row = index.row() + 1;
    if (m_grid->GetCellType(col, row) == GridCellType::OwnerDraw) {
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
        if (m_grid->ownerDraw)
            m_grid->ownerDraw(painter, option.rect, col, row, m_grid->GetData(col, row));
        return;
    }
    if (PaintOneLine(painter, option, col, row))
        return;
    // The model's colours win over the style's selection look: the lists draw their own highlight.
    QStyleOptionViewItem opt = option;
    opt.state &= ~QStyle::State_Selected;
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
}

// A short list in front of InkTable, whose key has to be built as a string. Eight fonts are
// remembered and the entry added first makes way for a ninth; its table lives on in InkTable.
TGridDelegate::FontInk *TGridDelegate::InkOf(const QFont &font) const {
    for (const auto &[known, ink] : m_inks)
        if (known == font)
            return ink;
    if (m_inks.size() == 8)
        m_inks.erase(m_inks.begin());
    m_inks.emplace_back(font, InkTable(font));
    return m_inks.back().second;
}

// Whether the text's ink surely stays inside the cell, so that it needs no clip: its advance box widened
// by the farthest reach of its characters' ink, and by two pixels for antialiasing and rounding.
bool TGridDelegate::InkInside(const QTextLayout &layout, const QFont &font, const QRect &cell,
                              QPointF at) const {
    // False is the cautious answer throughout: it costs the caller a clip, while a wrong true
    // would let ink spill into the neighbouring cell.
    if (layout.lineCount() != 1)
        return false;
    FontInk *ink = InkOf(font);
    if (ink->made)
        return false;
    // Made for the first character not yet measured, so a text whose characters are all known
    // needs no metrics.
    std::optional<QFontMetricsF> metrics;
    FontInk::Reach most;
    for (const QChar c : layout.text()) {
        if (c.unicode() >= 0x100)
            return false;
        FontInk::Reach &reach = ink->reach[c.unicode()];
        if (reach.state == FontInk::Reach::Unmeasured)
            MeasureInk(metrics ? *metrics : metrics.emplace(font), c, reach);
        if (reach.state != FontInk::Reach::Known)
            return false;
        most.left = std::max(most.left, reach.left), most.right = std::max(most.right, reach.right);
        most.up = std::max(most.up, reach.up), most.down = std::max(most.down, reach.down);
    }
    const QTextLine line = layout.lineAt(0);
    const QRectF box = line.naturalTextRect().translated(at);
    const qreal baseline = at.y() + line.y() + line.ascent();
    // The far edges are x + width and y + height, because QRect's right() and bottom() lie one
    // pixel short. For a cell at 100, 60 wide, a text box from 103 to 150 with reaches of 1 and
    // 0.5 becomes 100 to 152.5 and fits.
    return box.left() - most.left - 2 >= cell.left() &&
           box.right() + most.right + 2 <= cell.x() + cell.width() && baseline - most.up - 2 >= cell.top() &&
           baseline + most.down + 2 <= cell.y() + cell.height();
}

// The view fills its viewport with the palette's base before it paints the cells: a cell of that very
// colour needs no fill of its own, unless the view drew a selection or an alternate row there.
bool TGridDelegate::OnViewBase(const QPainter *painter, const QStyleOptionViewItem &option,
                               const QColor &back) const {
    const QWidget *viewport = m_grid->viewport();
    // Any of these means that the viewport's plain background is not surely what lies under the
    // cell, or that the colour lets something shine through, so the cell must be filled.
    if (painter->device() != viewport || !viewport->autoFillBackground() ||
        viewport->testAttribute(Qt::WA_OpaquePaintEvent) ||
        viewport->testAttribute(Qt::WA_NoSystemBackground) ||
        viewport->testAttribute(Qt::WA_StyledBackground) || (option.state & QStyle::State_Selected) ||
        (option.features & QStyleOptionViewItem::Alternate) || back.alpha() != 255)
        return false;
    const QBrush &base = viewport->palette().brush(viewport->backgroundRole());
    return base.style() == Qt::SolidPattern && base.color() == back;
}

// Fusion lays a cell's text out three times (its place, its elided form, its drawing). A plain one-line
// text in a cell without a box or an icon comes out the same from one layout: the background, then the
// text in the cell less the focus margin, placed vertically by the layout's height, as the style does.
// The cell is read from the model at once, as the style's item option would hold it: the model's
// foreground is the text colour in every colour group, its font resolved over the view's.
// The style clips each cell to its rectangle; here only a text whose ink may leave it is clipped, and
// only a painter already clipped or transformed keeps the style's whole save and restore.
bool TGridDelegate::PaintOneLine(QPainter *painter, const QStyleOptionViewItem &option, int col,
                                 int row) const {
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // Compared by exact class name, since the drawing below follows that one style's placing; a
    // derived or wrapping style may place texts differently and takes the ordinary way.
    if (!style || qstrcmp(style->metaObject()->className(), "QFusionStyle") != 0)
        return false;
    const auto extras = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                        QStyleOptionViewItem::WrapText;
    // These refusals and those below come before any painting, so on false the cell is untouched
    // and the ordinary way can draw it from the start.
    if ((option.features & extras) || !option.icon.isNull() || !option.showDecorationSelected ||
        option.decorationPosition != QStyleOptionViewItem::Left || option.textElideMode != Qt::ElideNone ||
        option.direction != Qt::LeftToRight || (option.state & QStyle::State_Editing))
        return false;
    GridCellLook look;
    if (!m_grid->Model()->PlainLook(col, row, look))
        return false;
    // Tabs, line ends and other control characters need more than one plain line and are left to
    // the style.
    for (const QChar c : std::as_const(look.text))
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    const bool guarded =
        painter->hasClipping() || painter->combinedTransform().type() > QTransform::TxTranslate;
    if (guarded) {
        painter->save();
        // Intersected with the clip the painter came with; replacing it would let the cell draw
        // outside the area the caller allowed.
        painter->setClipRect(option.rect, Qt::IntersectClip);
    }
    if (guarded || !OnViewBase(painter, option, look.back))
        painter->fillRect(option.rect, look.back);
    if (!look.text.isEmpty()) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
        const Qt::Alignment align =
            look.alignRight ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter) : option.displayAlignment;
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        textOption.setAlignment(QStyle::visualAlignment(option.direction, align));
        const QFont font = look.font ? look.font->resolve(option.font) : option.font;
        QTextLayout layout(look.text, font);
        layout.setTextOption(textOption);
        // Kept: drawing would shape the text again.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        qreal height = 0;
        // Lines get the full width of the text area, so the layout itself aligns the text across
        // it. Only the place from top to bottom is left for alignedRect.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(textRect.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        const QRect placed =
            QStyle::alignedRect(Qt::LeftToRight, align, layout.boundingRect().size().toSize(), textRect);
        // Takes the area's left edge and not placed.left(): the layout has already moved a
        // right-aligned line across, and using both would shift it twice.
        const QPointF at(textRect.x(), placed.top());
        // Put back by hand at the end, since the unguarded way has no save and restore around it.
        const QPen pen = painter->pen();
        painter->setPen(look.fore);
        if (guarded || InkInside(layout, font, option.rect, at)) {
            layout.draw(painter, at);
        } else {
            painter->save();
            painter->setClipRect(option.rect, Qt::IntersectClip);
            layout.draw(painter, at);
            painter->restore();
        }
        if (!guarded)
            painter->setPen(pen);
    }
    if (guarded)
        painter->restore();
    return true;
}

TSpread::TSpread(QWidget *parent) : QTableView(parent), m_model(new TGridModel(this)) {
    setVerticalScrollBar(new TScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new TScrollBar(Qt::Horizontal, this));
    // Must be in place before the connections below, which would otherwise be made to the header
    // it replaces.
    setHorizontalHeader(new TGridHeader(this));
    setModel(m_model);
    setItemDelegate(new TGridDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(17);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    // Texts are cut at the cell's edge, not shortened with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    connect(m_model, &TGridModel::CellEdited, this, &TSpread::DataChange);
    connect(m_model, &TGridModel::EditRefused, this,
            [](int, int, const QString &why) { ShowMessageBox(why, MB_OK | MB_ICONEXCLAMATION); });
    // The header sends this for widths set by the program as well as for dragging, so
    // ColWidthChange also follows from SetColWidthInPixels.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int) { emit ColWidthChange(logical + 1, logical + 1); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit DblClick(i.column() + 1, i.row() + 1); });
    // A click on a column's heading is a click on row 0, as on any other cell.
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { emit Click(logical + 1, 0); });
}

// A parent, when given, owns the grid as Qt does with child widgets, and `rect` is in its
// coordinates. FindControl finds the grid by `id`.
TSpread *TSpread::Create(const QRect &rect, QWidget *parent, int id) {
    auto *grid = new TSpread(parent);
    grid->setGeometry(rect);
    SetControlId(grid, id);
    return grid;
}

void TSpread::SetMaxCols(int cols) {
    m_model->SetMaxCols(cols);
}

// With row1 at -1 the column defaults are set and not single cells; with both columns at -1 too,
// the loop passes -1 on once and SetType covers all columns.
void TSpread::SetCellTypeRange(int col1, int row1, int col2, int row2, GridCellType type, int decimals) {
    if (row1 == -1) {
        for (int c = col1; c <= col2; ++c)
            m_model->SetType(c, -1, type, decimals);
        return;
    }
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            m_model->SetType(c, r, type, decimals);
}

// With row1 at -1 the columns' own locks are set; single cells locked or unlocked afterwards
// differ from them.
void TSpread::SetLockRange(int col1, int row1, int col2, int row2, bool locked) {
    if (row1 == -1) {
        for (int c = col1; c <= col2; ++c)
            m_model->SetLock(c, -1, locked);
        return;
    }
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            m_model->SetLock(c, r, locked);
}

// There is no form for whole columns: rows count from 1, and MutableCell returns null for others,
// so they are passed over. One text serves many rows through "#": "B#*C#" multiplies the cells of
// whichever row it stands in.
void TSpread::SetFormulaRange(int col1, int row1, int col2, int row2, const QString &formula) {
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            m_model->SetFormula(c, r, formula);
}

void TSpread::SetColWidthInPixels(int col, int pixels) {
    if (col == -1) {
        for (int c = 1; c <= GetMaxCols(); ++c)
            setColumnWidth(c - 1, pixels);
        return;
    }
    if (col < 1)
        return;
    // For a hidden column the width is put aside, and ShowCol applies it when the column appears
    // again.
    if (IsColHidden(col))
        m_hiddenWidths[col] = std::max(0, pixels);
    else
        setColumnWidth(col - 1, std::max(0, pixels));
}

int TSpread::GetColWidthInPixels(int col) const {
    if (col < 1 || col > GetMaxCols())
        return 0;
    // A hidden column keeps the width it had.
    if (IsColHidden(col))
        return m_hiddenWidths.value(col);
    return columnWidth(col - 1);
}

void TSpread::SetColWidth(int col, double characters) {
    // The row headings' column takes no width here: the font is not measured for it.
    if (col < 1 && col != -1)
        return;
    // With an average character 6 pixels wide, 10 characters give int(60.5) + 6 = 66 pixels.
    SetColWidthInPixels(col, int(characters * fontMetrics().averageCharWidth() + 0.5) + 6);
}

void TSpread::ShowCol(int col, bool show) {
    // A column already in the wanted state is left alone; hiding it twice would otherwise store a
    // width of 0 over the remembered one.
    if (col < 1 || col > GetMaxCols() || show == !isColumnHidden(col - 1))
        return;
    // Read before the column is hidden, because Qt reports 0 for a hidden one.
    if (!show)
        m_hiddenWidths[col] = columnWidth(col - 1);
    setColumnHidden(col - 1, !show);
    if (show && m_hiddenWidths.contains(col))
        setColumnWidth(col - 1, m_hiddenWidths.take(col));
}

bool TSpread::IsColHidden(int col) const {
    return col >= 1 && col <= GetMaxCols() && isColumnHidden(col - 1);
}

// Row -1 sets the default height, which VisibleRows counts with; heights below 1 become 1.
void TSpread::SetRowHeightInPixels(int row, int pixels) {
    pixels = std::max(1, pixels);
    if (row == -1)
        verticalHeader()->setDefaultSectionSize(pixels);
    else if (row >= 1 && row <= GetMaxRows())
        setRowHeight(row - 1, pixels);
}

int TSpread::GetRowHeightInPixels(int row) const {
    if (row == -1)
        return verticalHeader()->defaultSectionSize();
    return row >= 1 && row <= GetMaxRows() ? rowHeight(row - 1) : 0;
}

// The header measures and paints with its own font, so it is given the font as well.
void TSpread::SetGridFont(const QFont &font) {
    setFont(font);
    horizontalHeader()->setFont(font);
}

// Goes cell by cell through SetColor, so a large range sends many change signals unless the model
// is holding them. Rows from -1 to -1 colour whole columns.
void TSpread::SetColorRange(int col1, int row1, int col2, int row2, const QColor &back, const QColor &fore) {
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            m_model->SetColor(c, r, back, fore);
}

void TSpread::SetTextTip(bool on, int delayMs) {
    m_model->SetTextTips(on);
    m_tipDelay = delayMs;
}

void TSpread::ShowRowHeaders(bool show) {
    verticalHeader()->setVisible(show);
}

// A cell outside the table is ignored and the current one stays. A real move runs through
// currentChanged and so sends LeaveCell.
void TSpread::SetActiveCell(int col, int row) {
    if (row < 1 || row > GetMaxRows() || col < 1 || col > GetMaxCols())
        return;
    setCurrentIndex(m_model->index(row - 1, col - 1));
}

// Either pointer may be null. Without a current cell both numbers are 0, which no cell has.
void TSpread::GetActiveCell(int *col, int *row) const {
    const QModelIndex i = currentIndex();
    if (col)
        *col = i.isValid() ? i.column() + 1 : 0;
    if (row)
        *row = i.isValid() ? i.row() + 1 : 0;
}

int TSpread::VisibleRows() const {
    // From the widget's own height, so that a grid not yet shown answers too.
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    // A height of 200 with a frame of 1 and a header of 24 leaves 174 pixels, which at 17 per row
    // is 10 whole rows. Rows given a height of their own are not considered, and the answer is at
    // least 1.
    const int h = height() - 2 * frameWidth() - header;
    const int rh = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, h / rh);
}

// The handler sees the key first; when it returns true, the table neither moves nor opens an
// editor.
void TSpread::keyPressEvent(QKeyEvent *event) {
    if (keyHandler && keyHandler(event->key())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TSpread::mousePressEvent(QMouseEvent *event) {
    // Looked up before the base class handles the press, which may scroll the cells away from
    // under the pointer. The signals follow it, so handlers see the state after the press; 0, 0
    // means a press beside the cells.
    const QModelIndex i = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    const int col = i.isValid() ? i.column() + 1 : 0, row = i.isValid() ? i.row() + 1 : 0;
    if (event->button() == Qt::RightButton)
        emit RightClick(col, row);
    else if (event->button() == Qt::LeftButton)
        emit Click(col, row);
}

// No previous cell is reported as 0, 0 but no new one as -1, -1, so handlers can tell that the
// grid has lost its current cell.
void TSpread::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    emit LeaveCell(previous.isValid() ? previous.column() + 1 : 0,
                   previous.isValid() ? previous.row() + 1 : 0, current.isValid() ? current.column() + 1 : -1,
                   current.isValid() ? current.row() + 1 : -1);
}

// Takes an optional minus and digits with one decimal mark, point or comma. "12,5" gives 12.5 and
// "1,234" gives 1.234, as the comma does not group thousands; "1,234.5", "+5" and "1e3" give
// nothing.
std::optional<double> ReadTypedNumber(const QString &text) {
    static const QRegularExpression number(QStringLiteral("^\\s*(-?(?:\\d+(?:[.,]\\d*)?|[.,]\\d+))\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Looked at by setData for number cells; texts set by the program are stored without it. A second
// call for the same column replaces the first range.
void TGridModel::SetNumberRange(int col, double lowest, double highest) {
    m_colRanges.insert(col, {lowest, highest});
}

// Gives what remains of a wanted margin beyond the strip the device cannot print on: 0.5 wanted
// with a border of 0.2 leaves 0.3, and a border of 0.6 leaves 0, not a negative inset.
QMarginsF InsetFromPaperEdge(const QMarginsF &fromEdge, const QMarginsF &border) {
    auto side = [](double m, double b) { return b >= m ? 0.0 : m - b; };
    return {side(fromEdge.left(), border.left()), side(fromEdge.top(), border.top()),
            side(fromEdge.right(), border.right()), side(fromEdge.bottom(), border.bottom())};
}

// Settles the page area, then the font size and column widths, then draws the title, the headings
// and the rows page by page. The device may be turned on the way and gets its orientation back
// before the return. False means no device, or a painter that could not begin or end.
bool TSpread::Print(QPagedPaintDevice *device, const QString &title, const QMarginsF &fromEdgeInches) const {
    if (!device)
        return false;
    // The device paints inside its printable area; the margins are measured from the paper's edge.
    const QPageLayout layout = device->pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Inch), paint = layout.paintRect(QPageLayout::Inch);
    const QMarginsF marginsInches = InsetFromPaperEdge(
        fromEdgeInches, QMarginsF(paint.left() - full.left(), paint.top() - full.top(),
                                  full.right() - paint.right(), full.bottom() - paint.bottom()));
    const double dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    // A function because it is asked again after the page is turned, when the device's width and
    // height have changed.
    auto printable = [&] {
        return QRect(int(marginsInches.left() * dpiX), int(marginsInches.top() * dpiY),
                     device->width() - int((marginsInches.left() + marginsInches.right()) * dpiX),
                     device->height() - int((marginsInches.top() + marginsInches.bottom()) * dpiY));
    };
    QRect page = printable();
    std::vector<int> cols;
    for (int c = 1; c <= GetMaxCols(); ++c)
        if (!IsColHidden(c))
            cols.push_back(c);
    const int pad = std::max(1, int(dpiX * 0.03)); // each side of a cell's text
    QFont font = this->font();
    // A font set in pixels reports no point size above 0 and is taken as 9 points; printing starts
    // with at least 6.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() > 0 ? font.pointSizeF() : 9.0));
    QFont bold = font;
    bold.setBold(true);

    // The columns are as wide as their longest value (header included) at the print font. A report too
    // wide for the page prints in a smaller font, down to 5 points, on a turned page when the upright one
    // is still too narrow, and wraps only what does not fit even then.
    std::vector<int> natural(cols.size());
    // Uses `font` and `bold` as they are at the call, so calling it again after a change of size
    // gives the new widths. Headings are measured in bold, as drawRow draws them.
    auto measure = [&] {
        const QFontMetrics plain(font, device), heading(bold, device);
        for (size_t k = 0; k < cols.size(); ++k) {
            int w = heading.horizontalAdvance(GetData(cols[k], 0));
            for (int r = 1; r <= GetMaxRows(); ++r)
                w = std::max(w, plain.horizontalAdvance(GetData(cols[k], r)));
            natural[k] = w;
        }
    };
    measure();
    const double size = font.pointSizeF();
    std::vector<int> widths(cols.size());
    // Text widths scale with the point size; the padding does not.
    auto fit = [&](double points) {
        int total = 0;
        for (size_t k = 0; k < cols.size(); ++k) {
            // At half the measured size and a padding of 9, a text 200 wide takes 100 + 18 + 2 =
            // 120.
            widths[k] = int(std::ceil(natural[k] * points / size)) + 2 * pad + 2;
            total += widths[k];
        }
        return total;
    };
    constexpr double kSmallest = 5.0;
    const QPageLayout::Orientation orientation = device->pageLayout().orientation();
    // Turned only when even the smallest font would be too wide upright. If the device refuses,
    // printing goes on with the page as it is.
    if (fit(kSmallest) > page.width() && orientation == QPageLayout::Portrait &&
        device->setPageOrientation(QPageLayout::Landscape))
        page = printable();
    double points = size;
    int total = fit(points);
    if (total > page.width()) {
        // The padding does not shrink with the font, so it is taken off before scaling. Five
        // columns with a padding of 9 need 100; on a page 2000 wide, texts of 3000 at 10 points
        // give 10 * 1900 / 3000 * 0.99, about 6.27 points. The last factor leaves room for widths
        // being rounded up.
        const int fixed = int(cols.size()) * (2 * pad + 2);
        double text = 0;
        for (int w : natural)
            text += w;
        points = std::max(kSmallest, text > 0 ? size * (page.width() - fixed) / text * 0.99 : size);
        total = fit(points);
    }
    if (points != size) {
        // Measured again at the size printed: glyph widths do not scale exactly.
        font.setPointSizeF(points);
        bold.setPointSizeF(points);
        measure();
        // `natural` now holds widths at the new font, and fit divides by `size`, so passing `size`
        // adds the padding without scaling again.
        total = fit(size);
    }

    QPainter p;
    if (!p.begin(device)) {
        device->setPageOrientation(orientation);
        return false;
    }
    // Decided before the widths are scaled, because afterwards they add up to about the page's
    // width.
    const bool wraps = total > page.width();
    if (total > 0 && !cols.empty()) {
        int used = 0;
        // Columns are widened or narrowed in proportion to fill the page: 300 and 500 become 600
        // and 1000 on a page of 1600. The last column takes up what rounding has left.
        for (size_t k = 0; k < cols.size(); ++k) {
            widths[k] = std::max(pad * 2 + 1, int(double(widths[k]) * page.width() / total));
            used += widths[k];
        }
        widths.back() = std::max(pad * 2 + 1, widths.back() + page.width() - used);
    }
    // Texts may break inside a word, so that a long value without blanks still stays in its
    // column.
    const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWrapAnywhere;
    const int lineH = QFontMetrics(font, device).height() + 2 * pad;
    auto rowHeight = [&](int row) {
        // Nothing wraps here, so all rows are one line high and their texts need no measuring.
        if (!wraps)
            return lineH;
        const QFontMetrics m(row == 0 ? bold : font, device);
        int h = lineH;
        for (size_t k = 0; k < cols.size(); ++k) {
            const QRect r =
                m.boundingRect(QRect(0, 0, widths[k] - 2 * pad, page.height()), flags, GetData(cols[k], row));
            h = std::max(h, r.height() + 2 * pad);
        }
        // Held to half the page, so that one very long text cannot take a page for itself.
        return std::min(h, page.height() / 2);
    };
    auto drawRow = [&](int y, int h, int row) {
        p.setFont(row == 0 ? bold : font);
        int x = page.left();
        for (size_t k = 0; k < cols.size(); ++k) {
            const QRect cell(x, y, widths[k], h);
            p.drawRect(cell);
            p.drawText(cell.adjusted(pad, 0, -pad, 0), flags, GetData(cols[k], row));
            x += widths[k];
        }
    };
    const int headerH = rowHeight(0);
    int row = 1;
    bool first = true;
    // Runs at least once, so a grid without rows still prints its title and headings; both are
    // repeated on the pages that follow.
    do {
        if (!first)
            device->newPage();
        first = false;
        int y = page.top();
        p.setFont(font);
        p.drawText(QRect(page.left(), y, page.width(), lineH), Qt::AlignCenter, title);
        y += lineH * 3 / 2;
        drawRow(y, headerH, 0);
        y += headerH;
        bool any = false;
        for (; row <= GetMaxRows(); ++row) {
            const int h = rowHeight(row);
            // `any` lets the first row of a page through even if it does not fit. Each pass
            // therefore prints a row as long as some are left, and the loop comes to an end.
            if (any && y + h > page.bottom())
                break;
            drawRow(y, h, row);
            y += h;
            any = true;
        }
    } while (row <= GetMaxRows());
    // The painter is ended before the orientation is put back, so the last page is finished in the
    // layout it was drawn for.
    const bool ended = p.end();
    device->setPageOrientation(orientation);
    return ended;
}
