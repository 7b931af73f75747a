// 24-bit device-independent bitmap (rows bottom-up, blue-green-red) drawn onto a QPainter.
#pragma once

#include <cstdint>

class QImage;
class QPainter;

namespace dgn {

enum BMTYPE { BMTYPE_RGB24 = 0 };

class IBitmap {
public:
    static IBitmap *Make(int width, int height, BMTYPE kind);
    static IBitmap *Make(const char *path); // 24-bit uncompressed ".bmp" files
    virtual ~IBitmap() = default;
    // The bitmap's paint target over its bits (rows in storage order, bottom-up); null when not made.
    virtual QImage *GetDC() = 0;
    virtual unsigned char *GetBits() = 0;
    virtual int GetStride() = 0;
    virtual unsigned char *PixelAddress(int x, int y) = 0;              // y counted from the top
    virtual unsigned char *SetPixel(int x, int y, uint32_t colour) = 0; // colour 0x00BBGGRR
    virtual bool AlwaysFalse(int a, int b) = 0;
    virtual void StretchTo(QPainter *painter, int x, int y, int width, int height) = 0;
    virtual void DrawTo(QPainter *painter, int x, int y) = 0;
};

} // namespace dgn
