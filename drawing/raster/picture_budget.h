// The bytes a raster decoder holds, counted from the sizes a file states before anything is made:
// the pictures it makes, the buffers it or its library keeps beside them, all against one budget
// (drawbudget::kMemoryBytes). A count that overflows or is negative never fits.
#pragma once

#include "drawing/draw_budget.h"

#include <cstdint>
#include <initializer_list>

namespace picturebudget {

// A size beyond any budget, kept far from overflowing when a few are added.
constexpr std::int64_t kTooLarge = std::int64_t(1) << 60;

// The bytes of a picture of `width` x `height` at `bitsPerPixel`, its rows padded to 32 bits as
// QImage keeps them.
constexpr std::int64_t PictureBytes(std::int64_t width, std::int64_t height, int bitsPerPixel) {
    if (width < 0 || height < 0 || bitsPerPixel <= 0 || width > (1 << 30) || height > (1 << 30))
        return kTooLarge;
    const std::int64_t row = (width * bitsPerPixel + 31) / 32 * 4;
    return row * height;
}

// Whether the parts a decoder holds at once fit the budget.
constexpr bool Fits(std::initializer_list<std::int64_t> parts) {
    std::int64_t sum = 0;
    for (std::int64_t part : parts) {
        if (part < 0 || part >= kTooLarge)
            return false;
        sum += part;
    }
    return drawbudget::Fits(sum);
}

} // namespace picturebudget
