/*
 * Saves the drawing on screen under a name the user picks, as TIFF for type 0 and JPEG for type 1.
 * SaveDrawingAs repeats the file dialog until a name is settled, then encodes the picture and
 * leaves placing the file to the file writer. Encoder failures arrive in one string and file
 * failures in another, and the final message prefers the latter. WriteG4Tiff knows nothing of the
 * dialog and can write to any path, which lets it fill a temporary file.
 */
#include "shopping/save_drawing.h"

#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "shopping/shop_services.h"
#include "util/load_text.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <tiffio.h>

#include <cstdarg>
#include <vector>

namespace {

// libtiff's messages, caught for the length of one write.
class TiffErrors {
public:
    // libtiff's handlers are global to the process, so the previous ones are saved here and put
    // back by the destructor on each way out of the write. Warnings are silenced meanwhile.
    TiffErrors()
        : m_old(TIFFSetErrorHandler(&TiffErrors::Handler)), m_oldWarn(TIFFSetWarningHandler(nullptr)) {
        Text().clear();
    }
    ~TiffErrors() {
        TIFFSetErrorHandler(m_old);
        TIFFSetWarningHandler(m_oldWarn);
    }
    // The handler gets no user pointer, so the message has to sit in static storage shared by all
    // instances; two writes must not overlap.
    static QString &Text() {
        static QString text;
        return text;
    }

private:
    static void Handler(const char *module, const char *fmt, va_list ap) {
        char buffer[512];
        vsnprintf(buffer, sizeof buffer, fmt, ap);
        // The first message is kept and later ones are dropped.
        if (Text().isEmpty())
            Text() = (module ? QString::fromLocal8Bit(module) + QStringLiteral(": ") : QString()) +
                     QString::fromLocal8Bit(buffer);
    }
    TIFFErrorHandler m_old;
    TIFFErrorHandler m_oldWarn;
};

QString &LastFolder() {
    static QString folder; // for this run only
    return folder;
}

} // namespace

bool WriteG4Tiff(const QImage &image, const QString &path, QString *error) {
    TiffErrors errors;
    auto fail = [&](const QString &fallback) {
        if (error)
            *error = TiffErrors::Text().isEmpty() ? fallback : TiffErrors::Text();
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("empty picture"));
    // Threshold conversion makes each pixel plainly black or white; dithering would scatter dots
    // over the line work.
    const QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // MINISWHITE: a set bit is black.
    const bool invert = qGray(mono.color(1)) >= 128;
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return fail(QStringLiteral("cannot create %1").arg(path));
    const int w = mono.width(), h = mono.height();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The whole picture forms a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // 11811 dots per metre give 300 dpi. A picture without a resolution gets 1 instead of 0.
    const int dpi = std::max(1, qRound(image.dotsPerMeterX() * 0.0254));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(std::max(1, qRound(image.dotsPerMeterY() * 0.0254))));
    // Width 17 needs 3 bytes. QImage pads its scan lines to 4 bytes, so only this many are copied
    // from each.
    const size_t rowBytes = size_t(w + 7) / 8;
    std::vector<unsigned char> row(rowBytes);
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        const uchar *line = mono.constScanLine(y);
        // When colour 1 is the light one, the bits are flipped so that a set bit means black.
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = invert ? uchar(~line[i]) : line[i];
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    if (ok)
        ok = TIFFWriteDirectory(tif) != 0;
    // The file is closed before a failed one is removed, because Windows does not delete a file
    // that is still open.
    TIFFClose(tif);
    if (!ok) {
        QFile::remove(path);
        return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

bool SaveDrawingEnabled(bool loaded, int drawingType) {
    return loaded && (drawingType == 0 || drawingType == 1);
}

void SaveDrawingAs(QWidget *parent, int drawingType, bool loaded, const QImage &image) {
    if (!SaveDrawingEnabled(loaded, drawingType))
        return;
    const bool tiff = drawingType == 0;
    const QString filter = tiff ? QStringLiteral("TIFF (*.TIF)") : QStringLiteral("JPEG (*.JPG)");
    const QString extension = tiff ? QStringLiteral(".TIF") : QStringLiteral(".JPG");
    QString path;
    for (;;) {
        path = Service<ShopServices>::Get().SaveFileName(parent, LoadText(41186), filter, LastFolder());
        if (path.isEmpty())
            return;
        // The extension is added before the existence check, so "plan" is tested as "plan.TIF",
        // the name really written.
        if (QFileInfo(path).suffix().isEmpty())
            path += extension;
        if (!QFileInfo::exists(path))
            break;
        const int answer =
            ShowMessageBox(FillPlaces(LoadText(45045), {path}), MB_YESNOCANCEL | MB_ICONQUESTION);
        // Yes replaces the file, No asks for another name, and any other answer gives up.
        if (answer == IDYES)
            break;
        if (answer != IDNO)
            return;
    }
    // The picture is made in full first; the old file stays whole when the new one cannot be written.
    QString error, why;
    bool ok;
    if (tiff) {
        ok = WriteFileThrough(
            path, [&](const QString &temporary) { return WriteG4Tiff(image, temporary, &error); }, &why);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The JPEG is encoded in memory, so an encoder error never touches the target file.
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        QImageWriter writer(&bytes, "jpeg");
        ok = writer.write(image);
        error = writer.errorString();
        QApplication::restoreOverrideCursor();
        if (ok)
            ok = WriteFileWhole(path, bytes.data(), &why);
    }
    if (!ok)
        ShowMessageBox(!why.isEmpty() ? FileNotWrittenText(path, why) : error, MB_OK | MB_ICONSTOP,
                       LoadText(41186));
    // The folder is remembered even when the write failed, so a second attempt starts in the same
    // place.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        LastFolder() = path.left(slash);
}
