// Note pages on paper: a header with the note's code and description, the page number and the page
// image: the own one-bit raster decoded and printed in bands of 16 rows (turned a quarter when wider
// than 8.5 inches), or any other raster at 90 % of the page.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class PrintCanvas;
class PrintFontCache;

// A note's DRAWBLOB: a 32-bit page count, then per page a 32-bit size and its bytes (little-endian).
class NoteBlob {
public:
    explicit NoteBlob(QByteArrayView blob) : m_blob(blob) {}
    // The stored page count; 0 when the blob is shorter than 4 bytes or the count is negative.
    int PageCount() const;
    // Page p (from 1); empty when the page or any item before it runs past the blob's end.
    QByteArrayView Page(int p) const;
    // The leading pages whose items lie whole inside the blob; less than PageCount() when a stored count
    // or size lies.
    int IntactPages() const;

private:
    QByteArrayView m_blob;
};

// The file of page p of a note: the data folder, "NOTE", the first 4 characters of the page's 7-character
// entry in the FILENAME text, "." and the next 3. Empty when the entry is missing or names no plain file
// (separators, dots, control characters).
QString NoteFileName(const QString &dataFolder, const QString &fileList, int page);

// The fields of the own raster header printing reads; nullopt when short, not "PP" or implausible.
struct NoteRasterHeader {
    int width = 0, height = 0;
    quint32 rowOffset = 0;
    int resolution = 0;
};
std::optional<NoteRasterHeader> ReadNoteRasterHeader(QByteArrayView bytes);

// Where and how large an own raster page prints.
struct NoteImageLayout {
    bool turned = false;
    int w = 0, h = 0; // printed width and height
    int n = 0;        // band unit after fitting (16 or 32 unscaled)
    int band = 0;     // depth of one band of 16 rows, device units
    int x = 0, y = 0;
};
NoteImageLayout LayoutNoteRaster(int width, int height, int resolution, QSize page, int dpiX, int dpiY);

struct NotePrintState {
    QString code, description;
    int pageCount = 0;
    int currentPage = 1; // the window's current page, from 1
    int savedPage = 1;
    bool allPages = false;
    bool continuePrinting = false;
};

// The bytes of page p (from the DRAWBLOB or a file); empty when there are none.
using NotePageBytes = std::function<QByteArray(int page)>;

// Prints one note page and decides whether another follows; pageNumber is the loop's page number.
void PrintNotePage(PrintCanvas &canvas, PrintFontCache &fonts, NotePrintState &state, int pageNumber,
                   const NotePageBytes &bytes);
// The image part alone; false when nothing was printed.
bool PrintNoteImage(PrintCanvas &canvas, QByteArrayView bytes);
