// The note-page window: paging both ways with its messages at the ends, the title, pages from the
// note's stored items, and the one reset message to the opener on close.
#include "drawing_test_support.h"

#include "drawing/draw_options.h"
#include "drawing/side/note_page_window.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "util/window_layout.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolBar>

#include <QApplication>
#include <QTemporaryDir>

namespace {

// Counts the messages that reach it.
class Opener : public QObject, public MessageTarget {
public:
    int resets = 0;
    quintptr lastW = 0;

protected:
    // Only UM_RESETSTATE is counted, so other messages from the window cannot disturb the check
    // for a single reset.
    qintptr OnAppMessage(const AppMessageEvent &e) override {
        if (e.msg() == UM_RESETSTATE) {
            ++resets;
            lastW = e.wParam();
        }
        return 0;
    }
};

// The opener's printing: counts what reached it, for which window.
struct Printed {
    QList<QWidget *> pages, screens;
};
// Stands in for the opener's printing. The window gets the object itself through a unique_ptr, so
// what happened is written into a Printed that belongs to the test and can be read without
// reaching into the window.
class RecordingPrinting : public NotePagePrinting {
public:
    explicit RecordingPrinting(Printed &printed) : printed(printed) {}
    void Print(TNotesViewWnd &view) override { printed.pages << &view; }
    void PrintScreen(QWidget &view) override { printed.screens << &view; }

private:
    // A reference, so the Printed must outlive this object; the fixture holds it as a member.
    Printed &printed;
};

// Gives each test a store with a note of two pages and a printing record. Tests that need another
// page size replace NoteItems before they build the window.
class NotePages : public testing::Test, protected drawtest::DrawProfile {
protected:
    void SetUp() override {
        store.NoteItems = {drawtest::TestPagePp(400, 560), drawtest::TestPagePp(400, 560)};
        store.Code = QStringLiteral("N0007");
    }
    // Makes a new object on each call, because each frame takes its printing over; all of them
    // write to the same record.
    std::unique_ptr<NotePagePrinting> Printing() { return std::make_unique<RecordingPrinting>(printed); }
    drawtest::FakeStore store;
    Printed printed;
};

TEST_F(NotePages, PagingTitleAndMessagesAtTheEnds) {
    MessageBoxRecorder boxes;
    Opener opener;
    NoteHandOver note{QStringLiteral("N0007"), QStringLiteral("WIRING"), {}, {}, true, 2, 0};
    // Created with new and never deleted here, because closing this window also deletes it. The
    // other tests keep the frame on the stack and switch that off.
    auto *frame = new TNotesViewFrame(note, &opener, Printing(), &store);
    TNotesViewWnd *view = frame->View();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Note N0007 WIRING"));
    EXPECT_EQ(view->NotePageCount, 2);
    EXPECT_EQ(view->LoadResult, LoadOk);
    view->PreviousNotePage();
    // At the first page the step back is refused with a message and the index stays. Pages are
    // counted from 1.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("This is the first page")});
    EXPECT_EQ(view->NoteItemIndex, 1);
    view->NextNotePage();
    EXPECT_EQ(view->NoteItemIndex, 2);
    EXPECT_EQ(view->LoadResult, LoadOk);
    // The title changes from the note's code and name to the page position, with each number
    // padded to two places.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" 2 of  2"));
    view->NextNotePage();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("This is the last page"));
    EXPECT_EQ(view->NoteItemIndex, 2);
    // Closing tells the opener once, with wParam 1.
    QPointer<TNotesViewFrame> guard(frame);
    // No event loop runs in the test, so posted events are delivered by hand. Deferred deletions
    // get a pass of their own, since a plain one leaves them waiting outside a loop. The count is
    // read after both, so a second reset sent during the deletion would show as well.
    frame->close();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(opener.resets, 1);
    EXPECT_EQ(opener.lastW, 1u);
}

TEST_F(NotePages, FileModeRefusesCodesLeavingTheFolder) {
    MessageBoxRecorder boxes;
    store.Stores = false;
    // The drawing code climbs out of the folder with "../". The handed over page count is 0, yet
    // the window must report 1 page.
    NoteHandOver note{QStringLiteral("N0001"), {}, QStringLiteral("../xPP1"), dir.path(), false, 0, 1};
    TNotesViewFrame frame(note, nullptr, Printing(), &store);
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(frame.View()->NotePageCount, 1);
    // The code must be turned down before a path is built from it, so the path stays empty and no
    // load can succeed.
    EXPECT_TRUE(frame.View()->DrawingPath.isEmpty());
    EXPECT_NE(frame.View()->LoadResult, LoadOk);
    // The last value of the hand-over arrives as the fit option, even when the drawing is refused.
    EXPECT_EQ(frame.View()->FitWidthOption, 1);
}

TEST_F(NotePages, PlacementAndToolbarKeptForTheNextWindow) {
    NoteHandOver note{QStringLiteral("N0007"), QStringLiteral("WIRING"), {}, {}, true, 2, 0};
    {
        TNotesViewFrame frame(note, nullptr, Printing(), &store);
        // The frame lives on the stack. With delete on close left on, the close() below would lead
        // to a delete of an object that was never made with new.
        frame.setAttribute(Qt::WA_DeleteOnClose, false);
        // Without a stored value the toolbar is at the top, which is 0; after the move to the left
        // and the close the same entry must read 1.
        EXPECT_EQ(ProfileGetInt(QStringLiteral("TOL"), QStringLiteral("TN"), 0), 0);
        EXPECT_EQ(frame.toolBarArea(frame.Toolbar()), Qt::TopToolBarArea);
        frame.setGeometry(QRect(40, 60, 520, 610));
        frame.show();
        frame.addToolBar(Qt::LeftToolBarArea, frame.Toolbar());
        frame.close();
    }
    WindowLayout saved;
    ASSERT_TRUE(RestoreWindowLayout(saved, QStringLiteral("TNVF")));
    EXPECT_EQ(saved.geometry.size(), QSize(520, 610));
    EXPECT_EQ(ProfileGetInt(QStringLiteral("TOL"), QStringLiteral("TN"), 0), 1);

    TNotesViewFrame again(note, nullptr, Printing(), &store);
    again.setAttribute(Qt::WA_DeleteOnClose, false);
    // No geometry was set on this frame, so the size and the toolbar's side both come from the
    // stored values.
    EXPECT_EQ(again.geometry().size(), QSize(520, 610));
    EXPECT_EQ(again.toolBarArea(again.Toolbar()), Qt::LeftToolBarArea);
}

TEST_F(NotePages, CommandsOfMenuAndToolbar) {
    MessageBoxRecorder boxes;
    NoteHandOver note{QStringLiteral("N0007"), QStringLiteral("WIRING"), {}, {}, true, 2, 1};
    TNotesViewFrame frame(note, nullptr, Printing(), &store);
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    // The ids are collected in toolbar order. A separator carries no data and would show up as 0,
    // so the expected list also says that the bar has none.
    QList<int> bar;
    for (QAction *a : frame.Toolbar()->actions())
        bar << a->data().toInt();
    EXPECT_EQ(bar, (QList<int>{16059, 16056, 16253, 16255, 16078, 16085, 16160, 16132}));
    // With FW the window starts fitted and Fit to Window is checked.
    EXPECT_TRUE(frame.Action(16085)->isChecked());
    // 16132 steps to the next page and 16160 back, so the note is on page 1 again for the printing
    // checks.
    frame.Action(16132)->trigger();
    EXPECT_EQ(frame.View()->NoteItemIndex, 2);
    frame.Action(16160)->trigger();
    EXPECT_EQ(frame.View()->NoteItemIndex, 1);
    // Print goes to the opener's printing once a load was attempted; Print Screen always does.
    frame.Action(16059)->trigger();
    EXPECT_EQ(printed.pages, QList<QWidget *>{frame.View()});
    // Clearing this flag puts the view in the state without a load attempt. Print must then show
    // its message and leave the record at the one entry from before.
    frame.View()->ShowLoadError = false;
    frame.Action(16059)->trigger();
    EXPECT_EQ(printed.pages.size(), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nothing to print")});
    // The flag is still cleared here, which shows that Print Screen does not depend on it. This
    // command is not among the toolbar's ids.
    frame.Action(16162)->trigger();
    EXPECT_EQ(printed.screens, QList<QWidget *>{frame.View()});
    // Empties the recorder, so that the last check speaks only for the two toolbar switches.
    boxes.clear();
    frame.show();
    frame.Action(16026)->trigger();
    EXPECT_TRUE(frame.Toolbar()->isHidden());
    frame.Action(16026)->trigger();
    EXPECT_FALSE(frame.Toolbar()->isHidden());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(NotePages, ToolbarTipsNameTheButtons) {
    NoteHandOver note{QStringLiteral("N0007"), QStringLiteral("WIRING"), {}, {}, true, 2, 0};
    TNotesViewFrame frame(note, nullptr, Printing(), &store);
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    // The same eight ids as on the toolbar, in the same order; each tip must match to the letter.
    const QList<std::pair<int, QString>> tips{
        {16059, "Print"}, {16056, "Pan"},           {16253, "Zoom out"},      {16255, "Zoom in"},
        {16078, "Exit"},  {16085, "Fit to Window"}, {16160, "Previous Page"}, {16132, "Next Page"}};
    for (const auto &[id, tip] : tips)
        EXPECT_EQ(frame.Action(id)->toolTip(), tip) << id;
}

void Press(QWidget *w, int key) {
    // Sent straight to the widget, so the key is handled before the function returns and needs
    // neither focus nor an active window. No release follows.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

TEST_F(NotePages, F8HidesAndF9ShowsTheMouseCursor) {
    store.NoteItems = {drawtest::TestPagePp(600, 400)};
    NoteHandOver note{QStringLiteral("N0007"), QStringLiteral("WIRING"), {}, {}, true, 1, 1};
    TNotesViewFrame frame(note, nullptr, Printing(), &store);
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    TNotesViewWnd *view = frame.View();
    Press(view, Qt::Key_F8);
    EXPECT_TRUE(CursorHidden);
    // CursorHidden is not a member of the view, so what F8 sets would stay for later tests; F9
    // last leaves it false again.
    Press(view, Qt::Key_F9);
    EXPECT_FALSE(CursorHidden);
}

TEST_F(NotePages, KeysAtFitToWidthMoveWithinThePage) {
    store.NoteItems = {drawtest::TestPagePp(1200, 1800)};
    NoteHandOver note{QStringLiteral("N0007"), QStringLiteral("WIRING"), {}, {}, true, 1, 1};
    TNotesViewFrame frame(note, nullptr, Printing(), &store);
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    frame.resize(600, 500);
    frame.show();
    TNotesViewWnd *view = frame.View();
    ASSERT_EQ(view->LoadDrawing(), 1);
    // Level 3 is the one shown at fit to width, where the keys move within the page.
    ASSERT_EQ(view->Zoom.CurrentLevel, 3);
    // A reference, not a copy: the checks below read the centre from it after each key and see the
    // new value.
    const RasterLevel &l = view->Zoom.Levels[3];
    // cy is the row of the page at the middle of the view, so it cannot go nearer to either end
    // than half the view's height. A view 400 high on a level 900 high gives 200 and 700.
    const int top = view->height() / 2, bottom = l.height - view->height() / 2;
    // Two steps of 8 must fit between the ends, or the bottom limit would cut the second one
    // short.
    ASSERT_GT(bottom, top + 16);
    ASSERT_EQ(l.cy, top);

    Press(view, Qt::Key_Up); // the top is in view already
    EXPECT_EQ(l.cy, top);
    // A key that moves nothing must not leave a step waiting for a paint, or the next key would be
    // lost.
    EXPECT_FALSE(view->ScrollPending);
    Press(view, Qt::Key_Down);
    EXPECT_EQ(l.cy, top + 8);
    // The pan anchor has to follow the centre, so a pan started after the keys begins from what is
    // on screen.
    EXPECT_EQ(view->PanAnchor, QPoint(l.cx, l.cy));
    Press(view, Qt::Key_Down); // waits for the paint of the last step
    EXPECT_EQ(l.cy, top + 8);
    // Rendering the widget into a pixmap runs its paint handler at once, which frees the view for
    // the next step.
    view->grab(); // paints
    Press(view, Qt::Key_Down);
    EXPECT_EQ(l.cy, top + 16);

    view->grab(); // paints
    Press(view, Qt::Key_PageDown);
    EXPECT_EQ(l.cy, bottom);
    view->grab();              // paints
    Press(view, Qt::Key_Down); // never past the bottom
    EXPECT_EQ(l.cy, bottom);
    // No paint is needed before this key: the Down at the bottom moved nothing, so no step is
    // pending.
    Press(view, Qt::Key_PageUp);
    EXPECT_EQ(l.cy, top);
    EXPECT_EQ(view->PanAnchor, QPoint(l.cx, top));

    // Fit to Window off zooms out; away from fit to width the keys leave the view alone.
    view->ToggleFitToWindow();
    ASSERT_NE(view->Zoom.CurrentLevel, 3);
    // A copy this time, since the value has to stay as it was while the key is handled.
    const RasterLevel before = view->Zoom.Current();
    view->grab(); // paints
    Press(view, Qt::Key_PageDown);
    EXPECT_EQ(view->Zoom.Current().cy, before.cy);
}

void Click(QWidget *w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The middle of the widget, so the click falls on the page even when the page is narrower than
    // the view.
    const QPointF at(w->width() / 2, w->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, modifiers);
    QCoreApplication::sendEvent(w, &press);
    // On release the set of buttons still held is empty, while the button that caused the event is
    // still named.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(w, &release);
}

// The mouse zooms the page as in the viewer: the right button in, the right button with Shift and the
// middle button out; a left click ends a pan.
TEST_F(NotePages, MouseButtonsZoomThePageAndEndThePan) {
    store.NoteItems = {drawtest::TestPagePp(1200, 1800)};
    NoteHandOver note{QStringLiteral("N0007"), QStringLiteral("WIRING"), {}, {}, true, 1, 0};
    TNotesViewFrame frame(note, nullptr, Printing(), &store);
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    frame.resize(600, 500);
    frame.show();
    TNotesViewWnd *view = frame.View();
    ASSERT_EQ(view->LoadDrawing(), 1);
    const int fitted = view->Zoom.Current().width;
    // The last hand-over value is 0, so the window does not start at fit to width: the tall page
    // shows whole and is narrower than the view, which leaves room to zoom in.
    ASSERT_LT(fitted, view->width());

    Click(view, Qt::RightButton);
    const int zoomed = view->Zoom.Current().width;
    EXPECT_GT(zoomed, fitted) << "the right button zooms in";
    Click(view, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_LT(view->Zoom.Current().width, zoomed) << "Shift with the right button zooms out";
    Click(view, Qt::RightButton);
    // One step out and one step in must come back to the same width, which lets the middle button
    // be measured against the same value.
    ASSERT_EQ(view->Zoom.Current().width, zoomed);
    Click(view, Qt::MiddleButton);
    EXPECT_LT(view->Zoom.Current().width, zoomed) << "the middle button zooms out";

    // Zooms in again after the middle button, so that zoomed is once more the width to compare
    // with after the pan.
    Click(view, Qt::RightButton);
    // Space starts the pan that the left click has to end.
    Press(view, Qt::Key_Space);
    ASSERT_TRUE(view->PanActive);
    Click(view, Qt::LeftButton);
    EXPECT_FALSE(view->PanActive);
    EXPECT_EQ(view->Zoom.Current().width, zoomed) << "the click that ends the pan zooms nothing";
}

} // namespace
