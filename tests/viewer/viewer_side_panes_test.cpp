// The viewer frame's side windows: the scroll panes beside the drawing pane follow its zoom and move
// it; View Thumbnail's rule and toggle; Notes opens the note window once at a time and the window's
// closing enables it again; document notes start through the desktop with their arguments.
#include "tests/drawing/drawing_test_support.h"
#include "tests/support/fake_opener.h"
#include "tests/viewer/view_fakes.h"
#include "tests/viewer/viewer_fixture.h"

#include "drawing/draw_options.h"
#include "drawing/side/note_page_window.h"
#include "drawing/side/scroll_panes.h"
#include "drawing/side/thumbnail_window.h"
#include "platform/message_box.h"
#include "viewer/command_bar.h"
#include "viewer/draw_view_side.h"
#include "viewer/splitters.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

using viewer_test::ViewerFixture;

namespace {

// A drawing pane with one own-raster page loaded from a store of our own.
struct LoadedPane {
    // The order matters: the draw options are installed and the fixture's options are filled
    // before Open, because the frame has its side windows settled once it is open. The pane gets
    // its store before any LoadDrawing.
    explicit LoadedPane(ViewerFixture &f, QHash<QByteArray, int> options = {}) {
        InstallDrawOptions(&drawOptions);
        for (auto it = options.cbegin(); it != options.cend(); ++it)
            f.options[it.key()] = it.value();
        store.Blob = drawtest::TestPagePp(1600, 1200);
        frame = f.Open(false);
        pane = frame->GetDrawingPane();
        pane->SetDrawingStore(&store);
        pane->ShowLoadError = true;
    }
    // The installed pointer refers to the member drawOptions, so it is withdrawn before that
    // member is destroyed.
    ~LoadedPane() { InstallDrawOptions(nullptr); }
    // Loads the page and zooms in to its full level.
    void LoadAtFull() {
        // A fatal assertion leaves only this helper, not the calling test, which goes on with
        // whatever the pane then holds.
        ASSERT_EQ(pane->LoadDrawing(), 1);
        pane->ReadFullLevelLate();
        // The second condition ends the loop when the pane can zoom no further, so a page that
        // stops short of level 2 is reported by the assertion below.
        while (pane->Zoom.CurrentLevel != 2 && pane->Zoom.CanZoomIn)
            pane->ZoomIn(QPoint(pane->width() / 2, pane->height() / 2), false);
        ASSERT_EQ(pane->Zoom.CurrentLevel, 2);
        ViewerFixture::Settle();
    }

    DrawOptionValues drawOptions;
    drawtest::FakeStore store;
    TDrawViewFrame *frame = nullptr;
    TDrawViewWnd *pane = nullptr;
};

TEST(SideScrollPanes, FollowTheZoomAndMoveTheDrawing) {
    ViewerFixture f;
    // USB is the option that gives the frame its scroll panes, and it has to be set before the
    // frame opens.
    LoadedPane p(f, {{"USB", 1}});
    auto *v = qobject_cast<TScrollSidePane *>(p.frame->GetVScrollPane());
    auto *h = qobject_cast<TScrollSidePane *>(p.frame->GetHScrollPane());
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    // The bars sit beside the drawing pane in the same splitters.
    EXPECT_EQ(p.frame->ScrollInnerSplitter->GetPane(0, 0), p.pane);
    EXPECT_FALSE(v->Bar()->isEnabled());

    ASSERT_EQ(p.pane->LoadDrawing(), 1);
    ViewerFixture::Settle();
    EXPECT_FALSE(v->Bar()->isEnabled()); // the fitted page fits the pane

    p.LoadAtFull();
    const RasterLevel &level = p.pane->Zoom.Current();
    ASSERT_TRUE(v->Bar()->isEnabled());
    ASSERT_TRUE(h->Bar()->isEnabled());
    // The page step is the pane's own size; Qt draws the thumb in proportion to it, so the thumb
    // shows how much of the page is visible.
    EXPECT_EQ(v->Bar()->pageStep(), p.pane->height());
    EXPECT_EQ(h->Bar()->pageStep(), p.pane->width());
    // cx and cy are the point of the level at the middle of the pane, while the bar holds the edge
    // of the visible part, hence the half pane taken off. With a pane 300 high and cy at 600 the
    // bar stands at 450.
    EXPECT_EQ(v->Bar()->value(), level.cy - p.pane->height() / 2);
    EXPECT_EQ(h->Bar()->value(), level.cx - p.pane->width() / 2);

    // A pan of the drawing moves the thumb; a line step of the bar moves the drawing.
    p.pane->ScrollLevelTo(level.cx, level.cy + 100);
    ViewerFixture::Settle();
    EXPECT_EQ(v->Bar()->value(), p.pane->Zoom.Current().cy - p.pane->height() / 2);
    const int cy = p.pane->Zoom.Current().cy;
    // triggerAction does what a click on the arrow does. The zoom is read straight after, without
    // settling, so the bar has to move the drawing within the call; a line step is 20.
    v->Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(p.pane->Zoom.Current().cy, cy + 20);
    const int cx = p.pane->Zoom.Current().cx;
    // A page action moves the drawing by a fixed 100, although pageStep is the whole pane width;
    // the two numbers serve different ends and must not be tied together.
    h->Bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(p.pane->Zoom.Current().cx, cx - 100);
}

TEST(SideScrollPanes, AWidenedBarPaneGivesTheRoomBackToTheDrawing) {
    ViewerFixture f;
    LoadedPane p(f, {{"USB", 1}});
    p.LoadAtFull();
    auto *v = qobject_cast<TScrollSidePane *>(p.frame->GetVScrollPane());
    auto *h = qobject_cast<TScrollSidePane *>(p.frame->GetHScrollPane());
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    // The width the bar pane must come back to in both splitters, taken from the vertical pane and
    // expected of the horizontal one too.
    const int bar = v->ScrollBarWidth();
    for (TStaticSplitter *s : {static_cast<TStaticSplitter *>(p.frame->ScrollOuterSplitter),
                               static_cast<TStaticSplitter *>(p.frame->ScrollInnerSplitter)}) {
        const QList<int> before = s->sizes();
        const int total = before[0] + before[1];
        // The total stays the same, so only the split changes. With a total of 600 and a bar of 16
        // this sets 504 and 96, and after settling the splitter must stand at 584 and 16.
        s->setSizes({total - bar - 80, bar + 80}); // the user drags the bar towards the drawing
        ViewerFixture::Settle();
        EXPECT_EQ(s->sizes(), (QList<int>{total - bar, bar})) << s->objectName().toStdString();
    }
    EXPECT_EQ(v->Bar()->width(), bar);
    EXPECT_EQ(h->Bar()->height(), bar);
}

TEST(SideScrollPanes, NoneWithoutTheOption) {
    ViewerFixture f;
    // With no option set the getters answer null rather than a hidden pane, so their callers have
    // to allow for null.
    TDrawViewFrame *frame = f.Open(false);
    EXPECT_EQ(frame->GetVScrollPane(), nullptr);
    EXPECT_EQ(frame->GetHScrollPane(), nullptr);
}

// ---- View Thumbnail

struct ThumbRule {
    bool loaded;
    int type;
    bool enabled;
};

class ThumbnailRule : public testing::TestWithParam<ThumbRule> {};

// The two fields the rule reads are set by hand, with no page loaded, so the rule is tested apart
// from loading. The same expected value serves for the greying and for the command itself: a
// disabled command returns false and leaves the thumbnail closed.
TEST_P(ThumbnailRule, OnlyForALoadedRaster) {
    ViewerFixture f;
    TDrawViewFrame *frame = f.Open(false);
    TDrawViewWnd *pane = frame->GetDrawingPane();
    pane->DrawingLoaded = GetParam().loaded;
    pane->DrawingType = GetParam().type;
    const TCmdUI ui = frame->UpdateCommand(33061);
    EXPECT_EQ(ui.Enabled, GetParam().enabled);
    EXPECT_EQ(ui.Check, 0);
    EXPECT_EQ(frame->OnCommand(33061), GetParam().enabled);
    EXPECT_EQ(pane->ThumbnailOpen, GetParam().enabled ? 1 : 0);
}

// Types 0 and 1 are the rasters that allow a thumbnail, 2 to 4 are refused even when loaded, and
// type 0 without a loaded page is refused too.
INSTANTIATE_TEST_SUITE_P(Types, ThumbnailRule,
                         testing::Values(ThumbRule{false, 0, false}, ThumbRule{true, 0, true},
                                         ThumbRule{true, 1, true}, ThumbRule{true, 2, false},
                                         ThumbRule{true, 3, false}, ThumbRule{true, 4, false}),
                         [](const testing::TestParamInfo<ThumbRule> &i) {
                             // Gives names such as LoadedType2 or EmptyType0; googletest needs
                             // them unique and made of letters, digits or underscores.
                             return std::string(i.param.loaded ? "Loaded" : "Empty") + "Type" +
                                    std::to_string(i.param.type);
                         });

TEST(ViewThumbnail, TogglesFollowsThePaneAndClosesForOtherKinds) {
    ViewerFixture f;
    LoadedPane p(f);
    p.LoadAtFull();
    ASSERT_TRUE(p.frame->OnCommand(33061));
    // A QPointer turns null when its window is deleted, which lets the test tell a deleted dialog
    // from a hidden one further down.
    QPointer<TThumbnailDlg> dlg = p.pane->ThumbnailDlg;
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(p.frame->UpdateCommand(33061).Check, 1);

    // The frame of the visible part moves with a pan of the drawing.
    dlg->grab();
    const EdgeRect before = dlg->FrameRect();
    const RasterLevel level = p.pane->Zoom.Current();
    // The pan is horizontal only: the frame's left edge has to grow while its top stays where it
    // was.
    p.pane->ScrollLevelTo(level.cx + 300, level.cy);
    dlg->grab();
    EXPECT_GT(dlg->FrameRect().left, before.left);
    EXPECT_EQ(dlg->FrameRect().top, before.top);

    // A second use closes it; the user's close clears the flag as well.
    ASSERT_TRUE(p.frame->OnCommand(33061));
    EXPECT_EQ(p.pane->ThumbnailOpen, 0);
    // Checked without settling, so the command has to delete the dialog itself and not leave it to
    // a later event.
    EXPECT_FALSE(dlg);
    // The third use opens a new dialog, which is then closed from its own side to show that the
    // flag and the check mark do not depend on the command.
    ASSERT_TRUE(p.frame->OnCommand(33061));
    p.pane->ThumbnailDlg->close();
    ViewerFixture::Settle();
    EXPECT_EQ(p.pane->ThumbnailOpen, 0);
    EXPECT_EQ(p.frame->UpdateCommand(33061).Check, 0);
}

// The refresh at the end of every page change.
class ThumbnailView : public TDrawViewWnd {
public:
    // The view stands alone, without a frame; the using line below makes the refresh callable from
    // the test.
    ThumbnailView() : TDrawViewWnd(nullptr, false) {}
    using TDrawViewWnd::RefreshThumbnail;
};

TEST(ViewThumbnail, ANonRasterPageClosesIt) {
    ViewerFixture f;
    ThumbnailView view;
    view.DrawingLoaded = true;
    view.DrawingType = 1;
    view.OnViewThumbnail();
    ASSERT_TRUE(view.ThumbnailDlg);
    // A refresh with the type still a raster must keep the dialog open; only the change to type 3
    // below may close it.
    view.RefreshThumbnail();
    EXPECT_EQ(view.ThumbnailOpen, 1);
    view.DrawingType = 3;
    view.RefreshThumbnail();
    EXPECT_EQ(view.ThumbnailOpen, 0);
    EXPECT_FALSE(view.ThumbnailDlg);
}

// ---- Notes

class FakeNotes : public ViewNoteSource {
public:
    // Each test fills these before the command runs: links are what the view finds for its
    // drawing, notes what a link's code leads to.
    QList<ViewNoteLink> links;
    QList<ViewNote> notes;
    // The number of the link the chooser returns; left empty it stands for a user who chose
    // nothing.
    QString chosen;
    int chooserRuns = 0;
    drawtest::FakeStore store;

    QList<ViewNoteLink> Links(const QString &) override { return links; }
    // An unknown code gives nothing, so a link may point to a note that is not there.
    std::optional<ViewNote> Note(const QString &code) override {
        for (const ViewNote &n : notes)
            if (n.Code == code)
                return n;
        return std::nullopt;
    }
    QString ChooseLink(QWidget *, const QString &) override {
        ++chooserRuns;
        return chosen;
    }
    bool StoresPages() override { return true; }
    // A count, then each page's size and bytes; a lie adds to the count and to one page's size.
    QByteArray PagesBlob(const QString &) override {
        // Numbers are written in four bytes, lowest first, so a count of 2 becomes 02 00 00 00.
        // The pages follow one another with no padding.
        QByteArray out;
        const auto put = [&out](quint32 v) {
            for (int i = 0; i < 4; ++i)
                out.append(char(v >> (8 * i)));
        };
        put(quint32(store.NoteItems.size() + countLie));
        for (int i = 0; i < store.NoteItems.size(); ++i) {
            // sizeLiePage counts from 1, so 0 lies about no page. Only the written size grows by
            // 1000000; the bytes appended stay the true ones, so a reader that trusts the size
            // runs past the end.
            put(quint32(store.NoteItems[i].size() + (i + 1 == sizeLiePage ? 1000000 : 0)));
            out.append(store.NoteItems[i]);
        }
        return out;
    }
    int countLie = 0, sizeLiePage = 0;
    DrawingStore *Store() override { return &store; }
};

// Opens a frame whose drawing has one link to a two-page note. Tests change links, notes or chosen
// before they call the command, since the view reads the source through a pointer to this
// fixture's member.
class Notes : public testing::Test {
protected:
    void SetUp() override {
        InstallDrawOptions(&drawOptions);
        notes.store.NoteItems = {drawtest::TestPagePp(300, 420), drawtest::TestPagePp(300, 420)};
        notes.links = {{QStringLiteral("01"), QStringLiteral("N0001")}};
        // The notes differ in kind: the one marked T is shown from its stored pages, the one
        // marked D carries a program and its arguments in its file name.
        notes.notes = {{QStringLiteral("N0001"), QStringLiteral("WIRING DIAGRAM"), QStringLiteral("T"), {}},
                       {QStringLiteral("N0002"), QStringLiteral("MANUAL"), QStringLiteral("D"),
                        QStringLiteral("viewer.exe /p manual.pdf")}};
        frame = f.Open(false);
        view = frame->GetDrawingPane();
        view->SetCatalogue(&catalogue);
        view->NoteRowSource = &notes;
        view->ShowLoadError = true;
        // Set by hand in place of a page load; without it the Notes command stays disabled.
        view->HasNotes = true;
        view->OnView.Key = QStringLiteral("AC\tA100");
    }
    void TearDown() override {
        // A note window a test left open is deleted here, while the source, the catalogue and the
        // draw options it was opened with still exist.
        if (view && view->NotesFrame)
            delete view->NotesFrame.data();
        InstallDrawOptions(nullptr);
    }
    ViewerFixture f;
    DrawOptionValues drawOptions;
    viewer_test::FakeCatalogue catalogue;
    FakeNotes notes;
    TDrawViewFrame *frame = nullptr;
    TDrawViewWnd *view = nullptr;
};

TEST_F(Notes, OpenDisablesTheCommandUntilTheWindowCloses) {
    EXPECT_TRUE(frame->UpdateCommand(16126).Enabled);
    ASSERT_TRUE(frame->OnCommand(16126));
    EXPECT_EQ(notes.chooserRuns, 0); // one note page: no list to choose from
    // Held as a QPointer so that the test can see the window deleted, not merely hidden, after the
    // close.
    QPointer<TNotesViewFrame> window = view->NotesFrame;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Note N0001 WIRING DIAGRAM"));
    EXPECT_EQ(window->View()->NotePageCount, 2);
    EXPECT_EQ(window->View()->LoadResult, LoadOk);
    EXPECT_TRUE(view->NotesWindowOpen);
    EXPECT_FALSE(frame->UpdateCommand(16126).Enabled);
    EXPECT_FALSE(frame->OnCommand(16126)); // dropped while disabled

    // The fit choice becomes the option FW of the next notes window.
    window->Action(16085)->trigger();
    window->close();
    ViewerFixture::Settle();
    EXPECT_FALSE(window);
    EXPECT_EQ(f.options.value("FW"), 1);
    EXPECT_FALSE(view->NotesWindowOpen);
    EXPECT_TRUE(frame->UpdateCommand(16126).Enabled);
    // With no window open, HasNotes alone decides, which checks the other half of the command's
    // rule.
    view->HasNotes = false;
    EXPECT_FALSE(frame->UpdateCommand(16126).Enabled);
}

TEST_F(Notes, ANewWindowReplacesTheOldWithoutReenablingTheCommand) {
    // OnNotes is called directly, past the rule that would refuse the second call while the first
    // window is open.
    view->OnNotes();
    QPointer<TNotesViewFrame> first = view->NotesFrame;
    view->OnNotes(); // the parts-list pane reaches the command without its rule
    ViewerFixture::Settle();
    EXPECT_FALSE(first);
    ASSERT_TRUE(view->NotesFrame);
    // The closing of the first window must not clear the flag, because the second one is already
    // open by then; otherwise the command would be enabled beside an open window.
    EXPECT_TRUE(view->NotesWindowOpen);
}

// Two links make the view ask, and the empty chosen plays a user who cancels. Nothing may open,
// and the flag must stay clear or the command would be locked with no window to close.
TEST_F(Notes, SeveralLinksAskWhichAndNoChoiceStops) {
    notes.links.append({QStringLiteral("02"), QStringLiteral("N0002")});
    view->OnNotes();
    EXPECT_EQ(notes.chooserRuns, 1);
    EXPECT_FALSE(view->NotesFrame);
    EXPECT_FALSE(view->NotesWindowOpen);
}

TEST_F(Notes, DocumentNoteStartsItsProgramWithArguments) {
    notes.links = {{QStringLiteral("02"), QStringLiteral("N0002")}};
    // Names the one link there is, so the note is found whether or not the view shows its list.
    notes.chosen = QStringLiteral("02");
    QStringList launched;
    bool succeed = true;
    // Takes the place of the real start and records program and arguments apart. The stored text
    // is split at its first blank: viewer.exe on one side, /p manual.pdf on the other.
    f.overlays.launch = [&](const QString &program, const QString &arguments) {
        launched << program << arguments;
        return succeed;
    };
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDNO});
    view->OnNotes();
    EXPECT_TRUE(launched.isEmpty()); // the user said no to the program the catalogue names
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("viewer.exe")));
    boxes.clear();

    // The recorder was cleared, so the counts below hold only this run: one question and no error.
    boxes.setAnswers({IDYES});
    view->OnNotes();
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(launched[0], QStringLiteral("viewer.exe"));
    EXPECT_EQ(launched[1], QStringLiteral("/p manual.pdf")); // as stored, never upper-cased
    EXPECT_EQ(view->LastNoteDocument, QStringLiteral("/p manual.pdf"));
    EXPECT_FALSE(view->NotesFrame);
    EXPECT_EQ(boxes.texts().size(), 1);

    // Now the start itself fails after a yes, so a second box has to follow the question and show
    // both program and arguments.
    succeed = false;
    boxes.clear();
    boxes.setAnswers({IDYES});
    // Emptied first, since the successful run above left its value here; the last check could not
    // otherwise tell a failed start from the earlier one.
    view->LastNoteDocument.clear();
    view->OnNotes();
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("\n\nviewer.exe\n\n/p manual.pdf")));
    EXPECT_TRUE(view->LastNoteDocument.isEmpty());
}

// F3 opens the document note again as the note opened it: through the program the note names, with its
// arguments and the same question, not the arguments handed to the desktop as a file.
TEST_F(Notes, F3OpensTheDocumentNoteAgainThroughItsProgram) {
    notes.links = {{QStringLiteral("02"), QStringLiteral("N0002")}};
    notes.chosen = QStringLiteral("02");
    QStringList launched;
    f.overlays.launch = [&](const QString &program, const QString &arguments) {
        launched << program + QLatin1Char('|') + arguments;
        return true;
    };
    MessageBoxRecorder boxes;
    // One yes for each start; the second is used only if F3 asks again.
    boxes.setAnswers({IDYES, IDYES});
    view->OnNotes();
    const QString started = QStringLiteral("viewer.exe|/p manual.pdf");
    ASSERT_EQ(launched, QStringList{started});
    // Sent straight to the view, so the result does not depend on which window has the focus.
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(view, &f3);
    EXPECT_EQ(launched, (QStringList{started, started})) << "F3 did not start the note's program again";
    ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("viewer.exe"))) << "F3 started it without asking";
}

// A stored note whose page count or item size runs past its bytes is told as damaged, not shown as an
// empty page; the whole pages before the damage are still shown.
struct DamagedBlob {
    // countLie is added to the true page count; sizeLiePage is the page, counted from 1, whose
    // size is overstated.
    int countLie, sizeLiePage;
    int shownPages; // 0: no window
    const char *box;
};

class DamagedNotes : public Notes, public testing::WithParamInterface<DamagedBlob> {};

TEST_P(DamagedNotes, AreToldAsDamaged) {
    notes.countLie = GetParam().countLie;
    notes.sizeLiePage = GetParam().sizeLiePage;
    MessageBoxRecorder boxes;
    view->OnNotes();
    // Compares the whole list, so exactly one box may appear, however many pages are claimed.
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(GetParam().box)});
    // With no whole page there is no window, and the open flag has to stay clear so that the
    // command can be used again.
    if (GetParam().shownPages == 0) {
        EXPECT_FALSE(view->NotesFrame);
        EXPECT_FALSE(view->NotesWindowOpen);
    } else {
        ASSERT_TRUE(view->NotesFrame);
        EXPECT_EQ(view->NotesFrame->View()->NotePageCount, GetParam().shownPages);
    }
}

// The note has two true pages. A lie about page 1 leaves nothing to show, even though page 2 is
// intact; a lie about page 2 leaves one. A count of 2 + 3 fails at page 3 of 5, and the last case
// claims 2147483634 pages, so a reader must stop at the missing bytes and not reserve room for the
// count.
INSTANTIATE_TEST_SUITE_P(
    Notes, DamagedNotes,
    testing::Values(DamagedBlob{0, 1, 0, "The note N0001 is damaged: page 1 of 2 cannot be read."},
                    DamagedBlob{0, 2, 1, "The note N0001 is damaged: page 2 of 2 cannot be read."},
                    DamagedBlob{3, 0, 2, "The note N0001 is damaged: page 3 of 5 cannot be read."},
                    DamagedBlob{0x7ffffff0, 0, 2,
                                "The note N0001 is damaged: page 3 of 2147483634 cannot be read."}));

using support::FakeOpener;

// Catalogue data must never run a command line: a hostile FILENAME of a document note names a shell,
// a starter of programs or a file outside the catalogue; a document inside opens through the desktop.
struct HostileNote {
    const char *fileName; // %1 is the marker file a run command would write
    bool opens;           // the desktop opener is asked for the data folder's manual.pdf
};

class HostileNotes : public Notes, public testing::WithParamInterface<HostileNote> {};

TEST_P(HostileNotes, OnlyDocumentsInsideTheCatalogueOpen) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.filePath(QStringLiteral("cat"));
    ASSERT_TRUE(QDir().mkpath(data));
    // Both files really exist, so a refusal of outside.pdf comes from where it lies and not from
    // its being missing.
    for (const QString &name :
         {data + QStringLiteral("/manual.pdf"), root.filePath(QStringLiteral("outside.pdf"))}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString marker = root.filePath(QStringLiteral("ran"));
    FakeOpener opener;
    // With no hook the view takes its real way of starting things, and the marker file shows
    // whether a command ran.
    f.overlays.launch = nullptr; // the real start
    f.overlays.dataFolder = data;
    notes.links = {{QStringLiteral("02"), QStringLiteral("N0002")}};
    notes.chosen = QStringLiteral("02");
    // Names without %1 come through unchanged; the others receive the marker's full path.
    notes.notes[1].FileName = QString::fromUtf8(GetParam().fileName).arg(marker);
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDYES, IDYES}); // even a user who says yes to everything
    view->OnNotes();
    f.overlays.dataFolder.clear();

    const QStringList opened = opener.Opened(GetParam().opens);
    // A process started in the background needs a moment to write the marker; checking at once
    // could miss it.
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(marker)) << "a command of the catalogue ran";
    if (GetParam().opens) {
        EXPECT_EQ(opened, QStringList{data + QStringLiteral("/manual.pdf")});
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    } else {
        EXPECT_TRUE(opened.isEmpty()) << opened.join('|').toStdString();
        ASSERT_EQ(boxes.texts().size(), 1);
        // The low four bits of a message box's type hold its buttons. MB_OK alone means the user
        // was told and not asked, so the prepared yes answers could not matter.
        EXPECT_EQ(boxes.types().value(0) & 0xf, MB_OK) << "refused without a question";
    }
}

// The refused names cover shells called directly, by full path, through env or busybox and with
// .exe, then a relative way out of the folder and absolute paths. The last two spell the same file
// and must both open it by its full path.
INSTANTIATE_TEST_SUITE_P(Notes, HostileNotes,
                         testing::Values(HostileNote{"sh -c \"id > %1\"", false},
                                         HostileNote{"/bin/bash -c 'id > %1'", false},
                                         HostileNote{"env sh -c \"id > %1\"", false},
                                         HostileNote{"busybox sh -c \"id > %1\"", false},
                                         HostileNote{"sh.exe -c \"id > %1\"", false},
                                         HostileNote{"../outside.pdf", false},
                                         HostileNote{"/etc/passwd", false}, HostileNote{"%1", false},
                                         HostileNote{"manual.pdf", true}, HostileNote{"./manual.pdf", true}));

TEST(NotesButton, TheCommandBarFollowsTheWindow) {
    ViewerFixture f;
    f.options["Z14"] = 1;
    DrawOptionValues drawOptions;
    InstallDrawOptions(&drawOptions);
    FakeNotes notes;
    notes.store.NoteItems = {drawtest::TestPagePp(300, 420)};
    notes.links = {{QStringLiteral("01"), QStringLiteral("N0001")}};
    notes.notes = {{QStringLiteral("N0001"), QStringLiteral("TORQUES"), QStringLiteral("T"), {}}};
    TDrawViewFrame *frame = f.Open(false);
    TDrawViewWnd *view = frame->GetDrawingPane();
    viewer_test::FakeCatalogue catalogue;
    view->SetCatalogue(&catalogue);
    view->NoteRowSource = &notes;
    view->ShowLoadError = true;
    view->HasNotes = true;
    CGfxOutBarCtrl *bar = frame->CommandBar();
    ASSERT_NE(bar, nullptr);
    // Looks the button up by its command number in group 1: 1 enabled, 0 disabled, -1 not there,
    // so a missing button is not mistaken for a greyed one.
    const auto notesButton = [bar] {
        for (int i = 0; i < bar->GetItemCount(1); ++i)
            if (bar->GetItemData(1, i) == 16126)
                return bar->IsItemEnabled(1, i) ? 1 : 0;
        return -1;
    };
    // HasNotes was set by hand after the frame opened, so the bar has to be refreshed once by hand
    // too.
    view->OnUpdateCommandBarItems();
    EXPECT_EQ(notesButton(), 1);
    view->OnNotes();
    ASSERT_TRUE(view->NotesFrame);
    // No refresh is called here or after the close below: opening and closing the window must each
    // update the bar themselves.
    EXPECT_EQ(notesButton(), 0);
    view->NotesFrame->close();
    ViewerFixture::Settle();
    EXPECT_EQ(notesButton(), 1);
    InstallDrawOptions(nullptr);
}

// With no link there is nothing to choose or open, and the warning has to be the only box.
TEST_F(Notes, NoLinksWarns) {
    notes.links.clear();
    MessageBoxRecorder boxes;
    view->OnNotes();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("No linked Notes")});
}

} // namespace
