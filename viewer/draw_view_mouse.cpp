// Mouse and keys over the drawing: hotspots, zoom and pan, the zoom window and the region tool.
#include "drawing/draw_options.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "shopping/selected_parts_dlg.h"
#include "shopping/shop_services.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/service_topic.h"
#include "viewer/view_texts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {

// The pages whose pan the right button centres: vector drawings and metafiles.
bool CentredByRightButton(int type) {
    return type == 2 || type == 3;
}

} // namespace

// A platform may hand a press and its release once more to the window under the pointer, with their
// first time stamps, after the dialog they closed went away; the view then got a click the user made on
// the dialog's button (a note placed with Annotations > Add armed). Such repeats are told by their time
// stamps, which the application already delivered to another widget.
class TDrawViewWnd::ForeignClicks : public QObject {
public:
    // The filter sits on the application, not on the view, because it must see presses and
    // releases meant for other widgets. As a child of the view it is deleted together with it.
    explicit ForeignClicks(TDrawViewWnd *view) : QObject(view), view_(view) {
        qApp->installEventFilter(this);
    }

    // A press is compared with the last foreign press and a release with the last foreign release.
    // With 5000 stored for a dialog's release, a release stamped 5000 is a repeat and one stamped
    // 5001 is a click of the view's own. A stamp of 0 carries no time and never counts, or it
    // would match the initial values.
    bool IsRepeat(const QMouseEvent *event) const {
        const ulong t = event->timestamp();
        return t != 0 && t == (event->type() == QEvent::MouseButtonPress ? press_ : release_);
    }

protected:
    // Stamps are taken only from widgets outside the view's own line of parents and children. A
    // press that a child ignores is passed on to its parent with the same stamp, so recording it
    // would make the view drop a real click. The widget test has to come before the casts.
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
            watched->isWidgetType() && watched != view_ &&
            !view_->isAncestorOf(static_cast<QWidget *>(watched)) &&
            !static_cast<QWidget *>(watched)->isAncestorOf(view_))
            (type == QEvent::MouseButtonPress ? press_ : release_) =
                static_cast<QMouseEvent *>(event)->timestamp();
        // False lets the event go on to its receiver; the filter records and does not swallow.
        return false;
    }

private:
    TDrawViewWnd *view_;
    ulong press_ = 0, release_ = 0;
};

// Repeated calls keep the first filter. Without an application object none is made, and the mouse
// handlers then skip the repeat test.
void TDrawViewWnd::WatchForeignClicks() {
    if (!foreignClicks_ && qApp)
        foreignClicks_ = new ForeignClicks(this);
}

// The grab brings clicks outside the view here too, so that a click off the drawing can end the
// tool. The state becomes ToolState, by which the mouse and key handlers choose their branch;
// EndRubberBand must follow to give the mouse back.
void TDrawViewWnd::BeginRubberBand(int state) {
    if (!DrawingLoaded)
        return;
    grabMouse();
    ToolState = state;
    Region.Clear();
    if (state == 33)
        setCursor(Qt::CrossCursor);
}

// Common way out of the region tool and the zoom window. Region and RubberBandRect are left as
// they are, because callers still read them afterwards.
void TDrawViewWnd::EndRubberBand() {
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    ToolState = 0;
    unsetCursor();
    update();
}

// Each click adds a corner until Region.Click answers something other than Added, which finishes
// the region. A click off the drawing cancels it, and while ShopListLocked is set clicks change
// nothing.
void TDrawViewWnd::RegionClick(QPoint point) {
    if (ShopListLocked)
        return;
    if (!DrawingExtentRect.contains(point)) {
        CancelRegionSelection();
        return;
    }
    if (Region.Click(point, RegionTolerance) == RegionPolygon::Added) {
        MovingEnd = point;
        update();
        return;
    }
    const QList<QPoint> vertices = Region.Vertices();
    // The grab is released before the dialog opens, since a grab still held would draw the
    // dialog's clicks to this view. The corners survive this call and are cleared only after the
    // hotspots have been collected from them.
    EndRubberBand();
    SelectedParts.clear();
    CollectRegionHotspots();
    ShowSelectedParts();
    SelectedParts.clear();
    Region.Clear();
    (void)vertices;
}

void TDrawViewWnd::CancelRegionSelection() {
    Region.Clear();
    EndRubberBand();
}

// A hotspot is taken as soon as one of its points lies in the polygon; it need not lie inside as a
// whole. The points are converted to client coordinates first, because the corners were recorded
// from mouse positions.
void TDrawViewWnd::CollectRegionHotspots() {
    const QPolygon polygon(Region.Vertices());
    for (const ViewHotspots::Hotspot &h : HotspotSource().Hotspots()) {
        if (h.Shape == 0 || h.Shape == 6)
            continue;
        for (const QPoint &p : h.Points) {
            if (!polygon.containsPoint(HotspotToClient(p), Qt::OddEvenFill))
                continue;
            // One part can have several hotspots, but is listed once: the texts 12, 12, a5 and A5
            // give two entries, 12 and a5.
            const bool known =
                std::any_of(SelectedParts.cbegin(), SelectedParts.cend(),
                            [&](const QString &s) { return s.compare(h.Text, Qt::CaseInsensitive) == 0; });
            if (!known)
                SelectedParts << h.Text;
            break;
        }
    }
}

void TDrawViewWnd::ShowSelectedParts() {
    PositionItemTables();
    if (SelectedParts.isEmpty()) {
        ShowMessageBox(ViewText(45099), MB_OK | MB_ICONEXCLAMATION, ViewText(45157));
        return;
    }
    RunSelectedPartsDialog();
}

void TDrawViewWnd::RunSelectedPartsDialog() {
    ModalDialog<TSelectedPartsDlg> dlg(this, ShopViewer());
    dlg.exec();
}

void TDrawViewWnd::mousePressEvent(QMouseEvent *event) {
    if (foreignClicks_ && foreignClicks_->IsRepeat(event))
        return;
    const QPoint point = event->position().toPoint();
    setFocus();
    if (event->button() == Qt::LeftButton) {
        // The link fields are emptied at each left press, so a double click cannot follow a link
        // left by a press somewhere else.
        LinkAssemblyKey.clear();
        LinkKey.clear();
        LinkNavigationText.clear();
        if (!DrawingLoaded)
            return;
        // Kept for mouseMoveEvent, which starts a drag pan from the pressed point and not from
        // where the first move was noticed.
        LeftPressAt = point;
        if (PanActive) {
            CenterCursorAndEndPan();
            return;
        }
        switch (ToolState) {
        case 0:
            // Redline objects get the click only when no hotspot took it. The old selection is
            // dropped first, so a click on empty paper also deselects; a negative answer means
            // that nothing was hit.
            if (!HotspotSource().Click(point, 0) && !RedlineObjects().empty()) {
                DeselectRedline();
                if (SelectRedlineAt(point.x(), point.y()) >= 0) {
                    InvalidateSelectedRedline();
                    ClickRedlineLink(&point);
                }
            }
            break;
        case 1:
            RegionClick(point);
            break;
        case 26:
            if (DrawingExtentRect.contains(point))
                AddAnnotation(&point);
            else
                EndAnnotationMode();
            break;
        case 27:
            BeginMoveAnnotation(&point);
            break;
        case 29:
            DeleteAnnotation(&point);
            break;
        case 30:
            EditAnnotation(&point);
            break;
        case 33:
            if (DrawingExtentRect.contains(point)) {
                // The band starts as a single point. State 34 then lets the moves stretch its
                // lower right corner until the release.
                RubberBandRect = QRect(point, point);
                ToolState = 34;
                update();
            } else {
                EndRubberBand();
            }
            break;
        default:
            break;
        }
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        if (ToolState == 0)
            ZoomOut(point, true);
        return;
    }
    if (event->button() == Qt::RightButton) {
        switch (ToolState) {
        case 0:
            if (PanActive && CentredByRightButton(DrawingType)) {
                CenterViewAt(point);
                return;
            }
            if (event->modifiers() & Qt::ShiftModifier)
                ZoomOut(point, true);
            else
                ZoomIn(point, true);
            break;
        case 1:
            CancelRegionSelection();
            break;
        case 33:
        case 34:
            EndRubberBand();
            break;
        default:
            // States 26 to 30 are the annotation tools, which the right button ends together.
            if (ToolState >= 26 && ToolState <= 30)
                EndAnnotationMode();
            break;
        }
    }
}

void TDrawViewWnd::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || (foreignClicks_ && foreignClicks_->IsRepeat(event)))
        return;
    // Set by a double click to keep its second press from starting a drag pan; the release lifts
    // that block.
    DoubleClickSeen = false;
    if (ToolState == 28) {
        EndMoveAnnotation();
        return;
    }
    if (ToolState == 34) {
        RubberBandRect.setBottomRight(event->position().toPoint());
        // Normalizing allows a drag in any direction. A QRect includes both corners, so press and
        // release at (100, 80) give width 1 and height 1. A release at (160, 80) still has height
        // 1 and does not zoom; (160, 120) does.
        const QRect band = RubberBandRect.normalized();
        EndRubberBand();
        // A drag that ends where it started does not zoom.
        if (band.width() > 1 && band.height() > 1)
            ZoomToRubberBand(RubberBandRect);
        return;
    }
    // The release that ends a drag pan stops here, so it cannot also open an annotation under the
    // pointer.
    if (ToolState == 0 && DragPan) {
        DragPan = false;
        EndPan();
        return;
    }
    // A click on an annotation's flag opens it for reading.
    const QPoint point = event->position().toPoint();
    if (ToolState == 0 && DrawingLoaded && DrawOptions().Get(DrawOption::Z27) &&
        HitTestAnnotation(point.x(), point.y())) {
        // Minus 30 lies outside the range 26 to 30, so the Escape and right button branches do not
        // take this reading for an annotation tool.
        ToolState = -30;
        EditAnnotation(&point);
    }
}

void TDrawViewWnd::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // Two corners of a region clicked quickly are two corners: a zoom would move the drawing under the
    // corners already placed.
    if (ToolState == 1) {
        RegionClick(point);
        return;
    }
    // The tries go from the most specific to the least: the sub-assembly link, the hotspot's own
    // double click, the link of the selected redline, and at last a zoom.
    if (ToolState == 0 && !HotspotSource().Hotspots().isEmpty()) {
        if (!LinkAssemblyKey.isEmpty()) {
            // Down into the sub-assembly; the handling ends with the new drawing shown.
            if (TreeMode)
                ItemHistory << LinkNavigationText;
            CurrentItemKey = LinkAssemblyKey.left(ItemKeySize);
            // Set before the new drawing is shown, because the button is still down and the next
            // move would otherwise start a pan in it.
            DoubleClickSeen = true;
            ShowCurrentItem(1, 0);
            return;
        }
        if (HotspotSource().Click(point, 1))
            return;
    }
    if (ToolState == 0 && SelectedRedline >= 0 && OpenRedlineLink(&point))
        return;
    DoubleClickSeen = true;
    if (event->modifiers() & Qt::ShiftModifier)
        ZoomOut(point, true);
    else
        ZoomIn(point, true);
}

void TDrawViewWnd::mouseMoveEvent(QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    if (PanActive) {
        PanMouseMove(point);
        return;
    }
    switch (ToolState) {
    case 0: {
        if (event->buttons() & Qt::LeftButton) {
            // PopupShown makes the first move after a popup start no pan; it is cleared below, so
            // later moves with the button down can.
            if (!DoubleClickSeen && !PopupShown && DrawingLoaded) {
                BeginDragPan(LeftPressAt, point);
                DragPan = true;
            }
            PopupShown = false;
        }
        if (PanActive)
            return;
        // CursorHold remembers what the cursor was last set for: a hotspot's number, 0 for
        // nothing, or 0xffff for a redline link. The cursor is touched only when that changes, not
        // at each move.
        const int hit = HotspotSource().HitTest(point);
        if (hit != 0 && hit != CursorHold && CursorHold != 0xffff) {
            CursorHold = hit;
            setCursor(Qt::PointingHandCursor);
            break;
        }
        if (hit == 0 && CursorHold != 0xffff && CursorHold != 0) {
            CursorHold = 0;
            unsetCursor();
        }
        // Off the hotspots a redline object with its link shows the hand as well.
        if (hit == 0 && RedlineListExists) {
            if (HitTestRedline(point.x(), point.y()) == 0) {
                if (CursorHold != 0xffff) {
                    CursorHold = 0xffff;
                    setCursor(Qt::PointingHandCursor);
                }
            } else if (CursorHold != 0) {
                CursorHold = 0;
                unsetCursor();
            }
        }
        break;
    }
    case 1:
        if (Region.Count() > 0) {
            MovingEnd = point;
            update();
        }
        break;
    case 28:
        if (!ScrollPending)
            MoveAnnotation(&point);
        break;
    case 34:
        RubberBandRect.setBottomRight(point);
        update();
        break;
    default:
        break;
    }
}

void TDrawViewWnd::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // F9 stands for a click on the first corner and needs at least three corners, as fewer enclose
    // no area. In other cases the key falls through to the switch, where it shows the mouse
    // cursor.
    if (key == Qt::Key_F9 && ToolState == 1 && Region.Count() > 2) {
        RegionClick(Region.Vertices().first());
        return;
    }
    if (key == Qt::Key_Escape && ToolState == 1) {
        CancelRegionSelection();
        return;
    }
    if (key == Qt::Key_F3 && ToolState == 0 && !LastNoteCommand.isEmpty()) {
        // Opened again the way the note opened it: with the program it names and that program's arguments,
        // checked and asked for as the first time; a document alone through the desktop.
        OpenNoteDocument(LastNoteCommand);
        return;
    }
    if (key == Qt::Key_Escape && ToolState >= 26 && ToolState <= 30) {
        EndAnnotationMode();
        return;
    }
    if (key == Qt::Key_Escape && (ToolState == 33 || ToolState == 34)) {
        EndRubberBand();
        return;
    }
    QWidget *list = frame_ ? frame_->GetPartListPane() : nullptr;
    switch (key) {
    case Qt::Key_Tab:
        if (ToolState == 0 && list)
            list->setFocus();
        return;
    case Qt::Key_Shift:
        ShiftKeyDown = true;
        break;
    case Qt::Key_Control:
        CtrlKeyDown = true;
        return;
    case Qt::Key_Space:
        if (PanActive)
            EndPan();
        else if (DrawingLoaded)
            BeginPan();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The event is a new one on the heap, because postEvent takes ownership of it and the
        // original does not outlive this handler.
        if (list)
            QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, key, event->modifiers(),
                                                            event->text(), event->isAutoRepeat(),
                                                            ushort(event->count())));
        return;
    case Qt::Key_F8:
        ShowMouseCursor(false);
        return;
    case Qt::Key_F9:
        ShowMouseCursor(true);
        return;
    case Qt::Key_F6:
        // Ctrl+F6: where the program looks for its help.
        if (CtrlKeyDown || event->modifiers().testFlag(Qt::ControlModifier)) {
            ShowMessageBox(ProgramHelpPath(ProgramFolder), MB_OK);
            return;
        }
        break;
    default:
        break;
    }
    TPelDrawWindow::keyPressEvent(event);
}

void TDrawViewWnd::keyReleaseEvent(QKeyEvent *event) {
    TPelDrawWindow::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Shift)
        ShiftKeyDown = false;
    else if (event->key() == Qt::Key_Control)
        CtrlKeyDown = false;
}
