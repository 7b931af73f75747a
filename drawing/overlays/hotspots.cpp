/*
 * Turns the stored hotspot value of a drawing page into Hotspot objects and back, and answers
 * questions about their shape and colour. ParseHotspots checks the table and then each entry
 * against the bytes present, and one bad entry discards the whole list. The ellipse marker stays
 * in the points as read, so code that needs real coordinates goes through ShapePoints, as
 * IsRectangle does.
 */
#include "drawing/overlays/hotspots.h"

#include "drawing/overlays/byte_view.h"
#include "platform/codepage.h"

namespace {

constexpr int EntrySize = 14;

bool IsMarker(int y) {
    return y >= EllipseMarkerLow && y <= EllipseMarkerHigh;
}

} // namespace

bool Hotspot::HasEllipseMarker() const {
    return points.size() >= 4 && IsMarker(points[3].y());
}

// Works on a copy, so the marker stays in points. A fourth y of 8222 comes back as 30.
std::vector<QPoint> Hotspot::ShapePoints() const {
    std::vector<QPoint> p = points;
    if (p.size() >= 4 && IsMarker(p[3].y()))
        p[3].setY(p[3].y() - 8192);
    return p;
}

// The corners must run round the box starting with a horizontal side: (10,10), (50,10), (50,30),
// (10,30) passes, while the same box begun along a vertical side does not.
bool Hotspot::IsRectangle() const {
    if (points.size() != 4)
        return false;
    const std::vector<QPoint> p = ShapePoints();
    return p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() && p[3].x() == p[0].x();
}

HotspotParse ParseHotspots(const QByteArray &value) {
    HotspotParse out;
    const ByteView v(value);
    if (v.Size() <= 1)
        return out;
    const int count = v.U16(0);
    if (count == 0)
        return out;
    const auto refuse = [&out] {
        out.hotspots.clear();
        out.refused = true;
        return out;
    };
    // Tested before anything is reserved. At 1142 entries the table takes 2 + 14 * 1142 = 15990
    // bytes, just short of the area start at word 8000, which is byte 16000.
    if (count > MaxHotspots || !v.Has(2, qsizetype(EntrySize) * count))
        return refuse();
    const int areaWord = PointAreaWord(count);
    const qsizetype areaStart = 2 + qsizetype(EntrySize) * count;
    const qsizetype areaLength = v.Size() - areaStart;
    if (areaLength > HotspotBufferSize - 2 * areaWord)
        return refuse();
    // Stored word indexes may be laid out for the other area start.
    const int first = v.U16(2 + 10);
    if (count <= 550 && first == 8000)
        out.correctedBy = -4000;
    else if (count > 550 && first == 4000)
        out.correctedBy = 4000;

    const ByteView area(value.constData() + areaStart, areaLength);
    out.hotspots.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const qsizetype e = 2 + qsizetype(EntrySize) * i;
        Hotspot h;
        h.key = FromAnsi(v.Text(e, 8).left(7));
        const int shape = v.U8(e + 8);
        h.hasExtra = (shape & 0x80) != 0;
        h.kind = shape & 0x7f;
        h.linkState = v.U8(e + 9);
        // With 10 entries and a first index of 8000 the correction gives 4000, which is byte 0 of
        // the area. An index that wraps in 16 bits still has to pass the bounds checks below.
        const int word = (v.U16(e + 10) + out.correctedBy) & 0xffff;
        const int points = v.U16(e + 12);
        qsizetype at = 2 * qsizetype(word) - 2 * areaWord;
        if (at < 0)
            return refuse();
        if (h.hasExtra) {
            if (!area.Has(at, 16) || !area.HasNul(at, 16))
                return refuse();
            h.extra = FromAnsi(area.Text(at, 16));
            at += 16;
        }
        if (h.kind >= 5) {
            if (!area.Has(at, 4))
                return refuse();
            h.colour = area.U32(at);
            at += 4;
        }
        if (!area.Has(at, 4 * qsizetype(points)))
            return refuse();
        h.points.reserve(size_t(points));
        for (int p = 0; p < points; ++p)
            h.points.emplace_back(area.U16(at + 4 * p), area.U16(at + 4 * p + 2));
        out.hotspots.push_back(std::move(h));
    }
    return out;
}

QByteArray EncodeHotspots(const std::vector<Hotspot> &hotspots, int firstWordIndex) {
    const int count = int(hotspots.size());
    const int areaWord = PointAreaWord(count);
    QByteArray entries, area;
    PutU16(entries, uint32_t(count));
    for (const Hotspot &h : hotspots) {
        PutText(entries, ToAnsi(h.key), 8);
        entries.append(char((h.hasExtra ? 0x80 : 0) | (h.kind & 0x7f)));
        entries.append(char(h.linkState));
        // A given firstWordIndex shifts every index alike. With the area at word 4000, a first
        // index of 8000 and a first shape of 16 bytes, the second shape gets 8008.
        int word = areaWord + int(area.size()) / 2;
        if (&h == &hotspots.front() && firstWordIndex >= 0)
            word = firstWordIndex;
        else if (firstWordIndex >= 0)
            word += firstWordIndex - areaWord;
        PutU16(entries, uint32_t(word));
        PutU16(entries, uint32_t(h.points.size()));
        if (h.hasExtra)
            PutText(area, ToAnsi(h.extra), 16);
        if (h.kind >= 5)
            PutU32(area, h.colour);
        for (const QPoint &p : h.points) {
            PutU16(area, uint32_t(p.x()));
            PutU16(area, uint32_t(p.y()));
        }
    }
    return entries + area;
}

uint32_t HotspotKindColour(int kind) {
    switch (kind) {
    case 1:
        return 0x7f0000;
    case 2:
        return 0x00007f;
    case 3:
        return 0x7f007f;
    case 4:
        return 0x007f7f;
    default:
        return 0x007f00;
    }
}

// Swaps the red and blue bytes and drops the top one: 0x112233 becomes 0x332211.
uint32_t RgbFromWindows(uint32_t c) {
    return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
}
