#include "viewer/view_services.h"

#include "data/shared_tables.h"
#include "data/tables/assy_part_table.h"
#include "dialogs/part_detail_dlg.h"
#include "platform/messages.h"
#include "util/viewer_link.h"
#include "viewer/draw_view_wnd.h"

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
    if (!v || v->LinkPositionKey.isEmpty())
        return {};
    const QStringList position = v->LinkPositionKey.split(QLatin1Char('|'));
    return {position.value(0), position.value(1).section(QLatin1Char('@'), 0, 0)};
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
    return PrimaryDrawView() && TabPcsSse1 ? TabPcsSse1->filter : ApplicabilityFilter{};
}

// The detail screen shows the part the drawing window's last link resolved.
bool ViewRelations::SelectedPartRow(PartDetailRow &row) {
    TDrawViewWnd *v = PrimaryDrawView();
    if (!v || !v->Link.LinkResolved)
        return false;
    const HotspotLink &l = v->Link;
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
    row.addAllowed = l.LinkCanAdd != 0;
    row.hasText = l.LinkHasText != 0;
    row.isAssembly = l.LinkIsAssembly != 0;
    row.hasUserFields = l.LinkHasUserFields != 0;
    row.isSet = l.LinkIsSet != 0;
    row.hasRecommended = l.LinkHasRecommended != 0;
    row.qty = v->LinkQuantity();
    return true;
}

bool ViewRelations::AddAllowed() {
    return PrimaryDrawView() != nullptr;
}

QString ViewRelations::TopLevelKey() {
    const TDrawViewWnd *v = PrimaryDrawView();
    return v ? v->TopLevelKey : QString();
}

QStringList *ViewRelations::ItemHistory() {
    TDrawViewWnd *v = PrimaryDrawView();
    return v ? &v->ItemHistory : nullptr;
}

QString ViewSearch::ItemKey() {
    const TDrawViewWnd *v = PrimaryDrawView();
    return v && !v->CurrentItemKey.isEmpty() ? v->CurrentItemKey : pendingKey;
}

QString ViewSearch::TopLevelKey() {
    const TDrawViewWnd *v = PrimaryDrawView();
    return v && !v->TopLevelKey.isEmpty() ? v->TopLevelKey : pendingKey;
}

void ViewSearch::SetItemKey(const QString &key) {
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
