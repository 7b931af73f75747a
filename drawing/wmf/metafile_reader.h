// Metafile drawings ("QQ" wrapper around a 16-bit metafile), shown in a view of their own.
#pragma once

#include "drawing/drawing_reader.h"
#include "drawing/wmf/meta_view.h"
#include "drawing/wmf/metafile_header.h"

// Joins reading and viewing in one object: the view calls all work on m_view, whose box Open takes
// from the header. Open must have succeeded before they are used, since fitting, zooming and the
// fractions divide by the box's sides.
class MetafileReader : public DrawingReader, public FreeView {
public:
    static Recognition Recognise(QByteArrayView head);

    int DrawingType() const override { return DrawingMetafile; }
    int Open(const DrawingData &data) override;
    QSizeF Extents() const override;
    void Render(QPainter &painter, const QRectF &source, const QRectF &target) override;
    unsigned Abilities() const override { return ContinuousZoom; }

    void Fit(QSize client) override { m_view.Fit(client); }
    QPoint ZoomAbout(QPoint point, double factor, QSize client) override {
        return m_view.ZoomAbout(point, factor, client);
    }
    QPoint ZoomToRect(QRect rect, QSize client) override;
    void Resized(QSize client) override {
        // A factor of 1 keeps the scale, within the zoom bounds, and works out window and viewport
        // anew around the middle of the resized client.
        m_view.ZoomAbout(QPoint(client.width() / 2, client.height() / 2), 1.0, client);
    }
    void Paint(QPainter &painter, QSize client, QRect *extent) override;
    QPointF ClientToFraction(QPointF client) const override;
    QPointF FractionToClient(QPointF fraction) const override;

    const MetafileHeader &Header() const { return m_header; }
    const MetaView &View() const { return m_view; }

private:
    QByteArray m_data;
    // Points into m_data, so the two must be replaced or cleared together.
    QByteArrayView m_metafile;
    MetafileHeader m_header;
    MetaView m_view;
};
