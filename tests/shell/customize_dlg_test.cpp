// The Customize dialog: the menu tree's texts and left-out commands, Cancel changing nothing, OK changing
// only the menu or toolbar the user changed, the toolbar radios choosing the list, and the icon preview.
#include "shell/customize_dlg.h"

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "shell/dialog_hooks.h"
#include "shell/options_record.h"
#include "shell/tree_options_ctrl.h"
#include "tests/shell/menu_resources_double.h"
#include "tests/shell/shell_dialog_double.h"
#include "util/widgets/control_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include "tests/support/test_app.h"

#include <gtest/gtest.h>

namespace {

// Drives the Customize dialog through its real controls and compares the options record before and
// after. The fixture fills a fresh record from scripted menus for each test. The tests then open
// the dialog on that record, click radios or change check boxes, and close it with accept() or
// reject(). The two comparison helpers tell whether a menu or toolbar list in the record differs
// from a copy taken at the start; for menus they look at R_ID and ACT, in order.
bool SameMenus(const MenuRecordList &a, const MenuRecordList &b) {
    // Compared first, so that the loop's index stays within the filled part of both lists.
    if (a.Count != b.Count)
        return false;
    for (int i = 0; i < a.Count; ++i)
        if (a.Records[size_t(i)].R_ID != b.Records[size_t(i)].R_ID ||
            a.Records[size_t(i)].ACT != b.Records[size_t(i)].ACT)
            return false;
    return true;
}

// Covers both modes and all slots. Order counts: the same buttons in another sequence make the
// lists differ, and so does a changed Shown flag.
bool SameToolbars(const ViewCustomization &a, const ViewCustomization &b) {
    for (int mode : {0, 1})
        for (int s = 0; s < ToolbarSlotCount; ++s) {
            const ToolbarList &x = a.Toolbars[size_t(mode)].Lists[size_t(s)];
            const ToolbarList &y = b.Toolbars[size_t(mode)].Lists[size_t(s)];
            if (x.Count != y.Count)
                return false;
            for (int i = 0; i < x.Count; ++i)
                if (x.Buttons[size_t(i)].Id != y.Buttons[size_t(i)].Id ||
                    x.Buttons[size_t(i)].Shown != y.Buttons[size_t(i)].Shown)
                    return false;
        }
    return true;
}

// One plain colour throughout, so that reading a single pixel of the preview tells which icon is
// shown.
QIcon Swatch(const QColor &colour) {
    QPixmap p(16, 16);
    p.fill(colour);
    return QIcon(p);
}

class Customize : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the framework skip the test body, so no test runs without its
        // private profile folder.
        ASSERT_TRUE(tmp.isValid());
        qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());
        TMenuCustomizer::InitializeMenus(options);
        TToolbarCustomizer::InitializeToolbars(options);
        CompleteToolbarLists(options);
    }
    void TearDown() override { qunsetenv("PELMORA_PROFILE"); }
    // The iterator goes depth first and also visits the children of collapsed items, so a menu's
    // title is followed directly by its commands.
    static QStringList Texts(CTreeOptionsCtrl *tree) {
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }
    static QTreeWidgetItem *ItemText(CTreeOptionsCtrl *tree, const QString &text) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }
    // The assertion leaves only this helper; the calling test goes on after a missing button.
    static void Click(QWidget *page, int id) {
        auto *b = FindControl<QAbstractButton>(page, id);
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }

    ScriptedMenuResources menus{[](int id, MenuResource &m) {
        // The two menus use different command numbers for the same texts: "Plain" is 16502 in the
        // classic menu and 16602 in the other. A test can therefore tell which of them was
        // changed.
        const int base = id == MenuClassic ? 16500 : 16600;
        m.Popups = {
            {"&Drawing", {{base, "Tree &Down"}, {16260, "Get Full Drawing"}, {0, {}}, {base + 1, "A&b&c"}}},
            {"&Tools", {{16258, "Hidden one"}, {base + 2, "Plain"}, {16259, "x"}, {16261, "y"}}}};
        return true;
    }};
    QTemporaryDir tmp;
    ShellDialogDouble dialogHost;
    OptionsRecord options;
    MessageBoxRecorder boxes;
};

TEST_F(Customize, MenuTreeTextsAndLeftOutCommands) {
    TViewCustomizationDlg dlg(nullptr, &options);
    CTreeOptionsCtrl *tree = FindControl<CTreeOptionsCtrl>(dlg.MenuPage(), MenuCustomizationPage::kTreeId);
    ASSERT_NE(tree, nullptr);
    // Only the first ampersand is dropped, so "A&b&c" reads "Ab&c". The entry with number 0 and
    // the commands 16258 to 16261 do not appear.
    EXPECT_EQ(Texts(tree), QStringList({"Drawing", "Tree Down", "Ab&c", "Tools", "Plain"}));
    EXPECT_TRUE(tree->IsGroup(tree->topLevelItem(0)));
    EXPECT_TRUE(tree->GetCheckBox(ItemText(tree, "Tree Down")));
    Click(dlg.MenuPage(), 1083);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
}

TEST_F(Customize, CancelChangesNothingAndOkOnlyTheChosenMenu) {
    // A copy by value, since the dialog works on the original through its pointer.
    const OptionsRecord before = options;
    // Cancel goes first: it must leave the record as it was, so the OK pass starts from the same
    // state and can be compared with the same copy.
    for (const bool ok : {false, true}) {
        TViewCustomizationDlg dlg(nullptr, &options);
        Click(dlg.MenuPage(), 1221);
        EXPECT_EQ(dlg.MenuPage()->MenuShown(), MenuTree);
        CTreeOptionsCtrl *tree = dlg.MenuPage()->Tree();
        QTreeWidgetItem *plain = ItemText(tree, "Plain");
        ASSERT_NE(plain, nullptr);
        tree->SetCheckBox(plain, false); // as the user's click does
        if (ok)
            dlg.accept();
        else
            dlg.reject();
        EXPECT_TRUE(SameMenus(options.View.Menus[0], before.View.Menus[0]));
        // Same after Cancel, different after OK. The classic menu in slot 0 has to stay the same
        // both times.
        EXPECT_EQ(SameMenus(options.View.Menus[1], before.View.Menus[1]), !ok);
        EXPECT_TRUE(SameToolbars(options.View, before.View));
    }
    EXPECT_FALSE(TMenuCustomizer::IsItemShown(MenuTree, 16602, options));
    EXPECT_TRUE(TMenuCustomizer::IsItemShown(MenuClassic, 16502, options));
}

TEST_F(Customize, ToolbarRadiosChooseTheList) {
    TViewCustomizationDlg dlg(nullptr, &options);
    ToolbarCustomizationPage *page = dlg.ToolbarPage();
    struct Case {
        int toolbarRadio;
        int modeRadio;
        int toolbar;
        int mode;
    };
    // Radio 1226 stands for toolbar 292 in mode 0 but 288 in mode 1, while 1222 gives 353 in both.
    // The number alone therefore does not identify a list, and the mode is checked too.
    for (const Case c : {Case{1226, 1228, 292, 0}, Case{1226, 1229, 288, 1}, Case{1227, 1229, 327, 1},
                         Case{1222, 1229, 353, 1}, Case{1222, 1228, 353, 0}, Case{1224, 1228, 366, 0}}) {
        Click(page, c.toolbarRadio);
        Click(page, c.modeRadio);
        EXPECT_EQ(page->ToolbarShown(), c.toolbar);
        EXPECT_EQ(page->Mode(), c.mode);
        const ToolbarList &list = page->Customizer().List(c.toolbar, c.mode);
        // The tree has one root, with a child for each button in the list.
        EXPECT_EQ(page->Tree()->topLevelItem(0)->childCount(), list.Count) << c.toolbar;
    }
}

TEST_F(Customize, ToolbarToggleReachesTheRecordOnlyOnOk) {
    const OptionsRecord before = options;
    for (const bool ok : {false, true}) {
        TViewCustomizationDlg dlg(nullptr, &options);
        ToolbarCustomizationPage *page = dlg.ToolbarPage();
        Click(page, 1229); // Navigation in top-level mode: 288
        QTreeWidgetItem *first = page->Tree()->topLevelItem(0)->child(0);
        ASSERT_NE(first, nullptr);
        // Flips whatever state the button has, so the test does not depend on the default and OK
        // is sure to have something to store.
        page->Tree()->SetCheckBox(first, !page->Tree()->GetCheckBox(first));
        ok ? dlg.accept() : dlg.reject();
        EXPECT_EQ(SameToolbars(options.View, before.View), !ok);
        EXPECT_TRUE(SameMenus(options.View.Menus[1], before.View.Menus[1]));
    }
}

TEST_F(Customize, IconPreviewShowsTheButtonOrTheRootPicture) {
    TViewCustomizationDlg dlg(nullptr, &options);
    ToolbarCustomizationPage *page = dlg.ToolbarPage();
    const ToolbarList &list = page->Customizer().List(292, 0);
    ASSERT_GT(list.Count, 1);
    const int second = list.Buttons[1].Id;
    // The commands and icons run in parallel, so the second button gets the green one. Toolbars
    // other than 292 are refused, which the last part of this test relies on.
    dialogHost.host.loadToolbarImages = [&](int id, QList<int> &commands, QList<QIcon> &icons) {
        if (id != 292)
            return false;
        commands = {list.Buttons[0].Id, second};
        icons = {Swatch(Qt::red), Swatch(Qt::green)};
        return true;
    };
    dialogHost.host.loadIcon = [](int id) { return id == 417 ? Swatch(Qt::blue) : QIcon(); };
    QTreeWidgetItem *root = page->Tree()->topLevelItem(0);
    page->Tree()->setCurrentItem(root->child(1));
    EXPECT_EQ(page->Preview().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::green));
    // The root is no button, so its picture comes from loadIcon, where number 417 gives blue.
    page->Tree()->setCurrentItem(root);
    EXPECT_EQ(page->Preview().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::blue));
    EXPECT_TRUE(boxes.texts().isEmpty());

    Click(page, 1226);
    Click(page, 1229); // 288: the loader cannot make it
    // Selecting a button of 288 makes the loader fail: one message appears and the preview becomes
    // empty instead of keeping the earlier picture.
    page->Tree()->setCurrentItem(page->Tree()->topLevelItem(0)->child(0));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().first(), "Failed to create toolbar");
    EXPECT_TRUE(page->Preview().isNull());
}

} // namespace
