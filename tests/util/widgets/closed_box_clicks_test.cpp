// A list that ends its box on a single click closed the box under the user's next click, aimed at the
// box's Select: that click reached the window under the box (with Annotations > Add armed, a note box
// opened on the drawing). Such a click, and the release of the closing click, reach no window; clicks
// elsewhere, later, or after a box closed by its own button or by a key given after the click are the
// user's as ever.
#include "util/widgets/closed_box_clicks.h"

#include "tests/support/test_app.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The window under the box: counts what reaches it.
class Beneath : public QWidget {
public:
    int presses = 0, releases = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

enum class Closing { ClickOnRowPress, ClickOnRowRelease, SelectButton, KeyAfterClickOnRow };

struct Case {
    const char *name;
    Closing closing;
    bool atTheBoxsPlace;   // the next click lands where the box was
    int waitMs;            // between the closing and the next click
    int presses, releases; // what reaches the window beneath
};

class ClosedBoxClicksTest : public ::testing::TestWithParam<Case> {};

TEST_P(ClosedBoxClicksTest, TheClickMeantForTheBoxReachesNoWindow) {
    ASSERT_NE(support::TestApp(), nullptr);
    ClosedBoxClicks::Install();
    const Case c = GetParam();

    Beneath beneath;
    beneath.setGeometry(100, 100, 500, 400);
    beneath.show();
    QDialog box(&beneath);
    box.setWindowModality(Qt::ApplicationModal);
    auto *list = new QListWidget(&box);
    list->addItems({QStringLiteral("TRACTOR"), QStringLiteral("MINI EXCAVATOR")});
    auto *select = new QPushButton(QStringLiteral("Select"), &box);
    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(list);
    layout->addWidget(select);
    QObject::connect(select, &QPushButton::clicked, &box, &QDialog::accept);
    if (c.closing == Closing::ClickOnRowPress)
        QObject::connect(list, &QListWidget::itemPressed, &box, &QDialog::accept);
    else if (c.closing == Closing::ClickOnRowRelease)
        QObject::connect(list, &QListWidget::itemClicked, &box, &QDialog::accept);
    box.setGeometry(200, 150, 240, 200);
    box.show();
    QApplication::processEvents();
    ASSERT_TRUE(box.isVisible());

    // Where the user aims next: the box's Select, or far off to the right of it.
    const QPoint aim = c.atTheBoxsPlace ? select->mapToGlobal(select->rect().center()) : QPoint(560, 450);
    const QPoint row = list->visualItemRect(list->item(1)).center();
    if (c.closing == Closing::SelectButton) {
        QTest::mouseClick(select, Qt::LeftButton);
    } else if (c.closing == Closing::ClickOnRowPress) {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row);
        // The box went on the press: its release comes to the window that lay under it.
        const QPoint at = list->viewport()->mapToGlobal(row);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(beneath.mapFromGlobal(at)), QPointF(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&beneath, &release);
    } else if (c.closing == Closing::KeyAfterClickOnRow) {
        // A row chosen, then the box ended by Escape at once.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::keyClick(list, Qt::Key_Escape);
    } else {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    }
    ASSERT_FALSE(box.isVisible()) << "the box did not close";
    if (c.waitMs)
        QThread::msleep(ulong(c.waitMs));

    const QPoint local = beneath.mapFromGlobal(aim);
    QTest::mouseClick(&beneath, Qt::LeftButton, {}, local);
    EXPECT_EQ(beneath.presses, c.presses);
    EXPECT_EQ(beneath.releases, c.releases);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedBoxClicksTest,
    ::testing::Values(Case{"RowClickThenSelectsPlace", Closing::ClickOnRowRelease, true, 0, 0, 0},
                      Case{"RowPressThenSelectsPlace", Closing::ClickOnRowPress, true, 0, 0, 0},
                      Case{"RowClickThenElsewhere", Closing::ClickOnRowRelease, false, 0, 1, 1},
                      Case{"SelectButtonThenSamePlace", Closing::SelectButton, true, 0, 1, 1},
                      Case{"KeyAfterRowClickThenSamePlace", Closing::KeyAfterClickOnRow, true, 0, 1, 1},
                      Case{"RowClickThenMuchLater", Closing::ClickOnRowRelease, true,
                           ClosedBoxClicks::kWindowMs + 200, 1, 1}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
