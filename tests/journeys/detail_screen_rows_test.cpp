// The detail screen beside the viewer names the part of the parts-list row the user stands on, however the
// row was reached: a click on its assembly flag, the arrow keys, a right click on its number, a click just
// after a dialog over the list was ended by a key. The viewer is opened at a top level as the home window's
// Top Levels opens it.
#include "tests/support/journey.h"

#include "dialogs/part_detail_dlg.h"
#include "dialogs/service_manual_search_dlg.h"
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

class DetailScreenRows : public ::testing::TestWithParam<Backend> {
protected:
    // The viewer on a plain top level, its parts list and that list's plain rows.
    void Open(Program &p) {
        const QString top = PlainTopLevel();
        ASSERT_FALSE(top.isEmpty()) << "the catalogue has no plain top level of one drawing";
        p.Request(QStringLiteral("1TOP,") + QString(top).replace(QLatin1Char('\t'), QLatin1Char(',')));
        ASSERT_NE(p.View(), nullptr);
        ASSERT_EQ(journey::Number(p.View()->OnView.Key).toStdString(), top.toStdString());
        list = Pane(p);
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->ColumnOfCode(1), 0) << "no assembly-flag column";
        rows = PlainRows(*list);
        ASSERT_GE(rows.size(), 2) << "no two part rows on " << top.toStdString();
    }

    TViewPartList *list = nullptr;
    QList<int> rows;
};

TEST_P(DetailScreenRows, NameThePartOfTheRowTheUserStandsOn) {
    Program p(GetParam());
    if (!p.Ok())
        GTEST_SKIP() << p.Why();
    ASSERT_NO_FATAL_FAILURE(Open(p));
    const QString top = journey::Number(p.View()->OnView.Key);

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

// A dialog the user spread over the parts list, clicked inside (not on a button) and ended at once with
// Escape: the next click on a row is the user's, aimed at the row now in sight, not at the dialog gone.
TEST_P(DetailScreenRows, ARowClickedJustAfterADialogEndedByAKey) {
    Program p(GetParam());
    if (!p.Ok())
        GTEST_SKIP() << p.Why();
    ASSERT_NO_FATAL_FAILURE(Open(p));
    const int from = rows[0], to = rows[1];
    ASSERT_TRUE(journey::ClickPartsListRow(p, from));
    ASSERT_EQ(DetailPart().toStdString(), RowPart(*list, from).toStdString()) << "the clicked row";

    bool answered = false;
    journey::WhenDialogs({[&](QWidget *dialog) {
        ASSERT_NE(qobject_cast<TServiceOptionDlg *>(dialog), nullptr) << dialog->metaObject()->className();
        TDrawViewFrame *frame = p.Frame();
        dialog->setGeometry(QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()));
        const QPoint margin(2, 2);
        ASSERT_EQ(dialog->childAt(margin), nullptr) << "not the dialog's own margin";
        journey::Click(dialog, margin);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
        answered = true;
    }});
    ASSERT_TRUE(p.Command(16197)); // Service > Service Option
    ASSERT_TRUE(answered) << "no dialog opened";
    ASSERT_NE(DetailPart(), QString()) << "the detail screen went";

    ASSERT_TRUE(journey::ClickPartsListRow(p, to));
    EXPECT_EQ(list->CurrentRow, to);
    EXPECT_EQ(DetailPart().toStdString(), RowPart(*list, to).toStdString())
        << "row " << to << "; the screen still names row " << from;
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailScreenRows, support::BothBackends, support::BackendName);

} // namespace
