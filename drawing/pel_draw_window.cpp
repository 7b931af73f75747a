/*
 * Loads one drawing at a time, keeps its picture levels or its reader, and paints it with the
 * overlays on top. LoadDrawing closes the old drawing, detects the kind from the path set
 * beforehand, opens the matching reader or the vector library, and then loads hotspots,
 * annotations and redline objects for a catalogue drawing. Raster pictures lie in m_levels and
 * their sizes and centres in Zoom.Levels under the same index, so the two must change together.
 * Other kinds are painted by the vector library or by the reader's FreeView. An own raster can be
 * shown by its overview first, with the full level read at the end of that paint.
 */
#include "drawing/pel_draw_window.h"

#include "dgn/font_registry.h"
#include "drawing/dgnpage/dgn_page_reader.h"
#include "drawing/draw_options.h"
#include "drawing/draw_overlays.h"
#include "drawing/overlays/catalogue_overlays.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pp/mh_codes.h"
#include "drawing/pp/pp_reader.h"
#include "drawing/raster/image_raster_reader.h"
#include "drawing/raster_scale.h"
#include "drawing/vector_library.h"
#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <new>

// Qt keeps override cursors on one stack for the whole application, so this flag is process-wide
// too: it lets ShowMouseCursor push one blank cursor and pop it once.
bool CursorHidden = false;
int CursorHold = 0;
TPelDrawWindow *DrawWindowHandle = nullptr;
TPelDrawWindow *FullDrawView = nullptr;

namespace {

const char kNoMemory[] = "Not enough memory to complete operation\n\nTry to close some applications";

// The wait cursor for the length of a load or a level build.
class WaitCursor {
public:
    // Override cursors exist only with a QGuiApplication. The answer is kept in m_on so that the
    // destructor pops exactly when the constructor pushed.
    WaitCursor() : m_on(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would pop the cursor stack a second time for a single push.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_on;
};

} // namespace

TPelDrawWindow::TPelDrawWindow(const Role &role, QWidget *parent)
    : QWidget(parent), FullView(role.fullView), FullFeatures(role.fullFeatures),
      CatalogueDrawing(role.catalogueDrawing), NoteSource(role.noteSource) {
    // Qt does not clear the background of an opaque widget, so paintEvent must fill the update
    // rectangle itself before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is down, and a pan has to follow the
    // cursor without one.
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(false);
    Zoom.NotePageWindow = NoteSource && FullFeatures;
    AnnotationFlagMode = DrawOptions().Get(DrawOption::Z27);
    BlackBackground = DrawOptions().Get(DrawOption::VB) != 0;
    HotspotBuffer = FullView && CatalogueDrawing;
    if (CatalogueDrawing)
        m_overlays = MakeCatalogueOverlays();
    // The full view has to exist before the windows that borrow its library: they copy the pointer
    // once, here. A window built earlier keeps a null library unless SetLibraryContext gives it
    // one, and OpenCadDrawing then ends with LoadNoLibrary.
    if (FullView) {
        (void)mh::MhCodeTable(); // built once, before the first decode
        RedlineViewAll = ProfileGetInt(QStringLiteral("RD"), QStringLiteral("VA"), 0) != 0;
        m_ownLibrary = StartVectorLibrary(DrawOptions().Get(DrawOption::AV), BlackBackground);
        m_library = m_ownLibrary.get();
        // The profile value is raised to at least 1, so a stored 0 or -3 is passed as 1.
        if (m_library)
            m_library->Action(10, nullptr, nullptr,
                              std::max(1, ProfileGetInt(QStringLiteral("V"), QStringLiteral("A1"), 1)));
        FullDrawView = this;
    } else if (FullDrawView) {
        m_library = FullDrawView->m_library;
    }
    // The part types of the INI file, which a [Location] Startup folder may move.
    QString ini = ProgramFilePath(IniFileName);
    const QString startup = IniGetString(ini, QStringLiteral("Location"), QStringLiteral("Startup"), {}, 127);
    if (!startup.isEmpty())
        ini = FindFileNoCase(FromStoredPath(startup) + QLatin1Char('/') + IniFileName);
    // Slot i holds the key numbered i + 1, so PartTypes[0] comes from PartType1 and PartTypes[3]
    // from PartType4.
    for (int i = 0; i < 4; ++i)
        PartTypes[i] =
            IniGetString(ini, QStringLiteral("UserOptions"), QStringLiteral("PartType%1").arg(i + 1), {}, 80);
    // The DGN fonts: the resource file and the SHX fonts of the "DGNFONTS" folder beside the program.
    dgn::SetDGNFontRscFile(QStringLiteral(".\\DGNFONTS"));
    dgn::SetSHXFontsPath(QStringLiteral(".\\DGNFONTS"));
    DrawWindowHandle = this;
    ClientRect = rect();
    ScrollRect = rect();
}

TPelDrawWindow::~TPelDrawWindow() {
    if (PanActive)
        EndPan();
    // The library is still alive at this point, even when this window owns it: members are
    // destroyed after the destructor's body, so CloseDrawing can still call DwgClose.
    CloseDrawing();
    if (m_doc && m_doc->Window() == this)
        m_doc->SetWindow(nullptr);
    // The handle is cleared only while it names this window, since a window created later may have
    // taken it. It becomes null and does not go back to an earlier window.
    if (DrawWindowHandle == this)
        DrawWindowHandle = nullptr;
    if (FullDrawView == this)
        FullDrawView = nullptr;
}

void TPelDrawWindow::SetOverlays(std::unique_ptr<DrawOverlays> overlays) {
    m_overlays = std::move(overlays);
}

qintptr TPelDrawWindow::OnAppMessage(const AppMessageEvent &) {
    return 0;
}

// ---- loading ----

void TPelDrawWindow::BuildDrawingPath() {
    DrawingStore &store = m_store ? *m_store : CatalogueDrawingStore();
    // The leading colons are needed: inside the class, the method BuildDrawingPath and the member
    // DrawingPath hide the free function and the struct of the same names.
    const ::DrawingPath p =
        ::BuildDrawingPath(store.CurrentDrawingRow(), store.StoresDrawings(), DrawOptions().DrawingFolder());
    DrawingPath = p.path;
    DrawingRoot = p.root;
    PathIsVector = p.isVector;
    PathIsDgn = p.isDgn;
}

void TPelDrawWindow::SetDrawingPath(const QString &path, bool isVector, bool isDgn) {
    DrawingPath = path;
    // A root left by an earlier BuildDrawingPath would otherwise go to DetectDrawing together with
    // a path it does not belong to.
    DrawingRoot.clear();
    PathIsVector = isVector;
    PathIsDgn = isDgn;
}

int TPelDrawWindow::DetectDrawingType() {
    DrawingStore &store = m_store ? *m_store : CatalogueDrawingStore();
    ::DrawingPath p{DrawingPath, PathIsVector, PathIsDgn, DrawingRoot};
    Detection d = DetectDrawing(store, p, NoteSource ? NoteItemIndex : 0);
    PcxMarked = d.pcx;
    if (d.clearPathFlags)
        PathIsVector = PathIsDgn = false;
    // Bytes found during detection are kept, and ReadDrawingData prefers them to the file.
    // CloseDrawing empties m_storedData, so detection has to run after it, never before.
    m_storedData = std::move(d.data);
    return d.code;
}

// The drawing's name in messages: its file's name, or the drawing row's file for a drawing stored
// in the catalogue.
QString TPelDrawWindow::DrawingName() const {
    QString name = QFileInfo(FromStoredPath(DrawingPath)).fileName();
    if (name.isEmpty() && (m_store || CatalogueDrawing)) {
        DrawingStore &store = m_store ? *m_store : CatalogueDrawingStore();
        name = QFileInfo(FromStoredPath(store.CurrentDrawingRow().drawFile.trimmed())).fileName();
    }
    return name.isEmpty() ? QStringLiteral("The drawing") : name;
}

// The drawing's bytes: those stored with the drawing row, else the file's.
int TPelDrawWindow::ReadDrawingData(DrawingData &data) const {
    data.name = DrawingName();
    if (!m_storedData.isEmpty()) {
        data.bytes = m_storedData;
        return LoadOk;
    }
    const QString file = DrawingFileOnDisk(DrawingPath);
    QFile f(file);
    // A failed open is split in two: a file that exists gives LoadCannotOpen, one that does not
    // gives LoadMissing.
    if (!f.open(QIODevice::ReadOnly))
        return QFileInfo::exists(file) ? LoadCannotOpen : LoadMissing;
    data.bytes = f.readAll();
    // The path is filled in only for bytes read from a file; for stored bytes the caller's
    // data.path stays as it was.
    data.path = file;
    return LoadOk;
}

// Reads sizes and resolution but no pixels. The reader is kept in m_reader only on success, and
// LoadRasterLevel later asks it for the levels whose sizes are entered here.
int TPelDrawWindow::ReadRasterHeader() {
    DrawingData data;
    if (const int rc = ReadDrawingData(data); rc != LoadOk)
        return rc;
    auto reader = std::make_unique<PpReader>();
    const int rc = reader->Open(data);
    if (rc != LoadOk)
        return rc;
    const RasterHeader &h = reader->Header();
    // Level 1 is not taken from the header. It gets a 1 x 1 placeholder marked absent, and
    // BuildZoomLevel(1) enters its real size once a 300 page has its full level.
    Zoom.Levels[1] = RasterLevel{1, 1, 0, 0, false};
    // The centre starts in the middle, so a full level of 2480 x 3508 gets 1240, 1754. Present
    // stays false until LoadRasterLevel has the pixels.
    Zoom.Levels[2] = RasterLevel{h.full.width, h.full.height, h.full.width / 2, h.full.height / 2, false};
    Zoom.Levels[0] =
        RasterLevel{h.overview.width, h.overview.height, h.overview.width / 2, h.overview.height / 2, false};
    // Only 300 builds the half level; any other value zooms like 150.
    Zoom.Resolution = h.resolution == 300 ? 300 : 150;
    m_reader = std::move(reader);
    return LoadOk;
}

// Kinds read by a reader of their own (other rasters, metafiles, DGN drawings).
int TPelDrawWindow::OpenKindReader() {
    const DrawingKind *kind = DrawingKindOfType(DrawingType);
    if (!kind)
        return LoadDamaged;
    DrawingData data;
    if (const int rc = ReadDrawingData(data); rc != LoadOk)
        return rc;
    std::unique_ptr<DrawingReader> reader = kind->make();
    // This must come before Open, because the reader asks FitFor for the size of the fit while it
    // is reading the page.
    if (auto *image = dynamic_cast<ImageRasterReader *>(reader.get()))
        image->SetFitSize(this);
    int rc;
    {
        // The inner scope restores the cursor before the message box below is shown.
        WaitCursor wait;
        try {
            rc = reader->Open(data);
        } catch (const std::bad_alloc &) {
            // The exception becomes a result code, so the load ends like any other refused drawing
            // and nothing is thrown through Qt's event handling.
            rc = LoadNoMemory; // a reader's tables beyond the memory there is
        }
    }
    // A drawing larger than a reader may hold is refused, and said once, naming it.
    if (rc == LoadNoMemory)
        ShowMessageBox(
            QStringLiteral("%1 is larger than can be shown: not enough memory.").arg(DrawingName()),
            MB_OK | MB_ICONWARNING, QStringLiteral(" "));
    if (rc != LoadOk)
        return rc;
    m_reader = std::move(reader);
    // Only readers that offer a FreeView are fitted here; for the others View() is null and their
    // levels are set up by the caller.
    if (FreeView *view = View())
        view->Fit(size());
    return LoadOk;
}

// A raster of another format: a one-bit page gets the own raster's levels, any other image its
// full size and its fit to the window as levels 0 and 2.
int TPelDrawWindow::LoadImageRaster() {
    int rc = OpenKindReader();
    // The raw pointer stays usable through the method because m_reader keeps owning the reader. An
    // opened reader of another class is answered with LoadDamaged.
    auto *reader = dynamic_cast<ImageRasterReader *>(m_reader.get());
    if (rc != LoadOk || !reader)
        return rc == LoadOk ? LoadDamaged : rc;
    QImage image = reader->TakeImage();
    // The sizes are taken now because the image is moved into a level further down.
    const int w = image.width(), h = image.height();
    WaitCursor wait;
    if (reader->OneBit()) {
        // From here on the page is painted, zoomed and resized as an own raster. Its full level is
        // already in m_levels[2], which is why FullLevelPending is cleared below: paintEvent must
        // not ask the reader for that level again.
        DrawingType = DrawingOwnRaster;
        m_levels[2] = std::move(image);
        // The overview and the half level are made when first shown: the page opens at its fit.
        PlanOneBitLevels(Zoom, QSize(w, h), reader->ImageResolution());
        DeferZoomLevel(0);
        if (Zoom.Resolution == 300)
            DeferZoomLevel(1);
        FullLevelPending = false;
        if (FullFeatures) {
            Zoom.FitRasterToWindow();
            AfterFullLevel();
            // The fit picture the reader made on the way, when it is the one the fit shows.
            QImage fit = reader->TakeFitPicture();
            const QSize size(Zoom.Levels[4].width, Zoom.Levels[4].height);
            if (Zoom.CurrentLevel == 4 && fit.size() == size) {
                m_levels[4] = std::move(fit);
                // This is the key MakeFitPicture computes for a picture made from level 2, so it
                // finds the reader's picture and does not scale again. A fit of 800 x 1130 gives
                // the key 6402 x 1130.
                m_fitPictureFor = QSize(size.width() * 8 + 2, size.height());
            }
        }
        return LoadOk;
    }
    int W = width(), H = height();
    // A window not laid out yet has no size to fit to. The size last written by resizeEvent is
    // used instead, or 640 x 480 when the profile has none.
    if (W == 0 || H == 0) {
        W = ProfileGetInt(QStringLiteral("TDW"), QStringLiteral("RR"), 640);
        H = ProfileGetInt(QStringLiteral("TDW"), QStringLiteral("RB"), 480);
    }
    return PlaceImageLevels(std::move(image), W, H);
}

int TPelDrawWindow::PlaceImageLevels(QImage page, int W, int H) {
    const ImageFit fit = FitImageLevels(page.width(), page.height(), W, H);
    QImage fitted = page.scaled(fit.fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Checked before any member changes, so a failure leaves the levels and the zoom as they were;
    // resizeEvent relies on this to keep showing the old picture.
    if (fitted.isNull())
        return LoadNoMemory;
    // Up to a scale of 256 the page becomes level 2 and the fitted picture level 0; above it they
    // change places. A scale of 128 thus puts the page in level 2, one of 300 in level 0.
    // resizeEvent finds the page again by comparing level 2's size with m_imageSize.
    const bool reduce = fit.scale <= 256;
    m_imageSize = page.size();
    m_levels[2] = reduce ? std::move(page) : std::move(fitted);
    m_levels[0] = reduce ? std::move(fitted) : std::move(page);
    for (int level : {0, 2}) {
        const QSize s = m_levels[std::size_t(level)].size();
        Zoom.Levels[std::size_t(level)] =
            RasterLevel{s.width(), s.height(), s.width() / 2, s.height() / 2, true};
    }
    Zoom.Resolution = 150;
    Zoom.StartAtOverview();
    Zoom.CanZoomIn = true;
    Zoom.CanZoomOut = false;
    return LoadOk;
}

void TPelDrawWindow::PlanOneBitLevels(RasterZoom &zoom, QSize page, int dpi) const {
    // A page at 200 dpi is planned as 300 and gets the half level 1 as well; one at 150 dpi is
    // planned as 150 and gets only level 0 beside its full level.
    zoom.Resolution = dpi > 150 ? 300 : 150;
    zoom.Levels[2] = RasterLevel{page.width(), page.height(), page.width() / 2, page.height() / 2, true};
    for (int level : {0, 1}) {
        if (level == 1 && zoom.Resolution != 300)
            continue;
        RasterLevel size = zoom.BuiltLevelSize(level);
        size.present = true;
        zoom.Levels[std::size_t(level)] = size;
    }
    zoom.StartAtOverview();
}

// Asked by the reader before a one-bit page is read: the size of the picture the fit will show.
QSize TPelDrawWindow::FitFor(QSize page, int dpi) {
    if (!FullFeatures)
        return {};
    // The plan is made on a copy, because the page has not been read yet and may still be refused;
    // the window's own Zoom stays untouched. An invalid size is returned when the window would not
    // open at level 4.
    RasterZoom zoom = Zoom;
    PlanOneBitLevels(zoom, page, dpi);
    zoom.FitRasterToWindow();
    if (zoom.CurrentLevel != 4)
        return {};
    return QSize(zoom.Levels[4].width, zoom.Levels[4].height);
}

int TPelDrawWindow::OpenCadDrawing() {
    if (!m_library) {
        ShowMessageBox(LoadResultText(LoadNoLibrary), MB_OK | MB_ICONWARNING | MB_TASKMODAL,
                       QStringLiteral(" "));
        return LoadNoLibrary;
    }
    // Clearing this makes the next paint measure the extent of the new drawing, which is known
    // only after the library has drawn it.
    CadMeasured = 0;
    CadScale = 1.0f;
    QRect client = rect();
    m_library->Action(0, &client, nullptr, 0);
    float state[8] = {};
    WaitCursor wait;
    CadDrawing = m_library->DwgOpen(DrawingFileOnDisk(DrawingPath), this, state) != 0;
    return CadDrawing ? LoadOk : LoadDamaged;
}

int TPelDrawWindow::LoadRasterLevel(int level) {
    // Only a reader that can deliver single levels qualifies. Without one, or without any reader,
    // the result is LoadDamaged.
    auto *source = m_reader ? m_reader->As<RasterLevelSource>() : nullptr;
    if (!source)
        return LoadDamaged;
    int rc;
    {
        WaitCursor wait;
        QImage image;
        rc = source->LoadLevel(level, image);
        if (rc == LoadNoMemory)
            ShowMessageBox(QString::fromLatin1(kNoMemory), MB_OK | MB_ICONERROR, QStringLiteral(" "));
        if (rc == LoadOk) {
            m_levels[std::size_t(level)] = std::move(image);
            RasterLevel &l = Zoom.Levels[std::size_t(level)];
            l.present = true;
            l.cx = l.width / 2;
            l.cy = l.height / 2;
            // A full level at 300 is complete only with its half level. When that cannot be built
            // the whole load counts as LoadNoMemory, although level 2 itself was read.
            if (level == 2 && Zoom.Resolution == 300 && !BuildZoomLevel(1))
                rc = LoadNoMemory;
        }
    }
    // This waits until level 2 is in place, as level 5 is made from it. Windows without full
    // features do not get that level.
    if (rc == LoadOk && level == 2 && FullFeatures)
        AfterFullLevel();
    return rc;
}

void TPelDrawWindow::AfterFullLevel() {
    if (Zoom.ComputeFullFit())
        BuildZoomLevel(5);
}

// The picture a reduced level is made from: a one-bit full level itself (its reduction costs by the
// black pixels, less than a pass over the grey half level), else the half level when it is large
// enough (the same area average at a quarter of the pixels), else the full level.
const QImage &TPelDrawWindow::ReductionSource(QSize size) const {
    if (m_levels[2].format() == QImage::Format_Mono)
        return m_levels[2];
    const QImage &half = m_levels[1];
    // The half level must cover the target in both directions so that nothing is enlarged. With a
    // half level of 1240 x 1754, a target of 600 x 800 is made from it, while one of 1500 x 2000
    // is made from the full level.
    if (!half.isNull() && size.width() <= half.width() && size.height() <= half.height())
        return half;
    return m_levels[2];
}

// Enters the size and marks the level present, so the zoom can plan with it, but makes no pixels.
// The bit, 1 << level, tells LevelImage to build the picture at first use; level 1 sets the value
// 2.
void TPelDrawWindow::DeferZoomLevel(int level) {
    RasterLevel size = Zoom.BuiltLevelSize(level);
    size.present = true;
    Zoom.Levels[std::size_t(level)] = size;
    m_levels[std::size_t(level)] = QImage();
    m_deferredLevels |= 1u << level;
}

const QImage &TPelDrawWindow::LevelImage(int level) {
    if (m_deferredLevels & (1u << level))
        BuildZoomLevel(level);
    return m_levels[std::size_t(level)];
}

bool TPelDrawWindow::BuildZoomLevel(int level) {
    // The bit is cleared before the attempt. A level that cannot be built is therefore not tried
    // again at each paint, and its message box does not come back each time.
    m_deferredLevels &= ~(1u << level);
    if (m_levels[2].isNull())
        return false;
    RasterLevel size = Zoom.BuiltLevelSize(level);
    const QSize target(size.width, size.height);
    // Level 1 is always made from the full page, because ReductionSource could otherwise hand back
    // the old level 1 as its own source.
    QImage image = ScaleLevel(level == 1 ? m_levels[2] : ReductionSource(target), target);
    if (image.isNull()) {
        ShowMessageBox(level == 0 ? QString::fromLatin1(kNoMemory)
                                  : QStringLiteral("Problem unlocking memory"),
                       MB_OK | MB_ICONERROR, QStringLiteral(" "));
        return false;
    }
    // Size and picture are entered together, after the scaling has succeeded; a failure leaves the
    // level's earlier entry alone.
    size.present = true;
    Zoom.Levels[std::size_t(level)] = size;
    m_levels[std::size_t(level)] = std::move(image);
    return true;
}

void TPelDrawWindow::ReadFullLevelLate() {
    // Cleared before reading, so a failed read is not repeated by the next paint.
    FullLevelPending = false;
    const int rc = LoadRasterLevel(2);
    // Read while painting: the box waits until the paint is over.
    if (rc != LoadOk)
        QMetaObject::invokeMethod(
            this,
            [rc] {
                ShowMessageBox(QStringLiteral("Error loading full image : No %1 ").arg(rc, 4),
                               MB_OK | MB_ICONERROR, QStringLiteral(" "));
            },
            Qt::QueuedConnection);
}

void TPelDrawWindow::FitWidthLevel() {
    if (!Zoom.PlanFitWidth())
        return;
    RasterLevel &l3 = Zoom.Levels[3];
    // The picture is made only once the full level is held, and the level is marked present only
    // if scaling gave an image.
    if (!l3.present && !m_levels[2].isNull()) {
        m_levels[3] = ScaleLevel(m_levels[2], QSize(l3.width, l3.height));
        l3.present = !m_levels[3].isNull();
    }
    update();
}

int TPelDrawWindow::LoadDrawing(int unloadOnly) {
    // Must come first: CloseDrawing empties the list of unstored annotation changes.
    SaveUnsavedAnnotations();
    Zoom.W = width();
    Zoom.H = height();
    int result;
    // A nonzero argument closes the drawing and becomes the load result itself. Any code but
    // LoadOk and LoadNothing is then painted as its error text.
    if (unloadOnly) {
        CloseDrawing();
        result = unloadOnly;
    } else {
        Zoom.SmallFit = false;
        CloseDrawing();
        DrawingType = 0;
        DrawingType = DetectDrawingType();
        // Codes above 10 are failures of the detection and are translated to load results. Type 0
        // needs its header first, as the level sizes must be known before a level is read; the
        // remaining types go straight to their opener in the switch.
        result = DrawingType > 10   ? DetectionToResult(DrawingType)
                 : DrawingType == 0 ? ReadRasterHeader()
                                    : 0;
        if (result == LoadOk) {
            Zoom.StartAtOverview();
            switch (DrawingType) {
            case DrawingOwnRaster:
                result = LoadRasterLevel(0);
                // Normally only the overview is read now and paintEvent fetches the full level
                // after showing it. The two branches below read it at once, for a fit to width or
                // when FitRasterToWindow returns true, and then clear the flag.
                FullLevelPending = true;
                if (result == LoadOk && FullFeatures) {
                    if (Zoom.NotePageWindow && FitWidthOption) {
                        result = LoadRasterLevel(2);
                        FitWidthLevel();
                        FullLevelPending = false;
                    } else if (Zoom.FitRasterToWindow()) {
                        result = LoadRasterLevel(2);
                        FullLevelPending = false;
                    }
                }
                break;
            case DrawingVector:
                result = OpenCadDrawing();
                break;
            case DrawingImageRaster:
                result = LoadImageRaster();
                break;
            default:
                result = OpenKindReader();
                break;
            }
        }
    }
    DrawingLoaded = result == LoadOk;
    ShowLoadError = result != LoadNothing;
    LoadResult = result;
    // Emptied first, so a failed load or a window without overlays does not keep the key of the
    // page shown before.
    AnnotationKey = {};
    if (result != LoadNothing) {
        if (CatalogueDrawing && result == LoadOk) {
            if (m_overlays)
                AnnotationKey = OverlayData().TakeShownPage();
            DrawOptionStore &o = DrawOptions();
            LoadHotspots();
            if (o.Get(DrawOption::AO))
                LoadAnnotations();
            if (FullFeatures && HotspotCount > 0 &&
                ((o.Get(DrawOption::VR) && ShoppingListIsOpen()) || o.Get(DrawOption::VPT) ||
                 o.Get(DrawOption::VF)))
                RefreshHotspotLinks(o.Get(DrawOption::VR), o.Get(DrawOption::VC));
            if (o.Get(DrawOption::RO))
                LoadRedlineObjects();
        }
        // The status text is set after a failed load too, so it names the drawing that was asked
        // for.
        if (!unloadOnly) {
            DrawingStore &store = m_store ? *m_store : CatalogueDrawingStore();
            if (NoteSource) {
                StatusText = store.NoteCode();
            } else if (m_store || CatalogueDrawing) {
                const DrawingRow row = store.CurrentDrawingRow();
                StatusText = row.factNo + QLatin1Char('\t') + row.drawNo;
            }
            StatusText.truncate(64);
        }
    }
    // The overview may already be held when a later step fails, for instance when level 2 could
    // not be read. Dropping the pictures and the counts leaves only the error text to paint.
    if (result != LoadOk) {
        AnnotationCount = 0;
        HotspotCount = 0;
        DropRaster();
    }
    update();
    emit viewChanged();
    return result == LoadOk ? 1 : 0;
}

// Loads the picture alone: no hotspots, annotations or redline objects, no status text, no repaint
// and no viewChanged. An own raster is read straight at its full level, so nothing is left pending
// for a later paint.
void TPelDrawWindow::LoadDrawingImage() {
    Zoom.W = width();
    Zoom.H = height();
    Zoom.SmallFit = false;
    CloseDrawing();
    DrawingType = 0;
    DrawingType = DetectDrawingType();
    int result = DrawingType > 10   ? DetectionToResult(DrawingType)
                 : DrawingType == 0 ? ReadRasterHeader()
                                    : 0;
    if (result == LoadOk) {
        Zoom.StartAtOverview();
        if (DrawingType == DrawingOwnRaster) {
            result = LoadRasterLevel(2);
            FullLevelPending = false;
        } else if (DrawingType == DrawingVector) {
            result = OpenCadDrawing();
        } else if (DrawingType == DrawingImageRaster) {
            result = LoadImageRaster();
        } else {
            result = OpenKindReader();
        }
    }
    LoadResult = result;
    DrawingLoaded = result == LoadOk;
}

void TPelDrawWindow::DropRaster() {
    for (QImage &i : m_levels)
        i = QImage();
    // The bits go with the pictures; otherwise LevelImage would try to build a level from a page
    // that is gone.
    m_deferredLevels = 0;
    m_fitPictureFor = QSize();
}

void TPelDrawWindow::CloseDrawing() {
    if (DrawingLoaded) {
        DropRaster();
        // CadDrawing is true only after a successful DwgOpen, so each close here answers an open.
        if (CadDrawing && m_library)
            m_library->DwgClose();
        CadDrawing = false;
        DrawingLoaded = false;
        RedlineListExists = false;
    }
    m_hotspots.clear();
    m_annotations.clear();
    // Changes of this drawing's notes never reach another's (LoadDrawing tried them once more before).
    m_noteChanges.clear();
    m_redline.clear();
    RedlineListExists = false;
    SelectedRedline = -1;
    HotspotCount = 0;
    AnnotationCount = 0;
    AnnotationsLoaded = false;
    m_reader.reset();
    m_storedData.clear();
    FullLevelPending = false;
    Zoom.Reset();
    // The first call is skipped when DrawingLoaded is false. This one also clears levels left by a
    // load that failed halfway, as LoadDrawingImage can leave them.
    DropRaster();
}

// ---- painting ----

void TPelDrawWindow::paintEvent(QPaintEvent *event) {
    {
        // The inner scope ends the painter before the slow read of the full level further down.
        QPainter painter(this);
        painter.fillRect(event->rect(),
                         BlackBackground && DrawingType == DrawingVector ? Qt::black : Qt::white);
        render(painter, event->rect());
    }
    // The overview is on the screen; the full level follows.
    if (DrawingLoaded && DrawingType == DrawingOwnRaster && FullLevelPending) {
        ReadFullLevelLate();
        // The fit may have been made from the overview. Now that level 2 is held, MakeFitPicture
        // computes another key and makes a better picture, which needs one more paint.
        if (Zoom.CurrentLevel == 4)
            update();
    }
}

void TPelDrawWindow::render(QPainter &painter, const QRect &update) {
    if (PaintSuppressed)
        return;
    Zoom.W = width();
    Zoom.H = height();
    const bool raster = DrawingType == DrawingOwnRaster || DrawingType == DrawingImageRaster;
    // The frame one pixel outside a raster or metafile drawing.
    const auto frame = [this, &painter] {
        const QRect r = DrawingExtentRect.adjusted(-1, -1, 1, 1);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
        painter.drawLine(r.left(), r.bottom(), r.left(), r.top());
    };
    if (DrawingLoaded) {
        if (raster) {
            PaintRaster(painter, update);
            frame();
        } else if (DrawingType == DrawingVector && CadDrawing && m_library) {
            painter.save();
            m_library->Draw(painter, &DrawingExtentRect, BlackBackground);
            painter.restore();
            // Done once per opened drawing. A painted rectangle 1000 pixels wide gives an extent
            // of 1001 and a centre of 500; zoom steps and side panes work from these values.
            if (!CadMeasured) {
                CadExtentWidth = DrawingExtentRect.width() + 1;
                CadExtentHeight = DrawingExtentRect.height() + 1;
                CadCentreX = CadExtentWidth / 2;
                CadCentreY = CadExtentHeight / 2;
                CadMeasured = 1;
            }
        } else if (FreeView *view = View()) {
            if (auto *dgn = m_reader->As<DgnPageReader>())
                dgn->SetBlackBackground(BlackBackground);
            view->Paint(painter, size(), &DrawingExtentRect);
            if (DrawingType == DrawingMetafile)
                frame();
        }
    } else if (ShowLoadError) {
        PaintLoadError(painter);
    }

    DrawOptionStore &o = DrawOptions();
    if (DrawingLoaded && m_overlays) {
        painter.save();
        if (FullFeatures)
            painter.setClipRect(rect());
        if (o.Get(DrawOption::HO) && HotspotCount > 0)
            DrawHotspots(painter);
        if (!HotspotsExtended && HotspotCount > 0 && FullFeatures &&
            (o.Get(DrawOption::VR) || o.Get(DrawOption::VPT) || o.Get(DrawOption::VF)))
            DrawHotspotLinkStates(painter);
        if (o.Get(DrawOption::AO) && AnnotationCount > 0)
            DrawAnnotations(painter);
        if (ShowPositionMarks)
            DrawPositionMarks(1, &painter, 0);
        painter.restore();
    }
    // Redline objects are painted even when the drawing itself failed to load.
    if (RedlineListExists) {
        painter.save();
        DrawRedlineObjects(painter);
        painter.restore();
    }
    ScrollPending = false;
    OnAfterDraw();
}

QStringList TPelDrawWindow::LoadErrorText() const {
    const QString text = LoadResultText(LoadResult);
    if (text.isEmpty())
        return {};
    // A file refused for its place is named: the user sees which path the catalogue gives.
    if (LoadResult == LoadOutside)
        return {text + QLatin1Char(':'), QDir::toNativeSeparators(DrawingFileOnDisk(DrawingPath))};
    return {text};
}

void TPelDrawWindow::PaintLoadError(QPainter &painter) {
    const QStringList lines = LoadErrorText();
    painter.setPen(Qt::black);
    const QFontMetrics fm(painter.font());
    int y = 30 + fm.ascent();
    for (const QString &line : lines) {
        painter.drawText((width() - fm.horizontalAdvance(line)) / 2, y, line);
        y += fm.lineSpacing();
    }
}

void TPelDrawWindow::MakeFitPicture() {
    // The picture comes from the full page once it is read, whichever level the fit is measured
    // on: a smooth reduction of the full page reads better than an enlarged one-bit overview.
    const RasterLevel &fit = Zoom.Levels[4];
    const QSize size(fit.width, fit.height);
    const int from = m_levels[2].isNull() ? Zoom.FitSource : 2;
    // The key packs the width and the source level into one number. Level indexes are below 8, so
    // two different pairs cannot meet: width 800 from level 0 gives 6400, from level 2 gives 6402.
    const QSize key(size.width() * 8 + from, size.height());
    if (m_fitPictureFor == key && !m_levels[4].isNull())
        return;
    // A source other than the full level goes through LevelImage, which builds it first if it was
    // deferred.
    const QImage &source = from == 2 ? ReductionSource(size) : LevelImage(from);
    if (source.isNull())
        return;
    // Painted at every repaint: made ready to paint, no conversion each time.
    m_levels[4] = ScaleLevel(source, size, QImage::Format_RGB32);
    m_fitPictureFor = key;
}

void TPelDrawWindow::PaintRaster(QPainter &painter, const QRect &update) {
    const int level = Zoom.CurrentLevel;
    if (level == 4) {
        // A fit measured on the full level cannot wait until after the paint, so the level is read
        // here, before MakeFitPicture chooses its source.
        if (Zoom.FitSource == 2 && FullLevelPending)
            ReadFullLevelLate();
        MakeFitPicture();
    }
    const RasterLevel &l = Zoom.Current();
    const QPoint origin = Zoom.LevelOrigin();
    const QRect levelRect(origin, QSize(l.width, l.height));
    DrawingExtentRect = levelRect.intersected(rect()).adjusted(-1, 0, 1, 0);
    const QImage &picture = LevelImage(level);
    if (picture.isNull())
        return;
    // The picture's own rectangle is included because its size may differ from the planned level;
    // nothing outside its pixels is asked for.
    const QRect target = levelRect.intersected(update).intersected(picture.rect().translated(origin));
    if (target.isEmpty())
        return;
    // Shifting the target back by the origin gives the part of the picture to copy. With the
    // origin at x = -100, the window's left edge shows picture column 100.
    painter.drawImage(target.topLeft(), picture, target.translated(-origin));
}

void TPelDrawWindow::Repaint() {
    if (DrawingLoaded)
        update();
}

// ---- size, move, mouse ----

bool TPelDrawWindow::ShownWhole(QSize client) const {
    if (!DrawingLoaded)
        return false;
    // The window is widened by one pixel on each side, so a drawing rounded outwards to whole
    // pixels, as toAlignedRect does, still counts as whole.
    const QRect window = QRect(QPoint(0, 0), client).adjusted(-1, -1, 1, 1);
    switch (DrawingType) {
    case DrawingOwnRaster: {
        // Fitted, or its full level inside the window.
        const RasterLevel &full = Zoom.Levels[2];
        return Zoom.CurrentLevel == 4 ||
               (Zoom.CurrentLevel == 2 && client.width() >= full.width && client.height() >= full.height);
    }
    case DrawingImageRaster:
        return client.width() >= Zoom.Current().width && client.height() >= Zoom.Current().height;
    case DrawingVector:
        // Where the last paint put the drawing.
        return CadDrawing && window.contains(DrawingExtentRect);
    default:
        if (const FreeView *view = View())
            return window.contains(
                QRectF(view->FractionToClient(QPointF(0, 0)), view->FractionToClient(QPointF(1024, 1024)))
                    .normalized()
                    .toAlignedRect());
        return false;
    }
}

void TPelDrawWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    ClientRect = rect();
    ScrollRect = rect();
    // A page shown whole stays whole in the new size, whatever its kind.
    const QSize before = event->oldSize().isValid() ? event->oldSize() : QSize(Zoom.W, Zoom.H);
    // This has to be asked before Zoom.W and Zoom.H change and before any new fit, since it judges
    // the drawing as it was last shown.
    const bool shownWhole = ShownWhole(DrawingType == DrawingOwnRaster || DrawingType == DrawingImageRaster
                                           ? QSize(Zoom.W, Zoom.H)
                                           : before);
    Zoom.W = width();
    Zoom.H = height();
    // Zero sizes are not stored, so the fallback in LoadImageRaster keeps a usable window size.
    if (width() != 0)
        ProfileWriteInt(QStringLiteral("TDW"), QStringLiteral("RR"), width());
    if (height() != 0)
        ProfileWriteInt(QStringLiteral("TDW"), QStringLiteral("RB"), height());
    if (DrawingLoaded && (DrawingType == DrawingOwnRaster || DrawingType == DrawingImageRaster)) {
        if (DrawingType == DrawingOwnRaster && FullFeatures) {
            const int level = Zoom.CurrentLevel;
            const bool in = Zoom.CanZoomIn, out = Zoom.CanZoomOut;
            // The fit is planned again for the new size in either case. If the page was not shown
            // whole, the level and the zoom directions the user had are put back afterwards.
            Zoom.FitRasterToWindow();
            if (!shownWhole) {
                Zoom.CurrentLevel = level;
                Zoom.CanZoomIn = in;
                Zoom.CanZoomOut = out;
            }
        } else if (DrawingType == DrawingImageRaster && FullFeatures && shownWhole && width() > 0 &&
                   height() > 0) {
            // The overview is the page fitted to the window it was loaded in: made again for this one,
            // from the page's own pixels, when the fit changes.
            QImage &page = m_levels[2].size() == m_imageSize ? m_levels[2] : m_levels[0];
            if (!page.isNull() &&
                FitImageLevels(m_imageSize.width(), m_imageSize.height(), Zoom.W, Zoom.H).fitted !=
                    QSize(Zoom.Levels[0].width, Zoom.Levels[0].height)) {
                // A QImage copy shares its pixels until one side is written, so this costs little.
                // It is needed because PlaceImageLevels consumes its argument, and on failure the
                // level must still hold the page.
                QImage copy = page;
                if (PlaceImageLevels(std::move(copy), Zoom.W, Zoom.H) != LoadOk)
                    ShowMessageBox(QString::fromLatin1(kNoMemory), MB_OK | MB_ICONERROR, QStringLiteral(" "));
            }
            Zoom.CurrentLevel = 0;
            Zoom.CanZoomIn = true;
            Zoom.CanZoomOut = false;
        }
        Zoom.RecentreLevel(Zoom.CurrentLevel, Zoom.CurrentLevel, Zoom.W / 2, Zoom.H / 2);
    } else if (FreeView *view = DrawingLoaded ? View() : nullptr) {
        view->Resized(size());
        if (shownWhole && FullFeatures)
            view->Fit(size());
    } else if (DrawingLoaded && DrawingType == DrawingVector && CadDrawing && m_library) {
        QRect client = rect();
        m_library->Action(1, &client, nullptr, 0);
        // The null rectangle goes with the fitted view, so the window's own scale and centre are
        // set back to match it; otherwise side panes and zoom steps would start from the old view.
        if (shownWhole && FullFeatures) {
            m_library->Action(1, nullptr, nullptr, 0);
            CadScale = 1.0f;
            CadCentreX = CadExtentWidth / 2;
            CadCentreY = CadExtentHeight / 2;
        }
    }
    emit viewChanged();
    update();
}

void TPelDrawWindow::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    ClientRect = rect();
}

void TPelDrawWindow::mouseMoveEvent(QMouseEvent *event) {
    if (PanActive)
        PanMouseMove(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TPelDrawWindow::mousePressEvent(QMouseEvent *event) {
    if (PanActive) {
        // The press that ends a pan is used up here and is not passed on to QWidget.
        EndPan();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TPelDrawWindow::ShowMouseCursor(bool show) {
    const bool gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    // Calls do not nest: two hides push one blank cursor and a single show removes it. The flag
    // changes even without a QGuiApplication, so callers see the same state in both cases.
    if (show && CursorHidden) {
        if (gui)
            QGuiApplication::restoreOverrideCursor();
        CursorHidden = false;
    } else if (!show && !CursorHidden) {
        if (gui)
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        CursorHidden = true;
    }
}
