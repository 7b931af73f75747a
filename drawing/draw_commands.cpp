// The drawing commands the document calls.
#include "drawing/draw_options.h"
#include "drawing/draw_overlays.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pel_draw_window.h"
#include "drawing/vector_library.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/profile.h"

#include <functional>

std::function<bool()> DdeServerRunningHook;
std::function<void(int, const QString &)> DdeClientHook;

void TPelDrawWindow::OnDrawingPrint() {
    SendAppMessage(this, DrawCmd::FilePrint, 0, 0);
}

void TPelDrawWindow::OnPan() {
    HighlightKey.clear();
    BeginPan();
}

void TPelDrawWindow::OnToggleHotspots() {
    DrawOptionStore &o = DrawOptions();
    o.Set(DrawOption::HO, o.Get(DrawOption::HO) ? 0 : 1);
    Repaint();
}

namespace {

void LoadAnnotationsWhenNeeded(TPelDrawWindow &w) {
    if (w.DrawingLoaded && !w.AnnotationsLoaded)
        w.LoadAnnotations();
}

} // namespace

void TPelDrawWindow::OnAnnotationsText() {
    if (!CatalogueDrawing)
        return;
    DrawOptionStore &o = DrawOptions();
    if (!o.Get(DrawOption::AO))
        LoadAnnotationsWhenNeeded(*this);
    if (o.Get(DrawOption::Z27) == 0)
        o.Set(DrawOption::AO, o.Get(DrawOption::AO) ? 0 : 1);
    o.Set(DrawOption::Z27, 0);
    Repaint();
}

void TPelDrawWindow::OnAnnotationsFlag() {
    if (!CatalogueDrawing)
        return;
    DrawOptionStore &o = DrawOptions();
    if (!o.Get(DrawOption::AO))
        LoadAnnotationsWhenNeeded(*this);
    if (o.Get(DrawOption::Z27) == 1) {
        o.Set(DrawOption::AO, 0);
        o.Set(DrawOption::Z27, 0);
    } else {
        o.Set(DrawOption::Z27, 1);
        o.Set(DrawOption::AO, 1);
    }
    Repaint();
}

void TPelDrawWindow::OnAnnotationTool(int tool) {
    if (!DrawingLoaded) {
        ShowMessageBox(QStringLiteral("No drawing loaded"), MB_OK | MB_ICONWARNING, QStringLiteral(" "));
        return;
    }
    DrawOptionStore &o = DrawOptions();
    if (!o.Get(DrawOption::AO)) {
        o.Set(DrawOption::AO, 1);
        LoadAnnotationsWhenNeeded(*this);
        if (tool != 30)
            Repaint();
    }
    if (tool == 27 || tool == 29)
        AnnotationFlagMode = o.Get(DrawOption::Z27);
    if (tool == 29 && o.Get(DrawOption::Z27)) {
        o.Set(DrawOption::Z27, 0);
        Repaint();
    }
    grabMouse();
    ToolState = tool;
    setCursor(Qt::CrossCursor);
}

void TPelDrawWindow::OnAnnotationsSave() {
    SaveAnnotations();
}

void TPelDrawWindow::OnDrawingExtents() {
    if (DrawingLoaded && DrawingType == DrawingVector && CadDrawing && m_library) {
        setCursor(Qt::ArrowCursor);
        m_library->Action(1, nullptr, nullptr, 0);
        CadScale = 1.0f;
        CadCentreX = CadExtentWidth / 2;
        CadCentreY = CadExtentHeight / 2;
    } else if (FreeView *view = DrawingLoaded ? View() : nullptr) {
        view->Fit(size());
    }
    update();
    RefreshCommandBar();
}

void TPelDrawWindow::OnRedlineToggle() {
    if (!CatalogueDrawing)
        return;
    DrawOptionStore &o = DrawOptions();
    if (o.Get(DrawOption::RO)) {
        RedlineListExists = false;
        m_redline.clear();
        SelectedRedline = -1;
    } else if (DrawingLoaded) {
        LoadRedlineObjects();
    }
    o.Set(DrawOption::RO, o.Get(DrawOption::RO) ? 0 : 1);
    Repaint();
}

void TPelDrawWindow::OnRedlineViewAll() {
    RedlineViewAll = !RedlineViewAll;
    Repaint();
}

void TPelDrawWindow::SendPartToServers() {
    if (DdeServerRunningHook && DdeServerRunningHook() && MainFrameWnd)
        PostAppMessage(MainFrameWnd, UM_DDEPUBLISH, 2, 0, PartServerText);
    if (DrawOptions().Get(DrawOption::Z17) && DdeClientHook)
        DdeClientHook(1, PartServerText);
}
