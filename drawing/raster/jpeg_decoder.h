// JPEG pictures through libjpeg, read from memory, so that their decoding counts on the work meter:
// a file of many scans (progressive, or sequential in many scans) costs each scan's blocks, and the
// scans past the budget are left out: the picture shows as far as the scans read refine it.
#pragma once

#include <QByteArrayView>
#include <QImage>

#include <cstdint>

bool IsJpegHead(QByteArrayView head);

struct JpegPicture {
    int result = 0; // a load result (LoadOk, LoadDamaged, LoadNoMemory)
    // Grey pictures in Format_Grayscale8, colour ones in Format_RGB32.
    QImage image;
    // Scans left out at the budget: what shows is a coarser picture of the file.
    bool inPart = false;
    // The picture is the file's reduced by this (1, 2, 4 or 8): whole, it would not fit the memory.
    int reduced = 1;
};

// A picture whose decoding would not fit the memory at an eighth of its size is refused
// (LoadNoMemory) before anything is made.
JpegPicture DecodeJpeg(QByteArrayView data);
