/*
 * Opens a picture and decodes its levels on demand. Open has to succeed first, since it fills the
 * header that the size queries, LoadLevel and Render rely on. Render keeps the decoded full level
 * in m_full for later calls, while LoadLevel decodes anew each time.
 */
#include "drawing/pp/pp_reader.h"

#include "drawing/pp/mh_codes.h"
#include "drawing/raster_scale.h"

#include <QPainter>

Recognition PpReader::Recognise(QByteArrayView head) {
    if (head.size() >= 2 && quint8(head[0]) == 'P' && quint8(head[1]) == 'P')
        return Recognition::Ours;
    return Recognition::NotOurs;
}

int PpReader::Open(const DrawingData &data) {
    m_data = data.bytes;
    // Drops the cached picture; otherwise Render would go on drawing the previous data.
    m_full = QImage();
    const int rc = ParseRasterHeader(m_data, m_header);
    if (rc != LoadOk)
        return rc;
    // The header is not believed: sizes the data cannot hold are refused before any allocation.
    if (!RasterLevelPlausible(m_header.full, m_data.size()) ||
        !RasterLevelPlausible(m_header.overview, m_data.size()))
        return LoadDamaged;
    return LoadOk;
}

QSizeF PpReader::Extents() const {
    return QSizeF(m_header.full.width, m_header.full.height);
}

QSize PpReader::LevelSize(int level) const {
    const RasterLevelInfo &l = level == 0 ? m_header.overview : m_header.full;
    return QSize(l.width, l.height);
}

int PpReader::LoadLevel(int level, QImage &out) {
    return DecodeRasterLevel(m_data, level == 0 ? m_header.overview : m_header.full, out);
}

void PpReader::Render(QPainter &painter, const QRectF &source, const QRectF &target) {
    // After a failed decode m_full stays null, so nothing is drawn and the next call tries again.
    if (m_full.isNull() && LoadLevel(2, m_full) != LoadOk)
        return;
    DrawMonoScaled(painter, m_full, source, target);
}

int DecodeRasterLevel(QByteArrayView data, const RasterLevelInfo &level, QImage &out) {
    out = QImage();
    if (level.width <= 0 || level.height <= 0 || qint64(level.offset) >= data.size())
        return LoadDamaged;
    QImage image(level.width, level.height, QImage::Format_Mono);
    if (image.isNull())
        return LoadNoMemory;
    // Index 0 is black and 1 white, matching the bits DecodeRow writes.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mh::RowDecoder rows(reinterpret_cast<const quint8 *>(data.data()), std::size_t(data.size()),
                        level.offset);
    // Each call starts where the last row stopped, so the order matters. One bad row leaves `out`
    // null instead of handing over a partial picture.
    for (int y = 0; y < level.height; ++y)
        if (!rows.DecodeRow(level.width, image.scanLine(y)))
            return LoadDamaged;
    out = std::move(image);
    return LoadOk;
}
