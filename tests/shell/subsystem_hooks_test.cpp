// The shell's hooks into the print layouts, shopping lists, criteria report and drawing windows: values
// of the options record reach them, and the search dialog's Advanced Search opens the criteria dialog.
#include "dialogs/dialog_services.h"
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/report_services.h"
#include "dialogs/search_dlg.h"
#include "drawing/draw_options.h"
#include "drawing/drawing_program.h"
#include "drawing/pel_draw_window.h"
#include "platform/app_globals.h"
#include "print/print_layout.h"
#include "shell/dde_server.h"
#include "shell/doc_template.h"
#include "shell/draw_view_template.h"
#include "shell/options_record.h"
#include "shell/program_services.h"
#include "shell/shop_print_services.h"
#include "shell/subsystem_hooks.h"
#include "shopping/header_fields.h"
#include "shopping/shop_services.h"
#include "tests/support/modal_driver.h"
#include "textedit/text_window.h"
#include "util/widgets/control_id.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh options record and a temporary program folder, with the services and
// hooks installed around them. A test then writes the record and reads the result through a
// subsystem's own interface, or the other way round. The record, folder and flags are reached
// through globals that outlive the test, so TearDown has to put them back.
class SubsystemHooks : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());
        savedFolder = ProgramFolder;
        ProgramFolder = tmp.path();
        // Set before the services and hooks are made, so anything they read through the global
        // pointer is this test's record.
        Options = &options;
        services = std::make_unique<ProgramServices>(nullptr);
        InstallSubsystemHooks();
    }
    void TearDown() override {
        // The record is a member of the fixture; left set, the pointer would dangle once the test
        // object is destroyed.
        Options = nullptr;
        RemoveShopPrintServices();
        services.reset();
        InstallDrawOptions(nullptr);
        DdeServerRunning = false;
        ProgramFolder = savedFolder;
        qunsetenv("PELMORA_PROFILE");
    }

    QTemporaryDir tmp;
    QString savedFolder;
    OptionsRecord options;
    std::unique_ptr<ProgramServices> services;
};

// Each row flips the options one at a time, so a hook reading the wrong member shows.
struct OptionCase {
    qint16 pfn, pi, ss, ewp, rtd, rn;
    // A number rather than a flag: the rows use 17, 20 and 24, and the test compares it exactly.
    int z15;
};

class OptionValues : public SubsystemHooks, public testing::WithParamInterface<OptionCase> {};

TEST_P(OptionValues, ReachPrintLayoutsAndShoppingLists) {
    const OptionCase c = GetParam();
    options.PFN = c.pfn;
    options.PI = c.pi;
    options.SS = c.ss;
    options.EWP = c.ewp;
    options.RTD = c.rtd;
    options.RN = c.rn;
    options.Z15 = c.z15;
    // Relative names, expected back joined to the program folder: "cat" becomes the temporary
    // folder's path plus "/cat".
    options.DD = "cat";
    options.RQD = "lists";
    options.DN = "ACME";

    // Read before ApplyOptionsToSubsystems runs, so the print layouts must pick up the values just
    // assigned without being told of a change.
    const PrintLayoutOptions p = CurrentPrintLayoutOptions();
    EXPECT_EQ(p.PrintManufacturerCode, c.pfn != 0);
    EXPECT_EQ(p.PrintInternalNumber, c.pi != 0);
    EXPECT_EQ(p.SeparateSpecification, c.ss != 0);
    EXPECT_EQ(p.DataFolder, QDir(tmp.path()).filePath("cat"));

    ApplyOptionsToSubsystems(options);
    const ShopOptions &s = ShopSettings();
    EXPECT_EQ(s.AskPosition, c.ewp != 0);
    EXPECT_EQ(s.TabDelimited, c.rtd != 0);
    EXPECT_EQ(s.ByPartNumberOnly, c.rn != 0);
    EXPECT_EQ(s.RowHeight, c.z15);
    EXPECT_EQ(s.CurrentManufacturer, "ACME");
    EXPECT_EQ(s.ListFolder, QDir(tmp.path()).filePath("lists"));
    EXPECT_EQ(ShoppingListFolder(), s.ListFolder);
}

// The second row sets pfn, ss and rtd, the third pi, ewp and rn, so taking PI for PFN, for
// example, fails in both.
INSTANTIATE_TEST_SUITE_P(Table, OptionValues,
                         testing::Values(OptionCase{0, 0, 0, 0, 0, 0, 17}, OptionCase{1, 0, 1, 0, 1, 0, 20},
                                         OptionCase{0, 1, 0, 1, 0, 1, 24}));

// A manufacturer a search settles on is the shopping lists' current one too.
TEST_F(SubsystemHooks, SearchManufacturerReachesTheShoppingLists) {
    // Brings the lists in step with the record first; "BRVK" can then reach them only through
    // SetCurrentManufacturer, as nothing is applied again.
    ApplyOptionsToSubsystems(options);
    SetCurrentManufacturer("BRVK");
    EXPECT_EQ(options.DN, "BRVK");
    EXPECT_EQ(ShopSettings().CurrentManufacturer, "BRVK");
    EXPECT_EQ(CurrentManufacturer(), "BRVK");
}

// The drawing windows read and toggle the record itself.
TEST_F(SubsystemHooks, DrawingOptionsLiveInTheRecord) {
    options.HO = 0;
    options.AV = 1;
    options.Z27 = 5;
    EXPECT_EQ(DrawOptions().Get(DrawOption::HO), 0);
    EXPECT_EQ(DrawOptions().Get(DrawOption::AV), 1);
    EXPECT_EQ(DrawOptions().Get(DrawOption::Z27), 5);
    DrawOptions().Set(DrawOption::VB, 1);
    DrawOptions().Set(DrawOption::Z17, 1);
    EXPECT_EQ(options.VB, 1);
    EXPECT_EQ(options.Z17, 1);
    // Setting VB must leave its neighbour VC alone.
    EXPECT_EQ(options.VC, 0);
    // An absolute folder comes back unchanged, not joined to the program folder.
    options.DD = "/srv/cat";
    EXPECT_EQ(DrawOptions().DrawingFolder(), "/srv/cat");

    DrawingProgram &program = Service<DrawingProgram>::Get();
    EXPECT_FALSE(program.RequestServerRunning());
    DdeServerRunning = true;
    EXPECT_TRUE(program.RequestServerRunning());
}

TEST_F(SubsystemHooks, ReportLanguagesTakeTheListFonts) {
    // The lowest byte is red, so 0x0000ff must come out as QColor(255, 0, 0), not as blue.
    LanguageFonts[2].Colour = 0x0000ff; // red in the stored order
    LanguageFonts[2].Font.FaceName = "Liberation Serif";
    EXPECT_EQ(ReportLanguageColor(2), QColor(255, 0, 0));
    EXPECT_EQ(ReportLanguageFont(2).family(), "Liberation Serif");
    EXPECT_EQ(ReportLanguageColor(99), ReportLanguageColor(LanguageSlotCount - 1)); // clamped
    // The font table is global and TearDown does not restore it, so the slot is reset here.
    LanguageFonts[2] = LanguageFont{};
}

// Advanced Search opens the criteria dialog over the search's restriction, owned by the search dialog.
TEST_F(SubsystemHooks, AdvancedSearchOpensTheCriteriaDialog) {
    const QString restriction = "ACME\tA-100";
    TSearchDlg search(nullptr, nullptr, &restriction);
    auto *advanced = FindControl<QPushButton>(&search, TSearchDlg::kAdvancedId);
    ASSERT_NE(advanced, nullptr);
    EXPECT_TRUE(advanced->isEnabled());
    bool shown = false;
    // Registered before the click, because the click does not return while the modal dialog is
    // open; the reject below ends it.
    support::WhenModalDialog<TPartCriteriaDlg>([&](TPartCriteriaDlg *d) {
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_EQ(d->parentWidget(), &search);
        EXPECT_EQ(d->criteria.restriction, restriction);
        d->reject();
    });
    advanced->click();
    // Without this, a dialog that never opened would pass, since the checks above run only inside
    // the callback.
    EXPECT_TRUE(shown);
}

// The "Text Window" template makes the text window on the request's file.
TEST_F(SubsystemHooks, TextWindowTemplateOpensTheRequestedFile) {
    CDocTemplate text(291, "\nTextWindow\nText Window");
    InstallTextWindowFrame(text);
    ASSERT_TRUE(text.hasFrameFactory());
    QFile f(tmp.filePath("notes.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("first line\r\nsecond line\r\n");
    // Closing flushes the buffered text to disk before the window reads the file.
    f.close();
    // createFrame takes no arguments, so the file and title travel in this global, which must be
    // filled first and is emptied afterwards.
    TextWindowRequest = {nullptr, f.fileName(), "Notes"};
    std::unique_ptr<QWidget> frame(text.createFrame());
    auto *window = qobject_cast<TTextWindowFrame *>(frame.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->View()->toPlainText().contains("second line"));
    TextWindowRequest = {};
}

} // namespace
