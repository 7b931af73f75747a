// Controls are found by their numbers at any depth, by type, and not found when absent.
#include "util/widgets/control_id.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A label and a button nested in a group share number 1000 under one dialog, so only the type
// asked for tells them apart; a second button checks the untyped search.
TEST(ControlId, FindsByNumberAndTypeAtAnyDepth) {
    QDialog dlg;
    auto *label = new QLabel(&dlg);
    SetControlId(label, 1000);
    auto *group = new QGroupBox(&dlg);
    auto *nested = new QPushButton(group);
    SetControlId(nested, 1000);
    auto *other = new QPushButton(group);
    SetControlId(other, 1001);

    EXPECT_EQ(FindControl<QPushButton>(&dlg, 1000), nested);
    EXPECT_EQ(FindControl<QLabel>(&dlg, 1000), label);
    EXPECT_EQ(FindControl(&dlg, 1001), other);
    EXPECT_EQ(ControlId(other), 1001);
    EXPECT_EQ(FindControl(&dlg, 1002), nullptr);
    // The number exists, but on a button, so the label search fails.
    EXPECT_EQ(FindControl<QLabel>(&dlg, 1001), nullptr);
    EXPECT_EQ(FindControl(nullptr, 1000), nullptr);
    // A control never given a number reads as 0.
    EXPECT_EQ(ControlId(group), 0);
}

} // namespace
