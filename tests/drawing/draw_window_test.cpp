// The drawing window: loading through the path rule, the paint at fit against a reference, the
// painted load errors, zoom and pan, and the document's command and update tables.
#include "drawing_test_support.h"

#include "drawing/draw_options.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pel_draw_window.h"
#include "drawing/vector_library.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/profile.h"

#include <QApplication>
#include <QResizeEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Sets up a document and a store that the windows read their drawing from. A test fills `store`
// and `options` first, then makes a window and loads. The window belongs to the test's local
// pointer and is destroyed before the document and store it refers to.
class Window : public testing::Test, protected drawtest::DrawProfile {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The document keeps a plain pointer to the window, and the latest call wins: after two calls
    // doc.OnCommand reaches the second window. The default role is the drawing pane; {false, true,
    // false, true} is a note page.
    std::unique_ptr<TPelDrawWindow> Make(QSize size, TPelDrawWindow::Role role = {true, true, true, false}) {
        auto w = drawtest::StoreWindow(store, size, role);
        doc.SetWindow(w.get());
        w->SetDocument(&doc);
        return w;
    }
    // Counts the pixels darker than mid grey. QRect's bottom and right are the last row and column
    // inside it, hence <=. The area must lie within the image.
    static int DarkPixels(const QImage &image, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    }

    drawtest::FakeStore store;
    TPelDrawDoc doc;
};

TEST_F(Window, StoredPageOpensAtFitAndMatchesItsReference) {
    store.Blob = drawtest::TestPagePp(1600, 1130);
    store.Row.factNo = QStringLiteral("BRVK");
    store.Row.drawNo = QStringLiteral("D0000001");
    auto w = Make(QSize(400, 300));
    ASSERT_EQ(w->LoadDrawing(), 1);
    EXPECT_EQ(w->LoadResult, LoadOk);
    // Level 4 is the one made to fit the window; 2 is the full page, 1 the half level and 0 the
    // overview.
    EXPECT_EQ(w->Zoom.CurrentLevel, 4);
    EXPECT_EQ(w->StatusText, QStringLiteral("BRVK\tD0000001"));
    drawtest::Rendered(*w); // the overview first, then the full level
    // The first paint does not read the full level; it leaves it pending for ReadFullLevelLate.
    EXPECT_TRUE(w->FullLevelPending);
    w->ReadFullLevelLate();
    EXPECT_FALSE(w->LevelImage(2).isNull());
    const QImage image = drawtest::Rendered(*w);
    // Compared only now, since an image made from the overview would be coarser than the
    // reference.
    drawtest::ExpectMatchesGolden(image, QStringLiteral("window_fit"));
    // Readable, not aliased: close to the page reduced smoothly by another road.
    const RasterLevel &fit = w->Zoom.Levels[4];
    const QPoint at = w->Zoom.LevelOrigin();
    // Cut to the page itself, so the empty margins beside it do not lower the mean difference.
    const QImage shown = image.copy(QRect(at, QSize(fit.width, fit.height)));
    const QImage expected =
        drawtest::TestPage(1600, 1130).scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Both images are written out only on a mismatch, for a look at what differs.
    if (drawtest::MeanDifference(shown, expected) >= 6.0) {
        shown.save(drawtest::OutputDir() + "/fit_shown.png");
        expected.save(drawtest::OutputDir() + "/fit_expected.png");
    }
    EXPECT_LT(drawtest::MeanDifference(shown, expected), 6.0);
}

// A full level that fails to load while the window paints is told after the paint: a box opened inside
// the paint would run the program's events, its painting among them, from there.
TEST_F(Window, FullLevelFailureIsToldAfterThePaint) {
    MessageBoxRecorder boxes;
    const QByteArray good = drawtest::TestPagePp(900, 640);
    auto w = Make(QSize(320, 240));
    bool told = false;
    // Shortens the page by a fiftieth at a time until one opens but fails at its full level. Which
    // length does so depends on how the page is packed, so it is searched for and not fixed.
    for (int cut = int(good.size()) - 8; cut > 64 && !told; cut -= int(good.size()) / 50) {
        store.Blob = good.left(cut);
        w->LoadDrawing();
        // A cut that already failed while opening, or has no level left to read, cannot show the
        // case.
        if (!w->DrawingLoaded || !w->FullLevelPending)
            continue;
        // Drops what the load itself may have reported, so a text seen below comes from the paint.
        boxes.clear();
        w->grab(); // paints through paintEvent
        EXPECT_FALSE(w->FullLevelPending);
        EXPECT_TRUE(boxes.texts().isEmpty()) << "a box inside the paint, cut at " << cut;
        // Lets the postponed report run; it must appear here and not during grab().
        QCoreApplication::processEvents();
        told = !boxes.texts().isEmpty();
    }
    // Without this the test would pass when no cut reached the case at all.
    ASSERT_TRUE(told) << "no cut page failed at its full level";
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("Error loading full image")));
}

TEST_F(Window, FilesFollowThePathRule) {
    const QString folder = dir.filePath(QStringLiteral("Data"));
    QDir().mkpath(folder + QStringLiteral("/Drawings"));
    // Written in lower case under "Drawings", while the row below says DRAWINGS\D0000007.PP: the
    // path rule must find the file despite the case and the backslash.
    QFile f(folder + QStringLiteral("/Drawings/d0000007.pp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(drawtest::TestPagePp(300, 200, 150));
    f.close();
    options.Folder = folder;
    store.Row.isDir = QStringLiteral("T");
    store.Row.drawFile = QStringLiteral("}");
    store.Row.longDir = QStringLiteral("DRAWINGS\\D0000007.PP");
    auto w = Make(QSize(640, 480));
    // Works out the file's path from the row and has to come before LoadDrawing, which opens it.
    w->BuildDrawingPath();
    ASSERT_EQ(w->LoadDrawing(), 1);
    EXPECT_FALSE(w->PathIsVector);      // the magic overrode the name
    EXPECT_EQ(w->Zoom.CurrentLevel, 2); // the whole page fits: full level, zoom in off
    EXPECT_FALSE(w->Zoom.CanZoomIn);
    EXPECT_GT(DarkPixels(drawtest::Rendered(*w), w->rect()), 100);
}

TEST_F(Window, FailedLoadsPaintTheirTextAndNothingLoadedPaintsNothing) {
    auto w = Make(QSize(400, 300));
    EXPECT_EQ(DarkPixels(drawtest::Rendered(*w), w->rect()), 0); // never loaded
    store.Blob.clear();
    EXPECT_EQ(w->LoadDrawing(), 0);
    EXPECT_EQ(w->LoadResult, LoadMissing);
    QImage image = drawtest::Rendered(*w);
    EXPECT_GT(DarkPixels(image, QRect(0, 28, 400, 30)), 20); // "No drawing" at the top
    EXPECT_EQ(DarkPixels(image, QRect(0, 70, 400, 230)), 0); // and no box or frame
    // 8 paints nothing at all, while 3 below paints a text, so the two must not be treated alike.
    w->LoadDrawing(8);
    EXPECT_EQ(DarkPixels(drawtest::Rendered(*w), w->rect()), 0);
    w->LoadDrawing(3);
    EXPECT_GT(DarkPixels(drawtest::Rendered(*w), w->rect()), 20);
    // A damaged page: result 3, the same text, no level left behind.
    store.Blob = drawtest::TestPagePp(300, 200).left(500);
    // Cut to 500 bytes, the page has a beginning but cannot be read; not even its overview may be
    // kept.
    EXPECT_EQ(w->LoadDrawing(), 0);
    EXPECT_EQ(w->LoadResult, LoadDamaged);
    EXPECT_TRUE(w->LevelImage(0).isNull());
}

TEST_F(Window, ZoomCommandsMoveThroughTheLevels) {
    store.Blob = drawtest::TestPagePp(2400, 1700);
    auto w = Make(QSize(640, 480));
    ASSERT_EQ(w->LoadDrawing(), 1);
    drawtest::Rendered(*w);
    // The 2400 x 1700 page is reduced to fit, so zooming out is off and the first step in goes to
    // level 1.
    ASSERT_EQ(w->Zoom.CurrentLevel, 4);
    CommandState s;
    ASSERT_TRUE(doc.OnUpdateCommand(DrawCmd::ZoomOut, s));
    EXPECT_FALSE(s.enabled);
    ASSERT_TRUE(doc.OnCommand(DrawCmd::ZoomIn));
    EXPECT_EQ(w->Zoom.CurrentLevel, 1); // 300 dpi: the half level
    EXPECT_FALSE(w->LevelImage(1).isNull());
    doc.OnCommand(DrawCmd::ZoomIn);
    EXPECT_EQ(w->Zoom.CurrentLevel, 2);
    doc.OnUpdateCommand(DrawCmd::ZoomIn, s);
    EXPECT_FALSE(s.enabled);
    // Two steps out retrace the two steps in: 2, 1, then back to 4.
    doc.OnCommand(DrawCmd::ZoomOut);
    doc.OnCommand(DrawCmd::ZoomOut);
    EXPECT_EQ(w->Zoom.CurrentLevel, 4);
    // The drawing point under the client centre stays there at the full level.
    doc.OnCommand(DrawCmd::ZoomIn);
    doc.OnCommand(DrawCmd::ZoomIn);
    // ClientToDrawing answers in 1/1024 of the drawing, so the page's middle is 512. The 4 allowed
    // is about 9 pixels of the 2400.
    const QPoint f = w->ClientToDrawing(320, 240);
    EXPECT_NEAR(f.x(), 512, 4);
    EXPECT_NEAR(f.y(), 512, 4);
}

TEST_F(Window, PanMovesEightLevelPixelsPerCursorPixelAndNothingWhenItFits) {
    store.Blob = drawtest::TestPagePp(2400, 1700);
    auto w = Make(QSize(640, 480));
    ASSERT_EQ(w->LoadDrawing(), 1);
    // Two steps in reach the full level, which is larger than the window and so has somewhere to
    // pan.
    doc.OnCommand(DrawCmd::ZoomIn);
    doc.OnCommand(DrawCmd::ZoomIn);
    ASSERT_EQ(w->Zoom.CurrentLevel, 2);
    // A copy, since panning changes the level's own cx and cy.
    const RasterLevel before = w->Zoom.Levels[2];
    doc.OnCommand(DrawCmd::Pan);
    ASSERT_TRUE(w->PanActive);
    EXPECT_TRUE(CursorHidden);
    w->PanMouseMove(QPoint(250, 250)); // the first position seen
    // The cursor went 10 left and 5 up from the first position, so the centre moves by 8 * 10 = 80
    // and 8 * 5 = 40.
    w->PanMouseMove(QPoint(240, 245));
    EXPECT_EQ(w->Zoom.Levels[2].cx, before.cx - 80);
    EXPECT_EQ(w->Zoom.Levels[2].cy, before.cy - 40);
    EXPECT_TRUE(w->ScrollPending);
    w->PanMouseMove(QPoint(200, 200)); // waits for the paint of the last scroll
    EXPECT_EQ(w->Zoom.Levels[2].cx, before.cx - 80);
    // The paint clears the pending scroll, so the next move counts again.
    drawtest::Rendered(*w);
    w->PanMouseMove(QPoint(0, 0)); // far outside: held in the box, the view stays inside the page
    // cx and cy are the page point at the window's centre. Half of 640 x 480 is 320 x 240;
    // anything less would show space beyond the page's edge.
    EXPECT_GE(w->Zoom.Levels[2].cx, 320);
    EXPECT_GE(w->Zoom.Levels[2].cy, 240);
    w->EndPan();
    EXPECT_FALSE(w->PanActive);
    EXPECT_FALSE(CursorHidden);

    doc.OnCommand(DrawCmd::ZoomOut);
    doc.OnCommand(DrawCmd::ZoomOut);
    ASSERT_EQ(w->Zoom.CurrentLevel, 4);
    // At the fit level the whole page is in view, so panning does not start.
    w->BeginPan();
    EXPECT_FALSE(w->PanActive);
}

TEST_F(Window, CursorShowAndHideNeverDrift) {
    auto w = Make(QSize(100, 100));
    w->ShowMouseCursor(false);
    // Qt stacks override cursors, so if a second hide pushed another one, the single show below
    // would leave the cursor hidden.
    w->ShowMouseCursor(false);
    w->ShowMouseCursor(true);
    EXPECT_FALSE(CursorHidden);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Window, SizeIsRememberedOnlyWhenNotZero) {
    auto w = Make(QSize(100, 100));
    QResizeEvent first(QSize(100, 100), QSize());
    // Sent by hand, because a widget that isn't shown gets no resize event from resize() alone.
    QApplication::sendEvent(w.get(), &first);
    w->resize(321, 0);
    // Width 321 is stored, but the height of 0 is not: RB keeps the 100 from the first event.
    QResizeEvent e(QSize(321, 0), QSize(100, 100));
    QApplication::sendEvent(w.get(), &e);
    EXPECT_EQ(ProfileGetInt(QStringLiteral("TDW"), QStringLiteral("RR"), -1), 321);
    EXPECT_EQ(ProfileGetInt(QStringLiteral("TDW"), QStringLiteral("RB"), -1), 100);
}

// One row of the table. The fields up to viewAll are the state the command is asked in, the last
// two the answer expected. Rows are filled by position, so a new field must be added to each of
// them at the same place.
struct UpdateCase {
    const char *name;
    int command;
    int drawingType;
    bool canZoomIn, canZoomOut;
    int ho, ao, ro, z27;
    bool writable, dbOpen, redlineList, viewAll;
    bool enabled, checked;
};

// Adds the row to the Window fixture, so each one runs as its own test with a new window and
// document.
class UpdateTable : public Window, public testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateTable, EnablesAndChecks) {
    const UpdateCase &c = GetParam();
    auto w = Make(QSize(100, 100));
    // The state is written straight into the window and no drawing is loaded, so the answer
    // follows from the row alone.
    w->DrawingType = c.drawingType;
    w->Zoom.CanZoomIn = c.canZoomIn;
    w->Zoom.CanZoomOut = c.canZoomOut;
    w->RedlineListExists = c.redlineList;
    w->RedlineViewAll = c.viewAll;
    options.Set(DrawOption::HO, c.ho);
    options.Set(DrawOption::AO, c.ao);
    options.Set(DrawOption::RO, c.ro);
    options.Set(DrawOption::Z27, c.z27);
    options.Writable = c.writable;
    options.DatabaseOpen = c.dbOpen;
    CommandState s;
    // True means the document knows the command; otherwise `s` would still hold its defaults and
    // prove nothing.
    ASSERT_TRUE(doc.OnUpdateCommand(c.command, s));
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.checked, c.checked);
}

// Rows differ in as little as they can, to show which condition decides. Move is on with rights
// and a closed database, Edit needs both. With AO and Z27 both 1 the flag entry is checked and the
// text entry is not. RedlineOn stays enabled without a list but loses its check mark. Zoom out is
// on for a metafile though canZoomOut is false, since that flag counts for rasters. The names
// become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Commands, UpdateTable,
    testing::Values(
        UpdateCase{"addNeedsRights", DrawCmd::AnnotationAdd, 0, 0, 0, 1, 0, 1, 0, false, true, 0, 0, false,
                   false},
        UpdateCase{"moveWithRights", DrawCmd::AnnotationMove, 0, 0, 0, 1, 0, 1, 0, true, false, 0, 0, true,
                   false},
        UpdateCase{"editNeedsOpenDb", DrawCmd::AnnotationEdit, 0, 0, 0, 1, 0, 1, 0, true, false, 0, 0, false,
                   false},
        UpdateCase{"editOpenDb", DrawCmd::AnnotationEdit, 0, 0, 0, 1, 0, 1, 0, true, true, 0, 0, true, false},
        UpdateCase{"listNeedsDb", DrawCmd::AnnotationsListAll, 0, 0, 0, 1, 0, 1, 0, true, false, 0, 0, false,
                   false},
        UpdateCase{"hotspotsChecked", DrawCmd::HotspotsOn, 0, 0, 0, 1, 0, 1, 0, false, false, 0, 0, true,
                   true},
        UpdateCase{"textChecked", DrawCmd::AnnotationsText, 0, 0, 0, 1, 1, 1, 0, false, false, 0, 0, true,
                   true},
        UpdateCase{"textNotAsFlags", DrawCmd::AnnotationsText, 0, 0, 0, 1, 1, 1, 1, false, false, 0, 0, true,
                   false},
        UpdateCase{"flagChecked", DrawCmd::AnnotationsFlag, 0, 0, 0, 1, 1, 1, 1, false, false, 0, 0, true,
                   true},
        UpdateCase{"redlineNeedsList", DrawCmd::RedlineOn, 0, 0, 0, 1, 0, 1, 0, false, false, 0, 0, true,
                   false},
        UpdateCase{"redlineWithList", DrawCmd::RedlineOn, 0, 0, 0, 1, 0, 1, 0, false, false, 1, 0, true,
                   true},
        UpdateCase{"viewAllNeedsRo", DrawCmd::RedlineViewAll, 0, 0, 0, 1, 0, 0, 0, false, false, 0, 1, false,
                   true},
        // A page without redline objects greys View All, which would change nothing there.
        UpdateCase{"viewAllNeedsObjects", DrawCmd::RedlineViewAll, 0, 0, 0, 1, 0, 1, 0, false, false, 0, 0,
                   false, false},
        UpdateCase{"viewAllWithObjects", DrawCmd::RedlineViewAll, 0, 0, 0, 1, 0, 1, 0, false, false, 1, 1,
                   true, true},
        UpdateCase{"extentsRaster", DrawCmd::DrawingExtents, 0, 0, 0, 1, 0, 1, 0, false, false, 0, 0, false,
                   false},
        UpdateCase{"extentsDgn", DrawCmd::DrawingExtents, 4, 0, 0, 1, 0, 1, 0, false, false, 0, 0, true,
                   false},
        UpdateCase{"layersVector", DrawCmd::Layers, 2, 0, 0, 1, 0, 1, 0, false, false, 0, 0, true, false},
        UpdateCase{"layersMetafile", DrawCmd::Layers, 3, 0, 0, 1, 0, 1, 0, false, false, 0, 0, false, false},
        UpdateCase{"zoomInRaster", DrawCmd::ZoomIn, 0, 1, 0, 1, 0, 1, 0, false, false, 0, 0, true, false},
        UpdateCase{"zoomOutRaster", DrawCmd::ZoomOut, 0, 1, 0, 1, 0, 1, 0, false, false, 0, 0, false, false},
        UpdateCase{"zoomOutMetafile", DrawCmd::ZoomOut, 3, 0, 0, 1, 0, 1, 0, false, false, 0, 0, true,
                   false}),
    [](const auto &info) { return std::string(info.param.name); });

// AO and Z27 together hold three states: AO 0 is off, AO 1 with Z27 0 shows text, AO 1 with Z27 1
// shows flags. A command turns the display off only if its own state is already showing; otherwise
// it switches to it.
TEST_F(Window, AnnotationDisplayCommandsToggleTheOptions) {
    auto w = Make(QSize(100, 100));
    // Display Flag twice: on as flags, then off; Display Text then turns them on as text.
    doc.OnCommand(DrawCmd::AnnotationsFlag);
    // Flags come on with both options set, and the second call clears both, so no flag mode is
    // left behind for the next time.
    EXPECT_EQ(options.Get(DrawOption::AO), 1);
    EXPECT_EQ(options.Get(DrawOption::Z27), 1);
    doc.OnCommand(DrawCmd::AnnotationsFlag);
    EXPECT_EQ(options.Get(DrawOption::AO), 0);
    EXPECT_EQ(options.Get(DrawOption::Z27), 0);
    doc.OnCommand(DrawCmd::AnnotationsText);
    EXPECT_EQ(options.Get(DrawOption::AO), 1);
    // Display Text while flags are shown switches to text without turning them off.
    doc.OnCommand(DrawCmd::AnnotationsFlag);
    // Text was on, Flag changed it to flags, and this changes it back; AO stays 1 through both.
    doc.OnCommand(DrawCmd::AnnotationsText);
    EXPECT_EQ(options.Get(DrawOption::AO), 1);
    EXPECT_EQ(options.Get(DrawOption::Z27), 0);
    doc.OnCommand(DrawCmd::HotspotsOn);
    // Hotspots start switched on, so one command turns them off.
    EXPECT_EQ(options.Get(DrawOption::HO), 0);
}

TEST_F(Window, ToolsNeedADrawingAndDeleteSwitchesToText) {
    MessageBoxRecorder boxes;
    auto w = Make(QSize(200, 200));
    doc.OnCommand(DrawCmd::AnnotationAdd);
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("No drawing loaded")});
    // The refused tool must not stay selected, or the next click would act on a drawing that isn't
    // there.
    EXPECT_EQ(w->ToolState, 0);
    store.Blob = drawtest::TestPagePp(300, 200);
    ASSERT_EQ(w->LoadDrawing(), 1);
    options.Set(DrawOption::AO, 1);
    // Starts with flags showing, the state the delete tool has to leave.
    options.Set(DrawOption::Z27, 1);
    doc.OnCommand(DrawCmd::AnnotationDelete);
    EXPECT_EQ(w->ToolState, ToolAnnotationDelete);
    // Z27 is cleared below, so this field is the place where the earlier flag mode is still known.
    EXPECT_EQ(w->AnnotationFlagMode, 1);
    EXPECT_EQ(options.Get(DrawOption::Z27), 0);
    // Gives back the mouse, which the active tool may still hold, before the window goes.
    w->releaseMouse();
}

TEST_F(Window, RedlineOnDoesNothingForANotePage) {
    auto w = Make(QSize(100, 100), {false, true, false, true});
    doc.OnCommand(DrawCmd::RedlineOn);
    // RO is still 1, the value it had at the start.
    EXPECT_EQ(options.Get(DrawOption::RO), 1);
    // This also points the document at the new window, so the same command now reaches a pane and
    // turns RO off. The note window stays alive in `w`.
    auto pane = Make(QSize(100, 100));
    doc.OnCommand(DrawCmd::RedlineOn);
    EXPECT_EQ(options.Get(DrawOption::RO), 0);
}

TEST_F(Window, CommandBarRefreshFollowsZ14) {
    // Counts the message that asks for a command bar refresh and does not pass it on. The window
    // is built directly, as Make can only give a plain TPelDrawWindow.
    struct Recorder : TPelDrawWindow {
        using TPelDrawWindow::TPelDrawWindow;
        int refreshes = 0;
        qintptr OnAppMessage(const AppMessageEvent &e) override {
            refreshes += e.msg() == WM_NCRBUTTONDBLCLK;
            return 0;
        }
    } w(TPelDrawWindow::Role{true, true, true, false});
    doc.SetWindow(&w);
    // With Z14 at 0 the command runs but sends no refresh; with 1 the same command sends exactly
    // one.
    doc.OnCommand(DrawCmd::DrawingExtents);
    EXPECT_EQ(w.refreshes, 0);
    options.Set(DrawOption::Z14, 1);
    doc.OnCommand(DrawCmd::DrawingExtents);
    EXPECT_EQ(w.refreshes, 1);
    // `w` dies at the end of this test, before the fixture's document, which must not keep a
    // pointer to it.
    doc.SetWindow(nullptr);
}

TEST_F(Window, VectorDrawingsWaitForTheirLibrary) {
    // The option AV outside 0 to 2 starts no library: the load gives 5 and its text.
    for (int choice : {-1, 3, 7})
        EXPECT_EQ(StartVectorLibrary(choice, false), nullptr);
    MessageBoxRecorder boxes;
    // A choice outside the range, so the load stops before the file's contents matter.
    options.Set(DrawOption::AV, 7);
    const QString path = dir.filePath(QStringLiteral("plan.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("  0\nSECTION\n");
    f.close();
    // The drawing is to come from the file named in the row, not from the store.
    store.Stores = false;
    store.Row.drawFile = QStringLiteral("plan.dxf");
    options.Folder = dir.path();
    auto w = Make(QSize(400, 300));
    w->BuildDrawingPath();
    EXPECT_TRUE(w->PathIsVector);
    EXPECT_EQ(w->LoadDrawing(), 0);
    EXPECT_EQ(w->LoadResult, LoadNoLibrary);
    EXPECT_GT(DarkPixels(drawtest::Rendered(*w), QRect(0, 28, 400, 30)), 20); // "AutoCAD library not opened"
    // The failure is told once in a box, besides the text painted in the window.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("AutoCAD library not opened")});
}

TEST_F(Window, VectorAndDgnDrawingsOpenOrPaintNoDrawing) {
    // A DXF through the library every choice starts; a DWG, which nothing here reads, and a
    // truncated DXF load with 3 and paint "No drawing".
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The smallest useful drawing: one line on layer 0 from (0, 0) to (100, 50). Codes 10 and 20
    // give its start, 11 and 21 its end.
    write("plan.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n50\n"
                      "0\nENDSEC\n0\nEOF\n");
    // Begins with the tag of a DWG file, followed by bytes that mean nothing.
    write("plan.dwg", QByteArray("AC1015") + QByteArray(200, '\x01'));
    write("cut.dxf", "0\nSECTION\n");
    store.Stores = false;
    options.Folder = dir.path();
    struct Case {
        const char *file;
        int result;
    };
    for (const Case c :
         {Case{"plan.dxf", LoadOk}, Case{"plan.dwg", LoadDamaged}, Case{"cut.dxf", LoadDamaged}}) {
        store.Row.drawFile = QLatin1String(c.file);
        // A new window for each file, so a result or image from the one before can't pass for this
        // one's.
        auto w = Make(QSize(400, 300));
        w->BuildDrawingPath();
        w->LoadDrawing();
        EXPECT_EQ(w->LoadResult, c.result) << c.file;
        // The type is set for the refused files too, so it does not depend on a successful load.
        EXPECT_EQ(w->DrawingType, DrawingVector) << c.file;
        EXPECT_GT(DarkPixels(drawtest::Rendered(*w), QRect(0, 0, 400, 300)), 20)
            << c.file; // the drawing or its text
    }
}

TEST_F(Window, DamagedPagesNeverFaultThroughLoadZoomAndPaint) {
    MessageBoxRecorder boxes; // a level that fails late reports it in a box
    const QByteArray good = drawtest::TestPagePp(900, 640);
    // A fixed seed gives the same damaged pages on each run, so a failing one can be found again
    // by its index.
    std::mt19937 rng(99);
    auto w = Make(QSize(320, 240));
    for (int i = 0; i < 60; ++i) {
        QByteArray bad = good;
        // Every third page is first cut to a random length, which may be 0.
        if (i % 3 == 0)
            bad.truncate(int(rng() % std::uint32_t(good.size())));
        // Flips one to five single bits, for example five when i is 4. An empty page is skipped,
        // as the modulo below would divide by zero.
        for (int f = 0; f < 1 + i % 5 && !bad.isEmpty(); ++f)
            bad[int(rng() % std::uint32_t(bad.size()))] ^= char(1 << (rng() % 8));
        store.Blob = bad;
        w->LoadDrawing();
        // A page that opened may still be damaged further in, so it is painted, read in full,
        // zoomed twice and painted again to reach its other levels.
        if (w->DrawingLoaded) {
            drawtest::Rendered(*w);
            if (w->FullLevelPending)
                w->ReadFullLevelLate();
            w->ZoomIn(QPoint(160, 120), false);
            w->ZoomIn(QPoint(10, 10), false);
            drawtest::Rendered(*w);
            w->ZoomOut(QPoint(160, 120), false);
        } else {
            // A refused page must give a result that has a text, or the window would stay blank
            // without a reason.
            EXPECT_NE(LoadResultText(w->LoadResult), QString());
        }
    }
}

TEST_F(Window, PartTypesComeFromTheIniFileOrItsStartupFolder) {
    // ProgramFolder is shared by the whole program, so it is put back at the end. A failed ASSERT
    // inside the lambda leaves only the lambda, so that line is still reached.
    const QString saved = ProgramFolder;
    ProgramFolder = dir.path();
    QDir().mkpath(dir.filePath(QStringLiteral("start")));
    const auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(dir.filePath(QStringLiteral("PELMORA.INI")),
          "[UserOptions]\r\nPartType1=KIT\r\nPartType3=SEAL\r\n");
    {
        // The window has its part types as soon as it is made, so the file must be written first.
        // PartType1 and PartType3 fill places 0 and 2, and the missing second stays empty.
        auto w = Make(QSize(50, 50));
        EXPECT_EQ(w->PartTypes[0], QStringLiteral("KIT"));
        EXPECT_EQ(w->PartTypes[1], QString());
        EXPECT_EQ(w->PartTypes[2], QStringLiteral("SEAL"));
    }
    // Replaces the first file: it now names only a folder, and the part types have to come from
    // the pelmora.ini found there.
    write(dir.filePath(QStringLiteral("PELMORA.INI")),
          "[Location]\r\nStartup=" + dir.filePath(QStringLiteral("start")).toLocal8Bit() + "\r\n");
    write(dir.filePath(QStringLiteral("start/pelmora.ini")), "[UserOptions]\r\nPartType4=OIL\r\n");
    {
        // A second window is needed, as the first one took its values from the old file.
        auto w = Make(QSize(50, 50));
        EXPECT_EQ(w->PartTypes[3], QStringLiteral("OIL"));
    }
    ProgramFolder = saved;
}

// A library that does nothing but count its living objects, which shows when the window starts and
// closes one.
class CountingLibrary : public VectorLibrary {
public:
    // Shared by all objects and not reset, so a test can rely on it only if no earlier one left a
    // library alive.
    static inline int Live = 0;
    CountingLibrary() { ++Live; }
    ~CountingLibrary() override { --Live; }
    int DwgOpen(const QString &, QWidget *, float *) override { return 0; }
    void DwgClose() override {}
    void Draw(QPainter &, QRect *, bool) override {}
    void DwgPrint(QPainter &, const QRect &) override {}
    int Action(int, QRect *, QPoint *, double) override { return 0; }
    int Layer(int, int, QString *, int *, int *) override { return 0; }
};

TEST_F(Window, TheFullViewStartsTheLibraryAndOtherWindowsBorrowIt) {
    // Takes the place of the library for choice 2, which the windows here use without the test
    // setting AV.
    RegisterVectorLibrary(2, [](bool) { return std::unique_ptr<VectorLibrary>(new CountingLibrary); });
    {
        auto pane = Make(QSize(50, 50));
        // Asking for the library is enough to start it; no drawing is loaded.
        ASSERT_NE(pane->LibraryContext(), nullptr);
        EXPECT_EQ(CountingLibrary::Live, 1);
        auto note = Make(QSize(50, 50), {false, true, false, true});
        EXPECT_EQ(note->LibraryContext(), pane->LibraryContext());
        EXPECT_EQ(CountingLibrary::Live, 1);
        // The borrower goes first while the owner still lives, so a wrong close would show in the
        // count.
        note.reset();
        EXPECT_EQ(CountingLibrary::Live, 1); // the note window never closes it
    }
    // The pane was destroyed with the block and took its library along.
    EXPECT_EQ(CountingLibrary::Live, 0);
    // Removes the counting library, whose DwgOpen returns 0 for any file, so later tests do not
    // get it.
    RegisterVectorLibrary(2, nullptr);
}

TEST_F(Window, NotePagesFitTheWidthAndStartAtTheTop) {
    store.NoteItems = {drawtest::TestPagePp(1240, 1754)};
    store.Code = QStringLiteral("N0001");
    auto w = Make(QSize(500, 400), {false, true, false, true});
    // Set before the load, which picks the starting level from it.
    w->FitWidthOption = 1;
    ASSERT_EQ(w->LoadDrawing(), 1);
    // A reference, so it shows the level as it is now; its width is read once more after the zoom
    // at the end.
    const RasterLevel &l3 = w->Zoom.Levels[3];
    EXPECT_EQ(w->Zoom.CurrentLevel, 3);
    // Widths are kept to multiples of 16; in a window 500 wide the largest that fits is 496.
    EXPECT_EQ(l3.width % 16, 0);
    EXPECT_LE(l3.width, 500);
    // cy is the page row at the window's middle, and half of 400 is 200, so row 0 is at the top.
    EXPECT_EQ(l3.cy, 200); // the page's top at the window's top
    EXPECT_EQ(w->Zoom.LevelOrigin().y(), 0);
    EXPECT_EQ(w->StatusText, QStringLiteral("N0001"));
    EXPECT_FALSE(w->LevelImage(3).isNull());
    // Zoom in from the width: the half level at 300 dpi when the width is below half the page.
    w->ZoomIn(QPoint(250, 200), false);
    // Compares the fitted width with half the page in 1/256 parts. At 496 that is 496 * 256 / 1240
    // = 102, below 128, so the next step in is the half level, 1. From 128 on the half level would
    // be no larger than what is shown, and the step goes to 2.
    EXPECT_EQ(w->Zoom.CurrentLevel, l3.width * 256 / 1240 >= 128 ? 2 : 1);
}

TEST_F(Window, PrintingLoadsTheFullLevelAtOnce) {
    store.Blob = drawtest::TestPagePp(800, 600);
    auto w = Make(QSize(200, 150));
    // Unlike LoadDrawing, this needs no paint and no ReadFullLevelLate afterwards.
    w->LoadDrawingImage();
    EXPECT_TRUE(w->DrawingLoaded);
    EXPECT_EQ(w->LoadResult, LoadOk);
    EXPECT_FALSE(w->FullLevelPending);
    // The level has the page's own size, not that of the 200 x 150 window.
    EXPECT_EQ(w->LevelImage(2).size(), QSize(800, 600));
}

} // namespace
