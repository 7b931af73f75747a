// The zoom state of a raster drawing: six levels (0 overview, 1 half, 2 full, 3 fit to width,
// 4 fit to window, 5 between fit and full), which one is shown, where it is centred, and the maps
// between client, level and drawing coordinates (1/1024 of the drawing's width and height).
// No pictures here: the window makes and paints them.
#pragma once

#include <QPoint>
#include <QSize>

#include <array>

struct RasterLevel {
    int width = 0;
    int height = 0;
    int cx = 0; // level pixel at the client centre
    int cy = 0;
    bool present = false; // the level has its picture
};

class RasterZoom {
public:
    std::array<RasterLevel, 6> Levels{};
    int Resolution = 150;
    int CurrentLevel = 0;
    bool CanZoomIn = false;
    bool CanZoomOut = false;
    bool FitLevelUsed = false;
    int FitSource = 0;
    double FitRatio = 0;
    bool SmallFit = false;
    double FitRatioFull = 0;
    int FitWidthScale = 0;       // level 3's scale to level 2, in 1/256
    bool NotePageWindow = false; // a note-page window with full features (level 3 rules)
    int W = 0;                   // client size
    int H = 0;

    void Reset();
    // Starts a loaded drawing at level 0, zoom in offered.
    void StartAtOverview();

    // Level 4 for the window size; true when the full level is needed to paint it.
    bool FitRasterToWindow();
    // After level 2 arrived: the full level's fit; true when level 5 is wanted.
    bool ComputeFullFit();
    // Size of level 0, 1 or 5 made from level 2 (width cut to a multiple of 16), and level 0's scale.
    RasterLevel BuiltLevelSize(int level, int *scale = nullptr) const;
    // Level 3 for the client width: false when the full level already fits that width.
    bool PlanFitWidth();

    // The level zoom in or out goes to from the current one, or -1 for nothing. Sets the zoom
    // flags as the command does.
    int ZoomInTarget();
    int ZoomOutTarget();

    void RecentreLevel(int from, int to, int x, int y);
    QPoint CursorToLevelPoint(int from, int to, int x, int y) const;
    // Makes level pixel (x, y) the centre of the current level, kept inside it; true when it moved.
    bool ScrollLevelTo(int x, int y);
    void CentreOnMiddle(int level);

    // Where the current level's top-left pixel lies in the client area.
    QPoint LevelOrigin() const;
    QPoint ClientToLevel(int x, int y) const;
    QPoint ClientToDrawing(int x, int y) const;
    QPoint DrawingToClient(int fx, int fy) const;
    QPoint DrawingToClientPrecise(int fx, int fy) const;

    const RasterLevel &Current() const { return Levels[std::size_t(CurrentLevel)]; }
    // The level the current one is above the client size in some direction (a pan can move it).
    bool CurrentExceedsClient() const { return Current().width > W || Current().height > H; }
    int FullLevel() const { return Resolution == 300 ? 1 : 2; }
};

// A colour image's fit to a W x H window: the scale in 1/256 (at least 1, so a huge image still gets
// a picture) and the fitted size, each side taken to the next whole pixel.
struct ImageFit {
    int scale = 256;
    QSize fitted;
};
ImageFit FitImageLevels(int width, int height, int W, int H);
