// Drawings of the sample catalogue: an exploded view for each assembly page, numbered balloons for
// the page's items, written as one-bit "PP" rasters at 300 dpi; some as files in the data folder,
// the others stored in DRAWBLOB. With a data folder, a few pages are files of the other kinds
// (metafile, one-bit TIFF, DXF and DGN), each with hotspots on its balloons. Note pages are packed
// into NOTES.DRAWBLOB.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Where drawing files go (the catalogue's data folder); empty: every drawing is stored in the row.
void SetDemoDrawingFolder(const QString &folder);

// The case of the drawing files' names on disk: as the tables hold them (upper case), or another, as
// catalogues copied from another system have ("Drawings/D0000001.wmf" for mixed).
enum class DemoFileCase { Stored, Upper, Lower, Mixed };
void SetDemoFileCase(DemoFileCase fileCase);

// The DRAWING columns DRAWFILE, ISDIR, LONGDIR and DRAWBLOB of one page. `sequence` numbers the
// drawing (it decides the shapes and whether it is a file); `items` are the item numbers on the page.
struct DemoDrawingColumns {
    QString drawFile;
    QString isDir;
    QVariant longDir;
    QVariant drawBlob;
    QVariant hot; // SSEDRAW.HOT of the page, null when it has none
};
// `kind` asks for a page of one kind (with a data folder) whatever its sequence.
enum class DemoPageKind { BySequence, Dxf, Tiff };
DemoDrawingColumns DemoDrawing(const QString &drawNo, int sequence, const QList<int> &items, qint64 parts,
                               DemoPageKind kind = DemoPageKind::BySequence);

// A page's drawing kept as a file of its own under the data folder: a drawing stored in the row is
// written to the file its number names. False (the columns unchanged) without a data folder.
bool DemoDrawingInFile(const QString &drawNo, DemoDrawingColumns *columns);

// The columns of another page showing the picture of `first` (a drawing in a file) under the number
// `drawNo`: a file of its own, a hard link to the first's file (a copy where the folder takes no links).
// False when there is no such file or the new one cannot be made.
bool DemoDrawingLinked(const QString &drawNo, const DemoDrawingColumns &first, DemoDrawingColumns *out);

// NOTES.DRAWBLOB of a note: one or two pages, packed as a count and then each page's size and bytes.
QByteArray DemoNotePages(int note, qint64 parts);

// A page of the sample kind as a one-bit image (white 1), for tools and benchmarks.
class QImage;
QImage DemoPageImage(int width, int height, int sequence, const QList<int> &items);

// The balloons of a page: item, centre and radius in pixels of a width x height page, and the centre
// and size of the part each points at.
struct DemoBalloon {
    int item;
    double x, y, r;
    double partX, partY, partSize;
};
QList<DemoBalloon> DemoBalloons(int width, int height, int sequence, const QList<int> &items);

// A HOT value of one rectangle around each balloon, in 1/1024 of the box (x0, y0, w, h) of the page.
QByteArray DemoHotspots(const QList<DemoBalloon> &balloons, double x0, double y0, double w, double h);

// The other kinds of page, each the same layout as DemoPageImage.
QByteArray DemoMetafilePage(int width, int height, int sequence, const QList<int> &items);
QByteArray DemoTiffPage(const QImage &page);
QByteArray DemoDxfPage(int width, int height, int sequence, const QList<int> &items);
