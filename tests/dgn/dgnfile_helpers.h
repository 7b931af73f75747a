// Helpers of the design-file tests: a started toolkit, element walks, hand-made records and files.
#pragma once

#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/dgnfile_impl.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace dgntest {

class Toolkit : public ::testing::Test {
protected:
    void SetUp() override { dgn::DgnTkInit(97, false); }
    void TearDown() override { dgn::DgnTkEnd(); }
};

// A started toolkit and a new design-file object, released with the fonts the drawing loaded.
class ToolkitFile : public ::testing::Test {
protected:
    void SetUp() override {
        dgn::DgnTkInit(97, false);
        file = dgn::IDgnFile::Make();
    }
    void TearDown() override {
        file->Release();
        dgn::DgnTkEnd();
        dgn::EndFonts(); // the font registry keeps the last file's font cache until told
    }
    dgn::IDgnFile *file = nullptr;
};

// A parameter's text as a test's name: every character but a letter or digit becomes "_".
inline std::string TestName(std::string text) {
    for (char &c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

// The element's dump, one line each, without the flags, whose complex bits the writer sets from the
// components it finds; without a text's length unless asked (its font measures it when written).
inline std::string DumpWithoutFlags(dgn::CElement *e, bool textLength = true) {
    std::string text;
    e->Dump([&text, textLength](const char *line) {
        if (!line)
            return;
        std::string l(line);
        if (l.rfind("Element id", 0) == 0)
            l = l.substr(0, l.find(", flags"));
        else if (l.rfind("nelems=", 0) == 0)
            l = l.substr(0, l.find("  "));
        else if (!textLength && l.rfind("length: ", 0) == 0)
            return;
        text += l + "\n";
    });
    return text;
}

inline dgn::CDgnFile *Impl(dgn::IDgnFile *f) {
    return static_cast<dgn::CDgnFile *>(f->GetImpl());
}

// Every record of the file in list order, components included.
inline std::vector<dgn::IRecord *> Records(dgn::IRecord *file, bool components = true) {
    std::vector<dgn::IRecord *> out;
    dgn::IEnumRecords *e = file->MakeEnum(nullptr);
    if (!e)
        return out;
    if (components)
        e->IncludeComponents();
    while (dgn::IRecord *r = e->Next())
        out.push_back(r);
    delete e;
    return out;
}

// (list, model, type, level, id) of each record, list by list, in list order within each.
using Key = std::tuple<int, int, unsigned, int, unsigned long long>;
inline std::vector<Key> Keys(dgn::IRecord *file) {
    std::vector<Key> keys;
    for (dgn::IRecord *r : Records(file))
        keys.emplace_back(r->GetList(), r->GetModel(), r->GetType(), r->GetLevel(), r->GetElementId());
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        return std::make_pair(std::get<0>(a), std::get<1>(a)) <
               std::make_pair(std::get<0>(b), std::get<1>(b));
    });
    return keys;
}

// The first difference of two sequences, for readable failures; empty when they agree.
template <typename T> std::string FirstDifference(const std::vector<T> &a, const std::vector<T> &b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i]))
            return "at " + std::to_string(i) + ": " + ::testing::PrintToString(a[i]) + " vs " +
                   ::testing::PrintToString(b[i]);
    return a.size() == b.size() ? std::string()
                                : "sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
}

inline std::vector<std::string> DumpLines(dgn::IRecord *r) {
    std::vector<std::string> lines;
    r->Dump([&](const char *line) { lines.push_back(line ? line : "<end>"); });
    return lines;
}

// A version 8 element: header fields, class data from offset 36, linkages.
inline QByteArray V8Element(quint16 type, quint16 flags, quint32 level, quint32 id, const QByteArray &data,
                            const QByteArray &linkages = {}) {
    QByteArray d = data;
    if (d.size() % 2)
        d.append('\0');
    QByteArray e(36, '\0');
    qToLittleEndian<quint16>(type, e.data() + 4);
    qToLittleEndian<quint16>(flags, e.data() + 6);
    qToLittleEndian<quint32>(quint32((32 + d.size() + linkages.size()) / 2), e.data() + 8);
    qToLittleEndian<quint32>(quint32((32 + d.size()) / 2), e.data() + 12);
    qToLittleEndian<quint32>(level, e.data() + 16);
    qToLittleEndian<quint32>(id, e.data() + 20);
    return e + d + linkages;
}

// Reads one version 8 element into the file, as the reader would; null when none was made.
inline dgn::IRecord *ReadElement(dgn::IDgnFile *file, const QByteArray &e, int list = 1, int model = 0) {
    dgn::CDgnFile *f = Impl(file);
    f->m_currentList = list;
    f->m_currentModel = model;
    dgn::CElement *out = nullptr;
    f->ElementFactoryV8(reinterpret_cast<const quint8 *>(e.constData()), unsigned(e.size()), false, &out);
    return out ? out->Face() : nullptr;
}

// The element's version 8 record as it writes itself.
inline QByteArray WriteElement(dgn::IRecord *r) {
    QByteArray buffer(1 << 16, '\0');
    dgn::RawWriter w(reinterpret_cast<quint8 *>(buffer.data()), size_t(buffer.size()));
    auto *e = static_cast<dgn::CElement *>(r->GetImpl());
    if (!e->WriteV8(&w) || w.overrun)
        return {};
    return buffer.left(int(w.pos - reinterpret_cast<quint8 *>(buffer.data())));
}

inline quint32 Le32(const QByteArray &b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
inline quint16 Le16(const QByteArray &b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// A string linkage of the given key and text.
inline QByteArray StringLinkage(quint32 key, const QByteArray &text) {
    const int padded = (12 + int(text.size()) + 7) / 8 * 8;
    QByteArray l(padded, '\0');
    l[0] = char((padded - 2) / 2);
    l[1] = 0x10;
    qToLittleEndian<quint16>(0x56D2, l.data() + 2);
    qToLittleEndian<quint32>(key, l.data() + 4);
    qToLittleEndian<quint32>(quint32(text.size()), l.data() + 8);
    std::memcpy(l.data() + 12, text.constData(), size_t(text.size()));
    return l;
}

// Version 7 file pieces: element framing, 32-bit integers high word first.
inline QByteArray V7Element(quint8 levelByte, quint8 typeByte, int totalBytes) {
    QByteArray e(totalBytes, '\0');
    e[0] = char(levelByte);
    e[1] = char(typeByte);
    qToLittleEndian<quint16>(quint16((totalBytes - 4) / 2), e.data() + 2);
    return e;
}

inline void PutV7Int(QByteArray &b, int at, qint32 v) {
    const quint32 u = quint32(v);
    qToLittleEndian<quint16>(quint16(u >> 16), b.data() + at);
    qToLittleEndian<quint16>(quint16(u & 0xFFFF), b.data() + at + 2);
}

// A version 7 design file header of the given first byte, with units and unit names.
inline QByteArray V7Header(quint8 firstByte) {
    QByteArray h = V7Element(firstByte, 9, 1264);
    PutV7Int(h, 1108, 1);
    PutV7Int(h, 1112, 1000);
    PutV7Int(h, 1116, 10);
    std::memcpy(h.data() + 1120, "MUSU", 4);
    for (int v = 0; v < 9; ++v)
        std::memset(h.data() + 46 + 118 * v + 2, v == 0 ? 0x0F : 0xFF, 8); // level masks
    return h;
}

inline QByteArray EndOfDesign() {
    return QByteArray("\xFF\xFF", 2);
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace dgntest
