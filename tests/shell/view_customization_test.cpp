// The viewer's menu and toolbar customisation: first run, hidden items surviving a restart, refilled
// toolbar lists, the always-hidden button and the placement of the run-time extras.
#include "shell/view_customization.h"
#include "tests/shell/menu_resources_double.h"

#include "platform/app_globals.h"
#include "platform/profile.h"
#include "shell/options_record.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Eight popups, as the viewer's menus have; the two menus share some commands.
MenuResource TestMenu(int menuId) {
    // Ids are handed out in sequence, two to a popup, so popup p holds base + 2p and base + 2p + 1
    // around its separator. With the classic base of 16500, "&Go" (index 3) gets 16506 and 16507,
    // and "&Service" (index 5) gets 16510 and 16511. The tests below rely on these numbers, so a
    // new item that draws on the counter shifts them.
    MenuResource m;
    const QStringList names = {"&File", "&Edit",    "&View",    "&Go",
                               "&List", "&Service", "&Options", "&Toolbars"};
    int id = menuId == MenuClassic ? 16500 : 16600;
    for (const QString &name : names) {
        MenuResourcePopup p{name, {}};
        p.Items.push_back({id++, name + " one"});
        p.Items.push_back({0, {}}); // separator
        p.Items.push_back({id++, name + " two"});
        m.Popups.push_back(p);
    }
    // The same command goes into the two menus, which lets a test hide it in one and look for it
    // in the other. It makes "&Go" the popup with four items instead of three.
    m.Popups[3].Items.push_back({16227, "Tree &Down\tCtrl+D"});
    return m;
}

class Customization : public testing::Test {
protected:
    // The profile is redirected through the environment before a test calls Start, so a run
    // neither reads nor changes the user's own profile. The variable belongs to the whole process,
    // hence the unset in TearDown.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());
    }
    void TearDown() override { qunsetenv("PELMORA_PROFILE"); }

    // The load and save of the two areas, as the option load and save do them.
    static OptionsRecord Start() {
        // The record starts fresh, so a choice made before a restart can come back only through
        // the profile. CompleteToolbarLists runs after the toolbars are loaded, because it works
        // on the lists they have just filled.
        OptionsRecord o;
        TMenuCustomizer::InitializeMenus(o);
        TToolbarCustomizer::InitializeToolbars(o);
        CompleteToolbarLists(o);
        return o;
    }
    // Exit followed by Start within one test stands for a restart: the profile file lives as long
    // as the fixture, while the record does not.
    static void Exit(const OptionsRecord &o) {
        TMenuCustomizer::SaveMenus(o);
        TToolbarCustomizer::SaveToolbars(o);
    }

    // Separators come out as -1, so one comparison covers the commands, their order and the places
    // of the separators.
    static QList<int> Commands(QMenu *menu) {
        QList<int> ids;
        for (QAction *a : menu->actions())
            ids << (a->isSeparator() ? -1 : ActionCommand(a));
        return ids;
    }

    QTemporaryDir tmp;
    // The reader below looks at this flag at each call, through the captured fixture, so a test
    // can make the resources disappear halfway.
    bool missingMenus = false;
    ScriptedMenuResources menus{[this](int id, MenuResource &m) {
        if (missingMenus)
            return false;
        m = TestMenu(id);
        return true;
    }};
};

TEST_F(Customization, FirstRunShowsEverything) {
    // The fallback of 1 in the two reads that follow makes a missing key fail the test: the 0 has
    // to come from the profile, where the first start leaves it.
    const OptionsRecord o = Start();
    EXPECT_EQ(ProfileGetInt("CC", "RM", 1), 0);
    EXPECT_EQ(ProfileGetInt("CC", "RT002", 1), 0);

    const MenuRecordList &classic = o.View.Menus[0];
    EXPECT_EQ(classic.PopupCount, 8);
    // 8 popup records, 3 items each, Tree Down, and 23 + 2 + 2 extras.
    EXPECT_EQ(classic.Count, 8 + 24 + 1 + 27);
    // 8 + 24 + 1 + 27 makes 60 records. Popup headers and separators carry the shown flag as well,
    // so the loop needs no exceptions.
    for (int i = 0; i < classic.Count; ++i)
        EXPECT_EQ(classic.Records[i].ACT, 1) << i;
    // The Service popup counts its extras.
    int at = 0;
    // The records lie flat, and the TYPE of a popup record holds the number of records that belong
    // to it. Adding 1 + TYPE therefore jumps from one popup to the next: a popup with TYPE 3 takes
    // four records. Five jumps lead to the sixth popup, "&Service".
    for (int p = 0; p < 5; ++p)
        at += 1 + classic.Records[at].TYPE;
    EXPECT_EQ(classic.Records[at].TYPE, 3 + 23);
    // From the popup record, +1 is the first item, +2 the separator, +3 the second item, and +4
    // the first of the extras, which follow the items taken from the resource.
    EXPECT_EQ(classic.Records[at + 4].TYPE, MenuTypeExtra);
    EXPECT_EQ(classic.Records[at + 4].R_ID, 16138);
    EXPECT_EQ(classic.Records[at + 2].TYPE, MenuTypeSeparator);
}

TEST_F(Customization, HiddenItemSurvivesARestart) {
    {
        OptionsRecord o = Start();
        TMenuCustomizer edit(&o);
        // The choice passes through three places: the editor, then the record by StoreToOptions,
        // then the profile by Exit. One item comes from the resource (16227) and one is an extra
        // (16138), since the two kinds are recorded differently.
        edit.SetItemShown(MenuClassic, 16227, false);
        edit.SetItemShown(MenuClassic, 16138, false);
        edit.StoreToOptions(MenuClassic);
        Exit(o);
    }
    const OptionsRecord o = Start();
    EXPECT_FALSE(TMenuCustomizer::IsItemShown(MenuClassic, 16227, o));
    EXPECT_FALSE(TMenuCustomizer::IsItemShown(MenuClassic, 16138, o));
    EXPECT_TRUE(TMenuCustomizer::IsItemShown(MenuTree, 16227, o)) << "the other menu is not affected";
    EXPECT_TRUE(TMenuCustomizer::IsItemShown(MenuClassic, 99999, o)) << "an unknown command counts as shown";

    QMenuBar bar;
    TMenuCustomizer builder;
    // BuildMenu works from the record passed to it, so a customizer made without a record is
    // enough here. The hidden 16227 is missing from "&Go", which leaves 16506, the separator and
    // 16507.
    builder.BuildMenu(MenuClassic, &bar, o);
    ASSERT_EQ(bar.actions().size(), 8);
    EXPECT_EQ(bar.actions()[3]->text(), "&Go");
    EXPECT_EQ(Commands(bar.actions()[3]->menu()), (QList<int>{16506, -1, 16507}));
    EXPECT_EQ(Commands(bar.actions()[5]->menu()), (QList<int>{16510, -1, 16511})) << "extras are not built";

    QMenuBar tree;
    builder.BuildMenu(MenuTree, &tree, o);
    // The choices are kept per menu: the tree menu still has the command that is hidden in the
    // classic one, and its text keeps the shortcut after the tab.
    EXPECT_TRUE(Commands(tree.actions()[3]->menu()).contains(16227));
    EXPECT_EQ(tree.actions()[3]->menu()->actions().last()->text(), "Tree &Down\tCtrl+D");
}

// A new capture keeps the choice of a record that did not move and shows one that did.
TEST_F(Customization, CaptureKeepsChoicesOfUnmovedRecords) {
    OptionsRecord o = Start();
    TMenuCustomizer edit(&o);
    edit.SetItemShown(MenuClassic, 16500, false);
    edit.SetItemShown(MenuClassic, 16227, false);
    edit.StoreToOptions(MenuClassic);

    menus.read = [](int id, MenuResource &m) {
        m = TestMenu(id);
        // The new item goes in after the first one of "&Go". Item 16500 lies in an earlier popup
        // and stays where it was, so it remains hidden; 16227 moves from the fourth to the fifth
        // place of its popup and comes back as shown.
        m.Popups[3].Items.insert(m.Popups[3].Items.begin() + 1, {16999, "New"});
        return true;
    };
    TMenuCustomizer::CaptureMenu(MenuClassic, o);
    EXPECT_FALSE(TMenuCustomizer::IsItemShown(MenuClassic, 16500, o));
    EXPECT_TRUE(TMenuCustomizer::IsItemShown(MenuClassic, 16227, o));
    EXPECT_TRUE(TMenuCustomizer::IsItemShown(MenuClassic, 16999, o));
}

TEST_F(Customization, EnumerationGivesPopupsItemsAndExtras) {
    OptionsRecord o = Start();
    TMenuCustomizer c(&o);
    // GetNextMenuItem takes no position from its caller, so the enumeration continues from a place
    // kept by the customizer. ReloadMenu sets up the list before the first call.
    c.ReloadMenu(MenuClassic);
    int id = 0;
    QString text;
    bool popup = false, shown = false;
    QStringList seen;
    int items = 0, popups = 0;
    while (c.GetNextMenuItem(MenuClassic, id, text, popup, shown)) {
        popup ? ++popups : ++items;
        if (seen.size() < 4)
            seen << text;
        EXPECT_TRUE(shown);
        EXPECT_NE(text, "Not Found");
    }
    EXPECT_EQ(popups, 8);
    // Two commands in each of eight popups, Tree Down and the 27 extras give 44 items. The popups
    // are counted apart.
    EXPECT_EQ(items, 16 + 1 + 27) << "separators are skipped";
    EXPECT_EQ(seen, (QStringList{"&File", "&File one", "&File two", "&Edit"}));

    missingMenus = true;
    // With no menu resource the enumeration does not come back empty: its first call succeeds and
    // gives the text "Not Found". A caller that just counts successes would take that for a real
    // entry.
    c.ReloadMenu(MenuClassic);
    ASSERT_EQ(c.GetNextMenuItem(MenuClassic, id, text, popup, shown), 1);
    EXPECT_EQ(text, "Not Found");
}

TEST_F(Customization, LanguageCommandsFollowTheAnnotationRight) {
    const OptionsRecord started = Start();
    for (int right : {0, 1}) {
        // Each pass starts from its own copy of the started record, so the right is the one thing
        // that differs between the two.
        OptionsRecord o = started;
        o.AnnotEditRight = qint16(right);
        QMenuBar bar;
        TMenuCustomizer c;
        c.BuildMenu(MenuClassic, &bar, o);
        // The extras go into popups that must already exist, so BuildMenu comes first. A right of
        // 0 puts the language commands under "&Service" (index 5), a right of 1 under "&Options"
        // (index 6).
        c.AppendExtraItems(ExtraGroupLanguages, &bar, o, MenuClassic);
        const QList<int> service = Commands(bar.actions()[5]->menu());
        const QList<int> options = Commands(bar.actions()[6]->menu());
        const QList<int> &target = right ? options : service;
        const QList<int> &other = right ? service : options;
        SCOPED_TRACE(right);
        ASSERT_GE(target.size(), 3);
        // The group is appended at the end behind a separator of its own, so the last three
        // entries identify it whatever stands before them.
        EXPECT_EQ(target.mid(target.size() - 3), (QList<int>{-1, 16122, 16120}));
        EXPECT_FALSE(other.contains(16122));
    }
}

TEST_F(Customization, PaneItemsComeAndGo) {
    OptionsRecord o = Start();
    TMenuCustomizer edit(&o);
    // An extra can be hidden before it is in the menu: the stored choice is consulted when the
    // pane's items are appended, and 16099 is then left out.
    edit.SetItemShown(MenuTree, 16099, false);
    edit.StoreToOptions(MenuTree);
    QMenuBar bar;
    edit.BuildMenu(MenuTree, &bar, o);
    const int before = Commands(bar.actions()[5]->menu()).size();
    edit.AppendExtraItems(ExtraGroupPdfPane, &bar, o, MenuTree);
    const QList<int> service = Commands(bar.actions()[5]->menu());
    EXPECT_FALSE(service.contains(16099));
    EXPECT_TRUE(service.contains(16207)) << "the tree menu adds the shared pane command";
    EXPECT_EQ(Commands(bar.actions()[7]->menu()).last(), 16221);
    TMenuCustomizer::RemovePaneItems(ExtraGroupPdfPane, &bar);
    // Separators count in this size too, so one left behind by the removal would show up as a
    // difference.
    EXPECT_EQ(Commands(bar.actions()[5]->menu()).size(), before);
    EXPECT_FALSE(Commands(bar.actions()[7]->menu()).contains(16221));
}

// Close PDF Pane (Close HTML Pane) chosen in the menu removes its own item while the item's signal runs:
// the menu goes on without it, and nothing reads the removed item.
TEST_F(Customization, ThePaneItemThatClosesThePaneRemovesItself) {
    const OptionsRecord o = Start();
    TMenuCustomizer edit;
    // The two panes have their own group and their own closing command, and go through the same
    // steps on a menu bar of their own.
    for (const auto &[group, close] :
         {std::pair{ExtraGroupPdfPane, 16020}, std::pair{ExtraGroupHtmlPane, 16019}}) {
        SCOPED_TRACE(close);
        QMenuBar bar;
        edit.BuildMenu(MenuTree, &bar, o);
        edit.AppendExtraItems(group, &bar, o, MenuTree);
        QMenu *service = bar.actions()[5]->menu();
        ASSERT_TRUE(Commands(service).contains(close));
        // The init-capture copies group because C++17 does not let a lambda capture a structured
        // binding directly. The slot runs inside trigger(), while the action is still sending its
        // signal.
        QObject::connect(&bar, &QMenuBar::triggered, &bar,
                         [&, group = group](QAction *) { TMenuCustomizer::RemovePaneItems(group, &bar); });
        for (QAction *a : service->actions())
            if (ActionCommand(a) == close) {
                a->trigger();
                // The loop has to stop here. It runs over a list of pointers taken before the
                // trigger, and the removal may have taken out this action and others of its group.
                break;
            }
        EXPECT_FALSE(Commands(service).contains(close));
        // Deletions put off with deleteLater are carried out now, while the bar still exists. No
        // event loop runs in this test to do it otherwise.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A stored list whose count is not the toolbar's standard count is rebuilt with every button shown;
// the lists of the two modes are checked each by itself.
TEST_F(Customization, ToolbarListOfTheWrongLengthIsReset) {
    {
        OptionsRecord o = Start();
        ToolbarList &main = o.View.Toolbars[0].Lists[ToolbarMain];
        // One short of the standard 18, so the list counts as unusable and the hidden first button
        // is expected back as shown. Lists whose count is right must keep their hidden buttons, as
        // the shopping list of mode 0 does.
        main.Count = 17;
        main.Buttons[0].Shown = 0;
        o.View.Toolbars[0].Lists[ToolbarShopping].Buttons[1].Shown = 0; // mode 0 in order
        // The shopping list has nine standard buttons. With 8 stored for mode 1 that list is
        // rebuilt, although the same toolbar of mode 0 is in order.
        o.View.Toolbars[1].Lists[ToolbarShopping].Count = 8;
        o.View.Toolbars[1].Lists[ToolbarShopping].Buttons[1].Shown = 0;
        o.View.Toolbars[0].Lists[ToolbarSecond].Buttons[3].Shown = 0;
        Exit(o);
    }
    const OptionsRecord o = Start();
    const ToolbarList &main = o.View.Toolbars[0].Lists[ToolbarMain];
    ASSERT_EQ(main.Count, 18);
    EXPECT_EQ(main.Buttons[0].Id, 16191);
    EXPECT_EQ(main.Buttons[0].Shown, 1);
    EXPECT_EQ(o.View.Toolbars[0].Lists[ToolbarShopping].Buttons[1].Shown, 0);
    EXPECT_EQ(o.View.Toolbars[1].Lists[ToolbarShopping].Count, 9);
    EXPECT_EQ(o.View.Toolbars[1].Lists[ToolbarShopping].Buttons[1].Shown, 1);
    EXPECT_EQ(o.View.Toolbars[0].Lists[ToolbarSecond].Buttons[3].Shown, 0);

    TToolbarCustomizer c(o);
    // The query shows the same split as the lists: the command is hidden in mode 0 and shown in
    // mode 1.
    EXPECT_FALSE(c.IsButtonShown(0, 289, 16075));
    EXPECT_TRUE(c.IsButtonShown(1, 327, 16075));
}

TEST_F(Customization, HideButtonsAlwaysHidesTheReservedCommand) {
    OptionsRecord o = Start();
    TToolbarCustomizer c(o);
    c.SetButtonShown(292, 0, 16150, false);
    QToolBar bar;
    // The toolbar is filled by hand with the command id as the action's data, which is where
    // HideButtons and the check below find it.
    for (int id : TToolbarCustomizer::DefaultButtons(292))
        bar.addAction(QString::number(id))->setData(id);
    c.HideButtons(&bar, 154, 292);
    for (QAction *a : bar.actions()) {
        const int id = ActionCommand(a);
        // Just 16150 was switched off by the test. 16260 disappears without having been touched,
        // and IsButtonShown agrees with what the bar shows.
        EXPECT_EQ(a->isVisible(), id != 16260 && id != 16150) << id;
    }
    EXPECT_FALSE(c.IsButtonShown(0, 292, 16260));

    // The enumeration gives each button once, with its flag.
    c.ResetCursor(292, 0);
    int id = 0, n = 0;
    QString text;
    bool shown = true;
    while (c.GetNextButton(292, 0, id, text, shown))
        ++n;
    EXPECT_EQ(n, 18);
}

// Damaged profile counts never reach beyond the record's areas.
TEST_F(Customization, StoredCountsAreBounded) {
    // Zeros under these two keys are what a completed first run leaves. They make Start read the
    // stored counts below instead of capturing the menus afresh.
    ProfileWriteInt("CC", "RM", 0);
    ProfileWriteInt("CC", "RT002", 0);
    ProfileWriteInt("MENUAP", "NBMT", 100000);
    ProfileWriteInt("MENUAP\\M_1", "TYPE", 100000);
    ProfileWriteInt("MENUTL", "NBMT", -3);
    ProfileWriteInt("TS\\S0\\TN", "NBB", 100000);
    OptionsRecord o = Start();
    // Too large a count is cut to the size of the record area, and a negative one becomes 0. The
    // toolbar list has the wrong length, so it falls back to its standard 18 buttons.
    EXPECT_EQ(o.View.Menus[0].Count, MaxMenuRecords);
    EXPECT_EQ(o.View.Menus[1].Count, 0);
    EXPECT_EQ(o.View.Toolbars[0].Lists[ToolbarMain].Count, 18);
    // Saving goes through the record by the same counts, so it has to cope with the bounded values
    // as well.
    Exit(o);
}

} // namespace
