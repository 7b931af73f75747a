// The input box: OK hands the entry over, Cancel leaves the caller's text alone, and an entry
// over the limit is refused with the box left open.
#include "util/widgets/input_box_dlg.h"

#include "platform/message_box.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs one modal input box per row, with a timer callback playing the user. The callback is queued
// before DoModal starts, so it runs inside the dialog's own event loop: it checks the opening
// state, types, then clicks OK or Cancel. Once DoModal returns, the test compares its result, the
// caller's buffer and the recorded message boxes with the row.
struct InputCase {
    const char *name;
    const char *initial;
    const char *typed; // replaces the initial text, which starts selected
    int maxLength;
    bool ok;
    int result;
    const char *buffer;
    int refusals; // OK pressed on an overlong entry; the test then cancels
};

std::ostream &operator<<(std::ostream &os, const InputCase &c) {
    return os << c.name;
}

class InputBox : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputBox, ResultAndCallersText) {
    const InputCase &c = GetParam();
    MessageBoxRecorder boxes;
    QString buffer = QString::fromLatin1(c.initial);
    TInputBoxDlg dlg(nullptr, QStringLiteral("Name of the list:"), &buffer, c.maxLength);
    bool stayedOpen = false;
    QTimer::singleShot(0, &dlg, [&] {
        auto *edit = FindControl<QLineEdit>(&dlg, TInputBoxDlg::kEditId);
        EXPECT_EQ(edit->text().toStdString(), c.initial);
        EXPECT_EQ(FindControl<QLabel>(&dlg, TInputBoxDlg::kPromptId)->text(),
                  QStringLiteral("Name of the list:"));
        // With the limit of 8 this also proves that typing replaces the selected text: OLD
        // followed by NEWNAME would be ten characters and over the limit. An empty entry sends no
        // keys, so the initial text stays.
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::mouseClick(FindControl<QPushButton>(&dlg, c.ok ? IDOK : IDCANCEL), Qt::LeftButton);
        // The refused OK does not end the run, so Escape has to, or DoModal would not return;
        // hence ok is true while result is IDCANCEL. Visibility is sampled before that key closes
        // the box.
        if (c.refusals) {
            stayedOpen = dlg.isVisible();
            QTest::keyClick(edit, Qt::Key_Escape);
        }
    });
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(buffer.toStdString(), c.buffer);
    EXPECT_EQ(boxes.texts().size(), c.refusals);
    if (c.refusals) {
        EXPECT_TRUE(stayedOpen);
        // value(0) gives an empty string when no box was recorded, so the check fails instead of
        // reading past the list.
        EXPECT_TRUE(boxes.texts().value(0).contains(QString::number(c.maxLength)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, InputBox,
    ::testing::Values(InputCase{"OkTakesEntry", "OLD", "NEWNAME", 8, true, IDOK, "NEWNAME", 0},
                      InputCase{"OkAtTheLimit", "", "12345678", 8, true, IDOK, "12345678", 0},
                      InputCase{"OkKeepsUntouchedText", "OLD", "", 8, true, IDOK, "OLD", 0},
                      InputCase{"CancelLeavesText", "OLD", "NEWNAME", 8, false, IDCANCEL, "OLD", 0},
                      InputCase{"OverLimitRefused", "OLD", "123456789", 8, true, IDCANCEL, "OLD", 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
