// The element classes read the outside sample files as GDAL reads them: counts by type, levels,
// colours, texts and coordinates; and a version 7 file written as version 8 reads back the same.
#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/elem_impl.h"
#include "tests/dgn/mesh_records.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// One element as either side gives it: ReadOgrInfo fills it from the listing and Describe from the
// loaded element, so the test compares field by field. Coordinates lie flat, so a line from (0,0)
// to (3,4) is held as 0, 0, 3, 4.
struct Feature {
    int type = 0, level = 0, color = 0;
    QString text;
    std::vector<double> coords; // x, y pairs in master units
    bool hasGeometry = false;
};

using Tally = std::map<int, int>;

struct Reading {
    Tally types, levels, colors;
    std::vector<Feature> features;
};

// Section 2 tallies and the section 3 features of an ogrinfo reading.
Reading ReadOgrInfo(const QString &path) {
    Reading r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Latin1); // GDAL writes the texts' bytes as they are
    Tally *tally = nullptr;
    bool features = false;
    const QRegularExpression number("-?[0-9.]+(?:e[-+]?[0-9]+)?");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith("=== 3.")) {
            features = true;
            tally = nullptr;
            continue;
        }
        if (!features) {
            // The three named headings have to be tested before the general "---" test, which
            // would match them as well and end the tally instead of starting it.
            if (line == "--- Type")
                tally = &r.types;
            else if (line == "--- Level")
                tally = &r.levels;
            else if (line == "--- ColorIndex")
                tally = &r.colors;
            else if (line.startsWith("---") || line.isEmpty())
                tally = nullptr;
            else if (tally) {
                // A tally line holds the count first and the value second: "12 17" sets types[17]
                // to 12. Lines that do not split into two parts are passed over.
                const QStringList parts = line.simplified().split(' ');
                if (parts.size() == 2)
                    (*tally)[parts[1].toInt()] = parts[0].toInt();
            }
            continue;
        }
        if (line.startsWith("OGRFeature(")) {
            r.features.emplace_back();
            continue;
        }
        if (r.features.empty())
            continue;
        Feature &ft = r.features.back();
        const QString t = line.trimmed();
        // Each offset given to mid() is the length of the prefix just matched: "Type (Integer) = "
        // has 17 characters. A changed prefix needs its offset changed too.
        if (t.startsWith("Type (Integer) = "))
            ft.type = t.mid(17).toInt();
        else if (t.startsWith("Level (Integer) = "))
            ft.level = t.mid(18).toInt();
        else if (t.startsWith("ColorIndex (Integer) = "))
            ft.color = t.mid(23).toInt();
        else if (t.startsWith("Text (String) = "))
            ft.text = t.mid(16);
        else if (t.startsWith("POINT") || t.startsWith("LINESTRING") || t.startsWith("POLYGON")) {
            ft.hasGeometry = true;
            auto it = number.globalMatch(t);
            while (it.hasNext())
                ft.coords.push_back(it.next().captured().toDouble());
        }
    }
    return r;
}

// Types the GDAL reader reports as features; components of complex chains, shapes, surfaces and
// solids are folded into their header (a surface header itself is not reported).
const std::set<int> kReportedTypes = {3, 4, 6, 11, 12, 14, 15, 16, 17, 19, 21};
// Types 12, 14 and 19 stand in both sets: their header is listed and their components skipped.
// Type 18 stands only here, so header and components both drop out.
const std::set<int> kFoldedTypes = {12, 14, 18, 19};

// Holds the toolkit and one file for the length of a test, and lets go of both even when a fatal
// assertion leaves the test early. It must not be copied, since each copy's destructor would
// release the same file.
struct OpenFile {
    explicit OpenFile(const QString &path) {
        DgnTkInit(97, false);
        file = IDgnFile::Make();
        loaded = file->Open(path);
    }
    ~OpenFile() {
        file->Release();
        DgnTkEnd();
        EndFonts(); // the font registry keeps the last file's font cache until told
    }
    IDgnFile *file = nullptr;
    bool loaded = false;
};

// Converts a copy, so the element keeps its own units. The n counts coordinates, and p[2] is read
// only for a three-dimensional point; z takes part in the conversion but is not passed on, because
// the listings are compared as x, y pairs.
void MasterPoint(IDgnFile *file, CElement *e, const double *p, int n, std::vector<double> *out) {
    double c[3] = {p[0], p[1], n > 2 ? p[2] : 0.0};
    file->UorToMaster(e->GetModel(), c, n);
    out->push_back(c[0]);
    out->push_back(c[1]);
}

// The dimension comes from the size of the point type: 16 bytes give 2 and 24 give 3. That holds
// only while P is made of nothing but doubles with x first.
template <typename P>
void AppendPoints(IDgnFile *file, CElement *e, P *points, unsigned n, std::vector<double> *out) {
    for (unsigned i = 0; i < n; ++i)
        MasterPoint(file, e, &points[i].x, sizeof(P) / sizeof(double), out);
}

// Needs a graphic element, since the cast is unchecked. Only some two-dimensional classes have a
// branch; for others the coordinates stay empty, and the test then compares type, level and colour
// alone.
Feature Describe(IDgnFile *file, CElement *e) {
    Feature f;
    auto *g = static_cast<CGraphicElement *>(e);
    f.type = int(e->GetType());
    f.level = e->m_level;
    f.color = g->m_color;
    if (auto *t = dynamic_cast<CText<2> *>(e)) {
        f.text = QString::fromLatin1(t->m_text->GetText());
        MasterPoint(file, e, &t->m_geom.origin.x, 2, &f.coords);
    } else if (auto *l = dynamic_cast<CLine<2> *>(e)) {
        MasterPoint(file, e, &l->m_geom.p1.x, 2, &f.coords);
        MasterPoint(file, e, &l->m_geom.p2.x, 2, &f.coords);
    } else if (auto *s = dynamic_cast<CVertexElement<2, 4> *>(e)) {
        AppendPoints(file, e, s->Points(), s->Count(), &f.coords);
    } else if (auto *p = dynamic_cast<CVertexElement<2, 6> *>(e)) {
        AppendPoints(file, e, p->Points(), p->Count(), &f.coords);
    }
    f.hasGeometry = !f.coords.empty();
    return f;
}

// The elements a GDAL reading lists, in file order.
std::vector<CElement *> ReportedElements(IDgnFile *file) {
    std::vector<CElement *> out;
    CRecord *f = file->GetImpl();
    for (CRecord *r = f->NextRecord(); r && r != f->EndMarker(); r = r->NextRecord()) {
        if (r->IsMarker())
            continue;
        if (kReportedTypes.count(int(r->GetType())))
            out.push_back(static_cast<CElement *>(r));
        // Moving r to the header's end marker makes the loop step go on after it, so a chain of
        // three lines yields one entry. This comes after the listing test because a header can be
        // both listed and folded.
        if (kFoldedTypes.count(int(r->GetType())) && r->EndMarker())
            r = r->EndMarker();
    }
    return out;
}

bool Near(double a, double b) {
    return std::fabs(a - b) <= 1e-6 + 1e-9 * std::fabs(b);
}

class Dgn7Readings : public ::testing::TestWithParam<const char *> {};

// Compares whole-file tallies first and then features one by one. The second part pairs them by
// index alone, so ReportedElements must skip exactly what the listing leaves out; one element too
// many shifts all that follow.
TEST_P(Dgn7Readings, AgreeWithGdal) {
    const QString path = kOutside + "/dgn7/" + GetParam();
    const Reading gdal = ReadOgrInfo(path + ".ogrinfo.txt");
    ASSERT_FALSE(gdal.types.empty());
    OpenFile open(path);
    ASSERT_TRUE(open.loaded);

    const std::vector<CElement *> elements = ReportedElements(open.file);
    Tally types, levels, colors;
    for (CElement *e : elements) {
        ++types[int(e->GetType())];
        ++levels[e->m_level];
        ++colors[static_cast<CGraphicElement *>(e)->m_color];
    }
    EXPECT_EQ(types, gdal.types);
    EXPECT_EQ(levels, gdal.levels);
    EXPECT_EQ(colors, gdal.colors);

    // The listed features (the reading is cut after 2000 lines) in order.
    ASSERT_LE(gdal.features.size(), elements.size());
    int compared = 0;
    for (std::size_t i = 0; i < gdal.features.size(); ++i) {
        const Feature &want = gdal.features[i];
        if (!want.hasGeometry)
            continue; // the feature cut short at the end of the listing
        const Feature got = Describe(open.file, elements[i]);
        SCOPED_TRACE(testing::Message() << "feature " << i << " type " << want.type);
        // Fatal, because a type that differs means that the two lists are out of step and later
        // pairs say nothing.
        ASSERT_EQ(got.type, want.type);
        EXPECT_EQ(got.level, want.level);
        EXPECT_EQ(got.color, want.color);
        if (want.type == 17) {
            EXPECT_EQ(got.text, want.text);
        }
        if (got.hasGeometry) {
            // GDAL closes polygon rings and lists points only; compare what both hold.
            const std::size_t n = qMin(got.coords.size(), want.coords.size());
            ASSERT_GE(n, 2u);
            for (std::size_t k = 0; k < n; ++k)
                ASSERT_TRUE(Near(got.coords[k], want.coords[k]))
                    << k << ": " << got.coords[k] << " vs " << want.coords[k];
            ++compared;
        }
    }
    // Without this the test could pass with no coordinate compared at all.
    EXPECT_GT(compared, 0);
}

// The shared files hold no surfaces, solids or B-spline poles: hand-made ones show how they are
// reported. A solid and loose poles are features, a surface is not, and the components of both are
// folded into their header.
TEST(ReportedElements, SurfacesAndSolidsFoldTheirComponents) {
    // The braces matter: with parentheses this line would declare a function named open.
    OpenFile open{QString()};
    ASSERT_TRUE(open.file->New(QString(), true));
    dgntest::AddSurfaceSolidAndMesh(open.file);
    IBSplinePoles3 *poles = IBSplinePoles3::Make(open.file, 1, 0);
    static_cast<CElement *>(poles->GetImpl())->Update();
    ILine3 *line = ILine3::Make(open.file, 1, 0);
    *line->GetGeometry() = {{0, 0, 0}, {1, 1, 1}};
    std::vector<int> types;
    for (CElement *e : ReportedElements(open.file))
        types.push_back(int(e->GetType()));
    // The entries are the solid, the loose poles and the line. A component that was not folded
    // would appear as a further entry, and the line at the end shows that the walk goes on after
    // the folded elements.
    EXPECT_EQ(types, std::vector<int>({19, 21, 3}));
}

INSTANTIATE_TEST_SUITE_P(Files, Dgn7Readings,
                         ::testing::Values("smalltest.dgn", "testDGN7.dgn", "samp15.dgn", "tag.dgn"));

// Rows of a CSV reading: WKT, Type, Level, GraphicGroup, ColorIndex, Weight, Style, Text, ...
std::vector<QStringList> ReadCsv(const QString &path) {
    std::vector<QStringList> rows;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    const QString all = QString::fromUtf8(f.readAll());
    QStringList row;
    QString field;
    bool quoted = false;
    // Read character by character, since a quoted field may hold commas and line breaks; a quoted
    // LINESTRING (0 0,1 1) has to stay one field.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote, and the extra step
            // passes over its second half: "a ""b""" is read as a "b".
            if (c == '"' && i + 1 < all.size() && all[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
        } else if (c == '\n') {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!row.isEmpty() || !field.isEmpty())
        rows.push_back(row << field);
    if (!rows.empty())
        rows.erase(rows.begin()); // the header row
    return rows;
}

// Graphic elements of model 0 as that reader lists them: text nodes by their texts, other complex
// elements as one feature each, tags left out.
std::vector<CElement *> V8Features(IDgnFile *file) {
    std::vector<CElement *> out;
    CRecord *f = file->GetImpl();
    for (CRecord *r = f->NextRecord(); r && r != f->EndMarker(); r = r->NextRecord()) {
        if (r->IsMarker())
            continue;
        auto *e = dynamic_cast<CGraphicElement *>(r);
        // A text node, type 7, is skipped without jumping to its end marker, so the walk enters it
        // and meets its texts one by one.
        if (!e || e->m_list != 1 || e->m_model != 0 || !(e->m_flags & ElementFlag_Graphics) ||
            r->GetType() == 7 || r->GetType() == 37)
            continue;
        out.push_back(e);
        if (r->EndMarker())
            r = r->EndMarker();
    }
    return out;
}

TEST(Dgn8Readings, AgreeWithReferenceReading) {
    const QString dir = kOutside + "/dgn8/";
    const std::vector<QStringList> rows = ReadCsv(dir + "test_dgnv8_ref.csv");
    ASSERT_EQ(rows.size(), 34u);
    OpenFile open(dir + "test_dgnv8.dgn");
    ASSERT_TRUE(open.loaded);
    const std::vector<CElement *> elements = V8Features(open.file);
    ASSERT_EQ(elements.size(), rows.size());
    const QRegularExpression number("-?[0-9.]+(?:e[-+]?[0-9]+)?");
    int compared = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList &row = rows[i];
        ASSERT_GE(row.size(), 8);
        CElement *e = elements[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " " << row[0].left(40).toStdString());
        ASSERT_EQ(int(e->GetType()), row[1].toInt());
        EXPECT_EQ(e->m_level, row[2].toInt());
        EXPECT_EQ(static_cast<CGraphicElement *>(e)->m_color, row[4].toInt());
        // Holds raw file units until the loop below converts them. Lines give only their first
        // point, and a CSymRef gives none, so its row ends at the empty check once its name and
        // definition have been tested.
        std::vector<double> got;
        if (auto *t2 = dynamic_cast<CText<2> *>(e)) {
            EXPECT_EQ(QString::fromLatin1(t2->m_text->GetText()), row[7]);
            got = {t2->m_geom.origin.x, t2->m_geom.origin.y};
        } else if (auto *t3 = dynamic_cast<CText<3> *>(e)) {
            EXPECT_EQ(QString::fromLatin1(t3->m_text->GetText()), row[7]);
            got = {t3->m_geom.origin.x, t3->m_geom.origin.y, t3->m_geom.origin.z};
        } else if (auto *ref = dynamic_cast<CSymRef *>(e)) {
            EXPECT_EQ(QString::fromLatin1(ref->m_name->GetText()), row[7]) << "the instance's name";
            ASSERT_TRUE(ref->Resolve());
        } else if (auto *l2 = dynamic_cast<CLine<2> *>(e)) {
            got = {l2->m_geom.p1.x, l2->m_geom.p1.y};
        } else if (auto *l3 = dynamic_cast<CLine<3> *>(e)) {
            got = {l3->m_geom.p1.x, l3->m_geom.p1.y, l3->m_geom.p1.z};
        } else if (auto *s3 = dynamic_cast<CVertexElement<3, 4> *>(e)) {
            for (unsigned k = 0; k < s3->Count(); ++k)
                got.insert(got.end(), {s3->Points()[k].x, s3->Points()[k].y, s3->Points()[k].z});
        } else if (auto *s2 = dynamic_cast<CVertexElement<2, 4> *>(e)) {
            for (unsigned k = 0; k < s2->Count(); ++k)
                got.insert(got.end(), {s2->Points()[k].x, s2->Points()[k].y});
        }
        if (got.empty())
            continue;
        const int dim = static_cast<CGraphicElement *>(e)->Is3D() ? 3 : 2;
        // Converts in place, one point a step: six values in three dimensions are points at k = 0
        // and k = 3. The bound keeps a partial point from being passed.
        for (std::size_t k = 0; k + dim <= got.size(); k += dim)
            open.file->UorToMaster(0, &got[k], dim);
        std::vector<double> want;
        auto it = number.globalMatch(row[0]);
        while (it.hasNext())
            want.push_back(it.next().captured().toDouble());
        // The row must hold at least an x, y pair. Beyond that the shorter list sets the length,
        // as a row may give a line's second point, which got does not hold.
        ASSERT_GE(want.size(), got.size() < 3 ? got.size() : 2u);
        for (std::size_t k = 0; k < qMin(got.size(), want.size()); ++k)
            EXPECT_TRUE(Near(got[k], want[k])) << k << ": " << got[k] << " vs " << want[k];
        ++compared;
    }
    // Rows without coordinates are passed over above, so this keeps the test from succeeding on
    // types and colours alone.
    EXPECT_GE(compared, 10);
}

// Version 7 reference attachments (type 5 on level 9, type 66 on level 5) become type 100 with
// their file names and the eight level masks of their views; the files they name are not here.
TEST(Dgn7Readings, ReferenceAttachmentsKeepNamesAndLevelMasks) {
    OpenFile open(kOutside + "/dgn7/testDGN7.dgn");
    ASSERT_TRUE(open.loaded);
    std::set<QByteArray> names;
    int attachments = 0;
    CRecord *f = open.file->GetImpl();
    for (CRecord *r = f->NextRecord(); r && r != f->EndMarker(); r = r->NextRecord()) {
        auto *x = dynamic_cast<CXRef *>(r);
        if (!x)
            continue;
        ++attachments;
        EXPECT_EQ(x->GetType(), 100u);
        names.insert(QByteArray(x->m_fileName->GetText()));
        auto *face = static_cast<IXRef *>(x->Face());
        for (int view = 0; view < 8; ++view)
            EXPECT_TRUE(face->GetViewLevelMask(view)) << view;
        EXPECT_EQ(face->GetAttachedFile(), nullptr);
    }
    EXPECT_EQ(attachments, 10);
    EXPECT_TRUE(names.count("facilities.dgn"));
    EXPECT_TRUE(names.count("state.dgn"));
}

TEST(Dgn7Readings, MalformedFileReadsWithoutFeatures) {
    // Whether the file loaded is not asserted; the test asks only that walking its records ends
    // and yields no reported element.
    OpenFile open(kOutside + "/dgn7/knot_oob.dgn");
    EXPECT_TRUE(ReportedElements(open.file).empty());
}

} // namespace
