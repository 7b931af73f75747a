// dgnseeds OUT.cpp: writes the source file with the built-in seeds of the DGN library.
#include "tools/dgnseeds/seed_builder.h"

#include <QtCore/QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dgnseeds OUT.cpp\n");
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const QByteArray src = dgnseeds::GenerateSource(dgnseeds::BuildSeeds());
    return out.write(src) == src.size() ? 0 : 1;
}
