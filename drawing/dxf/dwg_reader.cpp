/*
 * Reads a DWG file through GDAL's CAD driver into a DxfDrawing when PELMORA_GDAL_CAD is defined;
 * otherwise ReadDwg just returns false and DwgReaderBuilt reports it. Each feature becomes a text
 * if its style holds a usable label, and plain point lists if not. Texts without a size get one
 * after all layers are read, because it depends on the extent of the whole drawing.
 */
#include "drawing/dxf/dwg_reader.h"

#include "drawing/dxf/dxf_drawing.h"

#ifdef PELMORA_GDAL_CAD

#include <QRegularExpression>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Counted over all layers together. Reaching it ends the reading but keeps what was read so far.
constexpr int kMaxFeatures = 2'000'000;

// GDAL keeps its error handlers on a stack; the destructor takes this one off again on every way
// out of ReadDwg.
struct Quiet {
    Quiet() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~Quiet() { CPLPopErrorHandler(); }
};

// Calls itself for nested geometry, so a polygon ends up as one closed entity for each ring.
// Points are copied and g stays with the caller.
void AddGeometry(OGRGeometryH g, int layer, DxfDrawing *out) {
    if (!g)
        return;
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(g));
    switch (type) {
    case wkbPoint:
    case wkbLineString:
    case wkbLinearRing: {
        DxfEntity e;
        e.layer = layer;
        const int n = OGR_G_GetPointCount(g);
        for (int i = 0; i < n; ++i) {
            const QPointF p(OGR_G_GetX(g, i), OGR_G_GetY(g, i));
            // A point that is not finite is dropped and the line joins its neighbours.
            if (std::isfinite(p.x()) && std::isfinite(p.y()))
                e.points << p;
        }
        e.closed = type == wkbLinearRing;
        if (!e.points.isEmpty())
            out->m_entities.push_back(std::move(e));
        return;
    }
    case wkbPolygon:
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
    case wkbPolyhedralSurface:
    case wkbTIN:
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
            AddGeometry(OGR_G_GetGeometryRef(g, i), layer, out);
        return;
    default: {
        // Curves: as GDAL makes them straight.
        OGRGeometryH linear = OGR_G_GetLinearGeometry(g, 0, nullptr);
        // The type must have changed, or a geometry GDAL cannot make straight would recurse
        // without end.
        if (linear && wkbFlatten(OGR_G_GetGeometryType(linear)) != type)
            AddGeometry(linear, layer, out);
        // OGR_G_GetLinearGeometry hands over a new geometry, unlike the borrowed parts above, so
        // it is destroyed here.
        OGR_G_DestroyGeometry(linear);
        return;
    }
    }
}

// A label style: LABEL(f:"Arial",t:"text",a:30,s:2.5g,...).
bool AddLabel(const QString &style, OGRGeometryH g, int layer, DxfDrawing *out) {
    // Accepts escaped quotes inside the text, so t:"6\" pipe" is read whole and becomes 6" pipe
    // below.
    static const QRegularExpression text(QStringLiteral(R"re(LABEL\(.*?t:"((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression size(QStringLiteral(R"(LABEL\(.*?s:([-\d.eE]+)g)"));
    static const QRegularExpression angle(QStringLiteral(R"(LABEL\(.*?a:([-\d.eE]+))"));
    const QRegularExpressionMatch t = text.match(style);
    // On false the caller adds the geometry without its label.
    if (!t.hasMatch() || !g || wkbFlatten(OGR_G_GetGeometryType(g)) != wkbPoint)
        return false;
    DxfEntity e;
    e.kind = DxfEntity::Text;
    e.layer = layer;
    e.points << QPointF(OGR_G_GetX(g, 0), OGR_G_GetY(g, 0));
    e.text = t.captured(1).replace(QLatin1String("\\\""), QLatin1String("\"")).replace(QLatin1String("\\n"),
                                                                                      QLatin1String("\n"));
    const QRegularExpressionMatch s = size.match(style), a = angle.match(style);
    // Only sizes ending in g are read; s:12pt counts as having no size.
    e.height = s.hasMatch() ? s.captured(1).toDouble() : -1; // sized after reading
    e.angle = a.hasMatch() ? a.captured(1).toDouble() : 0;
    if (!std::isfinite(e.points[0].x()) || !std::isfinite(e.points[0].y()) || !std::isfinite(e.height) ||
        !std::isfinite(e.angle) || e.height == 0)
        return false;
    out->m_entities.push_back(std::move(e));
    return true;
}

} // namespace

bool DwgReaderBuilt() {
    return true;
}

bool ReadDwg(const QString &path, DxfDrawing *out) {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
    Quiet quiet;
    *out = DxfDrawing();
    const char *const drivers[] = {"CAD", nullptr};
    GDALDatasetH ds = GDALOpenEx(path.toLocal8Bit().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                 nullptr, nullptr);
    if (!ds)
        return false;
    int features = 0;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds) && features < kMaxFeatures; ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        // The driver gives a layer of features for each of the drawing's layers.
        const int index = out->LayerIndex(OGR_L_GetName(layer));
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            // The geometry and the style text belong to the feature and must be used before
            // OGR_F_Destroy.
            OGRGeometryH g = OGR_F_GetGeometryRef(f);
            const char *style = OGR_F_GetStyleString(f);
            if (!style || !AddLabel(QString::fromUtf8(style), g, index, out))
                AddGeometry(g, index, out);
            OGR_F_Destroy(f);
            if (++features >= kMaxFeatures)
                break;
        }
    }
    GDALClose(ds);
    // Texts without a size: a thirtieth of the drawing's larger side.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const DxfEntity &e : out->m_entities)
        for (const QPointF &p : e.points) {
            x0 = std::min(x0, p.x()), y0 = std::min(y0, p.y());
            x1 = std::max(x1, p.x()), y1 = std::max(y1, p.y());
        }
    // A drawing 300 by 120 gives 300 / 30 = 10. The lower limit keeps the height above zero when
    // all points coincide, and 1 serves when there are none.
    const double unsized = x1 >= x0 ? std::max({x1 - x0, y1 - y0, 1e-3}) / 30 : 1;
    for (DxfEntity &e : out->m_entities)
        if (e.kind == DxfEntity::Text && e.height < 0)
            e.height = unsized;
    return out->Measured();
}

#else

bool DwgReaderBuilt() {
    return false;
}

bool ReadDwg(const QString &, DxfDrawing *) {
    return false;
}

#endif
