// A save keeps what it read: a complex element that lost a component keeps its other components and
// no more; a model without header keeps its elements; every element of every outside design file is
// written back with the bytes it was read with, except for the fields a save recomputes.
#include "dgnfile_helpers.h"
#include "elem_recording_device.h"

#include "dgn/internal/dgnfile_v8io.h"
#include "tests/dgn/mesh_records.h"

#include "dgn/elem_cells.h"
#include "dgn/elem_lines.h"
#include "dgn/geom_records.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace dgn;
using namespace dgntest;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA "/");

// What names an element across a save: its dump without the lines a save recomputes (flags, counts,
// a text's measured length).
std::string Ident(IRecord *r) {
    std::string text;
    r->Dump([&text](const char *line) {
        if (!line)
            return;
        std::string l(line);
        if (l.rfind("Element id", 0) == 0)
            l = l.substr(0, l.find(", flags"));
        else if (l.rfind("nelems=", 0) == 0 || l.find("elements") != std::string::npos ||
                 l.rfind("length: ", 0) == 0)
            return;
        text += l + "\n";
    });
    return text;
}

// The n-th record of the type in list order, components included.
IRecord *NthOfType(IDgnFile *f, unsigned type, int n) {
    for (IRecord *r : Records(f))
        if (r->GetType() == type && n-- == 0)
            return r;
    return nullptr;
}

// The components of a complex element, nested ones with their depth.
std::vector<std::pair<int, std::string>> Components(IRecord *header) {
    std::vector<std::pair<int, std::string>> out;
    CRecord *h = header->GetImpl();
    std::vector<CRecord *> ends{h->EndMarker()};
    if (!ends.back())
        return out;
    for (CRecord *r = h->NextRecord(); r && !ends.empty(); r = r->NextRecord()) {
        if (r == ends.back()) {
            ends.pop_back();
            continue;
        }
        if (r->IsMarker())
            continue;
        out.emplace_back(int(ends.size()), Ident(r->Face()));
        if (r->EndMarker())
            ends.push_back(r->EndMarker());
    }
    return out;
}

// The first element after the complex element's range in its list and model.
std::string NextElement(IRecord *header) {
    CRecord *h = header->GetImpl();
    const CElement *e = static_cast<CElement *>(h);
    for (CRecord *r = h->EndMarker() ? h->EndMarker() : h; (r = r->NextRecord());) {
        if (r->IsMarker())
            continue;
        const auto *o = static_cast<CElement *>(r);
        if (o->m_list == e->m_list && o->m_model == e->m_model)
            return Ident(r->Face());
    }
    return "(none)";
}

// A 3D file with the complex kinds the samples lack: surface, solid and mesh, and a tag set with two
// components, each followed by another element of its list.
bool MakeHandFile(const QString &path) {
    IDgnFile *f = IDgnFile::Make();
    f->New(QString(), true);
    AddSurfaceSolidAndMesh(f);
    ITagSet *set = ITagSet::Make(f, 0, 0);
    set->SetName("parts");
    for (double x : {0.0, 10.0, 20.0}) {
        ILine3 *line = ILine3::Make(f, 0, 0);
        *line->GetGeometry() = {{x, 0, 0}, {x + 5, 5, 0}};
        if (x < 20)
            set->AddComponent(line);
        static_cast<CElement *>(line->GetImpl())->Update();
    }
    ILine3 *last = ILine3::Make(f, 1, 0);
    *last->GetGeometry() = {{0, 0, 0}, {1, 1, 1}};
    const bool ok = f->SaveAs(path);
    f->Release();
    return ok;
}

struct DeletionCase {
    const char *name;
    const char *file; // under the outside data, or empty for the hand-made file
    unsigned type;    // of the complex header
    int nth;          // which header of the type
};

class DeletedComponent : public Toolkit, public ::testing::WithParamInterface<DeletionCase> {
protected:
    QTemporaryDir dir;
};

// The complex element and the ones it lies in, innermost first.
std::vector<IRecord *> WithEnclosing(IDgnFile *f, IRecord *header) {
    std::vector<CRecord *> open;
    CRecord *file = f->GetImpl();
    for (CRecord *r = file->NextRecord(); r && r != file->EndMarker(); r = r->NextRecord()) {
        if (!open.empty() && r == open.back()->EndMarker()) {
            open.pop_back();
            continue;
        }
        if (r == header->GetImpl())
            break;
        if (!r->IsMarker() && r->EndMarker())
            open.push_back(r);
    }
    std::vector<IRecord *> out{header};
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        out.push_back((*it)->Face());
    return out;
}

// Per complex element, innermost first: its components and the element after it.
using Structure = std::vector<std::pair<std::vector<std::pair<int, std::string>>, std::string>>;
Structure StructureOf(IDgnFile *f, IRecord *header) {
    Structure out;
    for (IRecord *h : WithEnclosing(f, header))
        out.emplace_back(Components(h), NextElement(h));
    return out;
}

// Where the range a graphic element stores differs from the range of what it draws; empty when they agree.
std::string StaleRange(IRecord *r) {
    auto *g = dynamic_cast<CGraphicElement *>(r->GetImpl());
    if (!g)
        return {};
    const DgnRange stored = g->m_range;
    g->ComputeRange();
    const DgnRange drawn = g->m_range;
    g->m_range = stored;
    auto text = [](const DgnRange &d) {
        return std::to_string(d.lowX) + "," + std::to_string(d.lowY) + "," + std::to_string(d.lowZ) +
               " size " + std::to_string(d.sizeX) + "," + std::to_string(d.sizeY) + "," +
               std::to_string(d.sizeZ);
    };
    return text(stored) == text(drawn) ? std::string() : text(stored) + " stored, " + text(drawn) + " drawn";
}

// The first component of the complex element is deleted (with its own components, when it has some)
// and the file saved: read back, the element and those it lies in have their other components, and
// the element after each is still the one after it. Each drew before the save what it draws read
// back, and stores the range of that.
TEST_P(DeletedComponent, LeavesTheOtherComponentsAndTheNextElement) {
    const DeletionCase c = GetParam();
    QString source = kOutside + c.file;
    if (!*c.file) {
        source = dir.filePath("hand.dgn");
        ASSERT_TRUE(MakeHandFile(source));
    }
    const QString saved = dir.filePath("saved.dgn");
    Structure expected;
    std::vector<std::string> drawn;
    {
        IDgnFile *f = IDgnFile::Make();
        ASSERT_TRUE(f->Open(source)) << source.toStdString();
        IRecord *header = NthOfType(f, c.type, c.nth);
        ASSERT_NE(header, nullptr);
        CRecord *first = header->GetImpl()->NextRecord();
        ASSERT_TRUE(header->GetImpl()->EndMarker() && first != header->GetImpl()->EndMarker())
            << "the element has components";
        const std::string deleted = Ident(first->Face());
        GetRecdList()->BeginStep();
        first->Face()->SetDeleted();
        for (IRecord *h : WithEnclosing(f, header))
            drawn.push_back(DrawingOf(h));
        ASSERT_TRUE(f->SaveAs(saved));
        // What the elements hold now (the save brought each record up to date), less what was deleted.
        expected = StructureOf(f, header);
        const int gone = first->EndMarker() ? int(Components(first->Face()).size()) + 1 : 1;
        for (auto &[components, next] : expected) {
            const auto at = std::find_if(components.begin(), components.end(),
                                         [&](const auto &p) { return p.second == deleted; });
            ASSERT_TRUE(at != components.end() && components.end() - at >= gone);
            components.erase(at, at + gone);
        }
        f->Release();
    }
    IDgnFile *g = IDgnFile::Make();
    ASSERT_TRUE(g->Open(saved));
    IRecord *header = NthOfType(g, c.type, c.nth);
    ASSERT_NE(header, nullptr);
    const Structure back = StructureOf(g, header);
    ASSERT_EQ(back.size(), expected.size()) << "the complex elements it lies in";
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "the element" : "an enclosing element");
        EXPECT_EQ(FirstDifference(back[i].first, expected[i].first), "");
        EXPECT_EQ(back[i].second, expected[i].second) << "the next element";
    }
    const std::vector<IRecord *> headers = WithEnclosing(g, header);
    for (size_t i = 0; i < headers.size() && i < drawn.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "the element" : "an enclosing element");
        EXPECT_EQ(DrawingOf(headers[i]), drawn[i]);
        // A mesh header keeps the range it has: it is not measured again.
        if (headers[i]->GetType() != 105) {
            EXPECT_EQ(StaleRange(headers[i]), "");
        }
    }
    EXPECT_EQ(header->GetImpl()->ComponentCount(), int(expected[0].first.size()));
    g->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DeletedComponent,
    ::testing::Values(DeletionCase{"Cell", "dgn8/test_dgnv8.dgn", 2, 0},
                      DeletionCase{"ComplexChain", "dgn8/test_dgnv8.dgn", 12, 0},
                      DeletionCase{"ComplexShape", "dgn8/test_dgnv8.dgn", 14, 0},
                      DeletionCase{"TextNode", "dgn8/test_dgnv8.dgn", 7, 0},
                      DeletionCase{"SharedCellDefinition", "dgn8/test_dgnv8.dgn", 34, 0},
                      DeletionCase{"BSplineCurve", "dgn8/test_dgnv8.dgn", 27, 0},
                      DeletionCase{"TableHeader", "dgn8/test_dgnv8.dgn", 96, 0},
                      DeletionCase{"ViewGroupLosingAViewWithItsMask", "dgn8/test_dgnv8.dgn", 97, 0},
                      DeletionCase{"TextNodeInASharedCellDefinition", "dgn8/Sample.dgn", 7, 0},
                      DeletionCase{"CellOfAVersion7File", "dgn7/testDGN7.dgn", 2, 0},
                      DeletionCase{"ComplexChainOfAVersion7File", "dgn7/samp15.dgn", 12, 0},
                      DeletionCase{"Surface", "", 18, 0}, DeletionCase{"Solid", "", 19, 0},
                      DeletionCase{"Mesh", "", 105, 0}, DeletionCase{"TagSet", "", 39, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The case in figures: shape 73 of cell 72 deleted, the cell measures, and saved stores, what
// its other components cover, not the range it was read with.
using DeletedShape = Toolkit;

TEST_F(DeletedShape, LeavesTheRangeAndBoxOfItsCell) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("saved.dgn");
    const GEXTENTS expected{1000, 1000, 0, 9000, 9000, 0, true};
    auto same = [](const GEXTENTS &a, const GEXTENTS &b) {
        return a.lowX == b.lowX && a.lowY == b.lowY && a.highX == b.highX && a.highY == b.highY;
    };
    {
        IDgnFile *f = IDgnFile::Make();
        ASSERT_TRUE(f->Open(kOutside + "dgn8/test_dgnv8.dgn"));
        const ElementId cellId = 72, shapeId = 73;
        auto *cell = dynamic_cast<ICellHdr2 *>(f->FindElement(&cellId));
        IRecord *shape = f->FindElement(&shapeId);
        ASSERT_TRUE(cell && shape && shape->GetType() == 6);
        ASSERT_EQ(shape->GetImpl()->Prev(), cell->GetImpl()) << "the cell's first component, its outline";
        GEXTENTS box{};
        cell->GetExtents(&box);
        ASSERT_FALSE(same(box, expected)) << "the shape widens the cell";
        GetRecdList()->BeginStep();
        shape->SetDeleted();
        cell->GetExtents(&box);
        EXPECT_TRUE(same(box, expected))
            << box.lowX << "," << box.lowY << " " << box.highX << "," << box.highY;
        ASSERT_TRUE(f->SaveAs(saved));
        f->Release();
    }
    IDgnFile *g = IDgnFile::Make();
    ASSERT_TRUE(g->Open(saved));
    const ElementId cellId = 72;
    auto *cell = dynamic_cast<ICellHdr2 *>(g->FindElement(&cellId));
    ASSERT_NE(cell, nullptr);
    const DgnRange *range = cell->GetRange();
    EXPECT_EQ(range->lowX, 1000);
    EXPECT_EQ(range->lowY, 1000);
    EXPECT_EQ(range->sizeX, 8000);
    EXPECT_EQ(range->sizeY, 8000);
    const GEXTENTS &stored = cell->GetGeometry()->box;
    EXPECT_TRUE(same(stored, expected))
        << stored.lowX << "," << stored.lowY << " " << stored.highX << "," << stored.highY;
    g->Release();
}

// Elements made in a file that was read take ids no element of the file holds, whatever the file's
// header says the next id is (version 8) or the ids its elements carry (version 7).
class NewElementIds : public Toolkit, public ::testing::WithParamInterface<const char *> {};

TEST_P(NewElementIds, AreNotInUse) {
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(kOutside + GetParam()));
    std::set<ElementId> used;
    for (IRecord *r : Records(f))
        used.insert(r->GetElementId());
    for (int i = 0; i < 3; ++i) {
        ILine2 *line = ILine2::Make(f, 1, 0);
        const ElementId id = line->GetElementId();
        EXPECT_TRUE(used.insert(id).second) << "id " << id << " is in use";
        EXPECT_EQ(f->FindElement(&id), line);
    }
    f->Release();
}

INSTANTIATE_TEST_SUITE_P(Files, NewElementIds,
                         ::testing::Values("dgn8/test_dgnv8.dgn", "dgn7/testDGN7.dgn", "dgn7/tag.dgn"),
                         [](const auto &info) { return TestName(info.param); });

// Copies the storage at the top of `from` into `to`, each stream's bytes through `change`; a stream
// for which it answers false is left out.
using StreamChange = std::function<bool(const QString &name, QByteArray *bytes)>;
bool CopyStorage(CDgnStorage *from, CDgnStorage *to, const StreamChange &change) {
    QStringList storages, streams;
    int position = 0;
    QString name;
    while (int kind = from->Enumerate(&position, &name))
        (kind == CDgnStorage::StorageEntry ? storages : streams) << name;
    for (const QString &stream : streams) {
        if (!from->OpenStream(stream))
            return false;
        QByteArray bytes(int(from->StreamSize()), '\0');
        unsigned read = 0;
        const bool ok =
            from->Read(bytes.data(), unsigned(bytes.size()), &read) && read == unsigned(bytes.size());
        from->CloseStream();
        if (!ok)
            return false;
        if (!change(stream, &bytes))
            continue;
        if (!to->CreateStream(stream) || !to->Write(bytes.constData(), unsigned(bytes.size())))
            return false;
        to->CloseStream();
    }
    for (const QString &storage : storages) {
        if (!from->OpenSubStorage(storage) || !to->CreateSubStorage(storage) ||
            !CopyStorage(from, to, change) || !from->CloseSubStorage() || !to->CloseSubStorage())
            return false;
    }
    return true;
}

bool CopyDesignFile(const QString &from, const QString &to, const StreamChange &change) {
    std::unique_ptr<CDgnStorage> in(CDgnStorage::OpenDgnStorage(from, false));
    std::unique_ptr<CDgnStorage> out(CDgnStorage::CreateDgnStorage(to));
    return in && out && CopyStorage(in.get(), out.get(), change) && out->Finish();
}

// The elements of model storages by type: what the models hold.
std::map<unsigned, int> ModelElementTypes(IDgnFile *f) {
    std::map<unsigned, int> out;
    for (IRecord *r : Records(f))
        if (r->GetList() == 1 || r->GetList() == 2)
            ++out[r->GetType()];
    return out;
}

struct HeaderlessCase {
    const char *name;
    StreamChange change;
};

class ModelWithoutHeader : public Toolkit, public ::testing::WithParamInterface<HeaderlessCase> {
protected:
    QTemporaryDir dir;
};

// A model whose "Dgn~Mh" stream is missing, or holds another element than a model header, is read,
// drawn and saved with its elements; it answers for its units and origin as it did without header.
TEST_P(ModelWithoutHeader, IsReadAndSavedWithItsElements) {
    const QString damaged = dir.filePath("damaged.dgn"), saved = dir.filePath("saved.dgn");
    ASSERT_TRUE(CopyDesignFile(kOutside + "dgn8/leader.dgn", damaged, GetParam().change));
    std::vector<int> models;
    {
        IDgnFile *f = IDgnFile::Make();
        ASSERT_TRUE(f->Open(kOutside + "dgn8/leader.dgn"));
        int position = 0;
        while (IRecord *h = f->NextModel(&position))
            models.push_back(h->GetModel());
        f->Release();
    }
    ASSERT_EQ(models.size(), 2u);
    std::map<unsigned, int> types;
    {
        IDgnFile *f = IDgnFile::Make();
        ASSERT_TRUE(f->Open(damaged));
        types = ModelElementTypes(f);
        EXPECT_EQ(types[17], 49);
        EXPECT_EQ(types[2], 2);
        EXPECT_EQ(types[100], 21);
        EXPECT_EQ(f->GetModelCount(), 2);
        for (int model : models) {
            ASSERT_NE(f->GetModelHeader(model), nullptr) << model;
            EXPECT_DOUBLE_EQ(f->GetUorPerMaster(model), 10000.0) << model;
            EXPECT_FALSE(f->IsModel3D(model));
            EXPECT_EQ(f->GetModelName(model), QByteArray()) << model;
        }
        GEXTENTS box{};
        f->GetExtents(models[0], &box);
        EXPECT_TRUE(box.valid) << "the model is drawn";
        ASSERT_TRUE(f->SaveAs(saved));
        f->Release();
    }
    IDgnFile *g = IDgnFile::Make();
    ASSERT_TRUE(g->Open(saved));
    EXPECT_EQ(ModelElementTypes(g), types);
    EXPECT_EQ(g->GetModelCount(), 2);
    g->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ModelWithoutHeader,
    ::testing::Values(
        HeaderlessCase{"NoHeaderStream", [](const QString &name, QByteArray *) { return name != "Dgn~Mh"; }},
        HeaderlessCase{"HeaderStreamWithAnotherElement",
                       [](const QString &name, QByteArray *bytes) {
                           if (name != "Dgn~Mh")
                               return true;
                           // The element at 4096 is put on level 31: no model header.
                           std::unique_ptr<IByteArray> plain(IByteArray::Make(0u));
                           std::unique_ptr<IByteArray> packed(IByteArray::Make(0u));
                           if (!CV8Io::Unpack(reinterpret_cast<const quint8 *>(bytes->constData()),
                                              unsigned(bytes->size()), plain.get(), 0) ||
                               plain->GetSize() < 4096 + 20)
                               return false;
                           qToLittleEndian<quint32>(31, plain->GetData() + 4096 + 16);
                           if (!CV8Io::Deflate(plain->GetData(), plain->GetSize(), packed.get()))
                               return false;
                           *bytes = QByteArray(reinterpret_cast<const char *>(packed->GetData()),
                                               int(packed->GetSize()));
                           return true;
                       }}),
    [](const auto &info) { return std::string(info.param.name); });

// A text keeps the length and height it was stored with (the file's writer measured it with its own
// fonts, or not at all) until its text or geometry changes; then both are the text's own again.
using SavedText = Toolkit;

TEST_F(SavedText, KeepsItsStoredLengthAndHeightUntilChanged) {
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(kOutside + "dgn8/test_dgnv8.dgn"));
    IText2 *text = nullptr;
    for (IRecord *r : Records(f))
        if (!text)
            text = dynamic_cast<IText2 *>(r);
    ASSERT_NE(text, nullptr);
    auto stored = [&](int at) { return qFromLittleEndian<double>(WriteElement(text).constData() + at); };
    const double length = stored(132), height = stored(140);
    EXPECT_EQ(length, 0.0) << "the file stores neither";
    EXPECT_EQ(height, 0.0);
    text->GetText()->Append("x", 1);
    EXPECT_GT(stored(132), 0.0) << "a changed text is measured";
    EXPECT_DOUBLE_EQ(stored(140), text->GetGeometry()->heightMultiplier * 0.006);
    f->Release();
}

// One element as stored: where it was (non-model, graphic, control or model header), its bytes.
struct StoredElement {
    QString kind;
    QByteArray bytes;
};

void TakeElements(CV8Io &io, const QString &kind, std::vector<StoredElement> *out) {
    io.ReadElementStreams([&](const quint8 *e, unsigned available) {
        const unsigned size = V8ElementSize(e, available);
        if (size >= 36 && size <= available && !(qFromLittleEndian<quint16>(e + 6) & ElementFlag_Deleted))
            out->push_back({kind, QByteArray(reinterpret_cast<const char *>(e), int(size))});
        return size;
    });
}

// Runs `each` with the name of every model's storage, standing in it.
template <typename Each> void ForEachModel(CDgnStorage *s, Each &&each) {
    if (!s->OpenSubStorage("Dgn-Md"))
        return;
    QStringList models;
    int position = 0;
    QString name;
    while (int kind = s->Enumerate(&position, &name))
        if (kind == CDgnStorage::StorageEntry)
            models << name;
    for (const QString &model : models) {
        if (!s->OpenSubStorage(model))
            continue;
        each(model);
        s->CloseSubStorage();
    }
    s->CloseSubStorage();
}

// The elements of a version 8 file in stored order, deleted ones left out.
std::vector<StoredElement> StoredElements(const QString &path) {
    std::vector<StoredElement> out;
    CV8Io io(CDgnStorage::OpenDgnStorage(path, false));
    CDgnStorage *s = io.Storage();
    if (!s || !io.AllocReadBuffers()) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return out;
    }
    if (s->OpenSubStorage("Dgn^Nm")) {
        TakeElements(io, "non-model", &out);
        s->CloseSubStorage();
    }
    ForEachModel(s, [&](const QString &) {
        std::unique_ptr<IByteArray> mh(IByteArray::Make(0u));
        if (io.ReadWithPrefix("Dgn~Mh", mh.get(), 0) && mh->GetSize() > 4096) {
            const unsigned size = V8ElementSize(mh->GetData() + 4096, mh->GetSize() - 4096);
            if (size >= 36 && size <= mh->GetSize() - 4096)
                out.push_back({"model header",
                               QByteArray(reinterpret_cast<const char *>(mh->GetData() + 4096), int(size))});
        }
        for (const char *list : {"Dgn^G", "Dgn^C"}) {
            if (s->OpenSubStorage(list)) {
                TakeElements(io, list == QString("Dgn^G") ? "graphic" : "control", &out);
                s->CloseSubStorage();
            }
        }
    });
    return out;
}

// Elements by where they are, id and occurrence of that id: a save may order the models differently.
using ElementKey = std::tuple<QString, quint64, int>;
std::map<ElementKey, QByteArray> ByKey(const std::vector<StoredElement> &elements) {
    std::map<ElementKey, QByteArray> out;
    std::map<std::pair<QString, quint64>, int> seen;
    for (const StoredElement &e : elements) {
        const quint64 id = qFromLittleEndian<quint64>(e.bytes.constData() + 20);
        out[{e.kind, id, seen[{e.kind, id}]++}] = e.bytes;
    }
    return out;
}

// The byte ranges of an element that a save recomputes, the only ones allowed to change: a graphic
// element's range, the box of a cell and of a shared cell definition or instance.
std::vector<std::pair<int, int>> Recomputed(const QByteArray &e) {
    std::vector<std::pair<int, int>> out;
    const quint16 type = Le16(e, 4);
    const bool graphic = Le16(e, 6) & ElementFlag_Graphics;
    if (graphic && e.size() >= 108)
        out.emplace_back(60, 108);
    const bool is3D = graphic && e.size() >= 46 && (Le16(e, 44) & 0x0800);
    if (type == 2 && graphic)
        out.emplace_back(116, 116 + (is3D ? 48 : 32));
    if ((type == 34 || type == 35) && graphic)
        out.emplace_back(116, 164); // a shared cell's box, always in three dimensions
    return out;
}

// Where two elements differ outside the recomputed fields, as "from-to" byte ranges; empty when equal.
std::string Differences(const QByteArray &before, const QByteArray &after) {
    if (before.size() != after.size())
        return "size " + std::to_string(before.size()) + " -> " + std::to_string(after.size());
    std::vector<bool> skip(size_t(before.size()), false);
    for (auto [from, to] : Recomputed(before))
        for (int i = from; i < to && i < before.size(); ++i)
            skip[size_t(i)] = true;
    std::string out;
    for (int i = 0; i < before.size();) {
        if (skip[size_t(i)] || before[i] == after[i]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < before.size() && !skip[size_t(j)] && before[j] != after[j])
            ++j;
        out += (out.empty() ? "" : ", ") + std::to_string(i) + "-" + std::to_string(j - 1);
        i = j;
    }
    return out;
}

// Each element of the first file against the same element of the second: the differences found, by
// element type, with the first few cases named.
std::vector<std::string> CompareElements(const std::vector<StoredElement> &first,
                                         const std::vector<StoredElement> &second) {
    const auto a = ByKey(first), b = ByKey(second);
    std::map<quint16, std::vector<std::string>> byType;
    for (const auto &[key, bytes] : a) {
        const quint16 type = Le16(bytes, 4);
        const auto it = b.find(key);
        const std::string what = it == b.end() ? "missing" : Differences(bytes, it->second);
        if (!what.empty())
            byType[type].push_back(std::get<0>(key).toStdString() + " id " +
                                   std::to_string(std::get<1>(key)) + " level " +
                                   std::to_string(Le32(bytes, 16)) + ": " + what);
    }
    for (const auto &[key, bytes] : b)
        if (!a.count(key))
            byType[Le16(bytes, 4)].push_back(std::get<0>(key).toStdString() + " id " +
                                             std::to_string(std::get<1>(key)) + ": added");
    std::vector<std::string> out;
    for (const auto &[type, cases] : byType) {
        std::string line = "type " + std::to_string(type) + ": " + std::to_string(cases.size()) + " elements";
        for (size_t i = 0; i < cases.size() && i < 3; ++i)
            line += "; " + cases[i];
        out.push_back(line);
    }
    return out;
}

// The streams besides the elements, as stored (inflated where compressed), by path; the first 4096 bytes
// of each model's "Dgn~Mh", which are carried, under the model's storage name.
std::map<QString, QByteArray> OtherStreams(const QString &path) {
    std::map<QString, QByteArray> out;
    CV8Io io(CDgnStorage::OpenDgnStorage(path, false));
    CDgnStorage *s = io.Storage();
    if (!s || !io.AllocReadBuffers())
        return out;
    auto take = [&](const QString &name, unsigned plain, bool compressed) {
        std::unique_ptr<IByteArray> b(IByteArray::Make(0u));
        if (compressed ? io.ReadWithPrefix(name, b.get(), plain) : io.ReadPlain(name, b.get()))
            out[name] = QByteArray(reinterpret_cast<const char *>(b->GetData()), int(b->GetSize()));
    };
    take("Dgn~H", 20, true);
    for (const QString &name : {QString("Dgn~S"), QString("Dgn~Mf"), QString(QChar(5)) + "SummaryInformation",
                                QString(QChar(5)) + "DocumentSummaryInformation"})
        take(name, 0, false);
    if (s->OpenSubStorage("Dgn^Ix")) {
        take("Dgn~Mix", 0, true);
        s->CloseSubStorage();
    }
    ForEachModel(s, [&](const QString &model) {
        std::unique_ptr<IByteArray> b(IByteArray::Make(0u));
        if (io.ReadWithPrefix("Dgn~Mh", b.get(), 0))
            out["Dgn~Mh " + model.mid(1).toUpper()] =
                QByteArray(reinterpret_cast<const char *>(b->GetData()), int(qMin(b->GetSize(), 4096u)));
    });
    // What a save sets in the header: the 3D flag, the highest model, the next element id.
    if (out.count("Dgn~H"))
        for (int at : {292, 308, 316})
            if (out["Dgn~H"].size() >= at + 4)
                std::memset(out["Dgn~H"].data() + at, 0, 4);
    return out;
}

std::vector<std::string> OutsideFiles() {
    std::vector<std::string> out;
    for (const char *folder : {"dgn7", "dgn8"}) {
        const QDir d(QStringLiteral(PELMORA_OUTSIDE_DATA "/") + folder);
        for (const QString &name : d.entryList({"*.dgn"}, QDir::Files, QDir::Name))
            out.push_back(std::string(folder) + "/" + name.toStdString());
    }
    return out;
}

class SavedOutsideFile : public Toolkit, public ::testing::WithParamInterface<std::string> {
protected:
    bool Save(const QString &from, const QString &to) {
        IDgnFile *f = IDgnFile::Make();
        const bool ok = f->Open(from) && f->SaveAs(to);
        f->Release();
        return ok;
    }
    QTemporaryDir dir;
};

// A version 8 file is compared with its saved copy, elements and the streams carried beside them; a
// version 7 file, whose elements change form at the first save, with the copy of its saved copy.
TEST_P(SavedOutsideFile, KeepsEveryElementsBytes) {
    const QString original = kOutside + QString::fromStdString(GetParam());
    ASSERT_TRUE(QFile::exists(original)) << GetParam() << " is missing";
    const QString once = dir.filePath("once.dgn"), twice = dir.filePath("twice.dgn");
    ASSERT_TRUE(Save(original, once));
    const bool v7 = GetParam().rfind("dgn7/", 0) == 0;
    if (v7) {
        ASSERT_TRUE(Save(once, twice));
    }
    const auto before = StoredElements(v7 ? once : original);
    const auto after = StoredElements(v7 ? twice : once);
    ASSERT_FALSE(before.empty());
    for (const std::string &d : CompareElements(before, after))
        ADD_FAILURE() << d;
    if (!v7) {
        const auto streams = OtherStreams(original), saved = OtherStreams(once);
        EXPECT_TRUE(streams.count("Dgn~H"));
        for (const auto &[name, bytes] : streams) {
            const auto it = saved.find(name);
            EXPECT_TRUE(it != saved.end() && it->second == bytes) << name.toStdString() << " is not carried";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outside, SavedOutsideFile, ::testing::ValuesIn(OutsideFiles()),
                         [](const auto &info) { return TestName(info.param); });

} // namespace
