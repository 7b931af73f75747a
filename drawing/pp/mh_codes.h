// The Modified Huffman (one-dimensional group 3 facsimile) run-length code: the code lists, the
// process-wide decoding table and the row decoder shared by the raster reader and printing.
#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>

namespace mh {

// One code: its length in bits (1 to 13) and its bits read as an unsigned number.
struct Code {
    quint8 length;
    quint8 value;
};

// Terminating codes of runs 0 to 63, makeup codes of runs 64 to 1728 (index i: run (i + 1) * 64)
// and the extended makeup codes of runs 1792 to 2560 shared by both colours.
extern const std::array<Code, 64> WhiteTerminating;
extern const std::array<Code, 64> BlackTerminating;
extern const std::array<Code, 27> WhiteMakeup;
extern const std::array<Code, 27> BlackMakeup;
extern const std::array<Code, 13> ExtendedMakeup;

constexpr int MaxMakeupRun = 2560;

// The code of a makeup run (a multiple of 64 from 64 to 2560) of either colour.
Code MakeupCode(bool black, int run);

// The table of the stored format: two halves of 3,600 bytes (white, then black); the byte at
// (length * 256 + value) describes the code of that length and value: 0xFF no code, else bit 7
// black, bit 6 makeup, low six bits the run or the makeup index.
constexpr std::size_t CodeTableSize = 7200;
void BuildFaxDecodeTable(quint8 *table);

// The decoding table built once for the process from the table above: the next 13 bits of the data
// index the entry of the code they begin with.
struct FastEntry {
    quint16 run = 0;   // pixels
    quint8 length = 0; // bits; 0: no code begins with these bits
    quint8 makeup = 0; // 1 for a makeup code
};
struct FastTable {
    std::array<FastEntry, 8192> white;
    std::array<FastEntry, 8192> black;
};
const FastTable &MhCodeTable();

// Bounded reader of the coded rows of one level. Rows begin on a byte boundary; a read past the end
// of the data fails the row instead of reading on.
class RowDecoder {
public:
    RowDecoder(const quint8 *data, std::size_t size, std::size_t offset);

    // Decodes one row of `width` pixels into `out` (at least (width + 7) / 8 bytes): white pixels are
    // 1 bits, black 0 bits, most significant bit first; the bits after the last pixel are 1.
    // False when no code matches, a run passes the row's end or the data ends first.
    bool DecodeRow(int width, quint8 *out);

    std::size_t Position() const { return m_pos; }

private:
    const quint8 *m_data;
    std::size_t m_size;
    std::size_t m_pos; // next byte to read
};

} // namespace mh
