// The status window writes its lines and keeps its parent from input only when asked to,
// giving it back when it goes.
#include "util/widgets/status_window.h"

#include "util/widgets/control_id.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class StatusWindowParent : public ::testing::TestWithParam<bool> {};

TEST_P(StatusWindowParent, LinesShowAndParentIsBlockedOnlyWhenAsked) {
    const bool disableParent = GetParam();
    QWidget parent;
    parent.show();
    auto sw = std::make_unique<StatusWindow>(&parent, disableParent);
    ASSERT_TRUE(sw->Create());
    sw->setWindowTitle(QStringLiteral("Pelmora"));
    sw->SetLine(0, QStringLiteral("Opening databases"));
    sw->SetLine(9, QStringLiteral("Index of parts"));
    sw->SetLine(10, QStringLiteral("ignored"));
    EXPECT_EQ(FindControl<QLabel>(sw.get(), 2100)->text(), QStringLiteral("Opening databases"));
    EXPECT_EQ(FindControl<QLabel>(sw.get(), 2109)->text(), QStringLiteral("Index of parts"));
    EXPECT_EQ(sw->Line(5), QString());
    EXPECT_EQ(QApplication::overrideCursor() != nullptr, true);
    EXPECT_EQ(QApplication::activeModalWidget() == sw.get(), disableParent);

    QTest::keyClick(sw.get(), Qt::Key_Escape);
    EXPECT_TRUE(sw->isVisible()); // not the user's to close

    sw.reset();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(DisableFlag, StatusWindowParent, ::testing::Bool());

} // namespace
