/*
 * Compares a rendered image with a stored reference pixel by pixel and fails the running test when
 * too many pixels differ. Both are converted to RGB32 first, so their storage formats do not
 * matter, and differing pixels are marked red on a white diff image.
 */
#include "tests/support/image_check.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace support {

namespace {

QString OutputDir(const QString &area) {
    const QString dir = QStringLiteral(PELMORA_BINARY_DIR "/test-output/") + area;
    QDir().mkpath(dir);
    return dir;
}

} // namespace

void ExpectMatchesReference(const QImage &actualImage, const QString &referencePath, const QString &area,
                            const QString &outputName, ImageTolerance tolerance) {
    if (qEnvironmentVariableIsSet("PELMORA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(actualImage.save(referencePath));
        // In this mode nothing is compared, so the test passes if the file can be written.
        return;
    }
    const QImage actual = actualImage.convertToFormat(QImage::Format_RGB32);
    const QImage golden = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull()) << "missing reference " << referencePath.toStdString();
    ASSERT_EQ(golden.size(), actual.size());
    QImage diff(actual.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    int different = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), g = golden.pixel(x, y);
            // The largest channel difference decides: with the default tolerance 24 still counts
            // as equal and 25 as different.
            const int delta = std::max({std::abs(qRed(a) - qRed(g)), std::abs(qGreen(a) - qGreen(g)),
                                        std::abs(qBlue(a) - qBlue(g))});
            if (delta > tolerance.channel) {
                ++different;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    // Integer division rounds down: at 2 per mille a 100 x 100 image may have 20 differing pixels,
    // a 20 x 20 image none.
    const int allowed = actual.width() * actual.height() * tolerance.pixelsPerMille / 1000;
    if (different > allowed) {
        actual.save(OutputDir(area) + "/" + outputName + ".actual.png");
        diff.save(OutputDir(area) + "/" + outputName + ".diff.png");
    }
    EXPECT_LE(different, allowed) << outputName.toStdString() << ": " << different << " pixels differ; see "
                                  << OutputDir(area).toStdString();
}

} // namespace support
