// The Options dialog against the options record: each check box in and out (the inverted ones too),
// Cancel writing nothing, the "ADINIT20.DAT" and Acrobat rules, the AutoCAD pair, refused ranges and the
// refusal while a viewer is open.
#include "shell/options_dlg.h"

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "shell/dialog_hooks.h"
#include "shell/options_record.h"
#include "tests/shell/shell_dialog_double.h"
#include "util/viewer_link.h"
#include "util/widgets/control_id.h"
#include "util/widgets/page_tab_ctrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "tests/support/test_app.h"

#include <gtest/gtest.h>

namespace {

// Runs the dialog on a record of the test's own: set fields, build the dialog, click checks or set
// texts on its pages, then accept or reject and read the record again. Some rules act on
// construction and not on OK, so several tests look at the record or the globals before closing.
// MessageBoxRecorder collects refusals in place of real boxes, and the dialog double reports what
// the host was asked to do. The temporary ProgramFolder decides whether the "adinit20.dat" file is
// found.
class OptionsDialog : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        savedFolder = ProgramFolder;
        ProgramFolder = tmp.path();
        // Tests and the dialog itself change these globals, so each test starts from the same
        // three values.
        AcrobatFound = true;
        BrowserInstalled = true;
        BrowserEnabled = true;
    }
    void TearDown() override { ProgramFolder = savedFolder; }
    // An empty file will do, as it is the presence of the file that enables the check.
    void MakeAdinit() {
        QFile f(tmp.filePath("adinit20.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Looks on one page only, because ids repeat between pages: 1004 is on pages 0 and 1, and 2111
    // is on pages 0 and 3.
    static QAbstractButton *Check(TOptionsDlg &dlg, int page, int id) {
        return FindControl<QAbstractButton>(dlg.Page(page), id);
    }

    QTemporaryDir tmp;
    ShellDialogDouble dialogHost;
    QString savedFolder;
    MessageBoxRecorder boxes;
};

// Ties a check box to the field it edits. The pointer to member lets one test body serve every
// row; inverted means that the box is checked while the field is 0.
struct Binding {
    int page;
    int id;
    qint16 OptionsRecord::*field;
    bool inverted;
};

class CheckBinding : public OptionsDialog, public testing::WithParamInterface<Binding> {};

// The check shows the option (or its inverse) and OK takes the user's click back.
TEST_P(CheckBinding, ShowsAndTakesBackTheOption) {
    const Binding b = GetParam();
    for (const qint16 start : {0, 1}) {
        OptionsRecord o;
        o.*b.field = start;
        TOptionsDlg dlg(nullptr, &o);
        QAbstractButton *check = Check(dlg, b.page, b.id);
        ASSERT_NE(check, nullptr);
        // Comparing with != flips the expectation for inverted rows: RN at 1 must show an empty
        // box, HCT at 1 a checked one.
        EXPECT_EQ(check->isChecked(), (start != 0) != b.inverted) << b.id;
        check->click();
        dlg.accept();
        // One click flips the field whether the row is inverted or not, so 0 becomes 1 and 1
        // becomes 0.
        EXPECT_EQ(o.*b.field, start ? 0 : 1) << b.id;
    }
}

// Also read by the Cancel test, so a row added here is covered there too. Checks that act on each
// other or on a shared field are left to tests of their own.
const Binding kBindings[] = {
    {0, 2102, &OptionsRecord::UIN, false},
    {0, 2110, &OptionsRecord::Z11, false},
    {0, 1093, &OptionsRecord::HCT, false},
    {0, 1120, &OptionsRecord::UDFIM, false},
    {0, 1121, &OptionsRecord::Z12, false},
    {0, 1122, &OptionsRecord::Z13, false},
    {0, 1124, &OptionsRecord::Z24, false},
    {0, 1004, &OptionsRecord::Z29, false},
    {1, 2103, &OptionsRecord::QR, false},
    {1, 2106, &OptionsRecord::UR, false},
    {1, 2107, &OptionsRecord::QYD, false},
    {1, 1095, &OptionsRecord::NUIM, false},
    {1, 1096, &OptionsRecord::RSP, false},
    {1, 1101, &OptionsRecord::RTD, false},
    {1, 1103, &OptionsRecord::IAIE, false},
    {1, 1004, &OptionsRecord::RSH, false},
    {1, 1210, &OptionsRecord::UseNetscapeMail, false},
    {1, 1098, &OptionsRecord::RN, true},
    {1, 1099, &OptionsRecord::EWP, false},
    {1, 1100, &OptionsRecord::EWM, false},
    {1, 1102, &OptionsRecord::INOARM, true},
    {2, 1123, &OptionsRecord::Z14, false},
    {2, 1124, &OptionsRecord::USB, false},
    {3, 2111, &OptionsRecord::Z16, false},
    {3, 2112, &OptionsRecord::Z17, false},
    {3, 2113, &OptionsRecord::Z18, false},
    {3, 2114, &OptionsRecord::Z19, false},
    {3, 2115, &OptionsRecord::Z20, false},
    {3, 1218, &OptionsRecord::Z21, false},
};
INSTANTIATE_TEST_SUITE_P(AllPages, CheckBinding, testing::ValuesIn(kBindings));

TEST_F(OptionsDialog, CancelOnEveryPageWritesNothing) {
    // Without the file, building the dialog would turn AV from 2 into 1 even if it is cancelled,
    // and the check for 2 below would fail.
    MakeAdinit();
    OptionsRecord o;
    o.AV = 2;
    o.RN = 1;
    o.Z15 = 40;
    // Copied before the dialog exists, so that a write during construction would show as well.
    const OptionsRecord before = o;
    TOptionsDlg dlg(nullptr, &o);
    for (int page = 0; page < 4; ++page)
        for (QAbstractButton *b : dlg.Page(page)->findChildren<QAbstractButton *>())
            if (b->isCheckable() && b->isEnabled())
                b->click();
    // Differs from the 40 set above, so a write on Cancel could not go unnoticed.
    FindControl<QLineEdit>(dlg.Page(2), 1222)->setText("55");
    dlg.reject();
    for (const Binding &b : kBindings)
        EXPECT_EQ(o.*b.field, before.*b.field) << b.id;
    EXPECT_EQ(o.AV, 2);
    EXPECT_EQ(o.SC, before.SC);
    EXPECT_EQ(o.Z15, 40);
    EXPECT_EQ(o.ChooseTextLanguage, before.ChooseTextLanguage);
}

TEST_F(OptionsDialog, WithoutAdinitTheAutoCad2000ChoiceTurnsInto14AtOnce) {
    OptionsRecord o;
    o.AV = 2;
    {
        // Building the dialog is enough to change the choice: box 2108 stands checked in place of
        // the disabled 2111, and the reject below does not bring back the 2.
        TOptionsDlg dlg(nullptr, &o);
        EXPECT_FALSE(Check(dlg, 0, 2111)->isEnabled());
        EXPECT_TRUE(Check(dlg, 0, 2108)->isChecked());
        dlg.reject();
    }
    EXPECT_EQ(o.AV, 1);

    // With the file there the same start value of 2 survives, which shows that the file alone
    // makes the difference.
    MakeAdinit();
    o.AV = 2;
    TOptionsDlg dlg(nullptr, &o);
    EXPECT_TRUE(Check(dlg, 0, 2111)->isEnabled());
    EXPECT_TRUE(Check(dlg, 0, 2111)->isChecked());
    dlg.reject();
    EXPECT_EQ(o.AV, 2);
}

TEST_F(OptionsDialog, AutoCadChecksExcludeEachOther) {
    MakeAdinit();
    OptionsRecord o;
    o.AV = 2;
    TOptionsDlg dlg(nullptr, &o);
    // Checking 2108 clears 2111, and AV goes from 2 to 1.
    Check(dlg, 0, 2108)->click();
    EXPECT_TRUE(Check(dlg, 0, 2108)->isChecked());
    EXPECT_FALSE(Check(dlg, 0, 2111)->isChecked());
    dlg.accept();
    EXPECT_EQ(o.AV, 1);

    TOptionsDlg again(nullptr, &o);
    // Unlike a radio button, a checked box of the pair can be cleared by a click. That leaves
    // neither checked, which is stored as 0.
    Check(again, 0, 2108)->click();
    again.accept();
    EXPECT_EQ(o.AV, 0);
}

TEST_F(OptionsDialog, FullAcrobatNeedsAnInstallation) {
    OptionsRecord o;
    o.Z25 = 1;
    AcrobatFound = false;
    UseFullAcrobat = true;
    {
        TOptionsDlg dlg(nullptr, &o);
        EXPECT_FALSE(Check(dlg, 0, 1125)->isEnabled());
        EXPECT_FALSE(Check(dlg, 0, 1125)->isChecked());
        EXPECT_FALSE(UseFullAcrobat); // at once, before OK or Cancel
        dlg.reject();
    }
    AcrobatFound = true;
    // The record still asks for full Acrobat after the first dialog, so once an installation is
    // found the box is checked again and construction sets UseFullAcrobat back to true.
    TOptionsDlg dlg(nullptr, &o);
    EXPECT_TRUE(Check(dlg, 0, 1125)->isChecked());
    EXPECT_TRUE(UseFullAcrobat);
}

TEST_F(OptionsDialog, SplitScreenKeepsTheHighFlag) {
    OptionsRecord o;
    // 3 is the low bit 1 plus the high bit 2. Choosing 2101 clears only the low bit, so 2 must
    // remain; writing a plain 0 would lose the high bit.
    o.SC = 3;
    TOptionsDlg dlg(nullptr, &o);
    EXPECT_TRUE(Check(dlg, 0, 2100)->isChecked());
    Check(dlg, 0, 2101)->click();
    dlg.accept();
    EXPECT_EQ(o.SC, 2);
}

TEST_F(OptionsDialog, GeneralOkAppliesBrowserAndTreeButtonAtOnce) {
    // A reference, so it follows the counter in the double as the dialogs run.
    const int &moved = dialogHost.host.treeButtonMoves;
    OptionsRecord o;
    TOptionsDlg dlg(nullptr, &o);
    Check(dlg, 0, 1122)->click(); // Z13
    Check(dlg, 0, 1121)->click(); // Z12
    dlg.accept();
    // The click on Z13 and OK turn the browser off; the second dialog, on the same record, clicks
    // it again and turns it back on.
    EXPECT_FALSE(BrowserEnabled);
    EXPECT_EQ(moved, 1);

    BrowserEnabled = false;
    TOptionsDlg again(nullptr, &o);
    Check(again, 0, 1122)->click();
    again.accept();
    EXPECT_TRUE(BrowserEnabled);
    // The button is moved only when OK finds Z12 changed, so the second OK adds nothing to the
    // count.
    EXPECT_EQ(moved, 1); // Z12 unchanged
}

// The edited fields are of two widths, int and qint16, which need different pointer types. Each
// row sets one of wide and small and leaves the other null.
struct RangeCase {
    int id;
    const char *text;
    int OptionsRecord::*wide;
    qint16 OptionsRecord::*small;
    int expected; // -1: refused, the former value stays
};

class TouchscreenRange : public OptionsDialog, public testing::WithParamInterface<RangeCase> {};

TEST_P(TouchscreenRange, RefusesValuesOutsideTheRange) {
    const RangeCase c = GetParam();
    OptionsRecord o;
    // Takes the value through whichever pointer the row sets; the same choice is made again after
    // OK.
    const int before = c.wide ? o.*c.wide : o.*c.small;
    TOptionsDlg dlg(nullptr, &o);
    auto *edit = FindControl<QLineEdit>(dlg.Page(2), c.id);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toInt(), before);
    edit->setText(QString::fromUtf8(c.text));
    dlg.accept();
    const int after = c.wide ? o.*c.wide : o.*c.small;
    // A refused value leaves the field as it was and shows exactly one message, while an accepted
    // one shows none.
    if (c.expected < 0) {
        EXPECT_EQ(after, before);
        ASSERT_EQ(boxes.texts().size(), 1);
    } else {
        EXPECT_EQ(after, c.expected);
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
}

// The rows sit on both sides of the limits: 49 is refused where 50 is taken, 600 is taken where
// 700 is refused, and an empty text is refused like the 0.
INSTANTIATE_TEST_SUITE_P(Bounds, TouchscreenRange,
                         testing::Values(RangeCase{1222, "0", &OptionsRecord::Z15, nullptr, -1},
                                         RangeCase{1222, "100", &OptionsRecord::Z15, nullptr, 100},
                                         RangeCase{1222, "", &OptionsRecord::Z15, nullptr, -1},
                                         RangeCase{1224, "700", nullptr, &OptionsRecord::FMENU, -1},
                                         RangeCase{1224, "50", nullptr, &OptionsRecord::FMENU, 50},
                                         RangeCase{1223, "49", nullptr, &OptionsRecord::FSCR, -1},
                                         RangeCase{1225, "600", nullptr, &OptionsRecord::FDIAL, 600}));

TEST_F(OptionsDialog, PagesAreInTheirOrderAndRefusedWhileAViewerIsOpen) {
    OptionsRecord o;
    {
        TOptionsDlg dlg(nullptr, &o);
        auto *tabs = FindControl<PageTabCtrl>(&dlg, TOptionsDlg::kTabId);
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 4);
        EXPECT_EQ(tabs->tabText(0), "General");
        EXPECT_EQ(tabs->tabText(1), "Shopping List");
        EXPECT_EQ(tabs->tabText(2), "Touchscreen");
        EXPECT_EQ(tabs->tabText(3), "Interface");
    }
    // Only the double's flag changes. The command then has to give its one message and return
    // IDCANCEL.
    dialogHost.host.viewerOpen = true;
    EXPECT_EQ(RunOptionsCommand(nullptr, o), IDCANCEL);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().first(), "Close the Viewing windows first");
}

} // namespace
