// Writer of the own one-bit raster "PP" (a development tool: the program only reads the format).
#pragma once

#include <QByteArray>
#include <QImage>

// Appends one row (white 1 bits, most significant first) as Modified Huffman codes, starting on a
// byte boundary. A row that ends in a makeup code is followed by one more byte.
void EncodeMhRow(const uchar *bits, int width, QByteArray &out);

struct PpEncodeOptions {
    int resolution = 300;
    qint16 kind = 3; // 3: the scale field holds the level-0 scale itself
};

// The page (any format; grey is cut at half) as a "PP" file: header, level 0 (the page reduced to
// at most 500 x 430 with smoothing, then cut at a threshold that keeps thin lines) and level 2.
QByteArray EncodePp(const QImage &page, const PpEncodeOptions &options = {});

// The image as one bit a pixel, white 1 (grey cut at `threshold`).
QImage ToMono(const QImage &image, int threshold = 128);
