// The layout dialogs: units of dialog 925, the rows of dialog 930, the layout editor and the layout choice.
#include "print/column_settings_dlg.h"
#include "print/field_list.h"
#include "print/layout_choice.h"
#include "print/parts_list_columns_dlg.h"
#include "print/print_layout.h"
#include "tests/print/layout_dialogs_double.h"
#include "tests/print/print_test_support.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "print/choose_log_font.h"
#include "util/widgets/control_id.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

class LayoutDialogs : public PrintTest {
protected:
    // Captions, options and layout are globals that outlive a test, so each test starts by
    // clearing them. Files go to the temporary folder.
    void SetUp() override {
        PrintTest::SetUp();
        EnsureApp();
        UserFieldCaptions = {};
        UserFieldDefaultCaptions = {};
        program.options.DataFolder = tmp.path();
        SetDefaultPrintLayout();
    }
    void TearDown() override { PrintTest::TearDown(); }
    LayoutDialogsDouble dialogs;
    // Must be declared after the double: members are destroyed in reverse order, so the
    // installation ends while the object it points to still exists.
    ScopedService<PrintLayoutDialogs> dialogsInstalled{&dialogs};
    template <class T = QLineEdit> static T *Control(QWidget *dlg, int id) {
        T *c = FindControl<T>(dlg, id);
        // A missing control is reported with its id. ASSERT is not possible here, because it
        // returns without a value.
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
};

// Stored values count 300 to the inch. Unit 0 shows millimetres (300 gives 25.4), unit 1 inches
// (150 gives 0.5), and unit 2 the stored value as a whole number, with 37.5 going up to 38. After
// a change of units the first two show four decimals instead of three.
TEST(LayoutUnits, ShownAndEnteredValues) {
    struct Case {
        double stored;
        int units;
        bool afterSwitch;
        const char *shown;
    } cases[] = {{300, 0, false, "25.400"}, {300, 0, true, "25.4000"}, {300, 1, false, "1.000"},
                 {150, 1, true, "0.5000"},  {37.5, 2, false, "38"},    {37.4, 2, true, "37"},
                 {0, 0, false, "0.000"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatLayoutValue(c.stored, c.units, c.afterSwitch), c.shown) << c.stored << " " << c.units;
    // The factor leads from the shown unit back to the stored one, here 300 / 25.4 or about
    // 11.811, so the product is compared with a tolerance.
    EXPECT_NEAR(LeadingNumber("25.4") * LayoutUnitFactor(0), 300.0, 1e-4);
    // Reads the longest number at the start and ignores the rest, giving 0 when there is none.
    // Only the first nine characters count, an exponent without digits is left out ("2e" is 2),
    // and a number too large for a double gives 0.
    struct Parse {
        const char *text;
        double value;
    } parses[] = {{"12abc", 12}, {"  -3.5", -3.5}, {"abc", 0}, {"", 0},     {"1234567890", 123456789},
                  {".5", 0.5},   {"2e2", 200},     {"2e", 2},  {"1e999", 0}};
    for (const Parse &p : parses)
        EXPECT_EQ(LeadingNumber(p.text), p.value) << p.text;
}

TEST_F(LayoutDialogs, ColumnsDialogConvertsAndKeepsUnchangedValues) {
    PrintLayout.Units = 0;
    PrintLayout.Description.Width = 300;
    TPartsListColumnsDlg dlg(nullptr);
    dlg.show();
    EXPECT_EQ(Control(&dlg, 6446)->text(), "25.400");
    // The default line height of 38 in millimetres: 38 * 25.4 / 300 is 3.217.
    EXPECT_EQ(Control(&dlg, 1170)->text(), "3.217");
    EXPECT_TRUE(Control<QRadioButton>(&dlg, 1167)->isChecked());
    const PrintLayoutData before = PrintLayout;
    dlg.accept();
    EXPECT_NEAR(PrintLayout.Description.Width, 300, 0.01);
    // A value that passes through a text of three decimals can be off by half its last digit,
    // 0.0005 mm or about 0.006 stored units, so equality cannot be asked for.
    EXPECT_NEAR(PrintLayout.Specification.Left, before.Specification.Left, 0.06);
    EXPECT_EQ(PrintLayout.Description.Caption, before.Description.Caption);
    EXPECT_EQ(PrintLayout.AppendSpecification, before.AppendSpecification);

    PrintLayout.Units = 2;
    PrintLayout.Quantity.Width = 37.5f;
    TPartsListColumnsDlg px(nullptr);
    px.show();
    EXPECT_EQ(Control(&px, 6445)->text(), "38");
    // The typed 999 is there to be discarded: changing the units refills the fields from the
    // stored values, and 300 becomes 1.0000 inch.
    Control(&px, 6446)->setText("999");
    Control<QRadioButton>(&px, 1133)->click();
    EXPECT_EQ(Control(&px, 6446)->text(), "1.0000") << "the stored width in inches, not the typed one";
    Control<QRadioButton>(&px, 1163)->click();
    px.accept();
    // The width went in as 37.5 and was shown in whole units as 38, and accepting stores what is
    // shown.
    EXPECT_EQ(PrintLayout.Quantity.Width, 38);
    EXPECT_EQ(PrintLayout.Units, 2);
}

// The rows depend on each other. An appended specification has no column of its own, so its fields
// are off; without append they come on, and without a specification even the append box is off.
TEST_F(LayoutDialogs, ColumnsDialogEnablesRowsBySpecificationAndAppend) {
    PrintLayout.Specification.Shown = 1;
    PrintLayout.AppendSpecification = 1;
    PrintLayout.ManufacturerCode.Shown = 0;
    SetFieldListInternalAlias("Hausnr");
    TPartsListColumnsDlg dlg(nullptr);
    dlg.show();
    // The dialog has taken its text by now, so the shared alias can be put back before the checks.
    SetFieldListInternalAlias("Internal No");
    EXPECT_EQ(Control<QCheckBox>(&dlg, 237)->text(), "Hausnr");
    auto *spec = Control<QCheckBox>(&dlg, 239);
    auto *append = Control<QCheckBox>(&dlg, 240);
    EXPECT_TRUE(append->isChecked());
    EXPECT_TRUE(append->isEnabled());
    EXPECT_FALSE(Control(&dlg, 6447)->isEnabled()) << "appended: its own column is off";
    EXPECT_FALSE(Control(&dlg, 6441)->isEnabled());
    EXPECT_TRUE(Control(&dlg, 6440)->isEnabled());
    append->click();
    EXPECT_TRUE(Control(&dlg, 1613)->isEnabled());
    spec->click();
    EXPECT_FALSE(append->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(&dlg, 287)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(&dlg, 1131)->isEnabled()) << "no user-defined-fields table";
    auto *align = Control<QPushButton>(&dlg, 6469);
    EXPECT_EQ(align->text(), "R");
    align->click();
    EXPECT_EQ(align->text(), "L");
    dlg.accept();
    EXPECT_EQ(PrintLayout.Specification.Shown, 0);
    // Append was unchecked by its own click further up, so this 0 comes from that click and not
    // from hiding the specification.
    EXPECT_EQ(PrintLayout.AppendSpecification, 0);
    EXPECT_EQ(PrintLayout.Reference.Align, "L");
}

TEST_F(LayoutDialogs, UserFieldRowsFollowTheCatalogue) {
    SetCatalogueFieldsOverride(UserFieldCatalogue({"Colour", "Size", "Finish"}));
    UserFieldDefaultCaptions[1] = "Default";
    TColumnSettingsDlg dlg(nullptr);
    // Values set between construction and show appear in the controls, so the rows are filled no
    // earlier than show.
    dlg.ShowFlags[0] = 1;
    dlg.HeaderTexts[0] = "Mine";
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Columns Settings for User Defined Fields");
    EXPECT_EQ(dlg.RowCount(), 3);
    for (int i = 0; i < ColumnSettingsRows; ++i)
        for (int base : {420, 401, 450, 430, 1153, 460})
            EXPECT_EQ(Control<QWidget>(&dlg, base + i)->isHidden(), i >= 3) << base + i;
    EXPECT_EQ(Control<QCheckBox>(&dlg, 421)->text(), "Size");
    EXPECT_TRUE(Control<QCheckBox>(&dlg, 420)->isChecked());
    EXPECT_TRUE(Control(&dlg, 460)->isEnabled());
    EXPECT_FALSE(Control(&dlg, 461)->isEnabled());
    EXPECT_EQ(Control(&dlg, 460)->text(), "Mine");
    // Row 1 was given no header text, so the default caption stands in for it.
    EXPECT_EQ(Control(&dlg, 461)->text(), "Default");
    EXPECT_EQ(Control(&dlg, 401)->text(), "0");

    Control<QCheckBox>(&dlg, 420)->click();
    for (int id : {401, 450, 430, 1153, 460})
        EXPECT_FALSE(Control<QWidget>(&dlg, id)->isEnabled()) << id;
    Control<QCheckBox>(&dlg, 420)->click();
    for (int id : {401, 450, 430, 1153, 460})
        EXPECT_TRUE(Control<QWidget>(&dlg, id)->isEnabled()) << id;

    auto *align = Control<QPushButton>(&dlg, 1153);
    // The button starts at L and goes through C and R back to L.
    for (const char *expected : {"C", "R", "L"}) {
        align->click();
        EXPECT_EQ(align->text(), expected);
    }
    // A letter outside the cycle is left as it is and not reset to a valid one.
    align->setText("X");
    dlg.CycleAlignment(1153);
    EXPECT_EQ(align->text(), "X");
    align->setText("R");

    // Header and width texts are kept to nine characters: "Twelve chars" ends as "Twelve ch" and
    // the eleven digits lose their last two.
    Control(&dlg, 462)->setText("Twelve chars");
    Control(&dlg, 452)->setText("12345678901");
    Control<QCheckBox>(&dlg, 422)->click();
    dlg.accept();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.HeaderTexts[2], "Twelve ch");
    EXPECT_EQ(dlg.WidthTexts[2], "123456789");
    EXPECT_EQ(dlg.ShowFlags[2], 1);
    EXPECT_EQ(dlg.Alignments[0], "R");
    // Accepting also copies the headers into the shared captions, from which the next dialog fills
    // its rows.
    EXPECT_EQ(UserFieldCaptions[2], "Twelve ch");
    EXPECT_EQ(UserFieldCaptions[0], "Mine");

    TColumnSettingsDlg again(nullptr);
    again.show();
    EXPECT_EQ(Control(&again, 462)->text(), "Twelve ch");
    Control(&again, 462)->setText("Other");
    again.reject();
    EXPECT_EQ(UserFieldCaptions[2], "Twelve ch") << "Cancel keeps the captions";
}

TEST_F(LayoutDialogs, UserFieldsButtonRoundTripsTheSlots) {
    SetCatalogueFieldsOverride(UserFieldCatalogue({"Colour", "Size"}));
    // SetUp made the defaults before this catalogue was set, so they are made again with its
    // fields present.
    SetDefaultPrintLayout();
    PrintLayout.Units = 0;
    PrintLayout.UserColumns[1].Shown = 1;
    PrintLayout.UserColumns[1].Left = 600;
    PrintLayout.UserColumns[1].Caption = "Sz";
    LogFontRecord chosen = DefaultLogFont();
    chosen.lfWeight = 700;
    dialogs.font = [&](QWidget *, LogFontRecord &f) {
        f = chosen;
        return true;
    };
    TPartsListColumnsDlg dlg(nullptr);
    dlg.show();
    ASSERT_TRUE(Control<QPushButton>(&dlg, 1131)->isEnabled());
    bool seen = false;
    // Queued before OnUserColumns, which blocks until its dialog closes; the body then runs inside
    // that dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto *settings = qobject_cast<TColumnSettingsDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(settings, nullptr);
        seen = true;
        // Row 1 has its left edge in control 401 + 1, and 600 stored units are 50.8 mm.
        EXPECT_EQ(Control(settings, 402)->text(), "50.800");
        EXPECT_EQ(Control(settings, 461)->text(), "Sz");
        Control(settings, 450)->setText("10");
        Control<QCheckBox>(settings, 420)->click();
        // Has to follow the check box above: the font button of an unchecked row is disabled, and
        // click() does nothing on a disabled button.
        Control<QPushButton>(settings, 430)->click();
        settings->accept();
    });
    dlg.OnUserColumns();
    // The assertion inside the timer only leaves its own function, so this flag shows that the
    // steps after it were reached.
    EXPECT_TRUE(seen);
    EXPECT_EQ(PrintLayout.UserColumns[0].Shown, 1);
    // 10 mm times 11.811 is 118.11. The layout already holds it although the columns dialog itself
    // was never accepted.
    EXPECT_NEAR(PrintLayout.UserColumns[0].Width, 118.11, 0.01);
    EXPECT_EQ(PrintLayout.UserColumns[0].FieldName, "Colour");
    EXPECT_EQ(PrintLayout.UserColumns[0].Font.lfWeight, 700);
    EXPECT_NEAR(PrintLayout.UserColumns[1].Left, 600, 0.01);
}

// A stand-in for the print confirmation dialog.
struct Host : LayoutChoiceHost {
    QWidget *Window() override { return nullptr; }
    void ShowCodeBoxes(bool shown) override { codeBoxes = shown; }
    void RefreshControls() override { ++refreshed; }
    bool codeBoxes = false;
    int refreshed = 0;
};

// Each case starts one file selection with prepared answers. A readable file is used and
// remembered, while an unreadable one, a cancel or a dialog that keeps failing ends with the
// default line height of 38.
TEST_F(LayoutDialogs, LayoutChoiceReadsRemembersOrFallsBack) {
    const QString good = tmp.filePath("good.vly");
    PrintLayout.LineHeight = 77;
    ASSERT_TRUE(WriteLayoutFile(good));
    const QString bad = tmp.filePath("bad.vly");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The literal is split because a hex escape takes in as many hex digits as follow, so the
        // 9 would become part of it. The length of 4 leaves out the closing zero.
        f.write(QByteArray("\x03"
                           "9.9",
                           4));
    }
    struct Case {
        const char *name;
        QList<LayoutFileAnswer> answers;
        bool useDefaults;
        QString shown, lfi;
        // An empty name here means that the profile entry is not checked for this case.
        float lineHeight;
        int boxes, dialogs;
    } cases[] = {
        {"good", {{LayoutFileAnswer::Chosen, good}}, false, good, "good.vly", 77, 0, 1},
        {"corrupted",
         {{LayoutFileAnswer::Chosen, bad}},
         false,
         "Layout File: [Default Values]",
         "Layout File: [Default Values]",
         38,
         1,
         1},
        {"cancel", {{LayoutFileAnswer::Cancelled, {}}}, true, "Layout File: [Default Values]", "", 38, 0, 1},
        {"no dialog", QList<LayoutFileAnswer>(5, {LayoutFileAnswer::Failed, {}}), true,
         "Layout File: [Default Values]", "", 38, 1, LayoutDialogTries},
    };
    for (const Case &c : cases) {
        // Cleared for each case, because a file remembered by the one before would be proposed in
        // the dialog.
        ProfileWriteString("VL", "LFI", "");
        QList<LayoutFileAnswer> answers = c.answers;
        int asked = 0;
        QString folder;
        dialogs.file = [&](const LayoutFileRequest &r) {
            ++asked;
            folder = r.folder;
            EXPECT_TRUE(r.mustExist);
            EXPECT_EQ(r.proposed, "") << "an empty name means the defaults";
            // Removes one answer per question, so a case needs at least as many answers as the
            // dialog is tried.
            return answers.takeFirst();
        };
        Host host;
        MessageBoxRecorder boxes;
        const QString before = QDir::currentPath();
        OnSelectLayoutFile(host);
        // Choosing a file must leave the process's current folder as it was.
        EXPECT_EQ(QDir::currentPath(), before) << c.name;
        EXPECT_EQ(folder, tmp.path()) << c.name;
        EXPECT_EQ(asked, c.dialogs) << c.name;
        EXPECT_EQ(host.UseDefaults, c.useDefaults) << c.name;
        EXPECT_EQ(host.ShownLayoutName, c.shown) << c.name;
        // The code boxes go with the defaults. A corrupted file loads default values too, but does
        // not count as choosing them, so there the boxes stay off.
        EXPECT_EQ(host.codeBoxes, c.useDefaults) << c.name;
        EXPECT_EQ(host.refreshed, 1) << c.name;
        EXPECT_EQ(PrintLayout.LineHeight, c.lineHeight) << c.name;
        EXPECT_EQ(boxes.texts().size(), c.boxes) << c.name;
        if (!c.lfi.isEmpty()) {
            EXPECT_EQ(ProfileGetString("VL", "LFI"), c.lfi) << c.name;
        }
    }
    Host host;
    host.UseDefaults = false;
    LayoutFileName = "x.vly";
    OnUseDefaultValues(host);
    EXPECT_TRUE(host.UseDefaults);
    EXPECT_EQ(host.ShownLayoutName, "x.vly");
    EXPECT_TRUE(host.codeBoxes);
    OnPrintDrawing(host);
    EXPECT_TRUE(host.PrintDrawing);
}

// Two questions are asked, one for the file to edit and one for where to save it, with the columns
// dialog between them. The first allows a name that does not exist yet, and editing then starts
// from the defaults.
TEST_F(LayoutDialogs, EditorMakesANewFileFromTheDefaults) {
    const QString path = tmp.filePath("new.vly");
    QList<LayoutFileRequest> requests;
    dialogs.file = [&](const LayoutFileRequest &r) {
        requests << r;
        return LayoutFileAnswer{LayoutFileAnswer::Chosen, path};
    };
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TPartsListColumnsDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // 40 is stored as 40, so the default layout is edited in the stored unit without
        // conversion.
        FindControl<QLineEdit>(dlg, 1170)->setText("40");
        dlg->accept();
    });
    CustomizePrintLayout(nullptr);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].title, "Viewer Layout Files (selection / creation)");
    EXPECT_FALSE(requests[0].mustExist);
    EXPECT_TRUE(requests[1].save);
    EXPECT_EQ(requests[1].title, "Saving Layout File");
    EXPECT_EQ(ProfileGetString("VL", "LFI"), "new.vly");
    EXPECT_EQ(ProfileGetString("VL", "LDI"), tmp.path());

    // Builds the same layout separately and compares all bytes, so a change to a value other than
    // the line height would show.
    PrintLayoutData expected;
    SetDefaultPrintLayout(expected, CurrentPrintLayoutOptions(), {});
    expected.LineHeight = 40;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), WriteLayoutBytes(expected, {}));

    // Saving cancelled: the message, nothing written.
    QFile::remove(path);
    dialogs.file = [&](const LayoutFileRequest &r) {
        // The same callback serves both questions: the save request gets the empty answer, which
        // counts as Cancel, and the selection still names the file.
        return r.save ? LayoutFileAnswer{} : LayoutFileAnswer{LayoutFileAnswer::Chosen, path};
    };
    QTimer::singleShot(0, [] {
        if (auto *dlg = qobject_cast<TPartsListColumnsDlg *>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    MessageBoxRecorder boxes;
    CustomizePrintLayout(nullptr);
    EXPECT_EQ(boxes.texts(), QStringList({"The saving of modifications have been cancelled by the user"}));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
