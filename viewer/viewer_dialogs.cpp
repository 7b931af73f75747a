/*
 * Runs the drawing view's dialogs modally behind two service interfaces, so the view's commands
 * reach them without opening a dialog themselves. Some methods show a dialog the caller has
 * already built and return its raw result; others build one for the call, or hand over to a
 * function that does. Choices come back as the return value or through the caller's pointers.
 */
#include "viewer/viewer_dialogs.h"

#include "dialogs/part_browse_dlg.h"
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/recommended_parts_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/search_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "dialogs/service_manual_search_dlg.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "print/field_list.h"
#include "shopping/selected_parts_dlg.h"
#include "viewer/draw_view_wnd.h"

#include <QDialog>

PELMORA_SERVICE_DEFINE(ViewerDialogs)
PELMORA_SERVICE_DEFINE(ViewerSearchDialogs)

void ModalViewerDialogs::PartsFilter(QWidget *owner) {
    ModalDialog<TPartCriteriaDlg> dlg(owner);
    dlg.DoModal();
}

int ModalViewerDialogs::SerialRange(TSerialRangeDlg &dlg) {
    return dlg.DoModal();
}

// The part key is not used here, because the dialog arrives already built by the caller.
int ModalViewerDialogs::RecommendedParts(TRecommendedPartsDlg &dlg, const QString &) {
    return dlg.DoModal();
}

int ModalViewerDialogs::EditFieldList(QWidget *parent, int kind) {
    return TFieldList::Edit(parent, kind);
}

QString ModalViewerDialogs::RelationList(QWidget *owner, int mode, const QString &key) {
    return OpenRelationList(owner, mode, key);
}

int ModalViewerDialogs::ServiceDialog(QDialog &dlg) {
    return dlg.exec();
}

QString ModalViewerDialogs::ChooseManualLink(QWidget *owner, const QString &assemblyKey) {
    // Mode 12 fixes the list to manual links; otherwise this is the same call as RelationList.
    return OpenRelationList(owner, 12, assemblyKey);
}

int ModalSearchDialogs::Search(QWidget *owner, QString *key, QString *revision, SearchRequest *request,
                               SearchPosition *position, const QString *restriction) {
    return TRunSearchDlg(owner, key, revision, request, position, restriction);
}

bool ModalSearchDialogs::BrowseTopLevel(QWidget *owner, QString *key) {
    // The dialog receives the caller's `key` pointer itself; the return value only tells OK from
    // any other ending.
    ModalDialog<TPartBrowseDlg> dlg(owner, 82, key, 0);
    return dlg.DoModal() == IDOK;
}

bool ModalSearchDialogs::SerialNumber(TDrawViewWnd &view, ShopViewerLink *link) {
    ModalDialog<TSerialNumberDlg> dlg(&view, link);
    return dlg.DoModal() == IDOK;
}

bool ModalSearchDialogs::ServiceManuals(QWidget *owner, QString *assembly) {
    ModalDialog<TServiceManualSearchDlg> dlg(owner);
    // Anything but OK leaves `*assembly` as the caller had it. After OK it is overwritten,
    // possibly with an empty string, so callers must test the text as well as the result.
    if (dlg.DoModal() != IDOK)
        return false;
    *assembly = dlg->ResultAssembly();
    return true;
}
