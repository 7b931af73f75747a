// What the home window, the viewer and the dialogs share: the viewer's state and the window requests
// go to. Lower layers read and set it here; the viewer and the shell fill it.
#pragma once

#include <QPointer>

class QObject;
class QWidget;

// 0 no viewer, 1 assemblies and parts, 2 top levels.
extern int DrawingViewMode;
extern bool UpdateDialogOpen;

// Read by each new drawing window while it is created.
struct DrawViewOpenFlagsRecord {
    int TopLevelFlag = 0;
    int FullViewFlag = 0;
    int OpenedByRequest = 0;
};
extern DrawViewOpenFlagsRecord DrawViewOpenFlags;

// The viewer's frame (its first view's window) and its drawing view, the target of every
// forwarded request. The drawing view sets PrimaryDrawWindow itself when it is created.
extern QPointer<QWidget> ViewerView;
extern QPointer<QObject> PrimaryDrawWindow;

// The viewer answers forwarded requests itself once it has taken the first one.
extern bool ViewerTakesRequests;

// The lParam of the requests the home window forwards from outside (the request server and the command
// line): the viewer holds these while a modal window is shown. The program's own windows send the same
// messages without it and are served at once.
constexpr long long OutsideRequest = 0x0d0e;

// The viewer's drawing view calls this when it is destroyed: the link forgets the viewer.
void ViewerDestroyed();
