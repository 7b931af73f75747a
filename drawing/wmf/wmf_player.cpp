/*
 * Replays the records of a 16-bit metafile on a QPainter. Play checks the header, walks the
 * records by their word counts, wraps the parameters in bounds-checked Params and hands them to a
 * Player, passing over records that set the mapping. The Player holds the graphics state, its
 * saved copies and a table of objects that records address by slot number. Pen, brush and raster
 * mode go to the painter when they change, while the clip waits for the next record that draws.
 * One WorkMeter serves the whole play, and a refused cost ends it.
 */
#include "drawing/wmf/wmf_player.h"

#include "drawing/draw_budget.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <queue>
#include <vector>

namespace {

enum : unsigned {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kSetRop2 = 0x0104,
    kSelectClipRegion = 0x012C,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kRestoreDc = 0x0127,
    kDeleteObject = 0x01F0,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePen = 0x02FA,
    kCreateFont = 0x02FB,
    kCreateBrush = 0x02FC,
    kCreatePalette = 0x00F7,
    kCreatePatternBrush = 0x01F9,
    kDibCreatePatternBrush = 0x0142,
    kCreateRegion = 0x06FF,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kExtTextOut = 0x0A32,
    kDibBitBlt = 0x0940,
    kDibStretchBlt = 0x0B41,
    kStretchDib = 0x0F43,
};

// One record's parameters, read with bounds checks (out-of-range reads give 0 and mark it bad).
class Params {
public:
    explicit Params(QByteArrayView p) : m_p(p) {}
    // `word` counts from the first parameter, behind the record's size and function. The bad mark
    // is not cleared again, so a caller can read several values and test Bad once at the end.
    std::int16_t S(int word) {
        const int at = word * 2;
        if (at < 0 || at + 2 > m_p.size()) {
            m_bad = true;
            return 0;
        }
        return std::int16_t(std::uint16_t(std::uint8_t(m_p[at]) | (std::uint8_t(m_p[at + 1]) << 8)));
    }
    std::uint16_t U(int word) { return std::uint16_t(S(word)); }
    // Red and green share the first word and blue is the low byte of the second: 0x8040 and 0x0020
    // give red 64, green 128, blue 32.
    QColor Color(int word) {
        const std::uint16_t a = U(word), b = U(word + 1);
        return QColor(a & 0xff, a >> 8, b & 0xff);
    }
    // The start is counted in words but the length in bytes. The result borrows the metafile's
    // bytes and copies nothing.
    QByteArrayView Bytes(int word, int count) {
        const int at = word * 2;
        if (count < 0 || at < 0 || at + count > m_p.size()) {
            m_bad = true;
            return {};
        }
        return m_p.sliced(at, count);
    }
    int Words() const { return int(m_p.size() / 2); }
    bool Bad() const { return m_bad; }

private:
    QByteArrayView m_p;
    bool m_bad = false;
};

// One entry of the object table; `kind` says which of the other fields hold something. Other only
// occupies a slot, and selecting it changes nothing in the state.
struct Obj {
    enum Kind { Pen, Brush, Font, Region, Other } kind = Other;
    QPen pen;
    QBrush brush;
    QRegion region;
    QFont font;
    double escapement = 0; // tenths of a degree
    int fontHeight = 12;
};

// A save record copies this whole and a restore puts it back, so a setting that must survive that
// pair belongs here. The object table stays outside and is not affected by either.
struct State {
    // Width 0 makes Qt draw a line one device pixel wide at any scale.
    QPen pen{Qt::black, 0};
    QBrush brush{Qt::white};
    QFont font;
    int fontHeight = 12;
    double escapement = 0;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool opaqueBk = true;
    unsigned textAlign = 0;
    Qt::FillRule fill = Qt::OddEvenFill;
    // Set by kMoveTo, moved on by kLineTo, and both used and advanced by text whose alignment has
    // the lowest bit set.
    QPointF cp;
    std::optional<QRegion> clip; // in logical units; none: the whole view
    QPainter::CompositionMode rop = QPainter::CompositionMode_SourceOver;
};

// A binary raster operation (SetROP2) as the painter's composition mode.
QPainter::CompositionMode Rop2Mode(unsigned rop) {
    using P = QPainter;
    // 13, the plain copy of the pen, and numbers outside 1 to 16 take the default.
    switch (rop) {
    case 1:
        return P::RasterOp_ClearDestination; // black
    case 2:
        return P::RasterOp_NotSourceAndNotDestination;
    case 3:
        return P::RasterOp_NotSourceAndDestination;
    case 4:
        return P::RasterOp_NotSource;
    case 5:
        return P::RasterOp_SourceAndNotDestination;
    case 6:
        return P::RasterOp_NotDestination;
    case 7:
        return P::RasterOp_SourceXorDestination;
    case 8:
        return P::RasterOp_NotSourceOrNotDestination;
    case 9:
        return P::RasterOp_SourceAndDestination;
    case 10:
        return P::RasterOp_NotSourceXorDestination;
    case 11:
        return P::CompositionMode_Destination; // nothing changes
    case 12:
        return P::RasterOp_NotSourceOrDestination;
    case 14:
        return P::RasterOp_SourceOrNotDestination;
    case 15:
        return P::RasterOp_SourceOrDestination;
    case 16:
        return P::RasterOp_SetDestination; // white
    default:
        return P::CompositionMode_SourceOver;
    }
}

// A region object: its scans of left-right pairs.
QRegion RegionOf(Params &a) {
    // Word 5 gives the number of scans and word 11 starts the first. A scan of count 2, top 10,
    // bottom 20, left 5, right 30 adds a rectangle 25 wide and 10 high at (5, 10).
    QRegion region;
    const int scans = a.U(5);
    int at = 11;
    for (int i = 0; i < scans && at + 3 <= a.Words(); ++i) {
        const int count = a.U(at), top = a.S(at + 1), bottom = a.S(at + 2);
        at += 3;
        // Both loops also stop at the end of the record, whatever the counts claim, and pairs
        // without any width or height add nothing.
        for (int k = 0; k + 1 < count && at + 1 < a.Words(); k += 2, at += 2) {
            const int left = a.S(at), right = a.S(at + 1);
            if (right > left && bottom > top)
                region += QRect(left, top, right - left, bottom - top);
        }
        ++at; // the count again
    }
    return region;
}

QRectF Box(Params &p, int first) { // bottom, right, top, left from `first`
    // Sorting the corners gives a box with no negative side even when the record has it turned
    // over. Missing words read as 0 and mark `p`.
    const double b = p.S(first), r = p.S(first + 1), t = p.S(first + 2), l = p.S(first + 3);
    return QRectF(QPointF(std::min(l, r), std::min(t, b)), QPointF(std::max(l, r), std::max(t, b)));
}

// One byte becomes one character whatever character set the font names, so the text's length
// equals the record's byte count, which the list of advances is matched against.
QString Text(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.data(), bytes.size());
}

// A device-independent bitmap as an image: the header and the pixels with a file header put in front.
QImage DibImage(QByteArrayView dib) {
    // The header fields below are read at fixed offsets up to byte 35, and u32 checks no bounds
    // itself.
    if (dib.size() < 40)
        return {};
    auto u32 = [&](int at) {
        return std::uint32_t(std::uint8_t(dib[at])) | std::uint32_t(std::uint8_t(dib[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(dib[at + 2])) << 16 |
               std::uint32_t(std::uint8_t(dib[at + 3])) << 24;
    };
    const std::uint32_t headerSize = u32(0);
    if (headerSize < 40 || headerSize > std::uint32_t(dib.size()))
        return {};
    const int bits = std::uint8_t(dib[14]) | std::uint8_t(dib[15]) << 8;
    const std::uint32_t compression = u32(16), used = u32(32);
    // Up to 8 bits a pixel there is a colour table, of full size when the used count is 0: 8 bits
    // then mean 256 entries. Deeper bitmaps have only the entries they declare.
    std::uint64_t colours = bits <= 8 ? (used ? used : (1u << bits)) : used;
    // Where the pixels start in the file being built: a 40-byte header with 256 colours gives 14 +
    // 40 + 1024 = 1078. Compression 3 with a 40-byte header adds three 4-byte colour masks. The
    // 64-bit sum cannot wrap on a huge declared count.
    std::uint64_t offset = 14 + headerSize + colours * 4 + (compression == 3 && headerSize == 40 ? 12 : 0);
    if (offset > std::uint64_t(dib.size()) + 14)
        return {};
    // The file header is 14 bytes: the two letters, then the total size, a reserved zero and the
    // pixel offset, each in four little-endian bytes.
    QByteArray file("BM", 2);
    const std::uint32_t total = std::uint32_t(dib.size()) + 14;
    for (std::uint32_t v : {total, 0u, std::uint32_t(offset)})
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xff));
    file.append(dib.data(), dib.size());
    return QImage::fromData(file, "BMP");
}

// Records that put something on the page (and so need the clip as it stands).
bool Draws(unsigned fn) {
    // A record that draws must be listed here as well as in Record, or it would be drawn under the
    // clip that was in force before the latest change.
    switch (fn) {
    case kLineTo:
    case kPolygon:
    case kPolyline:
    case kPolyPolygon:
    case kRectangle:
    case kEllipse:
    case kRoundRect:
    case kArc:
    case kPie:
    case kChord:
    case kSetPixel:
    case kTextOut:
    case kExtTextOut:
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib:
        return true;
    default:
        return false;
    }
}

// A clip region of more rectangles than this is not taken (the clip stays as it was).
constexpr int kMostClipRects = 50'000;

// Carries out records one at a time, in file order, since each may depend on the state and slots
// left by earlier ones. The painter and the meter are held by reference and must outlive it.
class Player {
public:
    // A clip already on the painter is remembered in device pixels, so the metafile's own clip can
    // only narrow it. Without this, a file could draw outside the target that Render has clipped
    // to.
    Player(QPainter &p, drawbudget::WorkMeter &meter) : m_p(p), m_meter(meter) {
        if (m_p.hasClipping())
            m_viewClip = m_p.worldTransform().map(m_p.clipRegion());
        Apply();
    }
    ~Player() { m_p.setCompositionMode(QPainter::CompositionMode_SourceOver); }

    bool Record(unsigned fn, Params &a);

private:
    // Needed after each change to the pen, brush or raster mode in m_s. Text settings are read by
    // DrawText when it runs, and the clip goes through ApplyClip.
    void Apply() {
        m_p.setPen(m_s.pen);
        QBrush brush = m_s.brush;
        // Pattern brushes repeat in device pixels, whatever the mapping.
        if (brush.style() == Qt::TexturePattern) {
            const QTransform w = m_p.worldTransform();
            // The lengths of the mapped unit vectors are the scales of the two axes. The brush
            // takes their inverse: at 4 device pixels a unit it is scaled by 0.25, so one pattern
            // pixel covers one device pixel. A length of 0 has no inverse and is passed over.
            const double sx = std::hypot(w.m11(), w.m12()), sy = std::hypot(w.m21(), w.m22());
            if (sx > 0 && sy > 0)
                brush.setTransform(QTransform::fromScale(1 / sx, 1 / sy));
        }
        m_p.setBrush(brush);
        m_p.setCompositionMode(m_s.rop);
    }
    // The clip changed: it is set on the painter before the next record that draws, so a run of
    // clip records costs one update of the region each.
    void ClipChanged() { m_clipDirty = true; }
    // The clip set on the painter as a region in device pixels: a region of many rectangles clips
    // at the cost of its rectangles, where the same as a path is filled anew by every drawing.
    void ApplyClip() {
        m_clipDirty = false;
        // Without a clip from the metafile, the one the painter came with is put back rather than
        // all clipping removed.
        if (!m_s.clip) {
            if (m_viewClip)
                SetDeviceClip(*m_viewClip);
            else
                m_p.setClipping(false);
            return;
        }
        // m_s.clip stays in logical units, as the clip records combine it there, and is mapped
        // only at this point.
        QRegion device = m_p.worldTransform().map(*m_s.clip);
        if (m_viewClip)
            device &= *m_viewClip;
        SetDeviceClip(device);
    }
    void SetDeviceClip(const QRegion &device) {
        const QTransform world = m_p.worldTransform();
        // setClipRegion reads its region through the current transform, so the transform is taken
        // off while device pixels are passed and put back for the drawing that follows.
        m_p.resetTransform();
        m_p.setClipRegion(device);
        m_p.setWorldTransform(world);
    }
    // Sets the clip to `r` unless it has grown beyond what a clip can hold (then the clip stays).
    void SetClip(QRegion r) {
        if (r.rectCount() <= kMostClipRects)
            m_s.clip = std::move(r);
        ClipChanged();
    }
    // The clip as a region, the whole logical plane when none is set.
    QRegion Clip() const { return m_s.clip ? *m_s.clip : QRegion(-32768, -32768, 65536, 65536); }
    void Blit(unsigned fn, Params &a);
    // A new object takes the lowest free slot of the table, as the records that select and
    // delete it count on.
    int FreeSlot() {
        // m_free has its smallest number on top: after slots 5 and 2 are emptied, the next objects
        // take 2, then 5, and only then does the table grow.
        if (!m_free.empty()) {
            const int slot = m_free.top();
            m_free.pop();
            return slot;
        }
        m_objects.emplace_back();
        return int(m_objects.size() - 1);
    }
    void Add(Obj o) {
        // Records name a slot in one 16-bit word, so the table stops growing at 65535 entries.
        // Past that a new object is dropped unless an emptied slot can take it.
        if (m_free.empty() && m_objects.size() >= 65535)
            return;
        m_objects[std::size_t(FreeSlot())] = std::move(o);
    }
    void Delete(std::size_t i) {
        // Deleting an empty slot does nothing; otherwise its number would enter m_free twice and
        // be given to two objects. A pen, brush or font in use survives deletion, because m_s
        // holds a copy.
        if (i < m_objects.size() && m_objects[i]) {
            m_objects[i].reset();
            m_free.push(int(i));
        }
    }
    // False when the text is over the budget of the paint (nothing drawn).
    bool DrawText(double x, double y, const QString &text, const std::vector<int> &dx = {});
    void DrawArc(unsigned fn, Params &a);

    // The work (drawbudget::kWorkUnits) of drawing `shape`: its points and the length of its edges
    // on the device and, for a fill, every edge on every row it crosses. A fill of many points is
    // drawn without antialiasing: an antialiased fill whose edges cross each other costs about
    // 10 us per edge and row.
    bool TakeShape(const QPolygonF &shape, bool filled) {
        const QTransform &t = m_p.worldTransform();
        // With no device to ask, a square of 4096 pixels stands in for it.
        const QRectF device = m_p.device() ? QRectF(0, 0, m_p.device()->width(), m_p.device()->height())
                                           : QRectF(0, 0, 4096, 4096);
        const double diagonal = device.width() + device.height();
        double length = 0;
        for (qsizetype i = 1; i < shape.size(); ++i) {
            const QPointF d = t.map(shape[i]) - t.map(shape[i - 1]);
            // An edge counts as its horizontal plus vertical extent, capped at the device's width
            // plus height, so a point far outside costs no more than one crossing of the device.
            length += std::min(diagonal, std::abs(d.x()) + std::abs(d.y()));
        }
        const QRectF seen = t.mapRect(shape.boundingRect()).intersected(device);
        const double rows = seen.isValid() ? seen.height() : 0;
        // A filled square of four points, 100 pixels a side and wholly on the device, has three
        // measured edges and 100 rows: 160 + 1200 + 2400 = 3760 units.
        double work = 40 * double(shape.size()) + 4 * length;
        if (filled)
            work += 6 * double(shape.size()) * rows;
        // The cap keeps the conversion to a 64-bit integer in range.
        return m_meter.Take(std::int64_t(std::min(work, 1e15)));
    }
    // Draws a fill of `points`, without antialiasing when they are many.
    template <class Draw> void Fill(qsizetype points, Draw &&draw) {
        // The hint is put back as it was found, so the lines and shapes that follow keep the
        // caller's choice of smoothing.
        const bool smooth = m_p.testRenderHint(QPainter::Antialiasing);
        if (points > kMostSmoothFill)
            m_p.setRenderHint(QPainter::Antialiasing, false);
        draw();
        m_p.setRenderHint(QPainter::Antialiasing, smooth);
    }
    static constexpr qsizetype kMostSmoothFill = 64;

    QPainter &m_p;
    drawbudget::WorkMeter &m_meter;
    std::optional<QRegion> m_viewClip; // in device pixels
    bool m_clipDirty = false;
    State m_s;
    std::vector<State> m_saved;
    std::vector<std::optional<Obj>> m_objects;
    std::priority_queue<int, std::vector<int>, std::greater<int>> m_free; // emptied slots
};

// Works in a transform moved to the reference point and turned by the escapement, so the offsets
// run along the text's own axes. The painter is saved around it; what must outlast the call, the
// moved point, is kept in m_s.
bool Player::DrawText(double x, double y, const QString &text, const std::vector<int> &advances) {
    if (text.isEmpty())
        return true;
    m_p.save();
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p.setFont(m_s.font);
    const QFontMetricsF fm(m_s.font);
    // The lowest alignment bit makes the text start at m_s.cp and ignore the point in the record.
    const bool updateCp = m_s.textAlign & 1;
    if (updateCp) {
        x = m_s.cp.x();
        y = m_s.cp.y();
    }
    // Advances count only when there is at least one for each character; a shorter list falls back
    // to the font's own widths.
    const bool spaced = advances.size() >= std::size_t(text.size());
    double w = 0;
    if (spaced)
        for (qsizetype i = 0; i < text.size(); ++i)
            w += advances[std::size_t(i)];
    else
        w = fm.horizontalAdvance(text);
    // Offsets from the reference point to the start of the baseline; by default the point is the
    // top left corner, so the baseline lies one ascent below it. For a width of 50, alignment 6
    // gives dx = -25 and alignment 2 gives -50. Values 6 and 24 are tested before 2 and 8, because
    // they contain those bits.
    double dx = 0, dy = fm.ascent();
    if ((m_s.textAlign & 6) == 6)
        dx = -w / 2;
    else if (m_s.textAlign & 2)
        dx = -w;
    if ((m_s.textAlign & 24) == 24)
        dy = 0;
    else if (m_s.textAlign & 8)
        dy = -fm.descent();
    m_p.translate(x, y);
    // The escapement turns counterclockwise and rotate() clockwise, hence the minus: 900 turns the
    // text by 90 degrees, so that it runs upwards.
    if (m_s.escapement != 0)
        m_p.rotate(-m_s.escapement / 10.0);
    if (m_s.opaqueBk)
        m_p.fillRect(QRectF(dx, dy - fm.ascent(), w, fm.height()), m_s.bkColor);
    m_p.setPen(m_s.textColor);
    // Each glyph costs its cell in device pixels (within the device).
    const QRectF cell = m_p.worldTransform().mapRect(QRectF(0, 0, fm.maxWidth(), fm.height()));
    const double side = m_p.device() ? std::max(m_p.device()->width(), m_p.device()->height()) : 4096;
    const double pixels = std::min(cell.width(), side) * std::min(cell.height(), side);
    // Each character is charged 40 units plus the widest cell's pixels: 10 characters in cells of
    // 20 by 30 pixels cost 10 * (40 + 600) = 6400. This exit needs its own restore to balance the
    // save above.
    if (!m_meter.Take(std::int64_t(double(text.size()) * (40 + pixels)))) {
        m_p.restore();
        return false;
    }
    // Placed one character at a time, since drawing the whole string would use the font's advances
    // instead of the record's.
    if (spaced) {
        double at = dx;
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_p.drawText(QPointF(at, dy), QString(text[i]));
            at += advances[std::size_t(i)];
        }
    } else {
        m_p.drawText(QPointF(dx, dy), text);
    }
    m_p.restore();
    // Done after restore() and in m_s, which the painter's restore does not touch. Left-aligned
    // text moves the point on by its width; right-aligned and centred text, both with bit 2 set,
    // leave it in place.
    if (updateCp)
        m_s.cp.rx() += (m_s.textAlign & 2) ? 0 : w;
    return true;
}

// The points are stored y before x: the end in words 0 and 1, the start in 2 and 3, and the box
// from word 4.
void Player::DrawArc(unsigned fn, Params &a) {
    const QPointF end(a.S(1), a.S(0)), start(a.S(3), a.S(2));
    const QRectF r = Box(a, 4);
    if (a.Bad() || r.width() <= 0 || r.height() <= 0)
        return;
    const QPointF c = r.center();
    auto angle = [&](QPointF p) {
        // arcTo expects angles as if the ellipse were a circle, so each offset is multiplied by
        // the other side's length. In a 200 by 100 box, a point 100 right of and 50 below the
        // centre gives atan2(-10000, 10000), or -45 degrees. The minus is there because y runs
        // downwards while angles run counterclockwise.
        return std::atan2(-(p.y() - c.y()) * r.width(), (p.x() - c.x()) * r.height()) * 180 /
               std::numbers::pi;
    };
    const double a0 = angle(start);
    double span = angle(end) - a0;
    // Keeps the sweep counterclockwise from start to end: a start at 90 and an end at 0 give -90,
    // hence 270. Equal angles give 0 and so a full turn.
    while (span <= 0)
        span += 360;
    QPainterPath path;
    // A pie starts at the centre, so the arc and the closing line draw its two radii. A chord
    // starts on the curve and is closed straight across.
    if (fn == kPie) {
        path.moveTo(c);
        path.arcTo(r, a0, span);
    } else {
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, span);
    }
    // An arc is only stroked, since drawPath would also fill it with the current brush.
    if (fn == kArc) {
        m_p.strokePath(path, m_s.pen);
        return;
    }
    path.closeSubpath();
    m_p.drawPath(path);
}

// A blit without a bitmap: the target filled by the raster operation from the brush alone.
void Player::Blit(unsigned fn, Params &a) {
    // The operation is 32 bits, low word first. Its third byte says how brush, source and target
    // combine, and that byte alone picks the case below: 0x005A0049 selects 0x5A.
    const std::uint32_t rop = std::uint32_t(a.U(0)) | std::uint32_t(a.U(1)) << 16;
    // The stretching form also carries a source height and width, so its target starts two words
    // later, in words 7 to 10 instead of 5 to 8.
    const int first = fn == kDibBitBlt ? 5 : 7; // height, width, y, x
    const QRectF target = QRectF(a.S(first + 3), a.S(first + 2), a.S(first + 1), a.S(first)).normalized();
    if (a.Bad() || target.isEmpty())
        return;
    m_p.save();
    switch ((rop >> 16) & 0xff) {
    case 0x00: // black
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_p.fillRect(target, Qt::black);
        break;
    case 0xFF: // white
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_p.fillRect(target, Qt::white);
        break;
    case 0x55: // the target inverted
        m_p.setCompositionMode(QPainter::RasterOp_NotDestination);
        m_p.fillRect(target, Qt::black);
        break;
    case 0x5A: // the brush xor the target
        m_p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        m_p.fillRect(target, m_p.brush());
        break;
    case 0xAA: // the target unchanged
        break;
    default: // the brush copied
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_p.fillRect(target, m_p.brush());
        break;
    }
    m_p.restore();
}

// False ends the play: the budget refused the work, a count did not fit the record, or a parameter
// lay outside it. Whatever the record had already drawn or changed by then stays.
bool Player::Record(unsigned fn, Params &a) {
    if (m_clipDirty && Draws(fn)) {
        // A new clip costs the painter a pass over the device and tables by its rectangles (about
        // 1.5 us a rectangle in a release build, several times that under the sanitizers).
        const qint64 area = m_p.device() ? qint64(m_p.device()->width()) * m_p.device()->height() : 1 << 24;
        // On an 800 by 600 device, a clip of 10 rectangles costs 480000 / 64 + 3000 = 10500 units.
        // Having no clip counts as one rectangle.
        if (!m_meter.Take(area / 64 + 300 * (m_s.clip ? m_s.clip->rectCount() : 1)))
            return false;
        ApplyClip();
    }
    switch (fn) {
    case kSaveDc:
        // Deeper saves are ignored, which bounds the memory that m_saved can take.
        if (m_saved.size() < 1024)
            m_saved.push_back(m_s);
        break;
    case kRestoreDc: {
        int n = a.S(0);
        // A negative number counts back from the latest save and a positive one from the first:
        // with three saved, -1 gives index 2 and 1 gives index 0. Zero becomes -1 and is ignored,
        // as is a number beyond the stack.
        int index = n < 0 ? int(m_saved.size()) + n : n - 1;
        if (index >= 0 && index < int(m_saved.size())) {
            m_s = m_saved[std::size_t(index)];
            // Drops the restored state and those saved after it, so the copy into m_s has to come
            // first.
            m_saved.resize(std::size_t(index));
            Apply();
            ClipChanged();
        }
        break;
    }
    case kSetBkMode:
        m_s.opaqueBk = a.U(0) == 2;
        break;
    case kSetPolyFillMode:
        m_s.fill = a.U(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case kSetTextAlign:
        m_s.textAlign = a.U(0);
        break;
    case kSetBkColor:
        m_s.bkColor = a.Color(0);
        break;
    case kSetTextColor:
        m_s.textColor = a.Color(0);
        break;
    case kCreatePen: {
        Obj o;
        o.kind = Obj::Pen;
        const unsigned style = a.U(0) & 0xf;
        // The width is stored as a point whose second word, word 2, is not read, so the colour
        // starts at word 3.
        const int width = std::abs(a.S(1));
        o.pen = QPen(a.Color(3), width);
        // A width of 0 stays one device pixel at any zoom, while other widths scale with the
        // drawing.
        o.pen.setCosmetic(width == 0);
        static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                              Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
        o.pen.setStyle(style < 7 ? styles[style] : Qt::SolidLine);
        Add(o);
        break;
    }
    case kCreateBrush: {
        Obj o;
        o.kind = Obj::Brush;
        // Style 1 paints nothing and 2 is a hatch, whose number is in word 3. Other styles, and
        // hatch numbers above 5, become a solid fill of the colour.
        const unsigned style = a.U(0);
        if (style == 1) {
            o.brush = Qt::NoBrush;
        } else if (style == 2) {
            static const Qt::BrushStyle hatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                   Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            const unsigned h = a.U(3);
            o.brush = QBrush(a.Color(1), h < 6 ? hatch[h] : Qt::SolidPattern);
        } else {
            o.brush = QBrush(a.Color(1));
        }
        Add(o);
        break;
    }
    case kCreateFont: {
        Obj o;
        o.kind = Obj::Font;
        // The sign, which tells cell height from character height, is dropped and both are used as
        // a pixel size. Zero asks for a default, taken as 12 here, because a pixel size must be
        // above 0.
        const int height = std::abs(a.S(0));
        o.fontHeight = height == 0 ? 12 : height;
        o.escapement = a.S(2);
        // The face name starts at word 9 and has at most 32 bytes. In a record of fewer than 9
        // words the count is negative, which Bytes refuses and marks as bad.
        const QByteArrayView face = a.Bytes(9, std::min(32, int(a.Words() - 9) * 2));
        QString name = Text(face);
        name.truncate(name.indexOf(QChar(0)) < 0 ? name.size() : name.indexOf(QChar(0)));
        o.font = QFont(name.isEmpty() ? QStringLiteral("Liberation Sans") : name);
        o.font.setPixelSize(std::clamp(o.fontHeight, 1, 100000));
        const int weight = a.S(4);
        o.font.setBold(weight >= 600);
        // The style flags are single bytes, two to a word: italic is the low byte of word 5,
        // underline its high byte, and strike-out the low byte of word 6.
        o.font.setItalic(a.U(5) & 0xff);
        o.font.setUnderline(a.U(5) >> 8);
        o.font.setStrikeOut(a.U(6) & 0xff);
        Add(o);
        break;
    }
    case kDibCreatePatternBrush: {
        Obj o;
        o.kind = Obj::Brush;
        const QImage image = DibImage(a.Bytes(2, (a.Words() - 2) * 2));
        // A bitmap that cannot be read still makes a brush, so the object takes its slot and later
        // slot numbers agree with the file.
        o.brush = image.isNull() ? QBrush(Qt::black) : QBrush(image);
        Add(o);
        break;
    }
    case kCreatePatternBrush: {
        // A device-dependent bitmap: its header, 18 bytes reserved, then rows of bits (0 the text
        // colour, 1 the background for one-bit bitmaps).
        Obj o;
        o.kind = Obj::Brush;
        const int w = a.S(1), h = a.S(2), stride = a.S(3), bits = std::uint8_t(a.U(4) >> 8);
        const QByteArrayView rows = a.Bytes(16, std::max(0, stride) * std::max(0, h));
        // Testing the stride against the width keeps the row copy inside the data: 10 pixels need
        // 2 bytes, and a stride of 1 fails as 8 < 10. Rows are copied singly because QImage aligns
        // its lines to 4 bytes whatever the stride.
        if (bits == 1 && w > 0 && h > 0 && w <= 64 && h <= 64 && stride * 8 >= w && !a.Bad()) {
            QImage image(w, h, QImage::Format_Mono);
            // The colours are those in force when the brush is made; changing them later does not
            // alter it.
            image.setColorTable({m_s.textColor.rgb(), m_s.bkColor.rgb()});
            for (int y = 0; y < h; ++y)
                std::memcpy(image.scanLine(y), rows.data() + y * stride, std::size_t((w + 7) / 8));
            o.brush = QBrush(image);
        } else {
            o.brush = QBrush(Qt::black);
        }
        Add(o);
        break;
    }
    case kCreateRegion: {
        Obj o;
        o.kind = Obj::Region;
        o.region = RegionOf(a);
        Add(o);
        break;
    }
    case kCreatePalette:
        // Nothing uses the palette, but it must take a slot, or the objects after it would get
        // numbers other than the file expects.
        Add(Obj{});
        break;
    case kSetRop2:
        m_s.rop = Rop2Mode(a.U(0));
        Apply();
        break;
    case kSelectClipRegion: {
        // A number that names no region, because the slot is empty, out of range or of another
        // kind, removes the clip.
        const std::size_t i = a.U(0);
        if (i < m_objects.size() && m_objects[i] && m_objects[i]->kind == Obj::Region)
            SetClip(m_objects[i]->region);
        else
            m_s.clip.reset(); // no region: the clip goes
        ClipChanged();
        break;
    }
    case kIntersectClipRect:
    case kExcludeClipRect: {
        const QRect r = Box(a, 0).toRect();
        if (a.Bad())
            break;
        // With no clip set, Clip() gives the whole 16-bit plane, so an exclusion has something to
        // be cut out of.
        SetClip(fn == kIntersectClipRect ? Clip().intersected(r) : Clip().subtracted(r));
        break;
    }
    case kSelectObject: {
        const std::size_t i = a.U(0);
        // The object is copied into the part of the state that its kind names; an empty slot
        // changes nothing. A font also brings its height and escapement, which QFont does not
        // hold.
        if (i < m_objects.size() && m_objects[i]) {
            const Obj &o = *m_objects[i];
            if (o.kind == Obj::Pen)
                m_s.pen = o.pen;
            else if (o.kind == Obj::Brush)
                m_s.brush = o.brush;
            else if (o.kind == Obj::Region)
                SetClip(o.region);
            else if (o.kind == Obj::Font) {
                m_s.font = o.font;
                m_s.fontHeight = o.fontHeight;
                m_s.escapement = o.escapement;
            }
            Apply();
        }
        break;
    }
    case kDeleteObject: {
        Delete(a.U(0));
        break;
    }
    case kMoveTo:
        // A single point is stored y first, while the points of polygons are stored x first.
        m_s.cp = QPointF(a.S(1), a.S(0));
        break;
    case kLineTo: {
        const QPointF to(a.S(1), a.S(0));
        m_p.drawLine(m_s.cp, to);
        m_s.cp = to;
        break;
    }
    case kPolygon:
    case kPolyline: {
        const int n = a.U(0);
        // Tested before reserve(), so that a false count does not cause a large allocation for a
        // short record.
        if (n > a.Words())
            return false;
        QPolygonF poly;
        poly.reserve(n);
        for (int i = 0; i < n; ++i)
            poly << QPointF(a.S(1 + 2 * i), a.S(2 + 2 * i));
        if (!TakeShape(poly, fn == kPolygon))
            return false;
        if (fn == kPolyline)
            m_p.drawPolyline(poly);
        else
            Fill(n, [&] { m_p.drawPolygon(poly, m_s.fill); });
        break;
    }
    case kPolyPolygon: {
        const int polys = a.U(0);
        if (polys > a.Words())
            return false;
        // The counts fill words 1 to `polys` and the points of all polygons follow in one run.
        // With polygons of 3 and 4 points, the first starts at word 3 and the second at word 9, so
        // `at` must carry on between them.
        int at = 1 + polys;
        QPainterPath path;
        // All polygons go into one path, so the fill rule works across them and an inner outline
        // can leave a hole.
        path.setFillRule(m_s.fill);
        for (int k = 0; k < polys; ++k) {
            const int n = a.U(1 + k);
            if (at + 2 * n > a.Words())
                return false;
            QPolygonF poly;
            for (int i = 0; i < n; ++i, at += 2)
                poly << QPointF(a.S(at), a.S(at + 1));
            path.addPolygon(poly);
            path.closeSubpath();
        }
        // The joined outline only serves to price the shape and to choose its smoothing; the path
        // itself is drawn.
        const QPolygonF outline = path.toFillPolygon();
        if (!TakeShape(outline, true))
            return false;
        Fill(outline.size(), [&] { m_p.drawPath(path); });
        break;
    }
    case kRectangle:
        m_p.drawRect(Box(a, 0));
        break;
    case kEllipse:
        m_p.drawEllipse(Box(a, 0));
        break;
    case kRoundRect:
        // Words 0 and 1 hold the full height and width of the corner ellipse, and drawRoundedRect
        // takes radii, hence the halves.
        m_p.drawRoundedRect(Box(a, 2), a.S(1) / 2.0, a.S(0) / 2.0);
        break;
    case kArc:
    case kPie:
    case kChord:
        DrawArc(fn, a);
        break;
    case kSetPixel:
        // Filled as a square of one logical unit, so the dot grows with the zoom and the pen has
        // no part in it.
        m_p.fillRect(QRectF(a.S(3), a.S(2), 1, 1), a.Color(0));
        break;
    case kTextOut: {
        const int n = a.U(0);
        // The text is padded to whole words and its point follows, y first: 5 characters fill
        // words 1 to 3, which puts y in word 4 and x in word 5.
        const int words = (n + 1) / 2;
        const QByteArrayView s = a.Bytes(1, n);
        if (!DrawText(a.S(2 + words), a.S(1 + words), Text(s)))
            return false;
        break;
    }
    case kExtTextOut: {
        const double y = a.S(0), x = a.S(1);
        const int n = a.U(2);
        const unsigned options = a.U(3);
        int at = 4;
        QRectF box; // the text's rectangle, filled (opaque) or clipping it (clipped)
        // The rectangle's four words are present only with one of these options, and they move the
        // text from word 4 to word 8.
        if (options & 0x6) {
            box = QRectF(QPointF(a.S(4), a.S(5)), QPointF(a.S(6), a.S(7))).normalized();
            if (options & 0x2 && m_s.opaqueBk)
                m_p.fillRect(box, m_s.bkColor);
            at += 4;
        }
        const QString text = Text(a.Bytes(at, n));
        std::vector<int> advances;
        const int after = at + (n + 1) / 2;
        // The advances are optional and are read only if the record has room for one a character;
        // the empty list otherwise makes DrawText use the font's widths.
        if (a.Words() - after >= n)
            for (int i = 0; i < n; ++i)
                advances.push_back(a.S(after + i));
        if (options & 0x4) {
            // Confines the rectangle's clip to this text and leaves m_s.clip alone, so the next
            // record sees the former clip. The restore comes before the result is tested, so a
            // refusal is balanced too.
            m_p.save();
            m_p.setClipRect(box, Qt::IntersectClip);
            const bool drawn = DrawText(x, y, text, advances);
            m_p.restore();
            if (!drawn)
                return false;
        } else if (!DrawText(x, y, text, advances)) {
            return false;
        }
        break;
    }
    case kDibBitBlt:
    case kDibStretchBlt:
        // Exactly this many words means that no bitmap follows. Longer records, and shorter ones,
        // go on to the shared case, where a record too short for a bitmap is passed over.
        if (a.Words() == (fn == kDibBitBlt ? 9 : 11)) {
            Blit(fn, a); // no bitmap: the brush and the target alone
            break;
        }
        [[fallthrough]];
    case kStretchDib: {
        // Word positions of source y, x, height, width, target y, x, height, width and the bitmap.
        struct Layout {
            int sy, sx, sh, sw, ty, tx, th, tw, dib;
        };
        // kDibBitBlt has no source size of its own, so sh and sw point at the target's height and
        // width in words 4 and 5. The layouts leave out words 0 and 1, the raster operation, as
        // the image is simply painted over the target.
        const Layout l = fn == kDibBitBlt       ? Layout{2, 3, 4, 5, 6, 7, 4, 5, 8}
                         : fn == kDibStretchBlt ? Layout{4, 5, 2, 3, 8, 9, 6, 7, 10}
                                                : Layout{5, 6, 3, 4, 9, 10, 7, 8, 11};
        if (a.Words() <= l.dib)
            break;
        const QRectF target = QRectF(a.S(l.tx), a.S(l.ty), a.S(l.tw), a.S(l.th)).normalized();
        QRectF from = QRectF(a.S(l.sx), a.S(l.sy), a.S(l.sw), a.S(l.sh)).normalized();
        const QImage image = DibImage(a.Bytes(l.dib, (a.Words() - l.dib) * 2));
        if (image.isNull() || a.Bad())
            break;
        // A source rectangle without any area stands for the whole image.
        if (from.isEmpty())
            from = image.rect();
        m_p.save();
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_p.drawImage(target, image, from);
        m_p.restore();
        break;
    }
    // Functions without a case do nothing, but Play still counts them as played.
    default:
        break;
    }
    // A case that read past its record without testing for it ends the play here, after its
    // effect.
    return !a.Bad();
}

} // namespace

namespace WmfPlayer {

// Play passes over these, so coordinates remain the file's logical units, which the caller's
// transform places. Applying them as well would map the drawing twice.
bool IsMappingRecord(unsigned function) {
    switch (function) {
    case kSetMapMode:
    case kSetWindowOrg:
    case kSetWindowExt:
    case kSetViewportOrg:
    case kSetViewportExt:
    case kScaleWindowExt:
    case kScaleViewportExt:
        return true;
    default:
        return false;
    }
}

// Checks the first two words of the 18-byte header: the type, 1 or 2, and the header's own size in
// words, 9 * 2 = 18 bytes.
bool IsMetafile(QByteArrayView d) {
    if (d.size() < 18)
        return false;
    const unsigned type = std::uint8_t(d[0]) | std::uint8_t(d[1]) << 8;
    const unsigned words = std::uint8_t(d[2]) | std::uint8_t(d[3]) << 8;
    return (type == 1 || type == 2) && words == 9;
}

// Returns how many records were carried out, leaving out mapping records and the one that ended
// the play. Data that is no metafile gives 0.
int Play(QPainter &painter, QByteArrayView d, bool *cut) {
    if (cut)
        *cut = false;
    if (!IsMetafile(d))
        return 0;
    painter.save();
    int played = 0;
    drawbudget::WorkMeter meter;
    {
        // The inner block ends the Player before painter.restore(), because its destructor still
        // sets the composition mode.
        Player player(painter, meter);
        qsizetype at = 18;
        while (at + 6 <= d.size()) {
            const std::uint32_t words =
                std::uint32_t(std::uint8_t(d[at])) | std::uint32_t(std::uint8_t(d[at + 1])) << 8 |
                std::uint32_t(std::uint8_t(d[at + 2])) << 16 | std::uint32_t(std::uint8_t(d[at + 3])) << 24;
            const unsigned fn = std::uint8_t(d[at + 4]) | std::uint8_t(d[at + 5]) << 8;
            // The size counts 16-bit words and includes the 3 that hold size and function. A
            // smaller value would give a negative parameter length, and 0 would keep `at` in place
            // for good. Doubling in 64 bits keeps a size such as 0x80000000 from wrapping to 0.
            if (fn == kEof || words < 3 || std::uint64_t(words) * 2 > std::uint64_t(d.size() - at))
                break;
            Params params(d.sliced(at + 6, qsizetype(words) * 2 - 6));
            // Even records that draw nothing cost one unit, so a long run of them is bounded too.
            if (!meter.Take(1))
                break;
            if (!IsMappingRecord(fn)) {
                if (!player.Record(fn, params))
                    break;
                ++played;
            }
            at += qsizetype(words) * 2;
        }
    }
    painter.restore();
    if (cut)
        *cut = meter.Cut();
    return played;
}

} // namespace WmfPlayer
