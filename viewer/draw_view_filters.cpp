// The serial-number and model filter, the referred and the recommended parts of the hotspot menu, and
// the title bar's field list.
#include "viewer/draw_view_wnd.h"

#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/serv_link_table.h"
#include "dialogs/recommended_parts_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/widgets/modal_dialog.h"
#include "print/field_list.h"
#include "viewer/draw_view_frame.h"
#include "viewer/list_commands.h"
#include "viewer/viewer_dialogs.h"

namespace {

// Writes the dialog's answer into one table's filter; a table without the columns takes only the range flag.
void StoreFilter(ApplicabilityFilter &f, const TSerialRangeDlg &dlg, bool holdsFilter) {
    f.rangeSwitch = dlg.range;
    if (!holdsFilter)
        return;
    const QString first = dlg.serial.left(ApplicabilityFilter::TextMax);
    // The two forms exclude each other: storing a range empties the single serial number, and
    // storing a single number empties both bounds, so no old text of the other form stays in the
    // filter.
    if (dlg.range) {
        f.serial.clear();
        f.fromSerial = first;
        f.toSerial = dlg.toSerial.left(ApplicabilityFilter::TextMax);
    } else {
        f.fromSerial.clear();
        f.toSerial.clear();
        f.serial = first;
    }
    f.model = dlg.model;
}

} // namespace

// The dialog opens with the filter of TabPcsSse1. On OK the same answer goes into every one of the
// three tables that is open, and this must be done before ShowCurrentItem runs.
void TDrawViewWnd::OnSetSnModel() {
    Calls.append({QStringLiteral("OnSetSnModel"), 0});
    ModalDialog<TSerialRangeDlg> dlg(this);
    if (TabPcsSse1) {
        const ApplicabilityFilter &f = TabPcsSse1->filter;
        dlg->range = f.rangeSwitch;
        dlg->serial = f.rangeSwitch ? f.fromSerial : f.serial;
        dlg->toSerial = f.rangeSwitch ? f.toSerial : QString();
        dlg->model = f.model;
    }
    if (::Service<ViewerDialogs>::Get().SerialRange(*dlg) != IDOK)
        return;
    if (TabPcsSse1)
        StoreFilter(TabPcsSse1->filter, *dlg, true);
    if (TabSseDraw)
        StoreFilter(TabSseDraw->filter, *dlg, SseDrawHasApplicabilityColumns);
    if (TabServLink)
        StoreFilter(TabServLink->filter, *dlg, ServLinkHasApplicability);
    // Nothing shown yet: the filter waits for the first item (a show would build an empty tree).
    if (!OnView.Key.isEmpty()) {
        // The flag is up just for the length of this call, so that a later show is not taken for
        // one caused by a filter change.
        TreeFilterChanged = true;
        ShowCurrentItem(1, 0);
        TreeFilterChanged = false;
    } else if (frame_ && TabPcsSse1) {
        frame_->ShowFilterState(ApplicabilityFilterText(TabPcsSse1->filter));
    }
    RefreshCommandBarStates();
}

void TDrawViewWnd::OnUpdateSetSnModel(TCmdUI &ui) {
    ui.Enable(!DisabledCommands.contains(ui.Id) && listCommands_->IsEnabled(TListCommands::CmdSetSnModel));
}

// In tree mode a nonzero result of LocatePartUnderTopLevel ends the command. Otherwise the part is
// left in LinkKey, and the posted message has the jump made after this handler has returned.
void TDrawViewWnd::OnGoToDetailPart() {
    Calls.append({QStringLiteral("OnGoToDetailPart"), 0});
    const QString fact = Link.LinkSeeFactNo, number = Link.LinkSeeNumber;
    if (TreeMode && LocatePartUnderTopLevel(fact + QLatin1Char('\t') + number) != 0)
        return;
    // Both fields end in a tab: fact "12" and number "345" give "12", tab, "345", tab. The key
    // tried in the tree above has no closing tab.
    LinkKey = fact + QLatin1Char('\t') + number + QLatin1Char('\t');
    LinkAssemblyKey = LinkKey;
    PostAppMessage(this, UM_GOTOPART, TreeMode ? 1 : 0, 0);
}

void TDrawViewWnd::OnDetailRecommended() {
    Calls.append({QStringLiteral("OnDetailRecommended"), 0});
    // The dialog gets a pointer to this list, so parts left from an earlier opening must be gone
    // before it starts.
    SelectedParts.clear();
    const QString key = Link.LinkFactNo + QLatin1Char('\t') + Link.LinkPartNo;
    ModalDialog<TRecommendedPartsDlg> dlg(&SelectedParts, this);
    dlg->SetPartKey(key);
    // Sent, not posted: the message is handled before the dialog object and this method end.
    if (::Service<ViewerDialogs>::Get().RecommendedParts(*dlg, key) == IDOK)
        SendAppMessage(this, UM_ADDSELECTED, 0, 0);
}

void TDrawViewWnd::OnCustomizeTitleBar() {
    Calls.append({QStringLiteral("OnCustomizeTitleBar"), 0});
    if (::Service<ViewerDialogs>::Get().EditFieldList(this, FieldListViewerTitle))
        UpdateTitleBar();
}
