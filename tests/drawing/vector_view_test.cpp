// Vector drawings in the drawing window: centring the view, zooming to a dragged band, the scroll
// side panes over a vector view, and the Layers and Vector Display Options dialogs.
#include "drawing_test_support.h"

#include "drawing/draw_options.h"
#include "drawing/dxf/dxf_library.h"
#include "drawing/pel_draw_window.h"
#include "drawing/side/scroll_panes.h"
#include "drawing/vector_dlgs.h"
#include "drawing/vector_library.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "tools/mkcatalogue/demo_drawings.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// A library that records what the window asks of it; its drawing lies at a fixed client box.
class RecordingLibrary : public VectorLibrary {
public:
    // One recorded Action call, held by value: the pointers the window passes need not outlive the
    // call. A null rect or point is stored as a default-constructed QRect or QPoint.
    struct Call {
        int code;
        QRect rect;
        QPoint point;
        double value;
    };
    // Static, because the window gets its library from the registered factory and a test has no
    // handle on that instance. The record therefore outlives a test, so SetUp clears it, and tests
    // clear it again just before the step they measure.
    static inline std::vector<Call> Calls;
    static inline int Layers[3] = {1, 1, 1};

    int DwgOpen(const QString &, QWidget *, float *) override { return 1; }
    void DwgClose() override {}
    // Paints nothing and reports the same box whatever the zoom. A QRect made from two corners
    // includes both, so this one is 300 x 240; the window's own extents come out one larger, 301 x
    // 241, and half of those gives the mirror's centre of (150, 120).
    void Draw(QPainter &, QRect *extent, bool) override { *extent = QRect(QPoint(50, 30), QPoint(349, 269)); }
    void DwgPrint(QPainter &, const QRect &) override {}
    int Action(int code, QRect *rect, QPoint *point, double value) override {
        // Recorded before the point is overwritten below, so a test sees what was asked and not
        // what was answered.
        Calls.push_back({code, rect ? *rect : QRect(), point ? *point : QPoint(), value});
        // A recognisable answer for code 3. The rubber band test expects the mirror's centre at
        // (150, 120), so a centre of (7, 9) there would mean this point had been taken over as it
        // stands.
        if (code == 3 && point)
            *point = QPoint(7, 9);
        return 1;
    }
    // Op 0 reads a layer's name and state; other values of op write the state. An index outside
    // 0..2 returns 0 and leaves the out parameters untouched.
    int Layer(int op, int index, QString *name, int *a, int *b) override {
        if (index < 0 || index > 2)
            return 0;
        if (op == 0) {
            *name = QStringLiteral("L%1").arg(index);
            *a = *b = Layers[index];
        } else {
            // The two flags are folded into one: the layer stays on when both are non-zero, so
            // clearing either turns it off, and a later read returns the same value in both.
            Layers[index] = *a && *b;
        }
        return 1;
    }
};

// Fixture for windows over a vector library, either the DXF one on a real file or the recorder.
// The static state of the recorder and the library registration outlast a test, so SetUp resets
// the first and TearDown the second.
class VectorView : public testing::Test, protected drawtest::DrawProfile {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        options.Folder = dir.path();
        store.Stores = false;
        RecordingLibrary::Calls.clear();
        RecordingLibrary::Layers[0] = RecordingLibrary::Layers[1] = RecordingLibrary::Layers[2] = 1;
    }
    // OpenRecorded replaces the factory under 2 for the whole process. Without putting the DXF one
    // back, a later test that opens kSquare would get a recorder and its cast to DxfLibrary would
    // yield null.
    void TearDown() override { RegisterVectorLibrary(2, &MakeDxfLibrary); }

    // A 400 x 300 drawing pane showing `text` as plan.dxf, painted once.
    std::unique_ptr<TPelDrawWindow> Open(const QByteArray &text) {
        QFile f(dir.filePath(QStringLiteral("plan.dxf")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closed before the window loads it, so that the buffered text is on disk by then.
        f.close();
        store.Row.drawFile = QStringLiteral("plan.dxf");
        auto w = drawtest::StoreWindow(store, QSize(400, 300));
        w->BuildDrawingPath();
        w->LoadDrawing();
        EXPECT_TRUE(w->DrawingLoaded);
        // Painting is what calls the library's Draw and yields the drawing's extent. Tests that
        // read CadMeasured, the extents or the mirror's centre straight after opening depend on
        // this step.
        drawtest::Rendered(*w);
        return w;
    }
    std::unique_ptr<TPelDrawWindow> OpenRecorded() {
        // The recorder ignores the file's content, so an empty DXF is enough. The registration has
        // to come before Open, which creates the library while loading.
        RegisterVectorLibrary(2, [](bool) { return std::unique_ptr<VectorLibrary>(new RecordingLibrary); });
        return Open("0\nEOF\n");
    }
    // Runs `act` on the dialog the next modal run shows.
    template <class Dlg> static void OnNextDialog(std::function<void(Dlg &)> act) {
        // Queued, not run: the timer fires inside the dialog's own event loop. OnNextDialog must
        // therefore be called before the step that opens the dialog, and `act` is captured by
        // value because this function has returned by then. `act` also has to close the dialog, or
        // the modal run does not end.
        QTimer::singleShot(0, [act] {
            auto *dlg = qobject_cast<Dlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            act(*dlg);
        });
    }

    // Windows are locals of the test bodies, so they are destroyed before the store they were
    // given.
    drawtest::FakeStore store;
};

// A square of lines on two layers, 0..100 in both directions.
const QByteArray kSquare = "0\nSECTION\n2\nENTITIES\n"
                           "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n100\n21\n0\n"
                           "0\nLINE\n8\nA\n10\n100\n20\n0\n11\n100\n21\n100\n"
                           "0\nLINE\n8\nB\n10\n100\n20\n100\n11\n0\n21\n100\n"
                           "0\nLINE\n8\nB\n10\n0\n20\n100\n11\n0\n21\n0\n"
                           "0\nENDSEC\n0\nEOF\n";

// In a 400 x 300 pane the target is twice the point minus the centre (200, 150), and the mirror
// moves by the target's offset from the centre divided by the scale. For "zoomedIn", (220, 300)
// gives the target (240, 450), an offset of (40, 300), and at scale 4 a move of (10, 75).
struct CentreCase {
    const char *name;
    QPoint point;
    float scale;
    QPoint target;     // what the library is asked to centre on
    QPoint centreMove; // how the mirror's centre moves
};

class CenterViewAt : public VectorView, public testing::WithParamInterface<CentreCase> {};

TEST_P(CenterViewAt, MovesTheViewByTwiceTheOffsetFromTheCentre) {
    const CentreCase &c = GetParam();
    auto w = OpenRecorded();
    ASSERT_EQ(w->CadMeasured, 1);
    EXPECT_EQ(w->CadExtentWidth, 301);
    EXPECT_EQ(w->CadExtentHeight, 241);
    // Set directly on the window, as the recorder has no scale of its own. Only the mirror's move
    // depends on it; the target passed to the library stays in client pixels.
    w->CadScale = c.scale;
    const QPoint before(w->CadCentreX, w->CadCentreY);
    RecordingLibrary::Calls.clear();
    w->CenterViewAt(c.point);
    ASSERT_EQ(RecordingLibrary::Calls.size(), 1u);
    const RecordingLibrary::Call &call = RecordingLibrary::Calls[0];
    EXPECT_EQ(call.code, 2);
    EXPECT_EQ(call.point, c.target);
    EXPECT_EQ(call.value, 1.0);
    EXPECT_EQ(QPoint(w->CadCentreX, w->CadCentreY) - before, c.centreMove);
}

// The page cases move by a whole window, 400 across or 300 down. In "cutToInteger" an offset of 2
// pixels at scale 4 is half a unit, which is cut to 0, so the library is asked to move while the
// mirror stays put.
INSTANTIATE_TEST_SUITE_P(Vector, CenterViewAt,
                         testing::Values(CentreCase{"centre", {200, 150}, 1, {200, 150}, {0, 0}},
                                         CentreCase{"lineRight", {220, 150}, 1, {240, 150}, {40, 0}},
                                         CentreCase{"lineUp", {200, 130}, 1, {200, 110}, {0, -40}},
                                         CentreCase{"pageLeft", {0, 150}, 1, {-200, 150}, {-400, 0}},
                                         CentreCase{"pageDown", {200, 300}, 1, {200, 450}, {0, 300}},
                                         CentreCase{"zoomedIn", {220, 300}, 4, {240, 450}, {10, 75}},
                                         CentreCase{"cutToInteger", {201, 151}, 4, {202, 152}, {0, 0}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(VectorView, CentringOnTheCentreLeavesARealDrawingWhereItIs) {
    auto w = Open(kSquare);
    const QImage before = drawtest::Rendered(*w);
    w->CenterViewAt(QPoint(200, 150));
    EXPECT_EQ(drawtest::Rendered(*w), before);
    // Off centre the drawing moves the other way by twice the offset.
    auto *lib = dynamic_cast<DxfLibrary *>(w->LibraryContext());
    ASSERT_NE(lib, nullptr);
    const QPointF centre = lib->Centre();
    w->CenterViewAt(QPoint(220, 150));
    // The centre is in drawing units; multiplied by the scale it becomes pixels. A point 20 pixels
    // right of the middle gives 40.
    EXPECT_NEAR((lib->Centre().x() - centre.x()) * lib->Scale(), 40, 1e-6);
}

TEST_F(VectorView, ARubberBandZoomsThroughTheLibraryAndTheMirrorFollows) {
    auto w = OpenRecorded();
    RecordingLibrary::Calls.clear();
    // This rectangle has a negative width and height. It must reach the library unchanged, while
    // the mirror's scale still comes out positive: 400 / 200 and 300 / 150 both give 2.
    const QRect band(QPoint(300, 225), QPoint(100, 75)); // dragged from bottom-right to top-left
    w->ZoomToRubberBand(band);
    ASSERT_EQ(RecordingLibrary::Calls.size(), 1u);
    EXPECT_EQ(RecordingLibrary::Calls[0].code, 3);
    EXPECT_EQ(RecordingLibrary::Calls[0].rect, band);
    EXPECT_FLOAT_EQ(w->CadScale, 2.0f); // a band of half the window each way
    // The band's middle is (200, 150), the middle of the pane, so the zoom leaves the mirror's
    // centre where it was.
    EXPECT_EQ(w->CadCentreX, 150);
    EXPECT_EQ(w->CadCentreY, 120);
    // Drawing Extents resets the mirror.
    w->OnDrawingExtents();
    EXPECT_FLOAT_EQ(w->CadScale, 1.0f);
    EXPECT_EQ(w->CadCentreX, 150);
    EXPECT_EQ(w->CadCentreY, 120);
}

TEST_F(VectorView, APositionMarkOutOfViewIsCentredWithoutDoubling) {
    auto w = OpenRecorded(); // its fractions map to the same client numbers
    w->PositionMarks = {QRect(QPoint(100, 100), QPoint(140, 120))};
    RecordingLibrary::Calls.clear();
    w->DrawPositionMarks(0, nullptr, 1);
    for (const auto &c : RecordingLibrary::Calls)
        EXPECT_NE(c.code, 2); // the mark is in view: nothing moves
    w->PositionMarks = {QRect(QPoint(900, 900), QPoint(1000, 1000))};
    RecordingLibrary::Calls.clear();
    w->DrawPositionMarks(0, nullptr, 1);
    ASSERT_FALSE(RecordingLibrary::Calls.empty());
    const RecordingLibrary::Call &zoom = RecordingLibrary::Calls.back();
    EXPECT_EQ(zoom.code, 2);
    // The mark's own middle. Going through the doubling of CenterViewAt would have asked for 2 *
    // 950 - 200 = 1700 across.
    EXPECT_EQ(zoom.point, QPoint(950, 950));
    EXPECT_EQ(zoom.value, 1.0);
    // At scale 1 the mirror moves by the mark's distance from the pane's middle, 950 - 200 = 750.
    EXPECT_EQ(w->CadCentreX, 150 + 750);
}

TEST_F(VectorView, ARubberBandOnARealDrawingShowsTheBandedPart) {
    auto w = Open(kSquare);
    auto *lib = dynamic_cast<DxfLibrary *>(w->LibraryContext());
    ASSERT_NE(lib, nullptr);
    const double fit = lib->Scale();
    // The band is 100 x 75 in a 400 x 300 pane, a quarter each way, hence four times the fitted
    // scale in both the library and the mirror.
    w->ZoomToRubberBand(QRect(QPoint(150, 100), QPoint(250, 175)));
    EXPECT_NEAR(lib->Scale(), fit * 4, 1e-9);
    EXPECT_FLOAT_EQ(w->CadScale, 4.0f);
}

// The other kinds that zoom freely: a band zooms the same whichever corner the drag began at, and
// centring on the centre moves nothing (a DGN view is not centred this way).
TEST_F(VectorView, MetafileAndDgnBandsZoomAlikeEitherWay) {
    struct Kind {
        const char *file;
        bool dgn;
        int type;
    };
    const QString metafile = dir.filePath(QStringLiteral("page.wmf"));
    QFile f(metafile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DemoMetafilePage(620, 438, 4, {1, 2, 3}));
    f.close();
    for (const Kind k : {Kind{"", false, DrawingMetafile}, Kind{"dgn8/Sample.dgn", true, DrawingDgn}}) {
        SCOPED_TRACE(k.file);
        const QString path =
            k.dgn ? QStringLiteral(PELMORA_OUTSIDE_DATA "/") + QLatin1String(k.file) : metafile;
        // Two windows on the same drawing: the first gets the band from top-left to bottom-right,
        // the second the same corners swapped.
        std::unique_ptr<TPelDrawWindow> w[2];
        for (auto &one : w) {
            one = drawtest::StoreWindow(store, QSize(400, 300), {false, true, false, false});
            one->SetDrawingPath(path, false, k.dgn);
            one->LoadDrawing();
            ASSERT_TRUE(one->DrawingLoaded);
            ASSERT_EQ(one->DrawingType, k.type);
            drawtest::Rendered(*one);
        }
        const QPoint before = w[0]->ClientToDrawing(300, 200);
        w[0]->CenterViewAt(QPoint(200, 150));
        EXPECT_EQ(w[0]->ClientToDrawing(300, 200), before);
        // The band's middle is (180, 135), off the pane's centre, so a wrongly handled corner
        // order would shift the mapping and show up at the points compared below.
        w[0]->ZoomToRubberBand(QRect(QPoint(100, 75), QPoint(260, 195)));
        w[1]->ZoomToRubberBand(QRect(QPoint(260, 195), QPoint(100, 75)));
        drawtest::Rendered(*w[0]);
        drawtest::Rendered(*w[1]);
        EXPECT_NE(w[0]->ClientToDrawing(300, 200), before); // it zoomed
        for (const QPoint p : {QPoint(0, 0), QPoint(200, 150), QPoint(399, 299)})
            EXPECT_EQ(w[0]->ClientToDrawing(p.x(), p.y()), w[1]->ClientToDrawing(p.x(), p.y()));
    }
}

TEST_F(VectorView, ScrollPanesFollowTheVectorViewAndStepThroughCentring) {
    auto w = OpenRecorded();
    TScrollSidePane h(w.get(), Qt::Horizontal), v(w.get(), Qt::Vertical);
    h.UpdateScrollBar();
    EXPECT_FALSE(h.Bar()->isEnabled()); // the whole drawing fits
    // Each step doubles the scale, so two of them reach the 4 that the ranges below are computed
    // from.
    w->ZoomIn(QPoint(200, 150), false);
    w->ZoomIn(QPoint(200, 150), false);
    ASSERT_FLOAT_EQ(w->CadScale, 4.0f);
    h.UpdateScrollBar();
    v.UpdateScrollBar();
    ASSERT_TRUE(h.Bar()->isEnabled());
    EXPECT_EQ(h.Bar()->pageStep(), 400);
    // The scaled extent less the pane: 1204 - 400 = 804. The value is the left edge of the view,
    // 600 - 200 = 400; the vertical bar has 964 - 300 = 664.
    EXPECT_EQ(h.Bar()->maximum(), 301 * 4 - 400);
    EXPECT_EQ(h.Bar()->value(), 150 * 4 - 200);
    EXPECT_EQ(v.Bar()->maximum(), 241 * 4 - 300);
    // `target` is the point handed to CenterViewAt; the library sees it doubled about the pane's
    // centre, so (220, 150) is recorded as (240, 150).
    struct Step {
        QAbstractSlider::SliderAction action;
        bool vertical;
        QPoint target;
    };
    for (const Step s : {Step{QAbstractSlider::SliderSingleStepAdd, false, {220, 150}},
                         Step{QAbstractSlider::SliderSingleStepSub, true, {200, 130}},
                         Step{QAbstractSlider::SliderPageStepSub, false, {0, 150}},
                         Step{QAbstractSlider::SliderPageStepAdd, true, {200, 300}}}) {
        RecordingLibrary::Calls.clear();
        (s.vertical ? v : h).Bar()->triggerAction(s.action);
        ASSERT_EQ(RecordingLibrary::Calls.size(), 1u);
        // CenterViewAt doubles the offset: a line step moves the view 40 pixels, a page one window.
        EXPECT_EQ(RecordingLibrary::Calls[0].point, QPoint(2 * s.target.x() - 200, 2 * s.target.y() - 150));
    }
    // The steps add up, and the bars follow without a call to UpdateScrollBar: 400 + 40 - 400 = 40
    // across, and 330 - 40 + 300 = 590 down.
    EXPECT_EQ(h.Bar()->value(), 150 * 4 - 200 + 40 - 400);
    EXPECT_EQ(v.Bar()->value(), 120 * 4 - 150 - 40 + 300);
    // Dragging the thumb moves no vector view.
    RecordingLibrary::Calls.clear();
    h.Bar()->setSliderDown(true);
    h.Bar()->setSliderPosition(10);
    EXPECT_TRUE(RecordingLibrary::Calls.empty());
    h.Bar()->setSliderDown(false);
}

TEST_F(VectorView, LayersDialogTurnsLayersOffOnOkOnly) {
    auto w = Open(kSquare);
    // Dark pixels with both layers on, the measure for the comparison at the end of the test.
    const int ink = [&] {
        const QImage i = drawtest::Rendered(*w);
        int n = 0;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                n += qGray(i.pixel(x, y)) < 128;
        return n;
    }();
    ASSERT_GT(ink, 100);
    // Cancel after toggling changes nothing.
    OnNextDialog<TLayersDlg>([](TLayersDlg &d) {
        // EXPECT with a guard, not ASSERT: a failed ASSERT would leave the lambda before reject()
        // and the modal run would not end.
        EXPECT_EQ(d.List()->count(), 2);
        if (d.List()->count() == 2) {
            EXPECT_EQ(d.List()->item(0)->text(), QStringLiteral(" X\tA"));
            EXPECT_EQ(d.List()->currentRow(), 0);
            FindControl<QPushButton>(&d, TLayersDlg::kToggleId)->click();
            EXPECT_EQ(d.List()->item(0)->text(), QStringLiteral("  \tA"));
        }
        d.reject();
    });
    w->OnDrawingLayers();
    QString name;
    int a = 0, b = 0;
    w->LibraryContext()->Layer(0, 0, &name, &a, &b);
    EXPECT_TRUE(a && b);
    // Bottom selects the last line; toggling B twice and A once, then Ok: only A goes off.
    OnNextDialog<TLayersDlg>([](TLayersDlg &d) {
        FindControl<QPushButton>(&d, TLayersDlg::kBottomId)->click();
        EXPECT_EQ(d.List()->currentRow(), 1);
        d.List()->ToggleSelected();
        d.List()->ToggleSelected();
        FindControl<QPushButton>(&d, TLayersDlg::kTopId)->click();
        EXPECT_EQ(d.List()->currentRow(), 0);
        d.List()->ToggleSelected();
        FindControl<QPushButton>(&d, IDOK)->click();
    });
    w->OnDrawingLayers();
    w->LibraryContext()->Layer(0, 0, &name, &a, &b);
    EXPECT_EQ(name, QStringLiteral("A"));
    EXPECT_FALSE(a || b);
    w->LibraryContext()->Layer(0, 1, &name, &a, &b);
    EXPECT_TRUE(a && b);
    // With the library choice 1 the list stays empty and Ok changes nothing.
    options.Set(DrawOption::AV, 1);
    OnNextDialog<TLayersDlg>([](TLayersDlg &d) {
        EXPECT_EQ(d.List()->count(), 0);
        FindControl<QPushButton>(&d, IDOK)->click();
    });
    w->OnDrawingLayers();
    w->LibraryContext()->Layer(0, 1, &name, &a, &b);
    EXPECT_TRUE(a && b);
    const QImage after = drawtest::Rendered(*w);
    int left = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            left += qGray(after.pixel(x, y)) < 128;
    // Layer B keeps two of the square's four sides, so roughly half the ink should remain.
    EXPECT_GT(left, ink / 4);
    EXPECT_LT(left, ink * 3 / 4);
}

TEST_F(VectorView, VectorOptionsSetTheBackgroundAndTheArcAccuracy) {
    auto w = OpenRecorded();
    ProfileWriteInt(QStringLiteral("V"), QStringLiteral("A1"), 3);
    // Cancel keeps everything.
    OnNextDialog<TVectorOptionsDlg>([](TVectorOptionsDlg &d) {
        EXPECT_EQ(FindControl<QLineEdit>(&d, TVectorOptionsDlg::kAccuracyId)->text(), QStringLiteral("3"));
        FindControl<QCheckBox>(&d, TVectorOptionsDlg::kBlackId)->setChecked(true);
        d.reject();
    });
    RecordingLibrary::Calls.clear();
    w->OnVectorOptions();
    EXPECT_FALSE(w->BlackBackground);
    EXPECT_TRUE(RecordingLibrary::Calls.empty());
    // Ok with an accuracy of 0: stored and passed as 1; the background turns black.
    OnNextDialog<TVectorOptionsDlg>([](TVectorOptionsDlg &d) {
        FindControl<QCheckBox>(&d, TVectorOptionsDlg::kBlackId)->setChecked(true);
        QLineEdit *edit = FindControl<QLineEdit>(&d, TVectorOptionsDlg::kAccuracyId);
        edit->setText(QStringLiteral("0"));
        EXPECT_EQ(edit->maxLength(), 5);
        FindControl<QPushButton>(&d, IDOK)->click();
    });
    w->OnVectorOptions();
    EXPECT_TRUE(w->BlackBackground);
    EXPECT_EQ(options.Get(DrawOption::VB), 1);
    // The default 9 differs from both the old 3 and the new 1, so a missing entry cannot pass for
    // a stored one.
    EXPECT_EQ(ProfileGetInt(QStringLiteral("V"), QStringLiteral("A1"), 9), 1);
    ASSERT_EQ(RecordingLibrary::Calls.size(), 1u);
    EXPECT_EQ(RecordingLibrary::Calls[0].code, 10);
    EXPECT_EQ(RecordingLibrary::Calls[0].value, 1.0);
    const QImage screen = w->grab().toImage();
    // This pixel lies outside the recorder's box, and the recorder paints nothing anyway, so its
    // colour is the window's own background.
    EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 0, 0));
}

// A metafile page is framed one pixel outside where it lies, as a raster page is.
TEST_F(VectorView, AMetafilePageIsFramed) {
    const QString metafile = dir.filePath(QStringLiteral("page.wmf"));
    QFile f(metafile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DemoMetafilePage(620, 438, 4, {1, 2, 3}));
    f.close();
    TPelDrawWindow w(TPelDrawWindow::Role{false, true, false, false});
    // In a square window the 620 x 438 page is limited by its width and is about 283 high, which
    // leaves room for the frame above and below it.
    w.resize(400, 400);
    w.SetDrawingStore(&store);
    w.SetDrawingPath(metafile);
    w.LoadDrawing();
    ASSERT_TRUE(w.DrawingLoaded);
    ASSERT_EQ(w.DrawingType, DrawingMetafile);
    const QImage image = drawtest::Rendered(w);
    const QRect frame = w.DrawingExtentRect.adjusted(-1, -1, 1, 1);
    ASSERT_GT(frame.top(), 0) << "the page is as wide as the window: its frame above lies inside it";
    int black = 0;
    // The frame's left and right edges may fall outside the image, so the columns are clamped to
    // it. A column counts when both the top and the bottom line are black there.
    for (int x = std::max(0, frame.left()); x <= std::min(frame.right(), image.width() - 1); ++x)
        black +=
            image.pixel(x, frame.top()) == qRgb(0, 0, 0) && image.pixel(x, frame.bottom()) == qRgb(0, 0, 0);
    // The bound is one less than the number of columns walked, so a single column may miss.
    EXPECT_GE(black, std::min(frame.right(), image.width() - 1) - std::max(0, frame.left()));
}

// Black Background reaches a DGN page too: painted on its model's background colour and back to white.
TEST_F(VectorView, BlackBackgroundShowsADgnPageOnItsModelsBackground) {
    TPelDrawWindow w(TPelDrawWindow::Role{false, true, false, false});
    w.resize(400, 300);
    w.SetDrawingStore(&store);
    w.SetDrawingPath(QStringLiteral(PELMORA_OUTSIDE_DATA "/dgn8/Sample.dgn"), false, true);
    w.LoadDrawing();
    ASSERT_TRUE(w.DrawingLoaded);
    ASSERT_EQ(w.DrawingType, DrawingDgn);
    EXPECT_EQ(w.grab().toImage().pixel(2, 2), qRgb(255, 255, 255));
    // Drives the real dialog: the action is queued first, then OnVectorOptions opens the dialog
    // and returns once Ok has been clicked.
    const auto setBlack = [&w](bool black) {
        OnNextDialog<TVectorOptionsDlg>([black](TVectorOptionsDlg &d) {
            FindControl<QCheckBox>(&d, TVectorOptionsDlg::kBlackId)->setChecked(black);
            FindControl<QPushButton>(&d, IDOK)->click();
        });
        w.OnVectorOptions();
    };
    setBlack(true);
    EXPECT_EQ(w.grab().toImage().pixel(2, 2), qRgb(0, 0, 0)) << "the model's background";
    setBlack(false);
    EXPECT_EQ(w.grab().toImage().pixel(2, 2), qRgb(255, 255, 255));
}

} // namespace
