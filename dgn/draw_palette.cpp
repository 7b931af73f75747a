/*
 * Turns colour indices into RGB values. Resolve first replaces by-cell and by-level codes with the
 * process-wide symbology; the lookup then reads the bound file table while something still holds
 * it, or else the default palette, which is built on first use. SetPalette writes to whichever of
 * the two is in force. This is global state without a lock, so changes reach later lookups of
 * every caller.
 */
#include "dgn/draw_palette.h"

#include <array>

namespace dgn {

SYMBOLOGY ByLevelSymbology{0, 0, 0};
SYMBOLOGY ByCellSymbology{0, 0, 0};

namespace {

// Red goes into the low byte: Rgb(255, 127, 0) is 0x007FFF.
constexpr COLORREF Rgb(unsigned r, unsigned g, unsigned b) {
    return r | g << 8 | b << 16;
}

std::array<COLORREF, 256> MakeDefaultPalette() {
    std::array<COLORREF, 256> p{};
    const COLORREF first[16] = {Rgb(255, 255, 255), Rgb(0, 0, 255),     Rgb(0, 255, 0),     Rgb(255, 0, 0),
                                Rgb(255, 255, 0),   Rgb(255, 0, 255),   Rgb(255, 127, 0),   Rgb(0, 255, 255),
                                Rgb(64, 64, 64),    Rgb(192, 192, 192), Rgb(254, 0, 96),    Rgb(160, 224, 0),
                                Rgb(0, 254, 160),   Rgb(128, 0, 160),   Rgb(176, 176, 176), Rgb(0, 240, 240)};
    for (int n = 0; n < 16; ++n)
        p[n] = first[n];
    for (int n = 16; n <= 253; ++n) {
        // Rows of 16 share the brightness l, which falls from 240 to 30, and run through eight
        // hues twice. Index 38 has k = 1 and j = 6, so l is 225 and the colour (225, 117, 0).
        const int k = (n - 16) / 16, j = (n - 16) % 8;
        const unsigned l = unsigned(240 - 15 * k);
        switch (j) {
        case 0:
            p[n] = Rgb(l, l, l);
            break;
        case 1:
            p[n] = Rgb(0, 0, l);
            break;
        case 2:
            p[n] = Rgb(0, l, 0);
            break;
        case 3:
            p[n] = Rgb(l, 0, 0);
            break;
        case 4:
            p[n] = Rgb(l, l, 0);
            break;
        case 5:
            p[n] = Rgb(l, 0, l);
            break;
        case 6:
            p[n] = Rgb(l, unsigned(122 - 5 * k), 0);
            break;
        default: {
            // The second cyan of a row already takes the next row's brightness: index 23 gets 240,
            // index 31 gets 225.
            const unsigned c = (n - 16) % 16 == 15 ? unsigned(240 - 15 * (k + 1)) : l;
            p[n] = Rgb(0, c, c);
            break;
        }
        }
    }
    p[254] = Rgb(192, 192, 192);
    p[255] = Rgb(0, 0, 0);
    return p;
}

std::array<COLORREF, 256> &DefaultPalette() {
    static std::array<COLORREF, 256> palette = MakeDefaultPalette();
    return palette;
}

std::weak_ptr<FileColorTable> &BoundTable() {
    static std::weak_ptr<FileColorTable> table;
    return table;
}

uint32_t Resolve(uint32_t index) {
    // By-cell is replaced first, since the cell's own colour may be by-level and must then fall
    // through to the second test.
    if (index == Color_BYCELL)
        index = ByCellSymbology.color;
    if (index > 255)
        index = ByLevelSymbology.color;
    return index;
}

COLORREF FromTriple(const unsigned char *t) {
    return Rgb(t[0], t[1], t[2]);
}

} // namespace

COLORREF LookupRawColor(uint32_t index) {
    index = Resolve(index);
    // The table starts with colour 255, so index 255 reads entry 0 and index 0 reads entry 1.
    if (auto table = BoundTable().lock())
        return FromTriple(table->rgb[(index + 1) % 256]);
    return DefaultPalette()[index & 0xFF]; // a by-level value beyond the palette wraps
}

COLORREF LookupColor(uint32_t index) {
    index = Resolve(index);
    if (auto table = BoundTable().lock()) {
        const COLORREF c = FromTriple(table->rgb[(index + 1) % 256]);
        // Entry 0 is the background. A colour equal to it is inverted: on a black background,
        // 0x000000 comes back as 0xFFFFFF.
        return c == FromTriple(table->rgb[0]) ? c ^ 0xFFFFFFu : c;
    }
    return DefaultPalette()[index & 0xFF];
}

void SetPalette(int index, COLORREF colour) {
    if (auto table = BoundTable().lock()) {
        // The index wraps here, so -1 writes entry 0, which is colour 255. The default palette
        // instead ignores an index outside 0 to 255.
        unsigned char *t = table->rgb[(unsigned(index) + 1u) % 256];
        t[0] = colour & 0xFF;
        t[1] = (colour >> 8) & 0xFF;
        t[2] = (colour >> 16) & 0xFF;
        return;
    }
    if (index >= 0 && index < 256)
        DefaultPalette()[size_t(index)] = colour;
}

void BindPalette(const std::shared_ptr<FileColorTable> &table) {
    BoundTable() = table;
}

} // namespace dgn
