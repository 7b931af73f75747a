/*
 * Carries the parts-list pane's calls over to the drawing view that derives from this base. Three
 * part keys are stored here; nearly everything else is read from or done by the view, reached
 * through View(). ResolveRowKey has the view resolve a row and keeps the resulting key for
 * SelectedPartKey.
 */
#include "viewer/view_part_list_side.h"

#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

// The downcast is unchecked and holds only because the object is a TDrawViewWnd. A bare
// TDrawViewListSide, or a call while the view is still being constructed, would be undefined
// behaviour.
TDrawViewWnd &TDrawViewListSide::View() {
    return static_cast<TDrawViewWnd &>(*this);
}

const TDrawViewWnd &TDrawViewListSide::View() const {
    return static_cast<const TDrawViewWnd &>(*this);
}

bool TDrawViewListSide::CurrentIsAssembly() const {
    // In the view a field of this name hides the method, so going through View() reads the field.
    return View().CurrentIsAssembly;
}

QString TDrawViewListSide::CurrentItemKey() const {
    return View().OnView.Key;
}

void TDrawViewListSide::SetForceItemSync(bool on) {
    View().ForceItemSync = on;
}

int TDrawViewListSide::DrawingCount() const {
    return View().DrawingCount;
}

bool TDrawViewListSide::ShopListLocked() const {
    return View().ShopListLocked;
}

QString TDrawViewListSide::SelectedPartKey() const {
    return selectedPartKey_;
}

QString TDrawViewListSide::ListPartKey() const {
    return listPartKey_;
}

void TDrawViewListSide::SetListPartKey(const QString &key, const QString &line) {
    listPartKey_ = key;
    TDrawViewWnd &v = View();
    // For "12|3@x" the part from "@" on is dropped, leaving item "12" and position "3"; a missing
    // position stays empty. The assembly is stored along with them so that
    // ViewRelations::CurrentLine can reject the line once another assembly is on view.
    const QStringList position = line.section(QLatin1Char('@'), 0, 0).split(QLatin1Char('|'));
    v.ResolvedLine = {v.OnView.Assembly(), position.value(0), position.value(1)};
}

QString TDrawViewListSide::CurrentPartKey() const {
    return currentPartKey_;
}

void TDrawViewListSide::SetCurrentPartKey(const QString &key) {
    currentPartKey_ = key;
}

void TDrawViewListSide::AddRowWithInternalNo(const QString &rowKey, int number) {
    View().AddRowWithInternalNo(rowKey, number);
}

bool TDrawViewListSide::AutoSearchDone() const {
    // Without the leading colons the name would mean this method, not the global flag.
    return ::AutoSearchDone;
}

QStringList TDrawViewListSide::MoreInternalNames() const {
    return View().MoreInternalNames;
}

bool TDrawViewListSide::ResolveRowKey(const QString &key) {
    TDrawViewWnd &v = View();
    const bool resolved = v.ResolveRow(key);
    // A failed resolve empties the selection, so the previous row's part does not linger.
    selectedPartKey_ = resolved ? v.LinkKey : QString();
    return resolved;
}

void TDrawViewListSide::CurrentRowChanged(const QString &rowKey) {
    View().FollowRowInDetail(rowKey);
}

void TDrawViewListSide::ShowHotspotMenu(const QPoint &globalPos, int mode, int kind) {
    TDrawViewWnd &v = View();
    const QPoint local = v.mapFromGlobal(globalPos);
    // The class name picks the drawing window's own overload, which takes x and y in the view's
    // coordinates.
    v.TPelDrawWindow::ShowHotspotMenu(local.x(), local.y(), mode, kind);
}

void TDrawViewListSide::RunNotes() {
    // The notes of the row's part, which the pane has made the current part for the call.
    View().OpenNotesOf(currentPartKey_);
}

void TDrawViewListSide::OpenPartText(const QString &partKey) {
    View().OpenAttachedText(partKey);
}

void TDrawViewListSide::SendViewMessage(unsigned msg, int wParam, const QString &key) {
    SendAppMessage(&View(), msg, quintptr(wParam), 0, key);
}

void TDrawViewListSide::PostViewCommand(int id) {
    TDrawViewWnd &v = View();
    if (TDrawViewFrame *frame = v.Frame())
        QMetaObject::invokeMethod(
            frame,
            [f = QPointer<TDrawViewFrame>(frame), id] {
                // This runs from the event loop after PostViewCommand has returned. The frame may
                // be destroyed by then, which turns the QPointer null. With no frame at all, the
                // command is dropped.
                if (f)
                    f->OnCommand(id);
            },
            Qt::QueuedConnection);
}
