/*
 * Decodes the wrapper into a MetafileHeader and hands back the bytes behind it as a view into the
 * caller's data, which must outlive that view. Both outputs are reset first and filled only when
 * the checks have passed, so a refusal leaves defaults.
 */
#include "drawing/wmf/metafile_header.h"

#include "drawing/drawing_reader.h"
#include "drawing/wmf/wmf_player.h"

#include <cstring>

namespace {

// Little-endian whatever the host's byte order. Neither reader checks bounds, so callers test the
// size first.
std::int32_t I32(QByteArrayView d, int at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(d[at + i]);
    return std::int32_t(v);
}

std::int16_t I16(QByteArrayView d, int at) {
    return std::int16_t(std::uint16_t(std::uint8_t(d[at]) | (std::uint8_t(d[at + 1]) << 8)));
}

} // namespace

bool IsMetafileHead(QByteArrayView head) {
    return head.size() >= 2 && head[0] == 'Q' && head[1] == 'Q';
}

int ParseMetafile(QByteArrayView data, bool fromFile, MetafileHeader *header, QByteArrayView *metafile) {
    *header = MetafileHeader();
    *metafile = {};
    if (!IsMetafileHead(data))
        return LoadDamaged;
    MetafileHeader h;
    // The size test comes first because the others read up to byte 67. Behind a 48-byte header,
    // byte 64 is offset 16 of the metafile, where the first record's size begins two bytes later;
    // in the long form it is extra[0].
    const bool shortForm = fromFile && data.size() >= 68 && I16(data, 2) == 0 && I32(data, 64) != 0;
    if (shortForm) {
        h.headerSize = MetafileShortHeaderSize;
        for (int i = 0; i < 4; ++i)
            h.box[i] = I16(data, 6 + 2 * i);
        h.units = I16(data, 30);
    } else {
        if (data.size() < MetafileHeaderSize)
            return LoadDamaged;
        for (int i = 0; i < 4; ++i) {
            h.box[i] = I32(data, 8 + 4 * i);
            h.window[i] = I32(data, 24 + 4 * i);
            h.viewport[i] = I32(data, 40 + 4 * i);
        }
        h.units = I32(data, 56);
        const std::int32_t bits = I32(data, 60);
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&h.scale, &bits, sizeof h.scale);
        for (int i = 0; i < 3; ++i)
            h.extra[i] = I32(data, 64 + 4 * i);
    }
    // An empty or turned-over box would be divided by at every fit. Metafile coordinates are
    // 16-bit, so a box far beyond that range is damage, and refusing it keeps the view's sums in range.
    constexpr std::int32_t kFar = 1 << 24;
    for (std::int32_t v : h.box)
        if (v < -kFar || v > kFar)
            return LoadDamaged;
    if (h.box[2] <= h.box[0] || h.box[3] <= h.box[1])
        return LoadDamaged;
    // In range for both forms: the short one was taken only from 68 bytes up, the long one from
    // 76.
    const QByteArrayView body = data.sliced(h.headerSize);
    if (!WmfPlayer::IsMetafile(body))
        return LoadDamaged;
    *header = h;
    *metafile = body;
    return LoadOk;
}
