// Error texts of the raster-image library and the resolution arithmetic of its images.
#pragma once

#include <QList>
#include <QString>
#include <array>

// The library's error codes, kept positive, in the order of their texts: the code at position k has
// string-table text 5400 + k.
extern const std::array<int, 193> ImageGearErrorCodes;

// Text of one error code (negative codes as the library reports them are accepted); text 5600 for a code
// not in the table.
QString ImageGearErrorText(int code);

// Shows one warning box (caption text 5601) listing the texts of the error stack, one line each, in order.
// Nothing is shown for an empty stack or when the last code is 2480, whose text asks the user to import
// the file again.
void ReportImageGearErrors(const QList<int> &codes);

// Dots per inch from a stored resolution: numerator / denominator (integer division) in the given unit.
// Unit 1 gives 150; 2 converts per-centimetre to per-inch; 3 keeps the value; 4 multiplies by 100 and
// converts; 5 divides by 10; 6 multiplies by 10 and converts; any other unit keeps the value. A zero
// denominator, a result of 0 or less, or a result above 5000 gives 150.
int GetImageResolution(int numerator, int denominator, int unitCode);
// The unit codes of a stored resolution that readers of our own formats give it.
constexpr int ImageUnitNone = 1;
constexpr int ImageUnitPerCentimetre = 2;
constexpr int ImageUnitPerInch = 3;
