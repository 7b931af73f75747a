#include "drawing/raster/jpeg_decoder.h"

#include "dgn/draw_budget.h"
#include "drawing/drawing_reader.h"
#include "drawing/raster/picture_budget.h"

#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

// libjpeg's errors end the decoding here; its warnings (data damaged further on) are not said.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorExit *>(info->err)->jump, 1);
}

void Quiet(j_common_ptr) {}

// The work (drawbudget::kWorkUnits) of a block decoded from a scan, or of one made into pixels: about
// 150 ns of a release build for both.
constexpr std::int64_t kBlockWork = 6;

// The blocks a scan decodes: those of each of its components.
std::int64_t ScanBlocks(const jpeg_decompress_struct &info) {
    std::int64_t blocks = 0;
    for (int i = 0; i < info.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        if (const jpeg_component_info *c = info.cur_comp_info[i])
            blocks += std::int64_t(c->width_in_blocks) * c->height_in_blocks;
    return blocks;
}

// The blocks of the whole picture, as the output pass turns every one into pixels.
std::int64_t PictureBlocks(const jpeg_decompress_struct &info) {
    std::int64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks += std::int64_t(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    return blocks;
}

// What libjpeg keeps while it decodes, beyond the picture made of it: for a file of many scans the
// coefficients of every block of the picture (whatever the output's size), and a few rows of blocks
// of each component for its buffers and its upsampling.
std::int64_t LibraryBytes(jpeg_decompress_struct &info) {
    const bool wholePicture = jpeg_has_multiple_scans(&info);
    std::int64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info &c = info.comp_info[i];
        const std::int64_t h = std::max(1, c.h_samp_factor), v = std::max(1, c.v_samp_factor);
        const std::int64_t wide = (std::int64_t(c.width_in_blocks) + h - 1) / h * h,
                           high = (std::int64_t(c.height_in_blocks) + v - 1) / v * v;
        if (wholePicture)
            bytes += wide * high * std::int64_t(sizeof(JBLOCK));
        bytes += wide * DCTSIZE * DCTSIZE * std::max(1, info.max_v_samp_factor) * 4;
    }
    return bytes + std::int64_t(info.image_width) * 4 * 16;
}

// Adobe's CMYK, stored inverted: the colour is each ink's value times black's.
void CmykRow(const JSAMPLE *in, QRgb *out, int width) {
    for (int x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        out[x] = qRgb(in[0] * k / 255, in[1] * k / 255, in[2] * k / 255);
    }
}

// Everything that touches libjpeg, from its jump point on. A longjmp passes over no destructor: what
// outlives a call into libjpeg (the picture, a row of inks) belongs to the caller.
int Decode(jpeg_decompress_struct &info, ErrorExit &errors, QByteArrayView data, QImage &image,
           QByteArray &cmykRow, JpegPicture *out) {
    if (setjmp(errors.jump))
        return LoadDamaged;
    jpeg_create_decompress(&info);
    // What the checks below leave out of the count still stops at the budget, as a damaged file.
    info.mem->max_memory_to_use = long(drawbudget::kMemoryBytes);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.data()),
                 static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return LoadDamaged;
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = grey   ? JCS_GRAYSCALE
                           : cmyk ? JCS_CMYK
                                  : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    // Scans are read one by one, each counted before it is decoded, and the picture made once.
    info.buffered_image = jpeg_has_multiple_scans(&info);
    // The bytes it all takes, counted before libjpeg makes its buffers: a picture too large whole is
    // decoded reduced (libjpeg scales by eighths as it decodes), one too large at an eighth refused.
    bool fits = false;
    for (const int eighths : {8, 4, 2, 1}) {
        info.scale_num = unsigned(eighths);
        info.scale_denom = 8;
        jpeg_calc_output_dimensions(&info);
        const std::int64_t w = info.output_width, h = info.output_height;
        fits = picturebudget::Fits(
            {picturebudget::PictureBytes(w, h, grey ? 8 : 32), cmyk ? w * 4 : 0, LibraryBytes(info)});
        if (fits) {
            out->reduced = 8 / eighths;
            break;
        }
    }
    if (!fits)
        return LoadNoMemory;
    if (!jpeg_start_decompress(&info))
        return LoadDamaged;
    drawbudget::WorkMeter meter;
    // The output pass comes first: every block of the picture once.
    if (!meter.Take(kBlockWork * PictureBlocks(info)))
        return LoadNoMemory;
    // Each scan before it is decoded (the header's reading stopped at the first); a scan past the
    // budget is not decoded, and the picture is the one the scans read make.
    if (!info.buffered_image && !meter.Take(kBlockWork * ScanBlocks(info)))
        return LoadNoMemory;
    if (info.buffered_image) {
        for (bool counted = false;;) {
            if (!counted && !meter.Take(kBlockWork * ScanBlocks(info))) {
                out->inPart = true;
                break;
            }
            counted = true;
            const int step = jpeg_consume_input(&info);
            if (step == JPEG_REACHED_EOI || step == JPEG_SUSPENDED)
                break;
            if (step == JPEG_REACHED_SOS)
                counted = false;
        }
        if (!jpeg_start_output(&info, info.input_scan_number))
            return LoadDamaged;
    }
    image = QImage(int(info.output_width), int(info.output_height),
                   grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return LoadNoMemory;
    if (cmyk)
        cmykRow.resize(qsizetype(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = cmyk ? reinterpret_cast<JSAMPROW>(cmykRow.data()) : image.scanLine(y);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        if (cmyk)
            CmykRow(row, reinterpret_cast<QRgb *>(image.scanLine(y)), int(info.output_width));
    }
    // The density the file gives, as Qt's reader takes it.
    if (info.density_unit == 1 || info.density_unit == 2) {
        const double perUnit = info.density_unit == 1 ? 100.0 / 2.54 : 100.0;
        image.setDotsPerMeterX(int(perUnit * info.X_density));
        image.setDotsPerMeterY(int(perUnit * info.Y_density));
    }
    return LoadOk;
}

} // namespace

bool IsJpegHead(QByteArrayView head) {
    return head.size() >= 3 && head.first(3) == QByteArrayView("\xff\xd8\xff", 3);
}

JpegPicture DecodeJpeg(QByteArrayView data) {
    JpegPicture out;
    jpeg_decompress_struct info{};
    ErrorExit errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    errors.manager.output_message = Quiet;
    QByteArray cmykRow;
    out.result = Decode(info, errors, data, out.image, cmykRow, &out);
    jpeg_destroy_decompress(&info);
    if (out.result != LoadOk)
        out.image = QImage();
    return out;
}
