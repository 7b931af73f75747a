// Rendered images against reference images: a tolerance per pixel and for the share of pixels that
// may differ; on failure the actual image and a diff image go to the test output folder.
// PELMORA_UPDATE_GOLDEN set: the reference is written instead.
#pragma once

#include <QImage>
#include <QString>

namespace support {

struct ImageTolerance {
    int channel = 24;       // largest difference of one colour channel that still counts as equal
    int pixelsPerMille = 2; // share of pixels that may differ
};

// referencePath: the PNG to compare with; outputName: the file name stem of the failure images,
// written to <build>/test-output/<area>/.
void ExpectMatchesReference(const QImage &actual, const QString &referencePath, const QString &area,
                            const QString &outputName, ImageTolerance tolerance = {});

} // namespace support
