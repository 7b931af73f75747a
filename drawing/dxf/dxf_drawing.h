// A DXF drawing read through dxflib into a few primitives (polylines and texts in world units,
// inserts of blocks) with its layers, measured and painted through a world-to-device transform.
#pragma once

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <map>
#include <string>
#include <vector>

class QPainter;

struct DxfLayer {
    QString name;
    int colour = 7; // AutoCAD colour index
    bool on = true;
};

struct DxfEntity {
    enum Kind { Polyline, Text, Insert, Hatch } kind = Polyline;
    int layer = 0;
    int colour = 256; // 256 by layer, 0 by block
    QPolygonF points; // Polyline: world points; Text and Insert: points[0] is the position
    bool closed = false;
    bool filled = false;          // Polyline (solids, traces) and Hatch: filled, else outlined
    std::vector<QPolygonF> loops; // Hatch: the boundary paths in world units
    QTransform ocs;               // Insert: the entity's own frame to world units
    QString text;
    double height = 1;
    double angle = 0; // degrees
    int align = 0;    // text: 0 left, 1 centre, 2 right
    std::string block;
    double sx = 1, sy = 1;
};

class DxfDrawing {
public:
    // Reads the file; false when dxflib cannot read it or it holds nothing to draw. `segments`:
    // straight pieces per full circle for arcs, circles and ellipses.
    bool Read(const QString &path, int segments = 72);
    // The same from text already in memory.
    bool ReadText(const QByteArray &text, int segments = 72);

    QRectF Extents() const { return m_extents; }
    int EntityCount() const { return int(m_entities.size()); }
    std::vector<DxfLayer> &Layers() { return m_layers; }
    const std::vector<DxfLayer> &Layers() const { return m_layers; }

    // Paints every entity of a layer that is on; `world` maps world units to the device.
    void Paint(QPainter &painter, const QTransform &world, bool blackBackground) const;

    // AutoCAD colour index to a colour (7 is black on white, white on black).
    static QColor IndexColour(int index, bool blackBackground);

    // Inserts of inserts are followed this deep, no further (and never into a block being drawn).
    static constexpr int MaxNesting = 16;

    // Used by the reader behind dxflib.
    std::vector<DxfEntity> m_entities;
    std::map<std::string, std::vector<DxfEntity>> m_blocks;
    std::map<std::string, QPointF> m_blockBase;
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
    QTransform InsertTransform(const DxfEntity &e) const;
    void PaintList(QPainter &painter, const std::vector<DxfEntity> &list, const QTransform &t, int byBlock,
                   bool black, int depth, std::vector<const std::string *> &open) const;
    void MeasureList(const std::vector<DxfEntity> &list, const QTransform &t, int depth,
                     std::vector<const std::string *> &open, Bounds *box) const;

    QRectF m_extents;
};
