// Page-at-a-time browsing: a 25-row table on pages of 20 rows, paging keys and buttons, one-row
// scrolls that keep the stripes with their rows, an order change that keeps the part under the cursor,
// and Quit putting the table back where it was.
#include "dialogs/part_browse_dlg.h"
#include "dialogs/table_browse_dlg.h"
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/dialogs/catalogue_fixture.h"

#include "platform/message_box.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include <QAbstractButton>
#include <QTimer>

namespace {

// The catalogue is made once for the suite, and each test opens it afresh with its own table
// objects. The tests only move through the rows, so they can share the data.
class BrowsePaging : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        // The generated makers are removed first, so the table holds exactly M01 to M25.
        QStringList sql = {QStringLiteral("DELETE FROM FACT")};
        for (int i = 25; i >= 1; --i) // inserted out of key order
            sql << QStringLiteral("INSERT INTO FACT (FACTNO, NAME) VALUES ('M%1', 'Maker %1')")
                       .arg(i, 2, 10, QLatin1Char('0'));
        // The error is only kept here; SetUp checks it, so every test reports why the catalogue is
        // missing.
        error = test_catalogue::Make(dir->path(), sql);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(dir->path(), mode), 1);
        // The tables open after the catalogue, because Open() looks at the catalogue's flags to
        // choose the optional ones.
        ASSERT_TRUE(tables.Open());
    }
    void TearDown() override {
        // Reverse order of SetUp: the tables go before the catalogue they read.
        tables.Close();
        CloseCatalogue();
    }
    // Reads one column of the rows on show. Grid rows count from 1, and GetMaxRows follows the
    // page, so a short last page gives a short list.
    static QStringList Page(TSpread *grid, int col = 1) {
        QStringList keys;
        for (int r = 1; r <= grid->GetMaxRows(); ++r)
            keys << grid->GetData(col, r);
        return keys;
    }
    // Both ends are included and numbers are padded to two digits: Codes(6, 8) is M06, M07, M08.
    static QStringList Codes(int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }
    // The model counts rows from 0, hence the row less one.
    static QColor Back(TSpread *grid, int row) {
        return grid->model()->index(row - 1, 1).data(Qt::BackgroundRole).value<QColor>();
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline QString error;
    MessageBoxRecorder boxes;
    test_catalogue::Tables tables;
};

TEST_F(BrowsePaging, PagesAndArrowsOnTwentyFiveRows) {
    QString key;
    TTableBrowseDlg dlg(nullptr, TTableBrowseDlg::kManufacturers, &key, 0);
    dlg.SetRowsPerPage(20);
    dlg.Start();
    TSpread *grid = dlg.Grid();
    TBrowsePager &pager = dlg.Pager();
    // isHidden() is asked because the dialog is started but not shown here; isVisible() would be
    // false for every button.
    auto shown = [&dlg](int id) { return !FindControl<QAbstractButton>(&dlg, id)->isHidden(); };

    EXPECT_EQ(Page(grid), Codes(1, 20));
    EXPECT_FALSE(pager.UpShown());
    EXPECT_TRUE(pager.DownShown());
    // 192 and 194 show while rows follow the page, 191 and 193 while rows come before it.
    EXPECT_TRUE(shown(192) && shown(194));
    EXPECT_FALSE(shown(191) || shown(193));

    // The Pg Dn button sends its key to the grid.
    FindControl<QAbstractButton>(&dlg, TBrowseDlgBase::kPgDnId)->click();
    // Paging down leaves a short page of the five remaining rows rather than filling it up to 20.
    EXPECT_EQ(Page(grid), Codes(21, 25));
    EXPECT_FALSE(pager.DownShown());
    EXPECT_FALSE(shown(192) || shown(194));
    EXPECT_TRUE(shown(191) && shown(193));
    EXPECT_FALSE(pager.Key(Qt::Key_PageDown)) << "no page after the last: the key is left to the grid";
    EXPECT_EQ(Page(grid), Codes(21, 25));
    EXPECT_EQ(tables.Get<TManufTable>("TabFact")->FactNo(), "M21")
        << "the table stays on the page's first row";

    EXPECT_TRUE(pager.Key(Qt::Key_PageUp));
    EXPECT_EQ(Page(grid), Codes(1, 20));
    EXPECT_FALSE(pager.Key(Qt::Key_PageUp)) << "page up on the first page leaves the rows";
    EXPECT_EQ(Page(grid), Codes(1, 20));

    EXPECT_TRUE(pager.Key(Qt::Key_End));
    // End shows the last full page, M06 to M25, unlike Page Down, which stopped at M21 to M25.
    EXPECT_EQ(Page(grid), Codes(6, 25));
    EXPECT_TRUE(pager.Key(Qt::Key_Home));
    EXPECT_EQ(Page(grid), Codes(1, 20));
}

TEST_F(BrowsePaging, OneRowScrollsKeepStripesWithTheirRows) {
    QString key;
    TTableBrowseDlg dlg(nullptr, TTableBrowseDlg::kManufacturers, &key, 0);
    dlg.SetRowsPerPage(20);
    dlg.Start();
    TSpread *grid = dlg.Grid();
    TBrowsePager &pager = dlg.Pager();
    const QColor m03 = Back(grid, 3), m04 = Back(grid, 4);
    // If the two shades were equal, the stripe checks below would prove nothing.
    ASSERT_NE(m03, m04);

    EXPECT_FALSE(pager.Key(Qt::Key_Down)) << "down inside the page is the grid's own move";
    // Key() scrolls only from the edge of the page, so the cursor is first put on the last row.
    pager.Highlight(20);
    ASSERT_TRUE(pager.Key(Qt::Key_Down));
    EXPECT_EQ(Page(grid), Codes(2, 21));
    EXPECT_EQ(pager.CurrentRow(), 20);
    EXPECT_EQ(grid->GetData(1, pager.CurrentRow()), "M21");
    EXPECT_TRUE(pager.UpShown());
    EXPECT_TRUE(pager.DownShown());
    // After an odd number of one-row scrolls the stripes start with the other shade, so M03 looks
    // the same in row 2 as it did in row 3.
    EXPECT_TRUE(pager.StripeFlag());
    EXPECT_EQ(Back(grid, 2), m03) << "M03 keeps its shade one row up";
    EXPECT_EQ(Back(grid, 3), m04);
    EXPECT_EQ(Back(grid, 20), QColor(0, 0, 127)) << "the new last row is highlighted";

    // Together with the first scroll this makes five: the page goes from M02 to M06 at its top,
    // and M25 comes in last.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(pager.Key(Qt::Key_Down));
    EXPECT_EQ(Page(grid), Codes(6, 25));
    EXPECT_FALSE(pager.DownShown());
    // The key counts as handled here although no row moves, unlike Page Down on the last page,
    // which returns false.
    EXPECT_TRUE(pager.Key(Qt::Key_Down)) << "at the table's end nothing changes";
    EXPECT_EQ(Page(grid), Codes(6, 25));

    pager.Highlight(1);
    ASSERT_TRUE(pager.Key(Qt::Key_Up));
    EXPECT_EQ(Page(grid), Codes(5, 24));
    EXPECT_EQ(pager.CurrentRow(), 1);
    EXPECT_TRUE(pager.DownShown());
    // The page starts at M05 after the first Up, so three more bring it to M02, with one row still
    // above.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pager.Key(Qt::Key_Up));
    EXPECT_EQ(Page(grid), Codes(2, 21));
    EXPECT_TRUE(pager.UpShown()) << "one row before the page";
    ASSERT_TRUE(pager.Key(Qt::Key_Up));
    EXPECT_FALSE(pager.UpShown());
    // Five scrolls down and five up cancel out, so M03 is in row 3 with its first shade.
    EXPECT_EQ(Back(grid, 3), m03);
    EXPECT_TRUE(pager.Key(Qt::Key_Up)) << "at the table's first row the key does nothing";
    EXPECT_EQ(Page(grid), Codes(1, 20));
}

TEST_F(BrowsePaging, StartKeyFindSelectAndQuit) {
    // Keys compare as text, so "M105" falls after "M10" and the browse starts at M11, leaving 15
    // rows up to M25.
    QString key = QStringLiteral("M105"); // between M10 and M11
    {
        TTableBrowseDlg dlg(nullptr, TTableBrowseDlg::kManufacturers, &key, 0);
        dlg.SetRowsPerPage(20);
        dlg.Start();
        // Start() uses up the incoming key and empties it, so a key found there afterwards can
        // only come from a selection.
        EXPECT_TRUE(key.isEmpty());
        EXPECT_EQ(Page(dlg.Grid()).first(), "M11");
        EXPECT_EQ(Page(dlg.Grid()).size(), 15);
        // The dialog is the active modal widget only while DoModal runs, so the click has to be
        // queued beforehand.
        QTimer::singleShot(0, [] {
            FindControl<QAbstractButton>(QApplication::activeModalWidget(), TBrowseDlgBase::kQuitId)->click();
        });
        EXPECT_EQ(dlg.DoModal(), 1) << "Quit ends with OK";
        EXPECT_TRUE(key.isEmpty());
    }
    TTableBrowseDlg dlg(nullptr, TTableBrowseDlg::kManufacturers, &key, 0);
    dlg.SetRowsPerPage(20);
    dlg.Start();
    // The key is empty this time, so the page starts at M01 and row 4 is M04.
    dlg.Pager().Highlight(4);
    QTimer::singleShot(0, [] {
        auto *d = QApplication::activeModalWidget();
        FindControl<QAbstractButton>(d, TBrowseDlgBase::kSelectId)->click();
    });
    dlg.DoModal();
    EXPECT_EQ(key, "M04");
}

TEST_F(BrowsePaging, PartBrowseKeepsThePartAcrossOrdersAndQuitRestoresTheTable) {
    auto *pcs = tables.Get<TPartTable>("TabPcs1");
    // Puts the shared table on its fifth record, a place the browse would not leave it on by
    // chance, and notes the key for the comparison at the end.
    ASSERT_TRUE(pcs->recfirst());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(pcs->recnext());
    ASSERT_TRUE(pcs->ReadRecord());
    const QString before = pcs->FactNo() + QLatin1Char('\t') + pcs->PartNo();
    {
        QString key;
        TPartBrowseDlg dlg(nullptr, 80, &key, 0);
        dlg.SetRowsPerPage(20);
        dlg.Start();
        TSpread *grid = dlg.Grid();
        ASSERT_EQ(grid->GetMaxRows(), 20);
        ASSERT_TRUE(dlg.Pager().Key(Qt::Key_PageDown));
        dlg.Pager().Highlight(7);
        // The part is remembered by its number, because its grid row changes with the order.
        const QString part = grid->GetData(1, 7);
        // Order 0 comes last so that the row can be compared with the 7 it started from.
        for (int order : {3, 1, 2, 0}) {
            dlg.ChangeOrder(order);
            EXPECT_EQ(dlg.Order(), order);
            ASSERT_GE(dlg.Pager().CurrentRow(), 1) << order;
            EXPECT_EQ(grid->GetData(1, dlg.Pager().CurrentRow()), part) << "order " << order;
        }
        EXPECT_EQ(dlg.Pager().CurrentRow(), 7) << "back in key order the part is on its grid row";
        // Moves to the far end of the table, so that Quit has a real change of position to undo.
        ASSERT_TRUE(dlg.Pager().Key(Qt::Key_End));
        QTimer::singleShot(0, [] {
            FindControl<QAbstractButton>(QApplication::activeModalWidget(), TBrowseDlgBase::kQuitId)->click();
        });
        dlg.DoModal();
        EXPECT_TRUE(key.isEmpty());
    }
    // The fields are loaded again from where the table now stands; otherwise the comparison could
    // be with values read earlier.
    ASSERT_TRUE(pcs->ReadRecord());
    EXPECT_EQ(pcs->FactNo() + QLatin1Char('\t') + pcs->PartNo(), before);
}

} // namespace
