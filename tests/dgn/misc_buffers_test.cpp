// The growable array of doubles and the 24-bit bitmap: knot vectors and raster data rely on them.
#include "dgn/misc_bitmap.h"
#include "dgn/misc_dblarray.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace dgn;

namespace {

// Copies the counted elements out through GetAt(0), so the result stays valid while the array is
// edited further. Each caller here passes an array that holds at least one element.
std::vector<double> Values(IDblArray *a) {
    return std::vector<double>(a->GetAt(0), a->GetAt(0) + a->GetCount());
}

TEST(DblArray, GrowsInWholeSteps) {
    // Three ways to choose the step: none given and 0 both start at 256 elements, while 64 is
    // taken as it is.
    std::unique_ptr<IDblArray> a(IDblArray::Make()), zero(IDblArray::Make(0)), knots(IDblArray::Make(64));
    EXPECT_EQ(a->GetCapacity(), 256u);
    EXPECT_EQ(zero->GetCapacity(), 256u);
    EXPECT_EQ(knots->GetCapacity(), 64u);
    // Fills the array to exactly 256, so the single append after the loop is the one that has to
    // grow it.
    for (int i = 0; i < 256; ++i) {
        const double v = i;
        ASSERT_TRUE(a->Append(&v, 1));
    }
    EXPECT_EQ(a->GetCapacity(), 256u);
    // Reserve takes a total, not an addition: 256 is already held, so the capacity stays.
    EXPECT_TRUE(a->Reserve(256));
    EXPECT_EQ(a->GetCapacity(), 256u);
    const double v = 256;
    ASSERT_TRUE(a->Append(&v, 1));
    EXPECT_EQ(a->GetCapacity(), 512u);
    EXPECT_DOUBLE_EQ(a->Get(256), 256);
    // With 257 elements held, a 32-bit sum with 0xFFFFFFF0 would wrap round to 241 and seem to fit
    // into the 512 already there.
    EXPECT_FALSE(a->ReserveMore(0xFFFFFFF0u)); // a damaged count is refused, not allocated
    EXPECT_EQ(a->GetCount(), 257u);
}

TEST(DblArray, InsertRemoveAndCompact) {
    std::unique_ptr<IDblArray> a(IDblArray::Make());
    const double init[3] = {1, 2, 3}, x = 9;
    a->Append(init, 3);
    // The arguments are source, element count and index. Index 0 shifts everything up, and an
    // index equal to the count appends.
    a->Insert(&x, 1, 0);
    EXPECT_EQ(Values(a.get()), (std::vector<double>{9, 1, 2, 3}));
    a->Insert(&x, 1, a->GetCount());
    EXPECT_EQ(Values(a.get()), (std::vector<double>{9, 1, 2, 3, 9}));

    a->Clear();
    a->Append(init, 3);
    EXPECT_TRUE(a->Remove(1, 0));
    EXPECT_EQ(Values(a.get()), (std::vector<double>{2, 3}));
    a->Clear();
    a->Append(init, 3);
    EXPECT_FALSE(a->Remove(1, 2)); // a block at the end is not removed
    EXPECT_EQ(a->GetCount(), 3u);

    // Compact cuts the 256 elements of room down to the 3 in use. An empty array, further down,
    // keeps room for 16.
    a->Compact();
    EXPECT_EQ(a->GetCapacity(), 3u);
    std::unique_ptr<IDblArray> copy(a->Clone());
    EXPECT_EQ(Values(copy.get()), Values(a.get()));
    a->Clear();
    a->Compact();
    EXPECT_EQ(a->GetCapacity(), 16u);

    // Grow raises the count itself, which makes index 1 valid for Set. Assign then replaces both
    // elements and the count with those of the clone.
    a->Grow(2);
    EXPECT_EQ(a->GetCount(), 2u);
    a->Set(1, 7);
    a->Assign(*copy);
    EXPECT_EQ(Values(a.get()), (std::vector<double>{1, 2, 3}));
}

struct StrideCase {
    int width, stride;
};

class BitmapStride : public testing::TestWithParam<StrideCase> {};

TEST_P(BitmapStride, RowsArePaddedToFourBytes) {
    // A row takes width times 3 bytes, rounded up to a multiple of 4: width 5 needs 15 and gets
    // 16, while width 4 needs 12 and gets no padding.
    std::unique_ptr<IBitmap> b(IBitmap::Make(GetParam().width, 2, BMTYPE_RGB24));
    EXPECT_EQ(b->GetStride(), GetParam().stride);
}

INSTANTIATE_TEST_SUITE_P(Widths, BitmapStride,
                         testing::Values(StrideCase{1, 4}, StrideCase{3, 12}, StrideCase{4, 12},
                                         StrideCase{5, 16}, StrideCase{8, 24}));

TEST(Bitmap, PixelsAreBlueFirstAndRowsBottomUp) {
    std::unique_ptr<IBitmap> b(IBitmap::Make(3, 2, BMTYPE_RGB24));
    // The colour value carries blue in its third byte and red in its lowest. SetPixel returns the
    // address just after the pixel's first byte, hence top + 1.
    unsigned char *second = b->SetPixel(0, 0, 0x00FF0000);
    unsigned char *top = b->GetBits() + b->GetStride(); // the top row is stored last
    EXPECT_EQ(second, top + 1);
    EXPECT_EQ(top[0], 0xFF);
    EXPECT_EQ(top[1], 0x00);
    EXPECT_EQ(top[2], 0x00);
    // Column 3 is one past the last of a bitmap 3 wide, so no address comes back.
    EXPECT_EQ(b->SetPixel(3, 0, 0), nullptr);
    EXPECT_FALSE(b->AlwaysFalse(1, 2));
}

TEST(Bitmap, StretchDrawsTheTopRowAtTheTop) {
    std::unique_ptr<IBitmap> b(IBitmap::Make(2, 2, BMTYPE_RGB24));
    b->SetPixel(0, 0, 0x000000FF); // red, top left
    b->SetPixel(1, 1, 0x0000FF00); // green, bottom right
    QImage target(8, 8, QImage::Format_RGB32);
    // White marks what was not drawn: the black expected at (6, 1) can only come from the bitmap's
    // unset top right pixel.
    target.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read. Each source pixel covers 4 by
        // 4 target pixels, so (1, 1) and (6, 6) lie well inside their squares.
        QPainter p(&target);
        b->StretchTo(&p, 0, 0, 8, 8);
    }
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(6, 6), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(6, 1), qRgb(0, 0, 0));
}

// Builds a 54-byte header and pixelBytes bytes after it. The two are independent, so a file can
// promise more pixels than it holds: 3 by 2 at 24 bits needs two rows of 12 bytes, and the short
// case has 10.
QByteArray BmpFile(int width, int height, quint16 bits, int pixelBytes) {
    QByteArray f(54 + pixelBytes, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(18, quint32(width));
    put32(22, quint32(height));
    f[26] = 1;
    f[28] = char(bits);
    // Each pixel byte holds its own offset in the file, so a reader that starts at the right place
    // finds 54 first.
    for (int i = 54; i < f.size(); ++i)
        f[i] = char(i);
    return f;
}

TEST(Bitmap, ReadsBitmapFilesAndRefusesDamagedOnes) {
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        bool made;
    } cases[] = {
        {"good.bmp", BmpFile(3, 2, 24, 24), true},
        {"short.bmp", BmpFile(3, 2, 24, 10), false},
        {"huge.bmp", BmpFile(0x7FFFFFF0, 0x7FFFFFF0, 24, 4), false},
        {"eight.bmp", BmpFile(3, 2, 8, 24), false},
        {"text.bmp", QByteArray("not a bitmap at all, really not, no header here at all ..."), false}};
    for (const Case &c : cases) {
        const QString path = dir.path() + "/" + c.name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing writes out buffered bytes before Make opens the same path.
        f.close();
        std::unique_ptr<IBitmap> b(IBitmap::Make(path.toLocal8Bit().constData()));
        // Make returns an object even for a file it refuses. A null GetDC is what tells the
        // failure.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetDC() != nullptr, c.made) << c.name;
        if (c.made) {
            EXPECT_EQ(b->GetBits()[0], 54);
        }
    }
    std::unique_ptr<IBitmap> missing(IBitmap::Make((dir.path() + "/none.bmp").toLocal8Bit().constData()));
    EXPECT_EQ(missing->GetDC(), nullptr);
    QImage target(4, 4, QImage::Format_RGB32);
    QPainter p(&target);
    missing->DrawTo(&p, 0, 0); // draws nothing, safely
}

} // namespace
