/*
 * Turns Modified Huffman rows into one-bit pixels. The code lists feed BuildFaxDecodeTable, which
 * lays them out by length and value; BuildFastTable expands that layout into slots indexed by 13
 * bits, and MhCodeTable keeps the result for the process. RowDecoder looks up one code at a time
 * there, alternating white and black runs, and carries its byte position from one row to the next,
 * so rows have to be decoded in order.
 */
#include "drawing/pp/mh_codes.h"

#include <cstring>

namespace mh {

namespace {

// Leading zeros vanish from the value, so the length has to tell codes apart: "0111" and "00111"
// both give 7, with lengths 4 and 5. The cast to eight bits loses nothing because the longer codes
// in the lists start with enough zeros: "0000001101100" is 108.
constexpr Code C(const char *bits) {
    quint8 length = 0;
    unsigned value = 0;
    for (const char *p = bits; *p; ++p) {
        value = value * 2 + unsigned(*p - '0');
        ++length;
    }
    return Code{length, quint8(value)};
}

} // namespace

const std::array<Code, 64> WhiteTerminating = {
    C("00110101"), C("000111"),   C("0111"),     C("1000"),     C("1011"),     C("1100"),     C("1110"),
    C("1111"),     C("10011"),    C("10100"),    C("00111"),    C("01000"),    C("001000"),   C("000011"),
    C("110100"),   C("110101"),   C("101010"),   C("101011"),   C("0100111"),  C("0001100"),  C("0001000"),
    C("0010111"),  C("0000011"),  C("0000100"),  C("0101000"),  C("0101011"),  C("0010011"),  C("0100100"),
    C("0011000"),  C("00000010"), C("00000011"), C("00011010"), C("00011011"), C("00010010"), C("00010011"),
    C("00010100"), C("00010101"), C("00010110"), C("00010111"), C("00101000"), C("00101001"), C("00101010"),
    C("00101011"), C("00101100"), C("00101101"), C("00000100"), C("00000101"), C("00001010"), C("00001011"),
    C("01010010"), C("01010011"), C("01010100"), C("01010101"), C("00100100"), C("00100101"), C("01011000"),
    C("01011001"), C("01011010"), C("01011011"), C("01001010"), C("01001011"), C("00110010"), C("00110011"),
    C("00110100"),
};

const std::array<Code, 64> BlackTerminating = {
    C("0000110111"),   C("010"),          C("11"),           C("10"),           C("011"),
    C("0011"),         C("0010"),         C("00011"),        C("000101"),       C("000100"),
    C("0000100"),      C("0000101"),      C("0000111"),      C("00000100"),     C("00000111"),
    C("000011000"),    C("0000010111"),   C("0000011000"),   C("0000001000"),   C("00001100111"),
    C("00001101000"),  C("00001101100"),  C("00000110111"),  C("00000101000"),  C("00000010111"),
    C("00000011000"),  C("000011001010"), C("000011001011"), C("000011001100"), C("000011001101"),
    C("000001101000"), C("000001101001"), C("000001101010"), C("000001101011"), C("000011010010"),
    C("000011010011"), C("000011010100"), C("000011010101"), C("000011010110"), C("000011010111"),
    C("000001101100"), C("000001101101"), C("000011011010"), C("000011011011"), C("000001010100"),
    C("000001010101"), C("000001010110"), C("000001010111"), C("000001100100"), C("000001100101"),
    C("000001010010"), C("000001010011"), C("000000100100"), C("000000110111"), C("000000111000"),
    C("000000100111"), C("000000101000"), C("000001011000"), C("000001011001"), C("000000101011"),
    C("000000101100"), C("000001011010"), C("000001100110"), C("000001100111"),
};

const std::array<Code, 27> WhiteMakeup = {
    C("11011"),     C("10010"),     C("010111"),    C("0110111"),   C("00110110"),  C("00110111"),
    C("01100100"),  C("01100101"),  C("01101000"),  C("01100111"),  C("011001100"), C("011001101"),
    C("011010010"), C("011010011"), C("011010100"), C("011010101"), C("011010110"), C("011010111"),
    C("011011000"), C("011011001"), C("011011010"), C("011011011"), C("010011000"), C("010011001"),
    C("010011010"), C("011000"),    C("010011011"),
};

const std::array<Code, 27> BlackMakeup = {
    C("0000001111"),    C("000011001000"),  C("000011001001"),  C("000001011011"),  C("000000110011"),
    C("000000110100"),  C("000000110101"),  C("0000001101100"), C("0000001101101"), C("0000001001010"),
    C("0000001001011"), C("0000001001100"), C("0000001001101"), C("0000001110010"), C("0000001110011"),
    C("0000001110100"), C("0000001110101"), C("0000001110110"), C("0000001110111"), C("0000001010010"),
    C("0000001010011"), C("0000001010100"), C("0000001010101"), C("0000001011010"), C("0000001011011"),
    C("0000001100100"), C("0000001100101"),
};

const std::array<Code, 13> ExtendedMakeup = {
    C("00000001000"),  C("00000001100"),  C("00000001101"),  C("000000010010"), C("000000010011"),
    C("000000010100"), C("000000010101"), C("000000010110"), C("000000010111"), C("000000011100"),
    C("000000011101"), C("000000011110"), C("000000011111"),
};

// Run 1728 gives index 26, the last entry of the colour's own list; 1792 gives 27 and so entry 0
// of the shared list. A run below 64 would make the index negative, so callers must not pass one.
Code MakeupCode(bool black, int run) {
    const int i = run / 64 - 1;
    if (i < 27)
        return black ? BlackMakeup[std::size_t(i)] : WhiteMakeup[std::size_t(i)];
    return ExtendedMakeup[std::size_t(i - 27)];
}

void BuildFaxDecodeTable(quint8 *table) {
    std::memset(table, 0xFF, CodeTableSize);
    quint8 *white = table;
    quint8 *black = table + CodeTableSize / 2;
    // The largest index is 13 * 256 + 255 = 3583, inside a half of 3,600 bytes. Black run 3, "10",
    // has length 2 and value 2, so 0x83 lands at 514 of the black half, byte 4114 of the table.
    const auto put = [](quint8 *half, Code c, int entry) { half[c.length * 256 + c.value] = quint8(entry); };
    for (int r = 0; r < 64; ++r) {
        put(white, WhiteTerminating[std::size_t(r)], r);
        put(black, BlackTerminating[std::size_t(r)], 0x80 + r);
    }
    // Makeup entries end at 0x67 for white and 0xE7 for black, so none collides with the 0xFF of
    // an empty place.
    for (int i = 0; i < 40; ++i) {
        const Code w = i < 27 ? WhiteMakeup[std::size_t(i)] : ExtendedMakeup[std::size_t(i - 27)];
        const Code b = i < 27 ? BlackMakeup[std::size_t(i)] : ExtendedMakeup[std::size_t(i - 27)];
        put(white, w, 0x40 + i);
        put(black, b, 0xC0 + i);
    }
}

namespace {

FastTable BuildFastTable() {
    FastTable fast{};
    std::array<quint8, CodeTableSize> table{};
    BuildFaxDecodeTable(table.data());
    for (int half = 0; half < 2; ++half) {
        auto &out = half ? fast.black : fast.white;
        const quint8 *in = table.data() + half * (CodeTableSize / 2);
        for (int length = 1; length <= 13; ++length)
            for (int value = 0; value < 256 && value < (1 << length); ++value) {
                const quint8 e = in[length * 256 + value];
                if (e == 0xFF)
                    continue;
                FastEntry f;
                f.makeup = (e & 0x40) ? 1 : 0;
                f.run = quint16(f.makeup ? ((e & 0x3F) + 1) * 64 : (e & 0x3F));
                f.length = quint8(length);
                // The code fills the top of the 13-bit index and the bits after it may be
                // anything, so each combination gets the same entry. White run 2, "0111", has
                // shift 9 and takes 512 slots, 3584 to 4095.
                const int shift = 13 - length;
                for (int k = 0; k < (1 << shift); ++k)
                    out[std::size_t((value << shift) | k)] = f;
            }
    }
    return fast;
}

// Clears pixels [x, x + n) of a row (black is 0).
inline void ClearBits(quint8 *row, int x, int n) {
    // Single pixels go first, up to a byte boundary, then whole bytes, then the head of the last
    // byte. For x = 5 and n = 14 this clears pixels 5 to 7, then byte 1, then pixels 16 to 18 with
    // mask 0x1F.
    while (n > 0 && (x & 7)) {
        row[x >> 3] &= quint8(~(0x80u >> (x & 7)));
        ++x;
        --n;
    }
    if (n >= 8) {
        std::memset(row + (x >> 3), 0, std::size_t(n >> 3));
        x += n & ~7;
        n &= 7;
    }
    // Without this test a run ending on the row's last byte would touch the byte after it.
    if (n > 0)
        row[x >> 3] &= quint8(0xFFu >> n);
}

} // namespace

const FastTable &MhCodeTable() {
    static const FastTable table = BuildFastTable();
    return table;
}

RowDecoder::RowDecoder(const quint8 *data, std::size_t size, std::size_t offset)
    : m_data(data), m_size(size), m_pos(offset) {}

bool RowDecoder::DecodeRow(int width, quint8 *out) {
    const FastTable &table = MhCodeTable();
    std::memset(out, 0xFF, std::size_t((width + 7) / 8));
    if (m_pos > m_size)
        return false;
    std::size_t pos = m_pos;
    std::uint64_t acc = 0; // bits left-aligned
    int nbits = 0;
    int x = 0;
    bool black = false;
    bool lastMakeup = false;
    while (x < width) {
        // Thirteen bits cover the longest code. Bytes are added while at most 56 bits are held, so
        // the shift never goes negative; near the data's end fewer than 13 may remain, with zeros
        // below them.
        if (nbits < 13) {
            while (nbits <= 56 && pos < m_size) {
                acc |= std::uint64_t(m_data[pos++]) << (56 - nbits);
                nbits += 8;
            }
        }
        const FastEntry &e = (black ? table.black : table.white)[std::size_t(acc >> 51)];
        if (e.length == 0 || e.length > nbits)
            return false; // no code, or the data ended inside one
        acc <<= e.length;
        nbits -= e.length;
        if (e.run > width - x)
            return false;
        if (black)
            ClearBits(out, x, e.run);
        x += e.run;
        lastMakeup = e.makeup != 0;
        // A makeup code keeps the colour because the rest of the run follows: 100 white pixels are
        // 64, then 36. A row that starts black opens with white run 0.
        if (!lastMakeup)
            black = !black;
    }
    // The next row starts at the byte after the last one touched; a row ending in a makeup code
    // owns one more byte. The row is whole without it: at the data's end nothing is skipped, and only
    // a further row fails.
    pos -= std::size_t(nbits / 8);
    if (lastMakeup && pos < m_size)
        ++pos;
    // Stored only on success, so a failed row leaves Position() at its start. A 13-bit row ending
    // in a terminating code, with eight bytes loaded, has 51 bits left, gives back six bytes and
    // advances by two.
    m_pos = pos;
    return true;
}

} // namespace mh
