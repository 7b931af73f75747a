/*
 * Draws made-up pages of numbered parts with balloons and returns them as the column values of a
 * drawing record. DemoDrawing draws the raster page, picks a page kind, and stores the result as a
 * file or, failing that, as a blob, with hotspots for the non-raster and TIFF kinds. Layout
 * repeats the arithmetic of DemoPageImage, so vector pages and hotspots land where the raster page
 * has its balloons; a change to one belongs in the other. The pages follow from the arguments
 * alone, while folder and file case are shared settings to be made before files are written.
 */
#include "tools/mkcatalogue/demo_drawings.h"
#include "tools/mkcatalogue/demo_fonts.h"

#include "tools/ppencode/pp_encoder.h"

#include "dgn/dgn.h"
#include "drawing/dgnpage/dgn_page_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointF>
#include <QTemporaryFile>
#include <QtEndian>

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// While this is empty no drawing goes to a file: WriteDrawingFile refuses, and DemoDrawing falls
// back to a blob.
QString DrawingFolder;
DemoFileCase FileCase = DemoFileCase::Stored;

constexpr int DemoParts = 6000; // the demo size draws full A3 pages; other sizes keep pages small

// A one-bit page drawn with spans: fast enough for a thousand A3 pages and the same bytes everywhere.
class Canvas {
public:
    Canvas(int w, int h) : image(w, h, QImage::Format_Mono) {
        // Index 0 is black and 1 white, so the page starts with its bits set and drawing means
        // clearing bits.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(1);
    }

    // Both ends are included, and what lies off the page is cut away, so the shapes built on this
    // need no clipping. From 5 to 20, pixels 5 to 7 are cleared bit by bit, 8 to 15 as one whole
    // byte, and 16 to 20 by the last mask.
    void Span(int y, int x0, int x1) {
        if (y < 0 || y >= image.height())
            return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, image.width() - 1);
        if (x0 > x1)
            return;
        uchar *row = image.scanLine(y);
        int x = x0, n = x1 - x0 + 1;
        // The leftmost pixel is the highest bit of its byte. This loop runs up to a byte boundary,
        // which the memset and the last mask depend on.
        while (n > 0 && (x & 7)) {
            row[x >> 3] &= uchar(~(0x80 >> (x & 7)));
            ++x;
            --n;
        }
        if (n >= 8) {
            std::memset(row + (x >> 3), 0, std::size_t(n >> 3));
            x += n & ~7;
            n &= 7;
        }
        // The mask keeps the bits right of the span: with 5 pixels left, 0xFF >> 5 is 0x07, which
        // clears the upper five bits.
        if (n > 0)
            row[x >> 3] &= uchar(0xFF >> n);
    }

    void Disc(int cx, int cy, int r) {
        for (int dy = -r; dy <= r; ++dy) {
            const int dx = int(std::sqrt(double(r * r - dy * dy)));
            Span(cy + dy, cx - dx, cx + dx);
        }
    }

    // The band lies around r: r 100 and t 6 give an outer radius of 103 and an inner one of 97.
    void Ring(int cx, int cy, int r, int t) {
        const int ro = r + t / 2, ri = std::max(0, ro - std::max(1, t)); // a band at least a pixel wide
        for (int dy = -ro; dy <= ro; ++dy) {
            const int xo = int(std::sqrt(double(ro * ro - dy * dy)));
            // Above and below the hole a row is one span; beside it the row splits into a left and
            // a right piece.
            if (std::abs(dy) >= ri) {
                Span(cy + dy, cx - xo, cx + xo);
            } else {
                const int xi = int(std::sqrt(double(ri * ri - dy * dy)));
                Span(cy + dy, cx - xo, cx - xi);
                Span(cy + dy, cx + xi, cx + xo);
            }
        }
    }

    // Bresenham's algorithm for all directions: dy is held negative and err weighs the two axes,
    // so integers suffice and the loop meets the end point exactly. Equal end points give a single
    // stamp. The width is 2 * (t / 2) + 1, so t 6 draws 7 pixels.
    void Line(int x0, int y0, int x1, int y1, int t) {
        const int h = t / 2;
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        // The stamp is laid across the main direction; along it, a thick line would come out thin.
        const bool flat = dx >= -dy;
        for (;;) {
            // Flat lines stamp a column of rows, steep ones a row span.
            if (flat) {
                for (int k = -h; k <= h; ++k)
                    Span(y0 + k, x0, x0);
            } else {
                Span(y0, x0 - h, x0 + h);
            }
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

    void Dashed(int x0, int y0, int x1, int y1, int t, int dash, int gap) {
        const double len = std::hypot(x1 - x0, y1 - y0);
        // A length of 300 with dash 90 and gap 40 gives dashes at 0-90, 130-220 and 260-300, the
        // last cut at the end. A zero length skips the loop, and with it the division by len.
        for (double s = 0; s < len; s += dash + gap) {
            const double e = std::min(len, s + dash);
            Line(x0 + int((x1 - x0) * s / len), y0 + int((y1 - y0) * s / len), x0 + int((x1 - x0) * e / len),
                 y0 + int((y1 - y0) * e / len), t);
        }
    }

    void Rect(int x0, int y0, int x1, int y1, int t) {
        // The thickness grows inwards from the given corners, so the outer size stays the same for
        // any t.
        for (int k = 0; k < t; ++k) {
            Span(y0 + k, x0, x1);
            Span(y1 - k, x0, x1);
        }
        for (int y = y0; y <= y1; ++y) {
            Span(y, x0, x0 + t - 1);
            Span(y, x1 - t + 1, x1);
        }
    }

    void FillRect(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            Span(y, x0, x1);
    }

    void Polygon(const std::vector<QPoint> &p, int t) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            // The remainder leads from the last corner back to the first and closes the outline.
            const QPoint a = p[i], b = p[(i + 1) % p.size()];
            Line(a.x(), a.y(), b.x(), b.y(), t);
        }
    }

    // Stroke characters on a 4 x 6 grid: digits and a few capitals.
    void Text(int x, int y, int height, const QString &text, int t) {
        // Entry k draws the digit k. Each pair of characters is a grid point, x then y, joined to
        // the point before it, and a space lifts the pen. The dash below, "0343", runs from (0,3)
        // to (4,3).
        static const char *const glyphs[] = {
            "103041453616050110",   "112026 1636", "01103041420646",
            "0040223243453606",     "36300444",    "4000033344453606",
            "40100105163645443303", "004016",      "10304142331304051636454433 13020110",
            "43130201103041453606"};
        // One grid step in whole pixels, rounded down: height 72 gives 12, and 66 gives 11.
        const int u = height / 6;
        for (const QChar ch : text) {
            const char *g = nullptr;
            if (ch.isDigit())
                g = glyphs[ch.digitValue()];
            else if (ch == QLatin1Char('D'))
                g = "00304145360600";
            else if (ch == QLatin1Char('N'))
                g = "06004640";
            else if (ch == QLatin1Char('-'))
                g = "0343";
            if (g) {
                int px = -1, py = -1;
                for (const char *c = g; *c; ++c) {
                    if (*c == ' ') {
                        px = -1;
                        continue;
                    }
                    const int gx = c[0] - '0', gy = c[1] - '0';
                    // Steps over the pair's second character; the loop's own increment then passes
                    // the first.
                    ++c;
                    const int X = x + gx * u, Y = y + gy * u;
                    if (px >= 0)
                        Line(px, py, X, Y, t);
                    px = X;
                    py = Y;
                }
            }
            // Four steps of character and two of gap. A character with no glyph still takes this
            // room and shows as a blank.
            x += 6 * u;
        }
    }
    int TextWidth(int height, const QString &text) const {
        // Leaves out the gap after the last character: three characters at height 72 take 216 - 24
        // = 192 pixels. The text must not be empty, or the result is negative.
        return int(text.size()) * 6 * (height / 6) - 2 * (height / 6);
    }

    QImage image;
};

// Corners 60 degrees apart, starting to the right of the centre; the coordinates are cut to whole
// pixels.
std::vector<QPoint> Hexagon(int cx, int cy, int r) {
    std::vector<QPoint> p;
    for (int k = 0; k < 6; ++k)
        p.push_back({cx + int(r * std::cos(k * M_PI / 3)), cy + int(r * std::sin(k * M_PI / 3))});
    return p;
}

// s is the part's half size and t the line width; the features are fractions of s, so a part keeps
// its proportions on small pages. Callers reduce shape to 0 to 5, and 5 is the default branch.
void Part(Canvas &c, int shape, int cx, int cy, int s, int t) {
    switch (shape) {
    case 0: // washer
        c.Ring(cx, cy, s, t);
        c.Ring(cx, cy, s * 45 / 100, t);
        break;
    case 1: // bearing
        c.Ring(cx, cy, s, t);
        c.Ring(cx, cy, s * 55 / 100, t);
        for (int k = 0; k < 8; ++k)
            c.Ring(cx + int(s * 0.78 * std::cos(k * M_PI / 4)), cy + int(s * 0.78 * std::sin(k * M_PI / 4)),
                   s * 12 / 100, t / 2 + 1);
        break;
    case 2: // nut
        c.Polygon(Hexagon(cx, cy, s), t);
        c.Ring(cx, cy, s / 2, t);
        break;
    case 3: // housing
        c.Rect(cx - s * 14 / 10, cy - s, cx + s * 14 / 10, cy + s, t);
        c.Ring(cx, cy, s * 6 / 10, t);
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                c.Ring(cx + sx * s * 11 / 10, cy + sy * s * 7 / 10, s / 9, t / 2 + 1);
        break;
    case 4: // gear
        c.Ring(cx, cy, s * 85 / 100, t);
        c.Ring(cx, cy, s * 3 / 10, t);
        // Eighteen short strokes, 20 degrees apart, run from the rim at 0.85 s out to s and form
        // the teeth.
        for (int k = 0; k < 18; ++k) {
            const double a = k * 2 * M_PI / 18;
            c.Line(cx + int(s * 0.85 * std::cos(a)), cy + int(s * 0.85 * std::sin(a)),
                   cx + int(s * std::cos(a)), cy + int(s * std::sin(a)), t * 2);
        }
        break;
    default: { // bolt: head, shaft and thread
        c.Polygon(Hexagon(cx, cy - s * 8 / 10, s * 45 / 100), t);
        c.Rect(cx - s / 5, cy - s * 4 / 10, cx + s / 5, cy + s * 12 / 10, t);
        // The floor of 3 keeps the loop moving: for s below 10, s / 10 is 0 and y would stand
        // still.
        for (int y = cy + s / 5; y < cy + s * 12 / 10; y += std::max(3, s / 10))
            c.Line(cx - s / 5, y, cx + s / 5, y + s / 20, std::max(1, t / 2));
        break;
    }
    }
}

QByteArray Encode(const QImage &page) {
    return EncodePp(page);
}

// A one-bit page (white 1) as a CCITT G4 TIFF of `dpi` dots per inch.
QByteArray EncodeG4Tiff(const QImage &page, int dpi) {
    // The temporary file serves to reserve a name. It is closed before libtiff opens the path
    // itself, and is deleted when temp goes out of scope.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/pelmora-demo-XXXXXX.tif"));
    if (!temp.open())
        return {};
    const QByteArray path = QFile::encodeName(temp.fileName());
    temp.close();
    TIFF *t = TIFFOpen(path.constData(), "w");
    if (!t)
        return {};
    const QImage mono = page.convertToFormat(QImage::Format_Mono);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, mono.width());
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, mono.height());
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK); // bit 1 white, as the page
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, float(dpi));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The whole page is one strip, so the G4 data is a single run.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, mono.height());
    // A TIFF row ends at the byte, while QImage pads rows to four bytes: 620 pixels take 78 bytes
    // here and 80 in the image. The copy also gives libtiff the writable buffer it asks for.
    std::vector<uchar> row(std::size_t((mono.width() + 7) / 8));
    for (int y = 0; y < mono.height(); ++y) {
        std::memcpy(row.data(), mono.constScanLine(y), row.size());
        TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0);
    }
    // Closing writes out the remaining data and the directory, so the file can be read back only
    // after this.
    TIFFClose(t);
    QFile f(temp.fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page's layout as DGN elements (defined with the other kinds below).
bool WriteDemoDgn(const QString &path, int width, int height, int sequence, const QList<int> &items);

// The stored name of a drawing file, as LONGDIR holds it: "DRAWINGS\\D0000001.WMF".
QByteArray StoredName(const QString &drawNo, const char *extension) {
    return "DRAWINGS\\" + drawNo.toLatin1().toUpper() + '.' + QByteArray(extension).toUpper();
}

// Where a drawing file goes on disk: its stored name in the case the folder's files are written.
QString DiskPath(const QByteArray &stored) {
    QString name = QString::fromLatin1(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
    switch (FileCase) {
    case DemoFileCase::Stored:
    case DemoFileCase::Upper:
        name = name.toUpper();
        break;
    case DemoFileCase::Lower:
        name = name.toLower();
        break;
    case DemoFileCase::Mixed: {
        // As copied from another system: "Drawings/D0000001.wmf".
        const qsizetype slash = name.indexOf(QLatin1Char('/')), dot = name.lastIndexOf(QLatin1Char('.'));
        // Takes the name apart as "D", "rawings", "/D0000001" and ".wmf": the folder's first
        // letter and the base name keep their case, the rest turns to lower case.
        name = name.left(1) + name.mid(1, slash - 1).toLower() + name.mid(slash, dot - slash) +
               name.mid(dot).toLower();
        break;
    }
    }
    return DrawingFolder + QLatin1Char('/') + name;
}

bool MakeDrawingsFolder() {
    // Remembers the last folder made, so mkpath runs once for a run of drawings. A new base folder
    // or file case changes the path and makes it run again.
    static QString made;
    const QString folder = QFileInfo(DiskPath(StoredName(QStringLiteral("D"), "PP"))).path();
    if (made == folder)
        return true;
    if (!QDir().mkpath(folder))
        return false;
    made = folder;
    return true;
}

// A page written as a file under the data folder, named through the path rule's "}" form.
bool WriteDrawingFile(const QString &drawNo, const char *extension, const QByteArray &bytes,
                      DemoDrawingColumns *out) {
    // out is left untouched until the bytes are written, so a caller can go on with another form
    // after a failure.
    if (DrawingFolder.isEmpty() || !MakeDrawingsFolder())
        return false;
    const QByteArray stored = StoredName(drawNo, extension);
    // Written anew, not through a file an earlier catalogue in the folder may have linked to others.
    QFile::remove(DiskPath(stored));
    QFile f(DiskPath(stored));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    // These three columns belong together: the "}" in drawFile marks a name that is to be taken
    // from longDir.
    out->isDir = QStringLiteral("T");
    out->drawFile = QStringLiteral("}");
    out->longDir = stored;
    return true;
}

// The extension of a stored name ("DRAWINGS\\D0000001.WMF": "WMF").
QString ExtensionOf(const QVariant &stored) {
    const QByteArray name = stored.toByteArray();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : QString::fromLatin1(name.mid(dot + 1));
}

bool SmallPages(qint64 parts) {
    return parts != DemoParts;
}

} // namespace

void SetDemoDrawingFolder(const QString &folder) {
    DrawingFolder = folder;
}

void SetDemoFileCase(DemoFileCase fileCase) {
    FileCase = fileCase;
}

QImage DemoPageImage(int width, int height, int sequence, const QList<int> &items) {
    // Measures are given for a page 4960 pixels wide and scaled by u. At width 620 the factor is
    // 0.125, so U(60) is 7, and U(6) would be 0 but for the floor of 1 that keeps thin lines
    // visible.
    Canvas c(width, height);
    const double u = width / 4960.0;
    const auto U = [u](double v) { return std::max(1, int(v * u)); };
    const int t = U(6);
    // Frame and title block.
    c.Rect(U(60), U(60), width - 1 - U(60), height - 1 - U(60), U(10));
    // The title block is 1300 by 260 units and sits in the frame's lower right corner.
    const int tbx = width - U(60) - U(1300), tby = height - U(60) - U(260);
    c.Rect(tbx, tby, width - 1 - U(60), height - 1 - U(60), U(8));
    c.Line(tbx, tby + U(130), width - U(60), tby + U(130), U(5));
    c.Text(tbx + U(60), tby + U(30), U(72), QStringLiteral("D%1").arg(sequence, 7, 10, QLatin1Char('0')),
           U(7));
    c.Text(tbx + U(60), tby + U(160), U(72), QStringLiteral("%1").arg(items.size()), U(7));

    // The parts along a slanted centre line, each with a leader to its balloon.
    const int ax0 = int(width * 0.12), ay0 = int(height * 0.72), ax1 = int(width * 0.84),
              ay1 = int(height * 0.28);
    c.Dashed(ax0, ay0, ax1, ay1, U(3), U(90), U(40));
    // At least 1, as the divisions by n need, though an empty list draws just the frame, title
    // block and centre line.
    const int n = std::max<int>(1, int(items.size()));
    const double len = std::hypot(ax1 - ax0, ay1 - ay0);
    const double nx = (ay0 - ay1) / len, ny = (ax1 - ax0) / len; // normal, pointing up-left
    for (int i = 0; i < items.size(); ++i) {
        // The middle of the item's share of the line: four items stand at 12.5, 37.5, 62.5 and
        // 87.5 percent.
        const double f = (i + 0.5) / n;
        const int cx = ax0 + int((ax1 - ax0) * f), cy = ay0 + int((ay1 - ay0) * f);
        // Mixes sequence and item so that neighbours differ yet a repeated run gives the same
        // page: sequence 1 and item 2 give 17 % 6 = 5, the bolt.
        const int shape = (sequence * 7 + items[i] * 5) % 6;
        // A half size of 150 to 259 units, reduced on crowded pages: up to 5 items keep 12/12, 10
        // items get 3 + 6 = 9 twelfths, and more than 30 get 6.
        const int s = U(150 + (sequence * 13 + items[i] * 29) % 110) * std::min(12, 30 / n + 6) / 12;
        Part(c, shape, cx, cy, s, t);
        // Balloons alternate between the two sides of the line, which gives neighbours more room.
        const int side = i % 2 ? 1 : -1;
        const int reach = s + U(380);
        const int bx = cx + int(side * nx * reach), by = cy + int(side * ny * reach);
        const int r = U(72);
        const double edge = shape == 5 ? 0.3 : 0.9; // the leader ends on the part's outline
        const int ex = cx + int(side * nx * s * edge), ey = cy + int(side * ny * s * edge);
        // Stops one radius short of the balloon's centre, so the leader does not run through the
        // number.
        c.Line(ex, ey, bx - int(side * nx * r), by - int(side * ny * r), U(4));
        c.Disc(ex, ey, U(12));
        c.Ring(bx, by, r, U(6));
        const QString label = QString::number(items[i]);
        // More digits get a lower text so that the number stays inside the ring: 66, 54 or 40
        // units.
        const int th = label.size() == 1 ? U(66) : label.size() == 2 ? U(54) : U(40);
        c.Text(bx - c.TextWidth(th, label) / 2, by - th / 2, th, label, U(6));
    }
    return c.image;
}

DemoDrawingColumns DemoDrawing(const QString &drawNo, int sequence, const QList<int> &items, qint64 parts,
                               DemoPageKind kind) {
    const bool small = SmallPages(parts);
    // Both sizes have nearly the same proportions, so the layout looks alike at either.
    const QImage page =
        small ? DemoPageImage(620, 438, sequence, items) : DemoPageImage(4960, 3508, sequence, items);
    const QByteArray pp = Encode(page);
    DemoDrawingColumns out;
    // Starts out as a page in the record itself. A kind that succeeds returns from the switch; one
    // that fails breaks out of it, and the page is stored as PP below.
    out.isDir = QStringLiteral("F");
    out.drawFile = drawNo + QStringLiteral(".PP");
    // Some pages of the other kinds, each with hotspots on its balloons.
    const int w = page.width(), h = page.height();
    const QList<DemoBalloon> balloons = DemoBalloons(w, h, sequence, items);
    // A requested DXF or TIFF page overrides the sequence. Otherwise the remainder decides: 2 is
    // DGN, 4 metafile, 5 TIFF, 7 DXF, and the others stay PP. Sequence 13 gives 4, a metafile.
    switch (kind == DemoPageKind::Dxf ? 7 : kind == DemoPageKind::Tiff ? 5 : sequence % 9) {
    case 4:
        // Files named by the "}" form, as the other drawings in files.
        if (WriteDrawingFile(drawNo, "WMF", DemoMetafilePage(w, h, sequence, items), &out)) {
            out.hot = DemoHotspots(balloons, 0, 0, w, h);
            return out;
        }
        break;
    case 5:
        if (WriteDrawingFile(drawNo, "TIF", DemoTiffPage(page), &out)) {
            out.hot = DemoHotspots(balloons, 0, 0, w, h);
            return out;
        }
        break;
    case 2: {
        // A design file written through the DGN library; the hotspots refer to the box the reader
        // fits for the drawing's own proportions.
        if (DrawingFolder.isEmpty() || !MakeDrawingsFolder())
            break;
        const QByteArray stored = StoredName(drawNo, "DGN");
        const QString name = DiskPath(stored);
        QFile::remove(name);
        if (!WriteDemoDgn(name, w, h, sequence, items))
            break;
        // The file just written is opened again because the hotspots need the reader's box, which
        // need not equal the page. The columns are set after that, so a failure here still leads
        // to PP storage.
        DgnPageReader reader;
        if (reader.Open({QByteArray(), name}) != 0)
            break;
        const dgn::GEXTENTS &base = reader.FractionBase();
        // Page pixels to world units: y upwards from the page's bottom.
        out.isDir = QStringLiteral("T");
        out.drawFile = QStringLiteral("}");
        out.longDir = stored;
        // World y runs upwards and page y downwards, so the box's top edge is at h - highY on the
        // page.
        out.hot =
            DemoHotspots(balloons, base.lowX, h - base.highY, base.highX - base.lowX, base.highY - base.lowY);
        return out;
    }
    case 7: {
        // The drawing's extents are its frame.
        const double m = std::max(1.0, 60.0 * w / 4960);
        if (WriteDrawingFile(drawNo, "DXF", DemoDxfPage(w, h, sequence, items), &out)) {
            out.hot = DemoHotspots(balloons, m, m, w - 1 - 2 * m, h - 1 - 2 * m);
            return out;
        }
        break;
    }
    default:
        break;
    }
    // Every third drawing is a file under the data folder, named through the path rule's "}" form.
    if (sequence % 3 == 0 && WriteDrawingFile(drawNo, "PP", pp, &out))
        return out;
    // Reached by PP pages whose sequence is not a multiple of 3, and by any page whose file could
    // not be written.
    out.drawBlob = pp;
    return out;
}

// Moves a page held as a blob into a PP file; one already in a file is left as it is. The work is
// done on a copy, so a failed write leaves the caller's columns unchanged.
bool DemoDrawingInFile(const QString &drawNo, DemoDrawingColumns *columns) {
    if (columns->isDir == QLatin1String("T"))
        return true;
    DemoDrawingColumns file = *columns;
    if (!WriteDrawingFile(drawNo, "PP", columns->drawBlob.toByteArray(), &file))
        return false;
    // The file now holds the page, so the blob becomes NULL.
    file.drawBlob = QVariant();
    *columns = file;
    return true;
}

// Gives a second drawing the picture of the first under its own name. The first must already be in
// a file, and its extension is kept, as the content is the same.
bool DemoDrawingLinked(const QString &drawNo, const DemoDrawingColumns &first, DemoDrawingColumns *out) {
    if (DrawingFolder.isEmpty() || first.isDir != QLatin1String("T"))
        return false;
    const QString extension = ExtensionOf(first.longDir);
    const QByteArray stored = StoredName(drawNo, extension.toLatin1().constData());
    const QString from = DiskPath(first.longDir.toByteArray()), to = DiskPath(stored);
    // A file left by an earlier catalogue in the folder may be a link to another picture.
    QFile::remove(to);
    // A hard link costs no further space; where linking fails, for instance on a file system
    // without links, the file is copied. Neither call replaces an existing file, hence the removal
    // above.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 &&
        !QFile::copy(from, to))
        return false;
    *out = first;
    // The other columns, hotspots included, are shared with the first drawing.
    out->longDir = stored;
    return true;
}

// The result is a little-endian 32-bit page count, then for each page its 32-bit length and its PP
// bytes. Odd notes have two pages, even ones one.
QByteArray DemoNotePages(int note, qint64 parts) {
    const bool small = SmallPages(parts);
    const int w = small ? 438 : 2480, h = small ? 620 : 3508;
    const int pages = 1 + note % 2;
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(pages), out.data());
    for (int p = 0; p < pages; ++p) {
        Canvas c(w, h);
        const double u = w / 2480.0;
        const auto U = [u](double v) { return std::max(1, int(v * u)); };
        c.Rect(U(60), U(60), w - 1 - U(60), h - 1 - U(60), U(10));
        c.Text(U(160), U(160), U(90), QStringLiteral("N%1-%2").arg(note, 4, 10, QLatin1Char('0')).arg(p + 1),
               U(8));
        // A table of values: rows of item numbers and figures.
        const int top = U(420), rowH = U(120), rows = (h - top - U(200)) / rowH;
        // One line more than there are rows, to close the table at the bottom.
        for (int r = 0; r <= rows; ++r)
            c.Line(U(160), top + r * rowH, w - U(160), top + r * rowH, U(4));
        for (int x : {U(160), U(700), U(1500), w - U(160)})
            c.Line(x, top, x, top + rows * rowH, U(4));
        for (int r = 0; r < rows; ++r) {
            c.Text(U(220), top + r * rowH + U(25), U(66), QString::number(r + 1), U(6));
            // The remainders keep this column within 10 to 299 and the next within 1 to 9, the
            // same for a note each time.
            c.Text(U(760), top + r * rowH + U(25), U(66), QString::number(10 + (note * 37 + r * 13) % 290),
                   U(6));
            c.Text(U(1560), top + r * rowH + U(25), U(66), QString::number(1 + (note + r) % 9), U(6));
        }
        const QByteArray pp = Encode(c.image);
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(pp.size()), size.data());
        out += size + pp;
    }
    return out;
}

// ---- the other kinds of page ----

namespace {

// The layout DemoPageImage draws: per item the part's centre, its size, and the balloon.
struct LayoutItem {
    int item, shape;
    // In page pixels with y downwards; r is the balloon's radius, and ex, ey is the point where
    // the leader leaves the part.
    double cx, cy, s, bx, by, r, ex, ey;
};

std::vector<LayoutItem> Layout(int width, int height, int sequence, const QList<int> &items) {
    const double u = width / 4960.0;
    const auto U = [u](double v) { return std::max(1, int(v * u)); };
    const int ax0 = int(width * 0.12), ay0 = int(height * 0.72), ax1 = int(width * 0.84),
              ay1 = int(height * 0.28);
    const int n = std::max<int>(1, int(items.size()));
    const double len = std::hypot(ax1 - ax0, ay1 - ay0);
    const double nx = (ay0 - ay1) / len, ny = (ax1 - ax0) / len;
    std::vector<LayoutItem> out;
    for (int i = 0; i < items.size(); ++i) {
        const double f = (i + 0.5) / n;
        // Cut to whole pixels as on the raster page, then stored as doubles. The leader's start
        // keeps its fraction and may be off the raster one by less than a pixel.
        const int cx = ax0 + int((ax1 - ax0) * f), cy = ay0 + int((ay1 - ay0) * f);
        const int shape = (sequence * 7 + items[i] * 5) % 6;
        const int s = U(150 + (sequence * 13 + items[i] * 29) % 110) * std::min(12, 30 / n + 6) / 12;
        const int side = i % 2 ? 1 : -1;
        const int reach = s + U(380);
        const int bx = cx + int(side * nx * reach), by = cy + int(side * ny * reach);
        const double edge = shape == 5 ? 0.3 : 0.9;
        out.push_back({items[i], shape, double(cx), double(cy), double(s), double(bx), double(by),
                       double(U(72)), cx + side * nx * s * edge, cy + side * ny * s * edge});
    }
    return out;
}

// Where a leader meets its balloon: the numbers inside stay clear of it.
QPointF BalloonEdge(const LayoutItem &l) {
    // The floor of 1 avoids a division by zero should both points coincide.
    const double dx = l.ex - l.bx, dy = l.ey - l.by, d = std::max(1.0, std::hypot(dx, dy));
    return {l.bx + dx * l.r / d, l.by + dy * l.r / d};
}

// The text height of a balloon's number on the DXF pages; its digits (about 0.7 of it) as high as
// the raster pages draw them: nearly the balloon's radius for one digit, less for more.
double TextHeight(const LayoutItem &l) {
    const int digits = int(QByteArray::number(l.item).size());
    // With a radius of 72 this gives 104.4, 90 or 64.8 for one, two or more digits.
    return l.r * (digits == 1 ? 1.45 : digits == 2 ? 1.25 : 0.9);
}

// The page's layout as DGN elements (2D, world units = page pixels, y upwards).
bool WriteDemoDgn(const QString &path, int width, int height, int sequence, const QList<int> &items) {
    // The toolkit has to be started before a file object is made. From there on, f is released on
    // each way out.
    if (!StartDgnToolkit())
        return false;
    dgn::IDgnFile *f = dgn::IDgnFile::Make();
    if (!f || !f->New(QString(), false)) {
        if (f)
            f->Release();
        return false;
    }
    // This helper and the next take page coordinates and flip y themselves, so the calls below
    // read like those of the other page kinds.
    const auto line = [&](double x0, double y0, double x1, double y1, int colour) {
        dgn::ILine2 *l = dgn::ILine2::Make(f, 1, 0);
        *l->GetGeometry() = {{x0, height - y0}, {x1, height - y1}};
        l->SetColor(colour);
        l->Update();
    };
    const auto circle = [&](double x, double y, double r, int colour) {
        dgn::IElA2 *e = dgn::IElA2::Make(f, 1, 0);
        *e->GetGeometry() = {0, 2 * 3.14159265358979, r, r, 0, {x, height - y}};
        e->SetColor(colour);
        e->Update();
    };
    const double m = std::max(1.0, 60.0 * width / 4960);
    line(m, m, width - 1 - m, m, 0);
    line(width - 1 - m, m, width - 1 - m, height - 1 - m, 0);
    line(width - 1 - m, height - 1 - m, m, height - 1 - m, 0);
    line(m, height - 1 - m, m, m, 0);
    for (const LayoutItem &l : Layout(width, height, sequence, items)) {
        const double s = l.s * 0.8;
        // The vector pages simplify the parts: odd shape numbers become circles and even ones
        // squares, at 0.8 of the part's size.
        if (l.shape % 2) {
            circle(l.cx, l.cy, s, 1);
        } else {
            line(l.cx - s, l.cy - s, l.cx + s, l.cy - s, 1);
            line(l.cx + s, l.cy - s, l.cx + s, l.cy + s, 1);
            line(l.cx + s, l.cy + s, l.cx - s, l.cy + s, 1);
            line(l.cx - s, l.cy + s, l.cx - s, l.cy - s, 1);
        }
        const QPointF edge = BalloonEdge(l);
        line(l.ex, l.ey, edge.x(), edge.y(), 3);
        circle(l.bx, l.by, l.r, 3);
        // The item number as a text element in the catalogue's own DGN font, centred in the balloon at
        // the height the raster pages give their numbers.
        const QByteArray label = QByteArray::number(l.item);
        // At radius 72 these factors give about 66, 54 and 40, the raster page's text heights.
        const double th = l.r * (label.size() == 1 ? 0.92 : label.size() == 2 ? 0.75 : 0.56);
        dgn::IText2 *t = dgn::IText2::Make(f, 1, 0);
        t->GetText()->Assign(label.constData());
        dgn::GTEXT2 *g = t->GetGeometry();
        g->font = DemoDgnFontNumber;
        g->height = th;
        g->heightMultiplier = g->lengthMultiplier = th / 0.006; // the multipliers count 0.006 units
        // Measured once text, font and size are set, because the origin is found from the
        // resulting length.
        const double length = t->MeasureLength();
        g->origin = {l.bx - length / 2, height - l.by - th / 2};
        t->SetColor(3);
        t->SetWeight(2);
        t->Update();
    }
    const bool ok = f->SaveAs(path);
    f->Release();
    return ok;
}

// Low byte first, and just the low 16 bits: -86 is written as 0xFFAA, its two's complement, which
// the font heights rely on.
void Le16(QByteArray &d, int v) {
    d.append(char(v & 0xff));
    d.append(char((v >> 8) & 0xff));
}
void Le32(QByteArray &d, qint32 v) {
    Le16(d, v & 0xffff);
    Le16(d, (v >> 16) & 0xffff);
}

// A 16-bit metafile written record by record.
class WmfWriter {
public:
    void Rec(int fn, std::initializer_list<int> words, const QByteArray &tail = {}) {
        // Record sizes count 16-bit words and include the size field (2) and the function number
        // (1): one parameter makes 4 words. An odd tail is rounded up here and padded below, so
        // that the next record starts on a word.
        Le32(m_body, 3 + int(words.size()) + int((tail.size() + 1) / 2));
        Le16(m_body, fn);
        for (int w : words)
            Le16(m_body, w);
        m_body += tail;
        if (tail.size() % 2)
            m_body.append('\0');
    }
    QByteArray Bytes() const {
        QByteArray h;
        Le16(h, 1);
        Le16(h, 9);
        Le16(h, 0x300);
        // The whole length in words: 18 bytes of header, the records, and 6 bytes of end record.
        Le32(h, (18 + m_body.size() + 6) / 2);
        // This count has to follow the number of objects DemoMetafilePage creates.
        Le16(h, 5); // objects: a pen, two brushes, two fonts
        Le32(h, 64);
        Le16(h, 0);
        QByteArray eof;
        // The closing record, 3 words long with function 0.
        Le32(eof, 3);
        Le16(eof, 0);
        return h + m_body + eof;
    }

private:
    QByteArray m_body;
};

} // namespace

QList<DemoBalloon> DemoBalloons(int width, int height, int sequence, const QList<int> &items) {
    QList<DemoBalloon> out;
    for (const LayoutItem &l : Layout(width, height, sequence, items))
        out.append({l.item, l.bx, l.by, l.r, l.cx, l.cy, l.s});
    return out;
}

QByteArray DemoHotspots(const QList<DemoBalloon> &balloons, double x0, double y0, double w, double h) {
    const int n = int(balloons.size());
    QByteArray entries, points;
    // Positions are stored in 1024ths of the box: 310 in a box from 0 to 620 gives 512. Values
    // outside are held to 0 and 1024; the box must not have zero size.
    const auto frac = [](double v, double base, double size) {
        return int(std::clamp((v - base) * 1024 / size, 0.0, 1024.0));
    };
    for (int i = 0; i < n; ++i) {
        const DemoBalloon &b = balloons[i];
        // The key is the line's ITEM_NO as stored: right-aligned in five places.
        QByteArray key = QByteArray::number(b.item).rightJustified(5, ' ').left(7);
        key.resize(8, '\0');
        entries += key;
        // A balloon stands for its line: kinds 1 to 3, whose light colours keep its number readable (kind 0
        // marks areas that are no part), no extra text.
        entries.append(char(1 + i % 3));
        entries.append(char(0));
        // Where the entry's corners start, counted in 16-bit values from 4000. A balloon adds 4
        // corners of 2 values, so the entries hold 4000, 4008, 4016 and so on; the 4 below is the
        // corner count.
        Le16(entries, 4000 + int(points.size() / 2));
        Le16(entries, 4);
        // The box reaches 1.2 radii from the centre, so it covers the ring with a little margin.
        const int l = frac(b.x - b.r * 1.2, x0, w), r = frac(b.x + b.r * 1.2, x0, w);
        const int t = frac(b.y - b.r * 1.2, y0, h), bo = frac(b.y + b.r * 1.2, y0, h);
        // Round the box from the top left corner; any other order could make the outline cross
        // itself.
        for (auto [x, y] : {std::pair{l, t}, {r, t}, {r, bo}, {l, bo}}) {
            Le16(points, x);
            Le16(points, y);
        }
    }
    QByteArray out;
    // The count comes first, then the entries, then all the corners they refer to.
    Le16(out, n);
    return out + entries + points;
}

QByteArray DemoMetafilePage(int width, int height, int sequence, const QList<int> &items) {
    const double u = width / 4960.0;
    const auto U = [u](double v) { return std::max(1, int(v * u)); };
    WmfWriter w;
    w.Rec(0x0103, {8}); // own mapping records, skipped by the view
    // Metafile records hold their parameters in reverse order, so y comes before x, and bottom and
    // right before top and left, here and below.
    w.Rec(0x020C, {height, width});
    // Objects are numbered in the order they are created, and the select records (0x012D) use
    // these numbers, so a new object must not be put in between.
    w.Rec(0x02FA, {0, U(8), 0, 0, 0});   // pen 0: black
    w.Rec(0x02FC, {1, 0, 0, 0});         // brush 1: hollow
    w.Rec(0x02FC, {0, 0xc0c0, 0xff, 0}); // brush 2: light blue parts
    w.Rec(0x012D, {0});
    w.Rec(0x012D, {1});
    const int m = U(60);
    w.Rec(0x041B, {height - 1 - m, width - 1 - m, m, m}); // frame
    for (const LayoutItem &l : Layout(width, height, sequence, items)) {
        w.Rec(0x012D, {2});
        const int s = int(l.s * 0.8);
        if (l.shape % 2)
            w.Rec(0x0418, {int(l.cy) + s, int(l.cx) + s, int(l.cy) - s, int(l.cx) - s});
        else
            w.Rec(0x041B, {int(l.cy) + s, int(l.cx) + s, int(l.cy) - s, int(l.cx) - s});
        // Back to the hollow brush, so that the balloon is not filled like the part.
        w.Rec(0x012D, {1});
        w.Rec(0x0214, {int(l.ey), int(l.ex)});
        const QPointF edge = BalloonEdge(l);
        w.Rec(0x0213, {int(edge.y()), int(edge.x())});
        const int r = int(l.r);
        w.Rec(0x0418, {int(l.by) + r, int(l.bx) + r, int(l.by) - r, int(l.bx) - r});
    }
    // Texts last, centred on the baseline: the numbers as high as on the raster pages (a capital is
    // about 0.72 of the font's height), three digits in a smaller font so they fit the balloon.
    const int large = int(U(72) * 1.2), small = int(U(72) * 0.85);
    w.Rec(0x02FB, {-large, 0, 0, 0, 700, 0, 0, 0, 0, 0x7241, 0x6169, 0x006c}); // font 3: "Arial"
    w.Rec(0x02FB, {-small, 0, 0, 0, 700, 0, 0, 0, 0, 0x7241, 0x6169, 0x006c}); // font 4
    // Centred horizontally (6) on the baseline (24), so the x below is the balloon's centre.
    w.Rec(0x012E, {6 | 24});
    // Transparent background: the text does not paint a box over the balloon.
    w.Rec(0x0102, {1});
    for (const LayoutItem &l : Layout(width, height, sequence, items)) {
        const QByteArray label = QByteArray::number(l.item);
        const bool fits = label.size() < 3;
        w.Rec(0x012D, {fits ? 3 : 4});
        QByteArray text = label;
        // The string must fill whole words, while the count written below is the true length: "7"
        // has count 1 and one padding byte.
        if (text.size() % 2)
            text.append('\0');
        QByteArray rec;
        Le16(rec, int(label.size()));
        rec += text;
        // Half the capital height of 0.72 below the centre: at 86 the baseline lies about 31
        // pixels down, which centres the digits.
        Le16(rec, int(l.by + 0.36 * (fits ? large : small)));
        Le16(rec, int(l.bx));
        w.Rec(0x0521, {}, rec);
    }
    // 76 bytes precede the metafile, with the page's width and height as little-endian numbers at
    // offsets 16 and 20.
    QByteArray out(76, '\0');
    out[0] = 'Q';
    out[1] = 'Q';
    out[2] = 1;
    qToLittleEndian<qint32>(width, out.data() + 16);
    qToLittleEndian<qint32>(height, out.data() + 20);
    qToLittleEndian<qint32>(300, out.data() + 56);
    return out + w.Bytes();
}

QByteArray DemoTiffPage(const QImage &page) {
    // 300 dots per inch for the full page; the small pages of the tests are 150.
    return EncodeG4Tiff(page, page.width() >= 2000 ? 300 : 150);
}

QByteArray DemoDxfPage(int width, int height, int sequence, const QList<int> &items) {
    const double u = width / 4960.0;
    const auto U = [u](double v) { return std::max(1.0, v * u); };
    // DXF is pairs of lines, a group code and its value. The layers are declared first, with their
    // colours under code 62, and the entities below name them under code 8.
    QByteArray out = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                     "0\nLAYER\n2\nFRAME\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                     "0\nLAYER\n2\nPARTS\n70\n0\n62\n5\n6\nCONTINUOUS\n"
                     "0\nLAYER\n2\nBALLOONS\n70\n0\n62\n1\n6\nCONTINUOUS\n"
                     "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // DXF counts y upwards, so y is mirrored at the page height.
    const auto Y = [height](double y) { return height - y; };
    const auto line = [&](const char *layer, double x0, double y0, double x1, double y1) {
        // QString::arg writes numbers with a decimal point whatever the locale, as DXF requires.
        out += QStringLiteral("0\nLINE\n8\n%1\n10\n%2\n20\n%3\n11\n%4\n21\n%5\n")
                   .arg(QLatin1String(layer))
                   .arg(x0)
                   .arg(Y(y0))
                   .arg(x1)
                   .arg(Y(y1))
                   .toLatin1();
    };
    const auto circle = [&](const char *layer, double x, double y, double r) {
        out += QStringLiteral("0\nCIRCLE\n8\n%1\n10\n%2\n20\n%3\n40\n%4\n")
                   .arg(QLatin1String(layer))
                   .arg(x)
                   .arg(Y(y))
                   .arg(r)
                   .toLatin1();
    };
    // DemoDrawing computes the same margin for this kind's hotspots.
    const double m = U(60);
    line("FRAME", m, m, width - 1 - m, m);
    line("FRAME", width - 1 - m, m, width - 1 - m, height - 1 - m);
    line("FRAME", width - 1 - m, height - 1 - m, m, height - 1 - m);
    line("FRAME", m, height - 1 - m, m, m);
    for (const LayoutItem &l : Layout(width, height, sequence, items)) {
        const double s = l.s * 0.8;
        if (l.shape % 2) {
            circle("PARTS", l.cx, l.cy, s);
        } else {
            line("PARTS", l.cx - s, l.cy - s, l.cx + s, l.cy - s);
            line("PARTS", l.cx + s, l.cy - s, l.cx + s, l.cy + s);
            line("PARTS", l.cx + s, l.cy + s, l.cx - s, l.cy + s);
            line("PARTS", l.cx - s, l.cy + s, l.cx - s, l.cy - s);
        }
        const QPointF edge = BalloonEdge(l);
        line("BALLOONS", l.ex, l.ey, edge.x(), edge.y());
        circle("BALLOONS", l.bx, l.by, l.r);
        // Code 72 with value 1 centres the text, and readers then place it by the second point, 11
        // and 21; both points are therefore given the same place. The baseline lies 0.36 of the
        // height below the balloon's centre, about 37.6 for a height of 104.4.
        out += QStringLiteral("0\nTEXT\n8\nBALLOONS\n10\n%1\n20\n%2\n40\n%3\n1\n%4\n72\n1\n11\n%1\n21\n%2\n")
                   .arg(l.bx)
                   .arg(Y(l.by + 0.36 * TextHeight(l)))
                   .arg(TextHeight(l))
                   .arg(l.item)
                   .toLatin1();
    }
    out += "0\nENDSEC\n0\nEOF\n";
    return out;
}
