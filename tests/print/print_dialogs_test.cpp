// The print questions: which boxes "Confirm To Print" shows in each mode and with which layout text, and
// what both dialogs hand back.
#include "platform/message_box.h"
#include "platform/profile.h"
#include "print/field_list.h"
#include "print/print_dialogs.h"
#include "print/print_job.h"
#include "print/print_layout.h"
#include "tests/print/print_test_support.h"
#include "util/widgets/control_id.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Shared ground for the dialog tests: a Qt application for the widgets and a fixed layout folder,
// so that expected paths can be written out literally.
class PrintDialogs : public PrintTest {
protected:
    // The base class sets up first, so the folder assigned here is the one in force when the test
    // body runs.
    void SetUp() override {
        PrintTest::SetUp();
        EnsureApp();
        LayoutFolder = QStringLiteral("/layouts");
    }
    // isVisibleTo asks whether the control would show if the dialog did, so the answer doesn't
    // hang on the dialog's own visibility. A disabled control counts as not shown, and so does an
    // id that matches no control.
    static bool Shown(QWidget *dialog, int id) {
        QWidget *w = FindControl<QWidget>(dialog, id);
        return w && w->isVisibleTo(dialog) && w->isEnabled();
    }
};

// A stored default marker, in English or French, ticks the defaults box and is shown unchanged; an
// empty name ticks it too and shows no text. A plain file name clears the box and is joined to
// LayoutFolder, so "B.vly" becomes "/layouts/B.vly".
TEST_F(PrintDialogs, ConfirmToPrintShowsTheDefaultMarkerOrTheLayoutPath) {
    struct Case {
        QString stored;
        bool defaults;
        QString shown;
    } cases[] = {
        {QStringLiteral("Layout File: [Default Values]"), true,
         QStringLiteral("Layout File: [Default Values]")},
        {QString::fromUtf8("Mise en page: [Valeurs par défaut]"), true,
         QString::fromUtf8("Mise en page: [Valeurs par défaut]")},
        {QString(), true, QString()},
        {QStringLiteral("B.vly"), false, QStringLiteral("/layouts/B.vly")},
    };
    for (const Case &c : cases) {
        // The name must be stored before the dialog is constructed, since nothing is passed to the
        // dialog about it.
        LayoutFileName = c.stored;
        TConfirmPrintDlg dlg(nullptr, 0);
        dlg.show();
        EXPECT_EQ(FindControl<QCheckBox>(&dlg, TConfirmPrintDlg::kUseDefaultsId)->isChecked(), c.defaults)
            << c.shown.toStdString();
        EXPECT_EQ(FindControl<QLabel>(&dlg, TConfirmPrintDlg::kLayoutTextId)->text(), c.shown);
        // Controls 2112 and 2113 follow the defaults box, while the layout selection stays
        // available in both states.
        EXPECT_EQ(Shown(&dlg, 2112), c.defaults);
        EXPECT_EQ(Shown(&dlg, 2113), c.defaults);
        EXPECT_TRUE(Shown(&dlg, TConfirmPrintDlg::kSelectLayoutId));
        dlg.hide();
    }
}

TEST_F(PrintDialogs, ConfirmToPrintModes) {
    SetFieldListInternalAlias(QStringLiteral("Stock No"));
    LayoutFileName.clear();
    // The second row leaves 2112 and 2113 in neither list, so nothing is asserted about them for
    // mode 0 with three drawings. Control 1294 appears there but not with one drawing, and mode 2
    // hides it even with three.
    struct Case {
        int mode;
        int drawings;
        std::vector<int> shown, hidden;
    } cases[] = {
        {0, 1, {2110, 2111, 2112, 2113, 2115}, {2114, 1294}},
        {0, 3, {2110, 2111, 2115, 1294}, {2114}},
        {2, 3, {2112, 2113}, {2110, 2111, 2114, 2115, 1294}},
        {3, 3, {}, {2110, 2111, 2112, 2113, 2114, 2115, 1294}},
    };
    for (const Case &c : cases) {
        TConfirmPrintDlg dlg(nullptr, c.mode);
        // The count is set after construction, so the dialog cannot settle in its constructor
        // which boxes depend on it.
        dlg.DrawingCount = c.drawings;
        dlg.show();
        for (int id : c.shown)
            EXPECT_TRUE(Shown(&dlg, id)) << "mode " << c.mode << " control " << id;
        for (int id : c.hidden)
            EXPECT_FALSE(Shown(&dlg, id)) << "mode " << c.mode << " control " << id;
        if (c.mode != 3) {
            EXPECT_EQ(FindControl<QCheckBox>(&dlg, 2113)->text(), QStringLiteral("Stock No"));
        }
        dlg.hide();
    }
}

TEST_F(PrintDialogs, HiddenValuesComeBackUnchanged) {
    LayoutFileName.clear();
    TConfirmPrintDlg dlg(nullptr, 0);
    // Six distinct places for controls 2110 to 2115: ticking 2115 changes the last entry from 0 to
    // 1, and the others must survive accept().
    dlg.Checks = {1, 0, 1, 0, 1, 0};
    dlg.show();
    FindControl<QCheckBox>(&dlg, 2115)->setChecked(true);
    dlg.accept();
    const std::array<int, 6> expected{1, 0, 1, 0, 1, 1};
    EXPECT_EQ(dlg.Checks, expected); // 2114 was hidden, its value kept
}

TEST_F(PrintDialogs, PrintNotesChoice) {
    // Choice 0 accepts the dialog untouched, which proves that the current page is the preset;
    // choice 1 switches the radio button first.
    for (int choice : {0, 1}) {
        TPrintNotesDlg dlg(nullptr);
        dlg.show();
        EXPECT_TRUE(FindControl<QRadioButton>(&dlg, TPrintNotesDlg::kCurrentPageId)->isChecked());
        if (choice)
            FindControl<QRadioButton>(&dlg, TPrintNotesDlg::kAllPagesId)->setChecked(true);
        dlg.accept();
        EXPECT_EQ(dlg.Choice, choice);
    }
}

// The stand-in host of the layout choice.
struct Host : LayoutChoiceHost {
    QWidget *Window() override { return nullptr; }
    void ShowCodeBoxes(bool) override {}
    void RefreshControls() override {}
};

TEST_F(PrintDialogs, TheChosenLayoutIsStoredAndUsed) {
    const QString path = tmp.filePath(QStringLiteral("B.vly"));
    // 61 exists only in the file once the loop sets the global back to 5, so finding it later
    // proves that the file was read.
    PrintLayout.LineHeight = 61;
    ASSERT_TRUE(WriteLayoutFile(path));
    // A full path is split on storing: the folder goes to LDI and "B.vly" to LFI. The marker and
    // the empty name both leave LDI at "/keep" and store the marker in LFI.
    struct Case {
        QString shown;
        bool useDefaults;
        QString ldi, lfi;
        float lineHeight; // 0: the defaults
    } cases[] = {
        {QStringLiteral("Layout File: [Default Values]"), true, QStringLiteral("/keep"),
         QStringLiteral("Layout File: [Default Values]"), 0},
        {QString(), false, QStringLiteral("/keep"), QStringLiteral("Layout File: [Default Values]"), 0},
        {path, false, tmp.path(), QStringLiteral("B.vly"), 61},
    };
    for (const Case &c : cases) {
        // Each case starts from the same state, so a result left by the case before cannot pass
        // for a new one.
        LayoutFolder = QStringLiteral("/keep");
        ProfileWriteString(QStringLiteral("VL"), QStringLiteral("LDI"), LayoutFolder);
        PrintLayout.LineHeight = 5;
        Host host;
        host.ShownLayoutName = c.shown;
        host.UseDefaults = c.useDefaults;
        ApplyLayoutChoice(host);
        EXPECT_EQ(ProfileGetString(QStringLiteral("VL"), QStringLiteral("LDI")), c.ldi)
            << c.shown.toStdString();
        EXPECT_EQ(ProfileGetString(QStringLiteral("VL"), QStringLiteral("LFI")), c.lfi)
            << c.shown.toStdString();
        if (c.lineHeight > 0) {
            EXPECT_EQ(PrintLayout.LineHeight, c.lineHeight);
        } else {
            EXPECT_NE(PrintLayout.LineHeight, 5.0f); // the defaults were set
            EXPECT_TRUE(LayoutFileName.isEmpty());
        }
    }
}

} // namespace
