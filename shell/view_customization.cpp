/*
 * Keeps the choice of visible menu items and toolbar buttons, and builds the menus from it. The
 * lists live in the options record; the customizers edit working copies, which reach the record
 * through StoreToOptions and StoreToolbar. At start the record is filled from the menu resource
 * and the built-in defaults, or from the profile once a flag there has been cleared. The walks
 * over items and buttons keep a cursor, which ReloadMenu or ResetCursor must set back before a new
 * pass. Translating menus and windows is separate and works directly on the Qt objects.
 */
#include "shell/view_customization.h"

#include "data/translation.h"
#include "platform/profile.h"
#include "shell/options_record.h"
#include "util/load_text.h"
#include "util/text_helpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

PELMORA_SERVICE_DEFINE(MenuResources)

namespace {

// The target is cleared first, so popups of a menu read earlier cannot remain in it.
bool LoadMenuResource(int menuId, MenuResource &menu) {
    menu = MenuResource{};
    return Service<MenuResources>::Get().ReadMenu(menuId, menu);
}

int MenuIndex(int menuId) {
    return menuId == MenuTree ? 1 : 0;
}

QString MenuSection(int menuId) {
    return menuId == MenuTree ? QStringLiteral("MENUTL") : QStringLiteral("MENUAP");
}

// Extras appended after the resource's own items of popups 5, 6 and 7.
const std::vector<int> ServiceExtras = {16138, 16137, 16091, 16197, 16094, 16096, 16099, 16098,
                                        16164, 16149, 16035, 16037, 16246, 16020, 16207, 16093,
                                        16095, 16206, 16174, 16192, 16163, 16242, 16019};
const std::vector<int> OptionsExtras = {16122, 16120};
const std::vector<int> ToolbarsExtras = {16221, 16220};

// Positions count from 0, so 5 is the sixth popup. The result is a reference, which is why the
// empty case needs a static list.
const std::vector<int> &ExtrasAfterPopup(int position) {
    static const std::vector<int> none;
    switch (position) {
    case 5:
        return ServiceExtras;
    case 6:
        return OptionsExtras;
    case 7:
        return ToolbarsExtras;
    default:
        return none;
    }
}

// The commands a pane adds to popup 5, in the order they appear there; RemovePaneItems takes out
// the same ones. Each also stands in ServiceExtras, which gives it a record. Without a record
// IsItemShown would always answer yes, and the item could not be hidden.
const std::vector<int> PdfPaneItems = {16094, 16096, 16099, 16098, 16164, 16149, 16035, 16037, 16246, 16020};
const std::vector<int> HtmlPaneItems = {16093, 16095, 16206, 16174, 16192, 16163, 16242, 16019};

// A popup's head has id 0 and holds the number of its records in TYPE: id 0 with TYPE 12 means
// that the next 12 records belong to this popup.
bool IsPopupRecord(const MenuRecord &r) {
    return r.R_ID == 0 && r.TYPE > 0;
}

// The command id travels in the action's data, where ActionCommand reads it back.
QAction *AddCommand(QMenu *menu, int id, const QString &text) {
    QAction *action = menu->addAction(text);
    action->setData(id);
    return action;
}

// Null for a position outside the bar and for an entry that has no menu, so callers must test the
// result.
QMenu *PopupAt(QMenuBar *bar, int position) {
    const QList<QAction *> actions = bar->actions();
    if (position < 0 || position >= actions.size())
        return nullptr;
    return actions[position]->menu();
}

// Submenus are searched too. actions() returns a list of its own, so taking actions out of the
// menu does not disturb the loop. An action that belongs to another object is only taken out, not
// deleted.
void RemoveCommand(QMenu *menu, int id) {
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu())
            RemoveCommand(sub, id);
        if (ActionCommand(action) == id) {
            menu->removeAction(action);
            // The command removing its own item (Close PDF Pane from the menu) runs inside the action's
            // signal: the action goes once that has returned.
            if (action->parent() == menu)
                action->deleteLater();
        }
    }
}

// Toolbars: the resource, the navigation mode (-1: one list per mode), the list slot, the profile name
// and the standard buttons.
struct ToolbarInfo {
    int Id;
    int Mode;
    ToolbarSlot Slot;
    const char *ProfileName;
    std::vector<int> Defaults;
};

// Toolbars 292 and 288 share a slot and a profile name but differ in mode, so their lists lie in
// set 0 and set 1; 289 and 327 do the same with the second slot. The three toolbars with mode -1
// have a list in both sets.
const std::vector<ToolbarInfo> &Toolbars() {
    static const std::vector<ToolbarInfo> toolbars = {
        {292,
         0,
         ToolbarMain,
         "TN",
         {16191, 16160, 16132, 16204, 16016, 16150, 16227, 16228, 16252, 16250, 16251, 16058, 16055, 16201,
          16031, 16013, 16260, 33100}},
        {288,
         1,
         ToolbarMain,
         "TN",
         {16191, 16225, 16224, 16016, 16227, 16150, 16226, 16058, 16055, 16201, 16031, 16013, 16260, 33100}},
        {289,
         0,
         ToolbarSecond,
         "TG",
         {16253, 16255, 16056, 16075, 16203, 16151, 16012, 16126, 16196, 16048, 16076, 16123, 16111, 16059,
          16078, 16015}},
        {327,
         1,
         ToolbarSecond,
         "TG",
         {16253, 16255, 16056, 16075, 16203, 16151, 16012, 16126, 16196, 16048, 16076, 16123, 16111, 16059,
          16078, 16015}},
        {353, -1, ToolbarShopping, "TR", {16180, 16177, 16179, 16021, 16077, 16003, 16006, 16004, 16005}},
        {367,
         -1,
         ToolbarHtml,
         "THTML",
         {16137, 16091, 16093, 16095, 16206, 16174, 16192, 16163, 16019, 16242, 16207}},
        {366,
         -1,
         ToolbarPdf,
         "TPDF",
         {16138, 16094, 16099, 16098, 16096, 16164, 16149, 16035, 16037, 16020, 16246, 16207}},
    };
    return toolbars;
}

const ToolbarInfo *FindToolbar(int toolbarId) {
    for (const ToolbarInfo &t : Toolbars())
        if (t.Id == toolbarId)
            return &t;
    return nullptr;
}

// The set a toolbar's list lives in: its own mode, or the one asked for when it has one list per mode.
int ToolbarMode(const ToolbarInfo &t, int mode) {
    return t.Mode >= 0 ? t.Mode : (mode != 0 ? 1 : 0);
}

// Null for an unknown toolbar. The mode counts only for toolbars with mode -1: asking for 292 in
// mode 1 still gives the list in set 0.
ToolbarList *ListIn(std::array<ToolbarSet, 2> &sets, int toolbarId, int mode) {
    const ToolbarInfo *t = FindToolbar(toolbarId);
    return t ? &sets[ToolbarMode(*t, mode)].Lists[t->Slot] : nullptr;
}

// Toolbar 288 gives "TS\S1\TN" in either mode, and 367 in mode 0 gives "TS\S0\THTML". Loading and
// saving both take the name from here, so they meet at the same place.
QString ToolbarSection(const ToolbarInfo &t, int mode) {
    return QStringLiteral("TS\\S%1\\%2").arg(ToolbarMode(t, mode)).arg(QLatin1String(t.ProfileName));
}

// Every default button starts as shown. The defaults must fit into Buttons, as the room is not
// tested here.
void FillDefaults(ToolbarList &list, const std::vector<int> &defaults) {
    list = ToolbarList{};
    for (int id : defaults)
        list.Buttons[list.Count++] = ToolbarButton{id, 1};
}

// Every stored list: the fixed-mode toolbars once, the shared ones for both modes.
template <typename F> void ForEachStoredList(F f) {
    // The seven toolbars give ten calls: four with a fixed mode, and three that are visited twice.
    for (const ToolbarInfo &t : Toolbars()) {
        if (t.Mode >= 0) {
            f(t, t.Mode);
        } else {
            f(t, 0);
            f(t, 1);
        }
    }
}

} // namespace

// 0 stands for "no command": a null action, one without data and one whose data is not a number
// all give it.
int ActionCommand(const QAction *action) {
    bool ok = false;
    const int id = action ? action->data().toInt(&ok) : 0;
    return ok ? id : 0;
}

// Reaches two levels, the entries of the menu and those of their submenus; anything deeper keeps
// its text. The result is the number of top entries, and it is the same when no translation is
// active.
int TranslateMenu(QWidget *menu) {
    if (!menu)
        return 0;
    const QList<QAction *> items = menu->actions();
    if (!TranslationState.TranslationActive)
        return int(items.size());
    for (QAction *item : items) {
        QString text = item->text();
        if (TranslateMenuItemText(text, false))
            item->setText(text);
        if (QMenu *sub = item->menu()) {
            for (QAction *subItem : sub->actions()) {
                QString subText = subItem->text();
                if (!subItem->isSeparator() && TranslateMenuItemText(subText, true))
                    subItem->setText(subText);
            }
        }
    }
    return int(items.size());
}

void TranslateWindowTexts(QWidget *window) {
    if (!window || !TranslationState.TranslationActive)
        return;
    QString caption = window->windowTitle();
    if (TranslateText(caption))
        window->setWindowTitle(caption);
    // The setter runs only when a translation was made, so other texts are not touched.
    const auto translate = [](const QString &text, auto set) {
        QString t = text;
        if (TranslateWindowText(t))
            set(t);
    };
    // Finds children at any depth. Widgets of other kinds, such as line edits, are passed over, so
    // text typed by the user is not translated.
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (auto *button = qobject_cast<QAbstractButton *>(child))
            translate(button->text(), [button](const QString &t) { button->setText(t); });
        else if (auto *label = qobject_cast<QLabel *>(child))
            translate(label->text(), [label](const QString &t) { label->setText(t); });
        else if (auto *group = qobject_cast<QGroupBox *>(child))
            translate(group->title(), [group](const QString &t) { group->setTitle(t); });
    }
}

// ---- menus

TMenuCustomizer::TMenuCustomizer(OptionsRecord *options) : options_(options) {
    // A null record is allowed: the lists then keep their initial state and StoreToOptions does
    // nothing. The pointer itself is kept, so a record that is given must outlive the customizer.
    if (options_)
        LoadFromOptions(*options_);
}

void TMenuCustomizer::LoadFromOptions(const OptionsRecord &options) {
    lists_ = options.View.Menus;
}

const MenuRecordList &TMenuCustomizer::List(int menuId) const {
    return lists_[MenuIndex(menuId)];
}

MenuRecordList &TMenuCustomizer::WorkList(int menuId) {
    return lists_[MenuIndex(menuId)];
}

void TMenuCustomizer::InitializeMenus(OptionsRecord &options) {
    // A profile without RM counts as a first start and takes the menus from the resource. That
    // fills only the record: SaveMenus has to run before the next start, which would otherwise
    // find no popups in the profile.
    if (ProfileGetInt(QStringLiteral("CC"), QStringLiteral("RM"), 1) != 0) {
        CaptureMenu(MenuClassic, options);
        CaptureMenu(MenuTree, options);
        ProfileWriteInt(QStringLiteral("CC"), QStringLiteral("RM"), 0);
    } else {
        LoadMenuFromProfile(MenuClassic, options);
        LoadMenuFromProfile(MenuTree, options);
    }
}

// Rebuilds a menu's flat list from the resource: for each popup a head, then its own items, then
// the extras of that position.
void TMenuCustomizer::CaptureMenu(int menuId, OptionsRecord &options) {
    MenuResource menu;
    LoadMenuResource(menuId, menu);
    MenuRecordList &list = options.View.Menus[MenuIndex(menuId)];
    // A stored choice is kept only where the same command stood at the same place before.
    const int previousCount = std::clamp(list.Count, 0, MaxMenuRecords);
    list.Count = 0;
    list.PopupCount = 0;

    // Only Count was reset, so Records still holds the earlier entry at this index until it is
    // overwritten. If index 3 held 16120 with ACT 0 and receives 16120 again, it stays hidden; if
    // it receives 16122, ACT becomes 1.
    const auto put = [&](int id, int type) {
        MenuRecord &r = list.Records[list.Count];
        const bool same = list.Count < previousCount && r.R_ID == id;
        r.ACT = same ? r.ACT : 1;
        r.R_ID = id;
        r.TYPE = type;
        ++list.Count;
    };

    for (int p = 0; p < int(menu.Popups.size()) && list.Count < MaxMenuRecords; ++p) {
        const MenuResourcePopup &popup = menu.Popups[p];
        const std::vector<int> &extras = ExtrasAfterPopup(p);
        // The records must fit; a popup that does not fit whole keeps what fits.
        const int room = MaxMenuRecords - list.Count - 1;
        // One place is already set aside for the head, and own items go before extras. With room
        // for 10, a popup with 8 items and 23 extras keeps all 8 items and the first 2 extras.
        const int items = std::min<int>(int(popup.Items.size()), room);
        const int extraCount = std::min<int>(int(extras.size()), room - items);
        MenuRecord &head = list.Records[list.Count++];
        // The head counts the records really stored, not those in the resource, because BuildMenu
        // uses TYPE to step to the next head.
        head = MenuRecord{0, items + extraCount, 1};
        ++list.PopupCount;
        for (int i = 0; i < items; ++i)
            put(popup.Items[i].Id, popup.Items[i].Text.isEmpty() ? MenuTypeSeparator : MenuTypeCommand);
        // The separate type makes BuildMenu pass over these records; AppendExtraItems adds their
        // commands later.
        for (int i = 0; i < extraCount; ++i)
            put(extras[i], MenuTypeExtra);
    }
}

// Reads what SaveMenus wrote. Popups and records are numbered from 1, so the second record of the
// first classic popup is in "MENUAP\M_1\MC_2".
void TMenuCustomizer::LoadMenuFromProfile(int menuId, OptionsRecord &options) {
    const QString section = MenuSection(menuId);
    MenuRecordList &list = options.View.Menus[MenuIndex(menuId)];
    list = MenuRecordList{};
    const int popups = std::clamp(ProfileGetInt(section, QStringLiteral("NBMT"), 0), 0, MaxMenuRecords);
    const auto read = [&](const QString &name) {
        MenuRecord r;
        r.R_ID = ProfileGetInt(name, QStringLiteral("R_ID"), 0);
        r.TYPE = ProfileGetInt(name, QStringLiteral("TYPE"), 0);
        // A record without an ACT entry counts as shown.
        r.ACT = ProfileGetInt(name, QStringLiteral("ACT"), 1);
        return r;
    };
    for (int p = 1; p <= popups && list.Count < MaxMenuRecords; ++p) {
        const QString popupSection = QStringLiteral("%1\\M_%2").arg(section).arg(p);
        MenuRecord head = read(popupSection);
        const int room = MaxMenuRecords - list.Count - 1;
        // The inner loop trusts this number and does not test the room itself. With 5 places left
        // after the head, a stored TYPE of 900 becomes 5.
        head.TYPE = std::clamp(head.TYPE, 0, room);
        list.Records[list.Count++] = head;
        ++list.PopupCount;
        for (int c = 1; c <= head.TYPE; ++c)
            list.Records[list.Count++] = read(QStringLiteral("%1\\MC_%2").arg(popupSection).arg(c));
    }
}

void TMenuCustomizer::SaveMenus(const OptionsRecord &options) {
    for (int menuId : {MenuClassic, MenuTree}) {
        const QString section = MenuSection(menuId);
        const MenuRecordList &list = options.View.Menus[MenuIndex(menuId)];
        ProfileWriteInt(section, QStringLiteral("NBMT"), list.PopupCount);
        int popup = 0, record = 0;
        QString name;
        const int count = std::clamp(list.Count, 0, MaxMenuRecords);
        for (int i = 0; i < count; ++i) {
            const MenuRecord &r = list.Records[i];
            // A head opens the next section and restarts the record count. The flat list head, A,
            // B, head, C is written to M_1, M_1\MC_1, M_1\MC_2, M_2 and M_2\MC_1.
            if (IsPopupRecord(r)) {
                name = QStringLiteral("%1\\M_%2").arg(section).arg(++popup);
                record = 0;
            } else {
                name = QStringLiteral("%1\\M_%2\\MC_%3").arg(section).arg(popup).arg(++record);
            }
            ProfileWriteInt(name, QStringLiteral("R_ID"), r.R_ID);
            ProfileWriteInt(name, QStringLiteral("TYPE"), r.TYPE);
            ProfileWriteInt(name, QStringLiteral("ACT"), r.ACT);
        }
    }
}

void TMenuCustomizer::StoreToOptions(int menuId) {
    if (options_)
        options_->View.Menus[MenuIndex(menuId)] = WorkList(menuId);
}

// Starts a walk with GetNextMenuItem. Only the cursor is kept per menu; the loaded resource and
// the current popup are shared, and BuildMenu replaces the resource too. So one walk must be
// finished before the other menu is walked or built.
void TMenuCustomizer::ReloadMenu(int menuId) {
    LoadMenuResource(menuId, menu_);
    cursor_[MenuIndex(menuId)] = 0;
    currentPopup_ = -1;
}

// Returns 1 with the outputs filled, or 0 at the end of the list with the outputs untouched.
// Separators are passed over, so the caller receives popup heads and commands only.
int TMenuCustomizer::GetNextMenuItem(int menuId, int &id, QString &text, bool &isPopup, bool &shown) {
    const MenuRecordList &list = WorkList(menuId);
    int &cursor = cursor_[MenuIndex(menuId)];
    const int count = std::clamp(list.Count, 0, MaxMenuRecords);
    while (cursor < count && list.Records[cursor].TYPE == MenuTypeSeparator)
        ++cursor;
    if (cursor >= count)
        return 0;
    const MenuRecord &r = list.Records[cursor++];
    id = r.R_ID;
    shown = r.ACT != 0;
    const QString notFound = QStringLiteral("Not Found");
    if (IsPopupRecord(r)) {
        // Counts the heads met so far. ReloadMenu set it to -1, so the first head takes the text
        // of popup 0.
        ++currentPopup_;
        isPopup = true;
        text = currentPopup_ < int(menu_.Popups.size()) ? menu_.Popups[currentPopup_].Text : notFound;
        return 1;
    }
    isPopup = false;
    if (currentPopup_ < 0 || currentPopup_ >= int(menu_.Popups.size())) {
        text = notFound;
        return 1;
    }
    const auto &items = menu_.Popups[currentPopup_].Items;
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const MenuResourceItem &item) { return item.Id == r.R_ID; });
    // Extras are usually not among the popup's own items in the resource, so their text is loaded
    // by command id.
    text = it != items.end() ? it->Text : LoadText(r.R_ID);
    return 1;
}

// Changes the first record with this command, and only in the working list. Heads are excluded,
// because their id 0 is not a command.
void TMenuCustomizer::SetItemShown(int menuId, int commandId, bool shown) {
    MenuRecordList &list = WorkList(menuId);
    const int count = std::clamp(list.Count, 0, MaxMenuRecords);
    for (int i = 0; i < count; ++i) {
        if (!IsPopupRecord(list.Records[i]) && list.Records[i].R_ID == commandId) {
            list.Records[i].ACT = shown ? 1 : 0;
            return;
        }
    }
}

// Reads the record, not the working list, so edits count only once they are stored. A command
// without a record counts as shown.
bool TMenuCustomizer::IsItemShown(int menuId, int commandId, const OptionsRecord &options) {
    const MenuRecordList &list = options.View.Menus[MenuIndex(menuId)];
    const int count = std::clamp(list.Count, 0, 140);
    for (int i = 0; i < count; ++i)
        if (list.Records[i].R_ID == commandId && !IsPopupRecord(list.Records[i]))
            return list.Records[i].ACT != 0;
    return true;
}

// Empties the bar and fills it again from the record. The extras are left out, so AppendExtraItems
// has to follow for each group that is wanted.
void TMenuCustomizer::BuildMenu(int menuId, QMenuBar *bar, const OptionsRecord &options) {
    LoadMenuResource(menuId, menu_);
    bar->clear();
    const MenuRecordList &list = options.View.Menus[MenuIndex(menuId)];
    const int count = std::clamp(list.Count, 0, MaxMenuRecords);
    int i = 0;
    for (int p = 0; p < list.PopupCount && i < count; ++p) {
        const MenuResourcePopup *source = p < int(menu_.Popups.size()) ? &menu_.Popups[p] : nullptr;
        QMenu *popup = bar->addMenu(source ? source->Text : QStringLiteral("Not Found"));
        const int records = IsPopupRecord(list.Records[i]) ? list.Records[i].TYPE : 0;
        ++i;
        // i runs through the flat list and c through this popup. Hidden records and extras still
        // move both on, so i ends on the next head: a head at 0 with TYPE 12 puts the next one at
        // 13.
        for (int c = 0; c < records && i < count; ++c, ++i) {
            const MenuRecord &r = list.Records[i];
            if (r.ACT != 1 || r.TYPE == MenuTypeExtra)
                continue;
            if (r.TYPE == MenuTypeSeparator) {
                popup->addSeparator();
                continue;
            }
            QString text;
            // Separators keep their place in the list, so c also indexes the resource's items.
            // Comparing the ids guards against a resource whose order differs from the stored
            // records; the text is then loaded by id instead of being taken from the wrong item.
            if (source && c < int(source->Items.size()) && source->Items[c].Id == r.R_ID)
                text = source->Items[c].Text;
            else
                text = LoadText(r.R_ID);
            AddCommand(popup, r.R_ID, text);
        }
    }
}

// Adds the commands of one group that are not hidden in the record. It does not look for items
// already present, so adding a pane's group again without RemovePaneItems in between would double
// them.
void TMenuCustomizer::AppendExtraItems(int group, QMenuBar *bar, const OptionsRecord &options, int menuId) {
    // Accepts a null menu, so the result of PopupAt can be passed on untested.
    const auto addShown = [&](QMenu *menu, int id) {
        if (menu && IsItemShown(menuId, id, options))
            AddCommand(menu, id, LoadText(id));
    };
    switch (group) {
    case ExtraGroupLanguages: {
        QMenu *menu = PopupAt(bar, options.AnnotEditRight ? 6 : 5);
        if (!menu)
            return;
        menu->addSeparator();
        addShown(menu, 16122);
        addShown(menu, 16120);
        break;
    }
    case ExtraGroupService: {
        QMenu *menu = PopupAt(bar, 5);
        if (!menu)
            return;
        menu->addSeparator();
        for (int id : {16138, 16137, 16091, 16197})
            addShown(menu, id);
        menu->addSeparator();
        break;
    }
    case ExtraGroupPdfPane:
    case ExtraGroupHtmlPane: {
        const bool pdf = group == ExtraGroupPdfPane;
        QMenu *service = PopupAt(bar, 5);
        for (int id : pdf ? PdfPaneItems : HtmlPaneItems)
            addShown(service, id);
        if (menuId == MenuTree)
            addShown(service, 16207);
        addShown(PopupAt(bar, 7), pdf ? 16221 : 16220);
        break;
    }
    default:
        break;
    }
}

// Searches every popup of the bar. The two ids added to each list are those that AppendExtraItems
// places apart from the pane's own items. For any other group the list stays empty and nothing is
// removed.
void TMenuCustomizer::RemovePaneItems(int group, QMenuBar *bar) {
    std::vector<int> ids;
    if (group == ExtraGroupPdfPane) {
        ids = PdfPaneItems;
        ids.insert(ids.end(), {16207, 16221});
    } else if (group == ExtraGroupHtmlPane) {
        ids = HtmlPaneItems;
        ids.insert(ids.end(), {16207, 16220});
    }
    for (QAction *action : bar->actions())
        if (QMenu *menu = action->menu())
            for (int id : ids)
                RemoveCommand(menu, id);
}

// ---- toolbars

TToolbarCustomizer::TToolbarCustomizer(const OptionsRecord &options) : sets_(options.View.Toolbars) {}

const std::vector<int> &TToolbarCustomizer::DefaultButtons(int toolbarId) {
    static const std::vector<int> none;
    const ToolbarInfo *t = FindToolbar(toolbarId);
    return t ? t->Defaults : none;
}

// Shares the lookup of WorkList; the result is handed out as const, so the cast gives callers no
// way to change the list.
const ToolbarList &TToolbarCustomizer::List(int toolbarId, int mode) const {
    return const_cast<TToolbarCustomizer *>(this)->WorkList(toolbarId, mode);
}

// An unknown toolbar gets a shared blank list that is emptied at each such request. Callers need
// no null test, and whatever they write to it reaches no real toolbar.
ToolbarList &TToolbarCustomizer::WorkList(int toolbarId, int mode) {
    static ToolbarList empty;
    ToolbarList *list = ListIn(sets_, toolbarId, mode);
    if (!list) {
        empty = ToolbarList{};
        return empty;
    }
    return *list;
}

void TToolbarCustomizer::InitializeToolbars(OptionsRecord &options) {
    // Works like the flag of the menus: without RT002 the defaults are used, and SaveToolbars must
    // have stored them before the next start reads the profile.
    if (ProfileGetInt(QStringLiteral("CC"), QStringLiteral("RT002"), 1) != 0) {
        options.View.Toolbars = {};
        ForEachStoredList([&](const ToolbarInfo &t, int mode) {
            FillDefaults(*ListIn(options.View.Toolbars, t.Id, mode), t.Defaults);
        });
        ProfileWriteInt(QStringLiteral("CC"), QStringLiteral("RT002"), 0);
    } else {
        ForEachStoredList(
            [&](const ToolbarInfo &t, int mode) { LoadToolbarFromProfile(t.Id, mode, options); });
    }
}

// Works on the given record, or on the working copies when options is null.
void TToolbarCustomizer::FillDefaultButtons(int toolbarId, OptionsRecord *options) {
    const ToolbarInfo *t = FindToolbar(toolbarId);
    if (!t)
        return;
    std::array<ToolbarSet, 2> &sets = options ? options->View.Toolbars : sets_;
    for (int mode : {0, 1}) {
        // ListIn ignores the mode for these toolbars, so without this test the same list would be
        // handled twice.
        if (t->Mode >= 0 && mode != t->Mode)
            continue;
        ToolbarList &list = *ListIn(sets, toolbarId, mode);
        // Only a wrong count causes a refill, which shows all buttons again. Toolbar 353 has 9
        // defaults: a list of 8 is replaced, while a list of 9 keeps its order and its hidden
        // buttons.
        if (list.Count != int(t->Defaults.size()))
            FillDefaults(list, t->Defaults);
    }
}

void TToolbarCustomizer::SaveToolbars(const OptionsRecord &options) {
    ForEachStoredList([&](const ToolbarInfo &t, int mode) { SaveToolbarToProfile(t.Id, mode, options); });
}

void TToolbarCustomizer::LoadToolbarFromProfile(int toolbarId, int mode, OptionsRecord &options) {
    const ToolbarInfo *t = FindToolbar(toolbarId);
    if (!t)
        return;
    ToolbarList &list = *ListIn(options.View.Toolbars, toolbarId, mode);
    list = ToolbarList{};
    const QString section = ToolbarSection(*t, mode);
    // A stored count beyond the list's room is kept as the count (so that the list is refilled), but
    // only the buttons that fit are read.
    list.Count = ProfileGetInt(section, QStringLiteral("NBB"), 0);
    const int n = std::clamp(list.Count, 0, MaxToolbarButtons);
    // Buttons are numbered from 0, unlike the menu records. A button with missing entries becomes
    // id 0 and hidden, whereas a menu record without ACT is shown.
    for (int i = 0; i < n; ++i) {
        const QString button = QStringLiteral("%1\\B_%2").arg(section).arg(i);
        list.Buttons[i].Shown = qint16(ProfileGetInt(button, QStringLiteral("ACT"), 0));
        list.Buttons[i].Id = ProfileGetInt(button, QStringLiteral("ID"), 0);
    }
}

void TToolbarCustomizer::SaveToolbarToProfile(int toolbarId, int mode, const OptionsRecord &options) {
    const ToolbarInfo *t = FindToolbar(toolbarId);
    if (!t)
        return;
    const ToolbarList &list = options.View.Toolbars[ToolbarMode(*t, mode)].Lists[t->Slot];
    const QString section = ToolbarSection(*t, mode);
    const int n = std::clamp(list.Count, 0, MaxToolbarButtons);
    // The limited count is written, so a Count beyond the room is not stored again. Entries left
    // from a longer list stay in the profile but are not read, as loading stops at this count.
    ProfileWriteInt(section, QStringLiteral("NBB"), n);
    for (int i = 0; i < n; ++i) {
        const QString button = QStringLiteral("%1\\B_%2").arg(section).arg(i);
        ProfileWriteInt(button, QStringLiteral("ID"), list.Buttons[i].Id);
        ProfileWriteInt(button, QStringLiteral("ACT"), list.Buttons[i].Shown);
    }
}

// Replaces the working copy, so changes to this toolbar that were not stored are lost.
void TToolbarCustomizer::LoadToolbar(int toolbarId, int mode, const OptionsRecord &options) {
    ToolbarList *target = ListIn(sets_, toolbarId, mode);
    const ToolbarInfo *t = FindToolbar(toolbarId);
    if (target && t)
        *target = options.View.Toolbars[ToolbarMode(*t, mode)].Lists[t->Slot];
}

// The counterpart of LoadToolbar. It changes only the record; the profile is written by
// SaveToolbars.
void TToolbarCustomizer::StoreToolbar(int toolbarId, int mode, OptionsRecord &options) const {
    const ToolbarInfo *t = FindToolbar(toolbarId);
    if (t)
        options.View.Toolbars[ToolbarMode(*t, mode)].Lists[t->Slot] = List(toolbarId, mode);
}

void TToolbarCustomizer::ResetCursor(int toolbarId, int mode) {
    if (const ToolbarInfo *t = FindToolbar(toolbarId))
        cursor_[ToolbarMode(*t, mode)][t->Slot] = 0;
}

int TToolbarCustomizer::GetNextButton(int toolbarId, int mode, int &id, QString &text, bool &shown) {
    const ToolbarInfo *t = FindToolbar(toolbarId);
    if (!t)
        return 0;
    // Each set and slot has its own cursor, so walks over different lists do not disturb each
    // other.
    int &cursor = cursor_[ToolbarMode(*t, mode)][t->Slot];
    const ToolbarList &list = List(toolbarId, mode);
    if (cursor >= std::clamp(list.Count, 0, MaxToolbarButtons))
        return 0;
    const ToolbarButton &b = list.Buttons[cursor++];
    id = b.Id;
    text = SkipFirstLine(LoadText(b.Id));
    shown = b.Shown != 0;
    return 1;
}

// Changes the first button with this id in the working copy. An unknown toolbar or command leaves
// everything as it is.
void TToolbarCustomizer::SetButtonShown(int toolbarId, int mode, int commandId, bool shown) {
    ToolbarList &list = WorkList(toolbarId, mode);
    const int n = std::clamp(list.Count, 0, MaxToolbarButtons);
    for (int i = 0; i < n; ++i) {
        if (list.Buttons[i].Id == commandId) {
            list.Buttons[i].Shown = shown ? 1 : 0;
            return;
        }
    }
}

// The mode comes before the toolbar here, the reverse of the neighbouring methods; both are int,
// so swapped arguments would compile. A command that is not in the list counts as hidden, unlike
// in IsItemShown.
bool TToolbarCustomizer::IsButtonShown(int mode, int toolbarId, int commandId) const {
    const ToolbarList &list = List(toolbarId, mode);
    const int n = std::clamp(list.Count, 0, MaxToolbarButtons);
    for (int i = 0; i < n; ++i)
        if (list.Buttons[i].Id == commandId)
            return list.Buttons[i].Shown != 0;
    return false;
}

// Applies the working list to a bar whose actions carry their command ids. It only hides: an
// action hidden by an earlier call stays hidden, even if its button has been switched on since.
void TToolbarCustomizer::HideButtons(QToolBar *bar, int modeCode, int toolbarId) {
    // Mode code 153 selects set 1 and any other value set 0.
    const int mode = modeCode == 153 ? 1 : 0;
    ToolbarList &list = WorkList(toolbarId, mode);
    const int n = std::clamp(list.Count, 0, MaxToolbarButtons);
    for (int i = 0; i < n; ++i) {
        ToolbarButton &b = list.Buttons[i];
        // This button is hidden whatever the list says. The mark goes into the working copy, so a
        // later StoreToolbar carries it into the record.
        if (b.Id == 16260)
            b.Shown = 0;
        if (b.Shown != 0)
            continue;
        for (QAction *action : bar->actions())
            if (ActionCommand(action) == b.Id)
                action->setVisible(false);
    }
}
