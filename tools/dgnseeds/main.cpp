// dgnseeds OUT.cpp: writes the source file with the built-in seeds of the DGN library.
#include "tools/dgnseeds/seed_builder.h"

#include <QtCore/QFile>

#include <zlib.h>

#include <cstdio>

namespace {

// compressBound gives the largest size the result can have, so the buffer always suffices;
// compress2 then sets size to the length used, and the rest is cut off. An empty result means
// failure, as even empty input compresses to some bytes.
QByteArray Compress(const QByteArray &bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray z(int(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(z.data()), &size,
                  reinterpret_cast<const Bytef *>(bytes.constData()), uLong(bytes.size()), 4) != Z_OK)
        return {};
    z.truncate(int(size));
    return z;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dgnseeds OUT.cpp\n");
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const QByteArray src = dgnseeds::GenerateSource(dgnseeds::BuildSeeds(), Compress);
    // A short write counts as failure and returns 1, as when the file cannot be opened.
    return out.write(src) == src.size() ? 0 : 1;
}
