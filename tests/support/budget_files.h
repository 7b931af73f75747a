// What the readers' budget checks share with the drawing benchmark: a metafile made in memory that
// fills the object table, and the fit of a window of 640 x 480 as the drawing window asks it.
#pragma once

#include "drawing/raster/tiff_decoder.h"

#include <QByteArray>
#include <QSize>
#include <QtEndian>

#include <algorithm>
#include <initializer_list>

namespace testfiles {

// A metafile in the "QQ" wrapper of 65,535 pens, each made and none deleted: every one takes a new
// slot of the object table.
inline QByteArray ManyPensMetafile() {
    QByteArray body;
    const auto word = [&body](int v) {
        char b[2];
        qToLittleEndian<qint16>(qint16(v), b);
        body.append(b, 2);
    };
    const auto record = [&](int function, std::initializer_list<int> params) {
        word(int(3 + params.size()));
        word(0);
        word(function);
        for (int p : params)
            word(p);
    };
    for (int i = 0; i < 65535; ++i)
        record(0x02FA, {0, 1, 0, i & 0xFF, 0});
    record(0x012D, {65534});
    record(0x041B, {700, 900, 100, 100});
    record(0, {});
    QByteArray wmf;
    const auto put = [&wmf](int v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wmf.append(char((v >> (8 * i)) & 0xFF));
    };
    put(1, 2);
    put(9, 2);
    put(0x300, 2);
    put(int((18 + body.size()) / 2), 4);
    put(65535, 2);
    put(8, 4);
    put(0, 2);
    QByteArray qq(76, '\0');
    qq[0] = 'Q';
    qq[1] = 'Q';
    qToLittleEndian<qint16>(1, qq.data() + 2);
    qToLittleEndian<qint32>(1000, qq.data() + 16);
    qToLittleEndian<qint32>(800, qq.data() + 20);
    qToLittleEndian<qint32>(1000, qq.data() + 56);
    return qq + wmf + body;
}

// The fit of a window of 640 x 480, as the drawing window asks it.
class WindowFit : public FitPictureSize {
public:
    QSize FitFor(QSize page, int) override {
        const double s = std::min(640.0 / page.width(), 480.0 / page.height());
        return QSize(std::max(1, int(page.width() * s)), std::max(1, int(page.height() * s)));
    }
};

} // namespace testfiles
