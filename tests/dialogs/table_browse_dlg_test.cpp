// The table browse on the manufacturers of a generated catalogue: every row in key order, a pick
// returning the row's code, Quit and Cancel leaving the buffer empty, and the part-types dialog's
// &Manufacturer reaching it as the default of its hook.
#include "dialogs/table_browse_dlg.h"

#include "tests/support/copy_database.h"
#include "tests/support/generated_catalogue.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/manuf_table.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "shell/dialog_hooks.h"
#include "shell/part_types_dlg.h"
#include "shell/program_services.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// The catalogue copy is shared by the whole suite and filled once; each test opens and closes it
// again with its own table object and list of codes. The tests here read the copy and do not
// change it.
class TableBrowse : public testing::Test {
protected:
    static void SetUpTestSuite() {
        copy = new support::CatalogueCopy(support::Backend::Sqlite);
        // Rows are added only if the copy has a folder. The result is kept in a flag because the
        // check in SetUp is what makes each test fail with a message.
        made = !copy->Folder().isEmpty() && AddManufacturers();
    }
    // More manufacturers than one read of the list, inserted out of key order.
    static bool AddManufacturers() {
        support::CopyDatabase db(*copy);
        for (int i = 0; i < 250; ++i) {
            // 37 and 250 share no factor, so the remainder takes each value from 0 to 249 once, in
            // scattered order: 0, 37, 74 and so on, with i = 7 giving 9. The number is padded to
            // three digits in the code, so text order equals number order.
            const int n = (i * 37) % 250;
            db.Run(
                QStringLiteral("INSERT INTO FACT (FACTNO, NAME) VALUES (?, ?)"),
                {QStringLiteral("M%1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("Maker %1").arg(n)});
        }
        return db.Why().empty();
    }
    static void TearDownTestSuite() {
        delete copy;
        copy = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(made) << "the generated catalogue could not be copied";
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(copy->Folder(), mode), 1) << boxes.texts().join('\n').toStdString();
        ASSERT_EQ(fact.Open(0, 1, 0), 1);
        // The global table pointer refers to a member of this fixture, so it must be cleared
        // before the fixture goes away.
        TabFact = &fact;
        // The codes straight from the table, in its key order.
        for (int ok = fact.recfirst(); ok; ok = fact.recnext())
            if (fact.ReadRecord())
                codes << fact.FactNo();
        // The 250 added rows plus at least one from the generated catalogue itself.
        ASSERT_GT(codes.size(), 250);
    }
    // Undoes SetUp backwards: first the global pointer, then the table, and the catalogue last,
    // since the table belongs to it.
    void TearDown() override {
        TabFact = nullptr;
        fact.Close();
        CloseCatalogue();
    }
    // Runs `act` on the modal dialog once it is shown.
    static void WhenShown(std::function<void(TTableBrowseDlg *)> act) {
        // The action is captured by value, because it runs later, from the dialog's modal loop,
        // when the argument of this call may be gone.
        support::WhenModalDialog<TTableBrowseDlg>([act](TTableBrowseDlg *dlg) {
            ASSERT_NE(dlg, nullptr);
            act(dlg);
        });
    }
    static TSpread *Grid(TTableBrowseDlg *dlg) { return FindControl<TSpread>(dlg, TTableBrowseDlg::kGridId); }

    static inline support::CatalogueCopy *copy = nullptr;
    static inline bool made = false;
    MessageBoxRecorder boxes;
    TManufTable fact;
    QStringList codes;
};

TEST_F(TableBrowse, PagesThroughEveryManufacturerInKeyOrder) {
    QString key;
    TTableBrowseDlg dlg(nullptr, TTableBrowseDlg::kManufacturers, &key, 0);
    // Set before Start, which fills the first page; the row count checked below depends on it.
    dlg.SetRowsPerPage(20);
    dlg.Start();
    TSpread *grid = Grid(&dlg);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetMaxRows(), 20); // one page, not the table
    QStringList shown;
    // A little over 250 rows at 20 a page need about 13 rounds. The bound of 100 ends the loop if
    // the pager never reports its last page.
    for (int pages = 0; pages < 100; ++pages) {
        for (int r = 1; r <= grid->GetMaxRows(); ++r) {
            shown << grid->GetData(1, r);
            EXPECT_FALSE(grid->GetData(3, r).isEmpty()) << r;
        }
        if (!dlg.Pager().DownShown())
            break;
        ASSERT_TRUE(dlg.Pager().Key(Qt::Key_PageDown));
    }
    // Equal lists mean that no row is skipped or repeated where one page meets the next.
    EXPECT_EQ(shown, codes);
    QStringList sorted = codes;
    sorted.sort();
    EXPECT_EQ(codes, sorted);
}

TEST_F(TableBrowse, PickReturnsTheCodeAndQuitOrCancelLeaveItEmpty) {
    struct Case {
        const char *name;
        std::function<void(TTableBrowseDlg *)> act;
        QString expected;
    };
    // A click on row 2 returns the second code. The select case makes row 1 active first and so
    // returns the first code.
    const Case cases[] = {
        {"click", [](TTableBrowseDlg *d) { emit Grid(d)->Click(2, 2); }, codes[1]},
        {"select",
         [](TTableBrowseDlg *d) {
             Grid(d)->SetActiveCell(2, 1);
             FindControl<QAbstractButton>(d, TTableBrowseDlg::kSelectId)->click();
         },
         codes[0]},
        {"quit",
         [](TTableBrowseDlg *d) { FindControl<QAbstractButton>(d, TTableBrowseDlg::kQuitId)->click(); }, ""},
        {"cancel", [](TTableBrowseDlg *d) { d->reject(); }, ""},
    };
    for (const Case &c : cases) {
        QString key = codes[0]; // a start key, emptied unless a row is picked
        TTableBrowseDlg dlg(nullptr, TTableBrowseDlg::kManufacturers, &key, 0);
        WhenShown(c.act);
        dlg.DoModal();
        EXPECT_EQ(key, c.expected) << c.name;
    }
}

TEST_F(TableBrowse, StartKeyAndOtherKinds) {
    QString key = codes[1];
    TTableBrowseDlg from(nullptr, TTableBrowseDlg::kManufacturers, &key, 0);
    // Already empty before Start: the constructor takes the start key over and clears the caller's
    // buffer, so a dialog that closes without a pick has nothing to undo.
    EXPECT_TRUE(key.isEmpty());
    from.Start();
    ASSERT_GT(Grid(&from)->GetMaxRows(), 0);
    EXPECT_EQ(Grid(&from)->GetData(1, 1), codes[1]);

    key = codes[0];
    // Kind 43 lists nothing in this dialog, but the buffer is cleared all the same.
    TTableBrowseDlg other(nullptr, 43, &key, 0);
    other.Start();
    EXPECT_EQ(Grid(&other)->GetMaxRows(), 0);
    EXPECT_TRUE(key.isEmpty());
}

TEST_F(TableBrowse, PartTypesManufacturerThroughTheProgramsBrowse) {
    ProgramDialogs programDialogs(nullptr);
    // Registers the program's dialogs as the host for this scope, so the button's click reaches
    // the real table browse and not a double.
    ScopedService<ShellDialogHost> installed(&programDialogs);
    QTemporaryDir program;
    // The program folder is a global; it points to an empty temporary folder during the test and
    // is put back at the end.
    const QString savedFolder = ProgramFolder;
    ProgramFolder = program.path();
    TPartTypesDlg dlg(nullptr);
    dlg.Start();
    auto *button = FindControl<QAbstractButton>(&dlg, 2110);
    ASSERT_NE(button, nullptr);

    // The cancelled browse comes first, while no manufacturer is set, so an empty result shows
    // that cancelling stores nothing.
    WhenShown([](TTableBrowseDlg *d) { d->reject(); });
    button->click();
    EXPECT_EQ(dlg.Manufacturer(), "");

    WhenShown([](TTableBrowseDlg *d) { emit Grid(d)->Click(2, 2); });
    button->click();
    EXPECT_EQ(dlg.Manufacturer(), codes[1]);
    // Moves the fixture's table to the picked code and reads that row, so the header is compared
    // with the name stored for it.
    ASSERT_TRUE(fact.dbseek(codes[1], 0, 99) && fact.ReadRecord());
    EXPECT_EQ(FindControl<QLabel>(&dlg, TPartTypesDlg::kHeaderId)->text(), fact.Name());
    ProgramFolder = savedFolder;
}

} // namespace
