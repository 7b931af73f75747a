// The hotspots of a drawing page as stored in SSEDRAW.HOT: a count, 14-byte entries and a point
// area the entries address by word index. Every read is checked against the bytes present.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

// An ellipse is marked by a fourth point whose y lies in this range (the box's y is y - 8192).
constexpr int EllipseMarkerLow = 8193;
constexpr int EllipseMarkerHigh = 9215;
// Word index where the point area starts in the window's buffer, by entry count.
constexpr int PointAreaWord(int count) { return count > 550 ? 8000 : 4000; }
// Limits of the stored layout: the buffer is 65,535 bytes.
constexpr int HotspotBufferSize = 65535;
constexpr int MaxHotspots = 1142;
constexpr int MaxPaintedPoints = 98;
constexpr int MaxHitTestPoints = 250;

struct Hotspot {
    QString key;       // at most 7 characters
    QString extra;     // extra text (at most 15 characters); empty when the shape byte has none
    bool hasExtra = false;
    int kind = 0;      // bits 0-6 of the shape byte
    uint32_t colour = 0; // Windows RGB value, kinds 5 and 6
    std::vector<QPoint> points; // stored units (1/1024), the ellipse marker left in place
    uint8_t linkState = 0;

    QString FullKey() const { return hasExtra ? key + extra : key; }
    // The fourth point carries the ellipse marker.
    bool HasEllipseMarker() const;
    // Four points forming an axis-parallel rectangle (after removing the marker).
    bool IsRectangle() const;
    // The points with the marker removed from a fourth point.
    std::vector<QPoint> ShapePoints() const;
};

struct HotspotParse {
    std::vector<Hotspot> hotspots; // empty when the value is refused
    bool refused = false;          // the value held a count or entry it could not back with bytes
    int correctedBy = 0;           // -4000, +4000 or 0: the word-index correction applied
};

// Reads a HOT value. A value of at most one byte, a zero count, or any count, entry, index or
// extra text that the bytes do not back gives no hotspots.
HotspotParse ParseHotspots(const QByteArray &value);

// Encodes hotspots in the stored layout (the generator and tests).
QByteArray EncodeHotspots(const std::vector<Hotspot> &hotspots, int firstWordIndex = -1);

// The colour of kinds 0 to 4 (kind 6 and undefined kinds paint as kind 0).
uint32_t HotspotKindColour(int kind);
// A Windows RGB value (red in the low byte) as a Qt colour value.
uint32_t RgbFromWindows(uint32_t colorref);
