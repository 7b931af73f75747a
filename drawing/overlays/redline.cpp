/*
 * Reads both stored redline versions into the same RedlineObject form and writes either version
 * back. Version 1 keeps the segments inside each record, while version 0 keeps only keys there and
 * looks the coordinates up in a geometry area behind the records. Both paths call Init, then set
 * the kind, then call AddSegment, and that order matters because Init resets the whole object and
 * AddSegment treats the box according to the kind.
 */
#include "drawing/overlays/redline.h"

#include "drawing/overlays/byte_view.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>

// Segments, box, kind and texts are lost here, so everything else is filled in afterwards. An
// object whose colour is white in its low 24 bits is marked hidden.
void RedlineObject::Init(uint32_t c, uint32_t f, uint32_t s, int width, int selectedWidth) {
    *this = RedlineObject{};
    colour = c;
    fill = f;
    selectedColour = s;
    penWidth = width;
    selectedPenWidth = selectedWidth;
    valid = 1;
    hidden = (c & 0xffffff) == 0xffffff ? 1 : 0;
}

// Kinds 2 and 3 take their box straight from the segment's ends, unsorted, and a later segment
// replaces it. Other kinds widen the box, which starts inverted (minimum huge, maximum -1) so that
// the first segment sets it.
bool RedlineObject::AddSegment(int x0, int y0, int x1, int y1) {
    if (segments.size() >= size_t(MaxRedlineSegments))
        return false;
    RedlineSegment s{x0, y0, x1, y1, 0, 0, 0};
    if (y0 == y1) {
        s.a = 0.0;
        s.b = 1.0;
    } else {
        // The line's normal, with n scaling it to length 1 for Distance. From (0,0) to (30,40), b
        // is -0.75 and n is 0.8, so the point (50,0) lies 50 * 0.8 = 40 away. Horizontal segments
        // are handled above because this would divide by zero.
        s.a = 1.0;
        s.b = -(double(x1) - double(x0)) / (double(y1) - double(y0)); // in double: ints near 2^31 overflow
    }
    s.n = 1.0 / std::sqrt(s.a * s.a + s.b * s.b);
    segments.push_back(s);
    if (kind == 2 || kind == 3) {
        minX = x0, minY = y0, maxX = x1, maxY = y1;
    } else {
        minX = std::min({minX, x0, x1});
        minY = std::min({minY, y0, y1});
        maxX = std::max({maxX, x0, x1});
        maxY = std::max({maxY, y0, y1});
    }
    return true;
}

namespace {

// Scales 0..32767 to 0..1024, rounding down: 16384 gives 512. The product is taken in 64 bits
// because a large stored value times 1024 overflows 32.
int FromV0(uint32_t v) {
    return int((uint64_t(v) * 1024) / 32767);
}

// The segment of a version-0 geometry key; (0, 0, 0, 0) when the area has none.
std::array<int, 4> FindGeometry(const ByteView &area, uint32_t key) {
    if (!area.Has(0, 4))
        return {0, 0, 0, 0};
    // The area's first word is the offset of the first record. A record's length does not count
    // its key, so a 34-byte record stores 30 and the next one starts 4 + 30 bytes on. Even a zero
    // length moves forward by 4, so the walk ends.
    qsizetype at = area.U32(0);
    while (area.Has(at, 8) && at < area.Size()) {
        const uint32_t length = area.U32(at + 4);
        if (area.U32(at) == key) {
            if (!area.Has(at, 34))
                break;
            return {FromV0(area.U32(at + 18)), FromV0(area.U32(at + 22)), FromV0(area.U32(at + 26)),
                    FromV0(area.U32(at + 30))};
        }
        if (length > uint32_t(area.Size()))
            break;
        at += 4 + qsizetype(length);
    }
    return {0, 0, 0, 0};
}

// The last byte of a field is never text, so a width of 21 yields at most 20 bytes.
QString Field(const ByteView &v, qsizetype at, int width) {
    return FromAnsi(v.Text(at, width).left(width - 1));
}

} // namespace

RedlineParse ParseRedline(const QByteArray &value) {
    RedlineParse out;
    const ByteView v(value);
    if (v.Size() < 4)
        return out;
    const int version = v.I16(0);
    const int count = v.I16(2);
    // An unknown version leaves both exists and refused false, unlike a bad count, which sets
    // refused.
    if (version != 0 && version != 1)
        return out;
    if (count < 0 || count > MaxRedlineObjects) {
        out.refused = true;
        return out;
    }
    if (version == 0) {
        const qsizetype lengthAt = 4 + qsizetype(RedlineV0RecordSize) * count;
        if (!v.Has(lengthAt, 4)) {
            out.refused = true;
            return out;
        }
        // A stored length beyond the end of the value is cut to the bytes present, so lookups
        // cannot run past them.
        const qsizetype length = std::min<qsizetype>(v.U32(lengthAt), v.Size() - (lengthAt + 4));
        const ByteView area(value.constData() + lengthAt + 4, length);
        out.exists = true;
        for (int i = 0; i < count; ++i) {
            const qsizetype r = 4 + qsizetype(RedlineV0RecordSize) * i;
            RedlineObject o;
            o.Init(v.U32(r + 157), v.U32(r + 161), v.U32(r + 165), v.U8(r + 169), v.U8(r + 170));
            o.linkType = v.U8(r + 7);
            o.name = Field(v, r + 8, 21);
            o.linkText = Field(v, r + 29, 128);
            const int shape = v.U16(r + 1);
            if (shape == 4) {
                o.kind = 2;
                // A key that is not found still adds a segment, at (0,0,0,0). Shapes other than 4
                // and 8 give an object of kind 0 without segments.
                const auto g = FindGeometry(area, v.U32(r + 3));
                o.AddSegment(g[0], g[1], g[2], g[3]);
            } else if (shape == 8) {
                o.kind = 1;
                const int n = std::min<int>(v.U16(r + 171), MaxRedlineSegments);
                for (int s = 0; s < n; ++s) {
                    const auto g = FindGeometry(area, v.U32(r + 173 + 4 * s));
                    o.AddSegment(g[0], g[1], g[2], g[3]);
                }
            }
            out.objects.push_back(std::move(o));
        }
        return out;
    }
    if (!v.Has(4, qsizetype(RedlineRecordSize) * count)) {
        out.refused = true;
        return out;
    }
    out.exists = true;
    for (int i = 0; i < count; ++i) {
        const qsizetype r = 4 + qsizetype(RedlineRecordSize) * i;
        // Zero, negative and over-large counts all stop the reading here; objects already read are
        // kept and refused stays false.
        const int segments = v.I32(r + 12);
        // A record without segments ends the list; impossible counts refuse the record.
        if (segments <= 0 || segments > MaxRedlineSegments)
            break;
        RedlineObject o;
        o.Init(v.U32(r + 1784), v.U32(r + 1788), v.U32(r + 1792), v.U8(r + 1796), v.U8(r + 1797));
        o.kind = v.I32(r + 8);
        o.linkType = v.U8(r + 1632);
        o.name = Field(v, r + 1633, 21);
        o.linkText = Field(v, r + 1654, 128);
        for (int s = 0; s < segments; ++s) {
            // Each slot is 40 bytes: four coordinates and three doubles. The doubles are not read,
            // since AddSegment works them out again.
            const qsizetype g = r + 16 + 40 * s;
            o.AddSegment(v.I32(g), v.I32(g + 4), v.I32(g + 8), v.I32(g + 12));
        }
        if (o.kind == 2 || o.kind == 3) {
            // The stored box, as the file has it.
            o.minX = v.I32(r + 1616);
            o.minY = v.I32(r + 1620);
            o.maxX = v.I32(r + 1624);
            o.maxY = v.I32(r + 1628);
        }
        out.objects.push_back(std::move(o));
    }
    return out;
}

namespace {

void PutFixed(QByteArray &out, const QString &text, int width) {
    PutText(out, ToAnsi(text), width);
}

} // namespace

QByteArray EncodeRedlineV1(const std::vector<RedlineObject> &objects) {
    QByteArray out;
    PutU16(out, 1);
    PutU16(out, uint32_t(objects.size()));
    for (const RedlineObject &o : objects) {
        QByteArray r;
        PutU32(r, uint32_t(o.valid));
        PutU32(r, uint32_t(o.hidden));
        PutU32(r, uint32_t(o.kind));
        PutU32(r, uint32_t(o.segments.size()));
        for (int s = 0; s < MaxRedlineSegments; ++s) {
            // All 40 slots are written, unused ones as zeros, because the fields behind them sit
            // at fixed offsets.
            const RedlineSegment g = s < int(o.segments.size()) ? o.segments[size_t(s)] : RedlineSegment{};
            PutU32(r, uint32_t(g.x0));
            PutU32(r, uint32_t(g.y0));
            PutU32(r, uint32_t(g.x1));
            PutU32(r, uint32_t(g.y1));
            PutF64(r, g.a);
            PutF64(r, g.b);
            PutF64(r, g.n);
        }
        PutU32(r, uint32_t(o.minX));
        PutU32(r, uint32_t(o.minY));
        PutU32(r, uint32_t(o.maxX));
        PutU32(r, uint32_t(o.maxY));
        r.append(char(o.linkType));
        PutFixed(r, o.name, 21);
        PutFixed(r, o.linkText, 128);
        PutU16(r, 0);
        PutU32(r, o.colour);
        PutU32(r, o.fill);
        PutU32(r, o.selectedColour);
        r.append(char(o.penWidth));
        r.append(char(o.selectedPenWidth));
        PutU16(r, 0);
        out += r;
    }
    return out;
}

// Coordinates are written unscaled, and ParseRedline scales them: 32767 comes back as 1024. Only
// kind 2 keeps its kind; the others are stored as shape 8 and read back as kind 1.
QByteArray EncodeRedlineV0(const std::vector<RedlineObject> &objects) {
    QByteArray out, area;
    PutU16(out, 0);
    PutU16(out, uint32_t(objects.size()));
    PutU32(area, 4); // the first geometry record follows this word
    uint32_t key = 100;
    for (const RedlineObject &o : objects) {
        QByteArray r(1, '\0');
        PutU16(r, o.kind == 2 ? 4 : 8);
        QByteArray keys;
        for (const RedlineSegment &g : o.segments) {
            QByteArray geo;
            PutU32(geo, ++key);
            PutU32(geo, 30);
            geo.append(QByteArray(10, '\0'));
            PutU32(geo, uint32_t(g.x0));
            PutU32(geo, uint32_t(g.y0));
            PutU32(geo, uint32_t(g.x1));
            PutU32(geo, uint32_t(g.y1));
            area += geo;
            PutU32(keys, key);
        }
        // A rectangle is found through this single key, which is that of its last segment.
        PutU32(r, o.kind == 2 && !o.segments.empty() ? key : 0);
        r.append(char(o.linkType));
        PutFixed(r, o.name, 21);
        PutFixed(r, o.linkText, 128);
        PutU32(r, o.colour);
        PutU32(r, o.fill);
        PutU32(r, o.selectedColour);
        r.append(char(o.penWidth));
        r.append(char(o.selectedPenWidth));
        PutU16(r, uint32_t(o.segments.size()));
        // The key table has room for 40 keys of 4 bytes, the limit AddSegment keeps. With it the
        // record reaches 333 bytes, and the three zeros below complete the 336.
        keys.append(QByteArray(160 - keys.size(), '\0'));
        r += keys;
        r.append(QByteArray(3, '\0'));
        out += r;
    }
    PutU32(out, uint32_t(area.size()));
    return out + area;
}
