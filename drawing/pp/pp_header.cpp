/*
 * Reads the fixed header into two level descriptions and judges whether the coded data could hold
 * a level. ParseRasterHeader checks size and magic before it reads the fields; it accepts any
 * dimensions, so RasterLevelPlausible has to follow as a separate step.
 */
#include "drawing/pp/pp_header.h"

#include <QtEndian>

namespace {

quint16 U16(QByteArrayView b, int at) {
    return qFromLittleEndian<quint16>(b.data() + at);
}
quint32 U32(QByteArrayView b, int at) {
    return qFromLittleEndian<quint32>(b.data() + at);
}

} // namespace

RasterLevelInfo RasterRowLayout(int width, int height, quint32 offset) {
    RasterLevelInfo l;
    l.width = width;
    l.height = height;
    l.offset = offset;
    l.rowBytes = width / 8 + (width % 8 ? 1 : 0);
    // Width 17 takes 3 bytes and is padded to 4; width 16 takes 2 and needs no pad.
    l.pad = (l.rowBytes & 1) != 0;
    if (l.pad)
        ++l.rowBytes;
    return l;
}

int ParseRasterHeader(QByteArrayView bytes, RasterHeader &out) {
    out = RasterHeader{};
    if (bytes.size() < RasterHeaderSize)
        return 2;
    if (U16(bytes, 0) != RasterMagic)
        return 3;
    out.kind = qint16(U16(bytes, 2));
    // Only the low 16 bits of the sizes count.
    out.full = RasterRowLayout(U16(bytes, 4), U16(bytes, 8), U32(bytes, 12));
    out.overview = RasterRowLayout(U16(bytes, 32), U16(bytes, 36), U32(bytes, 40));
    out.resolution = qint16(U16(bytes, 20));
    out.scaleField = U16(bytes, 48);
    // For other kinds the field is a divisor: 4 gives 256 / 4 = 64, a quarter. Zero is kept as 0
    // to avoid dividing by it.
    if (out.kind == 3)
        out.levelScale = out.scaleField;
    else
        out.levelScale = out.scaleField ? quint16(256 / out.scaleField) : 0;
    out.kept60 = U16(bytes, 60);
    out.kept62 = U16(bytes, 62);
    return 0;
}

bool RasterLevelPlausible(const RasterLevelInfo &level, qint64 size) {
    if (level.width <= 0 || level.height <= 0 || level.width > RasterMaxSide || level.height > RasterMaxSide)
        return false;
    if (qint64(level.width) * level.height > RasterMaxPixels)
        return false;
    // Every row takes at least one whole byte, and one code of 11 bits or more per 2,560 pixels.
    const qint64 perRow = qMax<qint64>(1, qint64(level.width / 2560) * 11 / 8);
    // The offset is tested first so that the difference is positive. A row of 5,120 pixels needs 2
    // * 11 / 8 = 2 bytes.
    return qint64(level.offset) < size && size - qint64(level.offset) >= perRow * level.height;
}
