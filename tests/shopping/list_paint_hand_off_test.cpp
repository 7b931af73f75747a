// Painting our tall widgets and the list dialog hands no fill to Qt's thread pool (the hand-off and
// the wait cost more than the fill). The pool's threads are named "Thread (pooled)" and stay a while
// after use; every test source runs in a process of its own, so none is there before this test.
// The grids' headings are hidden: Fusion draws each size of heading once into an image of its own with
// a painter of its own (a heading wider than 95 pixels hands its lines over, once per program), which
// no band of ours reaches.
#include "tests/shopping/shop_fixture.h"
#include <QApplication>
#include <gtest/gtest.h>

#include "shopping/shopping_list_dlg.h"
#include "tests/support/test_app.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/grid.h"

#include <QDir>
#include <QFile>
#include <QWindow>

namespace {

int PooledThreads() {
    int pooled = 0;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &t : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(t));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            ++pooled;
    }
    return pooled;
}

// Paints `w` on screen as a user sees it, through the window's backing store.
void Painted(QWidget &w) {
    w.show();
    ASSERT_TRUE(support::WaitUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
    w.repaint();
}

class PaintHandOff : public ShopListTest {};

TEST_F(PaintHandOff, TallWidgetsAndTheListDialogPaintOnTheirOwnThread) {
    ASSERT_EQ(PooledThreads(), 0);
    {
        QWidget window;
        window.resize(720, 560);
        auto *box = new TGroupBox(QStringLiteral("Parts"), &window);
        box->setCheckable(true);
        box->setGeometry(10, 10, 320, 540);
        auto *grid = new TSpread(&window);
        grid->setGeometry(340, 10, 370, 540);
        grid->SetMaxCols(40);
        grid->SetMaxRows(400);
        grid->horizontalHeader()->hide();
        Painted(window);
        ASSERT_TRUE(grid->verticalScrollBar()->isVisible() && grid->horizontalScrollBar()->isVisible());
    }
    SetColumns(FieldListShoppingList, {6, 7, 5, 17});
    for (const char *n : {"P1", "P2", "P3"})
        catalogue->Add(QStringLiteral("ABCD"), QString::fromUtf8(n), QStringLiteral("Part"));
    MakeList(QStringLiteral("paint"));
    for (const char *n : {"P1", "P2", "P3"})
        AddLine(QStringLiteral("ABCD"), QString::fromUtf8(n), 1);
    {
        TShoppingListDlg dlg(nullptr);
        dlg.Fill();
        dlg.Grid()->horizontalHeader()->hide();
        dlg.resize(900, 520);
        Painted(dlg);
        // Scrolled, the grid repaints its scroll bar whole.
        dlg.Grid()->SetMaxRows(300);
        dlg.Grid()->verticalScrollBar()->setValue(100);
        dlg.repaint();
    }
    EXPECT_EQ(PooledThreads(), 0);

    // Qt's plain tall group box hands its fills over, so the check above can see a hand-off.
    QWidget window;
    window.resize(340, 560);
    auto *plain = new QGroupBox(QStringLiteral("Parts"), &window);
    plain->setGeometry(10, 10, 320, 540);
    Painted(window);
    if (PooledThreads() == 0)
        GTEST_SKIP() << "Qt handed no fill to its pool here (one processor?): nothing was proven";
}

} // namespace
