// Redline objects of a drawing page as stored in SSEDRAW.RED, versions 0 and 1, and the geometry
// the window selects them by.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

struct RedlineSegment {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double a = 0, b = 0, n = 0;
    // Distance of (x, y) from the segment's line, drawing units.
    double Distance(int x, int y) const { return std::abs((y - y0) * b + (x - x0) * a) * n; }
};

constexpr int MaxRedlineObjects = 256;
constexpr int MaxRedlineSegments = 40;
constexpr int RedlineRecordSize = 1800;
constexpr int RedlineV0RecordSize = 336;

struct RedlineObject {
    int valid = 0;
    int hidden = 0;
    int kind = 0; // 1 polyline, 2 rectangle, 3 marker
    std::vector<RedlineSegment> segments;
    int minX = 134217727, minY = 134217727, maxX = -1, maxY = -1;
    int linkType = 0; // 1 position, 2 assembly, 3 request, 4 document
    QString name;
    QString linkText;
    uint32_t colour = 0, fill = 0, selectedColour = 0; // Windows RGB values
    int penWidth = 1, selectedPenWidth = 1;

    void Init(uint32_t colour, uint32_t fill, uint32_t selectedColour, int width, int selectedWidth);
    // False for a 41st segment.
    bool AddSegment(int x0, int y0, int x1, int y1);
};

struct RedlineParse {
    std::vector<RedlineObject> objects;
    bool exists = false; // a list was made (version 0 or 1 with readable data)
    bool refused = false; // counts or records the bytes did not back
};

RedlineParse ParseRedline(const QByteArray &value);

// Encoders for the generator and tests.
QByteArray EncodeRedlineV1(const std::vector<RedlineObject> &objects);
// Version 0: coordinates given in 1/32767; each object's segments become geometry records.
QByteArray EncodeRedlineV0(const std::vector<RedlineObject> &objects);
