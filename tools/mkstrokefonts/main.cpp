// mkstrokefonts HERSHEY_DIR OUT.cpp: writes the source file with the library's built-in stroke fonts
// ("STDTEXT.FNT", "SMOOTH.FNT", "FANCY.FNT"), made from the Hershey fonts of Debian's hershey-fonts-data
// (/usr/share/hershey-fonts). The same input gives the same bytes.
#include "tools/mkstrokefonts/stroke_fonts.h"

#include <QtCore/QFile>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkstrokefonts HERSHEY_DIR OUT.cpp\n");
        return 2;
    }
    QByteArray error;
    const QByteArray src = mkstrokefonts::GenerateSource(QString::fromLocal8Bit(argv[1]), &error);
    if (src.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.constData());
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(src) != src.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
