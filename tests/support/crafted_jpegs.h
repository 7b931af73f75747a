// JPEG files of a few hundred bytes that state huge pictures: markers written by hand, no entropy
// data (a decoder fills the picture in), so that what a reader makes comes from the sizes alone.
#pragma once

#include <QByteArray>

#include <initializer_list>

namespace testfiles {

struct CraftedJpeg {
    int side = 16384;
    int components = 3;       // 1 grey, 3 colour (YCbCr), 4 CMYK
    bool progressive = false; // one DC scan only
    int restartInterval = 0;  // stated, with no restart markers after it
};

inline QByteArray JpegOfClaim(const CraftedJpeg &c) {
    QByteArray j;
    const auto marker = [&j](int code, std::initializer_list<int> body) {
        j.append(char(0xFF)).append(char(code));
        const int length = int(body.size()) + 2;
        j.append(char(length >> 8)).append(char(length & 0xFF));
        for (int b : body)
            j.append(char(b));
    };
    j.append("\xFF\xD8", 2);
    QByteArray table(64, char(1));
    j.append("\xFF\xDB\x00\x43\x00", 5).append(table);
    // One code of one bit for symbol 0: a DC difference of 0, an AC end of block.
    marker(0xC4, {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    if (!c.progressive)
        marker(0xC4, {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    if (c.restartInterval > 0)
        marker(0xDD, {c.restartInterval >> 8, c.restartInterval & 0xFF});
    QByteArray frame;
    const auto put = [](QByteArray &b, std::initializer_list<int> bytes) {
        for (int v : bytes)
            b.append(char(v));
    };
    put(frame, {8, c.side >> 8, c.side & 0xFF, c.side >> 8, c.side & 0xFF, c.components});
    for (int i = 1; i <= c.components; ++i)
        put(frame, {i, 0x11, 0});
    j.append(char(0xFF)).append(char(c.progressive ? 0xC2 : 0xC0));
    j.append(char((frame.size() + 2) >> 8)).append(char((frame.size() + 2) & 0xFF)).append(frame);
    QByteArray scan;
    put(scan, {c.components});
    for (int i = 1; i <= c.components; ++i)
        put(scan, {i, 0x00});
    put(scan, {0, c.progressive ? 0 : 63, 0});
    j.append("\xFF\xDA", 2);
    j.append(char((scan.size() + 2) >> 8)).append(char((scan.size() + 2) & 0xFF)).append(scan);
    j.append("\xFF\xD9", 2);
    return j;
}

} // namespace testfiles
