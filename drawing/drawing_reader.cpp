/*
 * Chooses the reader for a drawing from one ordered table and turns load results into window text.
 * A caller passes the first bytes to RecogniseDrawing, or a known type number to
 * DrawingKindOfType, and creates the reader through the entry's make function.
 */
#include "drawing/drawing_reader.h"

#include "drawing/dgnpage/dgn_page_reader.h"
#include "drawing/pp/pp_reader.h"
#include "drawing/raster/image_raster_reader.h"
#include "drawing/wmf/metafile_reader.h"

QString LoadResultText(int code) {
    switch (code) {
    case LoadOk:
    case LoadNothing:
        return {};
    case LoadNoLibrary:
        return QStringLiteral("AutoCAD library not opened");
    case LoadCannotOpen:
        return QStringLiteral("Error opening drawing file");
    case LoadOutside:
        return QStringLiteral("The drawing file lies outside the catalogue's folders and is not read");
    // Missing, incomplete and damaged data and lack of memory share this text.
    default:
        return QStringLiteral("No drawing");
    }
}

namespace {

// DrawingVector has no entry, so DrawingKindOfType returns null for it.
const DrawingKind kKinds[] = {
    {"PP", DrawingOwnRaster, &PpReader::Recognise,
     [] { return std::unique_ptr<DrawingReader>(new PpReader); }},
    {"QQ", DrawingMetafile, &MetafileReader::Recognise,
     [] { return std::unique_ptr<DrawingReader>(new MetafileReader); }},
    {"image", DrawingImageRaster, &ImageRasterReader::Recognise,
     [] { return std::unique_ptr<DrawingReader>(new ImageRasterReader); }},
    {"DGN", DrawingDgn, &DgnPageReader::Recognise,
     [] { return std::unique_ptr<DrawingReader>(new DgnPageReader); }},
};

} // namespace

std::span<const DrawingKind> DrawingKinds() {
    return kKinds;
}

const DrawingKind *RecogniseDrawing(QByteArrayView head, Recognition *how) {
    for (const DrawingKind &k : kKinds) {
        const Recognition r = k.recognise(head);
        // A recognised but unsupported variant also ends the search and returns its kind, so
        // callers need `how` to tell the two apart.
        if (r != Recognition::NotOurs) {
            if (how)
                *how = r;
            return &k;
        }
    }
    if (how)
        *how = Recognition::NotOurs;
    return nullptr;
}

const DrawingKind *DrawingKindOfType(int drawingType) {
    for (const DrawingKind &k : kKinds)
        if (k.drawingType == drawingType)
            return &k;
    return nullptr;
}
