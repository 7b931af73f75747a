/*
 * Defines the shared viewer state; ViewerDestroyed resets the mode, request flag and both
 * pointers, leaving UpdateDialogOpen and DrawViewOpenFlags alone.
 */
#include "util/viewer_link.h"

int DrawingViewMode = 0;
bool UpdateDialogOpen = false;
DrawViewOpenFlagsRecord DrawViewOpenFlags;
QPointer<QWidget> ViewerView;
QPointer<QObject> PrimaryDrawWindow;
bool ViewerTakesRequests = false;

void ViewerDestroyed() {
    DrawingViewMode = 0;
    ViewerTakesRequests = false;
    PrimaryDrawWindow.clear();
    ViewerView.clear();
}
