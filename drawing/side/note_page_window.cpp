/*
 * Shows a note's pages one at a time in a stay-on-top window with its own menus, toolbar and
 * printing. The frame builds the view, hands it the drawing store, connects its title signal and
 * only then loads the first page. Menu and toolbar share one action per command, which calls the
 * view or the frame; keys and mouse buttons reach the view directly. Paging changes the page index
 * first, because loading reads it to find the page. Closing saves the layout and tells the opener
 * that the window is gone.
 */
#include "drawing/side/note_page_window.h"

#include "drawing/side/side_geometry.h"
#include "platform/message_box.h"
#include "platform/messages.h"

#include "data/translation.h"
#include "platform/profile.h"
#include "util/load_text.h"
#include "util/text_helpers.h"
#include "util/window_layout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace {

// A toolbar button's tip: the part after the line break of the command's text, as on the viewer's
// toolbars, translated while an interface language is active. Next and Previous page here; their
// texts elsewhere name the search, so the window names them itself.
QString NoteToolTip(int command) {
    QString tip;
    switch (command) {
    case 16085:
        tip = QStringLiteral("Fit to Window");
        break;
    case 16132:
        tip = QStringLiteral("Next Page");
        break;
    case 16160:
        tip = QStringLiteral("Previous Page");
        break;
    default:
        tip = SkipFirstLine(LoadText(command));
    }
    // The translation works on a copy, so the English tip stays when TranslateText reports
    // failure.
    if (QString translated = tip; TranslationState.TranslationActive && TranslateText(translated))
        tip = translated;
    return tip;
}

} // namespace

TNotesViewWnd::TNotesViewWnd(const NoteHandOver &note, QWidget *parent)
    : TPelDrawWindow(Role{false, true, false, true}, parent), m_note(note) {
    NoteItemIndex = 1;
    // The count comes from the note's stored pages or from its page list; the leading :: picks the
    // free function over the member of the same name. Nothing is loaded until the frame calls
    // LoadPage.
    NotePageCount = note.storedPages ? std::max(0, note.storedPageCount) : ::NotePageCount(note.pageList);
    StatusText = note.code;
    FitWidthOption = note.fitWidth;
    setFocusPolicy(Qt::StrongFocus);
}

void TNotesViewWnd::LoadPage() {
    if (!m_note.storedPages)
        SetDrawingPath(NotePageFile(m_note.drawingFolder, m_note.pageList, NoteItemIndex));
    LoadDrawing();
}

void TNotesViewWnd::NextNotePage() {
    // Pages count from 1, so the index equals the count on the last page. A count of 0 also ends
    // here, with the message and no load.
    if (NoteItemIndex >= NotePageCount) {
        ShowMessageBox(QStringLiteral("This is the last page"), MB_OK | MB_ICONERROR | MB_TASKMODAL,
                       QStringLiteral(" "));
        return;
    }
    ++NoteItemIndex;
    LoadPage();
    emit titleChanged(NotePageTitle(NoteItemIndex, NotePageCount));
}

void TNotesViewWnd::PreviousNotePage() {
    if (NoteItemIndex <= 1) {
        ShowMessageBox(QStringLiteral("This is the first page"), MB_OK | MB_ICONERROR | MB_TASKMODAL,
                       QStringLiteral(" "));
        return;
    }
    --NoteItemIndex;
    LoadPage();
    emit titleChanged(NotePageTitle(NoteItemIndex, NotePageCount));
}

void TNotesViewWnd::ToggleFitToWindow() {
    FitWidthOption = !FitWidthOption;
    // The choice is flipped even when no raster is loaded; only the change of level needs one.
    if (DrawingType != DrawingOwnRaster || !DrawingLoaded)
        return;
    if (FitWidthOption) {
        FitWidthLevel();
    } else {
        // The fitted width is a zoomed-in view of a note page: it can always zoom out.
        if (Zoom.CurrentLevel == 3)
            Zoom.CanZoomOut = true;
        ZoomOut(QPoint(width() / 2, height() / 2), false);
    }
}

bool TNotesViewWnd::FitWidthKey(int key, int step) {
    // True means the key is used up, even if nothing moved. False, as while an earlier scroll is
    // pending, lets keyPressEvent go on to its own cases and the base class.
    if (!DrawingLoaded || Zoom.CurrentLevel != 3 || ScrollPending)
        return false;
    RasterLevel &l = Zoom.Levels[3];
    const int top = Zoom.H / 2;
    // A 1398-pixel page in a 600-pixel client may be centred from 300 to 1098. For a page shorter
    // than the client the max makes both ends equal, which keeps the clamp's range valid and the
    // page still.
    const int bottom = std::max(top, l.height - Zoom.H / 2);
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // Never past the page's edge; nothing when that edge is already in view.
        const int to = std::clamp(l.cy + (key == Qt::Key_Down ? step : -step), top, bottom);
        if (to == l.cy)
            return true;
        const int d = to - l.cy;
        l.cy = to;
        // A centre further down the page means the painted pixels move up, hence -d. Only the
        // uncovered strip then needs painting, and ScrollPending holds back further steps until it
        // is cleared.
        scroll(0, -d, ScrollRect);
        ScrollPending = true;
        break;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        l.cy = key == Qt::Key_PageUp ? top : bottom;
        update();
        break;
    default:
        return false;
    }
    // The pan anchor follows the centre, so it agrees with the position the keys have reached.
    PanAnchor = QPoint(l.cx, l.cy);
    emit viewChanged();
    return true;
}

void TNotesViewWnd::keyPressEvent(QKeyEvent *event) {
    // The fit-width keys come first, since Up, Down and the page keys scroll within the page at
    // level 3 and would otherwise reach the base class.
    if (FitWidthKey(event->key()))
        return;
    switch (event->key()) {
    case Qt::Key_Right:
        // Queued, so the key handler returns before a page loads or the message box opens its own
        // event loop; the call is dropped if the view is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { NextNotePage(); }, Qt::QueuedConnection);
        return;
    case Qt::Key_Left:
        QMetaObject::invokeMethod(
            this, [this] { PreviousNotePage(); }, Qt::QueuedConnection);
        return;
    case Qt::Key_Space:
        if (PanActive)
            EndPan();
        else
            BeginPan();
        return;
    case Qt::Key_F8:
        ShowMouseCursor(false);
        return;
    case Qt::Key_F9:
        ShowMouseCursor(true);
        return;
    default:
        TPelDrawWindow::keyPressEvent(event);
    }
}

void TNotesViewWnd::mousePressEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        if (PanActive && DrawingLoaded)
            CenterCursorAndEndPan();
        else if (PanActive)
            EndPan(); // never left with the mouse held and the cursor hidden
        return;
    case Qt::MiddleButton:
        ZoomOut(at, true);
        return;
    case Qt::RightButton:
        // Shift turns the right button into zoom out, the same as the middle button, for a mouse
        // with only two buttons.
        if (event->modifiers() & Qt::ShiftModifier)
            ZoomOut(at, true);
        else
            ZoomIn(at, true);
        return;
    default:
        TPelDrawWindow::mousePressEvent(event);
    }
}

TNotesViewFrame::TNotesViewFrame(const NoteHandOver &note, QObject *opener,
                                 std::unique_ptr<NotePagePrinting> printing, DrawingStore *store,
                                 QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_printing(std::move(printing)),
      m_view(new TNotesViewWnd(note, this)), m_opener(opener) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TNotesViewFrame"));
    WindowLayout layout;
    if (RestoreWindowLayout(layout, QStringLiteral("TNVF"))) {
        // The normal geometry is set before maximizing, so the window has a size to return to when
        // it is restored.
        setGeometry(layout.geometry);
        if (layout.maximized)
            setWindowState(Qt::WindowMaximized);
    } else {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // The 40 pixels leave room for the window's frame: 700 available gives a height of 660,
        // and the result stays between 300 and 1000.
        const int room = screen ? screen->availableGeometry().height() - 40 : 1000;
        resize(800, std::clamp(room, 300, 1000));
    }
    if (store)
        m_view->SetDrawingStore(store);
    setCentralWidget(m_view);

    TNotesViewWnd *v = m_view;
    // Worked out at each call, so the zoom commands use the middle of the view at its size then,
    // not at construction.
    const auto centre = [v] { return QPoint(v->width() / 2, v->height() / 2); };
    AddCommand(16059, QStringLiteral("&Print"), [this] { OnPrint(); });
    AddCommand(16162, QStringLiteral("Print &Screen"), [this] { OnPrintScreen(); });
    // Closing is queued so that the action's own handler has finished before the window, which
    // deletes itself on close, goes away.
    AddCommand(16078, QStringLiteral("E&xit"),
               [this] { QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection); });
    AddCommand(16132, QStringLiteral("&Next"), [v] { v->NextNotePage(); });
    AddCommand(16160, QStringLiteral("&Previous"), [v] { v->PreviousNotePage(); });
    AddCommand(16056, QStringLiteral("P&an"), [v] { v->OnPan(); });
    AddCommand(16026, QStringLiteral("Show &Toolbar"), [this] { OnShowToolbar(); });
    AddCommand(16085, QStringLiteral("&Fit to Window"), [v] { v->ToggleFitToWindow(); });
    AddCommand(16253, QStringLiteral("Zoom out"), [v, centre] { v->ZoomOut(centre(), false); });
    AddCommand(16255, QStringLiteral("Zoom in"), [v, centre] { v->ZoomIn(centre(), false); });
    Action(16085)->setCheckable(true);
    // The check starts equal to FitWidthOption, and each trigger flips both, which keeps them in
    // step.
    Action(16085)->setChecked(m_view->FitWidthOption);
    Action(16026)->setCheckable(true);

    QMenu *drawing = menuBar()->addMenu(QStringLiteral("&Drawing"));
    drawing->addActions({Action(16059), Action(16162)});
    drawing->addSeparator();
    drawing->addAction(Action(16078));
    menuBar()->addMenu(QStringLiteral("&Pages"))->addActions({Action(16132), Action(16160)});
    menuBar()->addMenu(QStringLiteral("&Toggles"))->addActions({Action(16056), Action(16026), Action(16085)});

    m_bar = new QToolBar(QStringLiteral("Commands"), this);
    // saveState and restoreState recognise a toolbar by its object name, so a changed name would
    // lose its saved place.
    m_bar->setObjectName(QStringLiteral("TN"));
    m_bar->setAllowedAreas(Qt::AllToolBarAreas);
    for (int id : {16059, 16056, 16253, 16255, 16078, 16085, 16160, 16132}) {
        Action(id)->setToolTip(NoteToolTip(id));
        m_bar->addAction(Action(id));
    }
    addToolBar(Qt::TopToolBarArea, m_bar);
    if (ProfileGetInt(QStringLiteral("TOL"), QStringLiteral("TN"), 0) == 1) {
        const QByteArray state = ProfileGetBinary(QStringLiteral("TN"), QStringLiteral("State"));
        if (!state.isEmpty())
            restoreState(state);
    }
    // The frame is not shown yet, so isVisible would be false for any toolbar; isHidden tells only
    // whether it was explicitly hidden, as a restored state may do.
    Action(16026)->setChecked(!m_bar->isHidden());
    // setChecked does not emit triggered, so following the toolbar's visibility cannot run
    // OnShowToolbar again.
    connect(m_bar, &QToolBar::visibilityChanged, Action(16026), &QAction::setChecked);

    connect(m_view, &TNotesViewWnd::titleChanged, this, &QWidget::setWindowTitle);
    setWindowTitle(QStringLiteral("Note %1 %2").arg(note.code, note.description));
    // Loading comes last, when the store is set and the title signal connected.
    m_view->LoadPage();
}

QAction *TNotesViewFrame::AddCommand(int command, const QString &text, std::function<void()> run) {
    auto *a = new QAction(text, this);
    a->setData(command);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    // The map is how Action finds a command, so each must be added here before the menus and
    // toolbar ask for it; an unknown number gives null.
    m_actions.insert(command, a);
    return a;
}

QAction *TNotesViewFrame::Action(int command) const {
    return m_actions.value(command);
}

void TNotesViewFrame::OnPrint() {
    if (m_view->ShowLoadError)
        m_printing->Print(*m_view);
    else
        ShowMessageBox(QStringLiteral("Nothing to print"), MB_OK | MB_ICONWARNING | MB_TASKMODAL,
                       QStringLiteral(" "));
}

void TNotesViewFrame::OnPrintScreen() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // repaint draws at once, whereas update would wait for the event loop, so the view is up to
    // date before PrintScreen runs.
    m_view->repaint();
    m_printing->PrintScreen(*m_view);
    QApplication::restoreOverrideCursor();
}

void TNotesViewFrame::OnShowToolbar() {
    m_bar->setVisible(m_bar->isHidden());
}

void TNotesViewFrame::closeEvent(QCloseEvent *event) {
    // A second close event skips the saving and the notices. The TOL value of 1 written here is
    // what lets the next window read the toolbar state, and normalGeometry keeps the unmaximized
    // size.
    if (!m_resetSent) {
        ProfileWriteBinary(QStringLiteral("TN"), QStringLiteral("State"), saveState());
        ProfileWriteInt(QStringLiteral("TOL"), QStringLiteral("TN"), 1);
        SaveWindowLayout(WindowLayout{normalGeometry(), isMaximized()}, QStringLiteral("TNVF"));
        emit closing(m_view->FitWidthOption);
        // The opening view enables its Notes command again; once, however the window is closed.
        if (m_opener)
            PostAppMessage(m_opener, UM_RESETSTATE, 1);
    }
    m_resetSent = true;
    QMainWindow::closeEvent(event);
}
