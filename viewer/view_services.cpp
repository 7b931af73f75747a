/*
 * Connects the relation dialogs, the search and the drawing overlays to the primary drawing view.
 * The view is looked up again on each call that needs it, so no pointer to a closed window is kept
 * here. With no view, actions do nothing and queries give an empty or default answer. ViewSearch
 * also remembers the last key set, which stands in until a view has a key of its own.
 */
#include "viewer/view_services.h"

#include "data/shared_tables.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/annotation_text_dlg.h"
#include "dialogs/part_detail_dlg.h"
#include "drawing/draw_options.h"
#include "platform/messages.h"
#include "shopping/shop_services.h"
#include "util/external_command.h"
#include "util/viewer_link.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/viewer_host.h"

// The cast gives null both when there is no primary window and when it is of another class, so
// callers must test the result.
TDrawViewWnd *PrimaryDrawView() {
    return qobject_cast<TDrawViewWnd *>(PrimaryDrawWindow.data());
}

void ViewRelations::Navigate(const QString &key) {
    NavigateByMessage(key);
}

void ViewRelations::SetSelectedPartKey(const QString &key) {
    if (TDrawViewWnd *v = PrimaryDrawView())
        v->SetSelectedPart(key);
}

void ViewRelations::AddToList() {
    AddToListByMessage();
}

void ViewRelations::GotoPart() {
    if (TDrawViewWnd *v = PrimaryDrawView())
        PostAppMessage(v, UM_GOTOPART, 0);
}

QStringList ViewRelations::CurrentLine() {
    const TDrawViewWnd *v = PrimaryDrawView();
    // The resolved line belongs to the assembly it was stored with. Once another assembly is on
    // view its item and position would point at the wrong structure, so an empty list is returned.
    if (!v || v->ResolvedLine.assembly != v->OnView.Assembly())
        return {};
    return {v->ResolvedLine.itemNo, v->ResolvedLine.posNo};
}

bool ViewRelations::TreeMode() {
    const TDrawViewWnd *v = PrimaryDrawView();
    return v && v->TreeMode;
}

int ViewRelations::WalkAssemblyTree(const QString &key) {
    TDrawViewWnd *v = PrimaryDrawView();
    return v ? v->WalkAssemblyTree(key) : 2;
}

ApplicabilityFilter ViewRelations::Applicability() {
    // The filter belongs to the structure table, but it is handed out only while a view is open;
    // otherwise the caller gets a default filter.
    return PrimaryDrawView() && TabPcsSse1 ? TabPcsSse1->filter : ApplicabilityFilter{};
}

// The detail screen shows the part the drawing window's last link resolved.
bool ViewRelations::SelectedPartRow(PartDetailRow &row) {
    TDrawViewWnd *v = PrimaryDrawView();
    // On false the row is left untouched, so the caller must not show it.
    if (!v || !v->Link.LinkResolved)
        return false;
    const HotspotLink &l = v->Link;
    // For "12|3" the item is "12" and the position "3". A missing position comes out empty, and
    // further fields are ignored.
    const QStringList position = v->LinkPositionKey.split(QLatin1Char('|'));
    row.item = position.value(0);
    row.position = position.value(1);
    row.factNo = l.LinkFactNo;
    row.manufName = l.LinkFactName;
    row.manufAlias = l.LinkFactAlias;
    row.partNo = l.LinkPartNo;
    row.interno = l.LinkInternalNo;
    row.text = l.LinkCaption;
    row.type = l.LinkPartType;
    row.mtype = l.LinkPartMType;
    row.globalRemarks = l.LinkGlobalRemark;
    row.localRemarks = l.LinkLocalRemark;
    row.notInAssy = l.LinkNotInAssy != 0;
    row.setFactNo = l.LinkSetFactNo;
    row.setPartNo = l.LinkSetPartNo;
    // Keeps no more than the first two tab-separated fields, the form in which assembly rows are
    // looked up.
    row.assembly = v->OnView.Assembly().section(QLatin1Char('\t'), 0, 1);
    row.addAllowed = l.LinkCanAdd != 0;
    row.notPurchasable = l.LinkNotPurchasable != 0;
    row.hasText = l.LinkHasText != 0;
    row.isAssembly = l.LinkIsAssembly != 0;
    row.hasUserFields = l.LinkHasUserFields != 0;
    row.isSet = l.LinkIsSet != 0;
    row.hasRecommended = l.LinkHasRecommended != 0;
    row.qty = v->LinkQuantity();
    return true;
}

bool ViewRelations::AddAllowed() {
    // Says only that a view is there to add from. Whether the part itself may be added is in the
    // row's addAllowed.
    return PrimaryDrawView() != nullptr;
}

QString ViewRelations::TopLevelKey() {
    const TDrawViewWnd *v = PrimaryDrawView();
    return v ? v->TopLevelKey : QString();
}

// The pointer leads into the view itself: changes act on its history directly, and the pointer
// must not be kept beyond the window's life. It is null when there is no view.
QStringList *ViewRelations::ItemHistory() {
    TDrawViewWnd *v = PrimaryDrawView();
    return v ? &v->ItemHistory : nullptr;
}

QString ViewSearch::ItemKey() {
    const TDrawViewWnd *v = PrimaryDrawView();
    // An open view whose key is still empty also falls back to the pending key.
    return v && !v->CurrentItemKey.isEmpty() ? v->CurrentItemKey : pendingKey;
}

QString ViewSearch::TopLevelKey() {
    const TDrawViewWnd *v = PrimaryDrawView();
    return v && !v->TopLevelKey.isEmpty() ? v->TopLevelKey : pendingKey;
}

void ViewSearch::SetItemKey(const QString &key) {
    // Stored even when a view is open, so the key outlives that view. In the view, the item
    // becomes its own top level.
    pendingKey = key;
    if (TDrawViewWnd *v = PrimaryDrawView()) {
        v->CurrentItemKey = key;
        v->TopLevelKey = key;
    }
}

void ViewSearch::EndWhereUsedBrowsing() {
    if (TDrawViewWnd *v = PrimaryDrawView())
        v->EndWhereUsedBrowsing();
}

bool ViewOverlays::DetailScreen(bool show, int linkResolved) {
    TPartDetailDlg *screen = PartDetailScreen();
    // The screen is created only on a request to show it, and only when there is a primary window
    // to be its parent.
    if (!screen && show && PrimaryDrawWindow)
        screen = CreatePartDetailScreen(qobject_cast<QWidget *>(PrimaryDrawWindow.data()));
    if (!screen)
        return false;
    if (show && !screen->isVisible())
        screen->show();
    // A false show does not hide the screen; it only refreshes one that is already visible. The
    // second argument is 0 without a resolved link, otherwise 2 when showing and 1 when
    // refreshing.
    if (screen->isVisible())
        ShowPartDetail(0, linkResolved ? (show ? 2 : 1) : 0);
    return screen->isVisible();
}

bool ViewOverlays::DetailScreenVisible() {
    return PartDetailScreen() && PartDetailScreen()->isVisible();
}

AnnotationTextResult ViewOverlays::AnnotationText(QWidget *owner, const AnnotationTextRequest &request) {
    AnnotationTextResult result;
    // The body goes in as the starting text, so the caller gets it back if the dialog leaves it
    // unchanged.
    result.text = request.body;
    quint16 width = 0;
    result.ok = AskAnnotationText(owner, result.text, width, request.font, request.edit, request.creator);
    result.width = width;
    return result;
}

bool ViewOverlays::Launch(const QString &program, const QString &arguments) {
    return RunProgramCommand(program, arguments);
}

void ViewOverlays::Command(int command) {
    if (TDrawViewWnd *v = PrimaryDrawView())
        v->RunMenuCommand(command);
}

int ViewOverlays::RunMenu(QWidget *owner, const QList<HotspotMenuItem> &items, QPoint screen) {
    // A line in another language is written in that language's font and colour.
    return RunQtMenu(owner, items, screen, &::Service<ViewerHost>::Get());
}

int ViewOverlays::Option(const QString &name) {
    // The converted name lives only until this statement ends, so the pointer is valid just for
    // the call.
    return ViewerOption(name.toLatin1().constData());
}

QString ViewOverlays::DataLanguage() {
    return QString::number(ViewerOption("UL"));
}

void ViewOverlays::SyncItem(const QString &positionKey) {
    if (TDrawViewWnd *v = PrimaryDrawView(); v && v->Frame())
        PostAppMessage(v->Frame()->GetPartListPane(), UM_SYNCITEM, 0, 0, positionKey);
}

void ViewOverlays::CloseAttachedTextWindow() {
    // With no text window open, the AttachedText flag is not touched.
    if (TDrawViewWnd *v = PrimaryDrawView(); v && v->AttachedTextWindow) {
        v->AttachedTextWindow->close();
        v->AttachedText = false;
    }
}

bool ViewOverlays::ShoppingListOpen() {
    return TabShopList != nullptr;
}

bool ViewOverlays::InShoppingList(const QString &partKey) {
    // The null test must come first: without an open list no part counts as being in it, and no
    // search is made.
    return TabShopList && FindShopListItem(partKey, ShopSettings().ByPartNumberOnly);
}

QString ViewOverlays::ShoppingListName() {
    return ViewerShoppingListAlias();
}

QString ViewOverlays::InterfaceName() {
    return Service<RelationProgram>::Get().InterfaceAlias();
}

QStringList ViewOverlays::MoreInternalNames() {
    const TDrawViewWnd *v = PrimaryDrawView();
    return v ? v->MoreInternalNames : QStringList();
}

// Without a catalogue's data folder, the drawing folder.
QString ViewOverlays::DataFolder() {
    // The leading colons call the global function; without them the method would call itself
    // without end.
    const QString folder = ::DataFolder();
    return folder.isEmpty() ? DrawOptions().DrawingFolder() : folder;
}

bool ViewOverlays::TreeMode() {
    const TDrawViewWnd *v = PrimaryDrawView();
    return v && v->TreeMode;
}
