// A version 7 design saved as version 8 and opened again holds what was read: every element the save
// keeps, with its type, level, fields, what it draws, its components and its range. The outside
// version 7 files are compared so, and two small files of our own made from the version 7 seeds,
// holding the complex kinds no outside file has (a raster with its runs, a note dimension, shared
// cells, B-spline curves and surfaces, surfaces and solids, a raster reference).
#include "dgnfile_helpers.h"
#include "drawing_recorder.h"

#include "dgn/cplx_elements.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <map>
#include <memory>

using namespace dgn;
using namespace dgntest;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA "/");

// What an element is, as far as a save must keep it: where it lies, its dump (less the element
// flags a save sets) and what it draws.
struct Portrait {
    std::string where, dump, drawing;
    bool operator==(const Portrait &o) const {
        return where == o.where && dump == o.dump && drawing == o.drawing;
    }
};

void PrintTo(const Portrait &p, std::ostream *os) {
    *os << "\n" << p.where << "\n" << p.dump << "drawn:\n" << p.drawing;
}

// The lines of a dump that count components: a save counts them again.
bool CountLine(const std::string &line) {
    return line.rfind("nelems=", 0) == 0 || line.rfind("Nr. elements", 0) == 0 ||
           line.rfind("Number of elements", 0) == 0;
}

// The dump without the lines a save recomputes, or only those: the component counts, and the element
// flags, whose complex bits a save sets from where the element lies.
std::string DumpText(IRecord *r, bool recomputed) {
    std::string text;
    r->Dump([&](const char *line) {
        if (!line)
            return;
        std::string l(line);
        if (l.rfind("Element id", 0) == 0) {
            const size_t flags = l.find(", flags: "), list = l.find(", list: ");
            if (flags != std::string::npos && list != std::string::npos)
                l = recomputed ? l.substr(flags + 2, list - flags - 2) : l.erase(flags, list - flags);
            text += l + "\n";
        } else if (CountLine(l) == recomputed) {
            text += l + "\n";
        }
    });
    return text;
}

// What a save recomputes: the range and the component counts.
std::string Recomputed(IRecord *r) {
    auto *e = dynamic_cast<IEntity *>(r);
    const DgnRange *g = e ? e->GetRange() : nullptr;
    std::string out = DumpText(r, true);
    if (g)
        out += "range " + std::to_string(g->lowX) + "," + std::to_string(g->lowY) + "," +
               std::to_string(g->lowZ) + " size " + std::to_string(g->sizeX) + "," +
               std::to_string(g->sizeY) + "," + std::to_string(g->sizeZ);
    return out;
}

// A record of a version 7 file that a version 8 file has no room for: the unknown elements (a text
// node among them) and the design file header, which a version 8 file holds in a form of its own.
bool DroppedFromVersion7(IRecord *r) {
    return dynamic_cast<IUnknownElement *>(r) || r->GetType() == 9;
}

struct Placed {
    IRecord *record;
    int depth; // how many complex elements it lies in
};

// The file's elements list by list, model by model, in list order, components with their depth.
std::map<std::pair<int, int>, std::vector<Placed>> ElementsByList(IDgnFile *f, bool fromVersion7) {
    std::map<std::pair<int, int>, std::vector<Placed>> out;
    CRecord *file = f->GetImpl();
    std::vector<CRecord *> ends;
    for (CRecord *c = file->NextRecord(); c && c != file->EndMarker(); c = c->NextRecord()) {
        if (!ends.empty() && c == ends.back()) {
            ends.pop_back();
            continue;
        }
        if (c->IsMarker())
            continue;
        IRecord *r = c->Face();
        if (r->GetList() <= 2 && !(fromVersion7 && DroppedFromVersion7(r)))
            out[{int(r->GetList()), int(r->GetModel())}].push_back({r, int(ends.size())});
        if (c->EndMarker())
            ends.push_back(c->EndMarker());
    }
    return out;
}

Portrait PortraitOf(const Placed &placed) {
    IRecord *r = placed.record;
    Portrait p;
    p.where = "type " + std::to_string(r->GetType()) + " level " + std::to_string(r->GetLevel()) + " list " +
              std::to_string(r->GetList()) + " depth " + std::to_string(placed.depth);
    p.dump = DumpText(r, false);
    p.drawing = DrawingOf(r);
    return p;
}

// ---- version 7 records of our own

// A version 7 record: level byte, type, words to follow, a range, then the class's own bytes.
class V7 {
public:
    V7(int type, int level, int size) : b(size + size % 2, '\0') {
        b[0] = char(level);
        b[1] = char(type);
        Word(2, quint16((b.size() - 4) / 2));
        for (int i = 0; i < 6; ++i)
            Int(4 + 4 * i, qint32(0x80000000u + (i < 3 ? 0u : 100u)));
    }
    V7 &Word(int at, quint16 v) {
        qToLittleEndian(v, b.data() + at);
        return *this;
    }
    V7 &Byte(int at, quint8 v) {
        b[at] = char(v);
        return *this;
    }
    // High 16-bit word first.
    V7 &Int(int at, qint32 v) {
        Word(at, quint16(quint32(v) >> 16));
        return Word(at + 2, quint16(quint32(v)));
    }
    V7 &Native(int at, qint32 v) {
        qToLittleEndian(v, b.data() + at);
        return *this;
    }
    V7 &Vax(int at, double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        quint32 hi = 0, lo = 0;
        if (v != 0) {
            const quint64 fraction = (bits & ((quint64(1) << 52) - 1)) << 3;
            hi = quint32(bits >> 63) << 31 | quint32(((bits >> 52) & 0x7FF) - 894) << 23 |
                 quint32(fraction >> 32);
            lo = quint32(fraction);
        }
        Word(at, quint16(hi >> 16)).Word(at + 2, quint16(hi));
        return Word(at + 4, quint16(lo >> 16)).Word(at + 6, quint16(lo));
    }
    V7 &Text(int at, const QByteArray &text) {
        std::memcpy(b.data() + at, text.constData(), size_t(text.size()));
        return *this;
    }
    // Colour, weight and style of the graphic part.
    V7 &Symbology(int color, int weight) { return Word(34, quint16(color << 8 | weight << 3)); }
    V7 &Component() {
        b[0] = char(b[0] | 0x80);
        return *this;
    }
    int Size() const { return int(b.size()); }

    QByteArray b;
};

// Points of `dims` 32-bit integers, high word first, from `at`.
void PutPoints(V7 &r, int at, int dims, std::initializer_list<std::array<qint32, 3>> points) {
    for (const auto &p : points)
        for (int d = 0; d < dims; ++d, at += 4)
            r.Int(at, p[size_t(d)]);
}

V7 Line(int dims, int level, std::array<qint32, 3> a, std::array<qint32, 3> b) {
    V7 r(3, level, 36 + 8 * dims);
    r.Symbology(2, 1);
    PutPoints(r, 36, dims, {a, b});
    return r.Component();
}

V7 Shape(int dims, int level, std::initializer_list<std::array<qint32, 3>> points) {
    V7 r(6, level, 38 + 4 * dims * int(points.size()));
    r.Word(36, quint16(points.size()));
    PutPoints(r, 38, dims, points);
    return r.Component();
}

// The words from just after a length field at `field` (2 or 4 bytes wide) to the end of the components.
quint16 CoveredWords(const V7 &header, int fieldEnd, const std::vector<V7> &components) {
    int bytes = header.Size() - fieldEnd;
    for (const V7 &c : components)
        bytes += c.Size();
    return quint16(bytes / 2);
}

QByteArray Join(const V7 &header, const std::vector<V7> &components) {
    QByteArray out = header.b;
    for (const V7 &c : components)
        out += c.b;
    return out;
}

// A raster of 4 x 3 one-byte pixels in two runs, the second starting inside the first row it shares.
QByteArray Raster(int dims) {
    const int m = 2;
    V7 h(87, 10, 82 + 4 * dims * m);
    h.Symbology(5, 0).Word(40, 2 << 3).Byte(42, 0x11).Byte(43, 0x22).Word(44, 4).Word(46, 3).Word(48, 7);
    h.Word(50, 9).Vax(52, 1.5).Vax(60, 10.0);
    h.Int(68, 1000).Int(72, 2000).Int(76, dims == 3 ? 300 : 0).Word(80, m);
    PutPoints(h, 82, dims, {{1000, 2000, 300}, {1040, 2030, 300}});
    std::vector<V7> runs;
    for (int run = 0; run < 2; ++run) {
        V7 d(88, 10, 46 + 6);
        d.Word(36, 5).Byte(38, 0x33).Byte(39, 0x44).Word(40, run ? 2 : 0).Word(42, run).Word(44, 6);
        for (int i = 0; i < 6; ++i)
            d.Byte(46 + i, quint8(1 + 6 * run + i));
        runs.push_back(d.Component());
    }
    h.Int(36, CoveredWords(h, 40, runs));
    return Join(h, runs);
}

// A note: a leader of two points and its text after 8 bytes of the extra data.
QByteArray Note() {
    const QByteArray text("NOTE-TEXT-ABCDEFGHIJKLMNOP");
    V7 d(33, 11, 136 + 2 * 20 + 8 + int(text.size()) + 1);
    d.Symbology(6, 0).Vax(36, 0.25).Word(44, 1).Byte(46, 2).Byte(47, 53).Byte(49, 2);
    d.Native(56, 60).Native(60, 80);
    const qint32 params[9] = {5, 5, 0, 0, 0, 20, 10, 0, 0};
    for (int i = 0; i < 9; ++i)
        d.Native(72 + 4 * i, params[i]);
    d.Native(116, 7001);
    // Identity: the quaternion (1, 0, 0, 0), or the 2 x 2 matrix (1, 0, 0, 1).
    d.Native(120, 2147483647).Native(132, 2147483647);
    d.Native(136, 3000).Native(140, 3000).Native(156, 3500).Native(160, 3400);
    for (int i = 0; i < 8; ++i)
        d.Byte(176 + i, quint8(i + 1));
    d.Text(184, text);
    return d.b;
}

// A shared cell definition of two lines, and an instance of it.
QByteArray SharedCells(int dims) {
    auto shared = [dims](int type, int level, qint32 x, qint32 value) {
        V7 s(type, level, 170);
        s.Symbology(7, 0);
        s.Native(52, 0).Native(56, 0).Native(64, 500).Native(68, 500);
        for (int i = 0; i < (dims == 3 ? 3 : 2); ++i)
            s.Vax(76 + 8 * (dims == 3 ? 4 * i : 3 * i), 1.0);
        s.Native(148, x).Native(152, 1000).Native(160, value).Text(164, "PART");
        return s;
    };
    V7 def = shared(34, 0, 0, 0);
    std::vector<V7> lines{Line(dims, 0, {0, 0, 0}, {500, 500, 0}), Line(dims, 0, {0, 500, 0}, {500, 0, 0})};
    def.Word(36, CoveredWords(def, 38, lines));
    V7 instance = shared(35, 12, 6000, 7002);
    instance.Word(36, CoveredWords(instance, 38, {}));
    return Join(def, lines) + instance.b;
}

// A cell of two lines, a complex chain of two lines and a complex shape of two line strings.
QByteArray Complexes(int dims) {
    V7 cell(2, 13, dims == 3 ? 124 : 92);
    cell.Symbology(8, 0).Word(42, 3);
    PutPoints(cell, 52, dims, {{7000, 7000, 0}, {8000, 8000, 0}});
    const int matrix = 52 + 8 * dims;
    for (int i = 0; i < dims; ++i)
        cell.Int(matrix + 4 * (i * dims + i), 214748);
    PutPoints(cell, matrix + 4 * dims * dims, dims, {{7000, 7000, 0}});
    std::vector<V7> cellLines{Line(dims, 13, {7000, 7000, 0}, {8000, 8000, 0}),
                              Line(dims, 13, {7000, 8000, 0}, {8000, 7000, 0})};
    cell.Word(36, CoveredWords(cell, 38, cellLines));

    V7 chain(12, 14, 40);
    chain.Symbology(9, 2);
    std::vector<V7> chainLines{Line(dims, 14, {9000, 0, 0}, {9500, 0, 0}),
                               Line(dims, 14, {9500, 0, 0}, {9500, 500, 0})};
    chain.Word(36, CoveredWords(chain, 38, chainLines));

    V7 shape(14, 15, 40);
    shape.Symbology(10, 0);
    std::vector<V7> strings;
    for (V7 s : {Shape(dims, 15, {{9000, 1000, 0}, {9500, 1000, 0}, {9500, 1500, 0}}),
                 Shape(dims, 15, {{9500, 1500, 0}, {9000, 1500, 0}, {9000, 1000, 0}})}) {
        s.b[1] = 4; // line strings
        strings.push_back(s);
    }
    shape.Word(36, CoveredWords(shape, 38, strings));
    return Join(cell, cellLines) + Join(chain, chainLines) + Join(shape, strings);
}

// A surface of two lines and a solid of one shape.
QByteArray SurfaceAndSolid(int dims) {
    V7 surface(18, 16, 48);
    surface.Symbology(11, 0)
        .Word(38, 0x1234)
        .Byte(40, 0x56)
        .Word(41, 0x789A)
        .Word(43, 0xBCDE)
        .Word(45, 0x0F01);
    std::vector<V7> lines{Line(dims, 16, {0, 9000, 0}, {500, 9000, 100}),
                          Line(dims, 16, {0, 9500, 0}, {500, 9500, 100})};
    surface.Word(36, CoveredWords(surface, 38, lines));
    V7 solid(19, 17, 48);
    solid.Symbology(12, 0);
    std::vector<V7> faces{Shape(dims, 17, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}})};
    solid.Word(36, CoveredWords(solid, 38, faces));
    return Join(surface, lines) + Join(solid, faces);
}

// A rational B-spline curve of order 4 with its poles, one interior knot and weights, and a B-spline
// surface of 2 x 2 poles in two rules with one boundary.
QByteArray BSplines(int dims) {
    V7 curve(27, 18, 46);
    curve.Symbology(13, 0).Byte(40, 0x42).Word(42, 5).Word(44, 1);
    V7 poles(21, 18, 38 + 4 * dims * 5);
    poles.Word(36, 5);
    PutPoints(poles, 38, dims,
              {{2000, 5000, 0}, {2500, 5600, 10}, {3000, 5000, 20}, {3500, 5600, 30}, {4000, 5000, 40}});
    V7 knots(26, 18, 40);
    knots.Int(36, 1073741824);
    V7 weights(28, 18, 56);
    for (int i = 0; i < 5; ++i)
        weights.Int(36 + 4 * i, i == 2 ? 1073741824 : 2147483647);
    std::vector<V7> parts{poles.Component(), knots.Component(), weights.Component()};
    curve.Int(36, CoveredWords(curve, 40, parts));

    V7 surface(24, 19, 56);
    surface.Symbology(14, 0).Byte(40, 0).Word(42, 2).Word(46, 2).Byte(48, 0).Word(50, 2).Word(54, 2);
    std::vector<V7> rules;
    for (int row = 0; row < 2; ++row) {
        V7 rule(21, 19, 38 + 4 * dims * 2);
        rule.Word(36, 2);
        PutPoints(rule, 38, dims, {{5000, 5000 + 500 * row, 0}, {5500, 5000 + 500 * row, 50}});
        rules.push_back(rule.Component());
    }
    V7 boundary(25, 19, 40 + 8 * 4);
    boundary.Word(36, 1).Word(38, 4);
    const qint32 q = 1073741824, h = 2147483647 / 4;
    PutPoints(boundary, 40, 2, {{h, h, 0}, {q + h, h, 0}, {q + h, q + h, 0}, {h, q + h, 0}});
    rules.push_back(boundary.Component());
    surface.Int(36, CoveredWords(surface, 40, rules));
    return Join(curve, parts) + Join(surface, rules);
}

// A raster reference naming its file; the reader passes over the record after it.
QByteArray RasterReference() {
    QByteArray r(250, '\0');
    r[0] = 1;
    r[1] = 90;
    qToLittleEndian<quint16>(123, r.data() + 2);
    qToLittleEndian<quint16>(110, r.data() + 28);
    std::memcpy(r.data() + 42, "raster/part.tif", 15);
    qToLittleEndian<quint16>(42, r.data() + 108);
    r[220] = 0x12;
    r[221] = 0x34;
    V7 after(91, 1, 40);
    return r + after.b;
}

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The seed's records without its end of design, then ours, then the end.
QByteArray OwnDesign(int dims) {
    QByteArray seed = ReadAll(kOutside + (dims == 3 ? "dgn7/seed_3d.dgn" : "dgn7/seed_2d.dgn"));
    int at = 0;
    while (at + 4 <= seed.size() && quint8(seed[at]) != 0xFF && (seed[at + 1] & 0x7F) != 127)
        at += 4 + 2 * int(qFromLittleEndian<quint16>(seed.constData() + at + 2));
    return seed.left(at) + Raster(dims) + Note() + SharedCells(dims) + Complexes(dims) +
           SurfaceAndSolid(dims) + BSplines(dims) + RasterReference() + EndOfDesign();
}

// An outside version 7 file ("dgn7/<name>"), or one of ours ("own 2D", "own 3D").
class Version7Saved : public Toolkit, public ::testing::WithParamInterface<std::string> {
protected:
    QTemporaryDir dir;
};

TEST_P(Version7Saved, HoldsWhatWasRead) {
    const std::string name = GetParam();
    const bool own = name.rfind("own ", 0) == 0;
    const QString source = own ? dir.filePath("own.dgn") : kOutside + QString::fromStdString(name);
    if (own) {
        ASSERT_TRUE(WriteBytes(source, OwnDesign(name == "own 3D" ? 3 : 2)));
    }
    ASSERT_TRUE(QFile::exists(source)) << source.toStdString() << " is missing";
    const QString saved = dir.filePath("saved.dgn");

    std::map<std::pair<int, int>, std::vector<Portrait>> read;
    std::map<std::pair<int, int>, std::vector<std::string>> ranges;
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(source));
    ASSERT_FALSE(f->IsV8());
    const auto elements = ElementsByList(f, true);
    for (const auto &[list, records] : elements)
        for (const Placed &r : records)
            read[list].push_back(PortraitOf(r));
    ASSERT_TRUE(f->SaveAs(saved));
    // A save counts the components again and recomputes the ranges: the file opened again holds them so.
    for (const auto &[list, records] : elements)
        for (const Placed &r : records)
            ranges[list].push_back(Recomputed(r.record));
    f->Release();

    IDgnFile *g = IDgnFile::Make();
    ASSERT_TRUE(g->Open(saved));
    ASSERT_TRUE(g->IsV8());
    const auto back = ElementsByList(g, false);
    for (const auto &[list, portraits] : read) {
        SCOPED_TRACE("list " + std::to_string(list.first) + " model " + std::to_string(list.second));
        const auto it = back.find(list);
        ASSERT_TRUE(it != back.end());
        std::vector<Portrait> again;
        std::vector<std::string> rangesAgain;
        for (const Placed &r : it->second) {
            again.push_back(PortraitOf(r));
            rangesAgain.push_back(Recomputed(r.record));
        }
        for (size_t i = 0; i < again.size() && i < portraits.size(); ++i) {
            const std::string &where = portraits[i].where;
            // A version 7 associative tag whose tagged element is missing is not drawn; a version 8
            // record has no way to say so, and the tag is drawn again where it stands.
            if (where.rfind("type 37 ", 0) == 0 && portraits[i].drawing.empty())
                again[i].drawing.clear();
            // A version 8 reader makes an unknown element, kept but not drawn, of a two-dimensional
            // cone, surface, solid or B-spline surface.
            const bool threeDimensionalKind =
                where.rfind("type 18 ", 0) == 0 || where.rfind("type 19 ", 0) == 0 ||
                where.rfind("type 23 ", 0) == 0 || where.rfind("type 24 ", 0) == 0 ||
                where.rfind("type 25 ", 0) == 0;
            if (threeDimensionalKind && !Impl(g)->Is3D() && again[i].where == where &&
                again[i].dump.rfind("Unknown element type", 0) == 0) {
                again[i] = portraits[i];
                rangesAgain[i] = ranges[list][i];
            }
        }
        EXPECT_EQ(FirstDifference(again, portraits), "");
        EXPECT_EQ(FirstDifference(rangesAgain, ranges[list]), "");
    }
    g->Release();
}

std::vector<std::string> Designs() {
    std::vector<std::string> out;
    const QDir d(kOutside + "dgn7");
    for (const QString &name : d.entryList({"*.dgn"}, QDir::Files, QDir::Name))
        out.push_back("dgn7/" + name.toStdString());
    out.push_back("own 2D");
    out.push_back("own 3D");
    return out;
}

INSTANTIATE_TEST_SUITE_P(Designs, Version7Saved, ::testing::ValuesIn(Designs()), [](const auto &info) {
    std::string name = info.param;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

} // namespace
