// The drawing window: shows one drawing of any kind at a zoom level or view, with its overlays
// painted over it. Screen, printing and offscreen tests all paint through render().
#pragma once

#include "drawing/draw_overlays.h"
#include "drawing/drawing_reader.h"
#include "drawing/drawing_source.h"
#include "drawing/item_on_view.h"
#include "drawing/overlays/annotations.h"
#include "drawing/overlays/hotspot_link.h"
#include "drawing/overlays/hotspots.h"
#include "drawing/overlays/overlay_hooks.h"
#include "drawing/overlays/redline.h"
#include "drawing/raster/tiff_decoder.h"
#include "drawing/raster_zoom.h"
#include "platform/messages.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

struct DrawingData;
class TPelDrawDoc;
class TPelDrawWindow;
class VectorLibrary;

// Messages the window sends to itself for the drawing view.
constexpr unsigned WM_NCRBUTTONUP = 0xa5;     // refresh the command-bar states of the current item
constexpr unsigned WM_NCRBUTTONDBLCLK = 0xa6; // refresh every command-bar state

// Process-wide cursor state shared by every drawing window.
extern bool CursorHidden;
extern int CursorHold;
// The drawing window created last.
extern TPelDrawWindow *DrawWindowHandle;
// The full view while it exists: it owns the vector library context the other windows borrow.
extern TPelDrawWindow *FullDrawView;

class TPelDrawWindow : public QWidget, public MessageTarget, private FitPictureSize {
    Q_OBJECT
public:
    // What a window is, fixed at construction: the viewer's drawing pane is a full view with full
    // features showing catalogue drawings; the note-page window has full features and a note source.
    struct Role {
        bool fullView = false;
        bool fullFeatures = true;
        bool catalogueDrawing = false;
        bool noteSource = false;
    };

    explicit TPelDrawWindow(const Role &role, QWidget *parent = nullptr);
    ~TPelDrawWindow() override;

    // The one paint path: paints the part `update` of the client area.
    void render(QPainter &painter, const QRect &update);

    void SetDocument(TPelDrawDoc *doc) { m_doc = doc; }
    TPelDrawDoc *Document() const { return m_doc; }
    void SetOverlays(std::unique_ptr<DrawOverlays> overlays);
    DrawOverlays *Overlays() const { return m_overlays.get(); }
    // The overlays' catalogue side: a window of catalogue drawings has one from its construction (the
    // shared tables', unless another is set); the loaders and link functions of a window without one
    // (a note page) return before they ask it.
    DrawOverlays &OverlayData() const;
    // A viewer option by its profile name, through the installed hooks (0 without them).
    static int ViewerOption(const QString &name);
    static bool ShoppingListIsOpen();
    // The catalogue rows the window reads (the shared tables unless a test puts its own).
    void SetDrawingStore(DrawingStore *store) { m_store = store; }
    // The vector library context: started by the full view, borrowed by the others.
    VectorLibrary *LibraryContext() const { return m_library; }
    void SetLibraryContext(VectorLibrary *library) { m_library = library; }

    // Loading.
    void BuildDrawingPath();
    int DetectDrawingType();
    int LoadDrawing(int unloadOnly = 0);
    void LoadDrawingImage();
    void CloseDrawing();
    // Loads the drawing of a file directly (tools and the note-page window set the path themselves).
    void SetDrawingPath(const QString &path, bool isVector = false, bool isDgn = false);

    // Zoom, pan and the coordinate maps (1/1024 of the drawing's width and height).
    void ZoomIn(QPoint point, bool moveCursor);
    void ZoomOut(QPoint point, bool moveCursor);
    void BeginPan();
    // A pan by a drag of the left button pressed at `grabbedAt`: a vector page is held there and follows
    // the cursor from `now` on; the other kinds pan as BeginPan does.
    void BeginDragPan(QPoint grabbedAt, QPoint now);
    void PanMouseMove(QPoint point);
    void EndPan();
    void CenterCursorAndEndPan();
    void ScrollLevelTo(int x, int y);
    // Vector and metafile views: moves the view by twice the point's offset from the client centre.
    void CenterViewAt(QPoint point);
    // Zooms to a dragged rectangle (corners in either order); raster kinds do not zoom freely.
    void ZoomToRubberBand(const QRect &band);
    QPoint ClientToLevel(int x, int y) const;
    QPoint ClientToDrawing(int x, int y) const;
    QPoint DrawingToClient(int fx, int fy) const;
    QPoint DrawingToClientPrecise(int fx, int fy) const;
    void FitWidthLevel();
    // Reads the full level of an own raster that was left for after the first paint; a failure is told
    // in a box once the events in hand (the paint) are done.
    void ReadFullLevelLate();

    void ShowMouseCursor(bool show);

    // Command operations (through TPelDrawDoc).
    void OnDrawingPrint();
    void OnPan();
    void OnToggleHotspots();
    void OnAnnotationsText();
    void OnAnnotationsFlag();
    void OnAnnotationTool(int tool);
    void OnAnnotationsSave();
    void OnDrawingExtents();
    void OnDrawingLayers();
    void OnRedlineToggle();
    void OnRedlineViewAll();
    void SendPartToServers();
    // Annotations/List All and User Defined Fields: dialogs of the layers above (DrawingProgram).
    void OnListAnnotations();
    void OnUserFields();
    virtual void OnVectorOptions();

    // Hotspots (stored in 1/1024 of the drawing).
    void LoadHotspots();
    // 1-based number of the first hotspot containing the client point; 0 when none.
    int HitTestHotspot(int x, int y) const;
    void DrawHotspots(QPainter &painter);
    void DrawHotspotLinkStates(QPainter &painter);
    // draw = 1 paints the marks, 0 invalidates them; centre = 1 first brings the first mark into view.
    void DrawPositionMarks(int draw, QPainter *painter, int centre);
    // The hotspot index is built again, once, for the next assembly shown.
    void ClearHotspotIndex() { HotspotIndexBuilt = false; }
    void BuildHotspotIndex();
    const std::vector<Hotspot> &Hotspots() const { return m_hotspots; }

    // Click, menu and detail screen. The click returns 1 when a hotspot was hit.
    int ClickHotspot(const QPoint *point, int show, int detail);
    void ShowHotspotMenu(int x, int y, int fromList, int rowKind);
    // The menu's items for the current link (what ShowHotspotMenu shows).
    QList<HotspotMenuItem> HotspotMenuItems(int fromList, int rowKind);
    // The action of a second click within 400 ms; returns what it did (for tests): 1 into the
    // assembly, 2 the referred part, 3 the part servers, 4 the detail screen, 0 nothing.
    int HotspotDefaultAction();
    // A command of the hotspot menu: the document's, else the hooks'.
    void RunHotspotCommand(int command);
    // Shows a popup at a screen point (the hooks' menu, else a plain one); the command chosen or 0.
    int RunMenu(const QList<HotspotMenuItem> &items, QPoint screen);
    virtual void ShowDetailScreen(int show);

    // Link resolution: key null takes hotspot `index`'s full key. Returns LinkResolved.
    int ResolveHotspotLink(int index, const QString *key, int linkType);
    void RefreshHotspotLinks(int listMode, int noTypes);

    // Annotations.
    void LoadAnnotations();
    void DrawAnnotations(QPainter &painter);
    void DrawAnnotation(const AnnotationRecord &record, QPainter &painter);
    int HitTestAnnotation(int x, int y);
    int CheckAnnotationCreator(const AnnotationRecord &record);
    void AddAnnotation(const QPoint *point);
    void EditAnnotation(const QPoint *point);
    void DeleteAnnotation(const QPoint *point);
    void BeginMoveAnnotation(const QPoint *point);
    void MoveAnnotation(const QPoint *point);
    void EndMoveAnnotation();
    void EndAnnotationMode();
    // The drawing command Save: stores the changes that could not be stored when they were made.
    virtual void SaveAnnotations(bool leaving = false);
    // Tries once more to store changes that could not be stored, before the drawing is left.
    void SaveUnsavedAnnotations();
    // The changes of the notes made here and not stored yet (a write failed and the user chose to go on).
    const std::vector<AnnotationChange> &UnstoredAnnotationChanges() const { return m_noteChanges; }
    const std::vector<AnnotationRecord> &Annotations() const { return m_annotations; }
    // The client box of a record (flag: 24 x 24 at its position).
    QRect AnnotationBox(const AnnotationRecord &record) const;

    // Redline objects.
    void LoadRedlineObjects();
    void DrawRedlineObjects(QPainter &painter);
    int SelectRedlineAt(int x, int y);
    int HitTestRedline(int x, int y);
    int SelectRedlineByName();
    int InvalidateSelectedRedline();
    int DeselectRedline();
    int ClickRedlineLink(const QPoint *point);
    int OpenRedlineLink(const QPoint *point);
    const std::vector<RedlineObject> &RedlineObjects() const { return m_redline; }
    int SelectedRedline = -1; // index into the list; -1 when none
    QString SelectedRedlineName;
    // Refresh of the command bar after view changes (option Z14).
    void RefreshCommandBar();

    // Repaint after a change: only when a drawing is loaded.
    void Repaint();

    // State read by the document, overlays and derived views.
    int DrawingType = 0;
    bool PcxMarked = false;
    const bool FullView;
    const bool FullFeatures;
    const bool CatalogueDrawing;
    const bool NoteSource;
    RasterZoom Zoom;
    QString DrawingPath;
    QString DrawingRoot; // the folder a catalogue's drawing path must lie in; empty for one set directly
    bool PathIsVector = false;
    bool PathIsDgn = false;
    QString StatusText;
    int NoteItemIndex = 1;
    int FitWidthOption = 0; // the note-page window's copy of the option FW
    int LoadResult = LoadNothing;
    // The lines the window shows when the drawing did not load; empty when it loaded.
    QStringList LoadErrorText() const;
    bool ShowLoadError = false;
    bool DrawingLoaded = false;
    bool PaintSuppressed = false;
    bool FullLevelPending = false;
    bool ScrollPending = false;
    bool PanActive = false;
    QPoint PanAnchor;
    QPoint PanStart{9999, 9999};
    QRect PanClip; // screen coordinates
    QRect DrawingExtentRect;
    QRect ClientRect;
    QRect ScrollRect;
    int ToolState = 0;
    int AnnotationFlagMode = 0;
    bool RedlineViewAll = false;
    bool RedlineListExists = false;
    int HotspotCount = 0;
    bool HotspotsExtended = false;
    int AnnotationCount = 0;
    bool AnnotationsLoaded = false;
    bool ShowPositionMarks = false;
    QString HighlightKey;
    QString PartTypes[4]; // "PELMORA.INI" [UserOptions] PartType1 to PartType4, for the hotspot colours
    QString PartServerText;
    // The link record and the keys the resolution fills.
    HotspotLink Link;
    QString LinkKey;            // manufacturer, tab, number, tab, serial
    QString LinkAssemblyKey;    // LinkKey when the linked item is an assembly
    QString LinkNavigationText; // assembly key, tab, LinkKey, tab, LinkPositionKey
    QString LinkPositionKey;    // ITEM_NO[|POS_NO][|POS2] and set codes
    // The structure line the last resolution stood on: it stays when the selection is later set by a
    // part key alone (which empties LinkPositionKey), as the line table keeps its row.
    struct {
        QString assembly, itemNo, posNo;
    } ResolvedLine;
    // Empties the link record, its keys and the part-server text.
    void ClearLink();
    // The item shown, written by the drawing view's show alone.
    ItemOnView OnView;
    // Position marks in 1/1024 of the drawing (x0, y0, x1, y1); filled by the drawing view.
    std::vector<QRect> PositionMarks;
    // The hotspot index of an assembly with several drawings: full keys and ITEM_NO side by side.
    QStringList HotspotIndexKeys;
    QStringList HotspotIndexItems;
    bool HotspotIndexBuilt = false;
    bool HotspotBuffer = false; // only the viewer's drawing view has hotspots
    bool PopupShown = false;
    bool MenuFromList = false;
    // Annotation move state.
    int DraggedAnnotation = -1;
    QPoint DragGrab;
    QRect DragEraseBox;
    int HitAnnotation = -1;         // index of the record found by the last hit test
    AnnotationRecord DragStart;     // the dragged note as it was before the drag
    AnnotationRowKey AnnotationKey; // the annotation row of the page shown; empty without one
    bool BlackBackground = false;
    bool CadDrawing = false;
    // The vector view as the side panes and zoom steps follow it: the extent at the first paint after
    // an open (plus one), the view centre in extent units at scale 1, and the scale (1 at the fit).
    int CadExtentWidth = 0;
    int CadExtentHeight = 0;
    int CadCentreX = 0;
    int CadCentreY = 0;
    float CadScale = 1.0f;
    int CadMeasured = 0;

    // The picture of a raster level (null when it has none; a deferred level is made now) and the
    // reader behind the drawing.
    const QImage &LevelImage(int level);
    DrawingReader *Reader() const { return m_reader.get(); }

signals:
    // A view change the thumbnail and side panes follow.
    void viewChanged();

protected:
    virtual void OnAfterDraw() {}
    qintptr OnAppMessage(const AppMessageEvent &event) override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    AnnotationRecord MakeAnnotation(const AnnotationTextResult &result, QPoint client) const;
    // Shows the change and stores it with any change not stored before; false when it was not stored (told).
    bool ChangeAnnotation(const AnnotationChange &change);
    bool StoreAnnotationChanges(bool leaving);
    int AnnotationTextHeight(const QString &text, int width) const;
    void OpenRedlineDocument(const QString &linkText);
    int ReadDrawingData(DrawingData &data) const;
    QString DrawingName() const;
    int ReadRasterHeader();
    int OpenKindReader();
    int LoadImageRaster();
    // A colour page's overview (level 0) fitted to a W x H window and its full level, from the page's own
    // pixels; LoadNoMemory when the fitted picture cannot be made.
    int PlaceImageLevels(QImage page, int W, int H);
    // Whether the drawing lay whole inside a window of `client` size as last shown.
    bool ShownWhole(QSize client) const;
    // The levels of a one-bit page of `page` pixels at `dpi`, its fit among them.
    void PlanOneBitLevels(RasterZoom &zoom, QSize page, int dpi) const;
    QSize FitFor(QSize page, int dpi) override;
    int OpenCadDrawing();
    FreeView *View() const { return m_reader ? m_reader->As<FreeView>() : nullptr; }
    int LoadRasterLevel(int level);
    bool BuildZoomLevel(int level);
    void DeferZoomLevel(int level);
    const QImage &ReductionSource(QSize size) const;
    void AfterFullLevel();
    void MakeFitPicture();
    void PaintRaster(QPainter &painter, const QRect &update);
    void PaintLoadError(QPainter &painter);
    void ZoomStep(bool zoomIn, QPoint point, bool moveCursor);
    void ApplyZoomTarget(int target, QPoint point, bool moveCursor, bool zoomIn);
    void ScrollBy(QPoint oldCentre);
    void MoveCadCentre(QPoint point);
    void DropRaster();

    TPelDrawDoc *m_doc = nullptr;
    DrawingStore *m_store = nullptr;
    std::unique_ptr<DrawOverlays> m_overlays;
    std::unique_ptr<VectorLibrary> m_ownLibrary; // the full view's
    VectorLibrary *m_library = nullptr;
    std::unique_ptr<DrawingReader> m_reader;
    QByteArray m_storedData; // the drawing's bytes when they came from the catalogue
    std::array<QImage, 6> m_levels;
    std::vector<Hotspot> m_hotspots;
    std::vector<AnnotationRecord> m_annotations;
    std::vector<AnnotationChange> m_noteChanges; // made here, not stored yet
    std::vector<RedlineObject> m_redline;
    QSize m_fitPictureFor;         // the level-4 picture is for this size and source
    QSize m_imageSize;             // a colour page's own size (its full level or its overview)
    unsigned m_deferredLevels = 0; // levels sized but made at their first use, one bit each
};

// The shell's DDE side as the drawing window uses it (set by the shell; unset in tools and tests).
