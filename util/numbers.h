// Numeric helpers.
#pragma once

#include <cstdint>

// Nearest whole number of a non-negative real, halves upwards; a negative value is cut towards zero.
// Values beyond the range of the result are clamped; NaN gives 0.
std::int64_t RoundHalfUp(double x);

// The smaller of a/c and b/d. A ratio with a zero divisor is ignored; 0 when both divisors are zero.
float FitScale(int a, int b, int c, int d);

// Bytes needed for n bits, n taken as a 16-bit unsigned number.
int ByteCountForBits(int n);

// The byte with its bits in reverse order (bit 0 becomes bit 7).
std::uint8_t ReverseBits8(std::uint8_t byte);
