// TIFF pages through libtiff, read from memory: any compression libtiff knows (CCITT G3 and G4
// among them), turned upright by the orientation tag (all eight). One-bit pages are read row by row
// straight into a one-bit picture; a page its compressed data cannot hold is refused unread.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

bool IsTiffHead(QByteArrayView head);

// Asked once a one-bit page's size is known: the size its fit picture is shown at, or an empty size
// for none. A fax-coded page then gets that picture made while it is decoded.
class FitPictureSize {
public:
    virtual ~FitPictureSize() = default;
    virtual QSize FitFor(QSize page, int dpi) = 0;
};

struct TiffPage {
    QImage image; // one-bit pages as Format_Mono (bit 1 white), others as RGB32 or ARGB32
    QImage fit;   // the page reduced to the asked fit size as RGB32, when it was made
    int bitsPerPixel = 0;
    int dpi = 0;    // horizontal resolution in dots per inch, 0 when none
    int result = 0; // a load result: LoadOk, LoadDamaged, LoadNoMemory
};

TiffPage DecodeTiff(QByteArrayView data, FitPictureSize *fitSize = nullptr);
