/*
 * Small helpers for rounding, scaling and bits; each result depends on the arguments alone.
 */
#include "util/numbers.h"

#include <cmath>
#include <limits>

std::int64_t RoundHalfUp(double x) {
    if (std::isnan(x))
        return 0;
    // Clamp first: converting an out-of-range double to an integer is undefined.
    constexpr double kLimit = 9.0e18;
    if (x >= kLimit)
        return static_cast<std::int64_t>(kLimit);
    if (x <= -kLimit)
        return -static_cast<std::int64_t>(kLimit);
    // Testing the cut-off part avoids adding 0.5, which would lift 0.49999999999999994 to 1. So
    // 2.5 gives 2 + 1 = 3, and -2.7 gives -2.
    const double whole = std::trunc(x);
    return static_cast<std::int64_t>(whole) + (x - whole >= 0.5 ? 1 : 0);
}

float FitScale(int a, int b, int c, int d) {
    // Infinity marks a ratio to ignore, because std::min then picks the other.
    const float inf = std::numeric_limits<float>::infinity();
    const float first = c != 0 ? static_cast<float>(a) / static_cast<float>(c) : inf;
    const float second = d != 0 ? static_cast<float>(b) / static_cast<float>(d) : inf;
    const float smaller = std::min(first, second);
    return smaller == inf ? 0.0f : smaller;
}

int ByteCountForBits(int n) {
    // 9 bits give 16 / 8 = 2 bytes; 65537 wraps to 1 and gives 1.
    return (static_cast<std::uint16_t>(n) + 7) / 8;
}

std::uint8_t ReverseBits8(std::uint8_t byte) {
    std::uint8_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (byte & (1u << i))
            out |= static_cast<std::uint8_t>(0x80u >> i);
    return out;
}
