// The drawing view's search commands: Search in both modes, Search Forward and Backward through the
// last search's table, and the service-manual search.
#include "data/catalogue.h"
#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/product_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/serv_master_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/relation_list_rows.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "shopping/selected_parts_dlg.h"
#include "viewer/assembly_tree.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/navigation.h"
#include "viewer/part_list.h"
#include "viewer/view_requests.h"
#include "viewer/viewer_dialogs.h"
#include "viewer/viewer_host.h"

bool AutoSearchDone = false;

namespace {

const QChar kTab = QLatin1Char('\t');

void Warn(const QString &text, const QString &caption = {}) {
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, caption);
}

// "F\tN" of a tree path key's child.
QString ChildOf(const QString &entry) {
    const QStringList f = entry.split(kTab);
    return f.value(3) + kTab + f.value(4);
}

} // namespace

bool TDrawViewWnd::SearchWasDone() const {
    return navigation_->SearchDone;
}

// ---- the steps that reach the catalogue tables

bool TDrawViewWnd::TopLevelsEmpty() {
    if (!TabProduct1)
        return true;
    TablePositionGuard keep(TabProduct1);
    return !TabProduct1->recfirst();
}

bool TDrawViewWnd::ServiceManualsPresent() {
    // Asked on every menu refresh: the first-row read is done once per table object.
    if (serviceMasterAskedFor_ != TabServMaster) {
        serviceMasterAskedFor_ = TabServMaster;
        TablePositionGuard keep(TabServMaster);
        serviceManualsPresent_ = TabServMaster && CatalogueTableFlags.Has(CatServMaster) &&
                                 TabServMaster->IsOpen() && TabServMaster->recfirst();
    }
    return serviceManualsPresent_;
}

void TDrawViewWnd::ClearSerialFilters() {
    if (TabPcsSse1)
        TabPcsSse1->filter.Clear();
    if (TabSseDraw && SseDrawHasApplicabilityColumns)
        TabSseDraw->filter.Clear();
    if (TabServLink && ServLinkHasApplicability)
        TabServLink->filter.Clear();
}

void TDrawViewWnd::TakeManufacturer(const QString &code) {
    ::SetCurrentManufacturer(code);
}

// The walk leaves the parents from the root down to the item's user; the history holds tree path keys.
QStringList TDrawViewWnd::PathKeysTo(const QStringList &parents, const QString &item) {
    QStringList keys;
    for (int i = 0; i < parents.size(); ++i) {
        if (parents[i].count(kTab) >= 6)
            return parents; // path keys already
        const QString child = i + 1 < parents.size() ? parents[i + 1] : item;
        const QString base = AssemblyKeyOf(child);
        QString serial = child.section(kTab, 2, 2), position;
        for (const ViewLine &l : Catalogue().Lines(parents[i])) {
            if (l.FactChild + kTab + l.PartChild != base)
                continue;
            position = LinePositionText(l.ItemNo, l.PosNo, l.Pos2);
            if (serial.isEmpty())
                serial = l.SnChild;
            break;
        }
        keys << parents[i] + kTab + base + kTab + serial + kTab + position;
    }
    return keys;
}

// ---- Search

void TDrawViewWnd::OnSearch() {
    Calls.append({QStringLiteral("OnSearch"), 0});
    navigation_->SetTopLevelsMode(TreeMode);
    ::AutoSearchDone = true;
    if (navigation_->SearchStartupDefault())
        return;
    if (TreeMode)
        SearchTopLevels(navigation_->SearchWithCtrl);
    else
        SearchAssembliesAndParts();
    RefreshThumbnail();
}

int TDrawViewWnd::RunSearchDialog(QString *key, QString *revision, const QString *restriction) {
    SearchBookmark = {};
    LastSearch.number.clear();
    return ::Service<ViewerSearchDialogs>::Get().Search(this, key, revision, &LastSearch, &SearchBookmark,
                                                        restriction);
}

void TDrawViewWnd::SearchAssembliesAndParts() {
    QString key, revision;
    if (RunSearchDialog(&key, &revision, nullptr) != 1) {
        if (!OnView.Key.isEmpty())
            PositionItemTables();
        return;
    }
    navigation_->SearchDone = true;
    ShowFoundItem(key, revision);
}

void TDrawViewWnd::ShowFoundItem(const QString &key, const QString &revision) {
    ShowLoadError = true;
    if (Catalogue().FindAssembly(key)) {
        CurrentItemKey = (key + kTab + revision).left(ItemKeySize);
        ShowCurrentItem(1, 0);
    } else {
        // A part found: its parents are offered, the item shown staying current until one is chosen.
        ShowParentOf((key + kTab + revision).left(ItemKeySize));
    }
}

void TDrawViewWnd::ShowChosenTopLevel(const QString &key) {
    TopLevelKey = key.left(ItemKeySize);
    CurrentItemKey = TopLevelKey;
    ShowLoadError = true;
    TakeManufacturer(key.section(kTab, 0, 0));
    ItemHistory.clear();
    if (TabProduct1) {
        TabProduct1->whereUsedLists[0].clear();
        TabProduct1->whereUsedLists[1].clear();
    }
    TreeRootKey = TopLevelKey;
    // The tree follows the new top level as the item shows.
    ShowCurrentItem(1, 0);
}

void TDrawViewWnd::SearchTopLevels(bool chooseTopLevel) {
    if (TopLevelsEmpty()) {
        Warn(QStringLiteral("Top level assemblies database is empty"));
        CloseParentFrame();
        return;
    }
    if (OnView.Key.isEmpty() || chooseTopLevel) {
        if (CatalogueTableFlags.searchSnSixColumns) {
            const bool chosen = ::Service<ViewerSearchDialogs>::Get().SerialNumber(*this, shopLink_.get());
            if (chosen) {
                SerialChosenThroughSearch = true;
                ShowChosenTopLevel(TopLevelKey);
                return;
            }
        }
        QString key;
        const bool chosen = ::Service<ViewerSearchDialogs>::Get().BrowseTopLevel(this, &key);
        if (!chosen || key.isEmpty())
            return;
        ClearSerialFilters();
        const QString number = AssemblyKeyOf(key);
        QString revision;
        if (ChooseItemRevision(number, revision))
            ShowChosenTopLevel(number + kTab + revision);
        return;
    }

    LastSearch.fromCurrentAssembly = 0;
    QString found, revision;
    const QString restriction = TopLevelKey;
    if (RunSearchDialog(&found, &revision, &restriction) != 1)
        return;
    // The path from the top level down to the item shown, for a search below that item.
    const QStringList pathToShown =
        ItemHistory.size() == 1 && ItemHistory[0].isEmpty() ? QStringList() : ItemHistory;
    SearchFromAssembly = LastSearch.fromCurrentAssembly != 0;
    navigation_->SearchFromAssembly = SearchFromAssembly;
    if (SearchFromAssembly) {
        QString revision;
        if (!ChooseItemRevision(OnView.Assembly(), revision))
            return;
        TreeRootKey = (OnView.Assembly() + kTab + revision).left(ItemKeySize);
        CurrentItemKey = TreeRootKey;
        TakeManufacturer(found.section(kTab, 0, 0));
    } else {
        TreeRootKey = TopLevelKey;
        const std::optional<QChar> kind = Catalogue().FindAssembly(found);
        if (kind && (*kind == QLatin1Char('T') || *kind == QLatin1Char('B'))) {
            if (CatalogueTableFlags.Has(CatSearchSn) && !SerialChosenThroughSearch)
                ClearSerialFilters();
            QString revision;
            if (ChooseItemRevision(found, revision))
                ShowChosenTopLevel(found + kTab + revision);
            return;
        }
    }
    navigation_->TreeRootKey = TreeRootKey;
    const int located = LocatePartUnderAssembly(found, SearchFromAssembly);
    if (located == 2)
        return;
    ItemHistory = PathKeysTo(ItemHistory, found);
    const QString tail = ItemHistory.isEmpty() ? QString() : ItemHistory.last();
    // The item found keeps its place in the machine shown: the path runs from the top level (through
    // the assembly searched from), its keys as the tree and the assembly steps hold them, and the tree,
    // Parents and those steps work from there.
    const auto inMachine = [&] {
        for (QString &entry : ItemHistory)
            entry = TreePathKeyTrimmed(entry);
        if (SearchFromAssembly)
            ItemHistory = pathToShown + ItemHistory;
        ShowKeepsSearchPlace = true;
    };
    if (located == 0) {
        // An assembly: shown itself (the root when the path is empty).
        const QString key = tail.isEmpty() ? AssemblyKeyOf(found) : ChildOf(tail);
        QString revision;
        if (!ChooseItemRevision(key, revision))
            return;
        CurrentItemKey = (key + kTab + revision).left(ItemKeySize);
        inMachine();
        CloseItemWindows();
        ShowCurrentItem(1, 0);
        return;
    }
    // A part: the assembly that holds it (the root for a part on one of its own lines), with the part's
    // line marked.
    FoundPosition = tail.section(kTab, -1).left(FoundPositionSize);
    if (!ItemHistory.isEmpty())
        ItemHistory.removeLast();
    if (ItemHistory.isEmpty()) {
        CurrentItemKey = TreeRootKey;
    } else {
        const QString holder = ChildOf(ItemHistory.last());
        QString revision;
        if (!ChooseItemRevision(holder, revision))
            return;
        CurrentItemKey = (holder + kTab + revision).left(ItemKeySize);
    }
    inMachine();
    CloseItemWindows();
    ShowCurrentItem(1, 0);
    PostAppMessage(this, UM_SYNCITEM, 2, 0, FoundPosition);
    if (::ViewerOption("SY"))
        SendToPartList(UM_SYNCITEM, 0, FoundPosition);
}

// ---- Search Forward and Backward

void TDrawViewWnd::OnSearchForward() {
    Calls.append({QStringLiteral("OnSearchForward"), 0});
    StepSearch(false);
}

void TDrawViewWnd::OnSearchBackward() {
    Calls.append({QStringLiteral("OnSearchBackward"), 0});
    StepSearch(true);
}

void TDrawViewWnd::StepSearch(bool backward) {
    if (!navigation_->CheckSearchDone(backward))
        return;
    QString key;
    switch (StepSearchResult(LastSearch, SearchBookmark, backward, &key)) {
    case SearchStepGone:
        Warn(QStringLiteral("Last search record has been deleted"));
        return;
    case SearchStepEnd:
        Warn(SearchEndText(LastSearch.target, backward));
        return;
    case SearchStepMoved:
        break;
    }
    QString revision;
    if (ChooseItemRevision(key, revision))
        ShowFoundItem(key, revision);
    RefreshThumbnail();
}

// ---- Search Service Manuals

void TDrawViewWnd::OnSearchServiceManuals() {
    Calls.append({QStringLiteral("OnSearchServiceManuals"), 0});
    if (!ServiceManualsPresent())
        return;
    QString assembly;
    const bool ok = ::Service<ViewerSearchDialogs>::Get().ServiceManuals(this, &assembly);
    if (!ok)
        return;
    ServiceSearchActive = true;
    if (!assembly.isEmpty()) {
        // An assembly not found under the top level leaves the item shown current.
        const QString shown = CurrentItemKey;
        CurrentItemKey = assembly.left(ItemKeySize);
        if (!TreeMode || LocatePartUnderTopLevel(assembly) == 0) {
            if (TreeMode)
                ItemHistory = PathKeysTo(ItemHistory, assembly);
            ShowLoadError = true;
            ShowCurrentItem(1, 0);
        } else {
            CurrentItemKey = shown;
        }
    }
    SendViewCommand(16196);
    ServiceSearchActive = false;
}

void TDrawViewWnd::OnUpdateSearchServiceManuals(TCmdUI &ui) {
    ui.Enable(ServiceManualsPresent());
}

void TDrawViewWnd::SendViewCommand(int id) {
    if (frame_)
        frame_->OnCommand(id);
}
