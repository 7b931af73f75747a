// The grid layer as its callers use it: cell texts and headings, row insertion and deletion, cell
// kinds and locks deciding what the user may edit, hidden columns, the three-key sort, formulas, key
// interception and the notifications, row heights, stripes, cell painting and printing.
#include "util/text_helpers.h"
#include "util/widgets/grid.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

void Fill(TSpread &g, const QList<QStringList> &rows) {
    g.SetMaxRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.SetData(c + 1, r + 1, rows[r][c]);
}

QStringList Column(const TSpread &g, int col) {
    QStringList out;
    for (int r = 1; r <= g.GetMaxRows(); ++r)
        out << g.GetData(col, r);
    return out;
}

TEST(Grid, TextsHeadingsAndRowShape) {
    TSpread g;
    g.SetMaxCols(3);
    Fill(g, {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}});
    g.SetData(2, 0, QStringLiteral("Heading"));
    EXPECT_EQ(g.GetData(2, 0), "Heading");
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), "Heading");
    // A text is kept as given, blanks and tabs included.
    EXPECT_TRUE(g.SetData(1, 2, QStringLiteral(" M01\t123 ")));
    EXPECT_EQ(g.GetData(1, 2), " M01\t123 ");
    EXPECT_FALSE(g.SetData(4, 1, QStringLiteral("x"))) << "no column 4";
    EXPECT_FALSE(g.SetData(1, 4, QStringLiteral("x"))) << "no row 4";

    g.InsRow(2);
    EXPECT_EQ(g.GetMaxRows(), 4);
    EXPECT_EQ(Column(g, 2), QStringList({"b1", "", "b2", "b3"}));
    g.InsRow(5); // appending after the last row
    EXPECT_EQ(g.GetMaxRows(), 5);
    g.DelRow(1);
    EXPECT_EQ(Column(g, 2), QStringList({"", "b2", "b3", ""}));
    g.DelRowRange(2, 3);
    EXPECT_EQ(Column(g, 2), QStringList({"", ""}));
    g.SetMaxRows(0);
    EXPECT_EQ(g.model()->rowCount(), 0);
}

struct EditCase {
    GridCellType type;
    bool locked;
    bool editable;
};

class GridEdit : public testing::TestWithParam<EditCase> {};

TEST_P(GridEdit, KindAndLockDecideEditing) {
    const EditCase c = GetParam();
    TSpread g;
    g.SetMaxCols(2);
    g.SetMaxRows(2);
    g.SetCellType(1, 1, c.type);
    g.SetLock(1, 1, c.locked);
    g.SetData(1, 1, c.type == GridCellType::CheckBox ? QStringLiteral("0") : QStringLiteral("7"));
    const QModelIndex i = g.model()->index(0, 0);
    const bool flagged = g.model()->flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    EXPECT_EQ(flagged, c.editable);
    QSignalSpy changed(&g, &TSpread::DataChange);
    const bool set = c.type == GridCellType::CheckBox
                         ? g.model()->setData(i, Qt::Checked, Qt::CheckStateRole)
                         : g.model()->setData(i, QStringLiteral("8"), Qt::EditRole);
    EXPECT_EQ(set, c.editable);
    EXPECT_EQ(changed.size(), c.editable ? 1 : 0);
    if (c.editable) {
        const QString expect =
            c.type == GridCellType::CheckBox ? "1" : (c.type == GridCellType::Float ? "8.00" : "8");
        EXPECT_EQ(g.GetData(1, 1), expect);
    }
    // A neighbour keeps the grid's default kind (edit) and is not touched.
    EXPECT_EQ(g.GetCellType(2, 1), GridCellType::Edit);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GridEdit,
                         testing::Values(EditCase{GridCellType::StaticText, false, false},
                                         EditCase{GridCellType::Edit, false, true},
                                         EditCase{GridCellType::Edit, true, false},
                                         EditCase{GridCellType::Float, false, true},
                                         EditCase{GridCellType::Float, true, false},
                                         EditCase{GridCellType::CheckBox, false, true},
                                         EditCase{GridCellType::CheckBox, true, false},
                                         EditCase{GridCellType::OwnerDraw, false, false}));

TEST(Grid, ColumnKindsAndLocksReachEveryRow) {
    TSpread g;
    g.SetMaxCols(3);
    g.SetMaxRows(3);
    g.SetCellType(1, 2, GridCellType::Edit);
    g.SetCellTypeRange(1, -1, 2, -1, GridCellType::StaticText);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(g.GetCellType(1, r), GridCellType::StaticText) << r;
        EXPECT_EQ(g.GetCellType(2, r), GridCellType::StaticText) << r;
    }
    g.SetLockRange(3, -1, 3, -1, true);
    g.InsRow(1); // new rows follow their column
    EXPECT_TRUE(g.GetLock(3, 1));
    EXPECT_EQ(g.GetCellType(1, 1), GridCellType::StaticText);
    // A float cell refuses a text that is no number.
    g.SetCellType(3, 2, GridCellType::Float);
    g.SetLock(3, 2, false);
    EXPECT_FALSE(g.model()->setData(g.model()->index(1, 2), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_TRUE(g.model()->setData(g.model()->index(1, 2), QStringLiteral("2.5"), Qt::EditRole));
    EXPECT_EQ(g.GetData(3, 2), "2.50");
}

TEST(Grid, HiddenColumnKeepsItsTextAndWidth) {
    TSpread g;
    g.SetMaxCols(3);
    g.SetMaxRows(1);
    g.SetColWidthInPixels(1, 77);
    g.SetData(1, 1, QStringLiteral("M01\tP1"));
    g.ShowCol(1, false);
    EXPECT_TRUE(g.IsColHidden(1));
    EXPECT_FALSE(g.IsColHidden(2));
    EXPECT_EQ(g.GetData(1, 1), "M01\tP1");
    EXPECT_EQ(g.GetColWidthInPixels(1), 77);
    g.ShowCol(1, true);
    EXPECT_EQ(g.GetColWidthInPixels(1), 77);
}

TEST(Grid, SortsByThreeKeysKeepingRowsWhole) {
    TSpread g;
    g.SetMaxCols(4);
    // Column 1 ties twice; column 2 breaks one tie, column 3 (numbers, descending) the other.
    Fill(g, {{"B", "x", "10", "r1"},
             {"A", "y", "2", "r2"},
             {"B", "x", "9", "r3"},
             {"A", "x", "5", "r4"},
             {"B", "w", "1", "r5"}});
    const GridSortKey keys[3] = {{1, 1}, {2, 1}, {3, 2}};
    g.Sort(1, 5, keys, 3);
    EXPECT_EQ(Column(g, 4), QStringList({"r4", "r2", "r5", "r1", "r3"}));
    // Numbers compare as numbers: 10 after 9 ascending.
    const GridSortKey byNumber[1] = {{3, 1}};
    g.Sort(-1, -1, byNumber, 1);
    EXPECT_EQ(Column(g, 3), QStringList({"1", "2", "5", "9", "10"}));
    // A range leaves the rows outside it.
    const GridSortKey desc[1] = {{4, 2}};
    g.Sort(2, 3, desc, 1);
    EXPECT_EQ(Column(g, 3), QStringList({"1", "5", "2", "9", "10"}));
}

// A column mixing numbers and texts (part numbers such as 20-A and 1B among plain ones) sorts into one
// order, whatever order the rows come in: numbers by value, then texts by their bytes, empty cells
// first. Compared numbers against texts the old way (9 < 12 as numbers, 12 < 1B and 1B < 9 as texts)
// ran in a circle, and each sort moved the rows again.
TEST(Grid, MixedColumnSortsIntoOneOrder) {
    const QStringList mixed = {"1010", "205", "20-A", "3",  "12",  "1B", "110", "9",
                               "",     "NAN", "1E5",  "-2", " 7 ", "07", "7",   "INF"};
    const QStringList ascending = {"",    "-2",  "3",    " 7 ", "07",  "7",    "9",   "12",
                                   "110", "205", "1010", "1B",  "1E5", "20-A", "INF", "NAN"};
    // The comparison itself is a strict weak order over every value: irreflexive, asymmetric,
    // transitive, and its ties transitive.
    std::vector<GridSortValue> v;
    for (const QString &t : mixed)
        v.emplace_back(t);
    const auto less = [&](size_t a, size_t b) { return GridSortValue::Compare(v[a], v[b]) < 0; };
    for (size_t a = 0; a < v.size(); ++a) {
        EXPECT_FALSE(less(a, a));
        for (size_t b = 0; b < v.size(); ++b) {
            EXPECT_FALSE(less(a, b) && less(b, a))
                << mixed[a].toStdString() << " / " << mixed[b].toStdString();
            for (size_t c = 0; c < v.size(); ++c) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c)) << mixed[a].toStdString() << " < " << mixed[b].toStdString()
                                            << " < " << mixed[c].toStdString();
                }
                if (!less(a, b) && !less(b, a) && !less(b, c) && !less(c, b)) {
                    EXPECT_TRUE(!less(a, c) && !less(c, a));
                }
            }
        }
    }
    // The grid: in, reversed and rotated, ascending twice and descending, with the rows kept whole.
    const auto rows = [](const QStringList &column) {
        QList<QStringList> out;
        for (const QString &t : column)
            out << QStringList{t, QStringLiteral("row ") + t};
        return out;
    };
    QStringList reversed = mixed;
    std::reverse(reversed.begin(), reversed.end());
    QStringList rotated = mixed.mid(5) + mixed.mid(0, 5);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (const QStringList &start : {mixed, reversed, rotated}) {
        TSpread g;
        g.SetMaxCols(2);
        Fill(g, rows(start));
        const GridSortKey up[1] = {{1, 1}}, down[1] = {{1, 2}};
        g.Sort(-1, -1, up, 1);
        EXPECT_EQ(Column(g, 1), ascending);
        g.Sort(-1, -1, up, 1);
        EXPECT_EQ(Column(g, 1), ascending) << "a second sort moved rows";
        for (int r = 1; r <= g.GetMaxRows(); ++r)
            EXPECT_EQ(g.GetData(2, r), QStringLiteral("row ") + g.GetData(1, r));
        g.Sort(-1, -1, down, 1);
        EXPECT_EQ(Column(g, 1), descending);
    }
}

// Rows kept outside the grid: made when read, counted as the source asks for each.
class CountingSource : public GridRowSource {
public:
    QList<QStringList> rows;
    mutable int asked = 0;
    QString SourceText(int row, int col) const override {
        ++asked;
        return rows.value(row).value(col - 1);
    }
};

// Source rows read, sort, print and take cell changes as stored rows do, beside stored rows; their texts
// are made only when asked for; an emptied grid forgets them.
TEST(Grid, SourceRowsBehaveAsStoredRows) {
    CountingSource source;
    source.rows = {{"B", "10", "s1"}, {"A", "9", "s2"}, {"B", "2", "s3"}};
    TSpread g;
    g.SetMaxCols(3);
    g.Model()->SetRowSource(&source);
    Fill(g, {{"C", "1", "stored"}});
    g.Model()->AddSourceRows(2);
    g.Model()->AddSourceRows(1);
    EXPECT_EQ(source.asked, 0) << "texts made before they were asked for";
    ASSERT_EQ(g.GetMaxRows(), 4);
    EXPECT_EQ(Column(g, 3), QStringList({"stored", "s1", "s2", "s3"}));
    EXPECT_EQ(g.model()->index(2, 0).data(Qt::DisplayRole).toString(), QStringLiteral("A"));

    // A changed cell keeps its row's other texts; the change stays with the row when sorted.
    g.SetColor(2, 3, Qt::blue, Qt::white);
    g.SetData(1, 4, QStringLiteral("D"));
    EXPECT_EQ(Column(g, 3), QStringList({"stored", "s1", "s2", "s3"}));
    const GridSortKey keys[2] = {{1, 1}, {2, 1}};
    g.Sort(-1, -1, keys, 2);
    EXPECT_EQ(Column(g, 3), QStringList({"s2", "s1", "stored", "s3"}));
    EXPECT_EQ(Column(g, 1), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(g.model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
    const GridSortKey byNumber[1] = {{2, 2}};
    g.Sort(-1, -1, byNumber, 1);
    EXPECT_EQ(Column(g, 2), QStringList({"10", "9", "2", "1"}));

    // Rows inserted and deleted among them keep the others' texts.
    g.InsRow(2);
    g.SetData(3, 2, QStringLiteral("new"));
    g.DelRow(1);
    EXPECT_EQ(Column(g, 3), QStringList({"new", "s2", "s3", "stored"}));

    g.SetMaxRows(0);
    g.Model()->AddSourceRows(1);
    EXPECT_EQ(Column(g, 3), QStringList({"s1"})) << "the source's rows count again from its first";
}

// A column's text colour shows in its cells that have none of their own, a cell's own colour wins.
TEST(Grid, ColumnTextColourUnderCellColours) {
    TSpread g;
    g.SetMaxCols(2);
    g.SetMaxRows(2);
    g.SetOddEvenRowColor(Qt::white, Qt::black, Qt::gray, Qt::black);
    g.SetColFore(2, Qt::red);
    auto fore = [&](int col, int row) {
        return g.model()->index(row - 1, col - 1).data(Qt::ForegroundRole).value<QColor>();
    };
    EXPECT_EQ(fore(2, 1), QColor(Qt::red));
    EXPECT_EQ(fore(1, 1), QColor(Qt::black));
    g.SetColor(2, 2, QColor(), Qt::white);
    EXPECT_EQ(fore(2, 2), QColor(Qt::white));
    g.SetColor(2, 2, QColor(), QColor());
    EXPECT_EQ(fore(2, 2), QColor(Qt::red));
    g.SetColFore(2, QColor());
    EXPECT_EQ(fore(2, 1), QColor(Qt::black));
}

TEST(Grid, FormulasRecomputeOnReCalc) {
    TSpread g;
    g.SetMaxCols(6);
    Fill(g, {{"", "", "", "2", "1.5"}, {"", "", "", "4", "0.25"}, {"", "", "", "", ""}});
    g.SetFormulaRange(6, 1, 6, 2, QStringLiteral("D# * E#"));
    g.SetFormula(6, 3, QStringLiteral("SUM(F1:F2)"));
    g.SetFormula(5, 3, QStringLiteral("(D1 + D2) / 0"));
    g.ReCalc();
    EXPECT_EQ(Column(g, 6), QStringList({"3.00", "1.00", "4.00"}));
    EXPECT_EQ(g.GetData(5, 3), "#ERR") << "division by zero is shown, not computed";
    g.SetData(4, 2, QStringLiteral("8"));
    g.ReCalc();
    EXPECT_EQ(g.GetData(6, 3), "5.00");
}

// A formula read once and kept for the grid computes in every row what reading it afresh there gives, and
// what the user expects: own-row and fixed references, SUM, text and empty cells, faults and division by
// zero; a second formula beside it on each line and a formula changed after use take their own.
struct FormulaCase {
    const char *formula;
    std::array<const char *, 3> rows; // column F of rows 1 to 3
};

class GridFormulas : public testing::TestWithParam<FormulaCase> {};

TEST_P(GridFormulas, KeptFormComputesAsReadAfresh) {
    const FormulaCase &c = GetParam();
    TSpread g;
    g.SetMaxCols(7);
    Fill(g, {{"2", "1.5", "abc", "", "0"}, {"4", "0.25", "x", "", "0"}, {"-1", "3", "", "", "2"}});
    const QString formula = QString::fromUtf8(c.formula);
    for (int r = 1; r <= 3; ++r) {
        g.SetFormula(6, r, formula);
        g.SetFormula(7, r, QStringLiteral("A# + 100"));
    }
    const QStringList expected = {c.rows[0], c.rows[1], c.rows[2]};
    g.ReCalc();
    g.ReCalc();
    EXPECT_EQ(Column(g, 6), expected);
    EXPECT_EQ(Column(g, 7), QStringList({"102.00", "104.00", "99.00"}));
    const GridFormula afresh(formula);
    for (int r = 1; r <= 3; ++r) {
        bool ok = false;
        const double v = afresh.Value(
            r, [&](int col, int row) { return CellTextNumber(g.GetData(col, row)); }, &ok);
        EXPECT_EQ(ok, expected[r - 1] != QLatin1String("#ERR")) << "row " << r;
        if (ok) {
            EXPECT_EQ(FixedText(v, 2, 0), expected[r - 1]) << "row " << r;
        }
    }
    g.SetFormula(6, 2, QStringLiteral("A# * 10"));
    g.ReCalc();
    EXPECT_EQ(Column(g, 6), QStringList({c.rows[0], "40.00", c.rows[2]}));
}

INSTANTIATE_TEST_SUITE_P(Formulas, GridFormulas,
                         testing::Values(FormulaCase{"A# * B#", {"3.00", "1.00", "-3.00"}},
                                         FormulaCase{"A1 + A#", {"4.00", "6.00", "1.00"}},
                                         FormulaCase{"SUM(A1:B#)", {"3.50", "7.75", "9.75"}},
                                         FormulaCase{"sum(A#:B#) * 2", {"7.00", "8.50", "4.00"}},
                                         FormulaCase{"-(A# - B#) * 2", {"-1.00", "-7.50", "8.00"}},
                                         FormulaCase{"--A# + (1)", {"3.00", "5.00", "0.00"}},
                                         FormulaCase{"2 * 3 - 1 / 4", {"5.75", "5.75", "5.75"}},
                                         FormulaCase{"C# + 1", {"1.00", "1.00", "1.00"}},
                                         FormulaCase{"D# + A#", {"2.00", "4.00", "-1.00"}},
                                         FormulaCase{"A# / E#", {"#ERR", "#ERR", "-0.50"}},
                                         FormulaCase{"A1 / (E1 - E2)", {"#ERR", "#ERR", "#ERR"}},
                                         FormulaCase{"A# +", {"#ERR", "#ERR", "#ERR"}},
                                         FormulaCase{"(A# + 1", {"#ERR", "#ERR", "#ERR"}},
                                         FormulaCase{"A# B#", {"#ERR", "#ERR", "#ERR"}},
                                         FormulaCase{"1.2.3", {"#ERR", "#ERR", "#ERR"}},
                                         FormulaCase{"SUM(A1 B2)", {"#ERR", "#ERR", "#ERR"}}));

// A fill holds the views' notices back and tells them the changed cells once, as their bounding range.
TEST(Grid, HeldChangesAreToldOnceAsOneRange) {
    TSpread g;
    g.SetMaxCols(6);
    g.SetMaxRows(8);
    TGridModel *m = g.Model();
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    {
        const GridChangeBatch outer(m);
        g.SetData(4, 3, QStringLiteral("a"));
        {
            const GridChangeBatch inner(m);
            g.SetColor(2, 6, Qt::yellow, QColor());
        }
        g.SetData(5, 2, QStringLiteral("b"));
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(g.GetData(4, 3), "a") << "the cells change at once; only the notice waits";
    }
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), m->index(1, 1));
    EXPECT_EQ(changed[0][1].toModelIndex(), m->index(5, 4));
    { const GridChangeBatch nothing(m); }
    EXPECT_EQ(changed.count(), 1) << "nothing changed, nothing told";
    g.SetData(1, 1, QStringLiteral("c"));
    EXPECT_EQ(changed.count(), 2) << "outside a batch each change is told";
}

// A heading wider than its column was centred and cut at both ends ("pin" for "Shopping List"): it
// shows its start, and the tip holds the whole text.
class HeaderProbe : public TGridHeader {
public:
    using TGridHeader::TGridHeader;
    QStyleOptionHeader Option(int logical) const {
        QStyleOptionHeader o;
        initStyleOptionForIndex(&o, logical);
        return o;
    }
};

TEST(Grid, NarrowHeadingShowsItsStartAndTheTipTheWholeText) {
    TSpread g;
    auto *header = new HeaderProbe(&g);
    g.setHorizontalHeader(header);
    g.SetMaxCols(2);
    g.SetData(1, 0, QStringLiteral("Shopping List"));
    g.SetData(2, 0, QStringLiteral("Qty"));
    g.SetColWidthInPixels(1, 20);
    g.SetColWidthInPixels(2, 200);
    struct Case {
        int logical;
        Qt::Alignment horizontal;
    };
    for (const Case c : {Case{0, Qt::AlignLeft}, Case{1, Qt::AlignHCenter}}) {
        const QStyleOptionHeader o = header->Option(c.logical);
        EXPECT_EQ(o.text, g.GetData(c.logical + 1, 0)) << "the text itself is not shortened";
        EXPECT_EQ(o.textAlignment & Qt::AlignHorizontal_Mask, c.horizontal) << "column " << c.logical;
        EXPECT_EQ(g.model()->headerData(c.logical, Qt::Horizontal, Qt::ToolTipRole).toString(),
                  g.GetData(c.logical + 1, 0));
    }
    // Every grid has such a heading row of its own.
    TSpread other;
    EXPECT_NE(qobject_cast<TGridHeader *>(other.horizontalHeader()), nullptr);
}

// A heading's size as Qt measures it (the header's height is the tallest heading's) stays right after
// what it depends on changed: a grid that took a size measured before for another text, font or look
// would draw its heading row too low or cut. Compared with a plain header on the same model.
class PlainHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    using QHeaderView::sectionSizeFromContents;
};

class MeasuredHeader : public TGridHeader {
public:
    using TGridHeader::sectionSizeFromContents;
    using TGridHeader::TGridHeader;
};

struct HeadingCase {
    const char *name;
    std::function<void(TSpread &)> change;
};

class GridHeadingSize : public testing::TestWithParam<HeadingCase> {};

TEST_P(GridHeadingSize, IsQtsOwnMeasureAfterAChange) {
    auto grid = [](int pixels) {
        auto g = std::make_unique<TSpread>();
        auto *header = new MeasuredHeader(g.get());
        g->setHorizontalHeader(header);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(pixels);
        g->SetGridFont(font);
        g->SetMaxCols(4);
        g->SetData(1, 0, QStringLiteral("Item No"));
        g->SetData(2, 0, QStringLiteral("Qty"));
        g->SetData(4, 0, QStringLiteral("Description"));
        return g;
    };
    auto expectQtsMeasure = [](TSpread &g, const char *when) {
        auto *header = static_cast<MeasuredHeader *>(g.horizontalHeader());
        auto *plain = new PlainHeader(Qt::Horizontal, &g);
        plain->setModel(g.model());
        plain->setFont(header->font());
        plain->setSortIndicatorShown(header->isSortIndicatorShown());
        for (int i = 0; i < g.GetMaxCols(); ++i)
            EXPECT_EQ(header->sectionSizeFromContents(i), plain->sectionSizeFromContents(i))
                << when << ", heading " << i + 1 << " \"" << g.GetData(i + 1, 0).toStdString() << '"';
        // The height the view gives its heading row (Qt keeps the width it measured before a sort arrow).
        EXPECT_EQ(header->sizeHint().height(), plain->sizeHint().height()) << when;
        delete plain;
    };
    auto first = grid(11);
    first->horizontalHeader()->sizeHint(); // measured as it was
    GetParam().change(*first);
    expectQtsMeasure(*first, "the grid changed");
    // A grid made afterwards as the first was at the start, and changed in turn.
    auto second = grid(11);
    expectQtsMeasure(*second, "a new grid");
    GetParam().change(*second);
    expectQtsMeasure(*second, "the new grid changed");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, GridHeadingSize,
    testing::Values(
        HeadingCase{"HeadingText", [](TSpread &g) { g.SetData(2, 0, QStringLiteral("Quantity ordered")); }},
        HeadingCase{"TwoLineHeading", [](TSpread &g) { g.SetData(4, 0, QStringLiteral("Unit\nPrice")); }},
        HeadingCase{"LargerFont",
                    [](TSpread &g) {
                        QFont font(QStringLiteral("Arial"));
                        font.setPixelSize(14);
                        g.SetGridFont(font);
                    }},
        HeadingCase{"OtherFamily",
                    [](TSpread &g) {
                        QFont font(QStringLiteral("Courier New"));
                        font.setPixelSize(11);
                        g.SetGridFont(font);
                    }},
        HeadingCase{"SortArrow", [](TSpread &g) { g.horizontalHeader()->setSortIndicatorShown(true); }},
        HeadingCase{"StyleSheets",
                    [](TSpread &g) {
                        g.setStyleSheet(QStringLiteral("QHeaderView::section { padding: 3px; }"));
                        g.horizontalHeader()->sizeHint();
                        g.setStyleSheet(QStringLiteral("QHeaderView::section { padding: 9px; }"));
                    }},
        HeadingCase{"MoreColumns",
                    [](TSpread &g) {
                        g.SetMaxCols(6);
                        g.SetData(6, 0, QStringLiteral("Comment"));
                    }}),
    [](const testing::TestParamInfo<HeadingCase> &info) { return std::string(info.param.name); });

// Rows made, inserted, deleted, sorted and dropped in any order, and a grid emptied and filled again,
// keep every cell's text where the user expects it (the rows' cells share one pool of the model's).
TEST(Grid, RowsKeepTheirCellsThroughAnyReshaping) {
    TSpread g;
    g.SetMaxCols(3);
    std::vector<QStringList> model;
    unsigned seed = 7;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 600; ++step) {
        const int rows = int(model.size());
        switch (next(7)) {
        case 0: { // grow or shrink, now and then to nothing
            const int to = next(10) == 0 ? 0 : int(next(40));
            g.SetMaxRows(to);
            model.resize(size_t(to), QStringList(3));
            break;
        }
        case 1: {
            const int at = int(next(unsigned(rows) + 1)) + 1;
            g.InsRow(at);
            model.insert(model.begin() + (at - 1), QStringList(3));
            break;
        }
        case 2:
            if (rows > 0) {
                const int r1 = int(next(unsigned(rows))) + 1, r2 = std::min(rows, r1 + int(next(3)));
                g.DelRowRange(r1, r2);
                model.erase(model.begin() + (r1 - 1), model.begin() + r2);
            }
            break;
        case 3:
            if (rows > 1) {
                const GridSortKey key[1] = {{1, 1}};
                g.Sort(-1, -1, key, 1);
                std::stable_sort(model.begin(), model.end(), [](const QStringList &a, const QStringList &b) {
                    return GridSortValue::Compare(GridSortValue(a[0]), GridSortValue(b[0])) < 0;
                });
            }
            break;
        default:
            if (rows > 0) {
                const int r = int(next(unsigned(rows))) + 1, c = int(next(3)) + 1;
                const QString text = QString::number(next(1000));
                g.SetData(c, r, text);
                model[size_t(r - 1)][c - 1] = text;
            }
            break;
        }
        ASSERT_EQ(g.GetMaxRows(), int(model.size())) << "step " << step;
        for (int r = 1; r <= int(model.size()); ++r)
            for (int c = 1; c <= 3; ++c)
                ASSERT_EQ(g.GetData(c, r), model[size_t(r - 1)][c - 1])
                    << "step " << step << " cell " << c << ',' << r;
    }
}

TEST(Grid, KeyHandlerInterceptsAndActiveCellNotifies) {
    TSpread g;
    g.SetMaxCols(2);
    g.SetMaxRows(5);
    g.resize(300, 200);
    g.show();
    g.SetActiveCell(1, 2);
    QList<int> keys;
    g.keyHandler = [&keys](int key) {
        keys << key;
        return key == Qt::Key_PageDown;
    };
    QSignalSpy leave(&g, &TSpread::LeaveCell);
    QTest::keyClick(&g, Qt::Key_PageDown);
    int col = 0, row = 0;
    g.GetActiveCell(&col, &row);
    EXPECT_EQ(row, 2) << "a handled key is not left to the grid";
    EXPECT_EQ(leave.size(), 0);
    QTest::keyClick(&g, Qt::Key_Down);
    g.GetActiveCell(&col, &row);
    EXPECT_EQ(row, 3);
    ASSERT_EQ(leave.size(), 1);
    EXPECT_EQ(leave[0][1].toInt(), 2);
    EXPECT_EQ(leave[0][3].toInt(), 3);
    EXPECT_EQ(keys, QList<int>({Qt::Key_PageDown, Qt::Key_Down}));

    QSignalSpy clicks(&g, &TSpread::Click);
    const QRect cell = g.visualRect(g.model()->index(3, 1));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 2);
    EXPECT_EQ(clicks[0][1].toInt(), 4);
    QSignalSpy widths(&g, &TSpread::ColWidthChange);
    g.SetColWidthInPixels(2, 123);
    ASSERT_EQ(widths.size(), 1);
    EXPECT_EQ(widths[0][0].toInt(), 2);
    EXPECT_EQ(g.GetColWidthInPixels(2), 123);
}

TEST(Grid, RowHeightsStripesAndColours) {
    TSpread g;
    g.SetMaxCols(1);
    g.SetMaxRows(4);
    g.SetRowHeightInPixels(-1, 23);
    g.SetMaxRows(6);
    EXPECT_EQ(g.GetRowHeightInPixels(1), 23);
    EXPECT_EQ(g.GetRowHeightInPixels(6), 23) << "later rows take the grid's height";
    g.resize(200, 23 * 5 + g.horizontalHeader()->sizeHint().height() + 2 * g.frameWidth());
    EXPECT_EQ(g.VisibleRows(), 5);

    const QColor grey(225, 225, 225);
    g.SetOddEvenRowColor(Qt::white, Qt::black, grey, Qt::black);
    auto back = [&g](int row) {
        return g.model()->index(row - 1, 0).data(Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(back(1), QColor(Qt::white));
    EXPECT_EQ(back(2), grey);
    g.SetStripePhase(true);
    EXPECT_EQ(back(1), grey);
    EXPECT_EQ(back(2), QColor(Qt::white));
    g.SetColor(-1, 2, QColor(0, 0, 127), Qt::white);
    EXPECT_EQ(back(2), QColor(0, 0, 127));
    g.SetColor(-1, 2, QColor(), QColor());
    EXPECT_EQ(back(2), QColor(Qt::white)) << "a cleared colour gives the stripe back";
}

// The grid's cells must look exactly as the style draws them: its one-layout road for plain texts and its
// fallback (several lines, check boxes) are compared with the style's own item painting.
struct PaintCase {
    const char *name;
    int rowHeight;
    int fontPixels;
    bool enabled;
};

class GridPaint : public testing::TestWithParam<PaintCase> {};

// The style's own item painting, with the grid's one change: no selection or focus look.
class StyleItems : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem opt = option;
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

// The grid's viewport as the grid paints it (into *ours), then as the style paints the same cells: the
// bounds of the pixels that differ, empty when none does.
QRect DifferingFromStyle(TSpread &g, QImage *ours) {
    *ours = g.viewport()->grab().toImage();
    g.setItemDelegate(new StyleItems(&g));
    const QImage style = g.viewport()->grab().toImage();
    if (ours->size() != style.size())
        return ours->rect().united(style.rect());
    QRect differing;
    for (int y = 0; y < ours->height(); ++y)
        for (int x = 0; x < ours->width(); ++x)
            if (ours->pixel(x, y) != style.pixel(x, y))
                differing |= QRect(x, y, 1, 1);
    return differing;
}

TEST_P(GridPaint, CellsLookAsTheStyleDrawsThem) {
    if (qstrcmp(QApplication::style()->metaObject()->className(), "QFusionStyle") != 0)
        GTEST_SKIP() << "the one-layout road is Fusion's";
    const PaintCase &c = GetParam();
    TSpread g;
    g.SetMaxCols(8);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(c.fontPixels);
    g.SetGridFont(font);
    g.SetRowHeightInPixels(-1, c.rowHeight);
    g.SetColWidthInPixels(5, 30);
    g.SetCellType(2, -1, GridCellType::Float, 2);
    QFont bold = font;
    bold.setBold(true);
    bold.setItalic(true);
    g.SetColFont(3, bold);
    g.SetColFore(4, QColor(0, 128, 0));
    g.SetCellType(8, -1, GridCellType::CheckBox);
    g.SetOddEvenRowColor(Qt::white, Qt::black, QColor(225, 225, 225), Qt::black);
    Fill(g, {{"M01 123", "12.50", "Bold", "green", "a text wider than its cell", "", "two\nlines", "1"},
             {" blanks ", "-0.25", "x", "yellow", "WWWWWWWWWWWW", "", "tab\there", "0"},
             {"ÄÖÜ é", "99999.00", "", "", "", "", "", ""}});
    g.SetColor(4, 2, QColor(255, 255, 0), QColor(0, 0, 127));
    g.SetColor(-1, 3, QColor(0, 0, 127), Qt::white);
    g.setEnabled(c.enabled);
    g.resize(700, 120);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));

    QImage ours;
    const QRect differing = DifferingFromStyle(g, &ours);
    EXPECT_TRUE(differing.isNull()) << c.name << ": pixels differ in " << differing.x() << ","
                                    << differing.y() << " " << differing.width() << "x" << differing.height();
    std::vector<QRgb> colours;
    for (int y = 0; y < ours.height(); y += 2)
        for (int x = 0; x < ours.width(); x += 2)
            colours.push_back(ours.pixel(x, y));
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 8) << "texts were drawn";
}

INSTANTIATE_TEST_SUITE_P(Cells, GridPaint,
                         testing::Values(PaintCase{"list", 17, 11, true}, PaintCase{"large", 22, 14, true},
                                         PaintCase{"row lower than its text", 8, 14, true},
                                         PaintCase{"disabled", 17, 11, false}),
                         [](const testing::TestParamInfo<PaintCase> &i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// Cells whose ink comes near or past their edges, and backgrounds the view may already have painted:
// every cell of a 3x3 grid holds the case's text, so that ink leaving a cell lands where nothing paints
// over it (the cell to its left or above, the empty viewport to the right and below).
struct EdgeCase {
    const char *name;
    int fontPixels;
    bool bold, italic;
    int rowHeight;
    int colWidth; // 0 or less: the text's advance, the style's margins and as many pixels more
    bool alignRight;
    const char *text;
    QColor back;     // invalid: the grid's own white
    QColor viewBase; // invalid: the palette's
    bool alternate = false;
    bool stripes = false;
};

class GridEdgePaint : public testing::TestWithParam<EdgeCase> {};

TEST_P(GridEdgePaint, CellsLookAsTheStyleDrawsThem) {
    if (qstrcmp(QApplication::style()->metaObject()->className(), "QFusionStyle") != 0)
        GTEST_SKIP() << "the one-layout road is Fusion's";
    const EdgeCase &c = GetParam();
    TSpread g;
    g.SetMaxCols(3);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(c.fontPixels);
    font.setBold(c.bold);
    font.setItalic(c.italic);
    g.SetGridFont(font);
    g.SetRowHeightInPixels(-1, c.rowHeight);
    const QString text = QString::fromUtf8(c.text);
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    const int advance = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    g.horizontalHeader()->setMinimumSectionSize(1);
    g.SetColWidthInPixels(-1, c.colWidth > 0 ? c.colWidth : advance + 2 * margin - c.colWidth);
    if (c.alignRight)
        g.SetCellType(-1, -1, GridCellType::Float, 2);
    if (c.stripes)
        g.SetOddEvenRowColor(Qt::white, Qt::black, QColor(225, 225, 225), Qt::black);
    g.SetMaxRows(3);
    for (int r = 1; r <= 3; ++r)
        for (int col = 1; col <= 3; ++col)
            g.SetData(col, r, text);
    if (c.back.isValid())
        g.SetColorRange(1, 1, 3, 3, c.back, Qt::black);
    if (c.viewBase.isValid()) {
        QPalette palette = g.viewport()->palette();
        palette.setColor(QPalette::Base, c.viewBase);
        g.viewport()->setPalette(palette);
    }
    g.setAlternatingRowColors(c.alternate);
    g.resize(3 * g.GetColWidthInPixels(1) + 60,
             g.horizontalHeader()->sizeHint().height() + 3 * c.rowHeight + 40);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));

    QImage ours;
    const QRect differing = DifferingFromStyle(g, &ours);
    EXPECT_TRUE(differing.isNull()) << c.name << ": pixels differ in " << differing.x() << ","
                                    << differing.y() << " " << differing.width() << "x" << differing.height();
}

INSTANTIATE_TEST_SUITE_P(
    Edges, GridEdgePaint,
    testing::Values(
        EdgeCase{"roomy", 11, false, false, 17, 80, false, "M01 123", {}, {}},
        EdgeCase{"roomy bold italic", 11, true, true, 17, 80, false, "Jaguar fjord", {}, {}},
        EdgeCase{"wider than its cell",
                 11,
                 false,
                 false,
                 17,
                 40,
                 false,
                 "a text much wider than its cell",
                 {},
                 {}},
        EdgeCase{"wider and right-aligned", 11, false, false, 17, 30, true, "123456789.25", {}, {}},
        EdgeCase{"italic ink past the advance", 72, false, true, 84, 0, false, "jf", {}, {}},
        EdgeCase{"italic ink left of the text", 72, false, true, 100, -30, false, "j", {}, {}},
        EdgeCase{"italic ink right of the text", 120, false, true, 160, 0, false, "f", {}, {}},
        EdgeCase{"ink above the row", 72, false, false, 58, 200, false, "\xc3\x83T", {}, {}},
        EdgeCase{"ink below the row", 72, false, false, 60, 200, false, "Tg", {}, {}},
        EdgeCase{
            "italic ink past the advance, right-aligned", 96, false, true, 110, 0, true, "77.77", {}, {}},
        EdgeCase{"font higher than the row", 24, false, false, 12, 80, false, "Ågg", {}, {}},
        EdgeCase{"accents filling the row", 11, false, false, 13, 80, false, "ÄÖÜ Éjgy", {}, {}},
        EdgeCase{"characters of other fonts", 14, false, false, 17, 80, false, "Ω≤漢 ok", {}, {}},
        EdgeCase{"coloured cells", 11, false, false, 17, 80, false, "yellow", QColor(255, 255, 0), {}},
        EdgeCase{"stripes", 11, false, false, 17, 80, false, "grey", {}, {}, false, true},
        EdgeCase{"a view base of another colour",
                 11,
                 false,
                 false,
                 17,
                 80,
                 false,
                 "white",
                 {},
                 QColor(200, 220, 255)},
        EdgeCase{"cells of the view base's colour", 11, false, false, 17, 80, false, "blue",
                 QColor(200, 220, 255), QColor(200, 220, 255)},
        EdgeCase{"alternate rows drawn by the view", 11, false, false, 17, 80, false, "alt", {}, {}, true}),
    [](const testing::TestParamInfo<EdgeCase> &i) {
        std::string n;
        for (const char ch : std::string(i.param.name))
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// A painter handed over already clipped (by another caller than the view) keeps its clip: the cell is
// drawn only where both allow, as the style draws it.
TEST(Grid, CellOnAClippedPainterLooksAsTheStyleDrawsIt) {
    if (qstrcmp(QApplication::style()->metaObject()->className(), "QFusionStyle") != 0)
        GTEST_SKIP() << "the one-layout road is Fusion's";
    struct Probe : TSpread {
        using TSpread::initViewItemOption;
    } g;
    g.SetMaxCols(1);
    g.SetMaxRows(1);
    g.SetData(1, 1, QStringLiteral("a text wider than its cell"));
    g.SetColor(1, 1, QColor(255, 255, 0), QColor(0, 0, 127));
    QStyleOptionViewItem option;
    g.initViewItemOption(&option);
    option.rect = QRect(10, 10, 40, 17);
    const QModelIndex index = g.model()->index(0, 0);
    auto draw = [&](const QAbstractItemDelegate &delegate) {
        QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setClipRect(QRect(0, 0, 30, 40));
        delegate.paint(&painter, option, index);
        return image;
    };
    const StyleItems style(&g);
    EXPECT_EQ(draw(*g.itemDelegate()), draw(style));
}

TEST(Grid, PrintsEveryRowOnAsManyPagesAsNeeded) {
    QTemporaryDir dir;
    TSpread g;
    g.SetMaxCols(3);
    g.SetMaxRows(200);
    g.ShowCol(1, false);
    for (int r = 1; r <= 200; ++r)
        g.SetData(2, r, QString::number(r));
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        ASSERT_TRUE(g.Print(&pdf, QStringLiteral("Title"), QMarginsF(0.25, 0.25, 0.25, 0.25)));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 2);
    EXPECT_FALSE(g.Print(nullptr, {}, {}));
}

} // namespace
