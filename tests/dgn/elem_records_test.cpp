// Version 8 records of the element classes: sizes and attribute offsets, the wide-text marker,
// association points, tag transforms and reference attachment names.
#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/elem_impl.h"
#include "tests/dgn/dgnfile_helpers.h"
#include "tests/dgn/elem_recording_device.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

using ElementRecords = dgntest::ToolkitFile;

// Returns exactly the bytes written: the buffer is cut at the writer's position. A failed write is
// reported but does not stop the test, because fatal assertions need a function returning void.
std::vector<quint8> Write(IRecord *r) {
    std::vector<quint8> bytes(65536);
    RawWriter writer(bytes.data(), bytes.size());
    EXPECT_TRUE(static_cast<CElement *>(r->GetImpl())->WriteV8(&writer));
    bytes.resize(std::size_t(writer.pos - bytes.data()));
    return bytes;
}

// The attribute offset counts 16-bit words after the first four bytes, as the length word does. In
// each case below it points at the record's end: line2 has 4 + 2 * 68 = 140 bytes.
struct SizeCase {
    const char *name;
    std::function<IRecord *(IDgnFile *)> make;
    std::size_t bytes;
    quint32 attributeWords;
};

class RecordSizes : public ElementRecords, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RecordSizes, MatchTheLayout) {
    IRecord *e = GetParam().make(file);
    const std::vector<quint8> bytes = Write(e);
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(bytes.size(), GetParam().bytes);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.data() + 12), GetParam().attributeWords);
    EXPECT_EQ(4 + 2 * std::size_t(qFromLittleEndian<quint32>(bytes.data() + 8)), bytes.size());
}

// Gives vertex i the point (i, i), which makes results easy to predict: a quarter of the way from
// vertex 0 to vertex 1 is x = 0.25. SetCount comes first, as GetPoint needs the vertices to exist.
template <typename Face> IRecord *WithPoints(IDgnFile *f, unsigned n) {
    Face *e = Face::Make(f, 1, 0);
    e->GetPoints()->SetCount(n);
    for (unsigned i = 0; i < n; ++i)
        e->GetPoints()->GetPoint(i)->x = e->GetPoints()->GetPoint(i)->y = double(i);
    return e;
}

// The vertex cases show how size grows: an empty point string takes 116 bytes, three
// two-dimensional path vertices add 48 and six curve vertices 96, at 16 bytes each. A changed
// number here means a changed record layout.
INSTANTIATE_TEST_SUITE_P(
    Classes, RecordSizes,
    ::testing::Values(
        SizeCase{"line2", [](IDgnFile *f) { return ILine2::Make(f, 1, 0); }, 140, 68},
        SizeCase{"line3", [](IDgnFile *f) { return ILine3::Make(f, 1, 0); }, 156, 76},
        SizeCase{"path2_3", [](IDgnFile *f) { return WithPoints<IPath2>(f, 3); }, 164, 80},
        SizeCase{"curve2_6", [](IDgnFile *f) { return WithPoints<ICurve2>(f, 6); }, 212, 104},
        SizeCase{"points2_0", [](IDgnFile *f) { return WithPoints<IPointString2>(f, 0); }, 116, 56},
        SizeCase{"points3_2", [](IDgnFile *f) { return WithPoints<IPointString3>(f, 2); }, 228, 112},
        SizeCase{"arc2", [](IDgnFile *f) { return IElA2::Make(f, 1, 0); }, 164, 80},
        SizeCase{"ellipse3", [](IDgnFile *f) { return IElip3::Make(f, 1, 0); }, 180, 88},
        SizeCase{"cone", [](IDgnFile *f) { return ICone3::Make(f, 1, 0); }, 212, 104},
        SizeCase{"chain", [](IDgnFile *f) { return ICPath::Make(f, 1, 0); }, 116, 56},
        SizeCase{"node2", [](IDgnFile *f) { return ITextNode2::Make(f, 1, 0); }, 172, 84},
        SizeCase{"node3", [](IDgnFile *f) { return ITextNode3::Make(f, 1, 0); }, 204, 100},
        SizeCase{"cell2", [](IDgnFile *f) { return ICellHdr2::Make(f, 1, 0); }, 196, 96},
        SizeCase{"cell3", [](IDgnFile *f) { return ICellHdr3::Make(f, 1, 0); }, 260, 128},
        SizeCase{"text2_odd",
                 [](IDgnFile *f) {
                     IText2 *t = IText2::Make(f, 1, 0);
                     // Three characters give an odd text length, yet the record must still end on
                     // a 16-bit word: 4 + 2 * 87 = 178.
                     t->GetText()->Assign("abc");
                     return t;
                 },
                 178, 87},
        SizeCase{"tag_text",
                 [](IDgnFile *f) {
                     ITag2 *t = ITag2::Make(f, 1, 0);
                     t->TextValue()->Assign("abcd");
                     return t;
                 },
                 328, 162},
        SizeCase{"xref_clip2",
                 [](IDgnFile *f) {
                     IXRef *x = IXRef::Make(f, 1, 0);
                     x->GetClip()->SetCount(2);
                     return x;
                 },
                 404, 200}),
    [](const auto &info) { return std::string(info.param.name); });

// Reads a record into a fresh element of the same class.
template <typename Impl> Impl *ReadBack(IDgnFile *file, const std::vector<quint8> &bytes) {
    // SetUpNew ties the new element to the file before ReadV8 fills it. The element comes back
    // even when reading fails, so callers go on after that report.
    auto *e = new Impl;
    CElement::SetUpNew(e, file, 1, 0);
    RawCursor cursor(bytes.data(), bytes.size());
    EXPECT_TRUE(e->ReadV8(&cursor));
    return e;
}

TEST_F(ElementRecords, WideTextMarkerAndFieldsSurviveAWrite) {
    IText3 *text = IText3::Make(file, 1, 0);
    auto *impl = static_cast<CText<3> *>(text->GetImpl());
    text->GetText()->Assign("AB");
    impl->m_markerCount = 4;
    // Stored low byte first, this value begins with FF, which is the byte looked for at offset 206
    // below.
    impl->m_marker[0] = 0xFDFF;
    impl->m_marker[1] = 0x0102;
    text->GetGeometry()->enterDataCount = 1;
    impl->m_enterData = QByteArray("\x07\x08\x09", 3);
    const std::vector<quint8> bytes = Write(text);
    EXPECT_EQ(bytes[206], 0xFF) << "the marker opens the text area";

    CText<3> *back = ReadBack<CText<3>>(file, bytes);
    EXPECT_STREQ(back->m_text->GetText(), "AB");
    EXPECT_EQ(back->m_markerCount, 4);
    EXPECT_EQ(back->m_enterData, QByteArray("\x07\x08\x09", 3));
    // A second write must give the same bytes, which also catches fields lost in reading that no
    // line above names.
    EXPECT_EQ(Write(back->Face()), bytes);
}

TEST_F(ElementRecords, TruncatedRecordsReadNothingBeyondTheirBytes) {
    IPath2 *path = static_cast<IPath2 *>(WithPoints<IPath2>(file, 3));
    std::vector<quint8> bytes = Write(path);
    // The count says a million vertices; the record holds three.
    qToLittleEndian<quint32>(1000000, bytes.data() + 108);
    // Set up by hand, as ReadBack expects the read to succeed and here it must fail.
    auto *back = new CVertexElement<2, 4>;
    CElement::SetUpNew(back, file, 1, 0);
    RawCursor cursor(bytes.data(), bytes.size());
    EXPECT_FALSE(back->ReadV8(&cursor));
    EXPECT_LE(back->Count(), 3u);

    IText2 *text = IText2::Make(file, 1, 0);
    text->GetText()->Assign("hello");
    bytes = Write(text);
    qToLittleEndian<quint16>(60000, bytes.data() + 114);
    auto *t = new CText<2>;
    CElement::SetUpNew(t, file, 1, 0);
    RawCursor c2(bytes.data(), bytes.size());
    EXPECT_FALSE(t->ReadV8(&c2));
    EXPECT_LE(t->m_text->GetLength(), bytes.size());
}

// Association point record: kind, vertex, numerator, denominator, ids, angle.
std::vector<quint8> Association(int kind, int vertex, int num, int den, double angle = 0) {
    // Fills a 48-byte record: kind at 0, vertex at 2, the fraction at 4 and 6, the angle as a
    // double at 24. The ids stay zero.
    std::vector<quint8> a(48, 0);
    a[0] = quint8(kind);
    qToLittleEndian<quint16>(quint16(vertex), a.data() + 2);
    qToLittleEndian<qint16>(qint16(num), a.data() + 4);
    qToLittleEndian<qint16>(qint16(den), a.data() + 6);
    std::memcpy(a.data() + 24, &angle, 8);
    return a;
}

// Names in string linkages come plain, marked as single-byte text, or as UTF-16 text.
TEST_F(ElementRecords, SharedCellNamesInEveryLinkageEncoding) {
    // The lengths 9 and 12 are given because those names contain zero bytes, at which a plain C
    // string would end: four marker bytes and five letters, then two marker bytes and five
    // two-byte letters.
    struct {
        const char *name;
        QByteArray stored;
    } cases[] = {{"plain", QByteArray("Valve")},
                 {"single_byte", QByteArray("\xff\xfe\x01\x00Valve", 9)},
                 {"wide", QByteArray("\xff\xfdV\0a\0l\0v\0e\0", 12)}};
    for (const auto &c : cases) {
        // Written as stored, without the name going through Update.
        ISymDef *def = ISymDef::Make(file, 0, 0);
        auto *impl = static_cast<CSymDef *>(def->GetImpl());
        impl->Linkages()->SetString(1, c.stored);
        elem::SetSizes(impl, 128);
        std::vector<quint8> bytes(1024);
        RawWriter writer(bytes.data(), bytes.size());
        ASSERT_TRUE(impl->WriteShared(&writer));
        bytes.resize(std::size_t(writer.pos - bytes.data()));
        CSymDef *back = ReadBack<CSymDef>(file, bytes);
        EXPECT_STREQ(back->m_name->GetText(), "Valve") << c.name;
    }
    // The reference spells the name in capitals while the definitions hold "Valve", so finding one
    // also shows that the lookup ignores case.
    ISymRef *ref = ISymRef::Make(file, 1, 0);
    ref->GetName()->Assign("VALVE");
    ref->Update();
    EXPECT_TRUE(ref->GetDefinition()) << "found whatever the stored form of the definition's name";
}

TEST_F(ElementRecords, AssociationPoints) {
    ILine2 *line = ILine2::Make(file, 1, 0);
    *line->GetGeometry() = {{0, 0}, {10, 4}};
    GPOINT3 p{};
    // Kind 1 takes a fraction along the segment that starts at the given vertex: half of the way
    // from (0,0) to (10,4) is (5,2). A two-dimensional element gives z as 0.
    ASSERT_TRUE(line->GetAssociationPoint(Association(1, 0, 1, 2).data(), &p));
    EXPECT_DOUBLE_EQ(p.x, 5);
    EXPECT_DOUBLE_EQ(p.y, 2);
    EXPECT_DOUBLE_EQ(p.z, 0);
    EXPECT_FALSE(line->GetAssociationPoint(Association(2, 0, 1, 2).data(), &p));

    IPath2 *path = static_cast<IPath2 *>(WithPoints<IPath2>(file, 2));
    EXPECT_FALSE(path->GetAssociationPoint(Association(1, 1, 1, 2).data(), &p))
        << "no segment after the last vertex";
    ASSERT_TRUE(path->GetAssociationPoint(Association(1, 0, 1, 4).data(), &p));
    EXPECT_DOUBLE_EQ(p.x, 0.25);

    IElip2 *ellipse = IElip2::Make(file, 1, 0);
    *ellipse->GetGeometry() = {10, 5, 3.141592653589793 / 2, {1, 1}};
    // With a quarter turn the axis of 10 points up, so angle 0 on an ellipse centred at (1,1) lies
    // at (1, 1 + 10) = (1,11).
    ASSERT_TRUE(ellipse->GetAssociationPoint(Association(3, 0, 0, 0).data(), &p));
    EXPECT_NEAR(p.x, 1, 1e-9);
    EXPECT_NEAR(p.y, 11, 1e-9);
    IElip2 *circle = IElip2::Make(file, 1, 0);
    *circle->GetGeometry() = {2, 2, 0, {0, 0}};
    // The angle is in degrees: 90 on a circle of radius 2 about the origin is (0,2).
    std::vector<quint8> at90 = Association(3, 3, 0, 0, 90);
    ASSERT_TRUE(circle->GetAssociationPoint(at90.data(), &p));
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 2, 1e-9);
    ASSERT_TRUE(circle->GetAssociationPoint(Association(3, 1, 0, 0).data(), &p));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_FALSE(circle->GetAssociationPoint(Association(3, 2, 0, 0).data(), &p));
    ICurve2 *curve = static_cast<ICurve2 *>(WithPoints<ICurve2>(file, 6));
    EXPECT_FALSE(curve->GetAssociationPoint(Association(1, 0, 1, 2).data(), &p));
}

// The offset is not scaled, so the origin has to make up the difference. The text stood at (10 +
// 1, 20 + 2) = (11,22) and doubles to (22,44); with the offset still (1,2) the origin must become
// (21,42), not (20,40).
TEST_F(ElementRecords, TagTransformScalesItsTextAndKeepsTheOffset) {
    ITag2 *tag = ITag2::Make(file, 1, 0);
    TagData *t = tag->GetGeometry();
    t->origin = {10, 20, 0};
    t->offset = {1, 2, 0};
    TMAT m;
    TMIdentity(&m);
    m.m[0][0] = m.m[1][1] = 2;
    ASSERT_TRUE(tag->Transform(&m));
    EXPECT_NEAR(t->lengthMultiplier, 20000, 1e-6);
    EXPECT_NEAR(t->heightMultiplier, 20000, 1e-6);
    EXPECT_DOUBLE_EQ(t->offset.x, 1);
    EXPECT_NEAR(t->origin.x + t->offset.x, 22, 1e-9);
    EXPECT_NEAR(t->origin.y + t->offset.y, 44, 1e-9);
}

TEST_F(ElementRecords, TextTransformKeepsAngleAndScalesHeight) {
    IText2 *text = IText2::Make(file, 1, 0);
    GTEXT2 *g = text->GetGeometry();
    g->rotation = 30 * 3.141592653589793 / 180;
    // Saved before the transform, because g points into the element and changes with it.
    const double height = g->height, length = g->length;
    TMAT m;
    TMIdentity(&m);
    m.m[0][0] = m.m[1][1] = 2;
    ASSERT_TRUE(text->Transform(&m));
    EXPECT_NEAR(g->rotation, 30 * 3.141592653589793 / 180, 1e-9);
    EXPECT_NEAR(g->height, 2 * height, 1e-6);
    EXPECT_EQ(g->length, length);
}

// Of the three names only the bare one gets the ending; the one with folders stays as given
// although its last part has no extension.
TEST_F(ElementRecords, ReferenceNamesGetAnExtension) {
    struct {
        const char *stored, *expected;
    } cases[] = {{"plan", "plan.dgn"}, {"..\\refs\\plan", "..\\refs\\plan"}, {"site.dwg", "site.dwg"}};
    for (const auto &c : cases) {
        IXRef *x = IXRef::Make(file, 1, 0);
        x->SetFileName(c.stored);
        EXPECT_STREQ(x->GetFileName()->GetText(), c.expected);
        QByteArray name;
        // The string linkage must hold the completed name, not the one passed in, so that both
        // copies agree, and this without a call to Update.
        EXPECT_TRUE(x->GetLinkages()->GetString(31, &name));
        EXPECT_EQ(name, QByteArray(c.expected));
    }
}

TEST_F(ElementRecords, AnAttachmentOfItsOwnFileDrawsItOnce) {
    IDgnFile *sample = IDgnFile::Make();
    const QString path = kOutside + "/dgn7/smalltest.dgn";
    ASSERT_TRUE(sample->Open(path));
    IXRef *self = IXRef::Make(sample, 1, 0);
    self->SetFileName(path.toLocal8Bit().constData());
    auto *data = const_cast<quint8 *>(self->GetData());
    const double one = 1.0;
    std::memcpy(data + 292 - 36, &one, 8);
    // The attachment must find the sample that is already open, not load a second copy; this is
    // what makes it point at itself.
    ASSERT_EQ(self->GetAttachedFile(), sample);

    ElemRecordingDevice device;
    self->Draw(nullptr, &device);
    // The four graphic elements of the file, the shape in its fill brackets; the attachment inside
    // it is not drawn again.
    EXPECT_EQ(device.calls,
              std::vector<std::string>({"Text 1@7365,42198", "Ellipse 1@50082,45835", "BeginFill",
                                        "Shape 5@45355,33170", "EndFill", "Line 2@25562,57218"}));
    EXPECT_EQ(device.GetTMStack()->Pop(), 0);
    // Drawing a second time must give the same calls, so whatever stops the recursion has to be
    // undone when the first drawing ends.
    ElemRecordingDevice again;
    self->Draw(nullptr, &again);
    EXPECT_EQ(again.calls, device.calls);
    // The order counts: the attachment goes while the sample is still held, and the test's own
    // Release comes only after the check.
    delete self;
    EXPECT_TRUE(sample->IsLoaded()) << "the attachment does not release its own file";
    sample->Release();
}

TEST_F(ElementRecords, MissingAttachedFileDrawsNothing) {
    // This setting outlives the test, so it is set back at the end. The checks between are
    // non-fatal, which lets the last line run even when one fails.
    SetAltXRefPath("/nonexistent/folder/");
    IXRef *x = IXRef::Make(file, 1, 0);
    x->SetFileName("nowhere/plan");
    ElemRecordingDevice device;
    x->Draw(nullptr, &device);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(x->GetAttachedFile(), nullptr);
    SetAltXRefPath("");
}

} // namespace
