// The source file with the library's built-in stroke fonts
// ("STDTEXT.FNT", "SMOOTH.FNT", "FANCY.FNT"), made from the Hershey fonts of Debian's hershey-fonts-data
// (/usr/share/hershey-fonts). The same input gives the same bytes.
//
// The glyph data is under the Hershey fonts' own licence, which allows any use and conversion to any
// format but the U.S. NTIS one, provided these acknowledgements go with it:
// - The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the U. S. National
//   Bureau of Standards.
// - The format of the Font data in this distribution was originally created by James Hurt, Cognition, Inc.,
//   900 Technology Park Drive, Billerica, MA 01821.
#include "tools/mkstrokefonts/stroke_fonts.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace mkstrokefonts {
namespace {

struct Pt {
    int x, y;
};

// One glyph: its left and right bounds and its strokes, in Hershey units (y down).
struct Glyph {
    int left = 0, right = 0;
    std::vector<std::vector<Pt>> strokes;
};

// Glyphs of a ".jhf" file in file order (printable ASCII from the space on).
bool ReadJhf(const QString &path, std::vector<Glyph> *out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (line.size() < 8)
            return false;
        const int count = line.mid(5, 3).trimmed().toInt();
        QByteArray pairs = line.mid(8);
        while (pairs.size() < 2 * count && i + 1 < lines.size())
            pairs += lines[++i].trimmed();
        if (pairs.size() < 2 * count || count < 1)
            return false;
        Glyph g;
        g.left = pairs[0] - 'R';
        g.right = pairs[1] - 'R';
        std::vector<Pt> stroke;
        for (int k = 1; k < count; ++k) {
            const char a = pairs[2 * k], b = pairs[2 * k + 1];
            if (a == ' ' && b == 'R') {
                if (!stroke.empty())
                    g.strokes.push_back(stroke);
                stroke.clear();
                continue;
            }
            stroke.push_back({a - 'R', b - 'R'});
        }
        if (!stroke.empty())
            g.strokes.push_back(stroke);
        out->push_back(g);
    }
    return out->size() >= 95;
}

// A stroke of the output font: points in font units (y up from the baseline), or an arc.
struct Arc {
    int x, y, r, a0, a1;
};
struct OutGlyph {
    int width = 0;
    std::vector<std::vector<Pt>> strokes;
    std::vector<Arc> arcs;
};

struct FontBuild {
    OutGlyph glyphs[256];
    int capHeight = 21;
};

FontBuild Convert(const std::vector<Glyph> &in) {
    FontBuild font;
    // The cap height and baseline come from the letter H.
    const Glyph &h = in['H' - 32];
    int top = 1000, base = -1000;
    for (const auto &s : h.strokes)
        for (const Pt &p : s) {
            top = std::min(top, p.y);
            base = std::max(base, p.y);
        }
    font.capHeight = base - top;
    for (int c = 32; c < 127 && size_t(c - 32) < in.size(); ++c) {
        const Glyph &g = in[size_t(c - 32)];
        OutGlyph &o = font.glyphs[c];
        o.width = g.right - g.left;
        for (const auto &s : g.strokes) {
            std::vector<Pt> t;
            for (const Pt &p : s)
                t.push_back({p.x - g.left, base - p.y});
            o.strokes.push_back(t);
        }
    }
    const int cap = font.capHeight;
    auto scaled = [&](int from, double k, double lift) {
        OutGlyph o;
        const OutGlyph &g = font.glyphs[from];
        o.width = int(std::lround(g.width * k)) + 2;
        for (const auto &s : g.strokes) {
            std::vector<Pt> t;
            for (const Pt &p : s)
                t.push_back({int(std::lround(p.x * k)) + 1, int(std::lround(p.y * k + lift))});
            o.strokes.push_back(t);
        }
        return o;
    };
    // Accented Latin letters: the base letter (an i without its dot) and an accent above or a cedilla
    // below. The codes the format keeps for symbols (237, 241, 248, 253, 254) are left to them.
    enum Accent { Grave, Acute, Circumflex, Tilde, Diaeresis, Ring, Cedilla };
    const struct {
        int code;
        char base;
        Accent accent;
    } accented[] = {
        {192, 'A', Grave},      {193, 'A', Acute},      {194, 'A', Circumflex}, {195, 'A', Tilde},
        {196, 'A', Diaeresis},  {197, 'A', Ring},       {199, 'C', Cedilla},    {200, 'E', Grave},
        {201, 'E', Acute},      {202, 'E', Circumflex}, {203, 'E', Diaeresis},  {204, 'I', Grave},
        {205, 'I', Acute},      {206, 'I', Circumflex}, {207, 'I', Diaeresis},  {209, 'N', Tilde},
        {210, 'O', Grave},      {211, 'O', Acute},      {212, 'O', Circumflex}, {213, 'O', Tilde},
        {214, 'O', Diaeresis},  {217, 'U', Grave},      {218, 'U', Acute},      {219, 'U', Circumflex},
        {220, 'U', Diaeresis},  {221, 'Y', Acute},      {224, 'a', Grave},      {225, 'a', Acute},
        {226, 'a', Circumflex}, {227, 'a', Tilde},      {228, 'a', Diaeresis},  {229, 'a', Ring},
        {231, 'c', Cedilla},    {232, 'e', Grave},      {233, 'e', Acute},      {234, 'e', Circumflex},
        {235, 'e', Diaeresis},  {236, 'i', Grave},      {238, 'i', Circumflex}, {239, 'i', Diaeresis},
        {242, 'o', Grave},      {243, 'o', Acute},      {244, 'o', Circumflex}, {245, 'o', Tilde},
        {246, 'o', Diaeresis},  {249, 'u', Grave},      {250, 'u', Acute},      {251, 'u', Circumflex},
        {252, 'u', Diaeresis},  {255, 'y', Diaeresis},
    };
    int xHeight = 0;
    for (const auto &s : font.glyphs['x'].strokes)
        for (const Pt &p : s)
            xHeight = std::max(xHeight, p.y);
    for (const auto &a : accented) {
        OutGlyph g;
        const OutGlyph &base = font.glyphs[int(a.base)];
        g.width = base.width;
        int left = 1000, right = -1000, top = 0;
        for (const auto &s : base.strokes) {
            int low = 1000;
            for (const Pt &p : s)
                low = std::min(low, p.y);
            if (a.base == 'i' && low > xHeight)
                continue; // the dot
            g.strokes.push_back(s);
            for (const Pt &p : s) {
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                top = std::max(top, p.y);
            }
        }
        const int cx = (left + right) / 2, y = top + 2;
        switch (a.accent) {
        case Grave:
            g.strokes.push_back({{cx - 2, y + 4}, {cx + 1, y}});
            break;
        case Acute:
            g.strokes.push_back({{cx - 1, y}, {cx + 2, y + 4}});
            break;
        case Circumflex:
            g.strokes.push_back({{cx - 3, y}, {cx, y + 3}, {cx + 3, y}});
            break;
        case Tilde:
            g.strokes.push_back({{cx - 4, y}, {cx - 2, y + 2}, {cx + 2, y}, {cx + 4, y + 2}});
            break;
        case Diaeresis:
            g.strokes.push_back({{cx - 3, y}, {cx - 3, y + 1}});
            g.strokes.push_back({{cx + 3, y}, {cx + 3, y + 1}});
            break;
        case Ring:
            g.arcs.push_back({cx, y + 2, 2, 0, 0});
            break;
        case Cedilla:
            g.strokes.push_back({{cx, 0}, {cx + 2, -2}, {cx - 1, -4}});
            break;
        }
        font.glyphs[a.code] = g;
    }
    // Degree, plus-minus, superscript two and three, and the diameter sign.
    const int r = std::max(2, cap / 6);
    font.glyphs[248].width = 2 * r + 4;
    font.glyphs[248].arcs.push_back({r + 2, cap - r, r, 0, 0});
    const int w = font.glyphs['+'].width, m = w / 2;
    font.glyphs[241].width = w;
    font.glyphs[241].strokes = {{{m, cap * 4 / 10}, {m, cap}},
                                {{3, cap * 7 / 10}, {w - 3, cap * 7 / 10}},
                                {{3, cap * 2 / 10}, {w - 3, cap * 2 / 10}}};
    font.glyphs[253] = scaled('2', 0.55, cap * 0.45);
    font.glyphs[254] = scaled('3', 0.55, cap * 0.45);
    const int d = cap * 5 / 12;
    font.glyphs[237].width = 2 * d + 6;
    font.glyphs[237].arcs.push_back({d + 3, cap / 2, d, 0, 0});
    font.glyphs[237].strokes = {{{1, cap / 2 - d - 2}, {2 * d + 5, cap / 2 + d + 2}}};
    return font;
}

QByteArray Encode(const FontBuild &font) {
    // The lowest point sets the baseline offset that keeps every y in 0 to 127.
    int low = 0;
    for (const OutGlyph &g : font.glyphs) {
        for (const auto &s : g.strokes)
            for (const Pt &p : s)
                low = std::min(low, p.y);
        for (const Arc &a : g.arcs)
            low = std::min(low, a.y);
    }
    const int baseline = -low;
    QByteArray out(768, '\0');
    auto put16 = [&](QByteArray &b, int at, int v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    };
    // Character 0 points to the header: height, baseline offset, spacing.
    put16(out, 256, out.size());
    QByteArray header(14, '\0');
    put16(header, 0, font.capHeight);
    put16(header, 4, baseline);
    put16(header, 8, 0);
    out += header;
    const int empty = int(out.size());
    out += char(0xFF);
    const int space = font.glyphs[' '].width;
    for (int c = 1; c < 256; ++c) {
        const OutGlyph &g = font.glyphs[c];
        const bool defined = c == ' ' || !g.strokes.empty() || !g.arcs.empty();
        out[c] = char(std::clamp(defined ? g.width : (c < 32 ? 0 : space), 0, 255));
        if (g.strokes.empty() && g.arcs.empty()) {
            put16(out, 256 + 2 * c, empty);
            continue;
        }
        put16(out, 256 + 2 * c, int(out.size()));
        for (const auto &s : g.strokes)
            for (size_t k = 0; k < s.size(); ++k) {
                out += char((std::clamp(s[k].x, 0, 127)) | (k ? 0x80 : 0));
                out += char(std::clamp(s[k].y + baseline, 0, 127));
            }
        for (const Arc &a : g.arcs) {
            out += char(std::clamp(a.x, 0, 127));
            out += char(std::clamp(a.y + baseline, 0, 127) | 0x80);
            out += char(a.r);
            out += char(a.a0);
            out += char(a.a1);
        }
        out += char(0xFF);
    }
    return out;
}

QByteArray Array(const char *name, const QByteArray &bytes) {
    QByteArray s = "const unsigned char " + QByteArray(name) + "[] = {";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            s += "\n   ";
        s += " 0x" + QByteArray::number(quint8(bytes[i]), 16).rightJustified(2, '0') + ",";
    }
    s += "\n};\n\n";
    return s;
}

} // namespace

QByteArray GenerateSource(const QString &dir, QByteArray *error) {
    const struct {
        const char *name, *array, *source;
    } fonts[] = {{"STDTEXT.FNT", "stdText", "rowmans"},
                 {"SMOOTH.FNT", "smooth", "futural"},
                 {"FANCY.FNT", "fancy", "timesr"}};
    QByteArray src =
        "// Generated by tools/mkstrokefonts from the Hershey fonts: the built-in stroke fonts. Do not "
        "edit.\n"
        "// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the U. S.\n"
        "// National Bureau of Standards. The format of the Font data in this distribution was originally\n"
        "// created by James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821.\n"
        "#include \"dgn/file_functions.h\"\n\nnamespace dgn {\n\nnamespace {\n\n";
    QByteArray install;
    for (const auto &f : fonts) {
        std::vector<Glyph> glyphs;
        if (!ReadJhf(dir + "/" + f.source + ".jhf", &glyphs)) {
            *error = "cannot read " + QByteArray(f.source) + ".jhf in " + dir.toLocal8Bit();
            return {};
        }
        const QByteArray bytes = Encode(Convert(glyphs));
        if (bytes.size() > 65535) {
            *error = QByteArray(f.name) + " is too large for 16-bit offsets";
            return {};
        }
        src += Array(f.array, bytes);
        install += "    SetBuiltinResource(QStringLiteral(\"" + QByteArray(f.name) +
                   "\"), {reinterpret_cast<const char *>(" + f.array + "), qsizetype(sizeof " + f.array +
                   ")});\n";
    }
    src += "// The built-in fonts are there from the library's start.\n[[maybe_unused]] const bool installed "
           "= [] {\n" +
           install + "    return true;\n}();\n\n} // namespace\n\n} // namespace dgn\n";
    return src;
}

} // namespace mkstrokefonts
