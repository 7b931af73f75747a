#include "drawing/side/note_page_window.h"

#include "drawing/side/side_geometry.h"
#include "platform/message_box.h"
#include "platform/messages.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>

TNotesViewWnd::TNotesViewWnd(const NoteHandOver &note, QWidget *parent)
    : TPelDrawWindow(Role{false, true, false, true}, parent), m_note(note) {
    NoteItemIndex = 1;
    NotePageCount = note.storedPages ? std::max(0, note.storedPageCount) : ::NotePageCount(note.pageList);
    StatusText = note.code;
    FitWidthOption = note.fitWidth;
}

void TNotesViewWnd::LoadPage() {
    if (!m_note.storedPages)
        SetDrawingPath(NotePageFile(m_note.drawingFolder, m_note.pageList, NoteItemIndex));
    LoadDrawing();
}

void TNotesViewWnd::NextNotePage() {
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
    if (DrawingType != DrawingOwnRaster || !DrawingLoaded)
        return;
    if (FitWidthOption)
        FitWidthLevel();
    else
        ZoomOut(QPoint(width() / 2, height() / 2), false);
}

TNotesViewFrame::TNotesViewFrame(const NoteHandOver &note, QObject *opener, DrawingStore *store,
                                 QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_view(new TNotesViewWnd(note, this)),
      m_opener(opener) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (store)
        m_view->SetDrawingStore(store);
    setCentralWidget(m_view);
    auto *bar = addToolBar(QStringLiteral("Commands"));
    bar->addAction(QStringLiteral("Print"), m_view, [this] {
        if (m_view->ShowLoadError)
            m_view->OnDrawingPrint();
        else
            ShowMessageBox(QStringLiteral("Nothing to print"), MB_OK | MB_ICONWARNING | MB_TASKMODAL,
                           QStringLiteral(" "));
    });
    bar->addAction(QStringLiteral("Pan"), m_view, [this] { m_view->OnPan(); });
    bar->addAction(QStringLiteral("Zoom Out"), m_view,
                   [this] { m_view->ZoomOut(QPoint(m_view->width() / 2, m_view->height() / 2), false); });
    bar->addAction(QStringLiteral("Zoom In"), m_view,
                   [this] { m_view->ZoomIn(QPoint(m_view->width() / 2, m_view->height() / 2), false); });
    bar->addAction(QStringLiteral("Previous Page"), m_view, [this] { m_view->PreviousNotePage(); });
    bar->addAction(QStringLiteral("Next Page"), m_view, [this] { m_view->NextNotePage(); });
    QAction *fit =
        bar->addAction(QStringLiteral("Fit to Window"), m_view, [this] { m_view->ToggleFitToWindow(); });
    fit->setCheckable(true);
    fit->setChecked(m_view->FitWidthOption);
    bar->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    connect(m_view, &TNotesViewWnd::titleChanged, this, &QWidget::setWindowTitle);
    setWindowTitle(QStringLiteral("Note %1 %2").arg(note.code, note.description));
    resize(800, 1000);
    m_view->LoadPage();
}

void TNotesViewFrame::closeEvent(QCloseEvent *event) {
    emit closing(m_view->FitWidthOption);
    // The opening view enables its Notes command again; once, however the window is closed.
    if (!m_resetSent && m_opener)
        PostAppMessage(m_opener, UM_RESETSTATE, 1);
    m_resetSent = true;
    QMainWindow::closeEvent(event);
}
