// Where a window's drawing comes from: the path rule of the DRAWING row, the stored data of the
// row (or of a note page), and the kind detected from the first bytes.
#pragma once

#include <QByteArray>
#include <QString>

// The DRAWING row's values the path rule reads.
struct DrawingRow {
    QString factNo;
    QString drawNo;
    QString drawFile;
    QString isDir;   // flag text, true when it begins with "T" or "t"
    QString longDir; // at most 510 characters
};

struct DrawingPath {
    QString path; // stored form (backslashes); empty when the data is in the catalogue
    bool isVector = false;
    bool isDgn = false;
    // The folder a path named by the catalogue must lie in, links followed (the option DD); empty for a
    // path given otherwise (a file the user chose).
    QString root;
};

// The path rule. `storesDrawings`: the DRAWING table has its DRAWBLOB column; `drawingFolder`:
// the option DD.
DrawingPath BuildDrawingPath(const DrawingRow &row, bool storesDrawings, const QString &drawingFolder);

// The stored path as a file of this system: "/" for backslashes, found whatever its case.
QString DrawingFileOnDisk(const QString &storedPath);

// The catalogue's side of loading: the current rows of DRAWING and NOTES. The default reads the
// shared table objects; tests put rows of their own in its place.
class DrawingStore {
public:
    virtual ~DrawingStore() = default;
    virtual bool StoresDrawings() const = 0;
    virtual DrawingRow CurrentDrawingRow() = 0;
    // The current DRAWING row's DRAWBLOB; empty when it has none.
    virtual QByteArray DrawingBlob() = 0;
    // Item `index` of the current NOTES row's DRAWBLOB; empty when missing or empty.
    virtual QByteArray NoteItem(int index) = 0;
    virtual QString NoteCode() = 0;
};

// The store over the shared table objects (TabDrawing, TabNotes).
DrawingStore &CatalogueDrawingStore();

// Detection result: the DrawingType found (0 to 4) or a code above 10 (11 no file or data, 12 own
// raster header short, 13 fewer than 4 bytes, 20 the file cannot be opened).
struct Detection {
    int code = 11;
    bool pcx = false;
    bool clearPathFlags = false; // the magic overrode the name
    QByteArray data;             // the stored data when it came from the catalogue
};

// Magic numbers first, then the name: "PP" own raster, "QQ" metafile, then the vector and DGN
// names, else unknown (PCX marked).
int DrawingTypeFromHead(const QByteArray &head, bool isVector, bool isDgn, bool *pcx);

// Detects the drawing of a window: the stored data (`noteItem` >= 1 for a note page) when the
// catalogue stores drawings and the path is empty, else the file.
Detection DetectDrawing(DrawingStore &store, const DrawingPath &path, int noteItem);

// A detection code above 10 as a load result (11 -> 1, 12 -> 2, 13 -> 3, 20 -> 10, 21 -> LoadOutside).
int DetectionToResult(int code);
