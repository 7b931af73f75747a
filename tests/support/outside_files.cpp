/*
 * Finds and reads test data under two folders fixed at compile time, reporting trouble as a
 * non-fatal GoogleTest failure, so the calling test runs on with an empty result.
 */
#include "outside_files.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace testfiles {

QString OutsideDir() {
    return QStringLiteral(PELMORA_OUTSIDE_DATA);
}

QString DataDir() {
    return QStringLiteral(PELMORA_TEST_DATA);
}

QString OutsidePath(const QString &relative) {
    return OutsideDir() + QLatin1Char('/') + relative;
}

bool Exists(const QString &path) {
    const QFileInfo info(path);
    // A folder fails here too, as isFile() is false for it.
    if (info.isFile() && info.isReadable())
        return true;
    ADD_FAILURE() << "test data file missing or unreadable: " << path.toStdString();
    return false;
}

QByteArray Read(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "test data file missing or unreadable: " << path.toStdString();
        return {};
    }
    QByteArray data = f.readAll();
    // An empty file opens without error, so it is reported separately; the caller gets the same
    // empty array as for a missing one.
    if (data.isEmpty())
        ADD_FAILURE() << "test data file is empty: " << path.toStdString();
    return data;
}

QByteArray ReadOutside(const QString &relative) {
    return Read(OutsidePath(relative));
}

QImage ReadImage(const QString &path) {
    // Exists has already recorded the failure, so returning here avoids a second, misleading one
    // about decoding.
    if (!Exists(path))
        return {};
    QImage image(path);
    if (image.isNull())
        ADD_FAILURE() << "test image cannot be decoded: " << path.toStdString();
    return image;
}

QImage ReadOutsideImage(const QString &relative) {
    return ReadImage(OutsidePath(relative));
}

} // namespace testfiles
