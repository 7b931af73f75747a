// The click on a hotspot, the hotspot menu with its default action, and the detail screen.
#include "drawing/draw_options.h"
#include "drawing/draw_overlays.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pel_draw_window.h"
#include "platform/widgets/modal_dialog.h"
#include "util/widgets/language_menu.h"

#include <QElapsedTimer>
#include <QMenu>

#include <optional>

namespace {

// Turns a click on a hotspot into an action: ClickHotspot finds the hotspot and resolves its link,
// HotspotMenuItems turns the link into menu entries, and ShowHotspotMenu runs the menu and waits
// for the answer. The answer is a command number, offered to the document first and to the
// OverlayView service if the document does not take it. 0 means no command, and a menu closed that
// way within 400 ms starts the default action instead. The methods share the Link fields and the
// LinkKey and LinkAssemblyKey strings, so a link has to be resolved before they are read.
constexpr int CmdNoAction = 16124;
constexpr int CmdSee = 16256;
constexpr int CmdDetail = 16034;
constexpr int CmdAddToList = 16002;
constexpr int CmdReplace = 16157;
constexpr int CmdUserFields = 16238;
constexpr int CmdInterface = 16118;
constexpr int CmdTreeUp = 16228;
constexpr int CmdTopLevels = 16223;
constexpr int CmdParents = 16150;
constexpr int CmdWhere = 16250;
constexpr int CmdRecommended = 33121;
// The submenu entries of the internal numbers count up from here in row order: the first row gets
// 20000, the second 20001. The number carries nothing but the row's position, so whoever receives
// it depends on that order.
constexpr int CmdInternalFirst = 20000;

HotspotMenuItem Item(int command, const QString &text, bool enabled = true) {
    HotspotMenuItem i;
    i.command = command;
    i.text = text;
    i.enabled = enabled;
    return i;
}

HotspotMenuItem Separator() {
    HotspotMenuItem i;
    i.separator = true;
    return i;
}

// The lines in other languages go through `languages` (made at the first of them, in the menu's
// place of that line), drawn in their languages' fonts and colours.
void AddItems(QMenu &menu, const QList<HotspotMenuItem> &items, LanguageLooks *looks,
              std::optional<LanguageMenu> &languages) {
    // The order of the tests matters: a separator or a submenu title is built without its command
    // or enabled flag, and only what remains can be a language line or a plain entry.
    for (const HotspotMenuItem &i : items) {
        bool isSlot = false;
        // A language counts only when it reads as a number. An empty or non-numeric one falls
        // through to a plain entry.
        const int slot = i.language.toInt(&isSlot);
        if (i.separator) {
            menu.addSeparator();
        } else if (!i.submenu.isEmpty()) {
            // Without looks a submenu gets plain entries only, so its own LanguageMenu slot stays
            // empty.
            std::optional<LanguageMenu> none;
            AddItems(*menu.addMenu(i.text), i.submenu, nullptr, none);
        } else if (looks && isSlot) {
            if (!languages) {
                languages.emplace(*looks);
                languages->Attach(&menu, int(menu.actions().size()));
            }
            languages->AddItem(slot, i.text);
        } else {
            QAction *a = menu.addAction(i.text);
            a->setData(i.command);
            a->setEnabled(i.enabled);
        }
    }
}

} // namespace

int RunQtMenu(QWidget *owner, const QList<HotspotMenuItem> &items, QPoint screen, LanguageLooks *looks) {
    ModalDialog<QMenu> menu(owner);
    // Goes before the menu: its entries leave the menu first.
    std::optional<LanguageMenu> languages;
    AddItems(*menu, items, looks, languages);
    QAction *chosen = menu->exec(screen);
    // A dismissed menu and an entry whose data is 0 give the same result, so callers cannot tell
    // them apart.
    return chosen ? chosen->data().toInt() : 0;
}

// Returns 1 when a hotspot was hit, otherwise 0. `show` matters only when `detail` is 1; any other
// `detail` opens the menu.
int TPelDrawWindow::ClickHotspot(const QPoint *point, int show, int detail) {
    if (m_hotspots.empty() || !point)
        return 0;
    // Cleared before the hit test, so that a click beside the hotspots does not leave the previous
    // link's keys behind for HotspotDefaultAction.
    LinkKey.clear();
    LinkAssemblyKey.clear();
    LinkNavigationText.clear();
    const int hit = HitTestHotspot(point->x(), point->y());
    if (hit == 0)
        return 0;
    ResolveHotspotLink(hit, nullptr, 0);
    OverlayView &hooks = ::Service<OverlayView>::Get();
    if (ViewerOption(QStringLiteral("SY")))
        hooks.SyncItem(LinkPositionKey);
    if (detail == 1)
        ShowDetailScreen(show);
    else
        ShowHotspotMenu(point->x(), point->y(), 0, 0);
    return 1;
}

// Builds the entries from the resolved Link and runs nothing. `fromList` and `rowKind` describe
// the parts list row the menu was opened on; a click on the drawing passes 0 for both. Without
// overlays the list is empty.
QList<HotspotMenuItem> TPelDrawWindow::HotspotMenuItems(int fromList, int rowKind) {
    QList<HotspotMenuItem> items;
    if (!m_overlays)
        return items;
    DrawOverlays &data = OverlayData();
    OverlayView &hooks = ::Service<OverlayView>::Get();
    const auto opt = [](const char *name) { return ViewerOption(QString::fromLatin1(name)) != 0; };
    const QString listName = hooks.ShoppingListName();
    const QString addTo = QStringLiteral("Add to %1").arg(listName);
    if (!Link.LinkResolved) {
        // An unresolved link gets one line telling whether it had a key at all. Its command does
        // nothing, but being nonzero it still keeps the default action from running when the line
        // is chosen.
        items.append(Item(CmdNoAction, Link.LinkHasKey ? QStringLiteral("Not used on this model or S/N")
                                                       : QStringLiteral("Hot Spot not linked")));
    } else {
        QString line = Link.LinkCaption;
        // The number goes in front of the caption unless the remark is "P", which also hides the
        // internal number further down.
        if (!Link.LinkPartNo.isEmpty() && Link.LinkGlobalRemark != QLatin1String("P"))
            line = data.FormatByTemplate(Link.LinkFactNo, Link.LinkPartNo) + QLatin1Char(' ') + line;
        items.append(Item(CmdNoAction, line));
        if (!Link.LinkSeeNumber.isEmpty())
            items.append(Item(CmdSee, QStringLiteral("See ") +
                                          data.FormatByTemplate(Link.LinkSeeFactNo, Link.LinkSeeNumber) +
                                          QLatin1Char(' ') + Link.LinkSeeCaption));
        if (data.HasDictionary()) {
            const QString language = hooks.DataLanguage();
            for (const QString &other : data.OtherLanguages(language)) {
                // Disabled and with command 0, since the translation is only there to be read. The
                // language set on it is what lets AddItems draw it through LanguageMenu.
                HotspotMenuItem i = Item(0, data.DictText(Link.LinkDescriptionCode, other), false);
                i.language = other;
                items.append(i);
            }
        }
        if (opt("UIN") && !Link.LinkInternalNo.isEmpty() && Link.LinkGlobalRemark != QLatin1String("P"))
            items.append(Item(0, Link.LinkInternalNo));
        if (Link.LinkSameItemFollows && !fromList)
            items.append(Item(0, QStringLiteral("More ... See Parts List")));
        items.append(Separator());
        items.append(Item(CmdDetail, QStringLiteral("Detail Screen")));
        // INOARM hides both the add entry and its "Not Purchasable" counterpart, while Replace
        // depends on EWM instead.
        if (Link.LinkCanAdd && !opt("INOARM"))
            items.append(Item(CmdAddToList, addTo));
        else if (Link.LinkNotPurchasable && !opt("INOARM"))
            items.append(Item(CmdNoAction, QStringLiteral("Not Purchasable"), false));
        if (Link.LinkCanAdd && opt("EWM"))
            items.append(Item(CmdReplace, QStringLiteral("Re&place")));
        if (Link.LinkCanAdd && opt("UDFIM") && Link.LinkHasUserFields)
            items.append(Item(CmdUserFields, QStringLiteral("User Defined Fields")));
        if (Link.LinkHasServerText && opt("Z20"))
            items.append(Item(CmdInterface, hooks.InterfaceName()));
        if (data.HasInternalNumbersTable() && Link.LinkHasInternalRows) {
            const QStringList labels = hooks.MoreInternalNames();
            int command = CmdInternalFirst;
            for (const InternalNumberRow &row : data.InternalNumberRows(Link.LinkFactNo, Link.LinkPartNo)) {
                HotspotMenuItem popup = Item(0, row.code + QLatin1Char(' ') + row.interbis);
                // A label's first character names the code it belongs to and the rest is shown.
                // With code "A", interbis "123" and label "AName" the title becomes "A 123 Name".
                for (const QString &label : labels)
                    if (!label.isEmpty() && !row.code.isEmpty() && label.at(0) == row.code.at(0))
                        popup.text += QLatin1Char(' ') + label.mid(1);
                popup.submenu.append(Item(command++, addTo));
                items.append(popup);
            }
        }
    }
    const bool treeMode = hooks.TreeMode();
    // Stands outside the resolved branch, so a list row whose link did not resolve still gets the
    // tree entries.
    if (fromList && !treeMode && Link.LinkType == 0) {
        items.append(Item(CmdTreeUp, QStringLiteral("Tree Up")));
        items.append(Item(CmdTopLevels, QStringLiteral("Top Levels")));
        if (rowKind == 2) {
            items.append(Item(CmdParents, QStringLiteral("Parents")));
            items.append(Item(CmdWhere, QStringLiteral("Where")));
        }
    }
    if (Link.LinkResolved && data.HasRecommendedTable() && Link.LinkHasRecommended) {
        items.append(Separator());
        items.append(Item(CmdRecommended, QStringLiteral("Selection of Recommended Parts")));
    }
    return items;
}

// Shows the menu at a client position and blocks until it closes. A chosen command runs at once;
// closing without one is judged by how long the menu was open.
void TPelDrawWindow::ShowHotspotMenu(int x, int y, int fromList, int rowKind) {
    CursorHold = 0;
    OverlayView &hooks = ::Service<OverlayView>::Get();
    hooks.CloseAttachedTextWindow();
    const QList<HotspotMenuItem> items = HotspotMenuItems(fromList, rowKind);
    MenuFromList = fromList != 0;
    PopupShown = true;
    QElapsedTimer open;
    open.start();
    const QPoint screen = mapToGlobal(QPoint(x, y)) + QPoint(2, 2);
    const int command = RunMenu(items, screen);
    // Closed without a choice after 150 ms, a menu opened on the drawing leads to the default
    // action; after 600 ms it does not. Menus opened from the list never do.
    const bool quick = open.elapsed() < 400;
    if (command != 0)
        RunHotspotCommand(command);
    // A visible detail screen follows what the command did.
    if (command != 0 || fromList || !quick) {
        if (hooks.DetailScreenVisible())
            ShowDetailScreen(1);
        return;
    }
    HotspotDefaultAction();
}

int TPelDrawWindow::RunMenu(const QList<HotspotMenuItem> &items, QPoint screen) {
    OverlayView &hooks = ::Service<OverlayView>::Get();
    return hooks.RunMenu(this, items, screen);
}

// TPelDrawDoc takes the numbers in its own table, such as 16034 for the detail screen. It returns
// false for others, such as 16256, and they go on to the service.
void TPelDrawWindow::RunHotspotCommand(int command) {
    if (m_doc && m_doc->OnCommand(command))
        return;
    ::Service<OverlayView>::Get().Command(command);
}

// Tries the targets in fixed order: assembly, "See" reference, then part. The result tells which
// one was taken, with 0 when the link offers none.
int TPelDrawWindow::HotspotDefaultAction() {
    if (!LinkAssemblyKey.isEmpty()) {
        PostAppMessage(this, UM_GOTOPART, 0, 0);
        return 1;
    }
    if (!Link.LinkSeeNumber.isEmpty()) {
        RunHotspotCommand(CmdSee);
        return 2;
    }
    if (!LinkKey.isEmpty()) {
        // Z21 sends the part to the servers in place of opening its detail screen.
        if (ViewerOption(QStringLiteral("Z21"))) {
            SendPartToServers();
            return 3;
        }
        ShowDetailScreen(1);
        return 4;
    }
    return 0;
}

// Only a `show` of exactly 1 is passed on as true.
void TPelDrawWindow::ShowDetailScreen(int show) {
    OverlayView &hooks = ::Service<OverlayView>::Get();
    hooks.CloseAttachedTextWindow();
    hooks.DetailScreen(show == 1, Link.LinkResolved);
}
