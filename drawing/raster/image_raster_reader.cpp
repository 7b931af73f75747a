#include "drawing/raster/image_raster_reader.h"

#include "drawing/raster/jpeg_decoder.h"
#include "drawing/raster/pcx_decoder.h"
#include "drawing/raster/picture_budget.h"
#include "drawing/raster/tiff_decoder.h"
#include "platform/message_box.h"
#include "util/image_errors.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <new>

namespace {

constexpr std::int64_t kMaxPixels = 256LL * 1024 * 1024;

bool StartsWith(QByteArrayView head, const char *magic, int n) {
    return head.size() >= n && head.first(n) == QByteArrayView(magic, n);
}

// One-bit pictures as the window's raster levels hold them: Format_Mono, bit 1 white.
QImage WhiteOneMono(const QImage &image) {
    if (image.format() == QImage::Format_Mono &&
        image.colorTable() == QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)})
        return image;
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QImage mono = grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    if (mono.isNull())
        return {};
    const QList<QRgb> table = mono.colorTable();
    if (table.size() == 2 && qGray(table[0]) > qGray(table[1]))
        mono.invertPixels();
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return mono;
}

// The bits a pixel of a picture Qt makes in `format`; 32 when it is not known.
int FormatBits(QImage::Format format) {
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
        return 64;
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
        return 128;
    default:
        return 32;
    }
}

} // namespace

Recognition ImageRasterReader::Recognise(QByteArrayView head) {
    if (IsTiffHead(head) || IsPcxHead(head) || StartsWith(head, "BM", 2) || StartsWith(head, "\x89PNG", 4) ||
        IsJpegHead(head) || StartsWith(head, "GIF8", 4))
        return Recognition::Ours;
    return Recognition::NotOurs;
}

int ImageRasterReader::Open(const DrawingData &data) {
    try {
        return OpenData(data);
    } catch (const std::bad_alloc &) {
        m_image = QImage();
        m_fit = QImage();
        return LoadNoMemory;
    }
}

int ImageRasterReader::OpenData(const DrawingData &data) {
    m_image = QImage();
    m_fit = QImage();
    m_bits = 0;
    m_dpi = 0;
    const QByteArray &bytes = data.bytes;
    if (bytes.isEmpty())
        return LoadMissing;
    if (IsTiffHead(bytes)) {
        TiffPage page = DecodeTiff(bytes, m_fitSize);
        if (page.result != LoadOk)
            return page.result;
        m_bits = page.bitsPerPixel;
        m_fit = std::move(page.fit);
        m_image = m_bits <= 1 ? WhiteOneMono(page.image) : std::move(page.image);
        m_dpi = page.dpi;
        return LoadOk;
    }
    if (IsPcxHead(bytes)) {
        bool noMemory = false;
        int dpi = 0;
        m_image = DecodePcx(bytes, &dpi, &noMemory);
        if (m_image.isNull())
            return noMemory ? LoadNoMemory : LoadDamaged;
        m_dpi = dpi > 0 ? GetImageResolution(dpi, 1, ImageUnitPerInch) : 0;
        m_bits = m_image.depth() == 1 ? 1 : (m_image.format() == QImage::Format_Indexed8 ? 8 : 24);
        if (m_bits == 1)
            m_image = WhiteOneMono(m_image);
        return m_image.isNull() ? LoadNoMemory : LoadOk;
    }
    QImage image;
    if (IsJpegHead(bytes)) {
        JpegPicture picture = DecodeJpeg(bytes);
        if (picture.result != LoadOk)
            return picture.result;
        image = std::move(picture.image);
        // A reduced picture keeps the size the file gives on paper.
        if (picture.reduced > 1 && image.dotsPerMeterX() > 0) {
            image.setDotsPerMeterX(std::max(1, image.dotsPerMeterX() / picture.reduced));
            image.setDotsPerMeterY(std::max(1, image.dotsPerMeterY() / picture.reduced));
        }
        // Scans left out at the work's budget, or a picture reduced to fit the memory: said once,
        // naming the file.
        if (picture.inPart || picture.reduced > 1) {
            const QString name = data.name.isEmpty() ? QFileInfo(data.path).fileName() : data.name;
            ShowMessageBox(
                picture.reduced > 1
                    ? QStringLiteral("%1 is larger than can be shown at full size: it is shown reduced.")
                          .arg(name)
                    : QStringLiteral(
                          "%1 holds more than can be read or drawn at once: only part of it is shown.")
                          .arg(name),
                MB_OK | MB_ICONWARNING, QStringLiteral(" "));
        }
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The picture Qt will make, counted before it is made (four bytes a pixel when its format
        // is not known beforehand).
        const QSize size = reader.size();
        const QImage::Format format = reader.imageFormat();
        const int bits = FormatBits(format);
        if (size.isValid() &&
            (std::int64_t(size.width()) * size.height() > kMaxPixels ||
             !picturebudget::Fits({picturebudget::PictureBytes(size.width(), size.height(), bits)})))
            return LoadNoMemory;
        // A damaged file may leave pixels the decoder never writes (a broken run-length bitmap): the
        // picture starts cleared, so they are the same each time the file is read. Qt's decoders fill the
        // picture they are given when its size and format are theirs.
        if (size.isValid() && format != QImage::Format_Invalid) {
            image = QImage(size, format);
            image.fill(0);
        }
        if (!reader.read(&image) || image.isNull())
            return LoadDamaged;
    }
    if (image.depth() == 1 || (image.colorCount() == 2 && image.format() == QImage::Format_Indexed8)) {
        m_bits = 1;
        image = WhiteOneMono(image);
    } else {
        m_bits = image.depth();
    }
    const int dpi = int(image.dotsPerMeterX() * 0.0254 + 0.5);
    m_dpi = dpi > 0 ? GetImageResolution(dpi, 1, ImageUnitPerInch) : 0;
    m_image = std::move(image);
    return m_image.isNull() ? LoadNoMemory : LoadOk;
}

void ImageRasterReader::Render(QPainter &painter, const QRectF &source, const QRectF &target) {
    if (m_image.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image, source);
    painter.restore();
}
