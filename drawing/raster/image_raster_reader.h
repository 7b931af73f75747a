// Rasters of other formats: TIFF (libtiff), PCX (our own reader), and BMP, PNG, JPEG and the
// rest of Qt's image formats. A one-bit image is shown like an own raster; others as an image.
#pragma once

#include "drawing/drawing_reader.h"
#include "drawing/raster/tiff_decoder.h"

#include <QImage>

class ImageRasterReader : public DrawingReader {
public:
    static Recognition Recognise(QByteArrayView head);

    int DrawingType() const override { return DrawingImageRaster; }
    int Open(const DrawingData &data) override;
    QSizeF Extents() const override { return m_image.size(); }
    void Render(QPainter &painter, const QRectF &source, const QRectF &target) override;

    const QImage &Image() const { return m_image; }
    // Bits per pixel of the image as stored (1 for a one-bit page).
    int ImageBits() const { return m_bits; }
    bool OneBit() const { return m_bits <= 1; }
    // Dots per inch as stored (GetImageResolution: 150 for a page of no unit or of more than 5000), 0 when
    // the file gives none.
    int ImageResolution() const { return m_dpi; }
    // The image given up to the window (one-bit pages as Format_Mono).
    QImage TakeImage() { return std::exchange(m_image, QImage()); }
    // Asked for a one-bit page's fit size before the page is read; the picture, when made, waits in
    // FitPicture (RGB32, the page reduced by ReduceMono).
    void SetFitSize(FitPictureSize *fitSize) { m_fitSize = fitSize; }
    QImage TakeFitPicture() { return std::exchange(m_fit, QImage()); }

private:
    int OpenData(const DrawingData &data);

    QImage m_image;
    QImage m_fit;
    FitPictureSize *m_fitSize = nullptr;
    int m_bits = 0;
    int m_dpi = 0;
};
