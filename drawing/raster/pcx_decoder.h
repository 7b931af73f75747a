// A PCX reader of our own: 1, 2, 4 and 8 bits in one plane, 1 bit in up to four planes (EGA), and
// 8 bits in three planes (24-bit colour), run-length coded. Every read is bounds-checked.
#pragma once

#include <QByteArrayView>
#include <QImage>

bool IsPcxHead(QByteArrayView head);

// Decodes the image; null when the data is not a PCX image this reader can show. `dpi` receives
// the horizontal resolution the header gives (0 when none); `noMemory` is set when the image was
// refused for want of memory rather than for its data.
QImage DecodePcx(QByteArrayView data, int *dpi = nullptr, bool *noMemory = nullptr);
