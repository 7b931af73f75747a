// Crafted version 8 design files for the readers' budget tests: files of a few kilobytes to a few
// megabytes whose element streams, shared cells or arc sweeps multiply what a reader makes and draws. Made
// through the library (the seed, its elements, its writer), then their element streams rewritten.
#pragma once

#include "dgn/dgn.h"
#include "dgn/internal/dgnfile_v8io.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <functional>
#include <memory>
#include <vector>

namespace budgetdesigns {

// Writes the file's element streams of the model's graphics ("Dgn^G") afresh.
using GraphicStreams = std::function<bool(dgn::CV8Io &out)>;

// Changes the bytes of an inflated element stream in place (keeping its length).
using StreamPatch = std::function<void(QByteArray &plain)>;

// Copies every storage and stream of `in` into `out` as stored, but for the graphics of model 0
// (written by `graphics` when given) and element streams changed by `patch` when given.
inline bool CopyStorage(dgn::CV8Io &in, dgn::CV8Io &out, const QString &path, const GraphicStreams &graphics,
                        const StreamPatch &patch) {
    using dgn::CDgnStorage;
    CDgnStorage *from = in.Storage();
    CDgnStorage *to = out.Storage();
    std::vector<std::pair<int, QString>> entries;
    int position = 0;
    QString name;
    while (int kind = from->Enumerate(&position, &name))
        entries.emplace_back(kind, name);
    for (const auto &[kind, entry] : entries) {
        const QString child = path + QLatin1Char('/') + entry;
        if (kind == CDgnStorage::StorageEntry) {
            if (!from->OpenSubStorage(entry) || !to->CreateSubStorage(entry))
                return false;
            const bool ok = graphics && child == QLatin1String("/Dgn-Md/#000000/Dgn^G")
                                ? graphics(out)
                                : CopyStorage(in, out, child, graphics, patch);
            from->CloseSubStorage();
            to->CloseSubStorage();
            if (!ok)
                return false;
        } else if (patch && entry.startsWith(QLatin1Char('$')) && path.contains(QLatin1String("Dgn^"))) {
            // An element stream: inflated, patched and written again.
            std::unique_ptr<dgn::IByteArray> bytes(dgn::IByteArray::Make(0u));
            if (!in.ReadWithPrefix(entry, bytes.get(), dgn::v8limits::ElementStreamHead))
                return false;
            QByteArray plain(reinterpret_cast<const char *>(bytes->GetData()), qsizetype(bytes->GetSize()));
            patch(plain);
            if (!out.WriteCompressed(entry, plain.constData(), unsigned(plain.size()),
                                     dgn::v8limits::ElementStreamHead))
                return false;
        } else {
            std::unique_ptr<dgn::IByteArray> bytes(dgn::IByteArray::Make(0u));
            if (!in.ReadPlain(entry, bytes.get()) ||
                !out.WritePlain(entry, bytes->GetData(), bytes->GetSize()))
                return false;
        }
    }
    return true;
}

// A design made by `build` (on a new 2D file), saved, and written again with `graphics` for its
// model's graphics streams and `patch` over its element streams (neither: as saved); its bytes,
// empty on failure.
inline QByteArray MakeDesign(const std::function<void(dgn::IDgnFile *)> &build,
                             const GraphicStreams &graphics, const StreamPatch &patch = {}) {
    struct Toolkit {
        Toolkit() { dgn::DgnTkInit(97, false); }
        ~Toolkit() { dgn::DgnTkEnd(); }
    } toolkit;
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.dgn")),
                  made = dir.filePath(QStringLiteral("made.dgn"));
    dgn::IDgnFile *file = dgn::IDgnFile::Make();
    file->New(QString(), false);
    build(file);
    const bool ok = file->SaveAs(saved);
    file->Release();
    if (!ok)
        return {};
    QString result = saved;
    if (graphics || patch) {
        dgn::CV8Io in(dgn::CDgnStorage::OpenDgnStorage(saved, false));
        dgn::CV8Io out(dgn::CDgnStorage::CreateDgnStorage(made));
        if (!in.Storage() || !out.Storage() || !in.AllocReadBuffers() || !out.AllocWriteBuffers() ||
            !CopyStorage(in, out, QString(), graphics, patch) || !out.Storage()->Finish())
            return {};
        result = made;
    }
    QFile f(result);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first stored element of type `type` in a design made by `build`.
inline QByteArray StoredElement(const std::function<void(dgn::IDgnFile *)> &build, quint16 type) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.dgn"));
    const QByteArray bytes = MakeDesign(build, {});
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    out.close();
    dgn::CV8Io io(dgn::CDgnStorage::OpenDgnStorage(path, false));
    if (!io.Storage() || !io.AllocReadBuffers())
        return {};
    for (const char *part : {"Dgn-Md", "#000000", "Dgn^G"})
        if (!io.Storage()->OpenSubStorage(QLatin1String(part)))
            return {};
    QByteArray element;
    std::unique_ptr<dgn::IByteArray> stream(dgn::IByteArray::Make(0u));
    if (!io.ReadWithPrefix(QStringLiteral("$1"), stream.get(), dgn::v8limits::ElementStreamHead))
        return {};
    dgn::CV8Io::ParseElementStream(stream->GetData(), stream->GetSize(), [&](const quint8 *e, unsigned a) {
        const unsigned size = dgn::V8ElementSize(e, a);
        if (element.isEmpty() && qFromLittleEndian<quint16>(e + 4) == type)
            element = QByteArray(reinterpret_cast<const char *>(e), int(size));
        return size;
    });
    return element;
}

// The stored element of a one-line design: a line across the origin.
inline QByteArray LineElement() {
    return StoredElement(
        [](dgn::IDgnFile *f) {
            dgn::ILine2 *line = dgn::ILine2::Make(f, 1, 0);
            *line->GetGeometry() = {{0, 0}, {1000, 700}};
        },
        3);
}

// An element stream numbered `number` of `count` copies of `element`, each with an id of its own.
inline QByteArray ElementStream(const QByteArray &element, int count, quint32 number) {
    QByteArray s(int(dgn::v8limits::ElementStreamHead), '\0');
    auto *head = reinterpret_cast<quint8 *>(s.data());
    qToLittleEndian<quint32>(quint32(count), head);
    qToLittleEndian<quint32>(2, head + 4);
    qToLittleEndian<quint32>(number, head + 8);
    qToLittleEndian<quint32>(quint32(count), head + 12);
    s.reserve(s.size() + qsizetype(count) * element.size());
    for (int i = 0; i < count; ++i) {
        QByteArray e = element;
        qToLittleEndian<quint32>(quint32(1000 + i), reinterpret_cast<quint8 *>(e.data()) + 20);
        s += e;
    }
    return s;
}

// `streams` element streams of one stored blob of `lines` lines (`sameBlob`: the same bytes, as
// stream entries that all point at one blob; else each numbered as its own stream): by default 2.56
// million elements.
inline QByteArray StreamsOfOneBlob(bool sameBlob, int lines = 40000, quint32 streams = 64) {
    const QByteArray line = LineElement();
    if (line.isEmpty())
        return {};
    const QByteArray plain = ElementStream(line, lines, 1);
    constexpr unsigned head = dgn::v8limits::ElementStreamHead;
    std::unique_ptr<dgn::IByteArray> packed(dgn::IByteArray::Make(0u));
    if (!dgn::CV8Io::Deflate(reinterpret_cast<const quint8 *>(plain.constData()) + head,
                             unsigned(plain.size()) - head, packed.get()))
        return {};
    return MakeDesign([](dgn::IDgnFile *) {},
                      [&](dgn::CV8Io &out) {
                          for (quint32 n = 1; n <= streams; ++n) {
                              QByteArray stored = plain.left(head);
                              qToLittleEndian<quint32>(sameBlob ? 1 : n,
                                                       reinterpret_cast<quint8 *>(stored.data()) + 8);
                              stored.append(reinterpret_cast<const char *>(packed->GetData()),
                                            qsizetype(packed->GetSize()));
                              if (!out.WritePlain(QStringLiteral("$%1").arg(n), stored.constData(),
                                                  unsigned(stored.size())))
                                  return false;
                          }
                          return true;
                      });
}

// Shared cells `wide` instances wide and `deep` definitions deep (a line at the bottom), placed
// once in the model, beside a definition that places itself: wide^deep lines. The instances are
// saved under names of no definition (a save measures each instance) and renamed in the streams.
inline QByteArray NestedSharedCells(int wide = 10, int deep = 9) {
    auto name = [](char first, int level) { return first + QByteArray("EVEL") + QByteArray::number(level); };
    return MakeDesign(
        [&](dgn::IDgnFile *f) {
            dgn::ISymDef *bottom = dgn::ISymDef::Make(f, 0, 0);
            bottom->GetName()->Assign(name('L', 0).constData());
            dgn::ILine2 *line = dgn::ILine2::Make(f, 0, 0);
            *line->GetGeometry() = {{0, 0}, {10, 7}};
            bottom->AddComponent(line);
            for (int level = 1; level <= deep; ++level) {
                dgn::ISymDef *def = dgn::ISymDef::Make(f, 0, 0);
                def->GetName()->Assign(name('L', level).constData());
                for (int i = 0; i < wide; ++i) {
                    dgn::ISymRef *ref = dgn::ISymRef::Make(f, 0, 0);
                    ref->GetName()->Assign(name('Q', level - 1).constData());
                    ref->GetTransform()->m[3][0] = i * 3.0;
                    ref->GetTransform()->m[3][1] = level * 2.0;
                    def->AddComponent(ref);
                }
            }
            dgn::ISymDef *self = dgn::ISymDef::Make(f, 0, 0);
            self->GetName()->Assign("SELF");
            dgn::ISymRef *inner = dgn::ISymRef::Make(f, 0, 0);
            inner->GetName()->Assign("SELF");
            self->AddComponent(inner);
            dgn::ISymRef *top = dgn::ISymRef::Make(f, 1, 0);
            top->GetName()->Assign(name('Q', deep).constData());
            dgn::ISymRef *selfRef = dgn::ISymRef::Make(f, 1, 0);
            selfRef->GetName()->Assign("SELF");
        },
        {},
        [](QByteArray &plain) {
            plain.replace(QByteArrayLiteral("QEVEL"), QByteArrayLiteral("LEVEL"));
            plain.replace(QByteArray("Q\0E\0V\0E\0L\0", 10), QByteArray("L\0E\0V\0E\0L\0", 10));
        });
}

// `arcs` arcs in one element stream, each a sweep of a million radians (many turns drawn over one
// circle) spread over a box of 1000 x 1000.
inline QByteArray ManyTurnArcs(int arcs = 100000) {
    const QByteArray arc = StoredElement(
        [](dgn::IDgnFile *f) {
            dgn::IElA2 *a = dgn::IElA2::Make(f, 1, 0);
            *a->GetGeometry() = {0, 1e6, 500, 500, 0, {500, 500}};
        },
        16);
    if (arc.isEmpty())
        return {};
    const QByteArray plain = ElementStream(arc, arcs, 1);
    return MakeDesign([](dgn::IDgnFile *) {},
                      [&](dgn::CV8Io &out) {
                          return out.WriteCompressed(QStringLiteral("$1"), plain.constData(),
                                                     unsigned(plain.size()),
                                                     dgn::v8limits::ElementStreamHead);
                      });
}

} // namespace budgetdesigns
