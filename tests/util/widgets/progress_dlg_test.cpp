// The progress window: steps per item, the percentage, Cancel asked through the event pump,
// Enter ignored, OK at the end closing the window and giving the owner back.
#include "util/widgets/progress_dlg.h"

#include "platform/message_box.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Shows a progress window over a visible owner for one test and finds the window's controls by id.
// The QPointer lets a test see whether the window was deleted; the destructor's delete then acts
// on null. That destructor body runs before the members go, so the window is deleted while its
// owner still exists.
struct Owned {
    QWidget owner;
    QPointer<TProgressDlg> dlg = new TProgressDlg;
    Owned() {
        owner.show();
        dlg->Create(&owner);
    }
    ~Owned() { delete dlg.data(); }
    QString Percent() const { return FindControl<QLabel>(dlg, TProgressDlg::kPercentId)->text(); }
    QProgressBar *Bar() const { return FindControl<QProgressBar>(dlg, TProgressDlg::kBarId); }
    QPushButton *Button(int id) const { return FindControl<QPushButton>(dlg, id); }
};

// The cases follow perStep = items / 1000 rounded up and steps = items / perStep rounded down:
// 2500 items give 3 per step and 833 steps, so the tick of item 2500 moves nothing.
struct TotalCase {
    int items;
    int perStep;
    int steps;
};

std::ostream &operator<<(std::ostream &os, const TotalCase &c) {
    return os << c.items << " items";
}

class ProgressTotal : public ::testing::TestWithParam<TotalCase> {};

// Every item is ticked: the bar ends on its last step, having moved once per k items.
TEST_P(ProgressTotal, AtMostAThousandStepsOfKItems) {
    const TotalCase c = GetParam();
    Owned w;
    w.dlg->SetTotal(c.items);
    EXPECT_EQ(w.dlg->ItemsPerStep(), c.perStep);
    EXPECT_EQ(w.Bar()->minimum(), 0);
    EXPECT_EQ(w.Bar()->maximum(), c.steps);
    EXPECT_EQ(w.Percent(), QStringLiteral("0%"));
    for (int i = 0; i < c.perStep; ++i) {
        EXPECT_EQ(w.Bar()->value(), 0);
        w.dlg->Tick();
    }
    EXPECT_EQ(w.Bar()->value(), 1);
    for (int i = c.perStep; i < c.items; ++i)
        w.dlg->Tick();
    EXPECT_EQ(w.Bar()->value(), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Counts, ProgressTotal,
                         ::testing::Values(TotalCase{1, 1, 1}, TotalCase{1000, 1, 1000},
                                           TotalCase{1001, 2, 500}, TotalCase{2500, 3, 833},
                                           TotalCase{1000000, 1000, 1000}));

TEST(ProgressDlg, PercentageOfPositionInRange) {
    // The share is measured from low, so 15 in 10..20 is 50%. At the edges, 100 in 0..100 reads
    // 100% but 150 reads 50%, not held at the top; the empty range 5..5 reads 100% and must not
    // divide by zero.
    const struct {
        int low, high, pos;
        const char *shown;
    } cases[] = {{0, 100, 0, "0%"},   {0, 100, 37, "37%"}, {0, 100, 100, "100%"}, {0, 100, 150, "50%"},
                 {0, 200, 50, "25%"}, {10, 20, 15, "50%"}, {0, 3, 1, "33%"},      {5, 5, 5, "100%"}};
    Owned w;
    for (const auto &c : cases) {
        w.dlg->SetRange(c.low, c.high);
        w.dlg->SetPos(c.pos);
        EXPECT_EQ(w.Percent().toStdString(), c.shown) << c.low << ".." << c.high << " at " << c.pos;
    }
    w.dlg->SetRange(0, 10);
    w.dlg->SetStep(4);
    w.dlg->SetPos(0);
    // Two steps of 4 from 0 reach 8 of 10, hence 80%; SetComplete then shows 100% although no step
    // landed on 10.
    w.dlg->StepIt();
    w.dlg->StepIt();
    EXPECT_EQ(w.Percent(), QStringLiteral("80%"));
    EXPECT_EQ(w.Bar()->value(), 8);
    w.dlg->SetComplete();
    EXPECT_EQ(w.Percent(), QStringLiteral("100%"));
}

// Cancel only raises a flag; the poll asks, No goes on without asking again until the next
// Cancel, Yes cancels. The clicks arrive through the pump of the poll itself.
TEST(ProgressDlg, CancelIsAskedAtThePollThatFollowsIt) {
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDNO, IDYES});
    Owned w;
    EXPECT_EQ(w.dlg->windowTitle(), QStringLiteral("Progress"));
    w.dlg->SetTotal(10);
    EXPECT_FALSE(w.dlg->CheckCancel());
    EXPECT_TRUE(boxes.texts().isEmpty());

    QPushButton *cancel = w.Button(TProgressDlg::kCancelId);
    // Queued, not clicked directly: the zero timer fires once events are handled, which happens
    // inside the next CheckCancel, so that one call takes in the click, asks and returns the
    // answer.
    QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    EXPECT_FALSE(w.dlg->CheckCancel()); // answered No
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Do you want to CANCEL?")});
    // The low byte holds the button set and the icon; default-button and modality flags lie above
    // it and are left out of the comparison.
    EXPECT_EQ(boxes.types().value(0) & 0xFF, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(w.dlg->CheckCancel());
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(w.dlg->isVisible());

    // Escape takes the same way as the Cancel button. The second answer, Yes, makes the poll
    // return true, but confirming does not hide the window.
    QTimer::singleShot(0, w.dlg, [&w] { QTest::keyClick(w.dlg, Qt::Key_Escape); });
    EXPECT_TRUE(w.dlg->CheckCancel()); // answered Yes
    EXPECT_TRUE(w.dlg->Cancelled());
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(w.dlg->isVisible());
}

TEST(ProgressDlg, EnterDoesNotCloseOrCancel) {
    MessageBoxRecorder boxes;
    Owned w;
    QTest::keyClick(w.dlg, Qt::Key_Return);
    QTest::keyClick(w.Button(TProgressDlg::kOkId), Qt::Key_Enter);
    EXPECT_TRUE(w.dlg->isVisible());
    EXPECT_FALSE(w.dlg->CheckCancel());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(ProgressDlg, OwnerBlockedUntilOkAtTheEndClosesTheWindow) {
    Owned w;
    EXPECT_EQ(QApplication::activeModalWidget(), w.dlg.data());
    EXPECT_TRUE(w.dlg->isEnabled());
    EXPECT_FALSE(w.Button(TProgressDlg::kOkId)->isEnabled());
    w.dlg->SetComplete();
    EXPECT_TRUE(w.Button(TProgressDlg::kOkId)->isEnabled());
    EXPECT_TRUE(w.Button(TProgressDlg::kCancelId)->isHidden());
    QTest::mouseClick(w.Button(TProgressDlg::kOkId), Qt::LeftButton);
    // No event loop runs here to carry out deferred deletes; sending them now would expose a
    // window that deletes itself on closing, as the QPointer would turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.dlg.isNull()) << "the window is its owner's to delete";
    EXPECT_TRUE(w.dlg->Closed());
    EXPECT_FALSE(w.dlg->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ProgressDlg, DeletedWhileShownGivesTheOwnerBack) {
    QWidget owner;
    owner.show();
    auto dlg = std::make_unique<TProgressDlg>(45126);
    ASSERT_TRUE(dlg->Create(&owner));
    EXPECT_EQ(QApplication::activeModalWidget(), dlg.get());
    // No OK and no close comes first: the destructor alone has to end the modal state.
    dlg.reset();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The events a step handles may close the owner, and the window with it: the step touches nothing of the
// window afterwards, and CheckCancel then ends the work.
TEST(ProgressDlg, StepsThatHandleEventsTouchNothingOfAWindowThatWent) {
    // The void steps report true through the comma operator, so for them only the null QPointer
    // below is telling; CheckCancel returns its own result, which must be true to stop the
    // caller's work.
    const std::vector<std::pair<const char *, std::function<bool(TProgressDlg &)>>> steps = {
        {"SetPos", [](TProgressDlg &d) { return d.SetPos(5), true; }},
        {"StepIt", [](TProgressDlg &d) { return d.StepIt(), true; }},
        {"Tick", [](TProgressDlg &d) { return d.Tick(), true; }},
        {"CheckCancel", [](TProgressDlg &d) { return d.CheckCancel(); }},
    };
    for (const auto &[name, step] : steps) {
        auto owner = std::make_unique<QWidget>();
        owner->show();
        QPointer<TProgressDlg> dlg = new TProgressDlg;
        dlg->Create(owner.get());
        dlg->SetTotal(1);
        // Fires while the step handles events and takes the window down with its owner. The total
        // of 1 makes the single Tick move the bar.
        QTimer::singleShot(0, [&owner] { owner.reset(); });
        EXPECT_TRUE(step(*dlg)) << name << ": the work goes on with the window gone";
        EXPECT_TRUE(dlg.isNull()) << name;
    }
}

} // namespace
