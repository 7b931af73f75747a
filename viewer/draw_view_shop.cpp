// The drawing view's shopping-list commands (New, Load, Edit, Price, Import from ASCII, add-and-send)
// and Customize Parts List Print Layout.
#include "data/tables/shop_list_table.h"
#include "print/layout_choice.h"
#include "shopping/shopping_list_dlg.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/list_commands.h"
#include "viewer/viewer_host.h"

#include <QEvent>
#include <QPointer>

namespace {

// While the list dialog runs, a close of the viewer window closes the dialog first; the viewer's
// own close follows once the dialog has ended.
class CloseWithViewer : public QObject {
public:
    // Both pointers are QPointers, so whichever widget is destroyed while the modal loop runs
    // reads as null here instead of dangling.
    CloseWithViewer(QWidget *viewer, QWidget *dialog) : viewer_(viewer), dialog_(dialog) {
        viewer->installEventFilter(this);
    }
    // The viewer's close is queued, so it is delivered from the event loop after the code that ran
    // the dialog has returned. Without a refused close nothing is posted.
    ~CloseWithViewer() override {
        if (closeAsked_ && viewer_)
            QMetaObject::invokeMethod(viewer_, "close", Qt::QueuedConnection);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Once the dialog is gone, a close passes through to the viewer as usual.
        if (watched != viewer_ || event->type() != QEvent::Close || !dialog_)
            return false;
        closeAsked_ = true;
        dialog_->close();
        // Both steps count: returning true keeps the event from the viewer's own handler, and
        // ignoring it makes close() report that the window stayed open.
        event->ignore();
        return true;
    }

private:
    QPointer<QWidget> viewer_;
    QPointer<QWidget> dialog_;
    bool closeAsked_ = false;
};

} // namespace

void TDrawViewWnd::OnListNew() {
    Calls.append({QStringLiteral("OnListNew"), 0});
    listCommands_->OnShoppingListNew();
}

void TDrawViewWnd::OnListLoad() {
    Calls.append({QStringLiteral("OnListLoad"), 0});
    listCommands_->OnShoppingListLoad();
}

void TDrawViewWnd::OnListEdit() {
    Calls.append({QStringLiteral("OnListEdit"), 0});
    listCommands_->OnShoppingListEdit();
}

void TDrawViewWnd::OnListPrice() {
    Calls.append({QStringLiteral("OnListPrice"), 0});
    listCommands_->OnShoppingListEdit();
}

void TDrawViewWnd::OnListImport() {
    Calls.append({QStringLiteral("OnListImport"), 0});
    listCommands_->OnShoppingListImportAscii();
}

void TDrawViewWnd::OnHotspotReplace() {
    Calls.append({QStringLiteral("OnHotspotReplace"), 0});
    listCommands_->OnAddAndSendToInterface();
}

void TDrawViewWnd::OnCustomizePrintLayout() {
    Calls.append({QStringLiteral("OnCustomizePrintLayout"), 0});
    CustomizePrintLayout(this);
}

// Returns false when the view was destroyed while the dialog ran; the caller must then leave the
// view's members alone.
bool TDrawViewWnd::RunShoppingListDialog() {
    QPointer<TDrawViewWnd> self(this);
    QWidget *owner = frame_ ? static_cast<QWidget *>(frame_) : window();
    QPointer<TShoppingListDlg> dlg = new TShoppingListDlg(owner);
    ShopListDialog = dlg.data();
    {
        // The inner block ends the watch before the dialog is deleted, so a close put off by the
        // filter is posted at that point.
        CloseWithViewer watch(owner->window(), dlg);
        dlg->DoModal();
    }
    // If the owner took the dialog with it, the pointer is null and the delete does nothing.
    delete dlg.data();
    if (!self)
        return false;
    ShopListDialog.clear();
    return true;
}

void TDrawViewWnd::RefreshListView(bool clearMarks) {
    UpdateTitleBar();
    if (::ViewerOption("VR"))
        listFrame_->RefreshHotspotLinks(1, 0);
    listFrame_->RefreshListMarks(clearMarks ? 1 : 0);
    if (::ViewerOption("Z14"))
        OnUpdateCommandBarAll();
}
