/*
 * Routes command numbers to the window's operations and reports whether each command is enabled or
 * checked. Both methods answer false for a number they do not handle, which lets the caller try
 * elsewhere, as RunHotspotCommand does. OnCommand does not consult the states from
 * OnUpdateCommand, so a command that is shown greyed still runs if it is sent directly.
 */
#include "drawing/pel_draw_doc.h"

#include "drawing/draw_options.h"
#include "drawing/pel_draw_window.h"

TPelDrawDoc::TPelDrawDoc(QObject *parent) : QObject(parent) {}

// The window is detached only if it still points to this document, as it may have been given
// another one since. m_window is a plain pointer, so a window destroyed earlier must first be
// taken out with SetWindow(nullptr).
TPelDrawDoc::~TPelDrawDoc() {
    if (m_window && m_window->Document() == this)
        m_window->SetDocument(nullptr);
}

// True means the number was taken, not that the operation succeeded. Without a window every
// command is refused.
bool TPelDrawDoc::OnCommand(int id) {
    TPelDrawWindow *w = m_window;
    if (!w)
        return false;
    // Zoom commands carry no mouse position, so they work around the middle: a window 800 by 600
    // zooms at (400,300).
    const QPoint centre(w->width() / 2, w->height() / 2);
    switch (id) {
    case DrawCmd::Print:
        w->OnDrawingPrint();
        break;
    case DrawCmd::Pan:
        w->OnPan();
        break;
    case DrawCmd::ZoomOut:
        w->ZoomOut(centre, false);
        break;
    case DrawCmd::ZoomIn:
        w->ZoomIn(centre, false);
        break;
    case DrawCmd::HotspotsOn:
        w->OnToggleHotspots();
        break;
    case DrawCmd::AnnotationsText:
        w->OnAnnotationsText();
        break;
    case DrawCmd::AnnotationsFlag:
        w->OnAnnotationsFlag();
        break;
    case DrawCmd::AnnotationsListAll:
        w->OnListAnnotations();
        break;
    case DrawCmd::AnnotationAdd:
        w->OnAnnotationTool(ToolAnnotationAdd);
        break;
    case DrawCmd::AnnotationEdit:
        w->OnAnnotationTool(ToolAnnotationEdit);
        break;
    case DrawCmd::AnnotationMove:
        w->OnAnnotationTool(ToolAnnotationMove);
        break;
    case DrawCmd::AnnotationDelete:
        w->OnAnnotationTool(ToolAnnotationDelete);
        break;
    case DrawCmd::AnnotationsSave:
        w->OnAnnotationsSave();
        break;
    // Taken without doing anything, so that text lines in the hotspot menu are not passed on to
    // the service.
    case DrawCmd::HotspotNoAction1:
    case DrawCmd::HotspotNoAction2:
        break;
    case DrawCmd::HotspotDetail:
        w->ShowDetailScreen(1);
        break;
    case DrawCmd::HotspotAddToList:
        SendAppMessage(w, UM_ADDTOLIST, 0, 0);
        break;
    case DrawCmd::UserFields:
        w->OnUserFields();
        break;
    case DrawCmd::SendToServers:
        w->SendPartToServers();
        break;
    case DrawCmd::DrawingExtents:
        w->OnDrawingExtents();
        break;
    case DrawCmd::Layers:
        w->OnDrawingLayers();
        break;
    case DrawCmd::VectorOptions:
        w->OnVectorOptions();
        break;
    case DrawCmd::RedlineOn:
        w->OnRedlineToggle();
        break;
    case DrawCmd::RedlineViewAll:
        w->OnRedlineViewAll();
        break;
    case DrawCmd::EditUndo:
        break; // no undo copy of a raster is kept
    default:
        return false;
    }
    return true;
}

bool TPelDrawDoc::OnUpdateCommand(int id, CommandState &state) const {
    const DrawOptionStore &o = DrawOptions();
    const TPelDrawWindow *w = m_window;
    // -1 stands for no window. The window is tested before each use below, because menus may ask
    // for states without one.
    const int type = w ? w->DrawingType : -1;
    const bool continuous = type == DrawingVector || type == DrawingMetafile || type == DrawingDgn;
    const bool ao = o.Get(DrawOption::AO) != 0;
    const int z27 = o.Get(DrawOption::Z27);
    // Starts from enabled and unchecked, so each case sets only what differs and an unknown
    // command leaves these defaults.
    state = CommandState{};
    switch (id) {
    case DrawCmd::AnnotationAdd:
    case DrawCmd::AnnotationMove:
    case DrawCmd::AnnotationDelete:
        state.enabled = o.AnnotationsWritable();
        break;
    case DrawCmd::AnnotationEdit:
        state.enabled = o.AnnotationDatabaseOpen() && o.AnnotationsWritable();
        break;
    case DrawCmd::AnnotationsSave:
    case DrawCmd::AnnotationsListAll:
        state.enabled = o.AnnotationDatabaseOpen();
        break;
    case DrawCmd::HotspotsOn:
        state.checked = o.Get(DrawOption::HO) != 0;
        break;
    case DrawCmd::AnnotationsText:
        // AO turns annotations on and Z27 picks the form, so at most one of the two entries is
        // checked: Z27 of 0 checks the text entry, any other value the flag entry.
        state.checked = ao && z27 == 0;
        break;
    case DrawCmd::AnnotationsFlag:
        state.checked = ao && z27 != 0;
        break;
    case DrawCmd::RedlineOn:
        // Checked only when the page really has a list, even if the option is on.
        state.checked = o.Get(DrawOption::RO) && w && w->RedlineListExists;
        break;
    case DrawCmd::RedlineViewAll:
        // Greyed on a page without redline objects, where it would change nothing.
        state.enabled = o.Get(DrawOption::RO) != 0 && w && w->RedlineListExists;
        state.checked = w && w->RedlineViewAll;
        break;
    case DrawCmd::DrawingExtents:
        state.enabled = continuous;
        break;
    case DrawCmd::Layers:
        state.enabled = type == DrawingVector;
        break;
    case DrawCmd::ZoomOut:
        // These three drawing types can zoom at any time, while the others depend on the limits
        // held in Zoom.
        state.enabled = continuous || (w && w->Zoom.CanZoomOut);
        break;
    case DrawCmd::ZoomIn:
        state.enabled = continuous || (w && w->Zoom.CanZoomIn);
        break;
    default:
        return false;
    }
    return true;
}
