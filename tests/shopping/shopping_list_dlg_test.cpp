// The Shopping List dialog: columns and formulas from the column set, prices from the user fields,
// Add, Delete and Save with the deletion marks, positions, and edits never dropped by accident.
#include "tests/shopping/shop_fixture.h"
#include <QApplication>
#include <gtest/gtest.h>

#include "data/dao_engine.h"
#include "platform/message_box.h"
#include "shopping/header_fields.h"
#include "shopping/shopping_list_dlg.h"
#include "util/text_helpers.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Exercises the shopping list dialog from Fill to Save. SetUp gives the catalogue four parts, P1
// to P4, and puts the first three in a list with quantities 2, 3 and 4. A test then chooses the
// columns with SetColumns, builds the dialog, calls Fill, types through Edit or calls the dialog's
// handlers, and reads back the grid or the stored lines. Two columns lead the grid, the second
// holding the part's key, so the first field of a column set is in column 3. The open list, the
// header fields and the settings are reached as globals, so each test sets them before it builds
// its dialog.
class ListDialog : public ShopListTest {
protected:
    void SetUp() override {
        ShopListTest::SetUp();
        // The names here and each part's UserFields below go together by index: Price is 1.50,
        // Price US is 2.00 and Cost is 0.25.
        catalogue->userFields = {QStringLiteral("Price"), QStringLiteral("Price US"), QStringLiteral("Cost")};
        for (const char *n : {"P1", "P2", "P3", "P4"}) {
            ShopPart &p =
                catalogue->Add(QStringLiteral("ABCD"), QString::fromUtf8(n), QStringLiteral("Part"));
            p.HasUserRow = true;
            p.UserFields = {QStringLiteral("1.50"), QStringLiteral("2.00"), QStringLiteral("0.25")};
        }
        // P4 is the one part given a position kind, and it is left out of the list so that tests
        // can add it themselves.
        catalogue->parts[QStringLiteral("ABCD\tP4")].PositionKind = 4;
        MakeList(QStringLiteral("edit"));
        AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 2, QStringLiteral("first"));
        AddLine(QStringLiteral("ABCD"), QStringLiteral("P2"), 3);
        AddLine(QStringLiteral("ABCD"), QStringLiteral("P3"), 4);
    }
    void TearDown() override {
        // Some tests fill the global HeaderFields; without this the next test's dialog would show
        // their fields.
        FreeHeaderFields();
        ShopListTest::TearDown();
    }
    // Types into a cell as the user does.
    static void Edit(TSpread *grid, int col, int row, const QString &text) {
        // Goes through the model's setData with EditRole, the way an item view's editor hands over
        // its text. The model counts rows and columns from 0 and the grid from 1, hence the
        // subtraction.
        grid->Model()->setData(grid->Model()->index(row - 1, col - 1), text, Qt::EditRole);
    }
};

// The lines' parts come from the catalogue in one request, and their prices are taken as before.
TEST_F(ListDialog, FillAsksForTheLinesPartsAtOnce) {
    // Cleared so that the count below covers the dialog alone and not the setup.
    catalogue->partLookups = 0;
    SetColumns(FieldListShoppingList, {6, 7, 5, 17});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    EXPECT_EQ(catalogue->batchLookups, 1);
    EXPECT_EQ(catalogue->partLookups, 0);
    ASSERT_EQ(dlg.LineCount(), 3);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(dlg.Grid()->GetData(4, r).trimmed(), QStringLiteral("Part"));
        EXPECT_EQ(dlg.Grid()->GetData(6, r).trimmed(), QStringLiteral("1.50"));
    }
    EXPECT_EQ(dlg.Grid()->GetData(3, 3), QStringLiteral("P3"));
}

// Field 5 is the quantity, 17 the price and 18 their product. As third, fourth and fifth of the
// set they land in columns 5, 6 and 7, which the formulas call E, F and G. The three lines are
// followed by a row of equal signs and a row with the sum, five rows in all.
TEST_F(ListDialog, FormulasFollowTheColumnSet) {
    SetColumns(FieldListShoppingList, {6, 7, 5, 17, 18});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    TSpread *g = dlg.Grid();
    EXPECT_EQ(dlg.LineCount(), 3);
    EXPECT_EQ(g->GetMaxRows(), 5);
    EXPECT_EQ(dlg.PriceFormula(), QStringLiteral("E# * F#"));
    EXPECT_EQ(dlg.PriceSum(), QStringLiteral("SUM(G1:G003)"));
    EXPECT_EQ(g->GetData(7, 4), QStringLiteral("========="));
    EXPECT_EQ(g->GetData(7, 1).toDouble(), 3.0);
    EXPECT_EQ(g->GetData(7, 5).toDouble(), 13.5); // (2 + 3 + 4) * 1.50
    // The prices from the user field are in the list at once, before any save.
    ASSERT_TRUE(FindShopListItem(QStringLiteral("ABCD\tP2"), false));
    EXPECT_EQ(TabShopList->UPRICE.value, 1.5);
    // Taking prices from the catalogue is not an edit by the user, so a dialog just filled has
    // nothing to save.
    EXPECT_FALSE(dlg.LinesChanged() || dlg.CellsEdited());
}

// Every cell of every row after Fill, with the lines' numbers repeated in other lines and in other columns
// (a quantity 2 beside a price 2), fractions and a line priced 0: each number cell as the plain formatting
// writes its line's value, the totals below, and only the quantity, delivered and comment cells of the
// lines yellow and open to typing.
TEST_F(ListDialog, EveryCellAfterFillIsMadeOfItsLineAndPart) {
    // In row order: P1 to P3 come from SetUp, and P4 is added below as the fourth line.
    const struct {
        const char *number;
        double qty, deliv, sugg, nbacc;
        const char *price, *cost; // the part's user fields
        const char *comment;
    } lines[] = {
        {"P1", 2, 0, 2, 1, "1.50", "0.25", "first"},
        {"P2", 2.5, 2, 2, 2, "2", "2", ""},
        {"P3", 2, 0.125, 0, 1, "0", "1.50", "third"},
        {"P4", 0.33333, 99999.75, 2.5, 0, "1.50", "0.25", ""},
    };
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P4"), 1);
    // A read still open on the program's side could keep the second connection from writing to the
    // file.
    EndOpenReads();
    sqlite3 *other = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path fails here instead of making a new, empty database.
    ASSERT_EQ(sqlite3_open_v2((folder + QStringLiteral("/edit.MDB")).toUtf8().constData(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    for (const auto &l : lines) {
        ShopPart &p = catalogue->parts[QStringLiteral("ABCD\t") + QLatin1String(l.number)];
        // The 9 is the Price US value. No expected price or cost is 9, so taking the wrong user
        // field shows up as a wrong cell.
        p.UserFields = {QLatin1String(l.price), QStringLiteral("9"), QLatin1String(l.cost)};
        // Seventeen significant digits bring a double back unchanged, so the value stored equals
        // the one in the table above, even for 0.33333.
        const QByteArray sql = QStringLiteral("UPDATE edit SET QTY = %1, DELIV = %2, SUGG = %3, NBACC = %4, "
                                              "COMMENT = '%5' WHERE PCS_NO = '%6'")
                                   .arg(l.qty, 0, 'g', 17)
                                   .arg(l.deliv, 0, 'g', 17)
                                   .arg(l.sugg, 0, 'g', 17)
                                   .arg(l.nbacc, 0, 'g', 17)
                                   .arg(QLatin1String(l.comment), QLatin1String(l.number))
                                   .toUtf8();
        ASSERT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(other);
    }
    sqlite3_close_v2(other);
    SetColumns(FieldListShoppingList, {6, 7, 8, 5, 16, 17, 18, 19, 20, 27, 28, 24});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    TSpread *g = dlg.Grid();
    TGridModel *m = g->Model();
    const int n = int(std::size(lines));
    ASSERT_EQ(dlg.LineCount(), n);
    ASSERT_EQ(g->GetMaxRows(), n + 2);
    // The two leading columns and the twelve fields of the set.
    ASSERT_EQ(g->GetMaxCols(), 14);
    double total = 0, totalCost = 0;
    for (int r = 1; r <= n + 2; ++r) {
        // Starts as fourteen empty strings, so a totals row is expected to be empty except in the
        // two columns filled in below.
        QStringList expected(14);
        if (r <= n) {
            const auto &l = lines[r - 1];
            const double price = QString::fromLatin1(l.price).toDouble();
            const double cost = QString::fromLatin1(l.cost).toDouble();
            // The sums add the unrounded products: 3 + 5 + 0 + 0.499995 = 8.499995 for the price
            // and 0.5 + 5 + 3 + 0.0833325 = 8.5833325 for the cost. Formatting comes only at the
            // end.
            total += l.qty * price;
            totalCost += l.qty * cost;
            // Column 1 is empty even for P4, whose PositionKind is 4; the position test further
            // down turns AskPosition on, shows field 15 and finds a code there.
            expected = {QString(),
                        QStringLiteral("ABCD\t") + QLatin1String(l.number),
                        QLatin1String(l.number),
                        QStringLiteral("Part "),
                        QStringLiteral("ABCD"),
                        QuantityText(l.qty, 5),
                        QuantityText(l.deliv, 5),
                        FixedText(price, 2, 7),
                        FixedText(l.qty * price, 2, 0),
                        QuantityText(l.sugg, 5),
                        QuantityText(l.nbacc, 5),
                        FixedText(cost, 2, 7),
                        FixedText(l.qty * cost, 2, 0),
                        QLatin1String(l.comment)};
        } else if (r == n + 1) {
            expected[8] = expected[12] = QStringLiteral("=========");
        } else {
            expected[8] = FixedText(total, 2, 0);
            expected[12] = FixedText(totalCost, 2, 0);
        }
        for (int c = 1; c <= 14; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << ", column " << c);
            EXPECT_EQ(g->GetData(c, r).toStdString(), expected[c - 1].toStdString());
            // Columns 6, 7 and 14 are fields 5, 16 and 24 of the set: quantity, delivered and
            // comment. In the two totals rows even these are locked.
            const bool typed = r <= n && (c == 6 || c == 7 || c == 14);
            EXPECT_EQ(m->Locked(c, r), !typed);
            const QColor back = m->data(m->index(r - 1, c - 1), Qt::BackgroundRole).value<QColor>();
            EXPECT_EQ(back == QColor(255, 255, 0), typed) << back.name().toStdString();
        }
    }
}

// Column 4 holds the second field of the set, so the new width belongs in Entry(1), while Entry(0)
// keeps its 60. The test emits the signal itself, with 4 for both arguments.
TEST_F(ListDialog, ChangedColumnWidthsGoBackToTheColumnSet) {
    SetColumns(FieldListShoppingList, {6, 5});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    dlg.Grid()->SetColWidthInPixels(4, 133);
    emit dlg.Grid()->ColWidthChange(4, 4);
    EXPECT_EQ(FieldLists[FieldListShoppingList]->Entry(1).Width, 133);
    EXPECT_EQ(FieldLists[FieldListShoppingList]->Entry(0).Width, 60);
}

TEST_F(ListDialog, WithoutTotalsExactlyTheLinesAndWithoutPriceSheetColumnE) {
    {
        // Field 17 is a price per piece and needs no sum, so the grid has no rows beyond the three
        // lines.
        SetColumns(FieldListShoppingList, {6, 5, 17});
        TShoppingListDlg dlg(nullptr);
        dlg.Fill();
        EXPECT_EQ(dlg.Grid()->GetMaxRows(), 3);
    }
    // Now the quantity is column C and the product column D. The set has no price column, and the
    // formula refers to E, outside the four columns shown.
    SetColumns(FieldListShoppingList, {5, 18});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    EXPECT_EQ(dlg.PriceFormula(), QStringLiteral("C# * E#"));
    EXPECT_EQ(dlg.PriceSum(), QStringLiteral("SUM(D1:D003)"));
}

TEST_F(ListDialog, SecondPriceWithAUsCurrency) {
    HeaderFields =
        std::make_unique<THeaderFieldArray>(ParseHeaderFields("FIELD 0 0 0 10 1 \"Currency|USD\""));
    (*HeaderFields)[0]->CurrencyIsUs = 1;
    SetColumns(FieldListShoppingList, {6, 5, 17, 27});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    // The price comes from Price US, 2.00, instead of Price, 1.50; the cost stays 0.25, as it has
    // no second currency here.
    EXPECT_EQ(dlg.Grid()->GetData(5, 1).trimmed(), QStringLiteral("2.00"));
    EXPECT_EQ(dlg.Grid()->GetData(6, 1).trimmed(), QStringLiteral("0.25"));
    EXPECT_EQ(FindControl<QWidget>(&dlg, TShoppingListDlg::kHeaderLabelIds[0])->property("text").toString(),
              QStringLiteral("Currency"));
}

// The list shows a label and a value for each header field it names, and no empty rows without a label.
TEST_F(ListDialog, HeaderRowsOnlyForTheFieldsShown) {
    const auto shownRows = [](TShoppingListDlg &dlg) {
        int n = 0;
        for (int i = 0; i < 3; ++i) {
            // isHidden and not isVisible: the dialog is never shown in this test, and a child of a
            // window not shown is not visible either way.
            const bool label = !FindControl<QWidget>(&dlg, TShoppingListDlg::kHeaderLabelIds[i])->isHidden();
            EXPECT_EQ(label, !FindControl<QWidget>(&dlg, TShoppingListDlg::kHeaderValueIds[i])->isHidden());
            n += label ? 1 : 0;
        }
        return n;
    };
    SetColumns(FieldListShoppingList, {6, 5});
    {
        TShoppingListDlg dlg(nullptr);
        dlg.Fill();
        EXPECT_EQ(shownRows(dlg), 0);
    }
    // The fifth number differs between the fields: Order and Date have 1 and are shown, Hidden has
    // 0 and is not. Two rows remain, and Date moves up to the second one instead of leaving a gap.
    HeaderFields = std::make_unique<THeaderFieldArray>(ParseHeaderFields(
        "FIELD 0 0 0 10 1 \"Order|\"\nFIELD 0 0 0 10 0 \"Hidden|\"\nFIELD 0 0 0 10 1 \"Date|\""));
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    EXPECT_EQ(shownRows(dlg), 2);
    EXPECT_EQ(FindControl<QWidget>(&dlg, TShoppingListDlg::kHeaderLabelIds[1])->property("text").toString(),
              QStringLiteral("Date"));
}

TEST_F(ListDialog, DeleteTwoAddOneThenSave) {
    SetColumns(FieldListShoppingList, {6, 5, 17, 18, 24});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    TSpread *g = dlg.Grid();
    MessageBoxRecorder boxes;
    // One Yes for each of the two deletions that ask. The third OnDelete stands on a totals row
    // and must not ask, which the list of texts below confirms.
    boxes.setAnswers({IDYES, IDYES});
    g->SetActiveCell(4, 1);
    dlg.OnDelete();
    g->SetActiveCell(4, 2); // P3, now on the second row
    dlg.OnDelete();
    EXPECT_EQ(dlg.LineCount(), 1);
    // One line is left, so rows 2 and 3 are the equal signs and the sum.
    g->SetActiveCell(4, 3); // the totals rows: nothing happens
    dlg.OnDelete();
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("Delete current row"), QStringLiteral("Delete current row")}));
    ASSERT_TRUE(dlg.AddKey(QStringLiteral("ABCD\tP4")));
    // The key is already in the dialog though not yet in the file, so the check for duplicates has
    // to see unsaved lines too.
    EXPECT_FALSE(dlg.AddKey(QStringLiteral("ABCD\tP4")));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Part No already exists in the list"));
    EXPECT_EQ(Lines().size(), 3u);               // nothing written before Save
    EXPECT_EQ(g->GetData(6, 4).toDouble(), 6.0); // (3 + 1) * 1.50

    // Row 1 is P2 now that P1 is gone, and column 7 is the comment, the fifth field of the set.
    Edit(g, 7, 1, QStringLiteral("kept comment"));
    EXPECT_TRUE(dlg.CellsEdited());
    dlg.OnSave();
    EXPECT_FALSE(dlg.LinesChanged() || dlg.CellsEdited());
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, QStringLiteral("P2"));
    EXPECT_EQ(lines[0].comment, QStringLiteral("kept comment"));
    EXPECT_EQ(lines[1].number, QStringLiteral("P4"));
    EXPECT_EQ(lines[1].qty, 1);
    TShopListTable &l = *TabShopList;
    // Finding the item makes it the table's current record, so the fields read through l below are
    // those of P4.
    ASSERT_TRUE(FindShopListItem(QStringLiteral("ABCD\tP4"), false));
    EXPECT_EQ(l.TODEL.Text(), QStringLiteral("F"));
    EXPECT_EQ(l.UPRICE.value, 1.5);
}

// Another program adds to the list and changes a line while the dialog is open here: Save stores what was
// changed here (a quantity typed, a line deleted) and keeps the rest as the other program stored it.
TEST_F(ListDialog, SaveKeepsWhatAnotherProgramStoredMeanwhile) {
    SetColumns(FieldListShoppingList, {6, 5, 24});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open_v2((folder + QStringLiteral("/edit.MDB")).toUtf8().constData(), &other,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // The quantity of P2 changes and P4 appears after Fill has read the list, so the dialog
        // knows of neither when it saves.
        EXPECT_EQ(sqlite3_exec(other,
                               "UPDATE edit SET QTY = 30 WHERE PCS_NO = 'P2';"
                               "INSERT INTO edit (FACTNO, PCS_NO, QTY, TODEL) VALUES ('ABCD', 'P4', 7, 'F');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(other);
        sqlite3_close_v2(other);
    }
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDYES});
    // Only P1's quantity is typed here. P2 still shows 3 in this dialog, and writing every row
    // back would undo the other program's 30.
    Edit(dlg.Grid(), dlg.QuantityColumn(), 1, QStringLiteral("5"));
    dlg.Grid()->SetActiveCell(dlg.QuantityColumn(), 3);
    dlg.OnDelete(); // P3
    dlg.OnSave();
    EXPECT_FALSE(dlg.LinesChanged() || dlg.CellsEdited());
    std::map<QString, double> stored;
    for (const auto &l : Lines())
        stored[l.number] = l.qty;
    // P1 has the typed 5, P2 and P4 are as the other program left them, and P3 is gone.
    EXPECT_EQ(stored, (std::map<QString, double>{{"P1", 5}, {"P2", 30}, {"P4", 7}}));
}

TEST_F(ListDialog, CancelDropsAddsAndTheCloseBoxAsksFirst) {
    SetColumns(FieldListShoppingList, {6, 5});
    {
        TShoppingListDlg dlg(nullptr);
        dlg.Fill();
        dlg.AddKey(QStringLiteral("ABCD\tP4"));
        FindControl<QAbstractButton>(&dlg, IDCANCEL)->click(); // Cancel: no question
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
    EXPECT_EQ(Lines().size(), 3u);

    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    Edit(dlg.Grid(), 4, 1, QStringLiteral("9"));
    MessageBoxRecorder boxes;
    // The first answer goes to the question that close asks, the second to the one that reject
    // asks.
    boxes.setAnswers({IDCANCEL, IDYES});
    // Shown so that isVisible can tell a close that was refused from one that went through.
    dlg.show();
    dlg.close(); // Cancel in the question: the dialog stays
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(boxes.texts().size(), 1);
    dlg.reject(); // Escape; Yes saves
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Lines()[0].qty, 9);
}

// A quantity typed is taken as it is shown, or refused in words, never stored as something else: a
// decimal comma is the point ("2,5" was stored as 25), a negative, too large or non-numeric quantity is
// refused and the line keeps its quantity ("-3" became 0, "abc" turned back to 1 at Save).
struct TypedQuantity {
    const char *typed;
    double stored; // the line's quantity after Save (it was 2)
    bool refused;
};

class TypedQuantities : public ListDialog, public ::testing::WithParamInterface<TypedQuantity> {};

TEST_P(TypedQuantities, AreTakenAsShownOrRefusedInWords) {
    const TypedQuantity &c = GetParam();
    SetColumns(FieldListShoppingList, {6, 5});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    MessageBoxRecorder boxes;
    Edit(dlg.Grid(), dlg.QuantityColumn(), 1, QString::fromUtf8(c.typed));
    EXPECT_EQ(boxes.texts().size(), c.refused ? 1 : 0) << boxes.texts().join('|').toStdString();
    if (c.refused) {
        // The text is compared without its outer blanks, so the box may name the quantity trimmed.
        EXPECT_TRUE(boxes.texts().value(0).contains(QString::fromUtf8(c.typed).trimmed()))
            << "the box should name what was typed: " << boxes.texts().value(0).toStdString();
        EXPECT_EQ(dlg.Grid()->GetData(dlg.QuantityColumn(), 1).trimmed(), QStringLiteral("2"));
    }
    // Saving after a refusal as well proves that the old quantity was kept in the line and not
    // just put back on the screen.
    dlg.OnSave();
    EXPECT_DOUBLE_EQ(Lines()[0].qty, c.stored);
}

// A comma counts as a decimal point, so "2,5" is 2.5, but "1,2,3" would have two points and is no
// number. Blanks around a number do no harm. The cases are named by index because a gtest name may
// not hold characters such as the comma or the minus sign.
INSTANTIATE_TEST_SUITE_P(Cases, TypedQuantities,
                         ::testing::Values(TypedQuantity{"2,5", 2.5, false},
                                           TypedQuantity{"1.25", 1.25, false}, TypedQuantity{" 7 ", 7, false},
                                           TypedQuantity{"-3", 2, true}, TypedQuantity{"abc", 2, true},
                                           TypedQuantity{"123456", 2, true}, TypedQuantity{"1,2,3", 2, true}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

// The prices Fill takes from the catalogue are written to the lines while another program writes to the
// list between the walk of its lines and that write: its changes stay, a line it removed or rekeyed is
// not priced, one it added again under the same key is.
struct WriteMeanwhile {
    const char *name;
    const char *sql; // the other program's change, P1, P2 and P3 stored unpriced
    bool byNumberOnly;
    std::vector<std::tuple<const char *, double, double, double>> stored; // number, quantity, price, cost
};

// gtest finds this by argument-dependent lookup, so it stays in the namespace of WriteMeanwhile.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const WriteMeanwhile &c, std::ostream *os) {
    *os << c.name;
}

class PricesWhileAnotherProgramWrites : public ListDialog,
                                        public ::testing::WithParamInterface<WriteMeanwhile> {};

TEST_P(PricesWhileAnotherProgramWrites, KeepItsChangesAndFindTheLinesByKey) {
    const WriteMeanwhile &c = GetParam();
    ShopSettings().ByPartNumberOnly = c.byNumberOnly;
    SetColumns(FieldListShoppingList, {6, 5, 17, 27});
    // Runs inside Fill, when the dialog asks the catalogue for the parts: the lines have been
    // walked but their prices not yet written. An ASSERT that fails here leaves only the lambda,
    // not the test.
    catalogue->duringLookup = [&] {
        EndOpenReads(); // the walk's read of the file let go, as between two events
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open_v2((folder + QStringLiteral("/edit.MDB")).toUtf8().constData(), &other,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        sqlite3_close_v2(other);
    };
    MessageBoxRecorder boxes;
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    // A change by another program in between is an ordinary event for Fill and must not bring up a
    // message box.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    // The numbers are held as std::string because comparing const char pointers would compare
    // addresses, not text.
    std::vector<std::tuple<std::string, double, double, double>> stored, expected;
    TShopListTable &l = *TabShopList;
    for (int ok = l.recfirst(); ok; ok = l.recnext()) {
        // Moving to a record is followed by ReadRecord before its fields are used.
        l.ReadRecord();
        stored.emplace_back(l.PCS_NO.Text().toStdString(), l.QTY.value, l.UPRICE.value, l.UCOST.value);
    }
    for (const auto &[number, qty, price, cost] : c.stored)
        expected.emplace_back(number, qty, price, cost);
    // A line deleted and added again may come back in another place. Sorting by number first makes
    // the order match the expected lists, which are written in that order.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, expected);
}

// Quantities written meanwhile stay, but prices do not: in PricedOtherwise the 7 and 3 give way to
// 1.5 and 0.25 from the catalogue. In Rekeyed the line keeps its quantity 3 as P9 with price and
// cost 0, since the prices looked up belong to P2. The last case repeats the changed quantity with
// ByPartNumberOnly on and expects the same result.
INSTANTIATE_TEST_SUITE_P(
    Cases, PricesWhileAnotherProgramWrites,
    ::testing::Values(
        WriteMeanwhile{
            "Nothing", "", false, {{"P1", 2, 1.5, 0.25}, {"P2", 3, 1.5, 0.25}, {"P3", 4, 1.5, 0.25}}},
        WriteMeanwhile{"QuantityChanged",
                       "UPDATE edit SET QTY = 30 WHERE PCS_NO = 'P2'",
                       false,
                       {{"P1", 2, 1.5, 0.25}, {"P2", 30, 1.5, 0.25}, {"P3", 4, 1.5, 0.25}}},
        WriteMeanwhile{"PricedOtherwise",
                       "UPDATE edit SET UPRICE = 7, UCOST = 3 WHERE PCS_NO = 'P2'",
                       false,
                       {{"P1", 2, 1.5, 0.25}, {"P2", 3, 1.5, 0.25}, {"P3", 4, 1.5, 0.25}}},
        WriteMeanwhile{"Removed",
                       "DELETE FROM edit WHERE PCS_NO = 'P2'",
                       false,
                       {{"P1", 2, 1.5, 0.25}, {"P3", 4, 1.5, 0.25}}},
        WriteMeanwhile{"Rekeyed",
                       "UPDATE edit SET PCS_NO = 'P9' WHERE PCS_NO = 'P2'",
                       false,
                       {{"P1", 2, 1.5, 0.25}, {"P3", 4, 1.5, 0.25}, {"P9", 3, 0, 0}}},
        WriteMeanwhile{"RemovedAndAddedAgain",
                       "DELETE FROM edit WHERE PCS_NO = 'P2';"
                       "INSERT INTO edit (FACTNO, PCS_NO, QTY, TODEL) VALUES ('ABCD', 'P2', 9, 'F')",
                       false,
                       {{"P1", 2, 1.5, 0.25}, {"P2", 9, 1.5, 0.25}, {"P3", 4, 1.5, 0.25}}},
        WriteMeanwhile{"QuantityChangedByNumberOnly",
                       "UPDATE edit SET QTY = 30 WHERE PCS_NO = 'P2'",
                       true,
                       {{"P1", 2, 1.5, 0.25}, {"P2", 30, 1.5, 0.25}, {"P3", 4, 1.5, 0.25}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListDialog, PositionsFromThePartsKindAndTheSelectDialog) {
    ShopSettings().AskPosition = true;
    SetColumns(FieldListShoppingList, {6, 5, 15});
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P4"), 1);
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    TSpread *g = dlg.Grid();
    // The code is the part's kind followed by the choice: kind 4 and choice 0, None, give 40.
    // Choosing index 2 below gives 42, Front Right.
    EXPECT_EQ(g->GetData(1, 4), QStringLiteral("40"));
    EXPECT_EQ(g->GetData(5, 4), QStringLiteral("None"));
    EXPECT_TRUE(g->GetData(1, 1).isEmpty()); // kind 0: no position
    dlg.OnPositionClick(5, 1);               // empty code: ignored
    // The timer is set before the click because OnPositionClick does not return until the select
    // dialog is closed. The lambda runs in that dialog's own event loop, makes the choice and
    // presses OK; without it the test would hang.
    QTimer::singleShot(0, [] {
        QWidget *d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        FindControl<QComboBox>(d, 1115)->setCurrentIndex(2);
        FindControl<QAbstractButton>(d, IDOK)->click();
    });
    dlg.OnPositionClick(5, 4);
    EXPECT_EQ(g->GetData(1, 4), QStringLiteral("42"));
    EXPECT_EQ(g->GetData(5, 4), QStringLiteral("Front Right"));
    // Choosing a position counts as a change to the line although nothing was typed into a cell.
    EXPECT_TRUE(dlg.LinesChanged());
    dlg.OnSave();
    EXPECT_EQ(Lines()[3].wopos, QStringLiteral("42"));
}

TEST_F(ListDialog, ALevelZeroListHasNoCommentAndSavesQuantities) {
    // SetUp left the list named edit open; it is closed before another takes its place as the
    // current list.
    CloseShoppingList();
    MakeList(QStringLiteral("old"), 0);
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 2);
    ShopSettings().AskPosition = true;
    // The position, delivered and comment fields are asked for on purpose: for this list columns 5
    // and 6 must stay empty and column 7, the comment, must be hidden. The quantity in column 4
    // can still be typed and saved.
    SetColumns(FieldListShoppingList, {6, 5, 15, 16, 24});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    TSpread *g = dlg.Grid();
    EXPECT_TRUE(g->IsColHidden(7));
    EXPECT_TRUE(g->GetData(5, 1).isEmpty() && g->GetData(6, 1).isEmpty());
    Edit(g, 4, 1, QStringLiteral("6"));
    dlg.OnSave();
    EXPECT_EQ(Lines()[0].qty, 6);
}

} // namespace
