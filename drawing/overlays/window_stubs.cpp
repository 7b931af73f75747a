/*
 * Gives the annotation and redline members of the window empty bodies and fixed results, for a
 * program that links without those features. It defines the same redline members as
 * window_redline.cpp, so only one of the two can be linked into a program.
 */
#include "drawing/draw_overlays.h"
#include "drawing/pel_draw_window.h"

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
// -1 is the value the working version returns for a miss, so callers see no object under the
// point.
int TPelDrawWindow::SelectRedlineAt(int, int) { return -1; }
int TPelDrawWindow::HitTestRedline(int, int) { return -1; }
int TPelDrawWindow::SelectRedlineByName() { return -1; }
int TPelDrawWindow::InvalidateSelectedRedline() { return 0; }
int TPelDrawWindow::DeselectRedline() { return 0; }
// 0 matches the working version's answer when no redline list exists.
int TPelDrawWindow::ClickRedlineLink(const QPoint *) { return 0; }
int TPelDrawWindow::OpenRedlineLink(const QPoint *) { return 0; }
void TPelDrawWindow::FinishAnnotationDialog(const AnnotationTextResult &, QPoint) {}
void TPelDrawWindow::OpenRedlineDocument(const QString &) {}
