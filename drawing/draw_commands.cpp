// The drawing commands the document calls.
#include "data/shared_tables.h"
#include "data/tables/annot_table.h"
#include "data/tables/user_field_table.h"
#include "drawing/draw_options.h"
#include "drawing/draw_overlays.h"
#include "drawing/drawing_program.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pel_draw_window.h"
#include "drawing/vector_library.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "util/load_text.h"

// Carries out the drawing window's commands. Most flip a value in the shared DrawOptions store,
// load the overlay data that the new state needs, and repaint. Others change the view, pick an
// annotation tool, or hand the work to the DrawingProgram service or to a posted message. The
// order of reading and setting an option matters, because loading depends on its old value.
PELMORA_SERVICE_DEFINE(DrawingProgram)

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

// Z27 tells flags from text. Notes shown as flags change to text without going off; otherwise the
// command turns the notes on or off. The load comes first because it depends on AO before the
// change.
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

// When flags are shown, both options go off; from any other state, text included, both go on.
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
    // Remembers whether flags were shown before tool 29 clears Z27 just below; after that the old
    // value would be lost.
    if (tool == 27 || tool == 29)
        AnnotationFlagMode = o.Get(DrawOption::Z27);
    if (tool == 29 && o.Get(DrawOption::Z27)) {
        o.Set(DrawOption::Z27, 0);
        Repaint();
    }
    // The tool needs no grab: the window gets its own clicks, and a grab would keep the menus from
    // the mouse.
    ToolState = tool;
    setCursor(Qt::CrossCursor);
}

void TPelDrawWindow::OnAnnotationsSave() {
    SaveAnnotations();
}

// A CAD drawing in the vector library is reset through the library, and its scale and centre are
// set to match. Other drawings with a free view are fitted to the window, which drops their zoom.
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
    // RO still holds the old state here: going off drops the list and the selection, going on
    // reads the objects anew. The option flips even when no drawing is loaded.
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

// The two ways are independent: the main frame is told only while the request server runs, and the
// servers only when Z17 is set, so a part may go to both or to neither.
void TPelDrawWindow::SendPartToServers() {
    DrawingProgram &program = Service<DrawingProgram>::Get();
    if (program.RequestServerRunning() && MainFrameWnd)
        PostAppMessage(MainFrameWnd, UM_DDEPUBLISH, 2, 0, PartServerText);
    if (DrawOptions().Get(DrawOption::Z17))
        program.SendToServers(1, PartServerText);
}

void TPelDrawWindow::OnListAnnotations() {
    DrawOptionStore &o = DrawOptions();
    if (!o.Get(DrawOption::AO)) {
        o.Set(DrawOption::AO, 1);
        LoadAnnotationsWhenNeeded(*this);
        Repaint();
    }
    // The notes are switched on even when there is no annotation table to list from.
    if (!TabAnnot)
        return;
    // The whole table, from its first row; the drawing's own row is sought again at the next read.
    TabAnnot->ResetSearch();
    if (TabAnnot->recfirst() != 1) {
        ShowMessageBox(LoadText(41158), MB_OK | MB_ICONWARNING, AppTitle);
        TabAnnot->ResetSearch();
        return;
    }
    const QString current = OnView.Assembly();
    QString chosen;
    const bool other = Service<DrawingProgram>::Get().ChooseAnnotatedAssembly(this, current, &chosen);
    TabAnnot->ResetSearch();
    if (other && !chosen.isEmpty()) {
        // Posted rather than called, so this handler has returned before the window navigates.
        PostAppMessage(this, UM_NAVIGATE, 100, 0, chosen + QLatin1Char('\t'));
    }
}

void TPelDrawWindow::OnUserFields() {
    if (!TabUserFields)
        return;
    // The key is manufacturer, tab, part number. Without a matching row that can be read, the
    // command does nothing.
    if (TabUserFields->dbseek(Link.LinkFactNo + QLatin1Char('\t') + Link.LinkPartNo, 0, 0) != 1 ||
        !TabUserFields->ReadRecord())
        return;
    Service<DrawingProgram>::Get().ShowUserFields(this);
}
