// Colour palette of the DGN library and the process-wide by-level and by-cell symbology.
#pragma once

#include <cstdint>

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

// Makes a colour table (256 red-green-blue triples, the first for colour 255, then 0 to 254) the
// palette source; null makes it the default palette. The table is copied, so the palette never
// points into a file that may be closed; SetPalette changes the copy.
void BindPalette(const unsigned char *table);

} // namespace dgn
