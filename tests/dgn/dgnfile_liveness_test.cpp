// A record is live or gone for every reader: a record that refers to another, or draws what it built
// from its components, follows that record's deletion and purge (no freed memory touched, nothing drawn
// of a deleted record, the same drawing before a save as after it); records the reader makes itself take
// ids only once every id of the file is known; a version 7 fill linkage is written in the version 8 form.
#include "dgnfile_helpers.h"
#include "elem_recording_device.h"
#include "tests/dgn/mesh_records.h"
#include "v7_designs.h"

#include "dgn/elem_tags.h"
#include "dgn/geom_matrix.h"
#include "dgn/linkage.h"
#include "dgn/struct_elements.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cctype>

#include <functional>
#include <map>
#include <set>
#include <tuple>

using namespace dgn;
using namespace dgntest;

namespace {

const QString kOutsideDir = QStringLiteral(PELMORA_OUTSIDE_DATA "/");

// Alive at the list's step: made, not deleted, not undone.
bool Live(IRecord *r) {
    return r->GetImpl()->IsAliveAt(GetRecdList()->GetGeneration());
}

// What the file's model elements draw, each top-level element as a measure draws it, the hidden ones
// left out as a display leaves them out.
std::string DrawAll(IDgnFile *f) {
    std::string out;
    for (IRecord *r : Records(f, false))
        if (r->GetList() != 0 && Live(r) && !(r->IsGraphic() && r->IsHidden()))
            if (const std::string d = DrawingOf(r); !d.empty())
                out += "type " + std::to_string(r->GetType()) + "\n" + d;
    return out;
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// How many live elements of the type draw something.
int Drawing(IDgnFile *f, unsigned type) {
    int n = 0;
    for (IRecord *r : Records(f))
        n += r->GetType() == type && Live(r) && !DrawingOf(r).empty();
    return n;
}

// The ids that two live records hold; each record is what FindElement answers for its id.
std::vector<unsigned long long> SharedIds(IDgnFile *f) {
    std::map<unsigned long long, int> seen;
    for (IRecord *r : Records(f))
        if (Live(r) && r->GetElementId() != 0)
            ++seen[r->GetElementId()];
    std::vector<unsigned long long> shared;
    for (const auto &[id, n] : seen)
        if (n > 1)
            shared.push_back(id);
    return shared;
}

// The design with `record` after its first record of the type.
QByteArray InsertAfterType(const QByteArray &design, int type, const QByteArray &record) {
    for (int at = 0; at + 4 <= design.size();) {
        const int next = at + 4 + 2 * int(qFromLittleEndian<quint16>(design.constData() + at + 2));
        if ((design[at + 1] & 0x7F) == type)
            return design.left(next) + record + design.mid(next);
        at = next;
    }
    return {};
}

// A reference attachment to a file that is not there.
QByteArray V7Attachment() {
    V7 a(5, 9, 496);
    a.Word(36, 9).Text(38, "other.dgn");
    return a.b;
}

// Version 7 linkages after the record's own bytes: the attribute index and the attributes bit set.
V7 WithLinkage(V7 r, const QByteArray &linkage) {
    const int at = r.Size();
    r.Word(30, quint16((at - 32) / 2)).Word(32, quint16(0x0800));
    r.b += linkage;
    r.Word(2, quint16((r.Size() - 4) / 2));
    return r;
}

QByteArray IdLinkage(quint32 id) {
    QByteArray l(8, '\0');
    l[0] = 3;
    l[1] = 0x10;
    qToLittleEndian<quint16>(LinkageId_ElementId, l.data() + 2);
    qToLittleEndian<quint32>(id, l.data() + 4);
    return l;
}

// The version 7 2D seed's records, without its end of design.
QByteArray SeedRecords() {
    const QByteArray seed = ReadAll(kOutsideDir + "dgn7/seed_2d.dgn");
    int end = 0;
    while (end + 4 <= seed.size() && quint8(seed[end]) != 0xFF && (seed[end + 1] & 0x7F) != 127)
        end += 4 + 2 * int(qFromLittleEndian<quint16>(seed.constData() + end + 2));
    return seed.left(end);
}

// A note whose first point lies on the line of id 100, after the seed's records.
QByteArray NoteOnLine(bool withAttachment) {
    V7 line = Line(2, 3, {500, 500, 0}, {1500, 0, 0});
    line.b[0] = char(line.b[0] & 0x7F);
    V7 note(33, 11, int(Note().size()));
    note.b = Note();
    note.Native(136, 100).Native(140, 0).Byte(147, 1).Word(154, 1);
    return SeedRecords() + (withAttachment ? V7Attachment() : QByteArray()) +
           WithLinkage(line, IdLinkage(100)).b + note.b + EndOfDesign();
}

QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    return WriteBytes(path, bytes) ? path : QString();
}

struct File {
    IDgnFile *f = IDgnFile::Make();
    ~File() { f->Release(); }
    IDgnFile *operator->() const { return f; }
};

class Liveness : public Toolkit {
protected:
    QTemporaryDir dir;
};

// Fault: the attachment's eight level masks took ids 100.. while the file was read, before the ids of
// the elements after them were known, and tags and dimensions found the masks by those ids.
TEST_F(Liveness, AttachmentTakesNoIdOfTheElementsReadAfterIt) {
    const QByteArray tags = ReadAll(kOutsideDir + "dgn7/tag.dgn");
    ASSERT_FALSE(tags.isEmpty()) << "dgn7/tag.dgn missing";
    const QByteArray attached = InsertAfterType(tags, 10, V7Attachment());
    ASSERT_FALSE(attached.isEmpty());
    File plain, withAttachment;
    ASSERT_TRUE(plain->Open(kOutsideDir + "dgn7/tag.dgn"));
    ASSERT_TRUE(withAttachment->Open(Write(dir, "attached.dgn", attached)));
    for (unsigned type : {37u, 33u}) {
        EXPECT_GT(Drawing(plain.f, type), 0) << type;
        EXPECT_EQ(Drawing(withAttachment.f, type), Drawing(plain.f, type)) << "type " << type;
    }
    EXPECT_EQ(SharedIds(withAttachment.f), std::vector<unsigned long long>{});
    for (IRecord *r : Records(withAttachment.f))
        if (Live(r) && r->GetElementId() != 0 && r->GetType() != 99) {
            const ElementId id = r->GetElementId();
            IRecord *found = withAttachment->FindElement(&id);
            ASSERT_NE(found, nullptr) << id;
            EXPECT_EQ(found->GetType(), r->GetType()) << "id " << id;
        }
    // A new element still takes an id above every id read.
    unsigned long long highest = 0;
    for (IRecord *r : Records(withAttachment.f))
        highest = std::max<unsigned long long>(highest, r->GetElementId());
    EXPECT_GT(withAttachment->NextElementId(), highest);

    // The smaller case: a note whose first point lies on the line of id 100, read after the attachment.
    File without, with;
    ASSERT_TRUE(without->Open(Write(dir, "note.dgn", NoteOnLine(false))));
    ASSERT_TRUE(with->Open(Write(dir, "note-attached.dgn", NoteOnLine(true))));
    const ElementId lineId = 100;
    ASSERT_NE(with->FindElement(&lineId), nullptr);
    EXPECT_EQ(with->FindElement(&lineId)->GetType(), 3u);
    EXPECT_NE(DrawAll(without.f).find("(500,500)"), std::string::npos) << DrawAll(without.f);
    EXPECT_EQ(DrawAll(with.f), DrawAll(without.f));
    ASSERT_TRUE(with->SaveAs(dir.filePath("note-v8.dgn")));
    File again;
    ASSERT_TRUE(again->Open(dir.filePath("note-v8.dgn")));
    EXPECT_EQ(SharedIds(again.f), std::vector<unsigned long long>{});
    EXPECT_EQ(DrawAll(again.f), DrawAll(with.f));
}

// ---- fill linkages: a version 7 design's fill saved as version 8 reads back the same

struct FillCase {
    const char *name;
    quint32 flags;
    double value0, value2;
    qint8 integer;
    quint8 color;
    int length; // the linkage's bytes; fewer than the fields take cuts them off
};

QByteArray Vax(double v) {
    V7 scratch(0, 0, 40);
    return scratch.Vax(32, v).b.mid(32, 8);
}

QByteArray V7FillLinkage(const FillCase &c) {
    QByteArray l(8, '\0');
    if (c.flags & 0x1)
        l += Vax(c.value0);
    if (c.flags & 0x4)
        l += Vax(c.value2);
    if (c.flags & 0x80)
        l += char(c.integer);
    if (c.flags & 0x200)
        l += char(c.color);
    l.resize(c.length, '\0');
    l[0] = char(c.length / 2 - 1);
    l[1] = 0x10;
    qToLittleEndian<quint16>(LinkageId_Fill, l.data() + 2);
    qToLittleEndian<quint32>(c.flags, l.data() + 4);
    return l;
}

const FillCase kFills[] = {
    {"ValueIntegerColour", 0x281, 2.5, 0, -3, 5, 24},
    {"HatchTwoValues", 0x25, 1.25, -0.5, 0, 0, 24},
    {"SecondIntegerFlagWithoutField", 0x380, 0, 0, -2, 200, 16},
    {"ValueCutOff", 0x205, 3.0, 4.0, 0, 9, 16},
    {"PatternOnly", 0x20, 0, 0, 0, 0, 8},
};

class V7FillSaved : public Liveness, public ::testing::WithParamInterface<FillCase> {};

TEST_P(V7FillSaved, ReadsBackTheSameFill) {
    V7 shape = Shape(2, 4, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {0, 0, 0}});
    shape.b[0] = char(shape.b[0] & 0x7F);
    const QByteArray design = SeedRecords() + WithLinkage(shape, V7FillLinkage(GetParam())).b + EndOfDesign();
    auto fillOf = [](IDgnFile *f) {
        for (IRecord *r : Records(f))
            if (r->GetType() == 6) {
                // Made anew from the linkages, the element's own.
                const FILLRECORD *c = IFillInfo::Make(static_cast<IEntity *>(r))->GetRecord();
                std::string s = "kind " + std::to_string(c->kind) + " mode " + std::to_string(c->mode) +
                                " flags " + std::to_string(c->flags) + " color " + std::to_string(c->color);
                for (double v : c->values)
                    s += " " + ElemRecordingDevice::Num(v);
                return s + " ints " + std::to_string(c->integers[0]) + " " + std::to_string(c->integers[1]);
            }
        return std::string("no shape");
    };
    File v7;
    ASSERT_TRUE(v7->Open(Write(dir, "fill.dgn", design)));
    const std::string read = fillOf(v7.f);
    if (GetParam().flags & 0x1) {
        EXPECT_NE(read.find(" " + ElemRecordingDevice::Num(GetParam().value0) + " "), std::string::npos)
            << read;
    }
    ASSERT_TRUE(v7->SaveAs(dir.filePath("fill-v8.dgn")));
    EXPECT_EQ(fillOf(v7.f), read) << "the design in memory keeps its version 7 linkage";
    File v8;
    ASSERT_TRUE(v8->Open(dir.filePath("fill-v8.dgn")));
    ASSERT_TRUE(v8->IsV8());
    EXPECT_EQ(fillOf(v8.f), read);
    EXPECT_EQ(DrawAll(v8.f), DrawAll(v7.f));
}
INSTANTIATE_TEST_SUITE_P(Cases, V7FillSaved, ::testing::ValuesIn(kFills),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- one table over every kind of record that refers to another or draws what it built from others

// A design: an outside file ("dgn7/<name>", "dgn8/<name>") or one of ours.
QString MakeDesign(const std::string &name, const QTemporaryDir &dir) {
    if (name == "own 2D" || name == "own 3D")
        return Write(dir, "own.dgn", OwnDesign(name == "own 3D" ? 3 : 2));
    if (name == "note on a line")
        return Write(dir, "note.dgn", NoteOnLine(false));
    if (name == "mesh") {
        IDgnFile *f = IDgnFile::Make();
        f->New(QString(), true);
        AddSurfaceSolidAndMesh(f);
        const QString path = dir.filePath("mesh.dgn");
        const bool saved = f->SaveAs(path);
        f->Release();
        return saved ? path : QString();
    }
    const QString path = dir.filePath("design.dgn");
    QFile::remove(path);
    return QFile::copy(kOutsideDir + QString::fromStdString(name), path) ? path : QString();
}

// Every outside design, and ours holding the kinds they lack (B-spline curves, rasters, shared cells and
// a note in 3D; a note on a line; a mesh). The 2D design of ours is left out of the drawing table: its
// surface, solid and B-spline surface, kinds of 3D designs, draw only as version 7 records.
std::vector<std::string> DesignNames() {
    std::vector<std::string> names;
    for (const char *folder : {"dgn7", "dgn8"})
        for (const QString &f : QDir(kOutsideDir + folder).entryList({"*.dgn"}, QDir::Files, QDir::Name))
            names.push_back(std::string(folder) + "/" + f.toStdString());
    for (const char *own : {"own 3D", "note on a line", "mesh"})
        names.push_back(own);
    return names;
}

template <typename T> bool Is(IRecord *r) {
    return dynamic_cast<T *>(r->GetImpl()) != nullptr;
}

IRecord *TargetOf(IRecord *r, bool set) {
    if (auto *t = dynamic_cast<ITag<2> *>(r))
        return set ? static_cast<IRecord *>(t->GetTagSet()) : t->GetTarget();
    if (auto *t = dynamic_cast<ITag<3> *>(r))
        return set ? static_cast<IRecord *>(t->GetTagSet()) : t->GetTarget();
    return nullptr;
}

// A kind of reference: the records it refers to, which the case deletes; what the file answers once
// they are gone, checked after the deletion and in the saved file.
struct Reference {
    const char *name;
    std::function<std::vector<IRecord *>(IDgnFile *)> referred;
    std::function<void(IDgnFile *, const std::vector<IRecord *> &)> made = nullptr;
    std::function<std::string(IDgnFile *)> answers = nullptr;
};

std::vector<IRecord *> OfKind(IDgnFile *f, const std::function<bool(IRecord *)> &pick) {
    std::vector<IRecord *> out;
    for (IRecord *r : Records(f))
        if (Live(r) && pick(r))
            out.push_back(r);
    return out;
}

std::vector<IRecord *> TagLinks(IDgnFile *f, bool set) {
    std::set<IRecord *> out;
    for (IRecord *r : Records(f))
        if (IRecord *t = Live(r) ? TargetOf(r, set) : nullptr)
            out.insert(t);
    return {out.begin(), out.end()};
}

const Reference kReferences[] = {
    {"instance to definition",
     [](IDgnFile *f) { return OfKind(f, [](IRecord *r) { return r->GetType() == 34; }); }},
    {"tag to target", [](IDgnFile *f) { return TagLinks(f, false); }},
    {"tag to set", [](IDgnFile *f) { return TagLinks(f, true); }},
    {"dimension to associated element",
     [](IDgnFile *f) {
         // Every element a dimension of the design may be associated with.
         if (OfKind(f, [](IRecord *r) { return r->GetType() == 33; }).empty())
             return std::vector<IRecord *>{};
         return OfKind(f, [](IRecord *r) {
             return r->GetList() == 1 && r->IsGraphic() && r->GetType() != 33 && r->GetType() != 37 &&
                    !(r->GetFlags() & ElementFlag_Complex);
         });
     }},
    {"curve to poles", [](IDgnFile *f) { return OfKind(f, [](IRecord *r) { return r->GetType() == 21; }); }},
    {"mesh to matrix",
     [](IDgnFile *f) {
         return OfKind(f, [](IRecord *r) { return Is<CMatrixDbl>(r) || Is<CMatrixInt>(r); });
     }},
    {"raster to runs", [](IDgnFile *f) { return OfKind(f, [](IRecord *r) { return r->GetType() == 88; }); }},
    {"table entry to header",
     [](IDgnFile *f) { return OfKind(f, [](IRecord *r) { return r->GetType() == 96; }); },
     [](IDgnFile *f, const std::vector<IRecord *> &) {
         ILevel *level = ILevel::Make(f, 0, 0);
         auto *impl = static_cast<CLevel *>(level->GetImpl());
         impl->SetU32(36, 63);
         impl->m_name = "made";
         impl->Update();
     },
     [](IDgnFile *f) {
         ILevel *level = f->GetLevelEntry(63);
         return level ? "level 63 " + level->GetName().toStdString() : std::string("no level 63");
     }},
    {"level entry", [](IDgnFile *f) { return OfKind(f, [](IRecord *r) { return Is<CLevel>(r); }); }, nullptr,
     [](IDgnFile *f) {
         std::string s;
         for (unsigned i = 0; i < 64; ++i)
             s += f->GetLevelEntry(i) ? "L" : "-";
         return s;
     }},
    {"view", [](IDgnFile *f) { return OfKind(f, [](IRecord *r) { return r->GetType() == 98; }); }, nullptr,
     [](IDgnFile *f) {
         std::string s;
         for (int i = 0; i < 8; ++i)
             s += f->GetView(0, i) ? "V" : "-";
         return s;
     }},
    {"colour table",
     [](IDgnFile *f) {
         return OfKind(f, [](IRecord *r) { return r->GetType() == 5 && r->GetLevel() == 1; });
     },
     nullptr, [](IDgnFile *f) { return std::string(f->GetColorTable() ? "colour table" : "none"); }},
    {"font", [](IDgnFile *f) { return OfKind(f, [](IRecord *r) { return Is<CFontTbl>(r); }); }, nullptr,
     [](IDgnFile *f) {
         std::string s;
         for (int i = 0; i < 8; ++i)
             s += f->GetFontName(i).toStdString() + ";";
         return s;
     }},
};

// A design and a kind of reference: each case on its own, so that one fault hides no other.
class ReferredGone : public Liveness, public ::testing::WithParamInterface<std::tuple<std::string, int>> {};

TEST_P(ReferredGone, DrawsTheSameBeforeAndAfterTheSave) {
    const auto &[design, index] = GetParam();
    const Reference &kind = kReferences[index];
    const QString path = MakeDesign(design, dir);
    ASSERT_FALSE(path.isEmpty()) << design << " missing";
    File f;
    ASSERT_TRUE(f->Open(path));
    const std::vector<IRecord *> referred = kind.referred(f.f);
    if (referred.empty())
        GTEST_SKIP() << design << " holds no " << kind.name;
    (void)DrawAll(f.f); // shown once, so that what elements keep from their components is built
    for (IRecord *r : referred)
        r->SetDeleted();
    if (kind.made)
        kind.made(f.f, referred);
    const std::string deleted = DrawAll(f.f);
    const std::string answered = kind.answers ? kind.answers(f.f) : std::string();
    GetRecdList()->Purge();
    EXPECT_EQ(FirstDifference(Lines(DrawAll(f.f)), Lines(deleted)), "") << "after the purge";
    for (IRecord *r : Records(f.f)) { // dumps and tags resolve what they refer to
        DumpLines(r);
        (void)TargetOf(r, false), (void)TargetOf(r, true);
    }
    const QString saved = dir.filePath("saved.dgn");
    ASSERT_TRUE(f->SaveAs(saved));
    File again;
    ASSERT_TRUE(again->Open(saved));
    EXPECT_EQ(FirstDifference(Lines(DrawAll(again.f)), Lines(deleted)), "") << "saved and opened again";
    if (kind.answers) {
        EXPECT_EQ(kind.answers(again.f), answered) << "saved and opened again";
    }
    EXPECT_EQ(SharedIds(again.f), std::vector<unsigned long long>{});
}
INSTANTIATE_TEST_SUITE_P(Designs, ReferredGone,
                         ::testing::Combine(::testing::ValuesIn(DesignNames()),
                                            ::testing::Range(0, int(std::size(kReferences)))),
                         [](const auto &info) {
                             return dgntest::TestName(std::get<0>(info.param) + " " +
                                                      kReferences[std::get<1>(info.param)].name);
                         });

// What an element builds from its components follows them when they move: a B-spline curve moved draws
// where its poles are, before the save as after it.
TEST_F(Liveness, BuiltGeometryFollowsMovedComponents) {
    File f;
    ASSERT_TRUE(f->Open(MakeDesign("own 3D", dir)));
    const std::string before = DrawAll(f.f);
    TMAT move;
    TMIdentity(&move);
    move.m[3][0] = 1000;
    move.m[3][1] = -500;
    int moved = 0;
    for (IRecord *r : Records(f.f, false))
        if (r->GetType() == 27)
            moved += static_cast<IEntity *>(r)->Transform(&move);
    ASSERT_GT(moved, 0);
    const std::string after = DrawAll(f.f);
    EXPECT_NE(after, before);
    ASSERT_TRUE(f->SaveAs(dir.filePath("moved.dgn")));
    File again;
    ASSERT_TRUE(again->Open(dir.filePath("moved.dgn")));
    EXPECT_EQ(FirstDifference(Lines(DrawAll(again.f)), Lines(after)), "");
}

// Every kind of the table meets at least one design that holds it.
TEST_F(Liveness, EveryReferenceKindIsMet) {
    std::map<std::string, int> met;
    for (const std::string &name : DesignNames()) {
        File f;
        ASSERT_TRUE(f->Open(MakeDesign(name, dir))) << name;
        for (const Reference &kind : kReferences)
            met[kind.name] += !kind.referred(f.f).empty();
    }
    for (const Reference &kind : kReferences)
        EXPECT_GT(met[kind.name], 0) << kind.name;
}

// Each lookup answers only a live record, and again once the deletion is undone: by id, by name, the
// table header, the view, the level entry, the colour table.
TEST_F(Liveness, LookupsAnswerLiveRecordsOnly) {
    for (const char *design : {"own 2D", "dgn8/test_dgnv8.dgn"}) {
        SCOPED_TRACE(design);
        File f;
        ASSERT_TRUE(f->Open(MakeDesign(design, dir)));
        IRecdList *list = GetRecdList();
        list->BeginStep();
        const std::vector<IRecord *> defs = OfKind(f.f, [](IRecord *r) { return r->GetType() == 34; });
        const std::vector<IRecord *> levels = OfKind(f.f, [](IRecord *r) { return Is<CLevel>(r); });
        const std::vector<IRecord *> views = OfKind(f.f, [](IRecord *r) {
            return r->GetType() == 98 && static_cast<CView *>(r->GetImpl())->IsValid() && r->GetModel() == 0;
        });
        ASSERT_FALSE(defs.empty());
        ASSERT_FALSE(levels.empty());
        auto *def = static_cast<ISymDef *>(defs.front());
        const QByteArray name = def->GetName()->GetText();
        ASSERT_EQ(f->FindSharedCellDef(name.constData()), def);
        auto *level = static_cast<ILevel *>(levels.front());
        const unsigned number = unsigned(level->GetLevelNumber());
        ASSERT_EQ(f->GetLevelEntry(number), level);
        const ElementId defId = def->GetElementId();
        if (defId != 0) {
            ASSERT_EQ(f->FindElement(&defId), def);
        }
        const int viewNumber =
            views.empty() ? -1 : static_cast<CView *>(views.front()->GetImpl())->ViewNumber();
        if (!views.empty()) {
            ASSERT_EQ(f->GetView(0, viewNumber), views.front());
        }
        IRecord *header = f->FindTableHeader(1);
        const std::vector<IRecord *> colours =
            OfKind(f.f, [](IRecord *r) { return r->GetType() == 5 && r->GetLevel() == 1; });
        const bool coloured = f->GetColorTable() != nullptr;

        std::vector<IRecord *> gone{def, level};
        if (!views.empty())
            gone.push_back(views.front());
        if (header)
            gone.push_back(header);
        gone.insert(gone.end(), colours.begin(), colours.end());
        for (IRecord *r : gone)
            r->SetDeleted();
        EXPECT_EQ(f->FindSharedCellDef(name.constData()), nullptr);
        if (defId != 0) {
            EXPECT_EQ(f->FindElement(&defId), nullptr);
        }
        EXPECT_EQ(f->GetLevelEntry(number), nullptr);
        if (!views.empty()) {
            EXPECT_EQ(f->GetView(0, viewNumber), nullptr);
        }
        if (header) {
            EXPECT_EQ(f->FindTableHeader(1), nullptr);
        }
        EXPECT_EQ(f->GetColorTable(), nullptr);

        list->Undo();
        EXPECT_EQ(f->FindSharedCellDef(name.constData()), def) << "undone, the deletion is gone";
        if (defId != 0) {
            EXPECT_EQ(f->FindElement(&defId), def);
        }
        EXPECT_EQ(f->GetLevelEntry(number), level);
        if (!views.empty()) {
            EXPECT_EQ(f->GetView(0, viewNumber), views.front());
        }
        if (header) {
            EXPECT_EQ(f->FindTableHeader(1), header);
        }
        EXPECT_EQ(f->GetColorTable() != nullptr, coloured);
    }
}

} // namespace
