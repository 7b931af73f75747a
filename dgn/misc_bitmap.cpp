/*
 * Keeps a bottom-up 24-bit picture in one byte buffer and lets callers reach it as raw bytes, as
 * single pixels or through a QImage laid over the same bytes. Both factories build the object
 * first and then try to give it pixels through Create, so a refused size or an unreadable file
 * yields a bitmap without pixels, while null means that the object itself could not be allocated.
 * Drawing goes through StretchTo, which turns the rows the right way up for the painter.
 */
#include "dgn/misc_bitmap.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <memory>
#include <new>

namespace dgn {

namespace {

constexpr qint64 MaxImageBytes = qint64(1) << 28;

quint32 ReadLe32(const QByteArray &b, int at) {
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 ReadLe16(const QByteArray &b, int at) {
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

class CBitmap final : public IBitmap {
public:
    bool Create(int width, int height) {
        if (width <= 0 || height <= 0)
            return false;
        // Rounds the 3 * width bytes of a row up to a multiple of 4: width 5 gives 18 / 4 = 4,
        // times 4 = 16, for 15 used bytes.
        const qint64 stride = ((qint64(width) + 1) * 3 / 4) * 4;
        // Dividing the limit avoids an overflowing product; a size that passes also fits an int.
        if (stride > MaxImageBytes / height)
            return false;
        stride_ = int(stride);
        size_ = stride * height;
        bits_.reset(new (std::nothrow) unsigned char[size_t(size_)]());
        if (!bits_)
            return false;
        width_ = width;
        height_ = height;
        // The QImage borrows bits_ without a copy, so bits_ must outlive it; the member order sees
        // to that on destruction.
        image_ = std::make_unique<QImage>(bits_.get(), width, height, stride_, QImage::Format_BGR888);
        return true;
    }
    qint64 ImageSize() const { return size_; }

    QImage *GetDC() override { return image_.get(); }
    unsigned char *GetBits() override { return bits_.get(); }
    int GetStride() override { return stride_; }
    unsigned char *PixelAddress(int x, int y) override {
        if (!bits_)
            return nullptr;
        // Row 0 from the top is the last one stored: with height 10, y = 0 gives stored row 9. The
        // range of x and y is the caller's duty.
        return bits_.get() + 3 * qint64(x) + qint64(height_ - y - 1) * stride_;
    }
    unsigned char *SetPixel(int x, int y, uint32_t colour) override {
        if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
            return nullptr;
        unsigned char *p = PixelAddress(x, y);
        // Colour 0x00FF8000 is stored as the bytes FF 80 00.
        p[0] = (colour >> 16) & 0xFF;
        p[1] = (colour >> 8) & 0xFF;
        p[2] = colour & 0xFF;
        return p + 1;
    }
    bool AlwaysFalse(int, int) override { return false; }
    void StretchTo(QPainter *painter, int x, int y, int width, int height) override {
        if (!image_ || !painter)
            return;
        painter->drawImage(QRect(x, y, width, height), image_->mirrored(false, true));
    }
    void DrawTo(QPainter *painter, int x, int y) override { StretchTo(painter, x, y, width_, height_); }

private:
    std::unique_ptr<unsigned char[]> bits_;
    std::unique_ptr<QImage> image_;
    qint64 size_ = 0;
    int stride_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace

IBitmap *IBitmap::Make(int width, int height, BMTYPE) {
    auto *b = new (std::nothrow) CBitmap;
    if (b)
        b->Create(width, height);
    return b;
}

IBitmap *IBitmap::Make(const char *path) {
    auto *b = new (std::nothrow) CBitmap;
    if (!b || !path)
        return b;
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxImageBytes + 4096)
        return b;
    const QByteArray data = f.readAll();
    if (data.size() < 54 || ReadLe16(data, 0) != 0x4D42)
        return b;
    const qint32 width = qint32(ReadLe32(data, 18));
    const qint32 height = qint32(ReadLe32(data, 22));
    // Only bottom-up, uncompressed 24-bit files are read; anything else stays without pixels.
    if (ReadLe16(data, 28) != 24 || ReadLe32(data, 30) != 0)
        return b;
    // Create refuses a negative height, the mark of a top-down file.
    if (!b->Create(width, height))
        return b;
    // A file with too few pixel bytes gets a fresh, empty object instead of a partly filled
    // picture.
    if (data.size() - 54 < b->ImageSize()) {
        delete b;
        b = new (std::nothrow) CBitmap;
        return b;
    }
    std::memcpy(b->GetBits(), data.constData() + 54, size_t(b->ImageSize()));
    return b;
}

} // namespace dgn
