/*
 * Builds the binary overlay columns of a sample drawing page. Hotspots come from the same balloon
 * placement as the page's picture, scaled from page pixels to a grid of 0 to 1024, while redlines
 * and annotations sit at fixed places and occur only for certain sequence numbers. The functions
 * share no state: each one fills the overlay library's records and passes them to its encoder, and
 * an empty QByteArray means that the page has no such overlay.
 */
#include "tools/mkcatalogue/demo_overlays.h"
#include "tools/mkcatalogue/demo_drawings.h"

#include "drawing/overlays/annotations.h"
#include "drawing/overlays/hotspots.h"
#include "drawing/overlays/redline.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

// Compared for equality in DemoHotspots, so it has to stay the count PartsForSize gives for
// "demo"; a larger catalogue gets the small page size.
constexpr qint64 DemoParts = 6000; // the demo size draws full A3 pages

struct Balloon {
    int bx, by, r; // the balloon
    int cx, cy, s; // the part it points at
};

// The balloons as DemoPageImage places them.
QList<Balloon> Balloons(int width, int height, int sequence, const QList<int> &items) {
    QList<Balloon> out;
    for (const DemoBalloon &b : DemoBalloons(width, height, sequence, items))
        out.append({int(b.x), int(b.y), int(b.r), int(b.partX), int(b.partY), int(b.partSize)});
    return out;
}

// Adding 8192 to the last corner's y marks an ellipse: a y1 of 500 is stored as 8692, far outside
// the 0 to 1024 grid.
Hotspot Area(const QString &key, int kind, int x0, int y0, int x1, int y1, bool ellipse) {
    Hotspot h;
    h.key = key.left(7);
    h.kind = kind;
    if (kind == 5)
        h.colour = 0x00a000ff; // Windows RGB: red 255, blue 160
    h.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, ellipse ? y1 + 8192 : y1}};
    return h;
}

RedlineObject Object(int kind, int link, const QString &name, const QString &text, uint32_t colour) {
    RedlineObject o;
    o.Init(colour, 0xffffff, 0x00ff00, 3, 4);
    o.kind = kind;
    o.linkType = link;
    o.name = name;
    o.linkText = text;
    return o;
}

} // namespace

QByteArray DemoHotspots(int sequence, const QList<int> &items, const QList<QString> &itemKeys, qint64 parts) {
    const bool small = parts != DemoParts;
    const int width = small ? 620 : 4960, height = small ? 438 : 3508;
    // Clamping keeps a balloon that overlaps the page edge on the grid; on a width of 4960, x 2480
    // becomes 512.
    const auto X = [width](int x) { return std::clamp(x * 1024 / width, 0, 1024); };
    const auto Y = [height](int y) { return std::clamp(y * 1024 / height, 0, 1024); };
    std::vector<Hotspot> hotspots;
    const QList<Balloon> balloons = Balloons(width, height, sequence, items);
    for (int i = 0; i < balloons.size() && i < itemKeys.size(); ++i) {
        // The first seven balloons get kinds 1, 2, 3, 4, 1, 2 and 5.
        const Balloon &b = balloons[i];
        // Balloons are parts' hotspots (kinds 1 to 5); kind 0 marks the part's own area below.
        const int kind = i % 7 == 6 ? 5 : 1 + i % 4;
        hotspots.push_back(
            Area(itemKeys[i], kind, X(b.bx - b.r), Y(b.by - b.r), X(b.bx + b.r), Y(b.by + b.r), true));
    }
    // A second pass, so that the part areas follow all balloons in the stored list.
    for (int i = 0; i < balloons.size() && i < itemKeys.size(); i += 3) {
        const Balloon &b = balloons[i];
        hotspots.push_back(
            Area(itemKeys[i], 0, X(b.cx - b.s), Y(b.cy - b.s), X(b.cx + b.s), Y(b.cy + b.s), false));
    }
    return hotspots.empty() ? QByteArray() : EncodeHotspots(hotspots);
}

QByteArray DemoRedline(int sequence, const QString &firstItemKey, const QString &assemblyKey,
                       const QString &documentPath) {
    if (sequence % 4 != 1)
        return {};
    // Sequences 1, 9 and 17 give version 1; 5, 13 and 21 give version 0.
    const bool version0 = sequence % 8 == 5;
    // Version 0 stores 1/32767 of the drawing.
    const auto c = [version0](int v) { return version0 ? v * 32767 / 1024 : v; };
    RedlineObject position = Object(1, 1, QStringLiteral("CHECK ITEM"), firstItemKey, 0x0000ff);
    // In version 0 the 80 is stored as 80 * 32767 / 1024 = 2559.
    position.AddSegment(c(80), c(120), c(300), c(120));
    position.AddSegment(c(300), c(120), c(300), c(200));
    RedlineObject assembly = Object(2, 2, QStringLiteral("SEE ASSEMBLY"), assemblyKey, 0xff0000);
    assembly.AddSegment(c(720), c(80), c(900), c(160));
    RedlineObject request =
        Object(2, 3, QStringLiteral("REQUEST"), QStringLiteral("PELMORA,VIEWER,SHOW"), 0x008000);
    request.AddSegment(c(720), c(820), c(860), c(900));
    RedlineObject document = Object(version0 ? 2 : 3, 4, QStringLiteral("MANUAL"), documentPath, 0x800080);
    document.AddSegment(c(60), c(880), version0 ? c(160) : 16, version0 ? c(940) : 16);
    const std::vector<RedlineObject> objects = {position, assembly, request, document};
    return version0 ? EncodeRedlineV0(objects) : EncodeRedlineV1(objects);
}

QByteArray DemoAnnotations(int sequence) {
    if (sequence % 6 != 1)
        return {};
    // A fixed time instead of the current one keeps the annotations the same from run to run.
    const QDateTime when(QDate(2024, 5, 14), QTime(10, 30));
    AnnotationRecord a;
    a.x = 560;
    a.y = 90;
    a.width = 150;
    a.height = 32;
    a.text = AnnotationHeader(QStringLiteral("DEMO"), when) + "Check torque after the first 50 hours";
    AnnotationRecord b;
    b.x = 120;
    b.y = 820;
    b.width = 120;
    b.height = 16;
    b.text = AnnotationHeader(QStringLiteral("SERVICE"), when.addDays(30)) + "Seal kit changed";
    return EncodeAnnotations({a, b});
}
