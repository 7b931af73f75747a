#include "tools/mkcatalogue/demo_fonts.h"

#include "dgn/font_registry.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <vector>

namespace {

void Put32(QByteArray &b, qsizetype at, quint32 v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}
void Add32(QByteArray &b, quint32 v) {
    b.append(4, '\0');
    Put32(b, b.size() - 4, v);
}
void Add16(QByteArray &b, int v) {
    b.append(2, '\0');
    qToLittleEndian<qint16>(qint16(v), b.data() + b.size() - 2);
}

// The digits on a 6 x 10 grid, each a list of polylines of (x, y) pairs, y upwards.
using Glyph = std::vector<std::vector<int>>;
const Glyph Digits[10] = {
    {{0, 0, 6, 0, 6, 10, 0, 10, 0, 0}, {0, 1, 6, 9}},
    {{1, 8, 3, 10, 3, 0}, {1, 0, 5, 0}},
    {{0, 10, 6, 10, 6, 5, 0, 5, 0, 0, 6, 0}},
    {{0, 10, 6, 10, 6, 0, 0, 0}, {1, 5, 6, 5}},
    {{0, 10, 0, 4, 6, 4}, {5, 7, 5, 0}},
    {{6, 10, 0, 10, 0, 5, 6, 5, 6, 0, 0, 0}},
    {{6, 10, 0, 10, 0, 0, 6, 0, 6, 5, 0, 5}},
    {{0, 10, 6, 10, 2, 0}},
    {{0, 0, 6, 0, 6, 10, 0, 10, 0, 0}, {0, 5, 6, 5}},
    {{0, 0, 6, 0, 6, 10, 0, 10, 0, 5, 6, 5}},
};
constexpr int HeightUnits = 10;
constexpr int Advance = 8;
const QByteArray FontName = "PELDIGITS";

} // namespace

// Version 1 layout: header, a chunk table of seven entries, then the chunks; one font of index 0.
QByteArray DemoFontResource() {
    const char *tags[] = {"ftHD", "ftCH", "ftVO", "ftVC", "ftBR", "ftNM", "ftLB"};
    QByteArray f(88, '\0');
    Put32(f, 76, 88);
    Put32(f, 80, 7);
    Put32(f, 84, 1);
    const qsizetype table = f.size();
    f.append(24 * 7, '\0');
    qsizetype chunks[7];
    for (int t = 0; t < 7; ++t) {
        const qsizetype entry = table + 24 * t;
        for (int i = 0; i < 4; ++i) // the tag read from its most significant byte: reversed in the file
            f[entry + 4 + i] = tags[t][3 - i];
        Put32(f, entry + 8, 1);
        Put32(f, entry + 12, quint32(f.size()));
        chunks[t] = f.size();
        // From byte 8: the font's record (the offset of its data), or the offset of the name list.
        f.append(8 + (t < 4 ? 32 : 4), '\0');
    }
    // The names: "ftNM" maps the name to index 0, "ftLB" gives it the font number.
    const auto names = [&](int t, int value) {
        Put32(f, chunks[t] + 8, quint32(f.size()));
        Add32(f, 0);
        Add32(f, 1);
        f.append(8, '\0');
        Add32(f, quint32(value));
        f.append(4, '\0');
        Add32(f, quint32(FontName.size()));
        f += FontName;
    };
    names(5, 0);
    names(6, DemoDgnFontNumber);
    const auto place = [&](int t) { Put32(f, chunks[t] + 8, quint32(f.size())); };
    place(0);
    QByteArray header(96, '\0');
    qToLittleEndian<qint16>(10, header.data() + 32); // characters
    qToLittleEndian<qint16>(HeightUnits, header.data() + 50);
    qToLittleEndian<qint16>(Advance, header.data() + 52);
    f += header;
    place(1);
    for (int d = 0; d < 10; ++d) {
        QByteArray rec(20, '\0');
        qToLittleEndian<qint16>(qint16('0' + d), rec.data());
        qToLittleEndian<qint16>(Advance, rec.data() + 2);
        f += rec;
    }
    std::vector<QByteArray> words(10);
    for (int d = 0; d < 10; ++d) {
        words[size_t(d)].append(12, '\0');
        for (const std::vector<int> &line : Digits[d]) {
            Add16(words[size_t(d)], 1);
            Add16(words[size_t(d)], int(line.size() / 2));
            for (int v : line)
                Add16(words[size_t(d)], v);
        }
    }
    place(2);
    quint32 offset = 0;
    for (const QByteArray &w : words) {
        Add32(f, offset);
        Add32(f, quint32(w.size()));
        offset += quint32(w.size());
    }
    place(3);
    for (const QByteArray &w : words)
        f += w;
    return f;
}

bool WriteDemoDgnFonts(const QString &catalogueFolder) {
    // The library takes relative font paths from an absolute base only.
    const QString base = QDir(catalogueFolder).absolutePath();
    const QString folder = QDir(base).filePath(QStringLiteral("DGNFONTS"));
    if (!QDir().mkpath(folder))
        return false;
    QFile file(QDir(folder).filePath(QStringLiteral("font.rsc")));
    const QByteArray bytes = DemoFontResource();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    dgn::SetDgnFontsBase(base);
    return dgn::SetDGNFontRscFile(QStringLiteral(".\\DGNFONTS"));
}
