// Stroke fonts in the ".FNT" format, the built-in ones included.
#include "dgn/draw_device.h"
#include "dgn/file_functions.h"
#include "dgn/internal/font_kinds.h"

#include <cstdlib>

namespace dgn {

namespace {

// Draws and measures stroke fonts held whole in memory. The constructor checks the tables and the
// header once and sets m_valid; Advance and DrawChar then index the tables directly, and give 0 or
// draw nothing when it is false. Both map the character through GlyphOf first, so measuring and
// drawing use the same advance. MakeStrokeFont finds the bytes and returns a font only when it is
// valid.
constexpr double Turn = 6.283185307;

// Characters drawn with another character's glyph.
unsigned char GlyphOf(unsigned char c) {
    switch (c) {
    case 176:
        return 248;
    case 177:
        return 241;
    case 178:
        return 253;
    case 179:
        return 254;
    case 216:
    case 248:
        return 237;
    default:
        return c;
    }
}

} // namespace

CFntFont::CFntFont(QByteArray bytes) : m_bytes(std::move(bytes)) {
    const auto *b = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    const qint64 size = m_bytes.size();
    // The advances take 256 bytes and the two-byte stroke offsets 512, so anything under 768
    // cannot hold both tables.
    if (size < 768)
        return;
    const qint64 header = b[256] | (b[257] << 8);
    if (header + 14 > size)
        return;
    auto s16 = [&](qint64 at) { return int(qint16(quint16(b[at] | (b[at + 1] << 8)))); };
    const int height = s16(header);
    if (height <= 0)
        return;
    m_height = height;
    m_baseline = s16(header + 4);
    m_spacing = s16(header + 8);
    m_valid = true;
}

double CFntFont::Advance(unsigned char c) const {
    if (!m_valid)
        return 0;
    return static_cast<unsigned char>(m_bytes[GlyphOf(c)]) + m_spacing;
}

void CFntFont::Strokes(FontRun &run, unsigned char glyph) const {
    const auto *b = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    const qint64 size = m_bytes.size();
    qint64 p = b[256 + 2 * glyph] | (b[257 + 2 * glyph] << 8);
    // An offset below 768 would point into the tables, so the glyph is taken as empty.
    if (glyph == 0 || p < 768)
        return;
    GPOINT2 prev = run.pen;
    // A step is two bytes: seven bits each of x and y, with the top bits for pen down and arc.
    // 0xFF in the first byte ends the glyph.
    while (p + 1 < size && b[p] != 0xFF) {
        const int x = b[p] & 0x7F;
        const int y = (b[p + 1] & 0x7F) - m_baseline;
        const bool down = b[p] & 0x80, arc = b[p + 1] & 0x80;
        p += 2;
        const GPOINT2 at{run.pen.x + x * run.xs, run.pen.y + y * run.ys};
        if (arc) {
            if (p + 3 > size)
                return;
            const double r = b[p], a0 = b[p + 1], a1 = b[p + 2];
            p += 3;
            double sweep = (a1 - a0) / 256.0 * Turn;
            // Angles count 256 to a turn: from 192 to 64 gives -0.5 turn, raised to 0.5. Equal
            // angles give a full circle.
            if (sweep <= 0)
                sweep += Turn;
            GELA2 e{a0 / 256.0 * Turn, sweep, r * run.xs, r * run.ys, 0, at};
            run.Arc(&e);
            // prev is not moved: a line after an arc starts at the last point that was not an
            // arc's centre.
            continue;
        }
        if (down)
            run.Line(prev, at);
        prev = at;
    }
}

void CFntFont::DrawChar(FontRun &run, unsigned char c) {
    if (!m_valid)
        return;
    const unsigned char glyph = GlyphOf(c);
    const int width = static_cast<unsigned char>(m_bytes[glyph]);
    if (run.vertical) {
        // Centred on the width of "X"; the run moves the pen down afterwards.
        const int wx = static_cast<unsigned char>(m_bytes['X']);
        // The halving is done in whole font units: (10 + 2 - 5) / 2 shifts by 3, not 3.5.
        const double shift = ((wx + m_spacing - width) / 2) * run.xs;
        run.pen.x += shift;
        Strokes(run, glyph);
        run.pen.x -= shift;
        return;
    }
    Strokes(run, glyph);
    run.pen.x += (width + m_spacing) * run.xs;
}

CDgnFont *MakeStrokeFont(const QString &name) {
    void *data = nullptr;
    int size = 0;
    QByteArray bytes;
    // A built-in resource wins over a file of the same name.
    if (LoadRsc(name, &data, &size)) {
        bytes = QByteArray(static_cast<const char *>(data), size);
        std::free(data);
    } else {
        unsigned fileSize = 0;
        if (!LoadFile(name, &data, &fileSize))
            return nullptr;
        bytes = QByteArray(static_cast<const char *>(data), qsizetype(fileSize));
        std::free(data);
    }
    auto *font = new CFntFont(std::move(bytes));
    if (!font->IsValid()) {
        font->Release();
        return nullptr;
    }
    return font;
}

} // namespace dgn
