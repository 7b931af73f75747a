// The detail screen beside the viewer names the part of the parts-list row the user stands on, however the
// row was reached: a click on its assembly flag, the arrow keys, a right click on its number. The viewer
// is opened at a top level as the home window's Top Levels opens it.
#include "tests/support/journey.h"

#include "dialogs/part_detail_dlg.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using journey::Program;
using support::Backend;

// A top level of one drawing page and no serial revision: a request opens it without a choice.
QString PlainTopLevel() {
    return journey::Key(Program::Query(QStringLiteral(
        "SELECT d.FACTNO, d.ASSY_NO FROM %SSSEDRAW d WHERE NOT EXISTS (SELECT 1 FROM %SPCSSSE u WHERE "
        "u.FACTNOCHIL = d.FACTNO AND u.PCS_NO = d.ASSY_NO) AND NOT EXISTS (SELECT 1 FROM %SPCSSSE v WHERE "
        "v.FACTNO = d.FACTNO AND v.ASSY_NO = d.ASSY_NO AND v.SN_NO <> '') GROUP BY d.FACTNO, d.ASSY_NO "
        "HAVING COUNT(*) = 1 ORDER BY d.FACTNO, d.ASSY_NO")));
}

TViewPartList *Pane(Program &p) {
    return p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
}

// The part number a row shows; empty for a row without one.
QString RowPart(TViewPartList &list, int row) {
    return list.GetGrid()->GetData(list.ColumnOfCode(6), row).trimmed();
}

// The part number the detail screen shows, as the row shows it; empty when it is not shown or names none.
QString DetailPart() {
    TPartDetailDlg *screen = PartDetailScreen();
    if (!screen || !screen->isVisible())
        return {};
    for (auto *edit : screen->findChildren<QLineEdit *>())
        if (ControlId(edit) == TPartDetailDlg::kPartNoId)
            return edit->text().trimmed();
    return {};
}

// Rows that are not sub-assemblies (their flag opens nothing) and name a part, each another than the row
// before it.
QList<int> PlainRows(TViewPartList &list) {
    QList<int> rows;
    const int flag = list.ColumnOfCode(1);
    for (int r = 1; r <= list.RowCount; ++r) {
        const QString part = RowPart(list, r);
        const int mark = list.GetGrid()->GetData(flag, r).toInt();
        if (part.isEmpty() || mark == MarkSubAssembly || mark == MarkAssemblyRef)
            continue;
        if (rows.isEmpty() || RowPart(list, rows.last()) != part)
            rows << r;
    }
    return rows;
}

void PressDown(TViewPartList &list) {
    QWidget *grid = list.GetGrid();
    grid->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    QApplication::sendEvent(grid, &release);
    Program::Settle(50);
}

// How the user moves from one row to another while the detail screen is open.
struct Move {
    const char *name;
    // The move reaches the row just below only.
    bool below;
    std::function<bool(Program &, TViewPartList &, int row)> act;
};

const Move kMoves[] = {
    {"a click on the row's assembly flag", false,
     [](Program &p, TViewPartList &list, int row) {
         return journey::ClickPartsListRow(p, row, list.ColumnOfCode(1));
     }},
    {"the down arrow", true,
     [](Program &, TViewPartList &list, int) {
         PressDown(list);
         return true;
     }},
    {"a right click on the row's number (its menu closed)", false,
     [](Program &p, TViewPartList &list, int row) {
         journey::WhenPopup([](QMenu *menu) { menu->close(); });
         return journey::RightClickPartsListCell(p, list.ColumnOfCode(6), row);
     }},
};

class DetailScreenRows : public ::testing::TestWithParam<Backend> {};

TEST_P(DetailScreenRows, NameThePartOfTheRowTheUserStandsOn) {
    Program p(GetParam());
    if (!p.Ok())
        GTEST_SKIP() << p.Why();
    const QString top = PlainTopLevel();
    ASSERT_FALSE(top.isEmpty()) << "the catalogue has no plain top level of one drawing";
    p.Request(QStringLiteral("1TOP,") + QString(top).replace(QLatin1Char('\t'), QLatin1Char(',')));
    ASSERT_NE(p.View(), nullptr);
    ASSERT_EQ(journey::Number(p.View()->OnView.Key).toStdString(), top.toStdString());
    TViewPartList *list = Pane(p);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->ColumnOfCode(1), 0) << "no assembly-flag column";
    const QList<int> rows = PlainRows(*list);

    for (const Move &move : kMoves) {
        SCOPED_TRACE(move.name);
        // Two part rows of different parts, the second just below the first when the move needs it.
        int from = 0, to = 0;
        for (qsizetype i = 0; i + 1 < rows.size() && from == 0; ++i)
            if (!move.below || rows[i + 1] == rows[i] + 1) {
                from = rows[i];
                to = rows[i + 1];
            }
        ASSERT_GT(from, 0) << "no two such rows on " << top.toStdString();
        // A click on a row's description opens the screen on its part.
        ASSERT_TRUE(journey::ClickPartsListRow(p, from));
        ASSERT_EQ(DetailPart().toStdString(), RowPart(*list, from).toStdString()) << "the clicked row";
        ASSERT_TRUE(move.act(p, *list, to));
        ASSERT_EQ(list->CurrentRow, to);
        EXPECT_EQ(DetailPart().toStdString(), RowPart(*list, to).toStdString())
            << "row " << to << "; the screen still names row " << from;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailScreenRows, support::BothBackends, support::BackendName);

} // namespace
