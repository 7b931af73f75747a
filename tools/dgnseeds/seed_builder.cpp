#include "tools/dgnseeds/seed_builder.h"

#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <cstring>

namespace dgnseeds {
namespace {

void Put16(QByteArray &b, int offset, quint16 v) {
    qToLittleEndian(v, b.data() + offset);
}
void Put32(QByteArray &b, int offset, quint32 v) {
    qToLittleEndian(v, b.data() + offset);
}
void PutDouble(QByteArray &b, int offset, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian(bits, b.data() + offset);
}

// A string linkage: key, byte length, the text, zero padding to a multiple of 8.
QByteArray StringLinkage(quint32 key, const QByteArray &text) {
    const int padded = (12 + int(text.size()) + 7) / 8 * 8;
    QByteArray l(padded, 0);
    l[0] = char((padded - 2) / 2);
    l[1] = 0x10;
    Put16(l, 2, 0x56D2);
    Put32(l, 4, key);
    Put32(l, 8, quint32(text.size()));
    std::memcpy(l.data() + 12, text.constData(), size_t(text.size()));
    return l;
}

// A version 8 element: the 36-byte header, the class data (from record offset 36) and the linkages.
QByteArray Element(quint16 type, quint16 flags, quint32 level, quint32 id, QByteArray data,
                   const QByteArray &linkages = {}) {
    if (data.size() % 2)
        data.append('\0');
    QByteArray e(36, 0);
    Put16(e, 4, type);
    Put16(e, 6, flags);
    Put32(e, 8, quint32((32 + data.size() + linkages.size()) / 2));
    Put32(e, 12, quint32((32 + data.size()) / 2));
    Put32(e, 16, level);
    Put32(e, 20, id);
    return e + data + linkages;
}

// Class data of the given length (counted from record offset 36), zero filled.
QByteArray Data(int length) {
    return QByteArray(length, 0);
}

QByteArray ElementStream(const QList<QByteArray> &elements) {
    QByteArray s(16, 0);
    Put32(s, 0, quint32(elements.size()));
    Put32(s, 4, 3);
    Put32(s, 8, 1);
    Put32(s, 12, quint32(elements.size()));
    for (const QByteArray &e : elements)
        s += e;
    return s;
}

QByteArray Utf16Name(const QString &name, int bytes) {
    QByteArray b(bytes, 0);
    for (int i = 0; i < name.size() && 2 * i + 1 < bytes - 2; ++i)
        Put16(b, 2 * i, name.at(i).unicode());
    return b;
}

QByteArray DesignFileHeader(quint32 id) {
    QByteArray d = Data(10312);
    Put32(d, 596 - 36, 0); // active model
    return Element(9, 0x0480, 8, id, d);
}

QByteArray TableHeader(quint32 level, quint32 id, quint32 entries) {
    QByteArray d = Data(8);
    Put32(d, 0, entries);
    return Element(96, 0x2480, level, id, d);
}

QByteArray OpaqueEntry(quint32 level, quint32 id, const QByteArray &name) {
    return Element(95, 0x4480, level, id, Data(8), StringLinkage(1, name));
}

QByteArray LineStyleName(quint32 id, quint32 number, const QString &name) {
    QByteArray d = Data(192);
    Put32(d, 96 - 36, number);
    d.replace(100 - 36, 128, Utf16Name(name, 128));
    return Element(95, 0x4480, 7, id, d);
}

QByteArray DefaultLevel(quint32 id) {
    QByteArray d = Data(72);
    Put32(d, 0, 64); // level number
    Put32(d, 4, quint32(-1));
    Put16(d, 8, 2);
    Put16(d, 10, 0x026F); // displayed
    Put32(d, 12, quint32(-1));
    Put32(d, 76 - 36, 0); // colour
    Put32(d, 96 - 36, 0); // 0 for level 64
    return Element(95, 0x4480, 1, id, d, StringLinkage(1, "Default"));
}

QList<QByteArray> Views(quint32 &id, bool is3D) {
    QList<QByteArray> out;
    QByteArray g = Data(136);
    Put32(g, 0, 8);
    Put32(g, 4, 65536);
    Put32(g, 8, 64);
    Put32(g, 20, 2);
    out << Element(97, 0x2C80, 1, id++, g);
    for (int v = 0; v < 8; ++v) {
        QByteArray d = Data(272);
        Put32(d, 0, 1); // its level mask
        for (int i = 0; i < 3; ++i)
            PutDouble(d, 44 - 36 + 8 * (4 * i), 1.0); // identity rotation
        PutDouble(d, 132 - 36, 1.0);
        PutDouble(d, 140 - 36, 1.0);
        PutDouble(d, 172 - 36, 100000.0);
        PutDouble(d, 180 - 36, 100000.0);
        PutDouble(d, 188 - 36, is3D ? 100000.0 : 0.0);
        Put32(d, 252 - 36, v == 0 ? 0x0381B8DCu : 0x0381B85Cu); // only view 0 is visible
        Put32(d, 256 - 36, 600);
        Put16(d, 266 - 36, 1); // valid
        Put16(d, 268 - 36, quint16(v));
        out << Element(98, 0x6C80, 1, id++, d);
        QByteArray m = Data(28);
        Put16(m, 42 - 36, quint16(v));
        Put32(m, 52 - 36, 64);
        std::memset(m.data() + 56 - 36, 0xFF, 8);
        out << Element(99, 0x4480, 0, id++, m);
    }
    return out;
}

QByteArray ModelHeaderBuffer(bool is3D) {
    QByteArray d = Data(464);
    auto at = [](int offset) { return offset - 36; };
    Put32(d, at(68), 1 | (1 << 3)); // storage units: metres, metric
    Put32(d, at(72), is3D ? 1 : 0); // flags2
    Put32(d, at(76), 1 | (1 << 3));
    Put32(d, at(80), 1 | (1 << 3));
    PutDouble(d, at(84), 1.0); // master units
    PutDouble(d, at(92), 1.0);
    PutDouble(d, at(100), 1000.0); // sub-units: millimetres
    PutDouble(d, at(108), 1.0);
    PutDouble(d, at(228), 10000.0); // UOR scale
    PutDouble(d, at(236), 1.0);
    PutDouble(d, at(244), 1.0);
    const QByteArray links = StringLinkage(1, "Default") + StringLinkage(2, "Master Model") +
                             StringLinkage(20, "m") + StringLinkage(19, "mm");
    QByteArray buffer(4096, 0);
    buffer[0] = 1;
    return buffer + Element(66, 0x0080, 32, 0, d, links);
}

QByteArray HeaderBuffer(bool is3D) {
    QByteArray h(1596, 0);
    h[0] = 0x01;
    h[2] = 0x04;
    Put32(h, 292, is3D ? 1 : 0);
    Put32(h, 296, 8);
    Put32(h, 300, 5);
    Put32(h, 304, 2);
    Put32(h, 308, 0);
    Put32(h, 312, 0);
    Put32(h, 316, is3D ? 152 : 95);
    return h;
}

QByteArray NonModel2D() {
    QList<QByteArray> e;
    quint32 id = 63;
    e << DesignFileHeader(91);
    e << TableHeader(7, id++, 1);
    e << LineStyleName(id++, 0, "Solid");
    e << Views(id, false);
    e << TableHeader(5, id++, 1);
    e << OpaqueEntry(5, id++, "Default");
    e << TableHeader(4, id++, 2);
    e << OpaqueEntry(4, id++, "Default");
    e << OpaqueEntry(4, id++, "All");
    e << TableHeader(6, id++, 1);
    e << OpaqueEntry(6, id++, "Default");
    e << TableHeader(1, id++, 1);
    e << DefaultLevel(id++);
    return ElementStream(e);
}

QByteArray NonModel3D() {
    QList<QByteArray> e;
    quint32 id = 99;
    e << DesignFileHeader(91);
    e << TableHeader(4, id++, 1);
    e << OpaqueEntry(4, id++, "Default");
    e << TableHeader(5, id++, 1);
    e << OpaqueEntry(5, id++, "Default");
    e << TableHeader(7, id++, 23);
    for (quint32 n = 0; n < 23; ++n)
        e << LineStyleName(id++, n, n == 0 ? QString("Solid") : QString("Style %1").arg(n));
    e << Views(id, true);
    e << TableHeader(6, id++, 1);
    e << OpaqueEntry(6, id++, "Default");
    e << TableHeader(1, id++, 1);
    e << DefaultLevel(id++);
    return ElementStream(e);
}

QByteArray AppData(quint32 level, quint32 id) {
    QByteArray d = Data(8);
    Put32(d, 0, level);
    return Element(66, 0x0480, level, id, d);
}

QByteArray Control2D() {
    return ElementStream({AppData(26, 92), AppData(20, 93)});
}
QByteArray Control3D() {
    return ElementStream({AppData(20, 92)});
}

QByteArray MfBuffer() {
    QByteArray b(276, 0);
    b[0] = 0x10;
    b[1] = 0x01;
    return b;
}

// Summary information property set, code page 1200: the properties at the start, a reserved thumbnail,
// and the revision and application name in the last 48 bytes.
QByteArray SummaryInformation() {
    QByteArray s(TemplateSize, 0);
    Put16(s, 0, 0xFFFE);
    Put16(s, 4, 0x0005); // OS version
    Put16(s, 6, 0x0002); // OS kind
    Put32(s, 24, 1);     // one section
    static const quint8 fmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                     0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    std::memcpy(s.data() + 28, fmtid, 16);
    Put32(s, 44, 48);
    const int section = 48;
    Put32(s, section, quint32(s.size() - section));

    struct Prop {
        quint32 id;
        QByteArray value; // type word first
    };
    auto typed = [](quint32 type, const QByteArray &payload) {
        QByteArray v(4, 0);
        Put32(v, 0, type);
        v += payload;
        while (v.size() % 4)
            v.append('\0');
        return v;
    };
    auto u32 = [](quint32 x) {
        QByteArray b(4, 0);
        Put32(b, 0, x);
        return b;
    };
    auto text = [&](const QString &t) {
        QByteArray chars;
        for (QChar c : t + QChar(0)) {
            chars.append(char(c.unicode() & 0xFF));
            chars.append(char(c.unicode() >> 8));
        }
        return u32(quint32(chars.size())) + chars;
    };
    // 2026-01-01 00:00 UTC as a file time: fixed, so the seed bytes never change.
    const quint64 stamp = 134116992000000000ull;
    const QByteArray time = u32(quint32(stamp)) + u32(quint32(stamp >> 32));

    QList<Prop> head = {
        {1, typed(2, QByteArray("\xB0\x04", 2))}, // code page 1200
        {0x80000000u, typed(19, u32(0x0409))},    // locale
        {10, typed(64, QByteArray(8, 0))},        // editing time
        {12, typed(64, time)},                    // created
        {4, typed(30, text("Pelmora"))},          // author
        {8, typed(30, text("Pelmora"))},          // last author
        {13, typed(64, time)},                    // last saved
    };
    const QList<Prop> tail = {
        {9, typed(30, text("13"))},           // revision
        {18, typed(30, text("Pelmora DGN"))}, // application
    };
    const int count = int(head.size() + 1 + tail.size());
    Put32(s, section + 4, quint32(count));
    int table = section + 8;
    int pos = table + 8 * count;
    auto place = [&](const Prop &p, int at) {
        Put32(s, table, p.id);
        Put32(s, table + 4, quint32(at - section));
        table += 8;
        s.replace(at, int(p.value.size()), p.value);
    };
    for (const Prop &p : head) {
        place(p, pos);
        pos += int(p.value.size());
    }
    // An empty thumbnail: a clipboard value whose bitmap space stays zero.
    const int tailAt = int(s.size()) - 48;
    QByteArray thumb(12, 0);
    Put32(thumb, 0, 71);
    Put32(thumb, 4, quint32(tailAt - pos - 8));
    Put32(thumb, 8, 0xFFFFFFFFu);
    place({17, thumb}, pos);
    int at = tailAt;
    for (const Prop &p : tail) {
        place(p, at);
        at += int(p.value.size());
    }
    return s;
}

} // namespace

QList<Seed> BuildSeeds() {
    return {
        {"Header2D", HeaderBuffer(false), 20},
        {"Header3D", HeaderBuffer(true), 20},
        {"Mf", MfBuffer(), 0},
        {"SummaryInformation", SummaryInformation(), Template},
        {"ModelHeader2D", ModelHeaderBuffer(false), 0},
        {"ModelHeader3D", ModelHeaderBuffer(true), 0},
        {"NonModel2D", NonModel2D(), 16},
        {"NonModel3D", NonModel3D(), 16},
        {"Control2D", Control2D(), 16},
        {"Control3D", Control3D(), 16},
    };
}

QByteArray StoredForm(const Seed &seed, Compressor compress) {
    if (seed.plain == Template)
        return seed.content.left(TemplateHead) + seed.content.right(TemplateTail);
    const QByteArray z = compress(seed.content.mid(seed.plain));
    return z.isEmpty() ? QByteArray() : seed.content.left(seed.plain) + z;
}

QByteArray GenerateSource(const QList<Seed> &seeds, Compressor compress) {
    QByteArray src = "// Generated by tools/dgnseeds: the stored forms of the built-in seeds. Do not edit.\n"
                     "#include \"dgn/internal/seed_data.h\"\n\nnamespace dgn::seeds {\n";
    for (const Seed &seed : seeds) {
        const QByteArray stored = StoredForm(seed, compress);
        src += "\nconst unsigned char " + QByteArray(seed.name) + "[] = {";
        for (int i = 0; i < stored.size(); ++i) {
            if (i % 16 == 0)
                src += "\n   ";
            src += " 0x" + QByteArray::number(quint8(stored[i]), 16).rightJustified(2, '0') + ",";
        }
        src += "\n};\nconst unsigned " + QByteArray(seed.name) +
               "Size = " + QByteArray::number(stored.size()) + ";\n";
    }
    src += "\n} // namespace dgn::seeds\n";
    return src;
}

} // namespace dgnseeds
