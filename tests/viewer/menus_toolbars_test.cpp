// The viewer's menus, toolbars and command bar as the shell's customisation shapes them: an item the
// user hid, a deletion the mode asks for or a command bar whose positions do not follow the buttons
// actually shown all send the user to the wrong command.
#include "data/catalogue.h"
#include "platform/app_globals.h"
#include "shell/customize_dlg.h"
#include "shell/dialog_hooks.h"
#include "shell/draw_view_template.h"
#include "shell/options_record.h"
#include "shell/program_services.h"
#include "shell/tree_options_ctrl.h"
#include "tests/viewer/viewer_fixture.h"
#include "util/widgets/control_id.h"
#include "viewer/command_bar.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using viewer_test::ViewerFixture;

namespace {

class Customised : public testing::Test {
protected:
    void SetUp() override {
        Options = &record;
        TMenuCustomizer::InitializeMenus(record);
        TToolbarCustomizer::InitializeToolbars(record);
        CompleteToolbarLists(record);
        CatalogueTableFlags.Clear();
        BrowserEnabled = false;
    }
    void TearDown() override {
        fixture.frame.reset();
        Options = nullptr;
        CatalogueTableFlags.Clear();
    }

    // Every command of the menu bar by popup, separators left out.
    static QList<QList<int>> Commands(QMenuBar *bar) {
        QList<QList<int>> popups;
        for (QAction *top : bar->actions()) {
            popups.append(QList<int>{});
            if (top->menu())
                for (QAction *a : top->menu()->actions())
                    if (!a->isSeparator())
                        popups.last().append(a->data().toInt());
        }
        return popups;
    }
    static bool Has(QMenuBar *bar, int id) {
        for (const QList<int> &p : Commands(bar))
            if (p.contains(id))
                return true;
        return false;
    }
    void HideButton(int toolbar, int mode, int command) {
        TToolbarCustomizer c(record);
        c.SetButtonShown(toolbar, mode, command, false);
        c.StoreToolbar(toolbar, mode, record);
    }

    ViewerMenuResources menus; // the viewer's own menus, as the program installs them
    ScopedService<MenuResources> installedMenus{&menus};
    ViewerFixture fixture;     // first: its profile folder is in place before the options are made
    ShellViewerHost shellHost; // the shell's own host over the record
    ScopedService<ViewerHost> installedHost{&shellHost};
    ProgramDialogs programDialogs{nullptr}; // the program's own toolbar pictures
    ScopedService<ShellDialogHost> installedDialogs{&programDialogs};
    OptionsRecord record;
};

struct MenuCase {
    bool topLevels;
    bool bigButtons;
    bool repair;
};

class MenuContents : public Customised, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuContents, PopupsAndItemsOfTheMode) {
    const MenuCase c = GetParam();
    record.Z14 = c.bigButtons;
    record.EWM = c.repair;
    TDrawViewFrame *frame = fixture.Open(c.topLevels);
    QMenuBar *bar = frame->menuBar();
    const QList<QAction *> popups = bar->actions();
    ASSERT_EQ(popups.size(), c.bigButtons ? 8 : 9);
    EXPECT_EQ(popups[0]->text(), "&Drawing");
    EXPECT_EQ(popups[4]->text(), "Shopping List");
    EXPECT_EQ(popups.last()->text(), "&Help");
    if (!c.bigButtons) {
        EXPECT_EQ(popups[7]->text(), "Tool&bars");
        const QList<QAction *> bars = popups[7]->menu()->actions();
        ASSERT_EQ(bars.size(), 3);
        EXPECT_EQ(bars[2]->data().toInt(), 16219);
        EXPECT_EQ(bars[2]->text(), "Shopping List and Annotations");
    }
    for (int id : {16260, 16259, 16258, 16261, 16181, 33091, 33094})
        EXPECT_FALSE(Has(bar, id)) << id;
    EXPECT_EQ(Has(bar, 16182), c.repair);
    EXPECT_EQ(Has(bar, 16183), c.repair);
    // Stack and the where-used steps belong to assemblies and parts; the tree toggle to top levels.
    EXPECT_EQ(Has(bar, 16204), !c.topLevels);
    EXPECT_EQ(Has(bar, 16251), !c.topLevels);
    EXPECT_EQ(Has(bar, 16200), c.topLevels);
    EXPECT_EQ(Has(bar, 16226), c.topLevels);
    EXPECT_TRUE(Has(bar, 16031));
    EXPECT_TRUE(Has(bar, 16078));
}

INSTANTIATE_TEST_SUITE_P(Modes, MenuContents,
                         testing::Values(MenuCase{false, false, false}, MenuCase{false, true, true},
                                         MenuCase{true, false, true}, MenuCase{true, true, false}));

// The status line tells how far Stack goes back; the tip names the button.
TEST_F(Customised, StackSaysHowFarItGoesBack) {
    TDrawViewFrame *frame = fixture.Open(false);
    QAction *stack = nullptr;
    for (QAction *a : frame->NavigationBar->actions())
        if (a->data().toInt() == 16204)
            stack = a;
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->statusTip(), "Stack (Last 5 items)");
    EXPECT_EQ(stack->toolTip(), "Stack");
}

TEST_F(Customised, HiddenMenuItemOnlyInItsMenu) {
    TMenuCustomizer menus(&record);
    menus.SetItemShown(MenuClassic, 16016, false);
    menus.StoreToOptions(MenuClassic);
    EXPECT_FALSE(Has(fixture.Open(false)->menuBar(), 16016));
    EXPECT_TRUE(Has(fixture.Open(true)->menuBar(), 16016));
}

TEST_F(Customised, LanguageAndServiceGroupsFollowTheCatalogue) {
    EXPECT_FALSE(Has(fixture.Open(false)->menuBar(), 16122));
    CatalogueTableFlags.Mark(QStringLiteral("DICT"));
    BrowserEnabled = true;
    fixture.serviceManuals = true; // the fixture's host hook is replaced by the shell's
    CatalogueTableFlags.present[size_t(CatServDb)] = true;
    TDrawViewFrame *frame = fixture.Open(false);
    const QList<QList<int>> popups = Commands(frame->menuBar());
    // Annotation rights on: the language items end the Options popup.
    EXPECT_EQ(popups[6].mid(popups[6].size() - 2), (QList<int>{16122, 16120}));
    EXPECT_EQ(popups[5], (QList<int>{16196, 16138, 16137, 16091, 16197}));

    // The HTML pane's items come and go with the pane kind.
    frame->HtmlPaneChosen = 1;
    frame->UpdateServiceBars(2);
    EXPECT_TRUE(Has(frame->menuBar(), 16093));
    EXPECT_TRUE(Commands(frame->menuBar())[7].contains(16220));
    frame->UpdateServiceBars(1);
    EXPECT_FALSE(Has(frame->menuBar(), 16093));
    EXPECT_TRUE(Has(frame->menuBar(), 16094));
    frame->UpdateServiceBars(0);
    EXPECT_FALSE(Has(frame->menuBar(), 16094));
    EXPECT_FALSE(Has(frame->menuBar(), 16221));
}

TEST_F(Customised, HiddenToolbarButtonsAndGetFullDrawing) {
    HideButton(292, 0, 16016);
    HideButton(288, 1, 16225);
    for (bool topLevels : {false, true}) {
        TDrawViewFrame *frame = fixture.Open(topLevels);
        ASSERT_NE(frame->NavigationBar, nullptr);
        QHash<int, bool> visible;
        for (QAction *a : frame->NavigationBar->actions())
            if (!a->isSeparator()) {
                visible[a->data().toInt()] = a->isVisible();
                EXPECT_FALSE(a->icon().isNull());
                EXPECT_FALSE(a->text().isEmpty()) << a->data().toInt();
            }
        EXPECT_FALSE(visible.value(16260, true));
        EXPECT_EQ(visible.value(16016), topLevels) << topLevels;
        EXPECT_EQ(visible.value(16225, true), !topLevels);
        EXPECT_TRUE(visible.value(16191));
    }
}

// The command bar's buttons are numbered as added, so a hidden button moves the later ones up and a
// click still issues the command under the pointer.
TEST_F(Customised, CommandBarPositionsFollowTheShownButtons) {
    record.Z14 = 1;
    HideButton(292, 0, 16160);
    TDrawViewFrame *frame = fixture.Open(false);
    CGfxOutBarCtrl *bar = frame->CommandBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetFolderCount(), 3);
    EXPECT_EQ(bar->GetFolderText(2), "Shop./Annot.");
    EXPECT_EQ(bar->GetItemCount(0), 16);
    EXPECT_EQ(bar->GetItemData(0, 1), 16132);
    EXPECT_EQ(frame->BarCommand(0, 1), 16132);
    EXPECT_EQ(bar->GetItemText(0, 0), "Search");
    EXPECT_EQ(bar->GetItemText(1, 14), "Exit");
    ASSERT_NE(bar->ItemButton(1), nullptr);
    bar->ItemButton(1)->click();
    fixture.Settle();
    ASSERT_FALSE(frame->GetDrawingPane()->Calls.isEmpty());
    EXPECT_EQ(frame->GetDrawingPane()->Calls.last().Handler, "OnSearchForward");

    // Another folder: the click is read in the folder the bar reported.
    bar->SetSelFolder(1);
    EXPECT_EQ(CurrentBarFolder, 1);
    EXPECT_TRUE(bar->IsItemEnabled(1, 4) == false);          // Split View while split
    EXPECT_EQ(SendAppMessage(frame, UM_BARNOTIFY, 1, 3), 1); // View Drawing Only
    fixture.Settle();
    EXPECT_EQ(frame->ViewMode, 1);
    EXPECT_FALSE(bar->IsItemEnabled(1, 3));
    EXPECT_TRUE(bar->IsItemEnabled(1, 4));
    EXPECT_EQ(SendAppMessage(frame, UM_BARNOTIFY, 7, 0), 0); // editing requests are refused
}

TEST_F(Customised, CommandBarServiceFolderIsReplaced) {
    record.Z14 = 1;
    fixture.serviceManuals = true;
    TDrawViewFrame *frame = fixture.Open(true);
    CGfxOutBarCtrl *bar = frame->CommandBar();
    EXPECT_EQ(bar->GetItemData(0, 1), 16225); // top levels: toolbar 288's folder
    frame->UpdateServiceBars(1);
    ASSERT_EQ(bar->GetFolderCount(), 4);
    EXPECT_EQ(bar->GetFolderText(3), "PDF");
    bar->SetSelFolder(3);
    frame->UpdateServiceBars(2);
    ASSERT_EQ(bar->GetFolderCount(), 4);
    EXPECT_EQ(bar->GetFolderText(3), "Html");
    EXPECT_EQ(bar->GetSelFolder(), 0);
    EXPECT_EQ(bar->GetItemText(3, 2), "back");
    frame->UpdateServiceBars(0);
    EXPECT_EQ(bar->GetFolderCount(), 3);
}

// The Customize dialog lists the viewer's real menus and buttons, with their texts and pictures.
TEST_F(Customised, CustomizeDialogShowsTextsAndIcons) {
    TViewCustomizationDlg dlg(nullptr, &record);
    QStringList menuTexts;
    int withIcon = 0;
    auto *menuTree = dlg.MenuPage()->Tree();
    ASSERT_NE(menuTree, nullptr);
    for (QTreeWidgetItemIterator it(menuTree); *it; ++it) {
        menuTexts << (*it)->text(0);
        withIcon += (*it)->icon(0).isNull() ? 0 : 1;
    }
    EXPECT_TRUE(menuTexts.contains("Drawing"));
    EXPECT_TRUE(menuTexts.contains("Tree Down"));
    EXPECT_TRUE(menuTexts.contains("Open PDF File")); // an extra item, by its text
    EXPECT_FALSE(menuTexts.contains("Get Full Drawing"));
    EXPECT_GT(withIcon, 40);

    auto *toolTree = dlg.ToolbarPage()->Tree();
    ASSERT_NE(toolTree, nullptr);
    QStringList labels;
    for (QTreeWidgetItemIterator it(toolTree); *it; ++it) {
        labels << (*it)->text(0);
        if ((*it)->parent()) {
            EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
        }
    }
    EXPECT_EQ(labels.value(0), "Navigation");
    EXPECT_EQ(labels.value(1), "Search");
    EXPECT_FALSE(labels.contains(QString()));
}

// Every toolbar of either mode offers only buttons the toolbar has, each with its text and picture: a
// command of a stored list that no button carries would be a blank box that changes nothing.
TEST_F(Customised, CustomizeOffersOnlyTheToolbarsOwnButtons) {
    TViewCustomizationDlg dlg(nullptr, &record);
    ToolbarCustomizationPage *page = dlg.ToolbarPage();
    for (int modeRadio : {1228, 1229}) {
        FindControl<QAbstractButton>(page, modeRadio)->click();
        for (int toolbarRadio : {1226, 1227, 1222, 1223, 1224}) {
            FindControl<QAbstractButton>(page, toolbarRadio)->click();
            QList<int> onToolbar;
            QList<QIcon> pictures;
            ASSERT_TRUE(programDialogs.LoadToolbarImages(page->ToolbarShown(), onToolbar, pictures));
            int offered = 0;
            for (QTreeWidgetItemIterator it(page->Tree()); *it; ++it) {
                if (!(*it)->parent())
                    continue;
                ++offered;
                EXPECT_FALSE((*it)->text(0).isEmpty() || (*it)->icon(0).isNull())
                    << "toolbar " << page->ToolbarShown() << " mode " << page->Mode() << ": a blank item \""
                    << (*it)->text(0).toStdString() << "\"";
            }
            EXPECT_GT(offered, 0) << "toolbar " << page->ToolbarShown();
            EXPECT_LE(offered, onToolbar.size()) << "toolbar " << page->ToolbarShown();
        }
    }
}

} // namespace

namespace {

// The full refresh enables the service folder's buttons of the pane in use; switching the pane view
// exists only beside the tree, so classic mode leaves it disabled.
TEST_F(Customised, FullRefreshOfTheServiceFolder) {
    record.Z14 = 1;
    fixture.serviceManuals = true;
    BrowserEnabled = true;
    CatalogueTableFlags.present[size_t(CatServDb)] = true;
    for (bool topLevels : {false, true}) {
        TDrawViewFrame *frame = fixture.Open(topLevels);
        CGfxOutBarCtrl *bar = frame->CommandBar();
        frame->UpdateServiceBars(2);
        ASSERT_EQ(bar->GetFolderText(3), "Html");
        bar->SetItemEnabled(3, 16207, !topLevels); // the opposite of what the refresh must give
        bar->SetItemEnabled(3, 16093, false);
        EXPECT_EQ(SendAppMessage(frame->GetDrawingPane(), 0xa6, 0, 0), 0);
        const int at = bar->GetItemCount(3) - 1;
        ASSERT_EQ(bar->GetItemData(3, at), 16207);
        EXPECT_EQ(bar->IsItemEnabled(3, at), topLevels);
        EXPECT_TRUE(bar->IsItemEnabled(3, 2)); // back
    }
}

} // namespace
