// Hand-made version 7 records and designs of the kinds no outside file holds: a raster with its runs, a
// note dimension, shared cells, complex chains and shapes, a surface and a solid, B-spline curves and
// surfaces, a raster reference; and a design of them all made from the version 7 seeds.
#pragma once

#include "dgnfile_helpers.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace dgntest {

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
inline void PutPoints(V7 &r, int at, int dims, std::initializer_list<std::array<qint32, 3>> points) {
    for (const auto &p : points)
        for (int d = 0; d < dims; ++d, at += 4)
            r.Int(at, p[size_t(d)]);
}

inline V7 Line(int dims, int level, std::array<qint32, 3> a, std::array<qint32, 3> b) {
    V7 r(3, level, 36 + 8 * dims);
    r.Symbology(2, 1);
    PutPoints(r, 36, dims, {a, b});
    return r.Component();
}

inline V7 Shape(int dims, int level, std::initializer_list<std::array<qint32, 3>> points) {
    V7 r(6, level, 38 + 4 * dims * int(points.size()));
    r.Word(36, quint16(points.size()));
    PutPoints(r, 38, dims, points);
    return r.Component();
}

// The words from just after a length field at `field` (2 or 4 bytes wide) to the end of the components.
inline quint16 CoveredWords(const V7 &header, int fieldEnd, const std::vector<V7> &components) {
    int bytes = header.Size() - fieldEnd;
    for (const V7 &c : components)
        bytes += c.Size();
    return quint16(bytes / 2);
}

inline QByteArray Join(const V7 &header, const std::vector<V7> &components) {
    QByteArray out = header.b;
    for (const V7 &c : components)
        out += c.b;
    return out;
}

// A raster of 4 x 3 one-byte pixels in two runs, the second starting inside the first row it shares.
inline QByteArray Raster(int dims) {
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
inline QByteArray Note() {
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
inline QByteArray SharedCells(int dims) {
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
inline QByteArray Complexes(int dims) {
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
inline QByteArray SurfaceAndSolid(int dims) {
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
inline QByteArray BSplines(int dims) {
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
inline QByteArray RasterReference() {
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

inline QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The seed's records without its end of design, then ours, then the end.
inline QByteArray OwnDesign(int dims) {
    QByteArray seed = ReadAll(QStringLiteral(PELMORA_OUTSIDE_DATA "/") +
                              (dims == 3 ? "dgn7/seed_3d.dgn" : "dgn7/seed_2d.dgn"));
    int at = 0;
    while (at + 4 <= seed.size() && quint8(seed[at]) != 0xFF && (seed[at + 1] & 0x7F) != 127)
        at += 4 + 2 * int(qFromLittleEndian<quint16>(seed.constData() + at + 2));
    return seed.left(at) + Raster(dims) + Note() + SharedCells(dims) + Complexes(dims) +
           SurfaceAndSolid(dims) + BSplines(dims) + RasterReference() + EndOfDesign();
}

} // namespace dgntest
