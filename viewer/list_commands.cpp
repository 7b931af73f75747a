/*
 * Decides which list and view commands are enabled or checked, and carries them out through the
 * frame and the view. IsEnabled and IsChecked read the state afresh on each call, and Run sends a
 * command id to its handler. The three highlighting views share the options VR, VPT and VF, which
 * the handlers keep mutually exclusive. Repair and replace set a global mark before the list is
 * written. The tool tips come from the string table's entry of the command's id.
 */
#include "viewer/list_commands.h"

#include "data/tables/shop_list_table.h"
#include "data/translation.h"
#include "platform/message_box.h"
#include "res/string_table.h"
#include "shopping/csv_import.h"
#include "shopping/list_commands.h"
#include "shopping/order_form.h"
#include "shopping/shop_services.h"
#include "util/load_text.h"

#include <algorithm>

// Both marks are set before WriteList(1) is called, so they already hold while the list is being
// written.
bool RepairMark = false;
bool ReplaceMark = false;

namespace {

// The two lists share no id. IsEnabled looks here before its switch, so an id added to either is
// governed by its pane alone.
constexpr int PdfCommands[] = {16020, 16035, 16037, 16094, 16096, 16098, 16099, 16149, 16164};
constexpr int HtmlCommands[] = {16093, 16095, 16163, 16174, 16192, 16206};

// The binary search needs the table sorted by ascending id. It stops at the first id not below the
// one sought, so with entries 10 and 20 a search for 15 lands on 20; the second comparison turns
// that into a null string.
QString UntranslatedText(int id) {
    const auto entries = StringTableEntries();
    const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                     [](const StringTableEntry &e, int key) { return e.id < key; });
    return it == entries.end() || it->id != id ? QString() : QString::fromUtf8(it->text);
}

} // namespace

bool IsPdfPaneCommand(int command) {
    return std::find(std::begin(PdfCommands), std::end(PdfCommands), command) != std::end(PdfCommands);
}

bool IsHtmlPaneCommand(int command) {
    return std::find(std::begin(HtmlCommands), std::end(HtmlCommands), command) != std::end(HtmlCommands);
}

bool TListCommands::IsEnabled(int command) const {
    // The PDF commands need their pane both shown and chosen, the HTML commands just chosen;
    // CmdSwitchPane adds the shown test for HTML itself.
    const bool pdf = m_frame.PdfPaneShown() && m_frame.ChosenServicePane() == 1;
    const bool html = m_frame.ChosenServicePane() == 2;
    if (IsPdfPaneCommand(command))
        return pdf;
    if (IsHtmlPaneCommand(command))
        return html;
    switch (command) {
    case CmdEmail:
    case CmdRepair:
    case CmdReplace:
        // A null TabShopList means no list is open, the state RequireOpenList guards against in
        // the handlers.
        return TabShopList != nullptr;
    case CmdEamInterface:
        return TabShopList != nullptr && m_frame.Option(QStringLiteral("EWM")) != 0;
    case CmdListRevisions:
        return m_frame.CurrentItemHasRevisions();
    case CmdSetSnModel:
        // Disabled in one case: tree mode with a history that is not empty. Outside tree mode the
        // history does not matter.
        return !(m_view.TreeMode() && m_frame.ItemHistoryCount() != 0);
    case CmdSwitchPane:
        return m_view.TreeMode() && (pdf || (m_frame.HtmlPaneShown() && html));
    case CmdAddBomMembers:
        return false;
    case CmdNew:
    case CmdLoad:
    case CmdEdit:
    case CmdPrice:
    case CmdImportAscii:
    case CmdBatchPrint:
    case CmdSelectRegion:
    case CmdAddAndSend:
    case CmdViewPartsInList:
    case CmdViewPartsType:
    case CmdViewManufPartsType:
    case CmdDefinePartsTypes:
        return true;
    default:
        return false;
    }
}

// At most one of these three is checked after any of their handlers has run, as each clears the
// other two options.
bool TListCommands::IsChecked(int command) const {
    switch (command) {
    case CmdViewPartsInList:
        return m_frame.Option(QStringLiteral("VR")) != 0;
    case CmdViewPartsType:
        return m_frame.Option(QStringLiteral("VPT")) != 0;
    case CmdViewManufPartsType:
        return m_frame.Option(QStringLiteral("VF")) != 0;
    default:
        return false;
    }
}

// True means the command was recognised, not that it succeeded: a handler may return early, say
// when no list is open. IsEnabled is not consulted here, so callers do that themselves.
// CmdEamInterface is not handled here, because OnEamInterface needs the button's position.
bool TListCommands::Run(int command) {
    switch (command) {
    case CmdNew:
        OnShoppingListNew();
        return true;
    case CmdLoad:
        OnShoppingListLoad();
        return true;
    case CmdEdit:
    case CmdPrice:
        OnShoppingListEdit();
        return true;
    case CmdImportAscii:
        OnShoppingListImportAscii();
        return true;
    case CmdEmail:
        OnShoppingListEmail();
        return true;
    case CmdBatchPrint:
        OnShoppingListBatchPrint();
        return true;
    case CmdRepair:
        OnShoppingListRepair();
        return true;
    case CmdReplace:
        OnShoppingListReplace();
        return true;
    case CmdAddAndSend:
        OnAddAndSendToInterface();
        return true;
    case CmdSelectRegion:
        OnSelectRegion();
        return true;
    case CmdViewPartsInList:
        OnViewPartsInShoppingList();
        return true;
    case CmdViewPartsType:
        OnViewPartsType();
        return true;
    case CmdViewManufPartsType:
        OnViewManufacturerPartsType();
        return true;
    case CmdDefinePartsTypes:
        OnDefinePartsTypes();
        return true;
    case CmdListRevisions:
        OnListRevisions();
        return true;
    default:
        return false;
    }
}

void TListCommands::OnShoppingListNew() {
    ShoppingListNew(m_frame.Window());
}

void TListCommands::OnShoppingListLoad() {
    ShoppingListLoad(m_frame.Window());
}

void TListCommands::OnShoppingListEdit() {
    if (!RequireOpenList(m_frame.Window()))
        return;
    if (!m_frame.RunShoppingListDialog())
        return;
    // The VR view marks the parts that are in the list, so an edited list needs its links rebuilt
    // before the repaint. The list marks are refreshed in either case, but not when the dialog
    // returns false.
    if (m_frame.Option(QStringLiteral("VR"))) {
        m_frame.RefreshHotspotLinks(1, 0);
        m_frame.RepaintDrawing();
    }
    m_frame.RefreshListMarks(0);
}

void TListCommands::OnShoppingListImportAscii() {
    ShoppingListImportAscii(m_frame.Window());
}

void TListCommands::OnShoppingListEmail() {
    m_view.WriteList(2);
}

void TListCommands::OnShoppingListBatchPrint() {
    BatchPrintLists(m_frame.Window());
    m_frame.UpdateTitleBar();
}

void TListCommands::OnShoppingListRepair() {
    if (!RequireOpenList(m_frame.Window()))
        return;
    RepairMark = true;
    m_view.WriteList(1);
}

void TListCommands::OnShoppingListReplace() {
    if (!RequireOpenList(m_frame.Window()))
        return;
    // Comes before WriteList so that the item is already in the list when it is written.
    m_frame.AddCurrentItem(1, QString(), QString());
    ReplaceMark = true;
    m_view.WriteList(1);
}

void TListCommands::OnAddAndSendToInterface() {
    if (!RequireOpenList(m_frame.Window()))
        return;
    // The mark is set ahead of SendAddToList here, so it holds during the adding as well as the
    // writing.
    ReplaceMark = true;
    m_frame.SendAddToList();
    m_view.WriteList(1);
}

void TListCommands::OnEamInterface(QPoint buttonBottomLeft) {
    if (m_frame.Option(QStringLiteral("EWM")) == 0)
        return;
    // The menu is built from the command ids themselves, so the result compares directly with
    // them. Any other result, such as a menu closed without a choice, does nothing.
    const int chosen =
        m_frame.TrackPopup({{CmdReplace, LoadText(45134)}, {CmdRepair, LoadText(45132)}}, buttonBottomLeft);
    if (chosen == CmdReplace)
        OnShoppingListReplace();
    else if (chosen == CmdRepair)
        OnShoppingListRepair();
}

void TListCommands::OnSelectRegion() {
    const unsigned type = MB_OK | MB_ICONWARNING | MB_TASKMODAL;
    // The drawing is checked before its hotspots, so that the user is told the first thing
    // lacking; both must be there before a region can be captured.
    if (!m_frame.DrawingDisplayed()) {
        ShowMessageBox(LoadText(49001), type, LoadText(45157));
        return;
    }
    if (m_frame.HotspotCount() == 0) {
        ShowMessageBox(LoadText(49066), type, LoadText(45157));
        return;
    }
    m_frame.BeginRegionCapture();
}

// A toggle: any nonzero VR becomes 0, and 0 becomes 1. The other two options are cleared either
// way, before the refresh, so that it sees the new state. Switching off needs no new links, just
// the repaint, which is skipped when no list is open.
void TListCommands::OnViewPartsInShoppingList() {
    const int on = m_frame.Option(QStringLiteral("VR")) ? 0 : 1;
    m_frame.SetOption(QStringLiteral("VR"), on);
    m_frame.SetOption(QStringLiteral("VPT"), 0);
    m_frame.SetOption(QStringLiteral("VF"), 0);
    if (on) {
        m_frame.RefreshHotspotLinks(1, 0);
        m_frame.RefreshListMarks(0);
    }
    if (TabShopList)
        m_frame.RepaintDrawing();
}

// Works like the VR toggle, but passes 0 as the first argument of the link refresh and repaints
// with or without an open list.
void TListCommands::OnViewPartsType() {
    const int on = m_frame.Option(QStringLiteral("VPT")) ? 0 : 1;
    m_frame.SetOption(QStringLiteral("VPT"), on);
    m_frame.SetOption(QStringLiteral("VR"), 0);
    m_frame.SetOption(QStringLiteral("VF"), 0);
    if (on)
        m_frame.RefreshHotspotLinks(0, 0);
    m_frame.RepaintDrawing();
}

void TListCommands::OnViewManufacturerPartsType() {
    const int on = m_frame.Option(QStringLiteral("VF")) ? 0 : 1;
    m_frame.SetOption(QStringLiteral("VF"), on);
    m_frame.SetOption(QStringLiteral("VR"), 0);
    m_frame.SetOption(QStringLiteral("VPT"), 0);
    // The links are rebuilt when the view goes on; the repaint also runs when it goes off, to
    // remove the highlighting.
    if (on)
        m_frame.RefreshHotspotLinks(0, 0);
    m_frame.RepaintDrawing();
}

void TListCommands::OnDefinePartsTypes() {
    m_frame.RunPartTypesDialog(0);
}

void TListCommands::OnListRevisions() {
    // The item key without the revision shown: the choice is asked of the part row.
    const QStringList parts = m_view.CurrentItemKey().split(QLatin1Char('\t'));
    // From "A\tB\tC" this keeps "A\tB". value() gives an empty string for a part that is absent,
    // so a key of just "A" becomes "A\t" without reading past the end.
    const QString key = parts.value(0) + QLatin1Char('\t') + parts.value(1);
    QString revision;
    if (!m_frame.ChooseRevision(key, revision))
        return;
    // The chosen revision takes the third place of the key, so choosing "D" for "A\tB" shows
    // "A\tB\tD".
    m_frame.ShowItem(key + QLatin1Char('\t') + revision);
}

// The tip is the part of the string after its first line break: "Open a list\nOpen" gives "Open".
// On false `tip` is left as it was, so the caller's own text stands.
bool TranslatedToolTip(int command, QString &tip) {
    if (!TranslationState.TranslationActive)
        return false;
    const QString text = UntranslatedText(command);
    const qsizetype br = text.indexOf(QLatin1Char('\n'));
    // Also covers an id without a table entry, since searching a null string finds nothing.
    if (br < 0)
        return false;
    // TranslateText works on this copy, so a failed translation cannot disturb `tip`.
    QString candidate = text.mid(br + 1);
    if (!TranslateText(candidate))
        return false;
    tip = candidate;
    return true;
}
