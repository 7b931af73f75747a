// Colour palette of the DGN library and the process-wide by-level and by-cell symbology.
#pragma once

#include <cstdint>
#include <memory>

namespace dgn {

using COLORREF = uint32_t; // 0x00BBGGRR

constexpr uint32_t Color_BYLEVEL = 0xFFFFFFFFu;
constexpr uint32_t Color_BYCELL = 0xFFFFFFFEu;
constexpr uint32_t Weight_BYLEVEL = 0xFFFFFFFFu;
constexpr uint32_t Weight_BYCELL = 0xFFFFFFFEu;
constexpr uint32_t LStyle_BYLEVEL = 0x7FFFFFFFu;
constexpr uint32_t LStyle_BYCELL = 0x7FFFFFFEu;

// Colour index, line style code, line weight.
struct SYMBOLOGY {
    uint32_t color = 0;
    uint32_t style = 0;
    uint32_t weight = 0;
};

extern SYMBOLOGY ByLevelSymbology;
extern SYMBOLOGY ByCellSymbology;

COLORREF LookupRawColor(uint32_t index);
COLORREF LookupColor(uint32_t index); // never the background colour of a file table
void SetPalette(int index, COLORREF colour);

// A design file's colour table: 256 red-green-blue triples, the first for colour 255, then 0 to 254.
struct FileColorTable {
    unsigned char rgb[256][3];
};

// Makes a file's table the palette source (null: the default palette). Only a weak reference is
// kept, so the palette never reads a table that its file has dropped: the default palette is used
// again from then on. SetPalette writes into the bound table.
void BindPalette(const std::shared_ptr<FileColorTable> &table);

} // namespace dgn
