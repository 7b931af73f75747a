// Fonts of the font resource file: polylines and filled areas of 16-bit points.
#include "dgn/draw_device.h"
#include "dgn/internal/font_kinds.h"
#include "dgn/internal/font_registry_impl.h"

#include <algorithm>
#include <iterator>

namespace dgn {

namespace {

// Draws the characters of one resource-file font straight from the file's bytes. The constructor
// takes offsets and sizes from the font's entry, and Find scans the 20-byte character records for
// a code. DrawChar uses the index it gets to look up the character's vector data, decodes those
// words into polylines at the run's scale and moves the pen. File reads go through U16, which
// yields 0 outside the file, so a bad offset decodes as zeros.
int HeaderU16(const FontRscEntry &e, int at) {
    return e.header[at] | (e.header[at + 1] << 8);
}

} // namespace

CRscFont::CRscFont(QByteArray file, const FontRscEntry &entry) : m_file(std::move(file)) {
    m_chars = entry.chars;
    m_offsets = entry.offsets;
    m_vectors = entry.vectors;
    // A nonzero word at 72 selects the height at 54, otherwise the one at 50; the next line turns
    // a height of 0 into 1.
    const int height = HeaderU16(entry, 72) != 0 ? HeaderU16(entry, 54) : HeaderU16(entry, 50);
    m_height = height > 0 ? height : 1;
    const int advance = HeaderU16(entry, 56) != 0 ? HeaderU16(entry, 56) : HeaderU16(entry, 52);
    m_defaultAdvance = advance;
    // Character records that lie outside the file are not counted.
    const qint64 room = std::max<qint64>(0, (m_file.size() - m_chars) / 20);
    m_count = int(std::min<qint64>(HeaderU16(entry, 32), room));
    std::fill(std::begin(m_index), std::end(m_index), -1);
    // Runs backwards so that the first record wins when a code occurs twice, which agrees with
    // Find.
    for (int i = m_count - 1; i >= 0; --i)
        if (const quint16 code = U16(m_chars + 20 * qint64(i)); code < 256)
            m_index[code] = i;
    m_points.reserve(384);
    m_points3.reserve(256);
}

quint16 CRscFont::U16(qint64 at) const {
    // In a file of 100 bytes, 98 is the last offset a two-byte value can start at.
    if (at < 0 || at > m_file.size() - 2)
        return 0;
    const auto *b = reinterpret_cast<const quint8 *>(m_file.constData()) + at;
    return quint16(b[0] | (b[1] << 8));
}

quint32 CRscFont::U32(qint64 at) const {
    return U16(at) | quint32(U16(at + 2)) << 16;
}

int CRscFont::Find(unsigned char c) const {
    for (int i = 0; i < m_count; ++i)
        if (U16(m_chars + 20 * qint64(i)) == c)
            return i;
    return -1;
}

double CRscFont::Advance(unsigned char c) const {
    const int i = Find(c);
    return i < 0 ? m_defaultAdvance : U16(m_chars + 20 * qint64(i) + 2);
}

void CRscFont::DrawChar(FontRun &run, unsigned char c) {
    const int i = Find(c);
    if (i < 0) {
        if (!run.vertical)
            run.pen.x += m_defaultAdvance * run.xs;
        return;
    }
    const double advance = U16(m_chars + 20 * qint64(i) + 2);
    // Centres the character in a column of the default advance: default 20, advance 12 and xs 1
    // shift it by 4.
    const double shift = run.vertical ? (m_defaultAdvance - advance) / 2 * run.xs : 0;
    const qint64 offset = U32(m_offsets + 8 * qint64(i));
    const qint64 length = U32(m_offsets + 8 * qint64(i) + 4);
    // The stated length includes the 12 bytes skipped here, so a length of 40 leaves (40 - 12) / 2
    // = 14 words.
    const qint64 start = m_vectors + offset + 12;
    // Words past the end of the file are not read.
    const qint64 words = std::min<qint64>(std::max<qint64>(0, (length - 12) / 2),
                                          std::max<qint64>(0, (m_file.size() - start) / 2));
    bool filling = false;
    for (qint64 w = 0; w < words;) {
        const quint16 command = U16(start + 2 * w++);
        if (command == 0)
            continue;
        // One fill covers everything from the first such command to the character's end, so
        // EndFill comes after the loop.
        if (command >= 2 && command <= 5 && !filling) {
            run.device->BeginFill(nullptr);
            filling = true;
        }
        if (w >= words)
            break;
        const qint64 stated = U16(start + 2 * w);
        ++w;
        // A point takes two words: with 9 words left, a stated count of 6 is cut to 4.
        const qint64 count = std::min<qint64>(stated, (words - w) / 2);
        const double x0 = run.pen.x + shift, y0 = run.pen.y;
        if (run.is3D) {
            m_points3.clear();
            for (qint64 k = 0; k < count; ++k, w += 2)
                m_points3.push_back({qint16(U16(start + 2 * w)) * run.xs + x0,
                                     qint16(U16(start + 2 * w + 2)) * run.ys + y0, 0});
            if (m_points3.size() > 1)
                run.device->DrawLineString3D(unsigned(m_points3.size()), m_points3.data());
        } else {
            m_points.clear();
            for (qint64 k = 0; k < count; ++k, w += 2)
                m_points.push_back(
                    {qint16(U16(start + 2 * w)) * run.xs + x0, qint16(U16(start + 2 * w + 2)) * run.ys + y0});
            run.Polyline(unsigned(m_points.size()), m_points.data());
        }
    }
    if (filling)
        run.device->EndFill(nullptr);
    if (!run.vertical)
        run.pen.x += advance * run.xs;
}

CDgnFont *MakeRscFont(const QByteArray &file, const FontRscEntry &entry) {
    return new CRscFont(file, entry);
}

} // namespace dgn
