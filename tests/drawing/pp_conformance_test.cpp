// The own raster through the suite every reader passes.
#include "drawing_test_support.h"
#include "reader_conformance.h"

#include "drawing/pp/pp_header.h"

#include <QtEndian>

namespace {

QByteArray WithSize(QByteArray data, int at, quint32 value) {
    qToLittleEndian<quint32>(value, data.data() + at);
    return data;
}

conformance::ReaderSample PpSample() {
    conformance::ReaderSample s;
    s.name = "pp";
    s.drawingType = DrawingOwnRaster;
    s.data = drawtest::TestPagePp(640, 452);
    s.extents = QSizeF(640, 452);
    s.reference =
        drawtest::TestPage(640, 452).scaled(320, 226, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Sizes the data cannot hold, offsets past the end, levels of width or height 0.
    for (int at : {4, 8, 32, 36})
        s.hostile.push_back(WithSize(s.data, at, 0xFFFF));
    for (int at : {4, 8, 32, 36})
        s.hostile.push_back(WithSize(s.data, at, 0));
    for (int at : {12, 40})
        s.hostile.push_back(WithSize(s.data, at, 0xFFFFFFF0u));
    s.hostile.push_back(WithSize(WithSize(s.data, 4, 0xFFFF), 8, 0xFFFF));
    return s;
}

using conformance::ReaderConformance;

INSTANTIATE_TEST_SUITE_P(OwnRaster, ReaderConformance,
                         testing::Values(conformance::SampleSource{"pp", PpSample}), conformance::SampleName);

} // namespace
