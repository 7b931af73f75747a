// Reader of the own one-bit raster "PP": header, then levels 0 and 2 decoded on demand.
#pragma once

#include "drawing/drawing_reader.h"
#include "drawing/pp/pp_header.h"

#include <QImage>

class PpReader : public DrawingReader, public RasterLevelSource {
public:
    static Recognition Recognise(QByteArrayView head);

    int DrawingType() const override { return DrawingOwnRaster; }
    int Open(const DrawingData &data) override;
    QSizeF Extents() const override;
    void Render(QPainter &painter, const QRectF &source, const QRectF &target) override;
    unsigned Abilities() const override { return RasterLevels; }

    int LoadLevel(int level, QImage &out) override;
    QSize LevelSize(int level) const override;
    int Resolution() const override { return m_header.resolution; }
    int LevelScale() const override { return m_header.levelScale; }

    const RasterHeader &Header() const { return m_header; }

private:
    QByteArray m_data;
    RasterHeader m_header;
    QImage m_full; // level 2, kept once Render needed it
};

// Decodes `height` rows of `width` pixels from `offset` of the data into a one-bit image (white 1).
// LoadOk, LoadDamaged when a code is bad, a run passes the row or the data ends early, LoadNoMemory
// when the image cannot be allocated.
int DecodeRasterLevel(QByteArrayView data, const RasterLevelInfo &level, QImage &out);
