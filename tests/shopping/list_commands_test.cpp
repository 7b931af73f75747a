// New, Load and append: cleaned names, the overwrite question, the append merge across schema levels.
#include "tests/shopping/shop_fixture.h"
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "shopping/csv_import.h"
#include "shopping/shopping_list_dlg.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <sqlite3.h>

#include <thread>

namespace {

// Stands in for the viewer behind the shopping list. Its answers are empty or false; what it
// records is each refresh request with its flag, so that a test can check how many came and with
// which value.
class RecordingView : public ShopViewerLink {
public:
    QString TopLevelKey() const override { return {}; }
    QString CurrentItemKey() const override { return {}; }
    bool TreeMode() const override { return false; }
    QStringList TreeHistory() const override { return {}; }
    void SetTopLevelKey(const QString &) override {}
    void SetCurrentItemKey(const QString &) override {}
    QStringList SelectedPartLines() const override { return {}; }
    void AddSelectedParts() override {}
    void WriteList(int) override {}
    bool RepairMark() const override { return false; }
    bool ReplaceMark() const override { return false; }
    void CloseListAfterPrint() override {}
    void RefreshListState(bool clear) override { refreshes << clear; }
    QList<bool> refreshes;
};

// Answers the next modal dialog: sets the name control's text, ticks append when asked, OK or Cancel.
void AnswerNextDialog(const QString &name, bool ok, bool append = false, bool *appendShown = nullptr) {
    // The timer is set before the caller opens its dialog and fires inside that dialog's own event
    // loop, as the modal call would otherwise block the test. The lambda copies its arguments
    // because this function has returned by then; the flag behind appendShown must live until the
    // dialog closes.
    QTimer::singleShot(0, [=] {
        QWidget *dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        // A control that the dialog does not have is skipped, so the same helper answers the New
        // and the Load dialog.
        if (auto *edit = FindControl<QLineEdit>(dlg, TNewListDlg::kNameId))
            edit->setText(name);
        if (auto *combo = FindControl<QComboBox>(dlg, TShoppingListFilesDlg::kNameId))
            combo->setEditText(name);
        if (auto *box = FindControl<QCheckBox>(dlg, TShoppingListFilesDlg::kAppendId)) {
            // isHidden gives the control's own state, set when the dialog hides it, and does not
            // depend on whether the window is on screen yet.
            if (appendShown)
                *appendShown = !box->isHidden();
            box->setChecked(append);
        }
        // The click ends the modal loop, and the command under test goes on with the answer.
        FindControl<QAbstractButton>(dlg, ok ? IDOK : IDCANCEL)->click();
    });
}

class ListCommands : public ShopListTest {};

TEST_F(ListCommands, NewCleansTheNameAndOpensAnEmptyList) {
    AnswerNextDialog(QStringLiteral("a:b*c"), true);
    ASSERT_TRUE(ShoppingListNew(nullptr));
    // The colon and the star, which a file name may not hold on Windows, are each replaced by an
    // underscore. The cleaned name serves for the table and for the file.
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("a_b_c"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a_b_c.MDB")));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ListCommands, NewOverAnExistingListAsksFirst) {
    MakeList(QStringLiteral("order"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 2);
    // These two files lie beside the list under its name. They show whether the old list was
    // really cleared away or left alone.
    for (const char *ext : {"/order.ASC", "/order.HEA"}) {
        QFile f(folder + QLatin1String(ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        // No: the open list stays open and its files stay.
        MessageBoxRecorder boxes;
        // The name dialog and the overwrite question are answered separately: the timer handles
        // the dialog, and the recorder supplies the button of the message box.
        boxes.setAnswers({IDNO});
        AnswerNextDialog(QStringLiteral("order"), true);
        EXPECT_FALSE(ShoppingListNew(nullptr));
        ASSERT_NE(TabShopList, nullptr);
        // A refusal must come before anything is closed or deleted, so the line added above is
        // still there.
        EXPECT_EQ(Lines().size(), 1u);
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/order.ASC")));
    }
    // Yes: the open list is closed, its files deleted, and an empty list of the name opened.
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDYES});
    AnswerNextDialog(QStringLiteral("order"), true);
    ASSERT_TRUE(ShoppingListNew(nullptr));
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/order.ASC")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/order.HEA")));
}

TEST_F(ListCommands, NewWithoutListFolderWarns) {
    // No dialog answer is prepared, because the missing folder is reported before the name dialog
    // opens. The text speaks of "the above directory", which is the path given in the caption.
    ShopSettings().ListFolder = folder + QStringLiteral("/missing");
    MessageBoxRecorder boxes;
    EXPECT_FALSE(ShoppingListNew(nullptr));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("The above directory for Shopping List")));
    EXPECT_EQ(boxes.captions()[0], ShopSettings().ListFolder);
}

TEST_F(ListCommands, AppendMergesQuantitiesAndAddsNewLines) {
    MakeList(QStringLiteral("other"));
    // Part A is in the two lists with different quantities and comments, and B in just the one
    // being appended, so a single append shows the merge and the addition.
    AddLine(QStringLiteral("ABCD"), QStringLiteral("A"), 2, QStringLiteral("theirs"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("B"), 4, QStringLiteral("comment of B"));
    CloseShoppingList();
    MakeList(QStringLiteral("mine"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("A"), 3, QStringLiteral("mine"));

    RecordingView view;
    SetShopViewer(&view);
    bool appendShown = false;
    AnswerNextDialog(QStringLiteral("other"), true, true, &appendShown);
    ShoppingListLoad(nullptr);
    EXPECT_TRUE(appendShown);
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("mine"));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, QStringLiteral("A"));
    // A is merged: 3 + 2 = 5, and nbacc counts the two additions. The open list's own comment
    // stays.
    EXPECT_EQ(lines[0].qty, 5);
    EXPECT_EQ(lines[0].sugg, 5);
    EXPECT_EQ(lines[0].nbacc, 2);
    EXPECT_EQ(lines[0].comment, QStringLiteral("mine"));
    EXPECT_EQ(lines[1].number, QStringLiteral("B"));
    EXPECT_EQ(lines[1].qty, 4);
    // B is added with its quantity of 4, but its comment is not brought over.
    EXPECT_TRUE(lines[1].comment.isEmpty());
    EXPECT_EQ(view.refreshes, QList<bool>{false});
}

TEST_F(ListCommands, AppendingALevelZeroListLeavesTheLaterColumnsEmpty) {
    // The second argument is the schema level. A list of level 0 lacks the columns read below, so
    // the append has to supply empty values for them instead of failing or keeping those of
    // another record.
    MakeList(QStringLiteral("old"), 0);
    AddLine(QStringLiteral("ABCD"), QStringLiteral("N"), 1);
    CloseShoppingList();
    MakeList(QStringLiteral("new"), 6);
    ASSERT_TRUE(AppendShoppingList(QStringLiteral("old"), folder));
    TShopListTable &l = *TabShopList;
    // The search key is the catalogue code and the part number joined by a tab. Finding the line
    // also loads it into the fields that are checked next.
    ASSERT_TRUE(FindShopListItem(QStringLiteral("ABCD\tN"), false));
    EXPECT_TRUE(l.DESCR.Text().isEmpty());
    EXPECT_TRUE(l.SPEC.Text().isEmpty());
    EXPECT_TRUE(l.WOPOS.Text().isEmpty());
    EXPECT_TRUE(l.MORINT.Text().isEmpty());
    EXPECT_EQ(l.DELIV.value, 0);
    EXPECT_EQ(l.QTY.value, 1);
}

TEST_F(ListCommands, LoadOpensAListAndCancelStillRefreshes) {
    // The last argument leaves the new list closed, so Load starts with no list open.
    MakeList(QStringLiteral("LIST1"), 6, false);
    RecordingView view;
    SetShopViewer(&view);
    // Starts as true, so the false expected below can come only from the dialog's own state.
    bool appendShown = true;
    AnswerNextDialog(QStringLiteral("LIST1"), true, false, &appendShown);
    ShoppingListLoad(nullptr);
    EXPECT_FALSE(appendShown); // nothing open to append to
    ASSERT_NE(TabShopList, nullptr);
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("LIST1"));

    AnswerNextDialog(QStringLiteral("LIST1"), false);
    ShoppingListLoad(nullptr);
    // One refresh came from the load and one from the cancelled dialog, neither asking for the
    // list to be cleared.
    EXPECT_EQ(view.refreshes, (QList<bool>{false, false}));

    MessageBoxRecorder boxes;
    AnswerNextDialog(QStringLiteral("nothere"), true);
    ShoppingListLoad(nullptr);
    ASSERT_EQ(boxes.captions().size(), 1);
    EXPECT_EQ(boxes.captions()[0], QStringLiteral("File not found"));
    // A name that is not found is reported without closing the list already open.
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("LIST1"));
}

TEST_F(ListCommands, ANeededListThatIsNotMadeIsReported) {
    MessageBoxRecorder boxes;
    // Cancelling the dialog offered for a missing list leaves none open, so the caller is told to
    // stop and the user how to open one.
    AnswerNextDialog(QString(), false);
    EXPECT_FALSE(RequireOpenList(nullptr));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("Shopping List\n\nList not opened\n\nUse New or Load from the menu"));
}

// Another program's write transaction on a list's file, held until released (from any thread).
class HeldList {
public:
    // The connection is separate from the list's own. BEGIN IMMEDIATE takes SQLite's write lock at
    // once, without a change to the data; a plain BEGIN would wait for the first write. The file
    // is opened without the create flag, so a wrong path leaves held false instead of making a new
    // database.
    explicit HeldList(const QString &path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldList() { Release(); }
    // May be called more than once: the handle is cleared after closing, and the destructor then
    // does nothing. A handle from a failed open is closed here as well.
    void Release() {
        if (!db)
            return;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }
    bool held = false;

private:
    sqlite3 *db = nullptr;
};

// Every way a change reaches the open list, while another program holds the list longer than a write
// waits: each is refused with a message naming the list and what was not stored, and nothing of it is
// stored (no line half added, no quantity counted twice).
TEST_F(ListCommands, EveryWriterOfAListHeldByAnotherProgramIsRefusedNamingIt) {
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"));
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P2"));
    MakeList(QStringLiteral("other"));
    // P2 is in this list and in the CSV file but not in the held list, so a partly stored append
    // or import would show as a second line.
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P2"), 5);
    CloseShoppingList();
    const QString csv = dir.filePath(QStringLiteral("parts.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("P1,2\r\nP2,1\r\n");
    }
    MakeList(QStringLiteral("held"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 1);
    SetColumns(FieldListShoppingList, {6, 5});

    struct Route {
        const char *name;
        const char *what; // how the message names what was not stored
        // Gives true when the change was stored, whichever way it was made.
        std::function<bool()> write;
    };
    const Route routes[] = {
        {"an add", "The part ABCD P1",
         [] {
             return ChangeShoppingList(QStringLiteral("The part ABCD P1"), [](TShopListTable &) {
                 return AddPartToList(QStringLiteral("ABCD"), QStringLiteral("P1"), 1);
             });
         }},
        {"append", "The lines of other", [&] { return AppendShoppingList(QStringLiteral("other"), folder); }},
        {"CSV import", "The lines read from the file",
         [&] { return ImportCsvFile(csv, QStringLiteral("ABCD")); }},
        {"the dialog's Save", "Your changes to the list",
         [] {
             TShoppingListDlg dlg(nullptr);
             dlg.Fill();
             // The dialog numbers its columns one higher than the model does, hence the - 1. The
             // edit goes through the model, as typing in the cell would.
             dlg.Grid()->Model()->setData(dlg.Grid()->Model()->index(0, dlg.QuantityColumn() - 1), "9",
                                          Qt::EditRole);
             dlg.OnSave();
             // A refused save must leave the cells marked as edited, so that the user can try
             // again; here that counts as not stored.
             return !dlg.CellsEdited();
         }},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE(r.name);
        // A new holder is made for each route, because the lock is released again before the list
        // is checked.
        HeldList other(folder + QStringLiteral("/held.MDB"));
        ASSERT_TRUE(other.held);
        MessageBoxRecorder boxes;
        // Cancel gives the change up at the first message. Retry would wait again for a lock that
        // this test still holds.
        boxes.setAnswers({IDCANCEL});
        QElapsedTimer waited;
        waited.start();
        EXPECT_FALSE(r.write());
        // The lower bound shows that the write waited for the lock before it was refused. The
        // upper one shows that the waits do not add up, for instance over the lines of an append
        // or import.
        EXPECT_GE(waited.elapsed(), 2500) << "not waited for";
        EXPECT_LT(waited.elapsed(), 8000) << "waited for too long";
        ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(boxes.texts()[0].startsWith(QLatin1String(r.what)) &&
                    boxes.texts()[0].contains(QStringLiteral("Shopping List held")) &&
                    boxes.texts()[0].contains(QStringLiteral("another program is using held.MDB")))
            << boxes.texts()[0].toStdString();
        other.Release();
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        // The line still has the quantity it was created with. Had one of the routes got through,
        // it would be 2 for the add, 3 for the import or 9 for the dialog.
        EXPECT_EQ(lines[0].qty, 1);
    }
}

// Retry after the other program let go stores the change once.
TEST_F(ListCommands, RetryStoresTheChangeOnceTheListIsFree) {
    MakeList(QStringLiteral("held"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 1);
    auto other = std::make_unique<HeldList>(folder + QStringLiteral("/held.MDB"));
    ASSERT_TRUE(other->held);
    // The other program ends its write while the box is up (after the first wait, before the second ends).
    std::thread release([&other] {
        // The extra second puts the release after the first wait has run out, so the message
        // appears, and before the second wait ends, so the retry finds the list free.
        std::this_thread::sleep_for(std::chrono::milliseconds(WriteWaitMs + 1000));
        other->Release();
    });
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDRETRY});
    const bool stored = ChangeShoppingList(QStringLiteral("The part ABCD P1"), [](TShopListTable &) {
        return AddPartToList(QStringLiteral("ABCD"), QStringLiteral("P1"), 1);
    });
    // The thread uses other and must be joined before the test ends; destroying a running
    // std::thread ends the program. For that reason no ASSERT stands between its start and this
    // line, as it would return early.
    release.join();
    EXPECT_TRUE(stored);
    EXPECT_EQ(boxes.texts().size(), 1);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // 1 + 1 = 2: the refused attempt left nothing behind that the retry could add to again.
    EXPECT_EQ(lines[0].qty, 2);
}

// A line is written only inside a transaction of the list: a writer that forgot one is refused, saying so.
TEST_F(ListCommands, ALineWrittenOutsideATransactionIsRefused) {
    MakeList(QStringLiteral("plain"));
    MessageBoxRecorder boxes;
    TShopListTable &l = *TabShopList;
    // The record is emptied first, so that the new line holds the two fields set here and nothing
    // from a line read before.
    l.ClearRecord();
    l.FACTNO.SetText(QStringLiteral("ABCD"));
    l.PCS_NO.SetText(QStringLiteral("P1"));
    // The append is called directly, without ChangeShoppingList around it. The 0 reports that
    // nothing was written; the reason is kept in LastWriteFailure and is also shown once to the
    // user.
    EXPECT_EQ(l.put_recappend(), 0);
    EXPECT_TRUE(l.LastWriteFailure().contains(QStringLiteral("outside a transaction")))
        << l.LastWriteFailure().toStdString();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(boxes.texts().size(), 1);
}

} // namespace
