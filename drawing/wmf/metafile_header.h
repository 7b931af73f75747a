// The "QQ" wrapper in front of a 16-bit metafile: a 76-byte header, or the older 48-byte form
// that files may carry (box and units in 16 bits), both read into the 76-byte layout.
#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>

struct MetafileHeader {
    std::int32_t box[4] = {}; // left, top, right, bottom in metafile logical units
    std::int32_t window[4] = {};
    std::int32_t viewport[4] = {};
    std::int32_t units = 0;
    float scale = 0;
    std::int32_t extra[3] = {};
    int headerSize = 76; // 48 for the short form
};

constexpr int MetafileHeaderSize = 76;
constexpr int MetafileShortHeaderSize = 48;

// True when the bytes begin with the magic "QQ".
bool IsMetafileHead(QByteArrayView head);

// Reads the header; `fromFile` allows the 48-byte form (stored data always has 76 bytes). Returns
// LoadOk and the metafile's bytes, or LoadDamaged when the data is short, the box is empty or
// turned over, or no metafile follows.
int ParseMetafile(QByteArrayView data, bool fromFile, MetafileHeader *header, QByteArrayView *metafile);
