// ppencode IMAGE OUT.PP [--dpi 150|300]: writes an image as a one-bit "PP" raster (dark pixels black).
#include "tools/ppencode/pp_encoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    PpEncodeOptions options;
    const qsizetype dpi = args.indexOf(QStringLiteral("--dpi"));
    // The option and its number are taken out of the list wherever they stand, so that only the
    // two paths remain for the count below.
    if (dpi >= 0 && dpi + 1 < args.size()) {
        options.resolution = args[dpi + 1].toInt();
        args.remove(dpi, 2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ppencode IMAGE OUT.PP [--dpi 150|300]\n");
        return 2;
    }
    const QImage image(args[0]);
    if (image.isNull()) {
        std::fprintf(stderr, "ppencode: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    QFile out(args[1]);
    // The || stops at a failed open, so the page is encoded only once the output file is open.
    // Either failure gives exit code 1, while wrong usage gives 2.
    if (!out.open(QIODevice::WriteOnly) || out.write(EncodePp(image, options)) < 0) {
        std::fprintf(stderr, "ppencode: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
