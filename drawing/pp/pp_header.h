// The 82-byte header of the own one-bit raster format "PP": two pictures of one page (the overview,
// level 0, and the full page, level 2), each a run of Modified Huffman coded rows.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

constexpr int RasterHeaderSize = 82;
constexpr quint16 RasterMagic = 0x5050; // "PP"

// The largest level side we accept: the 16-bit field's range, and no more pixels than a page of
// A0 at 400 dots per inch (so a hostile header cannot ask for gigabytes).
constexpr int RasterMaxSide = 65535;
constexpr qint64 RasterMaxPixels = qint64(13300) * 18800;

struct RasterLevelInfo {
    int width = 0;
    int height = 0;
    quint32 offset = 0; // of the first coded row, from the start of the data
    int rowBytes = 0;   // bytes per stored row, always even
    bool pad = false;   // the row needs one byte more to make rowBytes even
};

struct RasterHeader {
    qint16 kind = 0;
    RasterLevelInfo full;     // level 2
    RasterLevelInfo overview; // level 0
    qint16 resolution = 0;    // dots per inch of the full level, 150 or 300
    quint16 scaleField = 0;
    quint16 levelScale = 0; // level 0 = level 2 * levelScale / 256
    quint16 kept60 = 0, kept62 = 0;
};

// Load result of the parse: 0, 2 (fewer than 82 bytes), 3 (bad magic).
int ParseRasterHeader(QByteArrayView bytes, RasterHeader &out);

// Bytes per stored row of a level of that width and whether it was padded to an even count.
RasterLevelInfo RasterRowLayout(int width, int height, quint32 offset);

// Whether the coded data (of `size` bytes) can hold the level at all: its dimensions are within the
// limits and the data holds at least one byte per row after its offset. A level that fails is
// refused before anything is allocated.
bool RasterLevelPlausible(const RasterLevelInfo &level, qint64 size);
