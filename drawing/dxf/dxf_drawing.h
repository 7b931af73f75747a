// A DXF drawing read through dxflib into a few primitives (polylines and texts in world units,
// inserts of blocks placed in three dimensions) with its layers, measured and painted through a
// world-to-device transform.
#pragma once

#include "drawing/draw_budget.h"

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QPainter;

struct DxfLayer {
    QString name;
    int colour = 7; // AutoCAD colour index
    bool on = true;
};

// A map of 3D points: world (x, y, z) = m times (x, y, z, 1).
struct DxfAffine {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    QPointF Map(QPointF p, double z = 0) const {
        return {m[0][0] * p.x() + m[0][1] * p.y() + m[0][2] * z + m[0][3],
                m[1][0] * p.x() + m[1][1] * p.y() + m[1][2] * z + m[1][3]};
    }
    double MapZ(QPointF p, double z = 0) const {
        return m[2][0] * p.x() + m[2][1] * p.y() + m[2][2] * z + m[2][3];
    }
    // `inner` first, then this.
    DxfAffine operator*(const DxfAffine &inner) const {
        DxfAffine out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                out.m[r][c] = m[r][0] * inner.m[0][c] + m[r][1] * inner.m[1][c] + m[r][2] * inner.m[2][c] +
                              (c == 3 ? m[r][3] : 0);
        return out;
    }
    // The map of the plane z = 0 to world x and y.
    QTransform Flat() const { return QTransform(m[0][0], m[1][0], m[0][1], m[1][1], m[0][3], m[1][3]); }
};

struct DxfEntity {
    enum Kind { Polyline, Text, Insert, Hatch } kind = Polyline;
    int layer = 0;
    int colour = 256;      // 256 by layer, 0 by block
    QPolygonF points;      // Polyline: world points; Text and Insert: points[0] is the position
    std::vector<double> z; // Polyline and Insert: the points' z (none: all 0)
    bool closed = false;
    bool filled = false;          // Polyline (solids, traces) and Hatch: filled, else outlined
    std::vector<QPolygonF> loops; // Hatch: the boundary paths in world units
    DxfAffine ocs;                // Insert: the entity's own frame to world units; Hatch: at its elevation
    DxfAffine placed;             // Insert, once measured: the block's points to the list's frame
    QString text;
    double height = 1;
    double angle = 0;     // degrees
    int align = 0;        // text: 0 left, 1 centre, 2 right
    bool wrapped = false; // text: its lines were broken to a width by the widths of its characters
    double stretch = 1;   // text: the width of its characters, from its own or its style's factor
    // Text: the lines each character is drawn with (Underline, Overline, StrikeThrough), one byte a
    // character of `text`; empty when none.
    enum TextLine : char { Underline = 1, Overline = 2, StrikeThrough = 4 };
    QByteArray marks;
    std::string block;
    double sx = 1, sy = 1, sz = 1;
};

class DxfDrawing {
public:
    // Reads the file; false when dxflib cannot read it or it holds nothing to draw. `segments`:
    // straight pieces per full circle for arcs, circles and ellipses.
    bool Read(const QString &path, int segments = 72);
    // The same from text already in memory.
    bool ReadText(const QByteArray &text, int segments = 72);

    QRectF Extents() const { return m_extents; }
    // The inserts of inserts make more entities than a paint draws (MaxDrawn), the drawing's points
    // are more work than the budget of a paint, or entities were left out at reading (what they
    // hold past the memory a drawing may take): the drawing shows in part, what comes first.
    bool Partial() const { return m_expanded > MaxDrawn || m_work > MaxWork || m_refused > 0; }
    // Entities left out at reading.
    int Refused() const { return m_refused; }
    // The entities the drawing makes with every insert expanded (at most a little over MaxDrawn
    // counted exactly; beyond it the count stops growing).
    std::int64_t ExpandedCount() const { return m_expanded; }
    int EntityCount() const { return int(m_entities.size()); }
    std::vector<DxfLayer> &Layers() { return m_layers; }
    const std::vector<DxfLayer> &Layers() const { return m_layers; }

    // Paints every entity of a layer that is on; `world` maps world units to the device. False when
    // the paint was cut at its budget of work (points and pixels): that of `meter` when given (what
    // the paint took is then read from it), else a paint's own.
    bool Paint(QPainter &painter, const QTransform &world, bool blackBackground,
               drawbudget::WorkMeter *meter = nullptr) const;

    // AutoCAD colour index to a colour (7 is black on white, white on black).
    static QColor IndexColour(int index, bool blackBackground);

    // Inserts of inserts are followed this deep, no further (and never into a block being drawn).
    static constexpr int MaxNesting = 16;
    // The entities a measure or a paint makes at most, inserts counted with what they make.
    static constexpr std::int64_t MaxDrawn = 2'000'000;
    // The points a measure or a paint maps at most, inserts counted with what they make.
    static constexpr std::int64_t MaxWork = drawbudget::kWorkUnits;

    // How a POINT is drawn: the header's PDMODE (0 a dot, 1 nothing, 2 a cross, 3 an x, 4 a tick;
    // plus 32 a circle round it, plus 64 a square) and PDSIZE (above 0 in drawing units, 0 five
    // per cent of the view's height, below 0 that per cent of it).
    int m_pointMode = 0;
    double m_pointSize = 0;

    // Used by the reader behind dxflib.
    std::vector<DxfEntity> m_entities;
    std::map<std::string, std::vector<DxfEntity>> m_blocks;
    std::map<std::string, std::array<double, 3>> m_blockBase;
    std::vector<DxfLayer> m_layers;
    int LayerIndex(const std::string &name);
    // Measures what another reader (the DWG reader) put in m_entities; false when nothing is there.
    bool Measured();

private:
    struct Bounds {
        bool any = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    void Measure();
    // What the entities of `list` at nesting `depth` make with every insert expanded as a paint
    // follows them, each block counted once a depth; at most `cap`.
    // Entities and points, each at most its cap.
    struct Made {
        std::int64_t entities = 0, work = 0;
    };
    Made Expansion(const std::vector<DxfEntity> &list, int depth, const Made &cap,
                   std::map<std::pair<const std::string *, int>, Made> &counted,
                   std::vector<const std::string *> &open) const;
    void PaintPoint(QPainter &painter, QPointF at, const QColor &colour, double unit) const;
    DxfAffine InsertTransform(const DxfEntity &e) const;
    // `a` maps the list's points to world units, `world` world x and y to the device.
    void PaintList(QPainter &painter, const std::vector<DxfEntity> &list, const DxfAffine &a,
                   const QTransform &world, int byBlock, bool black, int depth,
                   std::vector<const std::string *> &open, std::int64_t &left,
                   drawbudget::WorkMeter &meter) const;
    void MeasureList(const std::vector<DxfEntity> &list, const DxfAffine &a, int depth,
                     std::vector<const std::string *> &open, Bounds *box, std::int64_t &left,
                     drawbudget::WorkMeter &meter) const;

    QRectF m_extents;
    std::int64_t m_expanded = 0;
    std::int64_t m_work = 0;

public:
    // Kept by the reader behind dxflib: entities left out, and the memory those kept take.
    int m_refused = 0;
    std::int64_t m_bytes = 0;
};
