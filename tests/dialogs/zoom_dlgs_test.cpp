// The zoom popup: its entries for a zoom that is a step, between steps and beyond them; where it opens
// near the screen's bottom; "Other" with values brought into 9..1600, its Cancel keeping the list open;
// and the percentage dialog refusing a text that is not a whole number.
#include "dialogs/zoom_dlgs.h"
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace {

// Keeps the order of the entries, so the comparison below checks their places as well as their
// texts.
QStringList Texts(const std::vector<ZoomEntry> &entries) {
    QStringList out;
    for (const ZoomEntry &e : entries)
        out << e.text;
    return out;
}

// One zoom handed to ZoomListEntries, the index where its own "n%" text is expected among the
// steps, and the index expected to be selected.
struct ListCase {
    int current;
    int insertedAt; // -1: none
    int selected;
};

TEST(ZoomList, CurrentZoomAmongTheSteps) {
    const QStringList steps = {"9%",   "13%",  "25%",  "50%",   "100%",  "125%",  "150%",
                               "200%", "400%", "800%", "1600%", "Other", "Cancel"};
    // 110 falls between 100% at index 4 and 125%, so it gets an entry at 5. 2000 lies beyond 1600%
    // and goes in at 11, ahead of "Other". 5 lies below the first step, gets no entry and selects
    // 9%. 100 and 9 are steps and are only selected.
    const ListCase cases[] = {{100, -1, 4}, {110, 5, 5}, {2000, 11, 11}, {5, 0, 0}, {9, -1, 0}};
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.current);
        // Starts at a number that no case expects, so a call that leaves it unset fails.
        int selected = -2;
        const auto entries = ZoomListEntries(c.current, &selected);
        QStringList expected = steps;
        if (c.insertedAt >= 0)
            expected.insert(c.insertedAt, QString::number(c.current) + '%');
        EXPECT_EQ(Texts(entries), expected);
        EXPECT_EQ(selected, c.selected);
        if (c.insertedAt >= 0) {
            EXPECT_EQ(entries[size_t(c.insertedAt)].value, -1)
                << "the current zoom's own entry changes nothing";
        }
        // "Other" is told apart by the value 1, which is not a percentage on offer; "Cancel" has
        // the same -1 as the current zoom's own entry.
        EXPECT_EQ(entries[entries.size() - 2].value, 1);
        EXPECT_EQ(entries.back().value, -1);
    }
}

TEST(ZoomList, OpensHigherNearTheBottom) {
    EXPECT_EQ(ZoomPopupPosition(QRect(100, 300, 20, 20), 1000), QPoint(100, 300));
    // With a height of 1000, a button at 900 gets its popup 200 higher, at 700.
    EXPECT_EQ(ZoomPopupPosition(QRect(100, 900, 20, 20), 1000), QPoint(100, 700));
}

// Records the zooms asked for without changing `current`, so the popup sees 100 throughout.
class FakeView : public ZoomTarget {
public:
    int ZoomPercent() const override { return current; }
    void ZoomTo(int p) override { applied << p; }
    int current = 100;
    QList<int> applied;
};

TEST(ZoomList, OtherIsBroughtIntoRangeAndItsCancelKeepsTheList) {
    struct OtherCase {
        int typed, applied;
    };
    for (const OtherCase c : {OtherCase{5, 9}, OtherCase{2, 9}, OtherCase{5000, 1600}, OtherCase{300, 300}}) {
        FakeView view;
        ZoomListPopup popup(QRect(0, 0, 20, 20), &view);
        // Stands in for the percentage dialog, which would wait for a user; returning true means
        // the value was confirmed.
        popup.askPercent = [&](QWidget *, int, int *p) {
            *p = c.typed;
            return true;
        };
        QListWidget *list = popup.List();
        // Run() does not return until the popup closes, so the click is queued before it and fires
        // from inside its event loop.
        QTimer::singleShot(0, [list] {
            QListWidgetItem *other = list->item(list->count() - 2);
            emit list->itemClicked(other);
        });
        EXPECT_EQ(popup.Run(), int(QDialog::Accepted));
        // The whole list is compared, so a second ZoomTo call would fail too.
        EXPECT_EQ(view.applied, QList<int>{c.applied});
    }
    FakeView view;
    ZoomListPopup popup(QRect(0, 0, 20, 20), &view);
    popup.askPercent = [](QWidget *, int, int *) { return false; };
    QListWidget *list = popup.List();
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        emit list->itemClicked(list->item(list->count() - 2));
        // Must be read here, between the two clicks: once Run() has returned the popup is closed
        // either way. The Cancel click then lets Run() return.
        stillOpen = popup.isVisible();
        emit list->itemClicked(list->item(list->count() - 1)); // Cancel
    });
    popup.Run();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(view.applied.isEmpty());
}

TEST(ZoomPercentDlg, NeedsAWholeNumber) {
    MessageBoxRecorder boxes;
    TZoomPercentDlg dlg(nullptr, 150);
    QTimer::singleShot(0, [&] {
        auto *edit = FindControl<QLineEdit>(&dlg, TZoomPercentDlg::kPercentId);
        EXPECT_EQ(edit->text(), QStringLiteral("150"));
        // The old number is selected in full, so typing replaces it.
        EXPECT_EQ(edit->selectedText(), QStringLiteral("150"));
        edit->setText(QStringLiteral("12.5"));
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        edit->setText(QStringLiteral("75"));
        dlg.accept();
    });
    EXPECT_EQ(dlg.DoModal(), int(IDOK));
    EXPECT_EQ(dlg.percent, 75);
    // The one box belongs to "12.5"; "75" closes the dialog without another.
    EXPECT_EQ(boxes.texts().size(), 1);
}

} // namespace
