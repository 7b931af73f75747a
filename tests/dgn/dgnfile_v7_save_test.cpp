// A version 7 design saved as version 8 and opened again holds what was read: every element the save
// keeps, with its type, level, fields, what it draws, its components and its range. The outside
// version 7 files are compared so, and two small files of our own made from the version 7 seeds,
// holding the complex kinds no outside file has (a raster with its runs, a note dimension, shared
// cells, B-spline curves and surfaces, surfaces and solids, a raster reference).
#include "dgnfile_helpers.h"
#include "elem_recording_device.h"
#include "v7_designs.h"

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

INSTANTIATE_TEST_SUITE_P(Designs, Version7Saved, ::testing::ValuesIn(Designs()),
                         [](const auto &info) { return TestName(info.param); });

} // namespace
