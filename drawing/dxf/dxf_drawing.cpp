#include "drawing/dxf/dxf_drawing.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::size_t kMaxEntities = 4'000'000;
constexpr std::size_t kMaxPoints = 1'000'000;

bool Finite(double v) {
    return std::isfinite(v) && std::abs(v) < 1e15;
}

QString FromDxf(const std::string &s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Strips the formatting codes of multi-line texts ("\P" line breaks become blanks).
QString PlainText(QString t) {
    t.replace(QLatin1String("\\P"), QLatin1String(" "));
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c == QLatin1Char('\\') && i + 1 < t.size()) {
            const QChar k = t[i + 1];
            if (QStringLiteral("fFHCTQWApcLlOoKk").contains(k)) {
                const qsizetype end = t.indexOf(QLatin1Char(';'), i);
                if (k.isUpper() && end > 0) {
                    i = end;
                    continue;
                }
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

class Reader : public DL_CreationAdapter {
public:
    Reader(DxfDrawing &d, int segments) : m_d(d), m_segments(std::clamp(segments, 8, 4096)) {}

    void addLayer(const DL_LayerData &data) override {
        const int i = m_d.LayerIndex(data.name);
        DxfLayer &l = m_d.m_layers[std::size_t(i)];
        const int colour = attributes.getColor();
        l.colour = std::abs(colour) % 257;
        l.on = colour >= 0 && !data.off && !(data.flags & 1);
    }
    void addBlock(const DL_BlockData &data) override {
        Flush();
        m_block = &m_d.m_blocks[data.name];
        if (Finite(data.bpx) && Finite(data.bpy))
            m_d.m_blockBase[data.name] = QPointF(data.bpx, data.bpy);
    }
    void endBlock() override {
        Flush();
        m_block = nullptr;
    }

    void addLine(const DL_LineData &d) override {
        Flush();
        Add(Poly({QPointF(d.x1, d.y1), QPointF(d.x2, d.y2)}, false));
    }
    void addArc(const DL_ArcData &d) override {
        Flush();
        double a1 = d.angle1, a2 = d.angle2;
        while (a2 <= a1)
            a2 += 360;
        Add(Poly(Ellipse(d.cx, d.cy, d.radius, 0, 1, a1 * kPi / 180, a2 * kPi / 180), false));
    }
    void addCircle(const DL_CircleData &d) override {
        Flush();
        Add(Poly(Ellipse(d.cx, d.cy, d.radius, 0, 1, 0, 2 * kPi), true));
    }
    void addEllipse(const DL_EllipseData &d) override {
        Flush();
        const double major = std::hypot(d.mx, d.my);
        double a1 = d.angle1, a2 = d.angle2;
        while (a2 <= a1)
            a2 += 2 * kPi;
        Add(Poly(Ellipse(d.cx, d.cy, major, std::atan2(d.my, d.mx), d.ratio, a1, a2), false));
    }
    void addPolyline(const DL_PolylineData &d) override {
        Flush();
        m_poly = Poly({}, d.flags & 1);
        m_inPoly = true;
    }
    void addVertex(const DL_VertexData &d) override {
        if (m_inPoly && m_poly.points.size() < qsizetype(kMaxPoints))
            m_poly.points << QPointF(d.x, d.y);
    }
    void addSpline(const DL_SplineData &d) override {
        Flush();
        m_poly = Poly({}, d.flags & 1);
        m_inSpline = true;
        m_fit.clear();
    }
    void addControlPoint(const DL_ControlPointData &d) override {
        if (m_inSpline && m_poly.points.size() < qsizetype(kMaxPoints))
            m_poly.points << QPointF(d.x, d.y);
    }
    void addFitPoint(const DL_FitPointData &d) override {
        if (m_inSpline && m_fit.size() < qsizetype(kMaxPoints))
            m_fit << QPointF(d.x, d.y);
    }
    void addText(const DL_TextData &d) override {
        Flush();
        DxfEntity e = Base(DxfEntity::Text);
        const bool aligned = d.hJustification != 0 || d.vJustification != 0;
        e.points << (aligned ? QPointF(d.apx, d.apy) : QPointF(d.ipx, d.ipy));
        e.text = FromDxf(d.text);
        e.height = d.height;
        e.angle = d.angle * 180 / kPi;
        e.align = d.hJustification == 1 || d.hJustification == 4 ? 1 : d.hJustification == 2 ? 2 : 0;
        Add(e);
    }
    void addMText(const DL_MTextData &d) override {
        Flush();
        DxfEntity e = Base(DxfEntity::Text);
        e.points << QPointF(d.ipx, d.ipy);
        e.text = PlainText(FromDxf(d.text));
        e.height = d.height;
        e.angle = d.angle * 180 / kPi;
        Add(e);
    }
    void addInsert(const DL_InsertData &d) override {
        Flush();
        DxfEntity e = Base(DxfEntity::Insert);
        e.points << QPointF(d.ipx, d.ipy);
        e.block = d.name;
        e.sx = d.sx == 0 ? 1 : d.sx;
        e.sy = d.sy == 0 ? 1 : d.sy;
        e.angle = d.angle;
        Add(e);
    }
    // A polyline's vertices and a spline's points come as entities of their own after it (dxflib
    // may end the sequence before they come): the shape ends when another entity, block or
    // section begins.

    void Flush() {
        if (m_inSpline) {
            m_inSpline = false;
            if (m_fit.size() >= 2)
                m_poly.points = m_fit;
            else
                m_poly.points = Bezier(m_poly.points);
            Add(m_poly);
        } else if (m_inPoly) {
            m_inPoly = false;
            Add(m_poly);
        }
    }

private:
    DxfEntity Base(DxfEntity::Kind kind) {
        DxfEntity e;
        e.kind = kind;
        e.layer = m_d.LayerIndex(attributes.getLayer());
        e.colour = attributes.getColor();
        return e;
    }
    DxfEntity Poly(QPolygonF points, bool closed) {
        DxfEntity e = Base(DxfEntity::Polyline);
        e.points = std::move(points);
        e.closed = closed;
        return e;
    }
    QPolygonF Ellipse(double cx, double cy, double r, double rot, double ratio, double a1, double a2) const {
        QPolygonF p;
        if (!Finite(cx) || !Finite(cy) || !Finite(r) || !Finite(a1) || !Finite(a2) || !Finite(ratio) ||
            a2 - a1 > 4 * kPi)
            return p;
        const int n = std::max(2, int(std::ceil(m_segments * (a2 - a1) / (2 * kPi))));
        const double c = std::cos(rot), s = std::sin(rot);
        for (int i = 0; i <= n; ++i) {
            const double t = a1 + (a2 - a1) * i / n;
            const double x = r * std::cos(t), y = r * ratio * std::sin(t);
            p << QPointF(cx + x * c - y * s, cy + x * s + y * c);
        }
        return p;
    }
    // Control points of a spline drawn as a chain of quadratic pieces through their midpoints.
    static QPolygonF Bezier(const QPolygonF &c) {
        if (c.size() < 3)
            return c;
        QPolygonF out;
        out << c.front();
        for (qsizetype i = 1; i + 1 < c.size(); ++i) {
            const QPointF a = i == 1 ? c[0] : (c[i - 1] + c[i]) / 2, b = c[i],
                          e = i + 2 == c.size() ? c[i + 1] : (c[i] + c[i + 1]) / 2;
            for (int k = 1; k <= 8; ++k) {
                const double t = k / 8.0;
                out << a * (1 - t) * (1 - t) + b * 2 * t * (1 - t) + e * t * t;
            }
        }
        return out;
    }
    void Add(DxfEntity e) {
        for (const QPointF &p : e.points)
            if (!Finite(p.x()) || !Finite(p.y()))
                return;
        if (!Finite(e.height) || !Finite(e.angle) || !Finite(e.sx) || !Finite(e.sy))
            return;
        std::vector<DxfEntity> &list = m_block ? *m_block : m_d.m_entities;
        if (list.size() < kMaxEntities)
            list.push_back(std::move(e));
    }

    DxfDrawing &m_d;
    int m_segments;
    std::vector<DxfEntity> *m_block = nullptr;
    DxfEntity m_poly;
    QPolygonF m_fit;
    bool m_inPoly = false;
    bool m_inSpline = false;
};

} // namespace

QTransform DxfDrawing::InsertTransform(const DxfEntity &e) const {
    QTransform t;
    t.translate(e.points[0].x(), e.points[0].y());
    t.rotate(e.angle);
    t.scale(e.sx, e.sy);
    const auto base = m_blockBase.find(e.block);
    if (base != m_blockBase.end())
        t.translate(-base->second.x(), -base->second.y());
    return t;
}

int DxfDrawing::LayerIndex(const std::string &name) {
    const QString n = FromDxf(name);
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].name == n)
            return int(i);
    m_layers.push_back(DxfLayer{n, 7, true});
    return int(m_layers.size() - 1);
}

bool DxfDrawing::Read(const QString &path, int segments) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return ReadText(f.readAll(), segments);
}

bool DxfDrawing::ReadText(const QByteArray &text, int segments) {
    *this = DxfDrawing();
    // Binary DXF and DWG are not text; dxflib reads text only.
    if (text.startsWith("AutoCAD Binary DXF") || text.startsWith("AC10"))
        return false;
    std::istringstream stream(std::string(text.constData(), std::size_t(text.size())));
    Reader reader(*this, segments);
    DL_Dxf dxf;
    try {
        if (!dxf.in(stream, &reader))
            return false;
    } catch (...) {
        return false;
    }
    reader.Flush();
    Measure();
    return !m_extents.isNull() || !m_entities.empty();
}

void DxfDrawing::Measure() {
    Bounds box;
    std::vector<const std::string *> open;
    MeasureList(m_entities, QTransform(), 0, open, &box);
    m_extents = box.any ? QRectF(QPointF(box.x0, box.y0), QPointF(box.x1, box.y1)) : QRectF();
}

void DxfDrawing::MeasureList(const std::vector<DxfEntity> &list, const QTransform &t, int depth,
                             std::vector<const std::string *> &open, Bounds *box) const {
    const auto grow = [&](QPointF p) {
        const QPointF q = t.map(p);
        if (!box->any) {
            *box = Bounds{true, q.x(), q.y(), q.x(), q.y()};
            return;
        }
        box->x0 = std::min(box->x0, q.x());
        box->y0 = std::min(box->y0, q.y());
        box->x1 = std::max(box->x1, q.x());
        box->y1 = std::max(box->y1, q.y());
    };
    for (const DxfEntity &e : list) {
        if (e.kind == DxfEntity::Insert) {
            if (depth >= MaxNesting)
                continue;
            const auto it = m_blocks.find(e.block);
            if (it == m_blocks.end() || std::find(open.begin(), open.end(), &it->first) != open.end())
                continue;
            open.push_back(&it->first);
            MeasureList(it->second, InsertTransform(e) * t, depth + 1, open, box);
            open.pop_back();
        } else if (e.kind == DxfEntity::Text) {
            grow(e.points[0]);
            grow(e.points[0] + QPointF(e.height * 0.6 * e.text.size(), e.height));
        } else {
            for (const QPointF &p : e.points)
                grow(p);
        }
    }
}

QColor DxfDrawing::IndexColour(int index, bool black) {
    static const QRgb basic[] = {0x000000, 0xff0000, 0xffff00, 0x00ff00, 0x00ffff,
                                 0x0000ff, 0xff00ff, 0xffffff, 0x808080, 0xc0c0c0};
    index = std::abs(index);
    if (index == 7 || index == 0 || index >= 256)
        return black ? Qt::white : Qt::black;
    if (index < 10)
        return QColor::fromRgb(basic[index]);
    if (index >= 250)
        return QColor::fromHsv(0, 0, 51 + (index - 250) * 40);
    // 10 to 249: 24 hues of ten shades each.
    const int hue = ((index - 10) / 10) * 15, shade = (index - 10) % 10;
    const int value = 255 - (shade / 2) * 40;
    return QColor::fromHsv(hue % 360, shade % 2 ? 128 : 255, std::max(value, 60));
}

void DxfDrawing::Paint(QPainter &painter, const QTransform &world, bool black) const {
    std::vector<const std::string *> open;
    painter.save();
    PaintList(painter, m_entities, world, 7, black, 0, open);
    painter.restore();
}

void DxfDrawing::PaintList(QPainter &painter, const std::vector<DxfEntity> &list, const QTransform &t,
                           int byBlock, bool black, int depth, std::vector<const std::string *> &open) const {
    for (const DxfEntity &e : list) {
        const DxfLayer &layer = m_layers[std::size_t(e.layer)];
        if (!layer.on)
            continue;
        const int index = e.colour == 256 ? layer.colour : e.colour == 0 ? byBlock : e.colour;
        const QColor colour = IndexColour(index, black);
        switch (e.kind) {
        case DxfEntity::Polyline: {
            painter.setPen(QPen(colour, 0));
            const QPolygonF mapped = t.map(e.points);
            if (e.closed)
                painter.drawPolygon(mapped);
            else
                painter.drawPolyline(mapped);
            break;
        }
        case DxfEntity::Text: {
            const QPointF at = t.map(e.points[0]);
            const double h = std::hypot(t.m21(), t.m22()) * e.height;
            if (h < 2 || h > 4000 || e.text.isEmpty())
                break;
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPixelSize(std::max(1, int(h)));
            painter.save();
            painter.setFont(font);
            painter.setPen(colour);
            painter.translate(at);
            // The device's y axis points down when the world's points up.
            const double flip = t.m22() < 0 ? -1 : 1;
            painter.rotate(-flip * e.angle);
            const double w = QFontMetricsF(font).horizontalAdvance(e.text);
            painter.drawText(QPointF(e.align == 1 ? -w / 2 : e.align == 2 ? -w : 0, 0), e.text);
            painter.restore();
            break;
        }
        case DxfEntity::Insert: {
            if (depth >= MaxNesting)
                break;
            const auto it = m_blocks.find(e.block);
            if (it == m_blocks.end() || std::find(open.begin(), open.end(), &it->first) != open.end())
                break;
            open.push_back(&it->first);
            PaintList(painter, it->second, InsertTransform(e) * t, index, black, depth + 1, open);
            open.pop_back();
            break;
        }
        }
    }
}
