// The boundary every drawing kind stands behind: a reader recognises its data by the first bytes,
// opens it with a load result, tells its extents and paints any part of it into a painter. What
// only some kinds can do is an ability, named by a flag and reached through As<>().
// Readers live and run on the UI thread. A reader over an outside toolkit (the DGN library, a
// vector library) owns what it opens for its own lifetime and takes the toolkit's start and end
// from an object its window holds, so nothing of the toolkit outlives or escapes the reader.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <span>

class QImage;
class QPainter;

// Results of a load, the same for every kind.
constexpr int LoadOk = 0;
constexpr int LoadMissing = 1;    // no file, no data, or data of no known kind
constexpr int LoadIncomplete = 2; // the own raster header or data is incomplete
constexpr int LoadDamaged = 3;    // damaged, or refused by its reader
constexpr int LoadNoMemory = 4;   // not enough memory, or a level cannot be made
constexpr int LoadNoLibrary = 5;  // the vector or DGN library is not started
constexpr int LoadNothing = 8;    // nothing loaded yet
constexpr int LoadCannotOpen = 10;
constexpr int LoadOutside = 11; // the catalogue names a file outside its folders: not read

// The text a window paints for a failed load; empty for success and for "nothing loaded yet".
QString LoadResultText(int code);

// Kinds by number (DrawingType).
constexpr int DrawingOwnRaster = 0;
constexpr int DrawingImageRaster = 1;
constexpr int DrawingVector = 2;
constexpr int DrawingMetafile = 3;
constexpr int DrawingDgn = 4;

enum class Recognition {
    NotOurs,
    Ours,
    NotSupported, // ours, but a variant this reader refuses
};

// The bytes of one drawing: a file's contents or a stored column's value.
struct DrawingData {
    QByteArray bytes;
    QString path;   // the file it came from; empty for stored data
    QString name{}; // the drawing's file name, for messages (stored data too); empty: path's
};

class DrawingReader {
public:
    enum Ability : unsigned {
        RasterLevels = 1,   // RasterLevelSource: prepared pictures at fixed scales
        ContinuousZoom = 2, // the kind keeps its own view and zooms by any factor
        Layers = 4,
    };

    virtual ~DrawingReader() = default;
    virtual int DrawingType() const = 0;
    // Load result code (LoadOk on success). Called once per reader.
    virtual int Open(const DrawingData &data) = 0;
    // The drawing's size in its own units (pixels for rasters); empty until opened.
    virtual QSizeF Extents() const = 0;
    // Paints the part `source` of the drawing (in extents units) onto `target` of the painter.
    virtual void Render(QPainter &painter, const QRectF &source, const QRectF &target) = 0;
    virtual unsigned Abilities() const { return 0; }

    template <class T> T *As() { return dynamic_cast<T *>(this); }
};

// Rasters offer two pictures of the page: level 0 (an overview) and level 2 (the full page).
class RasterLevelSource {
public:
    virtual ~RasterLevelSource() = default;
    // Decodes level 0 or 2 into `out` (one bit a pixel, or any format for other rasters).
    virtual int LoadLevel(int level, QImage &out) = 0;
    virtual QSize LevelSize(int level) const = 0;
    virtual int Resolution() const = 0; // dots per inch of level 2
    virtual int LevelScale() const = 0; // level 0 = level 2 * scale / 256
};

// Kinds that keep their own view in the window (metafiles, DGN drawings): fitted at load and by
// Drawing Extents, zoomed about a client point by any factor, painted for the window's size, and
// mapping client points to and from the 1/1024 fractions the overlays are stored in.
class FreeView {
public:
    virtual ~FreeView() = default;
    virtual void Fit(QSize client) = 0;
    // Multiplies the scale by `factor` keeping the drawing point under `point`; returns the client
    // point where that drawing point now is (factor 1 only moves the view).
    virtual QPoint ZoomAbout(QPoint point, double factor, QSize client) = 0;
    // Shows the client rectangle `rect` (corners in any order) as large as the window allows.
    virtual QPoint ZoomToRect(QRect rect, QSize client) = 0;
    // The window changed size.
    virtual void Resized(QSize client) = 0;
    // Paints the view; `extent` receives where the drawing lies in the window.
    virtual void Paint(QPainter &painter, QSize client, QRect *extent) = 0;
    virtual QPointF ClientToFraction(QPointF client) const = 0;
    virtual QPointF FractionToClient(QPointF fraction) const = 0;
};

struct DrawingKind {
    const char *name;
    int drawingType;
    Recognition (*recognise)(QByteArrayView head);
    std::unique_ptr<DrawingReader> (*make)();
};

// Every kind the program reads, in the order they are asked.
std::span<const DrawingKind> DrawingKinds();
// The kind that recognises the first bytes (null when none does); `how` tells whether it is supported.
const DrawingKind *RecogniseDrawing(QByteArrayView head, Recognition *how = nullptr);
// The kind that reads drawings of that DrawingType; null when none is built yet.
const DrawingKind *DrawingKindOfType(int drawingType);
