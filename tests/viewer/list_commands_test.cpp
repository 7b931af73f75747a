/*
 * Checks the shopping-list commands at three depths. First TListCommands runs against a frame and
 * a view that merely record what they are asked, so the order of calls, the option switches and
 * the enable rules can be compared as text. Then the same commands work on a real list folder,
 * with the modal dialogs answered by code queued beforehand. Last, the drawing view's own handlers
 * are run on such a folder. The open list and the repair and replace marks are globals, so the
 * fixtures reset them between tests.
 */
#include "data/tables/shop_list_table.h"
#include "data/translation.h"
#include "platform/message_box.h"
#include "print/layout_choice.h"
#include "shopping/shop_services.h"
#include "shopping/shopping_list_dlg.h"
#include "tests/drawing/drawing_program_double.h"
#include "tests/print/layout_dialogs_double.h"
#include "tests/shopping/shop_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/viewer/view_fakes.h"
#include "util/widgets/control_id.h"
#include "util/widgets/input_box_dlg.h"
#include "viewer/list_commands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Writes the calls that act on the window into one list of strings, in order, so a test can check
// the sequence across methods. The queries return plain fields that a test sets first.
class FakeFrame : public ListCommandsFrame {
public:
    QWidget *Window() override { return nullptr; }
    // An option never set reads as 0, the same as one switched off.
    int Option(const QString &key) const override { return options.value(key); }
    void SetOption(const QString &key, int value) override { options[key] = value; }
    bool DrawingDisplayed() const override { return drawing; }
    int HotspotCount() const override { return hotspots; }
    void BeginRegionCapture() override { calls << QStringLiteral("capture"); }
    void RefreshHotspotLinks(int listMarks, int flag) override {
        calls << QStringLiteral("links %1 %2").arg(listMarks).arg(flag);
    }
    void RefreshListMarks(int flag) override { calls << QStringLiteral("marks %1").arg(flag); }
    void RepaintDrawing() override { calls << QStringLiteral("repaint"); }
    // The texts are quoted so that empty ones stay visible: "add 1 '' ''" is quantity 1 with no
    // item and no position.
    void AddCurrentItem(double qty, const QString &item, const QString &position) override {
        calls << QStringLiteral("add %1 '%2' '%3'").arg(qty).arg(item, position);
    }
    void SendAddToList() override { calls << QStringLiteral("addtolist"); }
    void UpdateTitleBar() override { calls << QStringLiteral("title"); }
    void RunPartTypesDialog(int mode) override { calls << QStringLiteral("parttypes %1").arg(mode); }
    bool CurrentItemHasRevisions() const override { return revisions; }
    // Records the key it was asked about and always picks revision "B", which differs from the "A"
    // of the view's current item.
    bool ChooseRevision(const QString &key, QString &revision) override {
        calls << QStringLiteral("choose ") + key;
        revision = QStringLiteral("B");
        return true;
    }
    void ShowItem(const QString &key) override { calls << QStringLiteral("show ") + key; }
    // Keeps the items offered and returns the answer set beforehand; the default 0 stands for a
    // menu closed without a choice.
    int TrackPopup(const QList<std::pair<int, QString>> &items, QPoint) override {
        popups << items;
        return popupAnswer;
    }
    bool PdfPaneShown() const override { return pdfShown; }
    bool HtmlPaneShown() const override { return htmlShown; }
    int ChosenServicePane() const override { return chosenPane; }
    int ItemHistoryCount() const override { return history; }
    bool RunShoppingListDialog() override {
        calls << QStringLiteral("dialog");
        return true;
    }

    QMap<QString, int> options;
    // The defaults describe a window with a drawing and three hotspots, no service pane and no
    // history; a test changes just what it is about.
    bool drawing = true, revisions = false, pdfShown = false, htmlShown = false;
    int hotspots = 3, chosenPane = 0, history = 0, popupAnswer = 0;
    QStringList calls;
    QList<QList<std::pair<int, QString>>> popups;
};

// Always has the item "ABCD", "A100", "A" open and notes the argument of each WriteList call, so
// nothing reaches the disk through it.
class FakeView : public ShopViewerLink {
public:
    QString TopLevelKey() const override { return {}; }
    QString CurrentItemKey() const override { return QStringLiteral("ABCD\tA100\tA"); }
    bool TreeMode() const override { return tree; }
    QStringList TreeHistory() const override { return {}; }
    void SetTopLevelKey(const QString &) override {}
    void SetCurrentItemKey(const QString &) override {}
    QStringList SelectedPartLines() const override { return {}; }
    void AddSelectedParts() override {}
    void WriteList(int how) override { writes << how; }
    bool RepairMark() const override { return false; }
    bool ReplaceMark() const override { return false; }
    void RefreshListState(bool) override {}
    void CloseListAfterPrint() override {}

    bool tree = false;
    QList<int> writes;
};

// Every suite here reaches the drawing window's commands.
DrawingProgramDouble drawingProgram;

class ListCommandsTest : public ::testing::Test {
protected:
    ViewerHostDouble viewerHost;
    void SetUp() override { RepairMark = ReplaceMark = false; }
    void TearDown() override {
        // The command tests own the list they open. Deleting it without clearing the pointer would
        // leave the next test with a list that looks open but is gone.
        delete TabShopList;
        TabShopList = nullptr;
        RepairMark = ReplaceMark = false;
    }
    // Makes a list count as open without any files; the tests that use it look at the recorded
    // calls and not at its lines.
    void OpenList() { TabShopList = new TShopListTable(QStringLiteral("/nonexistent")); }

    FakeFrame frame;
    FakeView view;
    // Holds references to the two fakes, which therefore have to be declared above it.
    TListCommands commands{frame, view};
};

// `before` and `after` name just the options that are on; a key left out counts as 0, so an empty
// map means all three are off.
struct ToggleCase {
    int command;
    QMap<QString, int> before, after;
    QStringList calls; // with a list open
};

class Toggles : public ListCommandsTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(Toggles, AtMostOneIsOn) {
    const ToggleCase &c = GetParam();
    OpenList();
    frame.options = c.before;
    ASSERT_TRUE(commands.Run(c.command));
    // All three options are read each time, so one that stays on beside the new one is found.
    for (const QString &key : {QStringLiteral("VR"), QStringLiteral("VPT"), QStringLiteral("VF")})
        EXPECT_EQ(frame.options.value(key), c.after.value(key)) << key.toStdString();
    EXPECT_EQ(frame.calls, c.calls);
    EXPECT_EQ(commands.IsChecked(c.command),
              c.after.value(c.command == TListCommands::CmdViewPartsInList ? "VR"
                            : c.command == TListCommands::CmdViewPartsType ? "VPT"
                                                                           : "VF") != 0);
}

// Turning a view on clears the others; turning it on again turns it off. From VR, choosing the
// parts type sets VPT, clears VR and asks for "links 0 0" to take the list marks off the hotspots.
// Choosing it once more leaves nothing on and only repaints.
INSTANTIATE_TEST_SUITE_P(
    Cases, Toggles,
    ::testing::Values(
        ToggleCase{TListCommands::CmdViewPartsInList, {}, {{"VR", 1}}, {"links 1 0", "marks 0", "repaint"}},
        ToggleCase{TListCommands::CmdViewPartsType, {{"VR", 1}}, {{"VPT", 1}}, {"links 0 0", "repaint"}},
        ToggleCase{TListCommands::CmdViewPartsType, {{"VPT", 1}}, {}, {"repaint"}},
        ToggleCase{TListCommands::CmdViewManufPartsType, {{"VPT", 1}}, {{"VF", 1}}, {"links 0 0", "repaint"}},
        ToggleCase{TListCommands::CmdViewPartsInList, {{"VR", 1}}, {}, {"repaint"}}));

// Compare the first toggle case: the same command with a list open ends with "repaint", which is
// missing here. The option and the marks change all the same.
TEST_F(ListCommandsTest, ViewPartsInListRepaintsOnlyWithAList) {
    commands.Run(TListCommands::CmdViewPartsInList);
    EXPECT_EQ(frame.calls, (QStringList{"links 1 0", "marks 0"}));
}

TEST_F(ListCommandsTest, RepairReplaceAndAddAndSendMarkAndNotifyTheInterface) {
    OpenList();
    commands.Run(TListCommands::CmdRepair);
    EXPECT_TRUE(RepairMark);
    EXPECT_FALSE(ReplaceMark);
    commands.Run(TListCommands::CmdReplace);
    EXPECT_TRUE(ReplaceMark);
    // Cleared so that the mark found after the next command must have been set by that command and
    // not left by Replace.
    RepairMark = ReplaceMark = false;
    commands.Run(TListCommands::CmdAddAndSend);
    EXPECT_TRUE(ReplaceMark);
    EXPECT_EQ(frame.calls, (QStringList{"add 1 '' ''", "addtolist"}));
    // Repair, Replace and Add and Send have each written the list once with 1; the e-mail command
    // below writes it with 2.
    EXPECT_EQ(view.writes, (QList<int>{1, 1, 1}));
    commands.Run(TListCommands::CmdEmail);
    EXPECT_EQ(view.writes.last(), 2);
}

TEST_F(ListCommandsTest, InterfaceDropDownNeedsTheOptionAndRunsTheChoice) {
    OpenList();
    commands.OnEamInterface({10, 20});
    // Without the "EWM" option the button is disabled, and a call that still arrives must not open
    // the menu.
    EXPECT_TRUE(frame.popups.isEmpty());
    EXPECT_FALSE(commands.IsEnabled(TListCommands::CmdEamInterface));
    frame.options[QStringLiteral("EWM")] = 1;
    EXPECT_TRUE(commands.IsEnabled(TListCommands::CmdEamInterface));
    // The menu's answer is itself a command number, so the choice must run exactly as if Repair
    // had been called: the mark is set and the list written with 1.
    frame.popupAnswer = TListCommands::CmdRepair;
    commands.OnEamInterface({10, 20});
    ASSERT_EQ(frame.popups.size(), 1);
    // Replace comes first in the menu and Repair second, each with its accelerator.
    EXPECT_EQ(frame.popups[0][0].first, int(TListCommands::CmdReplace));
    EXPECT_EQ(frame.popups[0][0].second, QStringLiteral("Re&place"));
    EXPECT_EQ(frame.popups[0][1].second, QStringLiteral("&Repair"));
    EXPECT_TRUE(RepairMark);
    EXPECT_EQ(view.writes, QList<int>{1});
}

TEST_F(ListCommandsTest, SelectRegionNeedsADrawingWithHotspots) {
    MessageBoxRecorder boxes;
    frame.drawing = false;
    // The fake still reports three hotspots here, so the first message has to come from the check
    // for a drawing. The second run has a drawing but no hotspots and reaches the other check.
    commands.OnSelectRegion();
    frame.drawing = true;
    frame.hotspots = 0;
    commands.OnSelectRegion();
    EXPECT_EQ(boxes.texts(),
              (QStringList{"No drawing is currently displayed", "No hot spots are currently defined"}));
    EXPECT_EQ(boxes.captions(), (QStringList{"Select region", "Select region"}));
    // Neither refusal may start the capture; it begins only in the third run, once both conditions
    // hold.
    EXPECT_TRUE(frame.calls.isEmpty());
    frame.hotspots = 2;
    commands.OnSelectRegion();
    EXPECT_EQ(frame.calls, QStringList{"capture"});
}

// One state of the window and the answer expected for one command. `pane` is the chosen service
// pane and `history` the number of entries in the item history.
struct EnableCase {
    int command;
    bool tree, pdfShown, htmlShown;
    int pane, history;
    bool enabled;
};

class EnableRules : public ListCommandsTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableRules, FollowThePaneAndTreeState) {
    const EnableCase &c = GetParam();
    view.tree = c.tree;
    frame.pdfShown = c.pdfShown;
    frame.htmlShown = c.htmlShown;
    frame.chosenPane = c.pane;
    frame.history = c.history;
    EXPECT_EQ(commands.IsEnabled(c.command), c.enabled);
}

// 16201 is refused in tree mode once there is a history entry; outside it even three entries do
// not matter. 16020 needs pane 1 chosen and the PDF pane shown. 16207 needs tree mode and the
// chosen pane on screen: PDF for 1, HTML for 2. With pane 2 chosen and no HTML pane shown it stays
// disabled. The last two are disabled in the default state.
INSTANTIATE_TEST_SUITE_P(Cases, EnableRules,
                         ::testing::Values(EnableCase{16201, false, false, false, 0, 3, true},
                                           EnableCase{16201, true, false, false, 0, 1, false},
                                           EnableCase{16201, true, false, false, 0, 0, true},
                                           EnableCase{16020, false, true, false, 1, 0, true},
                                           EnableCase{16020, false, false, false, 1, 0, false},
                                           EnableCase{16020, false, true, false, 2, 0, false},
                                           EnableCase{16093, false, false, false, 2, 0, true},
                                           EnableCase{16093, false, true, false, 1, 0, false},
                                           EnableCase{16207, false, true, false, 1, 0, false},
                                           EnableCase{16207, true, true, false, 1, 0, true},
                                           EnableCase{16207, true, false, true, 2, 0, true},
                                           EnableCase{16207, true, false, false, 2, 0, false},
                                           EnableCase{33091, false, false, false, 0, 0, false},
                                           EnableCase{16077, false, false, false, 0, 0, false}));

TEST_F(ListCommandsTest, ListRevisionsShowsTheChosenRevision) {
    EXPECT_FALSE(commands.IsEnabled(TListCommands::CmdListRevisions));
    frame.revisions = true;
    EXPECT_TRUE(commands.IsEnabled(TListCommands::CmdListRevisions));
    commands.Run(TListCommands::CmdListRevisions);
    // The choice is asked for the item without the revision shown.
    EXPECT_EQ(frame.calls, (QStringList{"choose ABCD\tA100", "show ABCD\tA100\tB"}));
    commands.Run(TListCommands::CmdDefinePartsTypes);
    EXPECT_EQ(frame.calls.last(), QStringLiteral("parttypes 0"));
}

TEST(TranslatedToolTip, OnlyWithATranslationAndATip) {
    // Neither refusal below may write to the caller's text, which is why it is compared at the
    // end.
    QString tip = QStringLiteral("unchanged");
    TranslationState.TranslationActive = false;
    EXPECT_FALSE(TranslatedToolTip(16021, tip));
    TranslationState.TranslationActive = true;
    // Translation is on this time, so the refusal has to come from the tip itself. The state is
    // global and is switched off again afterwards.
    EXPECT_FALSE(TranslatedToolTip(45136, tip)); // no line break: the library's own tip
    TranslationState.TranslationActive = false;
    EXPECT_EQ(tip, QStringLiteral("unchanged"));
}

// ---- the commands on a real list folder

// Answers the next New or Load dialog: the name, the append box when shown, OK or Cancel.
void AnswerListDialog(const QString &name, bool ok, bool append = false, bool *appendShown = nullptr) {
    // Has to be called before the command, which does not return until its dialog closes. The
    // values are captured by copy because this function is long finished by then; `appendShown`
    // points to the caller's variable, which must still exist.
    support::WhenModal([=](QWidget *dlg) {
        // The two dialogs have different fields, a line edit in New and a combo box in Load. What
        // the open dialog lacks is skipped, so one helper serves both.
        if (auto *edit = FindControl<QLineEdit>(dlg, TNewListDlg::kNameId))
            edit->setText(name);
        if (auto *combo = FindControl<QComboBox>(dlg, TShoppingListFilesDlg::kNameId))
            combo->setEditText(name);
        if (auto *box = FindControl<QCheckBox>(dlg, TShoppingListFilesDlg::kAppendId)) {
            // Noted before the dialog is answered, since the box is part of the dialog and goes
            // with it.
            if (appendShown)
                *appendShown = !box->isHidden();
            box->setChecked(append);
        }
        FindControl<QAbstractButton>(dlg, ok ? IDOK : IDCANCEL)->click();
    });
}

class ShopCommands : public ShopListTest {
protected:
    ViewerHostDouble viewerHost;
    void TearDown() override {
        // The base fixture ends its own state first; the marks are globals it might not know about
        // and are cleared here.
        ShopListTest::TearDown();
        RepairMark = ReplaceMark = false;
    }
    FakeFrame frame;
    FakeView view;
    TListCommands commands{frame, view};
};

TEST_F(ShopCommands, NewCreatesTheListAndLoadAppendsOrOpens) {
    MakeList(QStringLiteral("L2"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 2);
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P2"), 1);
    // L2 now exists on disk with two parts, but New must be tried with no list open.
    CloseShoppingList();

    AnswerListDialog(QStringLiteral("L1"), true);
    ASSERT_TRUE(commands.Run(TListCommands::CmdNew));
    ASSERT_NE(TabShopList, nullptr);
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("L1"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 3);

    bool appendShown = false;
    // Appending keeps L1 open and merges L2 into it: P1 becomes 3 + 2 = 5, and P2, which L1 did
    // not have, is added as the second line.
    AnswerListDialog(QStringLiteral("L2"), true, true, &appendShown);
    commands.Run(TListCommands::CmdLoad);
    EXPECT_TRUE(appendShown);
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("L1"));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].qty, 5);
    EXPECT_EQ(lines[1].number, QStringLiteral("P2"));

    // The append box stays unticked, so L2 is opened in place of L1. It still has its own two
    // lines, as the append only read from it.
    AnswerListDialog(QStringLiteral("L2"), true);
    commands.Run(TListCommands::CmdLoad);
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("L2"));
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(ShopCommands, EditAndPriceRunNewFirstThenTheDialog) {
    for (int command : {int(TListCommands::CmdEdit), int(TListCommands::CmdPrice)}) {
        SCOPED_TRACE(command);
        // Both commands must start without a list, otherwise the second round would find the one
        // created in the first and never ask.
        CloseShoppingList();
        frame.calls.clear();
        MessageBoxRecorder boxes;
        // New cancelled: the warning, no dialog.
        AnswerListDialog({}, false);
        commands.Run(command);
        EXPECT_EQ(boxes.texts(),
                  QStringList{"Shopping List\n\nList not opened\n\nUse New or Load from the menu"});
        EXPECT_TRUE(frame.calls.isEmpty());
        // New answered: the list is created, then the dialog runs and the marks follow the list.
        frame.options[QStringLiteral("VR")] = 1;
        // The command number in the name gives each round a list of its own, so New does not meet
        // one that already exists.
        AnswerListDialog(QStringLiteral("L%1").arg(command), true);
        commands.Run(command);
        ASSERT_NE(TabShopList, nullptr);
        EXPECT_EQ(TabShopList->TableName(), QStringLiteral("L%1").arg(command));
        // The dialog may change the list, so the marks are refreshed after it: hotspot links and
        // drawing first, then the parts-list marks.
        EXPECT_EQ(frame.calls, (QStringList{"dialog", "links 1 0", "repaint", "marks 0"}));
        // Without VR only the parts-list marks.
        frame.calls.clear();
        frame.options[QStringLiteral("VR")] = 0;
        // The list from the run before is still open, so no New dialog is queued; one that did
        // open would find no answer waiting.
        commands.Run(command);
        EXPECT_EQ(frame.calls, (QStringList{"dialog", "marks 0"}));
    }
}

TEST_F(ShopCommands, ImportAsciiAddsTheFileToTheOpenList) {
    MakeList(QStringLiteral("L1"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 1);
    // P1 and P2 are known to the catalogue but P9 is not, which makes the third line of the file
    // the one to be reported.
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"));
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P2"));
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    {
        // The inner block closes the file before the import reads it; until then the bytes may
        // still sit in the buffer.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("P1,2\r\nP2,4\r\nP9,1\r\n");
    }
    MessageBoxRecorder boxes;
    support::WhenModal([csv](QWidget *w) {
        auto *files = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(files, nullptr);
        // The manufacturer question follows the file choice.
        support::WhenModal([](QWidget *ask) {
            // Typed in small letters on purpose: the lines can only join the existing "ABCD" part
            // if the command turns the answer into capitals.
            FindControl<QLineEdit>(ask, TInputBoxDlg::kEditId)->setText(QStringLiteral("abcd"));
            FindControl<QAbstractButton>(ask, IDOK)->click();
        });
        files->selectFile(csv);
        // The accept slot of QFileDialog is protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(files, "accept");
    });
    commands.Run(TListCommands::CmdImportAscii);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The imported 2 is added to the 1 already in the list; P2 becomes a new line with 4.
    EXPECT_EQ(lines[0].qty, 3);
    EXPECT_EQ(lines[1].number, QStringLiteral("P2"));
    EXPECT_EQ(lines[1].qty, 4);
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("in.LOG"))),
              QByteArray("Line    3 , Part P9 not found\r\n"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Import Completed\nSome lines")));
}

// ---- the drawing view's handlers

class ViewShopCommands : public ShopListTest {
protected:
    void SetUp() override {
        ShopListTest::SetUp();
        // The part goes into both the list fixture's catalogue and the view's own, because adding
        // to the list and showing an item look in different places.
        catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"), QStringLiteral("Bolt"));
        view = std::make_unique<viewer_test::RecordingView>();
        view->catalogue.AddPart(QStringLiteral("ABCD\tA1"), true, QLatin1Char('T'));
        view->catalogue.AddPart(QStringLiteral("ABCD\tP1"), false);
        view->CurrentItemKey = view->OnView.Key = QStringLiteral("ABCD\tA1");
    }
    void TearDown() override {
        // The view is destroyed before the base fixture takes its state down, the reverse of
        // SetUp.
        view.reset();
        ShopListTest::TearDown();
        RepairMark = ReplaceMark = false;
    }
    std::unique_ptr<viewer_test::RecordingView> view;
    LayoutDialogsDouble layoutDialogs;
    // Declared after the double it points to, so the previous dialogs are back before that double
    // is destroyed.
    ScopedService<PrintLayoutDialogs> layoutDialogsInstalled{&layoutDialogs};
};

TEST_F(ViewShopCommands, AddAndSendAddsTheHotspotPartAndWritesTheList) {
    MakeList(QStringLiteral("L1"));
    // The hotspot's part P1 has to be added, not the item on view, which is A1; the quantity is 1.
    view->LinkKey = QStringLiteral("ABCD\tP1");
    view->OnHotspotReplace();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].number, QStringLiteral("P1"));
    EXPECT_EQ(lines[0].qty, 1);
    // The mark went into the header file written, and only into that one.
    QFile hea(folder + QStringLiteral("/L1.HEA"));
    ASSERT_TRUE(hea.open(QIODevice::ReadOnly));
    EXPECT_TRUE(hea.readAll().startsWith("REPLACE\r\n"));
    // The mark is a global read when the files are written. Left set, it would put REPLACE into
    // the header of the next list too.
    EXPECT_FALSE(ReplaceMark);
    EXPECT_EQ(view->RequestText, folder + QStringLiteral("/L1.ASC"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/L1.ASC")));
}

TEST_F(ViewShopCommands, EditShowsTheListDialogUntilTheViewerCloses) {
    MakeList(QStringLiteral("L1"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 2);
    view->show();
    // Starts at -1, a count no list can have, so a dialog that never opened is not taken for an
    // empty list.
    int lineCount = -1;
    bool recorded = false, parentIsViewer = false;
    support::WhenModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TShoppingListDlg *>(w);
        ASSERT_NE(dlg, nullptr);
        lineCount = dlg->LineCount();
        // These can be checked only while the dialog is up: the view must know its dialog, which
        // must belong to the top-level window.
        recorded = view->ShopListDialog == dlg;
        parentIsViewer = dlg->parentWidget() == view->window();
        // Closing the viewer from inside has to end the dialog as well; OnListEdit below would
        // otherwise never return.
        view->close();
    });
    view->OnListEdit();
    EXPECT_EQ(lineCount, 1);
    EXPECT_TRUE(recorded);
    EXPECT_TRUE(parentIsViewer);
    EXPECT_TRUE(view->ShopListDialog.isNull());
    // The viewer's own close follows the dialog's.
    EXPECT_TRUE(view->isVisible());
    // The close was put off while the dialog's loop was still running on top of the view, and it
    // takes effect with the next events.
    QApplication::processEvents();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(ViewShopCommands, CustomizePrintLayoutAsksForTheLayoutFileOverTheView) {
    QList<LayoutFileRequest> asked;
    layoutDialogs.file = [&](const LayoutFileRequest &r) {
        asked << r;
        // An answer left at its defaults is enough, as the test is about the request and not about
        // what follows it.
        return LayoutFileAnswer{};
    };
    view->OnCustomizePrintLayout();
    ASSERT_EQ(asked.size(), 1);
    // The parent is the view itself here, while the list dialog above belongs to the view's
    // window.
    EXPECT_EQ(asked[0].parent, view.get());
    EXPECT_EQ(asked[0].title, QStringLiteral("Viewer Layout Files (selection / creation)"));
    EXPECT_FALSE(asked[0].save);
}

} // namespace
