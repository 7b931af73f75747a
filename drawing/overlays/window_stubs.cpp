#include "drawing/draw_overlays.h"
#include "drawing/pel_draw_window.h"

DrawOverlays &TPelDrawWindow::OverlayData() const {
    static DrawOverlays none;
    return m_overlays ? *m_overlays : none;
}
int TPelDrawWindow::ViewerOption(const QString &name) {
    const OverlayHooks &h = DrawOverlayHooks();
    return h.option ? h.option(name) : 0;
}
bool TPelDrawWindow::ShoppingListIsOpen() {
    const OverlayHooks &h = DrawOverlayHooks();
    return h.shoppingListOpen && h.shoppingListOpen();
}
void TPelDrawWindow::LoadHotspots() {}
int TPelDrawWindow::HitTestHotspot(int, int) const { return 0; }
void TPelDrawWindow::DrawHotspots(QPainter &) {}
void TPelDrawWindow::DrawHotspotLinkStates(QPainter &) {}
void TPelDrawWindow::DrawPositionMarks(int, QPainter *, int) {}
void TPelDrawWindow::BuildHotspotIndex() {}
int TPelDrawWindow::ClickHotspot(const QPoint *, int, int) { return 0; }
void TPelDrawWindow::ShowHotspotMenu(int, int, int, int) {}
QList<HotspotMenuItem> TPelDrawWindow::HotspotMenuItems(int, int) { return {}; }
int TPelDrawWindow::HotspotDefaultAction() { return 0; }
void TPelDrawWindow::ShowDetailScreen(int) {}
int TPelDrawWindow::ResolveHotspotLink(int, const QString *, int) { return 0; }
void TPelDrawWindow::RefreshHotspotLinks(int, int) {}
void TPelDrawWindow::LoadAnnotations() {}
void TPelDrawWindow::DrawAnnotations(QPainter &) {}
void TPelDrawWindow::DrawAnnotation(const AnnotationRecord &, QPainter &) {}
int TPelDrawWindow::HitTestAnnotation(int, int) { return 0; }
int TPelDrawWindow::CheckAnnotationCreator(const AnnotationRecord &) { return 0; }
void TPelDrawWindow::AddAnnotation(const QPoint *) {}
void TPelDrawWindow::EditAnnotation(const QPoint *) {}
void TPelDrawWindow::DeleteAnnotation(const QPoint *) {}
void TPelDrawWindow::BeginMoveAnnotation(const QPoint *) {}
void TPelDrawWindow::MoveAnnotation(const QPoint *) {}
void TPelDrawWindow::EndMoveAnnotation() {}
void TPelDrawWindow::EndAnnotationMode() {}
void TPelDrawWindow::SaveAnnotations() {}
QRect TPelDrawWindow::AnnotationBox(const AnnotationRecord &) const { return {}; }
void TPelDrawWindow::LoadRedlineObjects() {}
void TPelDrawWindow::DrawRedlineObjects(QPainter &) {}
int TPelDrawWindow::SelectRedlineAt(int, int) { return -1; }
int TPelDrawWindow::HitTestRedline(int, int) { return -1; }
int TPelDrawWindow::SelectRedlineByName() { return -1; }
int TPelDrawWindow::InvalidateSelectedRedline() { return 0; }
int TPelDrawWindow::DeselectRedline() { return 0; }
int TPelDrawWindow::ClickRedlineLink(const QPoint *) { return 0; }
int TPelDrawWindow::OpenRedlineLink(const QPoint *) { return 0; }
void TPelDrawWindow::FinishAnnotationDialog(const AnnotationTextResult &, QPoint) {}
void TPelDrawWindow::OpenRedlineDocument(const QString &) {}
